#include "shading.h"

#include <algorithm>

namespace {
// A NaN gives 0: a broken file still gives a number in range.
float clamped(float shine) { return shine > 0.0f ? std::min(shine, 1.0f) : 0.0f; }
}  // namespace

float shine_exponent(float shine) { return 128.0f * clamped(shine); }

float shine_roughness(float shine) { return 1.0f - clamped(shine); }
