// The viewer's camera: the model-view matrix of a frame, from the view state
// and the framing (the projection's numbers are in projection.h).
#ifndef CAMERA_H
#define CAMERA_H

#include "projection.h"

struct ViewState;
struct Fit;

// One frame's model-view matrix, from the identity: the model `distance` in
// front, tilted by the elevation, turned by the angle, then, given a
// framing, scaled and centred by it.
void place_camera(const ViewState& view, const Fit* framing);

#endif
