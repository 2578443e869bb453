// Fitting arithmetic: the box of the drawn corners, the centre and scale
// that fit its sphere to the view, the boxes it refuses, and how a model
// looks without it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "fitting.h"

namespace {

Bounds box_of(const std::vector<Point3>& points) {
    Bounds b;
    for (const Point3& p : points) b.add(p);
    return b;
}

std::string xyz(const Point3& p) {
    std::ostringstream out;
    out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return out.str();
}

// sin(22.5 degrees): half the 45-degree vertical field of view.
const double kSinHalfFov = 0.38268343236508977;

TEST(Fit, BoxCentreAndRadius) {
    const Bounds b = box_of({{1, -2, 3}, {-1, 4, 3}, {0, 0, 5}});
    EXPECT_EQ(3, b.count);
    EXPECT_TRUE(b.finite);
    EXPECT_EQ("(-1, -2, 3)", xyz(b.lo));
    EXPECT_EQ("(1, 4, 5)", xyz(b.hi));
    EXPECT_EQ("(0, 1, 4)", xyz(b.centre()));
    EXPECT_DOUBLE_EQ(std::sqrt(4.0 + 36.0 + 4.0) / 2, b.radius());
}

// Whatever the units, the framed sphere has the same size in the view:
// 0.7 of the largest that fits the narrower field of view at distance 15.
TEST(Fit, ScalesEverySizeToTheSameShareOfTheView) {
    const struct {
        const char* name;
        std::vector<Point3> points;
        double aspect;
        Point3 centre;
        double radius;
        double half_fov_sin;
    } cases[] = {
        {"centimetres, off centre", {{100, 200, 300}, {300, 400, 500}}, 4.0 / 3, {200, 300, 400}, 100 * std::sqrt(3.0),
         kSinHalfFov},
        {"a unit cube at the origin", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}, 4.0 / 3, {0, 0, 0},
         std::sqrt(3.0) / 2, kSinHalfFov},
        {"kilometres", {{0, 0, 0}, {0, 4000, 0}}, 4.0 / 3, {0, 2000, 0}, 2000, kSinHalfFov},
        // A flat model (all z equal) still has a sphere.
        {"flat", {{0, 0, 0}, {6, 8, 0}}, 4.0 / 3, {3, 4, 0}, 5, kSinHalfFov},
        // A tall window: the horizontal field of view is the narrower one.
        {"tall window", {{-1, -1, -1}, {1, 1, 1}}, 0.5, {0, 0, 0}, std::sqrt(3.0),
         std::sin(std::atan(std::tan(22.5 * M_PI / 180) * 0.5))},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const Fit f = fit_points(row.points, row.aspect);
        ASSERT_TRUE(f.ok) << f.why;
        EXPECT_EQ(xyz(row.centre), xyz(f.centre));
        EXPECT_NEAR(0.7 * 15 * row.half_fov_sin, f.scale * row.radius, 1e-4);
        EXPECT_TRUE(f.why.empty());
    }
}

// The sphere is about the box's centre and just holds the farthest point:
// for an octahedron that is its tips, not the box's corners.
TEST(Fit, SphereHoldsTheFarthestPointNotTheBoxCorners) {
    const std::vector<Point3> octahedron = {{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 2}, {0, 0, -2}};
    const Fit f = fit_points(octahedron, 4.0 / 3);
    ASSERT_TRUE(f.ok);
    EXPECT_NEAR(0.7 * 15 * kSinHalfFov / 2, f.scale, 1e-6);
    EXPECT_EQ(std::sqrt(12.0), box_of(octahedron).radius());
}

TEST(Fit, DegenerateBoxesAreLeftAsTheyAre) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<Point3> points;
        std::string why;
    } cases[] = {
        {"no vertices", {}, "it has no vertices"},
        {"one vertex", {{1, 2, 3}}, "all its vertices are at one point"},
        {"many at one point", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, "all its vertices are at one point"},
        {"a NaN", {{0, 0, 0}, {1, nan, 1}}, "a coordinate is not a finite number"},
        // NaN compares false: it must not slip past min and max when it comes first.
        {"a NaN first", {{nan, 0, 0}, {1, 1, 1}}, "a coordinate is not a finite number"},
        {"an infinity", {{0, 0, 0}, {-inf, 1, 1}}, "a coordinate is not a finite number"},
        {"too small for a float scale", {{0, 0, 0}, {1e-44f, 0, 0}}, "its size is out of range"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const Fit f = fit_points(row.points, 4.0 / 3);
        EXPECT_FALSE(f.ok);
        EXPECT_EQ(row.why, f.why);
        EXPECT_EQ(1.0f, f.scale);
    }
    // The widest boxes floats hold still frame: the radius is worked out in double.
    const Fit wide = fit_points({{-3e38f, -3e38f, -3e38f}, {3e38f, 3e38f, 3e38f}}, 4.0 / 3);
    EXPECT_TRUE(wide.ok) << wide.why;
    EXPECT_GT(wide.scale, 0.0f);
}

TEST(Fit, DefaultViewAtDistanceFifteen) {
    const struct {
        const char* name;
        std::vector<Point3> points;
        DefaultView expected;
    } cases[] = {
        {"the sample statue's box", {{-1.6704f, -4.5f, -1.6704f}, {1.6704f, 4.5f, 1.6704f}}, DefaultView::Fits},
        {"a 50-unit cube", {{-25, -25, -25}, {25, 25, 25}}, DefaultView::TooLarge},
        {"a sphere of radius 5.5 at the origin", {{-5.5f / 1.7320508f, -5.5f / 1.7320508f, -5.5f / 1.7320508f},
                                                  {5.5f / 1.7320508f, 5.5f / 1.7320508f, 5.5f / 1.7320508f}},
         DefaultView::Fits},
        // Small, but it swings 20 units round the axis as it turns.
        {"small and far from the axis", {{20, 0, 0}, {21, 1, 1}}, DefaultView::TooLarge},
        {"small and high above the view", {{0, 9, 0}, {1, 10, 1}}, DefaultView::TooLarge},
        {"millimetre-sized", {{0, 0, 0}, {0.01f, 0.01f, 0.01f}}, DefaultView::TooSmall},
        {"no vertices", {}, DefaultView::Unknown},
        {"not finite", {{0, 0, 0}, {std::numeric_limits<float>::infinity(), 0, 0}}, DefaultView::Unknown},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(static_cast<int>(row.expected), static_cast<int>(default_view(box_of(row.points))));
    }
}

// Edge-on to a level camera: flat in the vertical only, with 2 % of the
// box's size as the line.
TEST(Fit, FlatToALevelView) {
    const struct {
        const char* name;
        std::vector<Point3> points;
        bool flat;
    } cases[] = {
        {"a plane in the ground plane", {{-1, 0, -1}, {1, 0, 1}}, true},
        {"nearly flat: 1 % of its size", {{-1, 0, -1}, {1, 0.0283f, 1}}, true},
        {"3 % of its size", {{-1, 0, -1}, {1, 0.0849f, 1}}, false},
        {"a wall facing the camera", {{-1, -1, 0}, {1, 1, 0}}, false},
        {"a wall seen side on turns into view", {{0, -1, -1}, {0, 1, 1}}, false},
        {"a single point", {{1, 1, 1}}, false},
        {"no vertices", {}, false},
        {"not finite", {{0, 0, 0}, {std::numeric_limits<float>::infinity(), 0, 0}}, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.flat, flat_to_level_view(box_of(row.points)));
    }
}

}  // namespace
