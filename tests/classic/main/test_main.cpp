// The viewer's own functions (main.cpp) against the recording SDL, SDL_image,
// GL and GLU fakes: the drawing of the mesh, the window and projection, and
// SDL_main's run without arguments: start-up, frame loop and shut-down.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "viewerRun.h"

namespace {

namespace fs = std::filesystem;
using fake::call;

using MeshDrawingTest = ViewerTest;
using WindowTest = ViewerTest;
using DefaultRunTest = ViewerTest;

// A mesh loaded from ASE text, its loader report swallowed.
std::unique_ptr<aseObject> load_mesh(const std::string& text) {
    // The loader reads the file inside the aseObject constructor, so the temporary folder may go
    // when this returns. The tests pass an empty text, which leaves no vertices or normals: adding
    // four of each later gives counts of exactly four.
    TempDir dir;
    const fs::path file = dir.write("mesh.ase", text);
    // Keeps the loader's printed report out of the test output.
    CoutCapture quiet;
    return std::make_unique<aseObject>(file.string().c_str());
}

// ---------------------------------------------------------------------------
// Mesh drawing

// The drawing fixture: every key k has its own position, normal and texture
// coordinate, all exact in binary so the record shows them as written.
std::string V(int k) { return call("glVertex3f", {10.0 * k + 1, 10.0 * k + 2, 10.0 * k + 3}); }
// Each key k gets values that floats hold exactly: k = 2 gives normal 2.5, -2.25, 0.125, texture
// coordinate 2.75, 4.5 and position 21, 22, 23, so the recorded text matches these doubles digit
// for digit.
std::string N(int k) { return call("glNormal3f", {k + 0.5, -(k + 0.25), 0.125}); }
std::string T(int k) { return call("glTexCoord2f", {k + 0.75, 2.0 * k + 0.5}); }
// The record expected when a corner's texture index lies beyond the texture table and the lookup
// yields zeros.
const std::string kNoTexCoord = call("glTexCoord2f", {0, 0});  // the lookup's default record

// Normal then position of each corner key, as modes 1 and 2 send them.
std::vector<std::string> corners(std::initializer_list<int> keys) {
    // Each key yields two records, normal then position, so corners({0, 2}) gives N(0), V(0),
    // N(2), V(2). Repeating a key repeats its pair, as the wireframe edges need.
    std::vector<std::string> out;
    for (int k : keys) {
        out.push_back(N(k));
        out.push_back(V(k));
    }
    return out;
}

// Joins the expected record lists end to end, keeping their order.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One drawing scenario: the mode given to drawGL_ase, the lighting flag, the faces to insert, how
// many texture vertices to add first, the exact call record, and the texture table's size after
// drawing.
struct DrawCase {
    const char* name;
    int mode;
    bool light;
    std::vector<std::pair<int, Face>> faces;  // key and face, in the order they are put in
    int tvertices;                             // texture vertices 0 .. tvertices-1
    std::vector<std::string> expected;
    // Texture vertex count once drawing is over. It exceeds tvertices when a textured draw looked
    // up an index the table did not have.
    int tvertices_after;
};

// Checks each drawing mode against the full call record. Mode 0 draws textured triangles, 1
// wireframe lines and 2 white triangles. Modes 3 and -1 draw no geometry.
TEST_F(MeshDrawingTest, InEachMode) {
    const std::vector<DrawCase> cases = {
        {"no faces, textured, lit: the set-up and tear-down alone", 0, true, {}, 4,
         {kLightOn, call("glEnable", {GL_TEXTURE_2D}), call("glBindTexture", {GL_TEXTURE_2D, 7}),
          call("glBegin", {GL_TRIANGLES}), kEnd, call("glDisable", {GL_TEXTURE_2D}), kLightOff},
         4},
        // Unknown modes draw nothing, faces or not, but still switch lighting.
        {"mode 3, lit", 3, true, {{0, {0, 1, 2}}}, 4, {kLightOn, kLightOff}, 4},
        {"mode -1, lit", -1, true, {{0, {0, 1, 2}}}, 4, {kLightOn, kLightOff}, 4},
        {"mode 3, unlit: no call at all", 3, false, {{0, {0, 1, 2}}}, 4, {}, 4},
        {"mode -1, unlit: no call at all", -1, false, {{0, {0, 1, 2}}}, 4, {}, 4},
        {"one face, wireframe, unlit: edges a-b, b-c, c-a", 1, false, {{0, {0, 1, 2}}}, 4,
         {kWhite, call("glBegin", {GL_LINES}), N(0), V(0), N(1), V(1), N(1), V(1), N(2), V(2), N(2), V(2), N(0),
          V(0), kEnd},
         4},
        {"one face, textured, lit: normal, texture coordinate, position per corner", 0, true, {{0, {0, 1, 2}}}, 4,
         {kLightOn, call("glEnable", {GL_TEXTURE_2D}), call("glBindTexture", {GL_TEXTURE_2D, 7}),
          call("glBegin", {GL_TRIANGLES}), N(0), T(0), V(0), N(1), T(1), V(1), N(2), T(2), V(2), kEnd,
          call("glDisable", {GL_TEXTURE_2D}), kLightOff},
         4},
        // Modes 1 and 2 never look texture coordinates up, so the table keeps its size.
        {"one face, plain white, lit", 2, true, {{0, {0, 2, 3}}}, 2,
         concat({{kLightOn, kWhite, call("glBegin", {GL_TRIANGLES})}, corners({0, 2, 3}), {kEnd, kLightOff}}), 2},
        {"two faces sharing edge 1-2, wireframe: the edge goes twice", 1, false,
         {{0, {0, 1, 2}}, {1, {2, 1, 3}}}, 4,
         concat({{kWhite, call("glBegin", {GL_LINES})}, corners({0, 1, 1, 2, 2, 0, 2, 1, 1, 3, 3, 2}), {kEnd}}), 4},
        {"faces go in ascending key order, not in the order they were put in", 2, false,
         {{10, {1, 2, 3}}, {2, {3, 2, 1}}, {-1, {0, 0, 0}}}, 4,
         concat({{kWhite, call("glBegin", {GL_TRIANGLES})}, corners({0, 0, 0, 3, 2, 1, 1, 2, 3}), {kEnd}}), 4},
        {"textured with a short texture table: default coordinates, and the table grows", 0, false,
         {{0, {0, 2, 3}}}, 2,
         {call("glEnable", {GL_TEXTURE_2D}), call("glBindTexture", {GL_TEXTURE_2D, 7}),
          call("glBegin", {GL_TRIANGLES}), N(0), T(0), V(0), N(2), kNoTexCoord, V(2), N(3), kNoTexCoord, V(3), kEnd,
          call("glDisable", {GL_TEXTURE_2D})},
         4},
    };
    for (const DrawCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row starts from an empty record and a fresh mesh, so no earlier row's calls or
        // faces leak in.
        fake::reset();
        std::unique_ptr<aseObject> mesh = load_mesh("");
        // Vertices and normals keyed 0 to 3 carry the same values V(k) and N(k) expect, so a
        // face's corner indices pick them out of the record.
        for (int k = 0; k < 4; ++k) {
            mesh->add_vertex(10.0f * k + 1, 10.0f * k + 2, 10.0f * k + 3);
            mesh->add_nvertex(k + 0.5f, -(k + 0.25f), 0.125f);
        }
        for (int k = 0; k < row.tvertices; ++k) mesh->add_tvertex(k + 0.75f, 2.0f * k + 0.5f);
        // The texture face points at index 3 in every slot. If drawing used it, the textured rows
        // would show T(3) where they expect T(0), T(1) and T(2).
        mesh->add_tface(3, 3, 3);  // a decoy: the drawing must not read texture faces
        // Faces are stored under their key, so a negative key is accepted. Keys 10, 2 and -1 are
        // drawn as -1, 2, 10.
        for (const auto& f : row.faces) mesh->faces[f.first] = f.second;
        // drawGL_ase takes its mesh, texture name and lighting from these globals, not from
        // arguments.
        laseobject = mesh.get();
        lasetexture = 7;
        has_light = row.light;

        drawGL_ase(row.mode);

        EXPECT_EQ(lines(row.expected), fake::log());
        // In the short-table row, face {0, 2, 3} looks up indices 2 and 3 of a two-entry table.
        // The count reaching 4 shows that the lookup inserted the missing entries.
        EXPECT_EQ(row.tvertices_after, mesh->get_nb_tvertices());
        // Drawing must not add vertices or normals, whatever indices the faces use.
        EXPECT_EQ(4, mesh->get_nb_vertices());
        EXPECT_EQ(4, mesh->get_nb_nvertices());
        // Clears the global before the mesh is freed at the end of the iteration, so it is not
        // left pointing at a destroyed object.
        laseobject = nullptr;
    }
}

// One GL_LINES batch between a push and a pop of the matrix: red x, green y and blue z, each drawn
// from the origin to 1.
TEST_F(MeshDrawingTest, AxesAreThreeColouredUnitSegments) {
    drawGL_Repere();
    EXPECT_EQ(lines({call("glPushMatrix"), call("glBegin", {GL_LINES}), call("glColor4f", {1, 0, 0, 1}),
                     call("glVertex3f", {0, 0, 0}), call("glVertex3f", {1, 0, 0}), call("glColor4f", {0, 1, 0, 1}),
                     call("glVertex3f", {0, 0, 0}), call("glVertex3f", {0, 1, 0}), call("glColor4f", {0, 0, 1, 1}),
                     call("glVertex3f", {0, 0, 0}), call("glVertex3f", {0, 0, 1}), kEnd, call("glPopMatrix")}),
              fake::log());
}

// ---------------------------------------------------------------------------
// Window and projection

const std::string kInit = call("SDL_Init", {0x20});
const std::string kInfo = call("SDL_GetVideoInfo");
const std::string kDoubleBuffer = call("SDL_GL_SetAttribute", {SDL_GL_DOUBLEBUFFER, 1});

// InitSDL goes on after SDL_Init fails. A missing video info skips the GL attribute and the video
// mode request. Each failure prints its message and calls SDL_Quit, and without a window the
// surface comes back null.
TEST_F(WindowTest, InitSdlFlagsAndFailures) {
    const struct {
        const char* name;
        int init_result;
        bool info;
        unsigned hw_available, blit_hw;
        bool window;
        std::string out;
        std::vector<std::string> calls;
    } cases[] = {
        {"no hardware blits", 0, true, 1, 0, true, "", {kInit, kInfo, kDoubleBuffer, video_mode(0x20000007)}},
        {"hardware blits add SDL_HWACCEL", 0, true, 1, 1, true, "",
         {kInit, kInfo, kDoubleBuffer, video_mode(0x20000107)}},
        {"no hardware surfaces: SDL_HWSURFACE all the same", 0, true, 0, 0, true, "",
         {kInit, kInfo, kDoubleBuffer, video_mode(0x20000007)}},
        {"SDL_Init fails: reported, SDL_Quit, and on", -1, true, 1, 0, true, "Couldn't INIT VIDEO\n",
         {kInit, kQuit, kInfo, kDoubleBuffer, video_mode(0x20000007)}},
        // Real SDL crashes in SDL_GL_SetAttribute without a video device.
        {"no video info: reported, SDL_Quit, no window asked for", 0, false, 1, 1, false,
         "Couldn't get VideoInfo\nCouldn't init surface\n", {kInit, kInfo, kQuit, kQuit}},
        {"no video mode: reported, SDL_Quit, null", 0, true, 1, 0, false, "Couldn't init surface\n",
         {kInit, kInfo, kDoubleBuffer, video_mode(0x20000007), kQuit}},
        {"all three fail, in order", -1, false, 0, 0, false,
         "Couldn't INIT VIDEO\nCouldn't get VideoInfo\nCouldn't init surface\n",
         {kInit, kQuit, kInfo, kQuit, kQuit}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        fake::reset();
        fake::script().init_result = row.init_result;
        fake::script().video_info = row.info;
        // Only blit_hw changes the requested flags, adding 0x100 as the first two rows show.
        // hw_available leaves them as they are.
        fake::script().info.hw_available = row.hw_available;
        fake::script().info.blit_hw = row.blit_hw;
        fake::script().video_mode = row.window;

        CoutCapture out;
        SDL_Surface* s = InitSDL();

        EXPECT_EQ(row.out, out.str());
        EXPECT_EQ(lines(row.calls), fake::log());
        // A successful video mode returns the fake's window surface, and each failing row expects
        // null.
        EXPECT_EQ(row.window ? fake::window() : nullptr, s);
    }
}

const std::string kProjection = call("glMatrixMode", {GL_PROJECTION});
const std::string kModelView = call("glMatrixMode", {GL_MODELVIEW});
const std::string kIdentity = call("glLoadIdentity");
// 800 / 600 and 0.1 as single-precision values, widened to double.
const std::string kPerspective = call("gluPerspective", {45, 1.3333333730697632, 0.10000000149011612, 1000});

// Sizes below one pixel become one before the viewport and the aspect are computed: -5 x 4 gives a
// 1 x 4 viewport and aspect 0.25. The aspect is a float division, so 800 x 600 gives
// 1.3333333730697632. The function ends in model-view mode without loading an identity.
TEST_F(WindowTest, RedimensionnerClampsToOnePixelAndLeavesModelView) {
    const struct {
        int w, h;
        int vw, vh;
        double aspect;
    } cases[] = {
        {0, 0, 1, 1, 1.0},
        {-5, 4, 1, 4, 0.25},
        {8, -3, 8, 1, 8.0},
        {800, 600, 800, 600, 1.3333333730697632},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::to_string(row.w) + " x " + std::to_string(row.h));
        fake::reset();
        redimensionner(row.w, row.h);
        EXPECT_EQ(lines({call("glViewport", {0, 0, double(row.vw), double(row.vh)}), kProjection,
                         call("gluPerspective", {45, row.aspect, 0.10000000149011612, 1000}), kModelView}),
                  fake::log());
    }
}

// Both switch to projection, load an identity, set their projection, then return to model-view and
// load an identity there too. ViewOrtho maps x from 0 to 800 and y from 600 at the bottom to 0 at
// the top, so y grows downward.
TEST_F(WindowTest, ViewPerspectiveAndViewOrthoResetBothMatrices) {
    ViewPerspective();
    EXPECT_EQ(lines({kProjection, kIdentity, kPerspective, kModelView, kIdentity}), fake::log());
    fake::reset();
    ViewOrtho();
    EXPECT_EQ(lines({kProjection, kIdentity, call("glOrtho", {0, 800, 600, 0, -1, 1}), kModelView, kIdentity}),
              fake::log());
}

// ---------------------------------------------------------------------------
// SDL_main without arguments: start-up, frame loop, shut-down

struct MainRun {
    // What one SDL_main run gives back: its return value and everything it printed.
    int status;
    std::string out;
    std::string loader_report;  // what the model's own loading printed
};

// Runs SDL_main in a fresh folder holding statue.ase. The events and ticks
// must be scripted beforehand; a 2 x 2 RGB image is decoded unless the test
// scripted its own answer.
MainRun run_main(const std::string& statue = kStatue, bool image = true) {
    // A test that scripted its own image keeps it. With image false and nothing scripted, the
    // tests expect the image load to fail.
    if (image && fake::script().image == nullptr)
        fake::script().image = fake::make_surface("stone", fake::Layout::RGB24, 2, 2, {kImage.begin(), kImage.begin() + 4});
    TempDir dir;
    dir.write("statue.ase", statue);
    // SDL_main without arguments opens ./statue.ase, so the run takes place with the temporary
    // folder as the working directory.
    WorkingDir in(dir.path);
    MainRun run;
    {
        CoutCapture quiet;
        // Loads the same file once beforehand only to capture the loader's report, which
        // SDL_main's own start-up prints again.
        aseObject("./statue.ase");
        run.loader_report = quiet.str();
    }
    char arg0[] = "aseviewer";
    // argc 1, with only the program name, selects the run without arguments, and argv ends in a
    // null pointer.
    char* argv[] = {arg0, nullptr};
    CoutCapture out;
    run.status = SDL_main(1, argv);
    run.out = out.str();
    return run;
}

// The start-up text for kStatue: the file name, the loader's report, then one textured material
// named stone whose bitmap is looked for under ./media/.
std::string stone_start_up(const std::string& loader_report) {
    return "Filename: ./statue.ase\n" + loader_report +
           "** Textures loading\nNb Materials: 1\nHasTexture ? YES\nMaterial Name: stone\n"
           "Texture file: ./media/stone.bmp\n OK\n\n";
}

TEST_F(DefaultRunTest, ReportsTheModelAndItsTexture) {
    {
        SCOPED_TRACE("textured statue");
        fake::frame({fake::key_down(SDLK_ESCAPE)});
        MainRun run = run_main();
        EXPECT_EQ(0, run.status);
        EXPECT_EQ(stone_start_up(run.loader_report), run.out);
    }
    {
        // No material: the default one, empty name and bitmap, and the texture step still runs.
        SCOPED_TRACE("statue with no material and no texture vertices");
        reset();
        // The failed image load reports this scripted error after the texture path it tried, here
        // the bare ./media/ folder.
        fake::script().error = "Is a directory";
        fake::frame({fake::key_down(SDLK_ESCAPE)});
        MainRun run = run_main(kPlainStatue, false);
        EXPECT_EQ(0, run.status);
        EXPECT_EQ("Filename: ./statue.ase\n" + run.loader_report +
                      "** Textures loading\nNb Materials: 1\nHasTexture ? NO\nMaterial Name: \n"
                      "Texture file: ./media/\nCouldn't load texture ./media/: Is a directory\n\n",
                  run.out);
        // With no texture created, the frame binds name 0, and that is the run's only bind.
        ASSERT_EQ(1, fake::count("glBindTexture"));  // the frame's, with no texture
        EXPECT_EQ(call("glBindTexture", {GL_TEXTURE_2D, 0}), fake::calls_named("glBindTexture")[0].text());
    }
}

// Escape in the first turn gives exactly one frame. The record runs from the first tick read
// through GL set-up, the upload of texture 1 and the first 800 x 600 resize, then one frame drawn
// at angle 0, the swap and a single SDL_Quit.
TEST_F(DefaultRunTest, CallsInOrderFromEntryToExit) {
    fake::frame({fake::key_down(SDLK_ESCAPE)});
    MainRun run = run_main();
    ASSERT_EQ(0, run.status);
    const std::string normal = call("glNormal3f", {0, 0, 1});
    EXPECT_EQ(lines({
                  call("SDL_GetTicks"),  // the reference tick, before the window
                  kInit, kInfo, kDoubleBuffer, video_mode(0x20000007),
                  call("glEnable", {GL_DEPTH_TEST}), call("glDepthFunc", {GL_LEQUAL}),
                  call("glEnable", {GL_NORMALIZE}), call("glCullFace", {GL_BACK}),
                  call("glEnable", {GL_CULL_FACE}), call("glEnable", {GL_TEXTURE_2D}),
                  call("glLightfv", {GL_LIGHT1, GL_DIFFUSE, 1, 1, 1, 1}),
                  call("glLightfv", {GL_LIGHT1, GL_AMBIENT, 0.5, 0.5, 0.5, 1}),
                  call("glLightfv", {GL_LIGHT1, GL_SPECULAR, 1, 1, 1, 1}),
                  call("glLightfv", {GL_LIGHT1, GL_POSITION, 0, 0, -10, 1}),
                  call("glEnable", {GL_LIGHT1}),
                  call("IMG_Load", "./media/stone.bmp"),
                  call("glGenTextures", {1}),
                  call("glBindTexture", {GL_TEXTURE_2D, 1}),
                  call("gluBuild2DMipmaps", {GL_TEXTURE_2D, 3, 2, 2, GL_RGB, GL_UNSIGNED_BYTE}),
                  call("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}),
                  call("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST}),
                  call("glTexEnvf", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE}),
                  call("SDL_FreeSurface", "stone"),
                  call("glViewport", {0, 0, 800, 600}), kProjection, kPerspective, kModelView,
                  // frame 1: Escape, then the queue is empty
                  call("SDL_PollEvent"), call("SDL_PollEvent"),
                  call("glClear", {0x4100}),
                  kProjection, kIdentity, kPerspective, kModelView, kIdentity,
                  call("glEnable", {GL_DEPTH_TEST}),
                  call("glTranslatef", {0, 0, -15}),
                  call("glRotatef", {0, 0, 1, 0}),
                  kLightOn, call("glEnable", {GL_TEXTURE_2D}), call("glBindTexture", {GL_TEXTURE_2D, 1}),
                  call("glBegin", {GL_TRIANGLES}),
                  normal, call("glTexCoord2f", {0, 0}), call("glVertex3f", {0, 0, 1}),
                  normal, call("glTexCoord2f", {2, 0}), call("glVertex3f", {1, 0, 1}),
                  normal, call("glTexCoord2f", {0, 1}), call("glVertex3f", {0, 1, 1}),
                  kEnd, call("glDisable", {GL_TEXTURE_2D}), kLightOff,
                  call("SDL_GetTicks"),
                  call("SDL_GL_SwapBuffers"),
                  kQuit,
              }),
              fake::log());
    // The global surface holds the window InitSDL returned.
    EXPECT_EQ(fake::window(), surface);
    // The decoded image surface has been freed, leaving no fake surface alive.
    EXPECT_EQ(0, fake::live_surfaces());
    // The loop stopped on Escape without asking the fake for more frames than were scripted.
    EXPECT_FALSE(fake::ran_out());
}

// Without a window, SDL_main returns 2 before any GL call or image load and leaves laseobject
// null. SDL_Quit is counted once per failure message: one for no video mode, three for no device.
TEST_F(DefaultRunTest, WithoutAWindowStopsBeforeAnyOpenGlCall) {
    const struct {
        const char* name;
        int init_result;
        bool info;
        std::string out;
        int quits;
    } cases[] = {
        {"no video mode", 0, true, "Couldn't init surface\n", 1},
        // What a machine without a display gives: no video device at all.
        {"no video device", -1, false, "Couldn't INIT VIDEO\nCouldn't get VideoInfo\nCouldn't init surface\n", 3},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        reset();
        fake::script().init_result = row.init_result;
        fake::script().video_info = row.info;
        fake::script().video_mode = false;
        fake::frame({fake::key_down(SDLK_ESCAPE)});
        MainRun run = run_main();
        EXPECT_EQ(2, run.status);
        EXPECT_EQ(row.out, run.out);
        EXPECT_EQ("", fake::log("gl"));
        EXPECT_EQ(0, fake::count("IMG_Load"));
        EXPECT_EQ(row.quits, fake::count("SDL_Quit"));
        EXPECT_EQ(nullptr, laseobject);
    }
}

// A failed SDL_Init alone does not stop the run. The window is still obtained, the failure message
// is printed first, and the usual start-up and one frame follow with status 0.
TEST_F(DefaultRunTest, GoesOnAfterTheOtherWindowFailures) {
    const struct {
        const char* name;
        int init_result;
        bool info;
        std::string message;
    } cases[] = {
        {"SDL_Init fails", -1, true, "Couldn't INIT VIDEO\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        reset();
        fake::script().init_result = row.init_result;
        fake::script().video_info = row.info;
        fake::frame({fake::key_down(SDLK_ESCAPE)});
        MainRun run = run_main();
        EXPECT_EQ(0, run.status);
        EXPECT_EQ(row.message + stone_start_up(run.loader_report), run.out);
        EXPECT_EQ(1, fake::count("SDL_GL_SwapBuffers"));
    }
}

// Each drawn frame shows as its mode, then L when lit or - when not. Escape or a close request
// ends the loop only after the rest of that turn's events and that turn's frame.
TEST_F(DefaultRunTest, KeysAndCloseRequest) {
    using fake::key_down;
    const SDL_Event R = key_down(SDLK_r), L = key_down(SDLK_l), Esc = key_down(SDLK_ESCAPE);
    const struct {
        const char* name;
        std::vector<std::vector<SDL_Event>> frames;
        std::string drawn;
    } cases[] = {
        {"three Rs step the mode 1, 2, 0", {{R}, {R}, {R}, {Esc}}, "1L 2L 0L 0L"},
        {"two Rs in one turn", {{R, R}, {Esc}}, "2L 2L"},
        {"other keys leave the mode alone", {{key_down(SDLK_a)}, {key_down(SDLK_SPACE)}, {Esc}}, "0L 0L 0L"},
        {"Shift and Caps Lock make no difference",
         {{key_down(SDLK_r, KMOD_LSHIFT)}, {key_down(SDLK_l, KMOD_CAPS)}, {Esc}}, "1L 1- 1-"},
        {"two Ls light again", {{L}, {L}, {Esc}}, "0- 0L 0L"},
        {"key-ups do nothing", {{fake::key_up(SDLK_r), fake::key_up(SDLK_l), fake::key_up(SDLK_ESCAPE)}, {Esc}},
         "0L 0L"},
        {"other events do nothing",
         {{fake::event_of_type(SDL_MOUSEMOTION), fake::event_of_type(SDL_ACTIVEEVENT),
           fake::event_of_type(SDL_VIDEORESIZE)},
          {Esc}},
         "0L 0L"},
        {"Escape and L in one turn: one more frame, unlit, then the end", {{Esc, L}}, "0-"},
        {"closing the window ends the loop after that turn", {{}, {fake::quit_event()}}, "0L 0L"},
        {"events after a stop request are still handled", {{fake::quit_event(), R}}, "1L"},
    };
    // In the turn {Esc, L}, L is still handled, so the one frame is drawn unlit. In the same way,
    // R after a quit event still steps the mode to 1.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        reset();
        for (const auto& events : row.frames) fake::frame(events);
        MainRun run = run_main();
        EXPECT_EQ(0, run.status);
        EXPECT_EQ(row.drawn, frames_drawn());
        EXPECT_FALSE(fake::ran_out()) << "the loop outlived its script";
        // In every row the run's last call is SDL_Quit.
        EXPECT_EQ(kQuit, fake::calls().back().text());
    }
}

// With 720 idle frames and one Escape frame, 721 frames are drawn. The angle rises by 0.5 after
// each frame, so frame 720 would stand at 360 and is drawn at 0 instead.
TEST_F(DefaultRunTest, TurnsHalfADegreeAFrame) {
    fake::idle_frames(720);
    fake::frame({fake::key_down(SDLK_ESCAPE)});
    run_main();
    const std::vector<fake::Call> turns = fake::calls_named("glRotatef");
    ASSERT_EQ(721u, turns.size());
    EXPECT_EQ(call("glRotatef", {0, 0, 1, 0}), turns[0].text());
    EXPECT_EQ(call("glRotatef", {0.5, 0, 1, 0}), turns[1].text());
    EXPECT_EQ(call("glRotatef", {359.5, 0, 1, 0}), turns[719].text());
    EXPECT_EQ(call("glRotatef", {0, 0, 1, 0}), turns[720].text());
}

TEST_F(DefaultRunTest, FrameRateReport) {
    // Entry reads 0, 59 turns read 500, and the 60th turn's three reads give 1001: 60 frames over
    // 1001 ms is 59.9401 fps, and 1 + 59 + 3 = 63 reads.
    std::vector<Uint32> sixty_frames = {0};
    sixty_frames.insert(sixty_frames.end(), 59, 500);
    sixty_frames.insert(sixty_frames.end(), 3, 1001);
    const struct {
        const char* name;
        std::vector<Uint32> ticks;  // per SDL_GetTicks read: entry, then one a turn, three a report
        int frames;
        std::string report;
        int reads;
    } cases[] = {
        {"60 frames in 1001 ms", sixty_frames, 60, "59.9401 fps\n", 63},
        {"the first interval counts from entry; the count starts again",
         {0, 2500, 2500, 2500, 3000, 3501, 3501, 3501}, 3, "0.4 fps\n1.998 fps\n", 8},
        {"exactly 1000 ms: no report", {0, 1000}, 1, "", 2},
        {"frames slower than a second report every turn",
         {0, 1001, 1001, 1001, 2002, 2002, 2002, 3003, 3003, 3003}, 3, "0.999001 fps\n0.999001 fps\n0.999001 fps\n",
         10},
        // The test read, the elapsed read and the new reference are three reads.
        {"the three reads of a report each play their part", {0, 1500, 1600, 1700, 2701, 2750, 2800}, 2,
         "0.625 fps\n0.952381 fps\n", 7},
        {"the tick counter wrapping round", {4294967000u, 705, 705, 705}, 1, "0.999001 fps\n", 4},
    };
    // Second row traced: turn one reads 2500, more than 1000 ms after entry, so 1 frame in 2.5 s
    // prints 0.4 and 2500 becomes the reference. Turn two at 3000 is 500 ms on and turn three at
    // 3501 is 1001 ms on, so 2 frames give 1.998. The test is strictly greater than 1000, so
    // exactly 1000 prints nothing. Unsigned subtraction covers the wrap: 705 - 4294967000 is 1001
    // modulo 2^32.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        reset();
        // In the three-reads row, 1500 triggers the report, 1600 is the elapsed read giving 1 /
        // 1.6 s = 0.625, and 1700 is the new reference. Then 2701 is 1001 ms later, and 2750 gives
        // 1 / 1.05 s = 0.952381.
        fake::ticks(row.ticks);
        // One Escape frame follows frames - 1 idle ones, so frames counts every drawn turn.
        fake::idle_frames(row.frames - 1);
        fake::frame({fake::key_down(SDLK_ESCAPE)});
        MainRun run = run_main();
        EXPECT_EQ(stone_start_up(run.loader_report) + row.report, run.out);
        EXPECT_EQ(row.reads, fake::count("SDL_GetTicks"));
    }
}

// Builds a button event whose state matches its type: pressed for a down event, released
// otherwise.
SDL_Event mouse_button(Uint8 type, Uint8 button) {
    SDL_Event e = fake::event_of_type(type);
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// A motion event with the given relative movement in pixels. Its other fields keep what
// event_of_type gave.
SDL_Event mouse_motion(Sint16 xrel, Sint16 yrel) {
    SDL_Event e = fake::event_of_type(SDL_MOUSEMOTION);
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
}

// The expected camera records for a tilted view: step back by distance along z, pitch about x,
// then yaw about y.
std::string tilted(double pitch, double yaw, double distance = 15) {
    return call("glTranslatef", {0, 0, -distance}) + " " + call("glRotatef", {pitch, 1, 0, 0}) + " " +
           call("glRotatef", {yaw, 0, 1, 0});
}

// A drag adds half a degree per pixel, x to yaw and y to pitch: (10, 4) gives yaw 5 and pitch 2,
// then (2, -2) gives 6 and 1. The automatic turn is added after a frame is drawn and is held while
// paused or while the button is down. That is why the release frame still shows 6 and the next
// frame shows 6.5.
TEST_F(DefaultRunTest, MouseAndSpace) {
    const SDL_Event Space = fake::key_down(SDLK_SPACE), Esc = fake::key_down(SDLK_ESCAPE);
    const SDL_Event press = mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    // Dragging -20 px on x turns by -10 degrees, which wraps to 350. 500 px down would pitch 250
    // degrees, but the pitch stops at 90.
    const SDL_Event release = mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    // SDL 1.2 sends a wheel notch as a press and a release of a button.
    const std::vector<SDL_Event> wheel_up = {mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP),
                                             mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_WHEELUP)};
    const std::vector<SDL_Event> wheel_down = {mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELDOWN),
                                               mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_WHEELDOWN)};
    // Each wheel-up notch divides the distance by 1.1 and each wheel-down notch multiplies it.
    // Sixty notches from 15 would reach about 0.05 or about 456, so both limits, 1.5 and 150, are
    // met.
    std::vector<SDL_Event> many_up, many_down;
    for (int i = 0; i < 60; ++i) {
        many_up.insert(many_up.end(), wheel_up.begin(), wheel_up.end());
        many_down.insert(many_down.end(), wheel_down.begin(), wheel_down.end());
    }
    const struct {
        const char* name;
        std::vector<std::vector<SDL_Event>> frames;
        std::vector<std::string> placed;
    } cases[] = {
        {"Space pauses and resumes the turn", {{Space}, {}, {Space}, {Esc}}, {at(0), at(0), at(0), at(0.5)}},
        // Half a degree a pixel; the turn waits while the button is down.
        {"a drag turns about both axes", {{press, mouse_motion(10, 4)}, {mouse_motion(2, -2)}, {release}, {Esc}},
         {tilted(2, 5), tilted(1, 6), tilted(1, 6), tilted(1, 6.5)}},
        {"dragging left goes round through 360", {{press, mouse_motion(-20, 0)}, {release, Esc}}, {at(350), at(350)}},
        {"the tilt stops at straight down", {{press, mouse_motion(0, 500)}, {release, Esc}}, {tilted(90, 0), tilted(90, 0)}},
        {"moving with no button held does nothing", {{mouse_motion(30, 30)}, {Esc}}, {at(0), at(0.5)}},
        {"the right button does not drag",
         {{mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), mouse_motion(30, 30)}, {Esc}}, {at(0), at(0.5)}},
        {"the wheel moves the camera a tenth nearer or farther", {wheel_up, wheel_down, wheel_down, {Esc}},
         {at(0, 15 / 1.1f), at(0.5, 15 / 1.1f * 1.1f), at(1, 15 / 1.1f * 1.1f * 1.1f), at(1.5, 15 / 1.1f * 1.1f * 1.1f)}},
        {"the wheel stops at 1.5 and at 150", {many_up, many_down, {Esc}}, {at(0, 1.5), at(0.5, 150), at(1, 150)}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        reset();
        TempDir dir;
        dir.write("statue.ase", kStatue);
        for (const auto& events : row.frames) fake::frame(events);

        // The run gets no arguments, inside the folder that holds statue.ase.
        ArgsRun run = run_args(dir, {});

        EXPECT_EQ(0, run.status);
        // One expected camera placement per drawn frame, in order.
        EXPECT_EQ(row.placed, placements());
        EXPECT_FALSE(fake::ran_out());
    }
}

}  // namespace
