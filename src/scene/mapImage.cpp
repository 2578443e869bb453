/*
 * Turns map transforms and an opacity map into what the drawing can use. sane_transform bounds a
 * map's fields. map_uv and unmap_uv carry a coordinate into and out of a map's offset, rotation
 * about the centre (0.5, 0.5) and tiling. map_matrix and pack_opacity both take a drawn coordinate
 * back through the colour map's transform and forward through another map's: the first as a 4 x 4
 * texture matrix, the second texel by texel into the alpha channel. classify_alpha counts alpha
 * levels to choose how an alpha channel is drawn.
 */
#include "mapImage.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Alpha 8 or less counts as clear, 9 to 246 as fringe, 247 and up as opaque. With 10,000 pixels,
// 100 fringe pixels give binary and 101 give graded; an empty image has no pixels and comes out
// opaque.
Coverage classify_alpha(const MapImage& image) {
    const size_t pixels = image.rgba.size() / 4;
    size_t clear = 0, fringe = 0;
    for (size_t k = 0; k < pixels; ++k) {
        const unsigned char a = image.rgba[4 * k + 3];
        if (a <= 8)
            ++clear;
        else if (a < 247)
            ++fringe;
    }
    if (clear == 0 && fringe == 0) return Coverage::opaque;
    // A mask saved as JPEG keeps a thin grey fringe along its edges; up to
    // one pixel in a hundred of it still cuts clean at the half-way test.
    return fringe * 100 <= pixels ? Coverage::binary : Coverage::graded;
}

namespace {

// An exact comparison: only a transform that moves nothing lets map_uv and unmap_uv pass the
// coordinate through untouched.
bool identity(const SceneMap& m) {
    return m.u_offset == 0.0f && m.v_offset == 0.0f && m.u_tiling == 1.0f && m.v_tiling == 1.0f && m.angle == 0.0f;
}

// A zero or non-finite tiling counts as 1, so unmap_uv never divides by it.
double tiling(float t) { return t == 0.0f || !std::isfinite(t) ? 1.0 : static_cast<double>(t); }

// Grey level (0..255) of a pixel as the modelling tool reads a mono map.
double grey(const unsigned char* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

// Bilinear, wrapping: the maps repeat as the drawing's coordinates do.
double sample_grey(const MapImage& image, double u, double v) {
    if (!std::isfinite(u)) u = 0.0;
    if (!std::isfinite(v)) v = 0.0;
    // The fractional part times the size, less half a texel, puts texel centres on whole numbers.
    // With width 4, u = 0.125 gives x = 0, which is exactly pixel 0; u = 1.0 gives x = -0.5, a
    // blend of the last and first pixels.
    const double x = (u - std::floor(u)) * image.width - 0.5;
    const double y = (v - std::floor(v)) * image.height - 0.5;
    const double fx = std::floor(x), fy = std::floor(y);
    const double ax = x - fx, ay = y - fy;
    auto at = [&](double cx, double cy) {
        // The % operator keeps the sign of a negative index such as fx = -1, so the image's size
        // is added back to wrap it.
        int ix = static_cast<int>(cx) % image.width, iy = static_cast<int>(cy) % image.height;
        if (ix < 0) ix += image.width;
        if (iy < 0) iy += image.height;
        return grey(&image.rgba[4 * (static_cast<size_t>(iy) * image.width + ix)]);
    };
    return (1 - ay) * ((1 - ax) * at(fx, fy) + ax * at(fx + 1, fy)) +
           ay * ((1 - ax) * at(fx, fy + 1) + ax * at(fx + 1, fy + 1));
}

}  // namespace

SceneMap sane_transform(const SceneMap& map) {
    auto within = [](float v, float fallback) {
        return std::isfinite(v) ? std::clamp(v, -1e6f, 1e6f) : fallback;
    };
    SceneMap out = map;
    out.u_offset = within(map.u_offset, 0.0f);
    out.v_offset = within(map.v_offset, 0.0f);
    // Not so small either that undoing it overflows (0 stays: it counts as 1).
    auto tiling_within = [&](float v) {
        const float t = within(v, 1.0f);
        // A tiling nearer zero than a millionth, but not 0 itself, becomes a millionth with its
        // sign, so unmap_uv scales by at most a million.
        return t == 0.0f || std::fabs(t) >= 1e-6f ? t : std::copysign(1e-6f, t);
    };
    out.u_tiling = tiling_within(map.u_tiling);
    out.v_tiling = tiling_within(map.v_tiling);
    out.angle = within(map.angle, 0.0f);
    return out;
}

SceneVec2 map_uv(const SceneMap& m, SceneVec2 uv) {
    if (identity(m)) return uv;
    // The offset is taken off, the point is centred on (0.5, 0.5), rotated by the angle, scaled by
    // the tilings and moved back. With offsets 0, tiling 2 and angle 0, u = 0.75 gives 0.5 + 2 *
    // 0.25 = 1.0.
    const double du = static_cast<double>(uv.u) - m.u_offset - 0.5;
    const double dv = static_cast<double>(uv.v) - m.v_offset - 0.5;
    const double c = std::cos(static_cast<double>(m.angle)), s = std::sin(static_cast<double>(m.angle));
    return SceneVec2{static_cast<float>(0.5 + tiling(m.u_tiling) * (c * du - s * dv)),
                     static_cast<float>(0.5 + tiling(m.v_tiling) * (s * du + c * dv))};
}

SceneVec2 unmap_uv(const SceneMap& m, SceneVec2 uv) {
    if (identity(m)) return uv;
    // This undoes map_uv step by step in reverse: divide by the tiling, rotate by minus the angle,
    // add the offset. u = 1.0 at tiling 2 gives back 0.75.
    const double ru = (static_cast<double>(uv.u) - 0.5) / tiling(m.u_tiling);
    const double rv = (static_cast<double>(uv.v) - 0.5) / tiling(m.v_tiling);
    const double c = std::cos(static_cast<double>(m.angle)), s = std::sin(static_cast<double>(m.angle));
    return SceneVec2{static_cast<float>(c * ru + s * rv + m.u_offset + 0.5),
                     static_cast<float>(-s * ru + c * rv + m.v_offset + 0.5)};
}

void map_matrix(const SceneMap& given_colour_map, const SceneMap& given_map, float out[16]) {
    const SceneMap colour_map = sane_transform(given_colour_map), map = sane_transform(given_map);
    // Affine both ways: three points give it.
    auto to = [&](double s, double t) {
        // t counts from the image's top and v from its bottom, so t is flipped going in and
        // flipped again coming out.
        const SceneVec2 seen{static_cast<float>(s), static_cast<float>(1 - t)};
        const SceneVec2 o = map_uv(map, unmap_uv(colour_map, seen));
        return std::pair<double, double>(o.u, 1.0 - o.v);
    };
    // The images of the origin and the two unit points fix the affine map. Their differences fill
    // the first two columns, and the origin's image fills the translation column (out[12],
    // out[13]).
    const auto o = to(0, 0), x = to(1, 0), y = to(0, 1);
    // Indices 0, 5, 10 and 15 are the diagonal: the matrix starts as the identity.
    for (int k = 0; k < 16; ++k) out[k] = k % 5 == 0 ? 1.0f : 0.0f;
    out[0] = static_cast<float>(x.first - o.first), out[1] = static_cast<float>(x.second - o.second);
    out[4] = static_cast<float>(y.first - o.first), out[5] = static_cast<float>(y.second - o.second);
    out[12] = static_cast<float>(o.first), out[13] = static_cast<float>(o.second);
}

MapImage pack_opacity(const MapImage& colour, const SceneMap& given_colour_map, const MapImage& opacity,
                      const SceneMap& given_opacity_map, float base) {
    const SceneMap colour_map = sane_transform(given_colour_map), opacity_map = sane_transform(given_opacity_map);
    MapImage out;
    // With no opacity map the colour image is returned as it is, with its own alpha.
    if (opacity.empty()) return colour;
    const bool white = colour.empty();
    out.width = white ? opacity.width : colour.width;
    out.height = white ? opacity.height : colour.height;
    out.rgba = white ? std::vector<unsigned char>(4 * static_cast<size_t>(out.width) * out.height, 255) : colour.rgba;
    // NaN counts as the map alone, as a missing amount does.
    const double amount = opacity_map.amount >= 0.0f ? std::min(1.0, static_cast<double>(opacity_map.amount)) : 1.0;
    const double rest = (1.0 - amount) * 255.0 * std::clamp(static_cast<double>(base), 0.0, 1.0);
    // The colour map's texels are where the drawing's coordinates land
    // (v counted from the bottom); white has no transform of its own.
    const SceneMap none;
    const SceneMap& drawn = white ? none : colour_map;
    // With no transform on either side and equal sizes, texel k of the opacity map is read
    // straight from index k, with no sampling.
    const bool same =
        identity(drawn) && identity(opacity_map) && out.width == opacity.width && out.height == opacity.height;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const size_t at = 4 * (static_cast<size_t>(y) * out.width + x);
            double level;
            if (same) {
                level = grey(&opacity.rgba[at]);
            } else {
                // The texel's centre as a drawing coordinate, with v counted from the bottom.
                const SceneVec2 seen{static_cast<float>((x + 0.5) / out.width),
                                     static_cast<float>(1.0 - (y + 0.5) / out.height)};
                const SceneVec2 o = map_uv(opacity_map, unmap_uv(drawn, seen));
                // 1 - o.v turns the coordinate back into rows from the top, which sample_grey
                // reads.
                level = sample_grey(opacity, o.u, 1.0 - o.v);
            }
            out.rgba[at + 3] = static_cast<unsigned char>(std::lround(std::clamp(amount * level + rest, 0.0, 255.0)));
        }
    return out;
}
