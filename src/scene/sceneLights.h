// A scene's own lights as fixed-function lighting takes them: which of them
// light the model (OpenGL has eight), and each one's place, aim, colour,
// cone and fall-off at a pose. No OpenGL here: the drawing sets them.
#ifndef SCENELIGHTS_H
#define SCENELIGHTS_H

#include <functional>
#include <vector>

#include "animation.h"
#include "aseScene.h"

// What OpenGL's fixed-function lighting guarantees.
const int kMaxLights = 8;

struct PlacedLight {
    int node = -1;  // index into Scene::nodes
    // The viewer's axes. A point or spot light: where it stands (w = 1); a
    // directional one: the way towards it (w = 0).
    float position[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    float direction[3] = {0.0f, 0.0f, -1.0f};   // a spot's aim
    float colour[3] = {1.0f, 1.0f, 1.0f};       // colour times multiplier
    float cutoff = 180.0f;                      // degrees from the aim; 180: not a spot
    float exponent = 0.0f;                      // GL's spot exponent
    float attenuation[3] = {1.0f, 0.0f, 0.0f};  // constant, linear, quadratic
};

// The lights that are on, the brightest at `centre` (the viewer's axes)
// first, at most kMaxLights; `on` gets how many are on in all.
std::vector<int> choose_lights(const Scene& scene, const SceneVec3& centre, int& on);

// Each chosen light at the pose `world` gives (a transform's world matrix,
// file axes): Animator::world for a scene that plays, node_tm at rest.
std::vector<PlacedLight> place_lights(const Scene& scene, const std::vector<int>& chosen,
                                      const std::function<Mat4(int transform)>& world);
std::vector<PlacedLight> place_lights(const Scene& scene, const std::vector<int>& chosen);

// The spot's GL exponent: the light at 90 % of its strength at the hotspot's
// edge (GL's cone dims from the aim out; the modelling tool's is flat to
// the hotspot, then falls to the falloff's edge, where GL's cut-off stands).
float spot_exponent(float hotspot_degrees, float falloff_degrees);

#endif
