// Where a model's texture file is looked for. Pure rules over a probe of the
// file system, so that a table of cases tests them without files.
#ifndef TEXTURELOOKUP_H
#define TEXTURELOOKUP_H

#include <functional>
#include <string>

enum class PathKind { Missing, File, Other };  // Other: a folder, a device, ...
using PathProbe = std::function<PathKind(const std::string& path)>;

// The path to load for the texture `bitmap` of the model at `model_path`.
// An empty model_path is the default run: ./media/<bitmap>, probing nothing.
// Otherwise media/ beside the model, unless nothing is there and the bitmap
// is a file beside the model itself. Exporters write Windows paths
// (maps\stone.bmp): backslashes are taken as folder separators.
std::string texture_path(const std::string& model_path, const std::string& bitmap, const PathProbe& probe);

// The same on the real file system.
std::string texture_path(const std::string& model_path, const std::string& bitmap);

PathKind probe_path(const std::string& path);

#endif
