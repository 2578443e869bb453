// Texture lookup rules; the one call to the file system is probe_path.
#include "textureLookup.h"

#include <sys/stat.h>

// The model's folder is everything before its last slash: models/ship.ase gives models/media/x, a
// name with no slash uses ., and /ship.ase gives /media/x. The media path is returned unless it is
// missing and a regular file sits beside the model.
std::string texture_path(const std::string& model_path, const std::string& bitmap, const PathProbe& probe) {
    std::string name = bitmap;
    for (char& ch : name)
        if (ch == '\\') ch = '/';
    // No model path: the default run's ./media/ folder.
    if (model_path.empty()) return "./media/" + name;

    const size_t slash = model_path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : model_path.substr(0, slash + (slash == 0));
    const std::string dir = folder == "/" ? "" : folder;
    const std::string in_media = dir + "/media/" + name;
    const std::string beside = dir + "/" + name;
    if (probe(in_media) == PathKind::Missing && probe(beside) == PathKind::File) return beside;
    return in_media;
}

std::string texture_path(const std::string& model_path, const std::string& bitmap) {
    return texture_path(model_path, bitmap, probe_path);
}

PathKind probe_path(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return PathKind::Missing;
    return S_ISREG(st.st_mode) ? PathKind::File : PathKind::Other;
}
