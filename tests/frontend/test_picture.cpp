// PNG writing: the rows land top row first whatever the padding, and a file
// that cannot be written is reported with the system's reason.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "picture.h"
#include "testSupport.h"

namespace {

namespace fs = std::filesystem;

struct Decoded {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // top row first, no padding
};

Decoded read_png(const std::string& path) {
    Decoded d;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return d;
    image.format = PNG_FORMAT_RGB;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    d.ok = png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr) != 0;
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    return d;
}

// Rows as glReadPixels gives them: bottom first, each padded to 4 bytes with
// junk; pixel (x, y from the bottom) is (x, y, 7).
std::vector<unsigned char> gl_rows(int w, int h, int stride) {
    std::vector<unsigned char> rows(static_cast<size_t>(stride) * h, 0xAB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rows[static_cast<size_t>(y) * stride + 3 * x];
            p[0] = static_cast<unsigned char>(x), p[1] = static_cast<unsigned char>(y), p[2] = 7;
        }
    return rows;
}

TEST(Picture, RowsGoTopFirstAndPaddingIsDropped) {
    TempDir dir;
    const struct {
        int w, h;
    } sizes[] = {{1, 1}, {3, 2}, {4, 3}, {5, 7}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        const int stride = (s.w * 3 + 3) & ~3;
        const std::vector<unsigned char> rows = gl_rows(s.w, s.h, stride);
        const std::string path = (dir.path / "p.png").string();
        std::string error;
        ASSERT_TRUE(write_png(path, s.w, s.h, rows.data(), stride, &error)) << error;

        const Decoded d = read_png(path);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(s.w, d.width);
        EXPECT_EQ(s.h, d.height);
        std::vector<unsigned char> expected;
        for (int top = 0; top < s.h; ++top)
            for (int x = 0; x < s.w; ++x) {
                expected.push_back(static_cast<unsigned char>(x));
                expected.push_back(static_cast<unsigned char>(s.h - 1 - top));
                expected.push_back(7);
            }
        EXPECT_EQ(expected, d.rgb);
    }
}

TEST(Picture, FilesThatCannotBeWritten) {
    TempDir dir;
    const std::vector<unsigned char> rows = gl_rows(2, 2, 8);
    const struct {
        const char* name;
        std::string path;
        std::string error;
    } cases[] = {
        {"missing folder", (dir.path / "no" / "p.png").string(), "No such file or directory"},
        {"a folder", dir.path.string(), "Is a directory"},
        // Opens fine; the first write finds the disk full.
        {"full disk", "/dev/full", "No space left on device"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::string error;
        EXPECT_FALSE(write_png(row.path, 2, 2, rows.data(), 8, &error));
        EXPECT_EQ(row.error, error);
    }
    EXPECT_TRUE(fs::exists("/dev/full"));
}

}  // namespace
