// Fitting arithmetic, in double precision: the boxes of real exports run from
// millimetres to kilometres.
#include "fitting.h"

#include <algorithm>
#include <cmath>

#include "fieldOfView.h"

namespace {

const double kPi = 3.14159265358979323846;
// Below this radius on screen a model is a speck.
const double kSpeckPixels = 3.0;

double half_fov_vertical() { return kFieldOfView / 2.0 * kPi / 180.0; }

// The half-angle of the narrower side of the view.
double half_fov_min(double aspect) {
    const double v = half_fov_vertical();
    const double h = horizontal_fov(2 * v, aspect) / 2;
    return std::min(v, h);
}

}  // namespace

void Bounds::add(const Point3& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) finite = false;
    if (count == 0) {
        lo = hi = p;
    } else {
        lo = Point3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = Point3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    ++count;
}

Point3 Bounds::centre() const {
    return Point3{static_cast<float>((double(lo.x) + hi.x) / 2), static_cast<float>((double(lo.y) + hi.y) / 2),
                  static_cast<float>((double(lo.z) + hi.z) / 2)};
}

double Bounds::radius() const {
    const double dx = double(hi.x) - lo.x, dy = double(hi.y) - lo.y, dz = double(hi.z) - lo.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
}

Fit fit_points(const std::vector<Point3>& points, double aspect, double distance, double fill) {
    static_assert(sizeof(Point3) == 3 * sizeof(float), "a point is three floats, unpadded");
    return fit_points(points.empty() ? nullptr : &points[0].x, points.size(), aspect, distance, fill);
}

Fit fit_points(const float* xyz, size_t count, double aspect, double distance, double fill) {
    auto point = [xyz](size_t i) { return Point3{xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]}; };
    Bounds b;
    for (size_t i = 0; i < count; ++i) b.add(point(i));
    Fit f;
    if (b.count == 0) {
        f.why = "it has no vertices";
        return f;
    }
    if (!b.finite) {
        f.why = "a coordinate is not a finite number";
        return f;
    }
    // Tighter than the box's own sphere: a round model fills the view as a box does.
    const Point3 c = b.centre();
    double r2 = 0;
    for (size_t i = 0; i < count; ++i) {
        const Point3 p = point(i);
        const double dx = double(p.x) - c.x, dy = double(p.y) - c.y, dz = double(p.z) - c.z;
        r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
    }
    const double r = std::sqrt(r2);
    if (r == 0) {
        f.why = "all its vertices are at one point";
        return f;
    }
    // A sphere of radius R at distance d fits a cone of half-angle a when R <= d sin a.
    const double scale = fill * distance * std::sin(half_fov_min(aspect)) / r;
    if (!std::isfinite(static_cast<float>(scale)) || static_cast<float>(scale) == 0.0f) {
        f.why = "its size is out of range";
        return f;
    }
    f.ok = true;
    f.centre = c;
    f.scale = static_cast<float>(scale);
    return f;
}

DefaultView default_view(const Bounds& b) {
    if (b.count == 0 || !b.finite) return DefaultView::Unknown;
    const double r = b.radius();
    const Point3 c = b.centre();
    // Turning about the vertical axis sweeps the sphere round it: this one
    // holds every turn.
    const double swept = r + std::hypot(double(c.x), double(c.z));
    const double height = std::fabs(double(c.y));
    const double d = std::hypot(kDistance, height);
    if (swept >= d) return DefaultView::TooLarge;
    if (std::asin(swept / d) + std::atan(height / kDistance) > half_fov_min(800.0 / 600.0))
        return DefaultView::TooLarge;
    // Pixels per unit at the model's distance: half the height is 300 pixels.
    const double pixels = r * 300.0 / (kDistance * std::tan(half_fov_vertical()));
    if (pixels < kSpeckPixels) return DefaultView::TooSmall;
    return DefaultView::Fits;
}

bool flat_to_level_view(const Bounds& b) {
    if (b.count == 0 || !b.finite) return false;
    const double size = 2 * b.radius();
    const double height = double(b.hi.y) - b.lo.y;
    return size > 0 && height < 0.02 * size;
}
