/*
 * Puts a scene's lights into the viewer's axes and picks which of them to draw. place reads a
 * light node's world matrix through a function from the caller, then derives its position or
 * direction, aim, colour, spot cone and attenuation. strength estimates how much of a placed light
 * reaches a point. choose_lights places every light that is on at rest, ranks them by strength at
 * the centre and keeps up to kMaxLights; place_lights then places the chosen ones at whatever pose
 * its function gives.
 */
#include "sceneLights.h"

#include <algorithm>
#include <cmath>

namespace {

const double kDegrees = 3.14159265358979323846 / 180.0;

// The file's axes to the viewer's: (x, y, z) -> (x, z, -y).
void viewer(double x, double y, double z, float out[3]) {
    out[0] = static_cast<float>(x), out[1] = static_cast<float>(z), out[2] = static_cast<float>(-y);
}

bool spot(SceneLight::Type t) { return t == SceneLight::target || t == SceneLight::free; }

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

PlacedLight place(const Scene& scene, int index, const std::function<Mat4(int)>& world) {
    const SceneNode& node = scene.nodes[index];
    const SceneLight& l = node.light_settings;
    PlacedLight p;
    p.node = index;
    const Mat4 w = node.transform >= 0 ? world(node.transform) : Mat4{};
    // A light shines down its own -Z, or at its target.
    double aim[3] = {-w.at(0, 2), -w.at(1, 2), -w.at(2, 2)};
    if (node.target >= 0) {
        const Mat4 t = world(node.target);
        // A target replaces the -Z aim with the vector from the light's position to the target's.
        for (int k = 0; k < 3; ++k) aim[k] = t.at(k, 3) - w.at(k, 3);
    }
    const double length = std::sqrt(aim[0] * aim[0] + aim[1] * aim[1] + aim[2] * aim[2]);
    // A zero-length aim is left as zeros instead of being divided by zero.
    if (length > 0)
        for (double& a : aim) a /= length;
    if (l.type == SceneLight::directional) {
        // For GL a w of 0 is a direction towards the light, hence the reversed aim.
        viewer(-aim[0], -aim[1], -aim[2], p.position);
        p.position[3] = 0.0f;
    } else {
        viewer(w.at(0, 3), w.at(1, 3), w.at(2, 3), p.position);
        p.position[3] = 1.0f;
    }
    viewer(aim[0], aim[1], aim[2], p.direction);
    const float intensity = finite_or(l.intensity, 1.0f);
    for (int k = 0; k < 3; ++k) p.colour[k] = std::max(0.0f, finite_or(l.colour[k], 1.0f) * intensity);
    if (spot(l.type)) {
        // The falloff is a full cone angle, while GL's cut-off is measured from the aim, so it is
        // halved. The default of 45 degrees gives a cut-off of 22.5.
        const float falloff = std::clamp(finite_or(l.falloff, 45.0f), 1.0f, 179.0f);
        p.cutoff = falloff / 2;
        p.exponent = spot_exponent(finite_or(l.hotspot, 43.0f), falloff);
    }
    // The far attenuation: half strength half-way from its start to its end.
    if (l.attenuation && l.type != SceneLight::directional) {
        const double middle = (static_cast<double>(l.attn_start) + l.attn_end) / 2;
        // With the constant term at 1, a quadratic term of 1 / middle² halves the light at
        // distance middle. Start 10 and end 30 give middle 20 and 1/400, so at 20 the factor is 1
        // / (1 + 1) = 0.5.
        if (std::isfinite(middle) && middle > 0) p.attenuation[2] = static_cast<float>(1.0 / (middle * middle));
    }
    return p;
}

// How much of the light reaches `at`: its colour's strength, the
// attenuation and, for a spot, the cone.
double strength(const PlacedLight& p, const SceneVec3& at) {
    const double brightness = 0.299 * p.colour[0] + 0.587 * p.colour[1] + 0.114 * p.colour[2];
    // Directional lights are ranked by colour alone, without attenuation or cone.
    if (p.position[3] == 0.0f) return brightness;
    const double d[3] = {at.x - p.position[0], at.y - p.position[1], at.z - p.position[2]};
    const double dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    double s = brightness / (p.attenuation[0] + p.attenuation[1] * dist + p.attenuation[2] * dist * dist);
    if (p.cutoff < 180.0f && dist > 0) {
        // c is the cosine between the spot's aim and the direction to the point.
        const double c = (d[0] * p.direction[0] + d[1] * p.direction[1] + d[2] * p.direction[2]) / dist;
        // Outside its cone a spot still lights what else of the model it reaches.
        s *= c >= std::cos(p.cutoff * kDegrees) ? std::pow(std::max(c, 0.0), p.exponent) : 0.1;
    }
    // A non-finite strength, such as one from a zero divisor, ranks as 0.
    return std::isfinite(s) ? s : 0.0;
}

Mat4 at_rest(const Scene& scene, int transform) { return node_tm(scene.transforms[transform]); }

}  // namespace

float spot_exponent(float hotspot_degrees, float falloff_degrees) {
    // The edge is half the hotspot, held between 0 and the falloff. Solving c^e = 0.9 gives e = ln
    // 0.9 / ln c. The default hotspot of 43 degrees gives an edge of 21.5 degrees, cos about 0.930
    // and e about 1.46.
    const double edge = std::clamp(static_cast<double>(hotspot_degrees), 0.0, static_cast<double>(falloff_degrees)) / 2;
    const double c = std::cos(edge * kDegrees);
    // An edge cosine of 1 (a zero hotspot), a cosine not above 0, or NaN (which the negated tests
    // catch) gives exponent 0.
    if (!(c < 1.0) || !(c > 0.0)) return 0.0f;
    // The result is held to 0..128, the range GL accepts for a spot exponent.
    return static_cast<float>(std::clamp(std::log(0.9) / std::log(c), 0.0, 128.0));
}

std::vector<int> choose_lights(const Scene& scene, const SceneVec3& centre, int& on) {
    std::vector<std::pair<double, int>> lights;
    const auto world = [&](int t) { return at_rest(scene, t); };
    for (size_t i = 0; i < scene.nodes.size(); ++i) {
        const SceneNode& n = scene.nodes[i];
        if (n.kind != SceneNode::light || !n.light_settings.on) continue;
        lights.emplace_back(strength(place(scene, static_cast<int>(i), world), centre), static_cast<int>(i));
    }
    // on counts every light that is on, including those beyond kMaxLights.
    on = static_cast<int>(lights.size());
    // The brightest first; among equals, the file's order.
    std::stable_sort(lights.begin(), lights.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> chosen;
    for (size_t k = 0; k < lights.size() && k < static_cast<size_t>(kMaxLights); ++k)
        chosen.push_back(lights[k].second);
    return chosen;
}

std::vector<PlacedLight> place_lights(const Scene& scene, const std::vector<int>& chosen,
                                      const std::function<Mat4(int)>& world) {
    std::vector<PlacedLight> placed;
    // The lights come out in the order chosen lists them.
    for (int index : chosen) placed.push_back(place(scene, index, world));
    return placed;
}

std::vector<PlacedLight> place_lights(const Scene& scene, const std::vector<int>& chosen) {
    return place_lights(scene, chosen, [&](int t) { return at_rest(scene, t); });
}
