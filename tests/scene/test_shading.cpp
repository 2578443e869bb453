// The glossiness mapping the converter and the viewer share.
#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
