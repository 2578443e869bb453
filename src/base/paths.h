// Paths and files: a path's pieces, and whether a file can be read as a model.
// The viewer, its model list and file watch, and both tools take them from here.
#ifndef PATHS_H
#define PATHS_H

#include <string>
#include <vector>

// The file's name: the path after its last '/'.
std::string file_name(const std::string& path);

// The file's name without its last extension: "models/Cube.v2.ase" gives
// "Cube.v2". A name whose only dot leads it (".ase") is all stem.
std::string file_stem(const std::string& path);

// The folder the path names its file in: "." for a bare name, "/" for a
// file at the root.
std::string folder_of(const std::string& path);

// folder + "/" + name; the name alone for the working folder (""), and no
// second slash after a folder that ends in one.
std::string join_path(const std::string& folder, const std::string& name);

// ASCII letters to lower case, whatever the locale: for file names and
// their extensions.
std::string lower(std::string s);

bool is_folder(const std::string& path);

// Why `path` cannot be read as a model, or "" when it can: the system's
// reason for a file that is missing or unreadable, "is a directory", or
// "not a regular file" (a FIFO or a device: the readers rewind the file,
// and opening a FIFO could block, so it is refused before any open).
std::string cannot_open(const std::string& path);

// Whether a file's name ends in a model's extension, any letter case: .ase,
// or .asc and .ask, which some writers give their ASE files.
bool model_extension(const std::string& name);

// How the programs say that a folder holds none.
inline constexpr const char* kFolderWithoutModels = "a folder with no model file (.ase, .asc or .ask)";

// The model files (model_extension) in `folder`, in name
// order ignoring letter case, each as folder/name; with `recursive`, then
// those of each sub-folder in turn, depth first (a link to a folder is not
// followed: it could lead back up). False, with why, when the folder itself
// cannot be read; a sub-folder that cannot be read adds its path and reason
// to `unread` and is passed over.
bool folder_models(const std::string& folder, std::vector<std::string>& files, std::string& why,
                   bool recursive = false, std::vector<std::string>* unread = nullptr);

// Each path's place below the deepest folder that holds them all, for
// mirroring inputs under an output folder: "a/m.ase" and "b/m.ase" give
// "a/m.ase" and "b/m.ase"; "models/x.ase" and "models/sub/y.ase" give
// "x.ase" and "sub/y.ase"; one file alone gives its name. Paths are taken
// lexically (from the working folder when relative, "." and ".." resolved).
std::vector<std::string> mirrored_names(const std::vector<std::string>& paths);

#endif
