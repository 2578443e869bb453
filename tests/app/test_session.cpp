// A named model's run (session.h) through SDL_main against the recording
// fakes: the window's title, screenshots, paging through a folder, a resize,
// and reloading a watched file.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "session.h"
#include "viewerRun.h"

namespace {

namespace fs = std::filesystem;
using fake::call;

using SessionTest = ViewerTest;

// A named model's window title names the file and the mode, and follows R
// and L; the run without arguments sets no title, as it never has.
TEST_F(SessionTest, NamesTheWindow) {
    TempDir dir;
    dir.write("statue.ase", kStatue);
    make_dirs(dir, "models");
    dir.write("models/bust.ase", kStatue);
    fake::frame({fake::key_down(SDLK_r)});
    fake::frame({fake::key_down(SDLK_l)});
    fake::frame({fake::key_down(SDLK_ESCAPE)});
    ArgsRun run = run_args(dir, {"models/bust.ase"});
    ASSERT_EQ(0, run.status) << run.err;
    std::vector<std::string> titles;
    for (const fake::Call& c : fake::calls_named("SDL_WM_SetCaption")) titles.push_back(c.str);
    EXPECT_EQ((std::vector<std::string>{"aseviewer - bust.ase - textured|bust.ase",
                                        "aseviewer - bust.ase - wireframe|bust.ase",
                                        "aseviewer - bust.ase - wireframe, unlit|bust.ase"}),
              titles);

    reset();
    fake::frame({fake::key_down(SDLK_r)});
    fake::frame({fake::key_down(SDLK_ESCAPE)});
    run = run_args(dir, {});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(0, fake::count("SDL_WM_SetCaption"));
}

// --output DIR/: a picture of each model (.asc too), named after it, its
// folders mirrored; a model that cannot be shown is listed and the status says so.
// Two models to one picture, or a picture over a model, stop the run before
// anything is drawn.
TEST_F(SessionTest, APictureOfEachModel) {
    TempDir dir;
    dir.write("statue.ase", kStatue);
    make_dirs(dir, "models/sub");
    dir.write("models/a.ase", kStatue);
    dir.write("models/sub/b.ase", kStatue);
    dir.write("models/sub/junk.ase", "no model");
    dir.write("models/c.asc", kStatue);
    ArgsRun run = run_args(dir, {"-r", "--output", "thumbs/", "models"});
    EXPECT_EQ(2, run.status) << run.err;
    EXPECT_TRUE(fs::is_regular_file(dir.path / "thumbs/a.png"));
    EXPECT_TRUE(fs::is_regular_file(dir.path / "thumbs/c.png"));
    EXPECT_TRUE(fs::is_regular_file(dir.path / "thumbs/sub/b.png"));
    EXPECT_FALSE(fs::exists(dir.path / "thumbs/sub/junk.png"));
    const std::string junk = "models/sub/junk.ase: not an ASE file: no *3DSMAX_ASCIIEXPORT header and no keyword of a model";
    EXPECT_NE(std::string::npos, run.out.find("Picture: thumbs/a.png (800x600)\n")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Picture: thumbs/sub/b.png (800x600)\n")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("3 of 4 pictures written\n  failed: " + junk + "\n")) << run.out;
    EXPECT_NE(std::string::npos, run.err.find("aseviewer: skipped " + junk + "\n")) << run.err;

    // A pattern: the name in the place of %n.
    reset();
    run = run_args(dir, {"--output", "shots/%n-front.png", "models/a.ase", "models/sub/b.ase"});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_TRUE(fs::is_regular_file(dir.path / "shots/a-front.png"));
    EXPECT_TRUE(fs::is_regular_file(dir.path / "shots/sub/b-front.png"));

    const struct {
        std::vector<std::string> args;
        std::string err;
    } clashes[] = {
        {{"--output", "t/", "statue.ase", "./statue.ase"},
         "aseviewer: statue.ase and ./statue.ase would both be drawn to t/statue.png; nothing drawn\n"},
        {{"--output", "%n.png", "statue", "statue.png"},
         "aseviewer: the picture of statue would overwrite statue.png; nothing drawn\n"},
        {{"--output", "t/", "pair"}, "aseviewer: pair/m.asc and pair/m.ase would both be drawn to t/m.png; nothing drawn\n"},
    };
    dir.write("statue", kStatue);
    make_dirs(dir, "pair");
    dir.write("pair/m.ase", kStatue);
    dir.write("pair/m.asc", kStatue);
    dir.write("statue.png", kStatue);
    for (const auto& c : clashes) {
        SCOPED_TRACE(c.err);
        reset();
        run = run_args(dir, c.args);
        EXPECT_EQ(2, run.status);
        EXPECT_EQ(c.err, run.err);
        EXPECT_EQ("", fake::log()) << "nothing drawn";
    }
    EXPECT_FALSE(fs::exists(dir.path / "t"));
}

// F12 and S write what is on screen to <model name>-NNN.png, the first
// number free, and say so; the run without arguments takes no screenshot.
TEST_F(SessionTest, ScreenshotKeys) {
    TempDir dir;
    dir.write("statue.ase", kStatue);
    make_dirs(dir, "models");
    dir.write("models/bust.ase", kStatue);
    dir.write("bust-001.png", "taken before");
    fake::frame({fake::key_down(SDLK_s)});
    fake::frame({fake::key_down(SDLK_F12)});
    fake::frame({fake::key_down(SDLK_ESCAPE)});
    ArgsRun run = run_args(dir, {"--size", "40x30", "models/bust.ase"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("Picture: bust-002.png (40x30)\nPicture: bust-003.png (40x30)\n")) << run.out;
    EXPECT_TRUE(fs::exists(dir.path / "bust-002.png"));
    EXPECT_TRUE(fs::exists(dir.path / "bust-003.png"));
    EXPECT_EQ(2, fake::count("glReadPixels"));
    // Read before the frame is shown: the back buffer holds it.
    const auto calls = fake::calls();
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].name == "glReadPixels") {
            ASSERT_LT(i + 1, calls.size());
            EXPECT_NE("glClear", calls[i + 1].name);
        }

    reset();
    fake::frame({fake::key_down(SDLK_s)});
    fake::frame({fake::key_down(SDLK_ESCAPE)});
    run = run_args(dir, {});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(0, fake::count("glReadPixels"));
    EXPECT_FALSE(fs::exists(dir.path / "statue-001.png"));
}

std::vector<std::string> filenames(const std::string& out) {
    std::vector<std::string> names;
    for (size_t at = out.find("Filename: "); at != std::string::npos; at = out.find("Filename: ", at + 1))
        names.push_back(out.substr(at + 10, out.find('\n', at) - at - 10));
    return names;
}

// A folder: its models in name order; Page Down and Page Up (N and P) go
// round them; a file that fails is skipped, says why in the status line and
// on standard error, and is not tried again. Each model's textures go back
// when the next one comes.
TEST_F(SessionTest, WalksAFolder) {
    TempDir dir;
    dir.write("statue.ase", kStatue);
    make_dirs(dir, "models/media");
    dir.write("models/a.ase", kStatue);
    dir.write("models/B.ASE", "*3DSMAX_ASCIIEXPORT 200\n");  // a model with nothing in it
    dir.write("models/c.ase", kStatue);
    dir.write("models/notes.txt", kStatue);
    fake::frame({});
    fake::frame({fake::key_down(SDLK_PAGEDOWN)});
    fake::frame({fake::key_down(SDLK_n)});
    fake::frame({fake::key_down(SDLK_PAGEUP)});
    fake::frame({fake::key_down(SDLK_p)});
    fake::frame({fake::key_down(SDLK_ESCAPE)});
    ArgsRun run = run_args(dir, {"models"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ((std::vector<std::string>{"models/a.ase", "models/c.ase", "models/a.ase", "models/c.ase", "models/a.ase"}),
              filenames(run.out));
    // No texture file: the fake decodes one image for the whole run.
    const std::string skipped = "aseviewer: skipped models/B.ASE: no object or face found\n";
    ASSERT_NE(std::string::npos, run.err.find(skipped)) << run.err;
    EXPECT_EQ(std::string::npos, run.err.find(skipped, run.err.find(skipped) + 1)) << "tried once";
    // Each text is rendered once, the first time it is shown; the message on
    // a line of its own, the counts left where they were.
    EXPECT_EQ((std::vector<std::string>{"a.ase (1/3)  |  1 object, 1 face  |  textured, lit",
                                        "c.ase (3/3)  |  1 object, 1 face  |  textured, lit",
                                        "skipped models/B.ASE: no object or face found"}),
              status_texts());
    EXPECT_EQ(0, fake::count("glDeleteTextures")) << "no texture to give back";
    std::vector<std::string> titles;
    for (const fake::Call& c : fake::calls_named("SDL_WM_SetCaption")) titles.push_back(c.str);
    EXPECT_EQ("aseviewer - c.ase - textured|c.ase", titles.at(1));
}

// Several files named, none of which can be shown: nothing to open a window for.
TEST_F(SessionTest, StopsWhenNoModelOfSeveralLoads) {
    TempDir dir;
    dir.write("statue.ase", kStatue);
    dir.write("junk.ase", "not a model");
    ArgsRun run = run_args(dir, {"missing.ase", "junk.ase"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("aseviewer: skipped cannot open missing.ase: No such file or directory\n"
              "aseviewer: skipped junk.ase: not an ASE file: no *3DSMAX_ASCIIEXPORT header and no keyword of a model\n"
              "aseviewer: none of the 2 models can be shown\n",
              run.err);
    EXPECT_EQ("", fake::log());
}

// A resized window: the window is set to the new size with the same flags,
// and the viewport, the projection and the framing follow it.
TEST_F(SessionTest, FollowsAResize) {
    TempDir dir;
    dir.write("statue.ase", kStatue);
    SDL_Event resize = {};
    resize.type = SDL_VIDEORESIZE;
    resize.resize.w = 400;
    resize.resize.h = 200;
    fake::frame({});
    fake::frame({resize});
    fake::frame({fake::key_down(SDLK_ESCAPE)});
    ArgsRun run = run_args(dir, {"statue.ase"});
    ASSERT_EQ(0, run.status) << run.err;
    const double flags = 0x20000007 | SDL_RESIZABLE;
    EXPECT_EQ(call("SDL_SetVideoMode", {800, 600, 24, flags}) + "\n" + call("SDL_SetVideoMode", {400, 200, 24, flags}) +
                  "\n",
              fake::log("SDL_SetVideoMode"));
    EXPECT_EQ(call("glViewport", {0, 0, 800, 600}) + "\n" + call("glViewport", {0, 0, 400, 200}) + "\n",
              fake::log("glViewport"));
    const auto perspectives = fake::calls_named("gluPerspective");
    ASSERT_LE(3u, perspectives.size());
    EXPECT_DOUBLE_EQ(2.0, perspectives.back().args[1]);
    // Wider than before: the framing's scale is worked out again, for the new shape.
    const auto scales = fake::calls_named("glScalef");
    ASSERT_EQ(3u, scales.size());
    EXPECT_EQ(scales[0].args, scales[1].args);
    EXPECT_EQ(fake::count("glOrtho"), 3);
}

// --watch: the model rewritten during the run is read again once it has
// settled, and the camera stays where it was (the turn goes on from its
// angle, the framing is kept); a file that breaks leaves the model drawn.
TEST_F(SessionTest, WatchReloadsKeepingTheCamera) {
    TempDir dir;
    dir.write("statue.ase", kStatue);
    dir.write("m.ase", kStatue);
    const std::string bigger = fixture_text("three-objects-three-colours.ase");
    // The clock reads 100 ms on at each call; the file changes at a few of them.
    fake::script().ticks = [&](int read) {
        if (read == 10) dir.write("m.ase", bigger);
        if (read == 40) dir.write("m.ase", "broken");
        return static_cast<Uint32>(100 * read);
    };
    fake::idle_frames(40);
    fake::frame({fake::key_down(SDLK_ESCAPE)});
    ArgsRun run = run_args(dir, {"m.ase", "--watch"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ((std::vector<std::string>{"m.ase", "m.ase"}), filenames(run.out));
    EXPECT_NE(std::string::npos, run.out.find("Scene: 3 of 3 objects, 36 faces")) << run.out;
    EXPECT_NE(std::string::npos,
              run.err.find("aseviewer: m.ase not reloaded: m.ase: not an ASE file: no *3DSMAX_ASCIIEXPORT header and no "
                           "keyword of a model; the last good model stays\n"))
        << run.err;
    std::vector<double> angles;
    for (const fake::Call& c : fake::calls_named("glRotatef"))
        if (c.args[2] == 1) angles.push_back(c.args[0]);
    ASSERT_EQ(41u, angles.size());
    for (size_t i = 1; i < angles.size(); ++i) EXPECT_EQ(angles[i - 1] + 0.5, angles[i]) << "frame " << i;
    const auto scales = fake::calls_named("glScalef");
    ASSERT_EQ(41u, scales.size());
    EXPECT_EQ(scales.front().args, scales.back().args) << "the framing of the first model is kept";
    ASSERT_FALSE(status_texts().empty());
    EXPECT_EQ("not reloaded: m.ase: not an ASE file: no *3DSMAX_ASCIIEXPORT header and no keyword of a model",
              status_texts().back());
}

// --watch follows the textures in use too: an image saved again reloads the
// model (and so the texture), as the model's own file does.
TEST_F(SessionTest, WatchFollowsTheTextures) {
    TempDir dir;
    dir.write("statue.ase", kStatue);
    dir.write("stone.bmp", "an image");
    fake::script().ticks = [&](int read) {
        if (read == 10) {
            dir.write("stone.bmp", "the image saved again");
            // The fake decodes the image it is given once: the reload's is a new one.
            fake::script().image = fake::make_surface("stone again", fake::Layout::RGB24, 2, 2,
                                                      {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}});
        }
        return static_cast<Uint32>(100 * read);
    };
    fake::idle_frames(20);
    fake::frame({fake::key_down(SDLK_ESCAPE)});
    ArgsRun run = run_args(dir, {"statue.ase", "--watch"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ((std::vector<std::string>{"statue.ase", "statue.ase"}), filenames(run.out));
    const std::vector<std::string> texts = status_texts();
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "reloaded"));
}

// A reload of a file cut short (an export caught half written) shows what it
// holds and says so, as the first load would.
TEST_F(SessionTest, ReloadOfAFileCutShortSaysSo) {
    TempDir dir;
    dir.write("statue.ase", kStatue);
    fake::script().ticks = [&](int read) {
        if (read == 10) dir.write("statue.ase", kStatue.substr(0, kStatue.rfind('}')));
        return static_cast<Uint32>(100 * read);
    };
    fake::idle_frames(20);
    fake::frame({fake::key_down(SDLK_ESCAPE)});
    ArgsRun run = run_args(dir, {"statue.ase", "--watch"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ((std::vector<std::string>{"statue.ase", "statue.ase"}), filenames(run.out));
    EXPECT_NE(std::string::npos,
              run.err.find("aseviewer: statue.ase: warning: the file ends inside 1 open block\n"))
        << run.err;
    const std::vector<std::string> texts = status_texts();
    EXPECT_NE(texts.end(),
              std::find(texts.begin(), texts.end(), "reloaded with warnings: the file ends inside 1 open block"));
}

}  // namespace

namespace {

// The green lines of the collision hulls, counted by frame: each frame's
// "1" when it drew them, "0" when it did not.
std::string hull_frames() {
    std::string out;
    bool hulls = false;
    for (const fake::Call& c : fake::calls()) {
        if (c.name == "glColor3f" && c.args == std::vector<double>{0.3f, 1.0f, 0.4f}) hulls = true;
        if (c.name == "SDL_GL_SwapBuffers") {
            out += hulls ? "1" : "0";
            hulls = false;
        }
    }
    return out;
}

}  // namespace

// C shows and hides the collision hulls of the barrel, --collision shows
// them from the start, and the status line says which; a model with none
// says so when C is pressed.
TEST_F(SessionTest, CollisionHullsOnC) {
    TempDir dir;
    dir.write("statue.ase", kStatue);
    fs::copy_file(data_path("unreal-barrel-with-hull.ase"), dir.path / "barrel.ase");
    dir.write("plain.ase", kStatue);
    fake::frame({});
    fake::frame({fake::key_down(SDLK_c)});
    fake::frame({fake::key_down(SDLK_c)});
    fake::frame({fake::key_down(SDLK_ESCAPE)});
    ArgsRun run = run_args(dir, {"barrel.ase"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("0100", hull_frames());
    // The framing follows what is drawn: the hull, a little larger than
    // the barrel, makes the model smaller while it shows.
    std::vector<double> scales;
    for (const fake::Call& c : fake::calls_named("glScalef")) scales.push_back(c.args[0]);
    ASSERT_EQ(scales.size(), 4u);
    EXPECT_LT(scales[1], scales[0]);
    EXPECT_EQ(scales[2], scales[0]);
    EXPECT_EQ(scales[3], scales[0]);
    EXPECT_EQ((std::vector<std::string>{"barrel.ase  |  2 objects, 40 faces  |  1 hull hidden  |  textured, lit",
                                        "barrel.ase  |  2 objects, 40 faces  |  1 hull shown  |  textured, lit",
                                        "1 collision hull shown", "1 collision hull hidden"}),
              status_texts());

    reset();
    fake::frame({});
    fake::frame({fake::key_down(SDLK_c)});
    fake::frame({fake::key_down(SDLK_ESCAPE)});
    run = run_args(dir, {"--collision", "barrel.ase"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("100", hull_frames());

    reset();
    fake::frame({fake::key_down(SDLK_c)});
    fake::frame({fake::key_down(SDLK_ESCAPE)});
    run = run_args(dir, {"plain.ase"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("00", hull_frames());
    EXPECT_EQ((std::vector<std::string>{"plain.ase  |  1 object, 1 face  |  textured, lit",
                                        "collision hulls on: this model has none"}),
              status_texts());
}

namespace {

// A flat grid of 2 n² faces in one slot, indexed: more than a moving frame draws.
SceneMesh large_grid(int n) {
    SceneMesh m;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            m.positions.insert(m.positions.end(), {float(i), float(j), 0.0f});
            m.normals.insert(m.normals.end(), {0.0f, 0.0f, 1.0f});
            m.texcoords.insert(m.texcoords.end(), {float(i) / n, float(j) / n});
        }
    auto at = [n](int i, int j) { return uint32_t(i * (n + 1) + j); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m.indices.insert(m.indices.end(),
                             {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    MeshSlot slot;
    slot.count = m.indices.size();
    m.slots.push_back(slot);
    return m;
}

}  // namespace

// A large still model: its simplified mesh made on the second thread once a
// frame is up, drawn while the view turns, is dragged or was zoomed a moment
// ago; the full mesh when the view stands, for a screenshot, and after D.
TEST_F(SessionTest, SimplifiedWhileTheViewMoves) {
    Session s;
    s.model.path = "grid.ase";
    s.model.view.reset(new SceneView);
    s.model.view->mesh = large_grid(240);  // 115,200 faces
    ViewState view;
    EXPECT_EQ(nullptr, moving_mesh(s, view, false));
    EXPECT_EQ("simplified while the view moves: being made", lod_message(s));
    simplify_later(s);
    ASSERT_NE(nullptr, s.simplifying);
    const SimplifyJob* job = s.simplifying.get();
    while (!s.simplifying->done()) std::this_thread::yield();
    simplify_later(s);
    EXPECT_EQ(job, s.simplifying.get());  // once per model

    const SceneMesh* lighter = &s.simplifying->result().mesh;
    const size_t faces = s.simplifying->result().faces_after;
    EXPECT_LE(faces, kMovingFaces);
    EXPECT_EQ("simplified while the view moves: " + std::to_string(faces) + " faces of 115200", lod_message(s));
    // The report says it once, the first frame that could draw it.
    testing::internal::CaptureStdout();
    moving_mesh(s, view, false);
    moving_mesh(s, view, false);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, said.rfind("Simplified: " + std::to_string(faces) + " faces of 115200 for a moving view, made in ", 0))
        << said;
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    fake::script().ticks = [](int read) { return Uint32(1000 + 100 * read); };
    const struct {
        const char* name;
        bool paused, dragging, zoomed, screenshot, lod;
        bool simplified;
    } cases[] = {
        {"turning", false, false, false, false, true, true},
        {"paused", true, false, false, false, true, false},
        {"paused, dragged", true, true, false, false, true, true},
        {"paused, zoomed just now", true, false, true, false, true, true},
        {"paused, zoomed a while ago", true, false, false, false, true, false},
        {"turning, a screenshot", false, false, false, true, true, false},
        {"turning, D: the full mesh", false, false, false, false, false, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        view.paused = row.paused;
        view.dragging = row.dragging;
        if (row.zoomed) view.distance *= 1.1f;
        s.lod = row.lod;
        // A wheel notch is seen at the frame after it; the next frames
        // stand, three reads of the clock (300 ms) later.
        if (!row.zoomed && !row.screenshot) moving_mesh(s, view, false), moving_mesh(s, view, false);
        EXPECT_EQ(row.simplified ? lighter : nullptr, moving_mesh(s, view, row.screenshot));
        EXPECT_EQ(row.simplified ? faces : 0u, s.simplified_shown);
    }
    s.lod = false;
    EXPECT_EQ("the full mesh always, moving or not", lod_message(s));

    // Through the scene's camera nothing turns, and a small model draws
    // quickly whole: no simplified mesh is made for either.
    Session seen;
    seen.model.view.reset(new SceneView);
    seen.model.view->mesh = large_grid(240);
    seen.model.camera = 0;
    simplify_later(seen);
    EXPECT_EQ(nullptr, seen.simplifying);
    EXPECT_EQ("simplified while the view moves: through the scene's camera the view stands: drawn whole",
              lod_message(seen));
    seen.model.camera = -1;
    seen.model.view->mesh = large_grid(150);  // 45,000 faces
    simplify_later(seen);
    EXPECT_EQ(nullptr, seen.simplifying);
    EXPECT_EQ("simplified while the view moves: this model is drawn whole, it is small enough", lod_message(seen));
}
