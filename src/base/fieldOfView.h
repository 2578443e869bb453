// A perspective's field of view across the width and across the height of
// a picture of aspect width / height, in radians: the one conversion behind
// a scene camera's projection, the framing and the converter's cameras.
#ifndef FIELDOFVIEW_H
#define FIELDOFVIEW_H

// The angle across the height of a view `horizontal` radians across.
double vertical_fov(double horizontal, double aspect);

// The angle across the width of a view `vertical` radians across.
double horizontal_fov(double vertical, double aspect);

#endif
