// The viewer's camera, in one place: the projection every frame sets and the
// distance at which the model is placed, which framing also works from.
#ifndef CAMERA_H
#define CAMERA_H

// Vertical field of view, in degrees.
const double kFieldOfView = 45.0;
// The near plane is a float on purpose: it reaches gluPerspective widened
// from single precision, as 0.10000000149011612.
const float kNearPlane = 0.1f;
const double kFarPlane = 1000.0;
// How far in front of the camera the model's origin is placed.
const double kDistance = 15.0;

struct ViewState;
struct Framing;

// One frame's model-view matrix, from the identity: the model `distance` in
// front, tilted by the elevation, turned by the angle, then, given a
// framing, scaled and centred by it.
void place_camera(const ViewState& view, const Framing* framing);

#endif
