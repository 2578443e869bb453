// The models a command line names, in the order they are shown: each file as
// given, each folder as its model files in name order. Page Down and Page Up
// walk the list; a file that fails to load is skipped from then on.
#ifndef MODELLIST_H
#define MODELLIST_H

#include <string>
#include <vector>

class ModelList {
public:
    // Every name as it stands, folders opened (with `recursive`, their
    // sub-folders too). A folder that cannot be read, or holds no model file,
    // adds a line to `problems` and nothing to the list.
    explicit ModelList(const std::vector<std::string>& named, std::vector<std::string>* problems = nullptr,
                       bool recursive = false);

    size_t size() const { return files_.size(); }
    // Some of the files came from a folder named (not one by one).
    bool from_folder() const { return from_folder_; }
    const std::string& file(size_t i) const { return files_[i]; }
    size_t current() const { return current_; }
    void set_current(size_t i) { current_ = i; }

    // The files to try, in order, when walking from the current one by `step`
    // (+1 next, -1 previous): every other file round the list, those that
    // failed before left out.
    std::vector<size_t> walk(int step) const;

    // A file that failed to load: left out of every later walk.
    void skip(size_t i, const std::string& why);
    bool skipped(size_t i) const { return !why_[i].empty(); }
    const std::string& why(size_t i) const { return why_[i]; }

private:
    std::vector<std::string> files_;
    std::vector<std::string> why_;
    size_t current_ = 0;
    bool from_folder_ = false;
};

#endif
