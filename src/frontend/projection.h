// The viewer's projection in numbers: the field of view, the clip planes and
// the distance at which the model is placed. The GL camera sets them every
// frame; the framing and the view state work from them.
#ifndef PROJECTION_H
#define PROJECTION_H

// Vertical field of view, in degrees.
const double kFieldOfView = 45.0;
// The near plane is a float on purpose: it reaches gluPerspective widened
// from single precision, as 0.10000000149011612.
const float kNearPlane = 0.1f;
const double kFarPlane = 1000.0;
// How far in front of the camera the model's origin is placed.
const double kDistance = 15.0;

#endif
