// The list of models to show, with folders opened.
#include "modelList.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "paths.h"

bool folder_models(const std::string& folder, std::vector<std::string>& files, std::string& why) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        why = std::strerror(errno);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= 4 || lower(name.substr(name.size() - 4)) != ".ase") continue;
        // A folder named like a model is not one; a link to a model is.
        if (is_folder(folder + "/" + name)) continue;
        names.push_back(name);
    }
    closedir(dir);
    // As a file manager lists them: letter case aside, then byte order so
    // that the order never depends on the folder's own.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = lower(a), lb = lower(b);
        return la != lb ? la < lb : a < b;
    });
    for (const std::string& name : names) files.push_back(join_path(folder, name));
    return true;
}

ModelList::ModelList(const std::vector<std::string>& named, std::vector<std::string>* problems) {
    for (const std::string& name : named) {
        if (!is_folder(name)) {
            files_.push_back(name);
            continue;
        }
        std::string why;
        const size_t before = files_.size();
        if (!folder_models(name, files_, why)) {
            if (problems) problems->push_back(name + ": " + why);
        } else if (files_.size() == before && problems) {
            problems->push_back(name + ": a folder with no .ase file");
        }
    }
    why_.assign(files_.size(), "");
}

std::vector<size_t> ModelList::walk(int step) const {
    std::vector<size_t> order;
    const size_t n = files_.size();
    for (size_t k = 1; k < n; ++k) {
        const size_t i = step >= 0 ? (current_ + k) % n : (current_ + n - k) % n;
        if (!skipped(i)) order.push_back(i);
    }
    return order;
}

void ModelList::skip(size_t i, const std::string& why) { why_[i] = why.empty() ? "failed" : why; }
