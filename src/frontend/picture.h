// Writes a frame read back from OpenGL as a PNG file, with libpng.
#ifndef PICTURE_H
#define PICTURE_H

#include <string>

// `rgb` holds `height` rows of `width` pixels, 3 bytes each in red, green,
// blue order, `stride` bytes from one row's start to the next, bottom row
// first (as glReadPixels gives them). Returns false and says why in `error`
// when the file cannot be written.
bool write_png(const std::string& path, int width, int height, const unsigned char* rgb, int stride,
               std::string* error);

#endif
