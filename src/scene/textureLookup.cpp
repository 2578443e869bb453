// Texture lookup rules; the calls to the file system are probe_path and list_folder.
#include "textureLookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "paths.h"

namespace {

// What SDL_image reads, for a bitmap shipped under another extension.
const char* const kImageExtensions[] = {"bmp", "gif", "jpg", "jpeg", "lbm", "pcx", "png", "pnm", "ppm",
                                        "pgm", "pbm", "tga", "tif", "tiff", "webp", "xcf", "xpm", "xv"};

// Takes a copy and turns every backslash into a slash, so an exporter's Windows path such as
// maps\stone.bmp reads as maps/stone.bmp.
std::string slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// True for a letter followed by a colon at the start, such as C: or c:/x; the cast to unsigned
// char keeps isalpha defined for bytes above 127.
bool drive_letter(const std::string& p) {
    return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

bool image_extension(const std::string& ext) {
    for (const char* e : kImageExtensions)
        if (ext == e) return true;
    return false;
}

// What is tried after a path below a root that names no image, or none that
// is there: the images both the viewer and aseconvert decode, in the order
// game engines look for them.
const char* const kRootExtensions[] = {"tga", "png", "jpg", "bmp"};

// The path below a game's root: a drive letter, leading slashes and a
// leading base/ (any letter case) taken off.
std::string below_root(std::string p) {
    if (drive_letter(p)) p.erase(0, 2);
    // When the string is all slashes, find_first_not_of gives npos, and the min with the size
    // erases it all instead of running past the end.
    auto unslash = [&p] { p.erase(0, std::min(p.size(), p.find_first_not_of('/'))); };
    unslash();
    if (lower(p.substr(0, 5)) == "base/") {
        p.erase(0, 5);
        unslash();
    }
    return p;
}

// A path's pieces, without the empty and "." ones.
std::vector<std::string> pieces_of(const std::string& path) {
    std::vector<std::string> out;
    size_t at = 0;
    // Runs until at reaches past the size, so the piece after the last slash is read; a//./b/
    // gives a and b, and an empty path gives none.
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string piece = path.substr(at, end - at);
        if (!piece.empty() && piece != ".") out.push_back(piece);
        at = end + 1;
    }
    return out;
}

// A folder's names in byte order, each folder read once per lookup.
class Listing {
public:
    explicit Listing(const FolderList& list) : list_(list) {}
    // Reads each folder at most once per lookup and sorts its names, so files come out in byte
    // order whatever the listing order; the returned reference stays valid because map nodes do
    // not move on insertion.
    const std::vector<std::string>& operator()(const std::string& folder) {
        auto at = read_.find(folder);
        if (at == read_.end()) {
            at = read_.emplace(folder, list_(folder)).first;
            std::sort(at->second.begin(), at->second.end());
        }
        return at->second;
    }

private:
    const FolderList& list_;
    std::map<std::string, std::vector<std::string>> read_;
};

// The folders at root/pieces, each piece in any letter case ("..": as it is).
std::vector<std::string> folders_any_case(const std::string& root, const std::vector<std::string>& pieces,
                                          const PathProbe& probe, Listing& listing) {
    // Per piece, keeps every listed entry equal in lower case that probes as not a regular file,
    // so Textures and textures both go on; .. is joined unprobed. No pieces gives the root alone;
    // an unmatched piece empties the result.
    std::vector<std::string> at = {root};
    for (const std::string& piece : pieces) {
        std::vector<std::string> next;
        const std::string want = lower(piece);
        for (const std::string& folder : at) {
            if (piece == "..") {
                next.push_back(join_path(folder, piece));
                continue;
            }
            for (const std::string& n : listing(folder))
                if (lower(n) == want && probe(join_path(folder, n)) == PathKind::Other) next.push_back(join_path(folder, n));
        }
        at.swap(next);
    }
    return at;
}

}  // namespace

std::string texture_path(const std::string& bitmap) { return "./media/" + slashes(bitmap); }

TextureFiles find_texture_files(const std::string& model_path, const std::vector<std::string>& roots,
                                const std::string& bitmap, const PathProbe& probe, const FolderList& list) {
    TextureFiles out;
    Listing listing(list);
    // Each file is kept once, in the order first found; try_path likewise records each place once,
    // whether or not a file is there.
    auto add_file = [&out](const std::string& path) {
        if (std::find(out.files.begin(), out.files.end(), path) == out.files.end()) out.files.push_back(path);
    };
    auto try_path = [&](const std::string& path) {
        if (std::find(out.places.begin(), out.places.end(), path) != out.places.end()) return;
        out.places.push_back(path);
        if (probe(path) == PathKind::File) add_file(path);
    };
    // The files named `name` in any letter case in each of the folders.
    auto any_case = [&](const std::vector<std::string>& folders, const std::string& name) {
        // The exact name is probed first, then each listed name equal in lower case, so an exact
        // match comes before its case variants and add_file drops the repeat.
        const std::string want = lower(name);
        for (const std::string& f : folders) {
            if (probe(join_path(f, name)) == PathKind::File) add_file(join_path(f, name));
            for (const std::string& n : listing(f))
                if (lower(n) == want && probe(join_path(f, n)) == PathKind::File) add_file(join_path(f, n));
        }
    };

    const std::string path = slashes(bitmap);
    const bool drive = drive_letter(path);
    // Only a leading slash makes a path absolute; a drive-letter path is neither absolute nor
    // relative, so rules 2 and 3 skip it.
    const bool absolute = !path.empty() && path[0] == '/';
    const bool relative = !drive && !absolute;
    const std::string model_dir = folder_of(model_path);
    const std::string media = join_path(model_dir, "media");

    std::vector<std::string> folders;  // the roots, each once, then media/ and the model's folder
    for (const std::string& f : roots)
        if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);
    // Folders before root_count are the roots; the media folder and the model's folder come after
    // and are used only by the base-name rules.
    const size_t root_count = folders.size();
    out.roots.assign(folders.begin(), folders.end());
    for (const std::string& f : {media, model_dir})
        if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);

    std::vector<std::string> below;  // the path's forms below a root
    // A drive-letter or absolute path is tried below a root only stripped; a relative path whose
    // stripped form is the same is tried once.
    if (relative && !path.empty()) below.push_back(path);
    const std::string stripped = below_root(path);
    if (!stripped.empty() && stripped != path) below.push_back(stripped);
    for (size_t r = 0; r < root_count; ++r) {
        const std::string& root = folders[r];
        for (const std::string& rel : below) {
            const size_t found = out.files.size();
            try_path(join_path(root, rel));
            std::vector<std::string> pieces = pieces_of(rel);
            // A path ending in .. or in a slash names no file, so the any-case and extension steps
            // are skipped for it.
            if (pieces.empty() || pieces.back() == ".." || rel.back() == '/') continue;
            const std::string name = pieces.back();
            pieces.pop_back();
            const std::vector<std::string> dirs = folders_any_case(root, pieces, probe, listing);
            out.places.push_back(join_path(root, rel) + " in any letter case");
            any_case(dirs, name);
            // An image extension is replaced; any other is part of the name (a shader's name may hold a dot).
            const size_t dot = name.rfind('.');
            // A dot at the start gives no extension. Example: wall.JPG gives jpg; shader.metal
            // gives metal, no image extension, so the whole name is the stem.
            const std::string ext = dot == std::string::npos || dot == 0 ? "" : lower(name.substr(dot + 1));
            const bool named = image_extension(ext);
            // A found image name needs no other extension; otherwise, e.g. wall.jpg with no file,
            // the stem is tried as wall.tga, wall.png and wall.bmp, skipping the written
            // extension.
            if (named && out.files.size() > found) continue;
            const std::string stem = named ? name.substr(0, dot) : name;
            std::string shown = root;
            for (const std::string& piece : pieces) shown = join_path(shown, piece);
            out.places.push_back(join_path(shown, stem) + ".tga, .png, .jpg or .bmp in any letter case");
            for (const char* e : kRootExtensions)
                if (ext != e) any_case(dirs, stem + "." + e);
        }
    }

    if (absolute) try_path(path);
    if (relative) try_path(join_path(model_dir, path));
    if (relative) try_path(join_path(media, path));

    const std::string base = file_name(path);
    if (base.empty()) return out;

    for (const std::string& f : folders) try_path(join_path(f, base));

    // Read even when an exact name is there: that file may not decode.
    const std::string base_lower = lower(base), stem_lower = lower(file_stem(base));
    for (const std::string& f : folders) {
        out.places.push_back(join_path(f, base) + " in any letter case");
        for (const std::string& n : listing(f))
            if (lower(n) == base_lower && probe(join_path(f, n)) == PathKind::File) add_file(join_path(f, n));
    }
    for (const std::string& f : folders) {
        out.places.push_back(join_path(f, file_stem(base)) + ".* with another image extension");
        for (const std::string& n : listing(f)) {
            const std::string l = lower(n);
            // Skips the exact name in any case (already tried), names with another stem and names
            // with no extension.
            if (l == base_lower || lower(file_stem(n)) != stem_lower || file_stem(n).size() == n.size()) continue;
            // What follows the stem and the character after it must be an image extension, so
            // wall.bmp also finds WALL.tga.
            if (image_extension(l.substr(file_stem(n).size() + 1)) && probe(join_path(f, n)) == PathKind::File)
                add_file(join_path(f, n));
        }
    }
    return out;
}

TextureFiles find_texture_files(const std::string& model_path, const std::vector<std::string>& roots,
                                const std::string& bitmap) {
    return find_texture_files(model_path, roots, bitmap, probe_path, list_folder);
}

// An empty path probes the working directory, so it counts as Other; stat follows symbolic links,
// so a link to a file counts as File.
PathKind probe_path(const std::string& path) {
    struct stat st;
    if (stat(path.empty() ? "." : path.c_str(), &st) != 0) return PathKind::Missing;
    return S_ISREG(st.st_mode) ? PathKind::File : PathKind::Other;
}

std::vector<std::string> list_folder(const std::string& folder) {
    std::vector<std::string> names;
    // An empty name lists the working directory; a folder that cannot be opened gives no names.
    // The . and .. entries are left out so they never match.
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (d == nullptr) return names;
    while (const dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    return names;
}

std::string texture_not_found(const std::string& bitmap, const TextureFiles& search) {
    std::string text = "texture \"" + bitmap + "\" not found";
    // Example: root base and places a, b give texture "x" not found (roots tried: base); looked
    // for a, b; with no roots the parenthesis is left out.
    for (size_t i = 0; i < search.roots.size(); ++i) text += (i ? ", " : " (roots tried: ") + search.roots[i];
    text += search.roots.empty() ? "; looked for " : "); looked for ";
    for (size_t i = 0; i < search.places.size(); ++i) text += (i ? ", " : "") + search.places[i];
    return text;
}
