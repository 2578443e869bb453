// Maps that the drawing cannot sample on their own: an opacity map becomes
// the alpha of the texture drawn (the diffuse map's, or a white one), so that
// fixed-function GL and glTF's base colour both carry it. The viewer and the
// converter decode the images their own way and share this step.
#ifndef MAP_IMAGE_H
#define MAP_IMAGE_H

#include <vector>

#include "aseScene.h"

// Pixels as 4 bytes R, G, B, A per pixel, rows from the top.
struct MapImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    bool empty() const { return width <= 0 || height <= 0; }
};

// How an alpha channel is to be drawn: not at all (all opaque), cut with an
// alpha test (only black and white, give or take a compression fringe), or
// blended.
enum class Coverage { opaque, binary, graded };

Coverage classify_alpha(const MapImage& image);

// The map with a transform every step here can follow: a field that is not
// a finite number its default (offsets and angle 0, tilings 1), offsets
// and tilings within a million either way, tilings no smaller than a
// millionth but 0; the amount as it is.
SceneMap sane_transform(const SceneMap& map);

// The inverse of map_uv: the coordinate a mapped one came from. A zero tiling
// counts as 1 (the transform would not be invertible).
SceneVec2 unmap_uv(const SceneMap& map, SceneVec2 uv);
SceneVec2 map_uv(const SceneMap& map, SceneVec2 uv);

// `colour` (the diffuse map's pixels, or empty for none: white, at the
// opacity map's size; `colour_map` is the diffuse map's transform either
// way, the one the drawn coordinates carry) with its alpha replaced by the opacity map's grey level,
// each read through its own transform: a texel of the result at the diffuse
// map's coordinate finds the opacity map's texel of the same surface point.
// `amount` mixes the map with `base` (the material's own opacity), as the
// modelling tool does.
// The texture matrix (column-major 4 x 4, as glLoadMatrixf takes it) from
// the drawn coordinates (s, t: the colour map's transform, t = 0 the
// image's top) to `map`'s own, for a map drawn in a pass of its own.
void map_matrix(const SceneMap& colour_map, const SceneMap& map, float out[16]);

MapImage pack_opacity(const MapImage& colour, const SceneMap& colour_map, const MapImage& opacity,
                      const SceneMap& opacity_map, float base);

#endif
