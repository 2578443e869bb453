// The text over the frame (overlay.h) in a named model's window, against the
// recording fakes: the status line every frame, the help panel on H or F1,
// and in pictures only when --status asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "statusLine.h"
#include "viewerRun.h"

namespace {

using OverlayTest = ViewerTest;

// H or F1 shows the help panel over the status line, every key listed; a
// screenshot leaves it out. --output draws no text unless --status asks,
// and the run without arguments never does.
TEST_F(OverlayTest, HelpAndStatus) {
    TempDir dir;
    dir.write("statue.ase", kStatue);
    fake::frame({});
    fake::frame({fake::key_down(SDLK_h)});
    fake::frame({fake::key_down(SDLK_F12)});
    fake::frame({fake::key_down(SDLK_F1)});
    fake::frame({fake::key_down(SDLK_ESCAPE)});
    ArgsRun run = run_args(dir, {"--size", "400x300", "statue.ase"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(0u, fake::log("TTF_OpenFont").find(fake::call("TTF_OpenFont", ASEVIEWER_FONT, {13}) + "\n"));
    // Frame by frame: status only, then help (twice: shown, then shown with
    // the screenshot), then status only again.
    std::vector<std::string> frames;
    for (const fake::Call& c : fake::calls()) {
        if (c.name == "glClear") frames.emplace_back();
        if (frames.empty()) continue;
        if (c.name == "glReadPixels") frames.back() += "R";
        if (c.name == "TTF_RenderUTF8_Blended" || c.name == "glDrawPixels") continue;
        if (c.name == "glRasterPos2i") frames.back() += "T";
    }
    // Text images are cached: the status line is drawn every frame, the help
    // lines while the panel is on. 300 pixels do not hold them at 16 a line
    // once wrapped to 400 pixels' 49 characters: the panel's font is the
    // small one (two thirds the size: 4 pixels a character, 9 a line), its
    // lines within 400 pixels' 98 characters less the panel's margins. Once
    // the screenshot is taken its message stands above the status line.
    EXPECT_GT(help_lines(45).size() * 16, 300u - 24);
    const std::vector<std::string> fitted = help_lines(94);
    EXPECT_EQ(fake::call("TTF_OpenFont", ASEVIEWER_FONT, {8}) + "\n", fake::log("TTF_OpenFont").substr(fake::log("TTF_OpenFont").find('\n') + 1));
    const std::string help(fitted.size(), 'T');
    EXPECT_EQ((std::vector<std::string>{"T", "T" + help, "RTT" + help, "TT", "TT"}), frames);
    const std::vector<std::string> texts = status_texts();
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "screenshot saved to statue-001.png"));
    for (const std::string& line : fitted) {
        const auto rendered = fake::calls_named("TTF_RenderUTF8_Blended");
        EXPECT_TRUE(std::any_of(rendered.begin(), rendered.end(), [&](const fake::Call& c) { return c.str == line; }))
            << line;
    }
    const std::string all = [] {
        std::string text;
        for (const std::string& l : help_lines()) text += l + "\n";
        return text;
    }();
    for (const char* key : {"H, F1", "R ", "L ", "F ", "Space", "comma, period", "Page Down, N", "Page Up, P",
                            "F12, S", "Escape", "left drag", "wheel"})
        EXPECT_NE(std::string::npos, all.find(key)) << key;

    const struct {
        const char* name;
        std::vector<std::string> args;
        int fonts, texts;
    } pictures[] = {
        {"--output: the model alone", {"statue.ase", "--output", "a.png"}, 0, 0},
        {"--output --status: with its status line", {"statue.ase", "--output", "b.png", "--status"}, 1, 1},
        {"the run without arguments", {"--output", "c.png"}, 0, 0},
    };
    for (const auto& row : pictures) {
        SCOPED_TRACE(row.name);
        reset();
        run = run_args(dir, row.args);
        ASSERT_EQ(0, run.status) << run.err;
        EXPECT_EQ(row.fonts, fake::count("TTF_OpenFont"));
        EXPECT_EQ(row.texts, fake::count("glDrawPixels"));
        if (row.texts) {
            ASSERT_EQ(1u, status_texts().size());
            EXPECT_EQ("statue.ase  |  1 object, 1 face  |  textured, lit", status_texts()[0]);
        }
    }
}

}  // namespace
