// Texture upload (texture.h) as the run without arguments asks for it,
// through InitTexture: every layout SDL_image decodes reaches OpenGL as RGB
// rows, and an image that does not load or convert is reported and freed.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "viewerRun.h"

namespace {

using fake::call;

using TextureTest = ViewerTest;

// The OpenGL calls InitTexture must make for the 3 by 2 test image, whatever its layout. Texture
// name 1 is generated and bound, then mipmaps are built from 3-component RGB bytes at width 3 and
// height 2, and then the filters and the environment mode are set.
std::vector<std::string> texture_calls() {
    return {call("glGenTextures", {1}),
            call("glBindTexture", {GL_TEXTURE_2D, 1}),
            call("gluBuild2DMipmaps", {GL_TEXTURE_2D, 3, 3, 2, GL_RGB, GL_UNSIGNED_BYTE}),
            call("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, 9729}),
            call("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, 9985}),
            call("glTexEnvf", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, 8448})};
}

// Only the name and the bitmap are set. Every other material field keeps its default, so the
// bitmap alone decides which path InitTexture loads.
Material material_with_bitmap(const std::string& bitmap) {
    Material m;
    m.name = "stone";
    m.bitmap = bitmap;
    return m;
}

TEST_F(TextureTest, ReachesOpenGlAsRgbRowsWhateverTheImageLayout) {
    // To 24-bit red, green, blue, rows padded to 4 bytes.
    const std::string convert = call("SDL_ConvertSurface", "decoded", {24, 0x0000FF, 0x00FF00, 0xFF0000, 0});
    // In this table, converted tells whether InitTexture must pass the surface through
    // SDL_ConvertSurface. Of these five layouts, only 24-bit RGB goes to OpenGL unconverted.
    const struct {
        const char* name;
        fake::Layout layout;
        bool converted;
    } cases[] = {
        {"24-bit RGB goes as it is", fake::Layout::RGB24, false},
        {"24-bit BGR (a BMP)", fake::Layout::BGR24, true},
        {"32-bit RGBA", fake::Layout::RGBA32, true},
        {"8-bit palette", fake::Layout::Palette8, true},
        {"16-bit 5-6-5", fake::Layout::RGB565, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The fake's log and surfaces, and lasetexture, are reset on every row. Otherwise an
        // earlier row's calls or texture name would show up in this row's checks.
        fake::reset();
        lasetexture = 0;
        SDL_Surface* decoded = fake::make_surface("decoded", row.layout, 3, 2, kImage);
        // This pointer is kept so the unconverted row can check that OpenGL gets the decoded
        // pixels themselves.
        const void* decoded_pixels = decoded->pixels;
        fake::script().image = decoded;

        CoutCapture out;
        InitTexture(material_with_bitmap("t.bmp"));

        EXPECT_EQ("Texture file: ./media/t.bmp\n OK\n\n", out.str());
        std::vector<std::string> expected = {call("IMG_Load", "./media/t.bmp")};
        // The expected order is load, convert, the OpenGL calls, then the frees. The converted
        // copy is freed before the decoded surface.
        if (row.converted) expected.push_back(convert);
        for (const std::string& c : texture_calls()) expected.push_back(c);
        if (row.converted) expected.push_back(call("SDL_FreeSurface", "rgb copy of decoded"));
        expected.push_back(call("SDL_FreeSurface", "decoded"));
        EXPECT_EQ(lines(expected), fake::log());

        ASSERT_EQ(1u, fake::uploads().size());
        const fake::Upload& up = fake::uploads()[0];
        // fits checks that the buffer covers every padded row OpenGL reads. rgb() compares only
        // the pixel values with kImage.
        EXPECT_TRUE(up.fits) << "OpenGL would read past the image";
        EXPECT_EQ(kImage, up.rgb());
        if (!row.converted) {
            EXPECT_EQ(decoded_pixels, up.data);
        }
        EXPECT_EQ(1u, lasetexture);
        EXPECT_EQ(0, fake::live_surfaces()) << "a surface was not freed";
    }
}

TEST_F(TextureTest, PathAndImagesThatDoNotLoad) {
    // The 8-character "./media/" plus these 992 characters makes a 1000-character path. The row
    // checks that IMG_Load receives it without truncation.
    const std::string long_name = std::string(992, 'n');  // "./media/" + 992 = 1000 characters
    const struct {
        const char* name;
        std::string bitmap;
        std::string path;
        bool loads;
    } cases[] = {
        {"plain name", "t.bmp", "./media/t.bmp", true},
        {"exporter's backslashes become slashes", "maps\\t.bmp", "./media/maps/t.bmp", true},
        {"missing file", "missing.bmp", "./media/missing.bmp", false},
        {"empty bitmap: the folder itself", "", "./media/", false},
        {"a 1000-character path reaches IMG_Load whole", long_name, "./media/" + long_name, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        fake::reset();
        lasetexture = 0;
        // Only the rows that load script an image. The error text is set on every row, but only a
        // failed load reads it through SDL_GetError.
        if (row.loads) fake::script().image = fake::make_surface("decoded", fake::Layout::RGB24, 3, 2, kImage);
        fake::script().error = "Couldn't open " + row.path;

        CoutCapture out;
        InitTexture(material_with_bitmap(row.bitmap));

        if (row.loads) {
            EXPECT_EQ("Texture file: " + row.path + "\n OK\n\n", out.str());
            EXPECT_EQ(1u, lasetexture);
        } else {
            // No image: no texture, nothing freed, and no " OK".
            EXPECT_EQ("Texture file: " + row.path + "\nCouldn't load texture " + row.path + ": Couldn't open " +
                          row.path + "\n\n",
                      out.str());
            // A failed load makes no OpenGL call and frees nothing. The log holds just the load
            // and the error query.
            EXPECT_EQ(lines({call("IMG_Load", row.path), call("SDL_GetError")}), fake::log());
            EXPECT_TRUE(fake::freed().empty());
            EXPECT_EQ(0u, lasetexture);
        }
        // Every row loads exactly once, with backslashes turned into slashes. For example,
        // "maps\t.bmp" becomes "./media/maps/t.bmp".
        ASSERT_EQ(1, fake::count("IMG_Load"));
        EXPECT_EQ(row.path, fake::calls_named("IMG_Load")[0].str);
        EXPECT_EQ(0, fake::live_surfaces());
    }
}

TEST_F(TextureTest, ThatCannotBeConvertedIsFreedAndSkipped) {
    SDL_Surface* decoded = fake::make_surface("decoded", fake::Layout::Palette8, 3, 2, kImage);
    fake::script().image = decoded;
    // Here the fake's SDL_ConvertSurface fails, and "Out of memory" is what SDL_GetError then
    // reports.
    fake::script().convert_fails = true;
    fake::script().error = "Out of memory";

    CoutCapture out;
    InitTexture(material_with_bitmap("t.bmp"));

    EXPECT_EQ("Texture file: ./media/t.bmp\nCouldn't convert texture ./media/t.bmp to RGB: Out of memory\n\n",
              out.str());
    // No OpenGL call comes after the failed conversion. The decoded surface is still freed, so no
    // surface stays live and lasetexture stays 0.
    EXPECT_EQ(lines({call("IMG_Load", "./media/t.bmp"),
                     call("SDL_ConvertSurface", "decoded", {24, 0x0000FF, 0x00FF00, 0xFF0000, 0}),
                     call("SDL_GetError"), call("SDL_FreeSurface", "decoded")}),
              fake::log());
    EXPECT_EQ(0u, lasetexture);
    EXPECT_EQ(0, fake::live_surfaces());
}

}  // namespace
