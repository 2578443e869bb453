// The list of models to show, with folders opened.
#include "modelList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "paths.h"

ModelList::ModelList(const std::vector<std::string>& named, std::vector<std::string>* problems, bool recursive) {
    for (const std::string& name : named) {
        if (!is_folder(name)) {
            files_.push_back(name);
            continue;
        }
        // Set as soon as any named path is a folder, even one that then proves unreadable or holds
        // no model.
        from_folder_ = true;
        std::string why;
        const size_t before = files_.size();
        if (!folder_models(name, files_, why, recursive, problems)) {
            if (problems) problems->push_back(name + ": " + why);
        } else if (files_.size() == before && problems) {
            problems->push_back(name + ": " + kFolderWithoutModels);
        }
    }
    // One empty reason per file, so skipped() starts false for each; why_ must stay as long as
    // files_.
    why_.assign(files_.size(), "");
}

std::vector<size_t> ModelList::walk(int step) const {
    std::vector<size_t> order;
    const size_t n = files_.size();
    for (size_t k = 1; k < n; ++k) {
        // Example with n = 4 and current_ 1: step +1 offers 2, 3, 0 and step -1 offers 0, 3, 2;
        // the current file itself (k = 0) is never offered.
        const size_t i = step >= 0 ? (current_ + k) % n : (current_ + n - k) % n;
        if (!skipped(i)) order.push_back(i);
    }
    return order;
}

// An empty reason is stored as "failed" so the file still counts as skipped.
void ModelList::skip(size_t i, const std::string& why) { why_[i] = why.empty() ? "failed" : why; }
