/*
 * Decodes texture files to RGBA and encodes RGBA back to PNG bytes through stb. It resamples a map
 * that has its own UV transform into the space of the drawn coordinates. drawn_transform gives
 * that target transform, and same_transform tells whether two transforms map alike. drawn_size
 * picks the output's size, and in_drawn_space fills it with bilinear samples that wrap through
 * texel. normal_map turns the grey levels of a height field into a tangent-space normal map, using
 * central differences that wrap at the edges.
 */
#include "maps.h"

#include <algorithm>
#include <cmath>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

bool decode_rgba(const std::string& path, MapImage& out) {
    int w = 0, h = 0, channels = 0;
    // Asking stb for 4 channels converts any input to RGBA; `channels` receives the file's own
    // count, which is not used here.
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (pixels == nullptr) return false;
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + 4 * static_cast<size_t>(w) * h);
    stbi_image_free(pixels);
    // The result also goes by out.empty(), so a decode that yields an empty image reports false.
    return !out.empty();
}

namespace {

// The callback stbi_write_png_to_func calls: `context` is the byte vector passed through, and each
// chunk is appended in the order the writer produces it.
void append_bytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const unsigned char* p = static_cast<const unsigned char*>(data);
    out->insert(out->end(), p, p + size);
}

// A zero tiling counts as 1, as unmap_uv has it.
double tiling(float t) { return t == 0.0f || !std::isfinite(t) ? 1.0 : static_cast<double>(t); }

// Grey level (0..255), weighted as mapImage.cpp reads a mono map.
double grey(const unsigned char* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

// One texel, the image repeating every way.
const unsigned char* texel(const MapImage& image, long x, long y) {
    // C++ % keeps the dividend's sign, so -1 % 256 is -1; adding the width gives 255, the last
    // column, which makes sampling wrap.
    x %= image.width;
    y %= image.height;
    if (x < 0) x += image.width;
    if (y < 0) y += image.height;
    return &image.rgba[4 * (static_cast<size_t>(y) * image.width + static_cast<size_t>(x))];
}

}  // namespace

bool encode_png(const MapImage& image, int channels, std::vector<unsigned char>& bytes) {
    bytes.clear();
    if (image.empty()) return false;
    std::vector<unsigned char> packed;
    const unsigned char* data = image.rgba.data();
    // For 3 channels the alpha bytes are dropped into a packed copy; any other count passes the
    // RGBA buffer as it is, with a row stride of width * channels.
    if (channels == 3) {
        packed.reserve(3 * static_cast<size_t>(image.width) * image.height);
        for (size_t k = 0; k < image.rgba.size(); k += 4)
            packed.insert(packed.end(), image.rgba.begin() + k, image.rgba.begin() + k + 3);
        data = packed.data();
    }
    // stb returns 0 on failure.
    return stbi_write_png_to_func(append_bytes, &bytes, image.width, image.height, channels, data,
                                  image.width * channels) != 0;
}

SceneMap drawn_transform(const SceneMaterial& material) {
    SceneMap m;
    m.u_offset = material.u_offset;
    m.v_offset = material.v_offset;
    m.u_tiling = material.u_tiling;
    m.v_tiling = material.v_tiling;
    m.angle = material.angle;
    return m;
}

// Offsets and angle are compared raw, so a NaN never matches itself; tilings go through tiling(),
// so 0 and 1 count as equal.
bool same_transform(const SceneMap& a, const SceneMap& b) {
    return a.u_offset == b.u_offset && a.v_offset == b.v_offset && a.angle == b.angle &&
           tiling(a.u_tiling) == tiling(b.u_tiling) && tiling(a.v_tiling) == tiling(b.v_tiling);
}

void drawn_size(const MapImage& image, const SceneMap& own, const SceneMap& drawn, int& width, int& height) {
    // Example: own tiling 4 both ways, drawn tiling 1, a 512-texel image: repeats is 4 and most is
    // 8, so k is 4 and the result is 2048. The 1e-6 keeps a float error such as 4.0000001 from
    // rounding up to 5, and k is at least 1.
    const double repeats = std::max(std::fabs(tiling(own.u_tiling)), std::fabs(tiling(own.v_tiling))) /
                           std::min(std::fabs(tiling(drawn.u_tiling)), std::fabs(tiling(drawn.v_tiling)));
    const double most = 4096.0 / std::max(image.width, image.height);
    const double k = std::max(1.0, std::min(std::ceil(repeats - 1e-6), std::floor(most)));
    width = static_cast<int>(image.width * k);
    height = static_cast<int>(image.height * k);
}

MapImage in_drawn_space(const MapImage& image, const SceneMap& own, const SceneMap& drawn, int width, int height) {
    MapImage out;
    out.width = width;
    out.height = height;
    out.rgba.assign(4 * static_cast<size_t>(width) * height, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // As pack_opacity reads a map: the texel's centre, v counted from the bottom.
            const SceneVec2 seen{static_cast<float>((x + 0.5) / width), static_cast<float>(1.0 - (y + 0.5) / height)};
            // From the drawn coordinate back to the surface's, then through the map's own
            // transform.
            const SceneVec2 o = map_uv(own, unmap_uv(drawn, seen));
            // Far out, a float has no fraction left; nothing past it.
            const double u = std::isfinite(o.u) ? static_cast<double>(o.u) : 0.0;
            const double v = std::isfinite(o.v) ? 1.0 - static_cast<double>(o.v) : 0.0;
            // The -0.5 puts texel centres on whole numbers: u = 0 at width 256 gives fx = -0.5, so
            // x0 = -1 and ax = 0.5, an even blend of the last and first columns.
            const double fx = (u - std::floor(u)) * image.width - 0.5, fy = (v - std::floor(v)) * image.height - 0.5;
            const double x0 = std::floor(fx), y0 = std::floor(fy);
            const double ax = fx - x0, ay = fy - y0;
            const long ix = static_cast<long>(x0), iy = static_cast<long>(y0);
            const unsigned char *a = texel(image, ix, iy), *b = texel(image, ix + 1, iy), *c = texel(image, ix, iy + 1),
                                *d = texel(image, ix + 1, iy + 1);
            unsigned char* to = &out.rgba[4 * (static_cast<size_t>(y) * width + x)];
            // The four bilinear weights sum to 1, so each blended channel stays within 0..255
            // before rounding.
            for (int k = 0; k < 4; ++k)
                to[k] = static_cast<unsigned char>(
                    std::lround((1 - ay) * ((1 - ax) * a[k] + ax * b[k]) + ay * ((1 - ax) * c[k] + ax * d[k])));
        }
    return out;
}

MapImage normal_map(const MapImage& heights) {
    MapImage out;
    out.width = heights.width;
    out.height = heights.height;
    out.rgba.assign(4 * static_cast<size_t>(out.width) * out.height, 255);
    auto h = [&](long x, long y) { return grey(texel(heights, x, y)) / 255.0; };
    for (long y = 0; y < out.height; ++y)
        for (long x = 0; x < out.width; ++x) {
            // Rises to the right and down the rows; up the image is -rows.
            const double right = (h(x + 1, y) - h(x - 1, y)) / 2, down = (h(x, y + 1) - h(x, y - 1)) / 2;
            // The normal leans against the slope: a rise to the right gives negative x. A rise
            // down the rows means a fall up the image, so y takes `down` as it is.
            const double nx = -right, ny = down, nz = 1.0;
            const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
            unsigned char* to = &out.rgba[4 * (static_cast<size_t>(y) * out.width + static_cast<size_t>(x))];
            const double n[3] = {nx / length, ny / length, nz / length};
            for (int k = 0; k < 3; ++k)
                to[k] = static_cast<unsigned char>(std::lround(std::clamp((n[k] * 0.5 + 0.5) * 255.0, 0.0, 255.0)));
        }
    return out;
}
