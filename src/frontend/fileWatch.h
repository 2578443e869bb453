// Tells when files have changed on disk and then been left alone for a
// moment, so that a model is read after its export has finished writing it.
// Linux only (inotify); no SDL here, the caller brings the clock.
#ifndef FILEWATCH_H
#define FILEWATCH_H

#include <map>
#include <set>
#include <string>
#include <vector>

class FileWatch {
public:
    explicit FileWatch(unsigned settle_ms = 300);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Watches these files instead of those before. Their folders are
    // watched, not the files: a program that saves by writing a new file and
    // renaming it over the old one, or deletes and writes again, is seen too.
    // False, with why, when nothing could be watched.
    bool watch(const std::vector<std::string>& files, std::string* why = nullptr);

    // Called with a clock in milliseconds: true once when a watched file has
    // changed (written, replaced, removed) and nothing more has happened to
    // any of them for the settle time.
    bool poll(unsigned now_ms);

private:
    void drain(unsigned now_ms);

    int fd_ = -1;
    unsigned settle_ms_;
    std::map<int, std::string> folders_;  // watch descriptor to folder
    std::set<std::pair<std::string, std::string>> files_;  // (folder, name)
    bool pending_ = false;
    unsigned last_change_ = 0;
};

#endif
