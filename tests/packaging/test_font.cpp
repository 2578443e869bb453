// The overlay's font on a machine that is not the build machine: the packaged
// file first, and where it is missing or no font, the monospaced face
// fontconfig matches. Real SDL_ttf and fontconfig, no window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "overlay.h"

namespace {

// What fontconfig's own tool answers for the same request.
std::string fc_match() {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(
        popen("fc-match -f '%{file}' 'monospace:spacing=mono:scalable=true' 2>/dev/null", "r"), pclose);
    std::string out;
    char buffer[512];
    size_t n;
    while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
    return out;
}

struct TempFile {
    std::string path;
    TempFile(const std::string& name, const std::string& text) : path(testing::TempDir() + name) {
        std::ofstream(path) << text;
    }
    ~TempFile() { std::remove(path.c_str()); }
};

TEST(FontLookup, PackagedFileFirstThenFontconfig) {
    const TempFile not_a_font("not-a-font.ttf", "plain text, not a TrueType font\n");
    const std::string fontconfig = fc_match();
    ASSERT_FALSE(fontconfig.empty()) << "fc-match finds no monospaced face on this machine";
    const struct {
        const char* name;
        std::string path, opened;
    } rows[] = {
        {"the packaged file", ASEVIEWER_FONT, ASEVIEWER_FONT},
        {"a missing file", "/nonexistent/fonts/DejaVuSansMono.ttf", fontconfig},
        {"a file that is no font", not_a_font.path, fontconfig},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Overlay overlay;
        std::string why;
        ASSERT_TRUE(overlay.open(row.path, 13, &why)) << why;
        EXPECT_EQ(row.opened, overlay.font_file());
        // Monospaced: the help panel's columns follow from one advance.
        EXPECT_GT(overlay.columns(400), 20u);
    }
}

// With fontconfig knowing no font at all, the viewer goes on without text and
// says both reasons.
TEST(FontLookup, NeitherOpens) {
    const TempFile config("empty-fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    const char* before = std::getenv("FONTCONFIG_FILE");
    const std::string saved = before ? before : "";
    setenv("FONTCONFIG_FILE", config.path.c_str(), 1);
    Overlay overlay;
    std::string why;
    EXPECT_FALSE(overlay.open("/nonexistent/fonts/DejaVuSansMono.ttf", 13, &why));
    EXPECT_NE(std::string::npos, why.find("fontconfig has no other monospaced face")) << why;
    EXPECT_EQ("", overlay.font_file());
    EXPECT_EQ(0u, overlay.columns(400));
    if (before)
        setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
}

}  // namespace
