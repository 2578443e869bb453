// Where a model's texture file is looked for. Pure rules over a view of the
// file system, so that a table of cases tests them without files.
#ifndef TEXTURELOOKUP_H
#define TEXTURELOOKUP_H

#include <functional>
#include <string>
#include <vector>

enum class PathKind { Missing, File, Other };  // Other: a folder, a device, ...
using PathProbe = std::function<PathKind(const std::string& path)>;
// The names in a folder ("" for the working directory); none when it cannot be read.
using FolderList = std::function<std::vector<std::string>(const std::string& folder)>;

// The default run's texture: ./media/<bitmap>, whatever exists. Exporters
// write Windows paths (maps\stone.bmp): backslashes become folder separators.
std::string texture_path(const std::string& bitmap);

// What the search for one bitmap of a model found.
struct TextureFiles {
    std::vector<std::string> files;   // existing files, in the order to try them
    std::vector<std::string> places;  // every place looked, for the message when none loads
    std::vector<std::string> roots;   // the roots looked under, each once, in order
};

// The places for the bitmap of the model at model_path, in order:
//  1. under each of `roots` in turn (--textures DIR, given once or more: a
//     game's base folder, a folder of textures): the path as written when it
//     is relative, then with a drive letter, leading slashes and a leading
//     base/ taken off (a game editor writes \\base\textures\stone\wall,
//     q3map2 textures/base/wall); each exactly, then in any letter case of
//     every piece, then, when it names no image extension or no file of it
//     is there, with .tga, .png, .jpg and .bmp in turn, in any letter case;
//  2. the path as written if absolute, else <model folder>/<path>;
//  3. <model folder>/media/<path>, for a relative path;
//  4. the base name in each root, <model folder>/media/ and <model folder>:
//     exactly, then in any letter case, then under another image extension
//     (any letter case), each rule over all the folders before the next.
// Backslashes are folder separators; outside the roots a drive-letter path
// (C:\...) names a file of another machine and goes straight to rule 4.
TextureFiles find_texture_files(const std::string& model_path, const std::vector<std::string>& roots,
                                const std::string& bitmap, const PathProbe& probe, const FolderList& list);

// The same on the real file system.
TextureFiles find_texture_files(const std::string& model_path, const std::vector<std::string>& roots,
                                const std::string& bitmap);

PathKind probe_path(const std::string& path);
std::vector<std::string> list_folder(const std::string& folder);

// The message for a bitmap that no place held: it, the roots and every place looked.
std::string texture_not_found(const std::string& bitmap, const TextureFiles& search);

#endif
