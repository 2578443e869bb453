// PNG writing through libpng's simplified API. The file is opened here, so
// an unwritable path is reported with the system's own reason.
#include "picture.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool write_png(const std::string& path, int width, int height, const unsigned char* rgb, int stride,
               std::string* error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        *error = std::strerror(errno);
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // A negative stride tells libpng the bottom row comes first, as OpenGL gives them.
    const bool written = png_image_write_to_stdio(&image, f, 0, rgb, -stride, nullptr) != 0;
    if (!written) *error = image.message;
    png_image_free(&image);
    // A full disk shows only when the last buffer goes out.
    const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
    if (written && !flushed) *error = std::strerror(errno);
    const bool closed = std::fclose(f) == 0;
    if (written && flushed && !closed) *error = std::strerror(errno);
    if (written && flushed && closed) return true;
    // No half-written picture left behind; a device such as /dev/full stays.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(path.c_str());
    return false;
}
