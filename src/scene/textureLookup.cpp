// Texture lookup rules; the calls to the file system are probe_path and list_folder.
#include "textureLookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "paths.h"

namespace {

// What SDL_image reads, for a bitmap shipped under another extension.
const char* const kImageExtensions[] = {"bmp", "gif", "jpg", "jpeg", "lbm", "pcx", "png", "pnm", "ppm",
                                        "pgm", "pbm", "tga", "tif", "tiff", "webp", "xcf", "xpm", "xv"};

std::string slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool drive_letter(const std::string& p) {
    return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

bool image_extension(const std::string& ext) {
    for (const char* e : kImageExtensions)
        if (ext == e) return true;
    return false;
}

}  // namespace

std::string texture_path(const std::string& bitmap) { return "./media/" + slashes(bitmap); }

TextureFiles find_texture_files(const std::string& model_path, const std::string& textures_dir,
                                const std::string& bitmap, const PathProbe& probe, const FolderList& list) {
    TextureFiles out;
    auto add_file = [&out](const std::string& path) {
        if (std::find(out.files.begin(), out.files.end(), path) == out.files.end()) out.files.push_back(path);
    };
    auto try_path = [&](const std::string& path) {
        if (std::find(out.places.begin(), out.places.end(), path) != out.places.end()) return;
        out.places.push_back(path);
        if (probe(path) == PathKind::File) add_file(path);
    };

    const std::string path = slashes(bitmap);
    const bool drive = drive_letter(path);
    const bool absolute = !path.empty() && path[0] == '/';
    const bool relative = !drive && !absolute;
    const std::string model_dir = folder_of(model_path);
    const std::string media = join_path(model_dir, "media");

    if (relative && !textures_dir.empty()) try_path(join_path(textures_dir, path));
    if (absolute) try_path(path);
    if (relative) try_path(join_path(model_dir, path));
    if (relative) try_path(join_path(media, path));

    const std::string base = file_name(path);
    if (base.empty()) return out;
    std::vector<std::string> folders;
    if (!textures_dir.empty()) folders.push_back(textures_dir);
    for (const std::string& f : {media, model_dir})
        if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);

    for (const std::string& f : folders) try_path(join_path(f, base));

    // Read even when an exact name is there: that file may not decode.
    const std::string base_lower = lower(base), stem_lower = lower(file_stem(base));
    std::vector<std::vector<std::string>> names;
    for (const std::string& f : folders) {
        names.push_back(list(f));
        std::sort(names.back().begin(), names.back().end());
    }
    for (size_t i = 0; i < folders.size(); ++i) {
        out.places.push_back(join_path(folders[i], base) + " in any letter case");
        for (const std::string& n : names[i])
            if (lower(n) == base_lower && probe(join_path(folders[i], n)) == PathKind::File) add_file(join_path(folders[i], n));
    }
    for (size_t i = 0; i < folders.size(); ++i) {
        out.places.push_back(join_path(folders[i], file_stem(base)) + ".* with another image extension");
        for (const std::string& n : names[i]) {
            const std::string l = lower(n);
            if (l == base_lower || lower(file_stem(n)) != stem_lower || file_stem(n).size() == n.size()) continue;
            if (image_extension(l.substr(file_stem(n).size() + 1)) && probe(join_path(folders[i], n)) == PathKind::File)
                add_file(join_path(folders[i], n));
        }
    }
    return out;
}

TextureFiles find_texture_files(const std::string& model_path, const std::string& textures_dir,
                                const std::string& bitmap) {
    return find_texture_files(model_path, textures_dir, bitmap, probe_path, list_folder);
}

PathKind probe_path(const std::string& path) {
    struct stat st;
    if (stat(path.empty() ? "." : path.c_str(), &st) != 0) return PathKind::Missing;
    return S_ISREG(st.st_mode) ? PathKind::File : PathKind::Other;
}

std::vector<std::string> list_folder(const std::string& folder) {
    std::vector<std::string> names;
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
    std::string text = "texture \"" + bitmap + "\" not found; looked for ";
    for (size_t i = 0; i < search.places.size(); ++i) text += (i ? ", " : "") + search.places[i];
    return text;
}
