// FileWatch over inotify: one watch per folder, events matched by name.
#include "fileWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "paths.h"

FileWatch::FileWatch(unsigned settle_ms) : settle_ms_(settle_ms) {}

FileWatch::~FileWatch() {
    if (fd_ >= 0) close(fd_);
}

// Any earlier inotify instance and its state are dropped first, so each call replaces the whole
// watch list. A folder that cannot be watched is skipped, and its error is left in why (a later
// failure overwrites an earlier one). The result is true when at least one folder is watched.
bool FileWatch::watch(const std::vector<std::string>& files, std::string* why) {
    if (fd_ >= 0) close(fd_);
    folders_.clear();
    files_.clear();
    pending_ = false;
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    // IN_CREATE and IN_MOVED_TO catch a save that writes a new file and renames it into place;
    // IN_DELETE and IN_MOVED_FROM catch removal.
    const uint32_t mask = IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB;
    // Maps each folder to its watch descriptor, so two files in one folder share a single watch.
    std::map<std::string, int> added;
    for (const std::string& file : files) {
        const std::pair<std::string, std::string> place{folder_of(file), file_name(file)};
        if (!added.count(place.first)) {
            const int wd = inotify_add_watch(fd_, place.first.c_str(), mask);
            if (wd < 0) {
                if (why) *why = place.first + ": " + std::strerror(errno);
                continue;
            }
            added[place.first] = wd;
            folders_[wd] = place.first;
        }
        files_.insert(place);
    }
    return !folders_.empty();
}

// Reads until read returns 0 or less, which on this non-blocking descriptor includes an empty
// queue.
void FileWatch::drain(unsigned now_ms) {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got <= 0) return;
        for (ssize_t at = 0; at < got;) {
            const inotify_event* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // Each event is a header followed by len name bytes. The offset advances before any
            // continue, so skipped events stay aligned.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            const auto folder = folders_.find(e->wd);
            // Events from an unknown watch, and nameless events about the folder itself, are
            // ignored.
            if (folder == folders_.end() || e->len == 0) continue;
            if (files_.count({folder->second, std::string(e->name)})) {
                pending_ = true;
                last_change_ = now_ms;
            }
        }
    }
}

bool FileWatch::poll(unsigned now_ms) {
    if (fd_ < 0) return false;
    drain(now_ms);
    // Unsigned subtraction keeps working when the clock wraps. Each new event moves last_change_
    // forward, so a burst of writes is reported once, settle_ms after the last one.
    if (!pending_ || now_ms - last_change_ < settle_ms_) return false;
    pending_ = false;
    return true;
}
