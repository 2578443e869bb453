// aseconvert's images made from a material's maps beyond the diffuse one.
// glTF gives a material one set of texture coordinates for all its
// textures, and the converter writes the diffuse map's (its UVW transform
// baked in): every other map, which has a transform of its own, is read
// through it into that space, as pack_opacity (mapImage.h) does for the
// opacity map, so that the coordinates written find the texel of the same
// surface point in each image.
#ifndef ASECONVERT_MAPS_H
#define ASECONVERT_MAPS_H

#include <string>
#include <vector>

#include "aseScene.h"
#include "mapImage.h"

// A texture file's pixels as RGBA; false when it does not decode.
bool decode_rgba(const std::string& path, MapImage& out);

// The image as a PNG: `channels` 3 (its RGB) or 4 (with its alpha).
bool encode_png(const MapImage& image, int channels, std::vector<unsigned char>& bytes);

// The transform the written texture coordinates carry: the material's own,
// which is its diffuse map's (identity when it has none).
SceneMap drawn_transform(const SceneMaterial& material);

// Whether the two transforms map every coordinate alike (a zero tiling
// counts as 1, as unmap_uv has it).
bool same_transform(const SceneMap& a, const SceneMap& b);

// How large `image`, a map read through `own`, is made in the drawn space:
// its own size, times the number of its repeats that one repeat of the drawn
// coordinates holds, rounded up, so that no detail is lost (4096 a side at
// most).
void drawn_size(const MapImage& image, const SceneMap& own, const SceneMap& drawn, int& width, int& height);

// `image` (a map read through `own`) resampled to width x height texels
// of the drawn space: each texel the bilinear, wrapping sample of the map at
// the same surface point.
MapImage in_drawn_space(const MapImage& image, const SceneMap& own, const SceneMap& drawn, int width, int height);

// A tangent-space normal map from a height field, as glTF takes it: the
// heights are the grey levels (black 0, white 1, the full range one texel
// high), the slopes central differences that wrap around the edges as the
// map repeats; +X to the right, +Y up the image (the first row is the top),
// +Z out of the surface; RGB = n * 0.5 + 0.5, alpha opaque. A normal leans
// away from higher ground, towards where the heights fall.
MapImage normal_map(const MapImage& heights);

#endif
