// A path's pieces by string work on '/', and the one check of a model's file.
#include "paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

std::string file_name(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string file_stem(const std::string& path) {
    std::string name = file_name(path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string join_path(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool is_folder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string cannot_open(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "is a directory";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    errno = 0;
    // A stream that fails to open may leave errno unset: refused is the likely reason.
    if (!std::ifstream(path)) return std::strerror(errno ? errno : EACCES);
    return "";
}

bool model_extension(const std::string& name) {
    if (name.size() < 5 || name[name.size() - 5] == '/') return false;
    const std::string ext = lower(name.substr(name.size() - 4));
    return ext == ".ase" || ext == ".asc" || ext == ".ask";
}

bool folder_models(const std::string& folder, std::vector<std::string>& files, std::string& why, bool recursive,
                   std::vector<std::string>* unread) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        why = std::strerror(errno);
        return false;
    }
    std::vector<std::string> names, folders;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = join_path(folder, name);
        // A folder named like a model is not one; a link to a model is.
        if (is_folder(path)) {
            struct stat st;
            if (recursive && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) folders.push_back(name);
            continue;
        }
        if (model_extension(name)) names.push_back(name);
    }
    closedir(dir);
    // As a file manager lists them: letter case aside, then byte order so
    // that the order never depends on the folder's own.
    auto by_name = [](const std::string& a, const std::string& b) {
        const std::string la = lower(a), lb = lower(b);
        return la != lb ? la < lb : a < b;
    };
    std::sort(names.begin(), names.end(), by_name);
    std::sort(folders.begin(), folders.end(), by_name);
    for (const std::string& name : names) files.push_back(join_path(folder, name));
    for (const std::string& name : folders) {
        const std::string sub = join_path(folder, name);
        std::string sub_why;
        if (!folder_models(sub, files, sub_why, true, unread) && unread) unread->push_back(sub + ": " + sub_why);
    }
    return true;
}

std::vector<std::string> mirrored_names(const std::vector<std::string>& paths) {
    namespace fs = std::filesystem;
    std::vector<fs::path> full;
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    for (const std::string& p : paths) full.push_back((fs::path(p).is_absolute() ? fs::path(p) : here / p).lexically_normal());
    std::vector<std::string> out;
    if (full.empty()) return out;
    // The deepest folder common to all: the first path's folder, cut back
    // until every path lies below it.
    fs::path common = full[0].parent_path();
    for (const fs::path& f : full) {
        while (!common.empty()) {
            const fs::path rel = f.lexically_relative(common);
            if (!rel.empty() && *rel.begin() != "..") break;
            if (common == common.root_path()) break;
            common = common.parent_path();
        }
    }
    for (const fs::path& f : full) out.push_back(f.lexically_relative(common).generic_string());
    return out;
}
