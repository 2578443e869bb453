// The glossiness mapping the converter and the viewer share.
#include <gtest/gtest.h>

#include <cmath>

#include "mapImage.h"
#include "shading.h"

namespace {

// The shared glossiness mapping: its ends, its middle, and what a broken
// file's value gives.
TEST(Shading, ShineMappings) {
    struct Case {
        float shine, exponent, roughness;
    };
    const Case cases[] = {{0.0f, 0.0f, 1.0f}, {0.1f, 12.8f, 0.9f}, {0.5f, 64.0f, 0.5f}, {1.0f, 128.0f, 0.0f},
                          {-0.3f, 0.0f, 1.0f}, {7.0f, 128.0f, 0.0f}, {std::nanf(""), 0.0f, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(c.exponent, shine_exponent(c.shine), 1e-4) << c.shine;
        EXPECT_NEAR(c.roughness, shine_roughness(c.shine), 1e-6) << c.shine;
    }
}

// A grey image of `w` x `h` from its levels, rows from the top.
MapImage grey_image(int w, int h, std::initializer_list<int> levels) {
    MapImage image{w, h, {}};
    for (int level : levels)
        for (int k = 0; k < 4; ++k) image.rgba.push_back(static_cast<unsigned char>(k == 3 ? 255 : level));
    return image;
}

std::vector<int> alphas(const MapImage& image) {
    std::vector<int> out;
    for (size_t k = 3; k < image.rgba.size(); k += 4) out.push_back(image.rgba[k]);
    return out;
}

// The opacity map lands in the colour's alpha texel for texel when both
// share a transform, and is white where there is no colour map; the amount
// mixes in the material's own opacity; the result is cut or blended by
// what it holds.
TEST(OpacityMap, PacksIntoTheColoursAlpha) {
    const MapImage colour = grey_image(2, 1, {10, 20});
    const MapImage mask = grey_image(2, 1, {0, 255});
    SceneMap plain;
    const MapImage packed = pack_opacity(colour, plain, mask, plain, 1.0f);
    EXPECT_EQ((std::vector<int>{0, 255}), alphas(packed));
    EXPECT_EQ(10, packed.rgba[0]);
    EXPECT_EQ(Coverage::binary, classify_alpha(packed));

    const MapImage white = pack_opacity(MapImage{}, plain, mask, plain, 1.0f);
    ASSERT_EQ(2, white.width);
    EXPECT_EQ(255, white.rgba[0]);
    EXPECT_EQ((std::vector<int>{0, 255}), alphas(white));

    SceneMap half;
    half.amount = 0.5f;
    const MapImage mixed = pack_opacity(colour, plain, mask, half, 0.4f);
    EXPECT_EQ((std::vector<int>{51, 179}), alphas(mixed));  // 0.5 * map + 0.5 * 0.4
    EXPECT_EQ(Coverage::graded, classify_alpha(mixed));
    EXPECT_EQ(Coverage::opaque, classify_alpha(colour));
}

// Each map through its own transform: a mask tiled twice across the surface
// shows both its halves over a colour map drawn once, and a colour map
// offset by half a tile finds the mask's texels of the same surface point.
TEST(OpacityMap, EachMapThroughItsOwnTransform) {
    const MapImage colour = grey_image(4, 1, {1, 2, 3, 4});
    const MapImage mask = grey_image(2, 1, {0, 255});
    SceneMap plain, twice;
    twice.u_tiling = 2.0f;
    // Tiled about the centre, as the modelling tool tiles: the first texel
    // lands on the mask's second half.
    EXPECT_EQ((std::vector<int>{255, 0, 255, 0}), alphas(pack_opacity(colour, plain, mask, twice, 1.0f)));

    const MapImage wide = grey_image(4, 1, {0, 0, 255, 255});
    SceneMap shifted;
    shifted.u_offset = 0.5f;
    EXPECT_EQ((std::vector<int>{255, 255, 0, 0}), alphas(pack_opacity(colour, shifted, wide, plain, 1.0f)));

    for (float angle : {0.0f, 0.7f}) {
        SceneMap m;
        m.u_offset = 0.2f, m.v_offset = -0.1f, m.u_tiling = 3.0f, m.v_tiling = 0.0f, m.angle = angle;
        const SceneVec2 back = unmap_uv(m, map_uv(m, SceneVec2{0.3f, 0.8f}));
        EXPECT_NEAR(0.3f, back.u, 1e-5);
        EXPECT_NEAR(0.8f, back.v, 1e-5);
    }
}

// The texture matrix of a map drawn in its own pass takes the drawn
// coordinates (the colour map's) to the map's; a transform that is not a
// number leaves the packing and the matrix finite.
TEST(OpacityMap, MapMatrixAndBrokenTransforms) {
    SceneMap colour, map;
    float m[16];
    map_matrix(colour, map, m);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(k % 5 == 0 ? 1.0f : 0.0f, m[k]) << k;
    colour.u_tiling = 2.0f;  // drawn s = 2 u - 0.5
    map.u_offset = 0.25f;    // the map's u' = u - 0.25
    map_matrix(colour, map, m);
    const float s = 0.9f, t = 0.3f;
    EXPECT_NEAR((s + 0.5f) / 2 - 0.25f, m[0] * s + m[4] * t + m[12], 1e-5);
    EXPECT_NEAR(t, m[1] * s + m[5] * t + m[13], 1e-5);

    SceneMap broken;
    broken.u_offset = std::nanf("");
    broken.angle = INFINITY;
    broken.v_tiling = -INFINITY;
    map_matrix(broken, broken, m);
    for (float v : m) EXPECT_TRUE(std::isfinite(v));
    const MapImage mask = grey_image(2, 1, {0, 255});
    EXPECT_EQ(2, pack_opacity(grey_image(2, 1, {1, 2}), broken, mask, broken, 1.0f).width);
}

}  // namespace
