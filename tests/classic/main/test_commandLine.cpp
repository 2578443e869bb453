// SDL_main given a command line, against the recording fakes: the state a
// run starts in, the runs that stop before a window, framing, and the
// pictures --output and --frames write.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "options.h"
#include "viewerRun.h"

namespace {

namespace fs = std::filesystem;
using fake::call;

using CommandLineTest = ViewerTest;
using PictureTest = ViewerTest;

// Whether GL_TEXTURE_2D is on when the first frame's faces begin, from the
// calls alone (start-up switches it on).
bool textured_at_first_begin() {
    // Replays the recorded calls in order, keeping the last glEnable or glDisable of
    // GL_TEXTURE_2D, and answers at the first glBegin; for example glEnable(GL_TEXTURE_2D),
    // glDisable(GL_TEXTURE_2D), glBegin gives false.
    bool on = false;
    for (const fake::Call& c : fake::calls()) {
        if (c.name == "glBegin") return on;
        // Only calls whose first argument is GL_TEXTURE_2D change the answer, so switching
        // lighting or depth testing in between leaves it as it was.
        if ((c.name == "glEnable" || c.name == "glDisable") && c.args[0] == GL_TEXTURE_2D) on = c.name == "glEnable";
    }
    // With no glBegin recorded, the answer is the texturing state after the last call.
    return on;
}

TEST_F(CommandLineTest, StartState) {
    // A named model's window may be resized; the run without arguments keeps its flags.
    const Uint32 kResizable = 0x20000007 | SDL_RESIZABLE;
    // One row per start: the arguments, the files made under sub/, and the output, window,
    // viewport, projection and drawing that row must produce.
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> files;  // made beside the model; "statue.ase" is always there
        std::string filename;            // the Filename: line
        std::string texture;             // what IMG_Load is given
        std::string video_mode;
        std::string viewport;
        // Compared exactly with gluPerspective's second argument, so it is the float-rounded
        // ratio: 800/600 gives 1.3333333730697632 and 320/200 gives 1.6000000238418579.
        double aspect;
        // Two characters in the coding frame_read_back uses: the mode (1 for GL_LINES, 2 once
        // glColor3f was called, 0 otherwise), then L when lighting is on or - when it is off.
        std::string drawn;
        bool framed;
    } cases[] = {
        {"no arguments", {}, {}, "./statue.ase", "./media/stone.bmp", video_mode(0x20000007),
         call("glViewport", {0, 0, 800, 600}), 1.3333333730697632, "0L", false},
        {"mode and lighting", {"--mode", "wireframe", "--unlit"}, {}, "./statue.ase", "./media/stone.bmp",
         video_mode(0x20000007), call("glViewport", {0, 0, 800, 600}), 1.3333333730697632, "1-", false},
        {"window size: the viewport and both projections follow", {"--size", "320x200", "--mode", "plain"}, {},
         "./statue.ase", "./media/stone.bmp", call("SDL_SetVideoMode", {320, 200, 24, double(0x20000007)}),
         call("glViewport", {0, 0, 320, 200}), 1.6000000238418579, "2L", false},
        {"a model by path: framed, texture from media/ beside it", {"sub/m.ase"}, {"media/stone.bmp"}, "sub/m.ase",
         "sub/media/stone.bmp", video_mode(kResizable), call("glViewport", {0, 0, 800, 600}), 1.3333333730697632,
         "0L", true},
        {"the path as written, beside the model, before media/", {"sub/m.ase"}, {"media/stone.bmp", "stone.bmp"},
         "sub/m.ase", "sub/stone.bmp", video_mode(kResizable), call("glViewport", {0, 0, 800, 600}),
         1.3333333730697632, "0L", true},
        {"no media/: the texture beside the model", {"sub/m.ase"}, {"stone.bmp"}, "sub/m.ase", "sub/stone.bmp",
         video_mode(kResizable), call("glViewport", {0, 0, 800, 600}), 1.3333333730697632, "0L", true},
        {"no texture anywhere: nothing to load, one message", {"sub/m.ase"}, {}, "sub/m.ase", "",
         video_mode(kResizable), call("glViewport", {0, 0, 800, 600}), 1.3333333730697632, "0L", true},
        {"--no-fit: the model's own place and units", {"--no-fit", "sub/m.ase"}, {"stone.bmp"}, "sub/m.ase",
         "sub/stone.bmp", video_mode(kResizable), call("glViewport", {0, 0, 800, 600}), 1.3333333730697632, "0L",
         false},
        {"a bare file name: its folder is .", {"statue.ase"}, {"../media/stone.bmp"}, "statue.ase",
         "./media/stone.bmp", video_mode(kResizable), call("glViewport", {0, 0, 800, 600}), 1.3333333730697632, "0L",
         true},
    };
    // Every row starts from reset() and a fresh TempDir, so the call counts and logs checked below
    // belong to that row alone.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        reset();
        TempDir dir;
        // The layout every row shares: statue.ase at the top, the same text at sub/m.ase, and
        // empty media folders at the top and under sub/.
        dir.write("statue.ase", kStatue);
        make_dirs(dir, "sub/media");
        make_dirs(dir, "media");
        dir.write("sub/m.ase", kStatue);
        // Only each file's existence matters. Names are joined to sub/, so the bare-name row's
        // "../media/stone.bmp" lands in the top media folder, which that row expects as
        // "./media/stone.bmp".
        for (const std::string& f : row.files) dir.write("sub/" + f, "not read: IMG_Load is a fake");
        // One scripted frame whose events hold Escape, so each row draws a single frame and drawn
        // holds one mode and one lighting mark.
        fake::frame({fake::key_down(SDLK_ESCAPE)});

        ArgsRun run = run_args(dir, row.args);

        EXPECT_EQ(0, run.status) << run.err;
        // A match at position 0 means the Filename line is the first line on standard output, not
        // merely somewhere in it.
        EXPECT_EQ(0u, run.out.find("Filename: " + row.filename + "\n")) << run.out;
        if (row.texture.empty()) {
            // A model's bitmap found nowhere is not loaded: one line says where it was looked for.
            EXPECT_EQ(0, fake::count("IMG_Load"));
            // The prefix checked at position 0 and exactly one newline counted: the whole message,
            // with the places looked in, sits on one line.
            EXPECT_EQ(0u, run.err.find("aseviewer: texture \"stone.bmp\" not found; looked for ")) << run.err;
            EXPECT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n'));
        } else {
            EXPECT_EQ("", run.err);
            EXPECT_NE(std::string::npos, run.out.find("\nTexture file: " + row.texture + "\n")) << run.out;
            ASSERT_EQ(1, fake::count("IMG_Load"));
            // The recorded str of the one IMG_Load call is the path it was given, so this pins
            // which candidate won: as written, beside the model, or under media/.
            EXPECT_EQ(row.texture, fake::calls_named("IMG_Load")[0].str);
        }
        EXPECT_EQ(row.video_mode + "\n", fake::log("SDL_SetVideoMode"));
        EXPECT_EQ(row.viewport + "\n", fake::log("glViewport"));
        const auto perspectives = fake::calls_named("gluPerspective");
        // Exactly two projections per run, each carrying the row's aspect, so a resized window has
        // to reach both.
        ASSERT_EQ(2u, perspectives.size());
        for (const fake::Call& c : perspectives) EXPECT_EQ(row.aspect, c.args[1]);
        EXPECT_EQ(row.drawn, frames_drawn());
        EXPECT_EQ(row.drawn[0] == '0', textured_at_first_begin()) << "only the textured mode draws with texturing";
        // Framing shows up as one glScalef; the rows that name no model, and the --no-fit row,
        // expect none.
        EXPECT_EQ(row.framed ? 1 : 0, fake::count("glScalef"));
    }
}

TEST_F(CommandLineTest, StopsBeforeAnyCallOnABadStart) {
    // Rows for runs that must end during argument or file checks, with exit status 0 for --help
    // and --version and 2 for every refusal.
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;  // its first line
    } cases[] = {
        {"--help prints the usage", {"--help"}, 0, usage_text(), ""},
        {"--version prints the version", {"--version"}, 0, "aseviewer " ASEVIEWER_VERSION "\n", ""},
        {"--output names a PNG", {"--output", "shot.jpg"}, 2, "",
         "aseviewer: --output: the picture is a PNG, its name must end in .png (or in / for a folder of them): shot.jpg\n"},
        {"unknown option", {"--bogus"}, 2, "", "aseviewer: unknown option --bogus\n"},
        {"malformed value", {"--size", "800by600"}, 2, "",
         "aseviewer: --size: not WxH with sides from 1 to 16384: 800by600\n"},
        {"missing value", {"--output"}, 2, "", "aseviewer: --output needs a file name\n"},
        {"missing model", {"none.ase"}, 2, "", "aseviewer: cannot open none.ase: No such file or directory\n"},
        {"a folder with no model", {"media"}, 2, "", "aseviewer: cannot open media: a folder with no model file (.ase, .asc or .ask)\n"},
        {"a model in a missing folder", {"--no-fit", "nowhere/m.ase"}, 2, "",
         "aseviewer: cannot open nowhere/m.ase: No such file or directory\n"},
        {"--textures naming no folder", {"--textures", "nowhere", "statue.ase"}, 2, "",
         "aseviewer: --textures nowhere: No such file or directory\n"},
        {"--textures naming a file", {"--textures", "statue.ase", "statue.ase"}, 2, "",
         "aseviewer: --textures statue.ase: not a folder\n"},
        {"the second of two --textures naming no folder", {"--textures", "media", "--textures", "game", "statue.ase"}, 2,
         "", "aseviewer: --textures game: No such file or directory\n"},
        {"-r with no model", {"-r"}, 2, "", "aseviewer: -r needs a FOLDER\n"},
        {"-- ends the options", {"--", "--bogus.ase"}, 2, "",
         "aseviewer: cannot open --bogus.ase: No such file or directory\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        reset();
        TempDir dir;
        dir.write("statue.ase", kStatue);
        make_dirs(dir, "media");
        fake::frame({fake::key_down(SDLK_ESCAPE)});

        ArgsRun run = run_args(dir, row.args);

        EXPECT_EQ(row.status, run.status);
        EXPECT_EQ(row.out, run.out);
        // Only stderr's first line is compared here. With no newline, find gives npos, npos + 1
        // wraps to 0, and the empty prefix matches the rows that expect no error.
        EXPECT_EQ(row.err, run.err.substr(0, run.err.find('\n') + 1));
        // Bad arguments say so in one line and point to --help, so that the
        // mistake does not scroll away; a model that cannot be opened says only why.
        const bool usage = row.err.find("cannot open") == std::string::npos && !row.err.empty() &&
                           row.err.find("--textures ") == std::string::npos;
        // For usage errors the whole stderr must be the line plus the --help pointer; for status 0
        // it must equal the row's, which is empty; other rows are checked by first line only.
        if (row.status == 0 || usage) EXPECT_EQ(usage ? row.err + "aseviewer: see --help\n" : row.err, run.err);
        // An empty unfiltered log means no fake was called at all, and laseobject stays null.
        EXPECT_EQ("", fake::log()) << "no window, no SDL, no OpenGL";
        EXPECT_EQ(nullptr, laseobject);
    }
}

// Given arguments, a run with no display to open a window on stops before
// SDL with a hint, and a window that does not open says SDL's reason. The
// default run goes to SDL whatever the environment, as it always has.
TEST_F(CommandLineTest, WithoutADisplayOrAWindow) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* display;  // null: unset
        const char* driver;
        bool window;
        int status;
        std::string out, err;
        bool sdl;  // SDL was called
    } cases[] = {
        {"no display", {"statue.ase"}, nullptr, nullptr, true, 2, "", "aseviewer: no display: run under xvfb-run\n",
         false},
        {"an empty display", {"--no-fit"}, "", nullptr, true, 2, "", "aseviewer: no display: run under xvfb-run\n",
         false},
        {"no display, another driver chosen: on to SDL", {"statue.ase"}, nullptr, "dummy", false, 2,
         "Couldn't init surface\n", "aseviewer: cannot open a window: No available video device\n", true},
        {"a display but no window: SDL's reason", {"--unlit"}, ":0", nullptr, false, 2, "Couldn't init surface\n",
         "aseviewer: cannot open a window: No available video device\n", true},
        {"the default run without a display: SDL's messages only", {}, nullptr, nullptr, false, 2,
         "Couldn't init surface\n", "", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        reset();
        TempDir dir;
        dir.write("statue.ase", kStatue);
        // Both variables are set or removed for every row, with overwrite on, so one row's value
        // never carries into the next.
        if (row.display) {
            setenv("DISPLAY", row.display, 1);
        } else {
            unsetenv("DISPLAY");
        }
        if (row.driver) {
            setenv("SDL_VIDEODRIVER", row.driver, 1);
        } else {
            unsetenv("SDL_VIDEODRIVER");
        }
        // The fake is scripted with the row's window and SDL's reason; rows with window false that
        // get past the display check expect that reason after "cannot open a window: ", except the
        // default run, which prints SDL's messages only.
        fake::script().video_mode = row.window;
        fake::script().error = "No available video device";
        fake::frame({fake::key_down(SDLK_ESCAPE)});

        ArgsRun run = run_args(dir, row.args);

        EXPECT_EQ(row.status, run.status);
        EXPECT_EQ(row.out, run.out);
        EXPECT_EQ(row.err, run.err);
        // Whether SDL was reached is judged by SDL_Init alone; the rows stopped by the display
        // check expect no call to it.
        EXPECT_EQ(row.sdl, fake::count("SDL_Init") > 0);
        EXPECT_EQ("", fake::log("gl"));
        EXPECT_EQ(nullptr, laseobject);
    }
}

// The shared triangle: corners (0, 0, 1), (1, 0, 1), (0, 1, 1) after the
// reader's axis swap. Its box is centred on (0.5, 0.5, 1) with a sphere of
// radius sqrt(2) / 2, scaled to 0.7 * 15 * sin(22.5 degrees).
const float kTriangleScale = static_cast<float>(0.7 * 15 * 0.38268343236508977 / (std::sqrt(2.0) / 2));
// In call order the scale comes before the translation, so by OpenGL's matrix rules the vertices
// are first moved by minus the box centre and then scaled, here by about 5.683.
const std::string kFraming = call("glScalef", {kTriangleScale, kTriangleScale, kTriangleScale}) + " " +
                             call("glTranslatef", {-0.5, -0.5, -1});
// Named on the command line, a model is a scene, lit from the camera, and
// fills 0.9 of the view.
const float kSceneScale = static_cast<float>(0.9 * 15 * 0.38268343236508977 / (std::sqrt(2.0) / 2));
// The same centring with the larger scale, 13.5 * 0.38268 / 0.70711, about 7.306, so a named model
// stands 0.9 / 0.7 times as large as the default one.
const std::string kSceneFraming = call("glScalef", {kSceneScale, kSceneScale, kSceneScale}) + " " +
                                  call("glTranslatef", {-0.5, -0.5, -1});

// All three corners at one point: nothing to frame.
const std::string kPointStatue =
    "*GEOMOBJECT {\n*MESH {\n*MESH_NUMVERTEX 1\n*MESH_NUMFACES 1\n*MESH_VERTEX_LIST {\n"
    "*MESH_VERTEX 0 2.0 3.0 4.0\n}\n*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 0 C: 0\n}\n}\n}\n";

TEST_F(CommandLineTest, FramingAndTheFKey) {
    const SDL_Event F = fake::key_down(SDLK_f), Esc = fake::key_down(SDLK_ESCAPE);
    const struct {
        const char* name;
        std::string statue;
        std::vector<std::string> args;
        // Each inner vector is the events of one frame, and placed holds one expected placement
        // per frame in the same order.
        std::vector<std::vector<SDL_Event>> frames;
        std::vector<std::string> placed;
        std::string err;
    } cases[] = {
        {"framed from the start with a model", kStatue, {"statue.ase"}, {{Esc}}, {at(0) + " " + kSceneFraming}, ""},
        {"F switches framing off and on again", kStatue, {"statue.ase"}, {{F}, {F}, {Esc}},
         {at(0), at(0.5) + " " + kSceneFraming, at(1) + " " + kSceneFraming}, ""},
        {"without arguments F starts off", kStatue, {}, {{}, {F}, {F}, {Esc}},
         {at(0), at(0.5) + " " + kFraming, at(1), at(1.5)}, ""},
        {"a model at one point is left as it is, and says why", kPointStatue, {"statue.ase"}, {{}, {F}, {Esc}},
         {at(0), at(0.5), at(1)},
         "aseviewer: cannot frame statue.ase: all its vertices are at one point; shown as it is\n"
         "aseviewer: cannot frame statue.ase: all its vertices are at one point; shown as it is\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        reset();
        TempDir dir;
        dir.write("statue.ase", row.statue);
        give_texture(dir);
        // One queued frame per entry. In the "F switches" row the F in the first frame already
        // drops the framing of that frame's placement, and the second F brings it back in the
        // next.
        for (const auto& events : row.frames) fake::frame(events);

        ArgsRun run = run_args(dir, row.args);

        EXPECT_EQ(0, run.status);
        EXPECT_EQ(row.placed, placements());
        // The one-point row expects the same line twice across its three frames with one F, and
        // none of its placements carries framing.
        EXPECT_EQ(row.err, run.err);
        EXPECT_FALSE(fake::ran_out());
    }
}

// ---------------------------------------------------------------------------
// Pictures: --output and --frames

// A PNG's size and rows, top row first, 3 bytes a pixel.
struct Png {
    // ok stays false unless both libpng reads succeed; then rgb holds width * height * 3 bytes.
    bool ok = false;
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// Uses libpng's simplified reader: the png_image is zeroed and given PNG_IMAGE_VERSION before the
// first call, and on a failed open d comes back with ok false and zero size.
Png read_png(const fs::path& path) {
    Png d;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) return d;
    // Set after the header is read, so the finishing read converts whatever the file holds to
    // 8-bit RGB, three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for packed rows, top first, so row r starts at byte 3 * width * r,
    // which the corner checks rely on.
    d.ok = png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr) != 0;
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    return d;
}

// As frames_drawn, for the one frame --output reads back instead of swapping.
std::string frame_read_back() {
    // mode stays "?" until a glBegin; white and lit, once set, stay set for the rest of the scan.
    std::string mode = "?";
    bool lit = false, white = false;
    for (const fake::Call& c : fake::calls()) {
        if (c.name == "glColor3f") white = true;
        if (c.name == "glEnable" && c.args[0] == GL_LIGHTING) lit = true;
        // Each glBegin overwrites mode, so the last one before the read-back decides it; GL_LINES
        // gives 1 even after a glColor3f.
        if (c.name == "glBegin") mode = c.args[0] == GL_LINES ? "1" : white ? "2" : "0";
        // The scan stops at the first glReadPixels; calls after it do not count.
        if (c.name == "glReadPixels") return mode + (lit ? "L" : "-");
    }
    return "no read-back";
}

TEST_F(PictureTest, OutputDrawsOneFrameAndWritesIt) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        int w, h;
        std::string placed;
        std::string drawn;
    } cases[] = {
        {"the default model and window", {"--output", "shot.png"}, 800, 600, at(0), "0L"},
        // 5 pixels make a 15-byte row that OpenGL pads to 16.
        {"a turned, framed model in a small window, wireframe",
         {"statue.ase", "--output=shot.png", "--angle", "-90", "--size", "5x3", "--mode", "wireframe"}, 5, 3,
         at(270) + " " + kSceneFraming, "1L"},
        {"plain, unlit, not framed", {"--mode", "plain", "--unlit", "--angle", "400", "--output", "shot.png"}, 800,
         600, at(40), "2-"},
    };
    // Angles are expected folded into one turn: --angle -90 is placed with at(270) and 400 with
    // at(40).
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        reset();
        TempDir dir;
        dir.write("statue.ase", kStatue);
        give_texture(dir);

        ArgsRun run = run_args(dir, row.args);

        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_EQ("", run.err);
        EXPECT_NE(std::string::npos,
                  run.out.find("\nPicture: shot.png (" + std::to_string(row.w) + "x" + std::to_string(row.h) + ")\n"));
        // One frame, no events read, nothing swapped, no frame rate.
        EXPECT_EQ(std::vector<std::string>{row.placed}, placements());
        EXPECT_EQ(row.drawn, frame_read_back());
        EXPECT_EQ(row.drawn[0] == '0', textured_at_first_begin());
        EXPECT_EQ(0, fake::count("SDL_PollEvent"));
        EXPECT_EQ(1, fake::count("SDL_GetTicks"));
        // Exactly one read-back of the whole window as unsigned RGB bytes, and exactly one
        // SDL_Quit after it.
        EXPECT_EQ(call("glReadPixels", {0, 0, double(row.w), double(row.h), GL_RGB, GL_UNSIGNED_BYTE}) + "\n" +
                      call("SDL_Quit") + "\n",
                  fake::log("glReadPixels") + fake::log("SDL_Quit"));
        EXPECT_EQ(kQuit, fake::calls().back().text());

        const Png png = read_png(dir.path / "shot.png");
        ASSERT_TRUE(png.ok);
        ASSERT_EQ(row.w, png.width);
        ASSERT_EQ(row.h, png.height);
        // The fake's pixel (x, y from the bottom) is (x, y, 0x80): the top row is the last one read.
        for (int top : {0, row.h - 1})
            for (int x : {0, row.w - 1}) {
                // Rows are packed: for the 5x3 case the pixel at x 4 on PNG row 2 starts at byte 3
                // * (2 * 5 + 4) = 42, so OpenGL's row padding carried into the file would shift
                // these bytes.
                const unsigned char* p = &png.rgb[3 * (static_cast<size_t>(top) * row.w + x)];
                // OpenGL counts rows from the bottom and the PNG from the top: with h 3, PNG row 0
                // is read-back row 2 and PNG row 2 is read-back row 0.
                const fake::Rgb want = fake::read_back_pixel(x, row.h - 1 - top);
                EXPECT_EQ(want.r, p[0]);
                EXPECT_EQ(want.g, p[1]);
                EXPECT_EQ(want.b, p[2]);
            }
    }
}

TEST_F(PictureTest, OutputThatCannotBeWritten) {
    TempDir dir;
    dir.write("statue.ase", kStatue);
    // No missing folder is made in dir, so opening the output fails with the system's reason for a
    // path through a folder that is not there.
    ArgsRun run = run_args(dir, {"--output", "missing/shot.png"});
    // Exit status 3, unlike the 2 of a refused start, comes after the frame was drawn and read
    // back once.
    EXPECT_EQ(3, run.status);
    EXPECT_EQ("aseviewer: cannot write missing/shot.png: No such file or directory\n", run.err);
    EXPECT_EQ(std::string::npos, run.out.find("Picture:"));
    EXPECT_EQ(1, fake::count("glReadPixels"));
    EXPECT_EQ(kQuit, fake::calls().back().text());
    // Even after the failed write, fake::live_surfaces() must be back at 0.
    EXPECT_EQ(0, fake::live_surfaces());
}

// --frames: one frame drawn and written for each frame asked for, named by
// the pattern, the turn going on with the frames.
TEST_F(PictureTest, WritesASequenceOfFrames) {
    TempDir dir;
    dir.write("cube.ase", fixture_text("anim-turning-cube.ase"));
    // 0:25:10 asks for frames 0, 10 and 20, since 30 is past 25; the pattern's %02d turns them
    // into s-00.png, s-10.png and s-20.png.
    ArgsRun run = run_args(dir, {"cube.ase", "--frames", "0:25:10", "--output", "s-%02d.png", "--size", "40x30"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos,
              run.out.find("Picture: s-00.png (40x30)\nPicture: s-10.png (40x30)\nPicture: s-20.png (40x30)\n"))
        << run.out;
    for (const char* name : {"s-00.png", "s-10.png", "s-20.png"}) EXPECT_TRUE(fs::exists(dir.path / name)) << name;
    EXPECT_FALSE(fs::exists(dir.path / "s-30.png"));
    EXPECT_EQ(3, fake::count("glReadPixels"));
    // Pictures are read back instead of shown, so no buffer swap happens between them.
    EXPECT_EQ(0, fake::count("SDL_GL_SwapBuffers"));
    // The turn: 0.5 degrees a frame, ten frames between pictures.
    std::vector<std::string> turns;
    for (const fake::Call& c : fake::calls_named("glRotatef"))
        if (c.args[2] == 1) turns.push_back(c.text());
    EXPECT_EQ((std::vector<std::string>{call("glRotatef", {0, 0, 1, 0}), call("glRotatef", {5, 0, 1, 0}),
                                        call("glRotatef", {10, 0, 1, 0})}),
              turns);
}

}  // namespace
