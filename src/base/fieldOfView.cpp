// Both sides of a view meet the same plane in front of the eye: their half
// angles' tangents stand in the ratio of the sides.
#include "fieldOfView.h"

#include <cmath>

double vertical_fov(double horizontal, double aspect) { return 2 * std::atan(std::tan(horizontal / 2) / aspect); }

double horizontal_fov(double vertical, double aspect) { return 2 * std::atan(std::tan(vertical / 2) * aspect); }
