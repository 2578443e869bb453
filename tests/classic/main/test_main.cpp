// Unit tests of the viewer (main.cpp) against the recording SDL, SDL_image,
// GL and GLU fakes: mesh drawing, texture loading, window and projection, and
// SDL_main's start-up, frame loop and shut-down.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "main.h"
#include "statusLine.h"
#include "options.h"
#include "recorder.h"
#include "sceneView.h"

namespace {

namespace fs = std::filesystem;
using fake::call;

std::string lines(const std::vector<std::string>& calls) {
    std::string out;
    for (const std::string& c : calls) out += c + "\n";
    return out;
}

// A fresh folder under the system's temporary directory, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "viewer-test-XXXXXX").string();
        path_ = mkdtemp(&pattern[0]);
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    fs::path write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name, std::ios::binary) << text;
        return path_ / name;
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Runs in `dir` for the life of the object: the viewer opens ./statue.ase.
class WorkingDir {
public:
    explicit WorkingDir(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~WorkingDir() { fs::current_path(old_); }

private:
    fs::path old_;
};

// A mesh loaded from ASE text, its loader report swallowed.
std::unique_ptr<aseObject> load_mesh(const std::string& text) {
    TempDir dir;
    const fs::path file = dir.write("mesh.ase", text);
    CoutCapture quiet;
    return std::make_unique<aseObject>(file.string().c_str());
}

// Every test starts from a fresh process's globals and an empty fake.
// A display is named for every test (the fakes open nothing); the test of
// a run without one takes it away. Both variables come back as they were.
class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        for (auto& v : env_) {
            const char* now = std::getenv(v.name);
            v.had = now != nullptr;
            if (now) v.value = now;
        }
        setenv("DISPLAY", ":0", 1);
        unsetenv("SDL_VIDEODRIVER");
    }
    void TearDown() override {
        reset();
        for (const auto& v : env_) {
            if (v.had)
                setenv(v.name, v.value.c_str(), 1);
            else
                unsetenv(v.name);
        }
    }

    static void reset() {
        fake::reset();
        has_light = true;
        MODE_RENDU = 0;
        surface = nullptr;
        laseobject = nullptr;
        lasetexture = 0;
        sdlasetexture = nullptr;
    }

private:
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    Saved env_[2] = {{"DISPLAY", false, ""}, {"SDL_VIDEODRIVER", false, ""}};
};

// ---------------------------------------------------------------------------
// Mesh drawing

// The drawing fixture: every key k has its own position, normal and texture
// coordinate, all exact in binary so the record shows them as written.
std::string V(int k) { return call("glVertex3f", {10.0 * k + 1, 10.0 * k + 2, 10.0 * k + 3}); }
std::string N(int k) { return call("glNormal3f", {k + 0.5, -(k + 0.25), 0.125}); }
std::string T(int k) { return call("glTexCoord2f", {k + 0.75, 2.0 * k + 0.5}); }
const std::string kNoTexCoord = call("glTexCoord2f", {0, 0});  // the lookup's default record

// Normal then position of each corner key, as modes 1 and 2 send them.
std::vector<std::string> corners(std::initializer_list<int> keys) {
    std::vector<std::string> out;
    for (int k : keys) {
        out.push_back(N(k));
        out.push_back(V(k));
    }
    return out;
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const std::string kLightOn = call("glEnable", {GL_LIGHTING});
const std::string kLightOff = call("glDisable", {GL_LIGHTING});
const std::string kWhite = call("glColor3f", {1, 1, 1});
const std::string kEnd = call("glEnd");

struct DrawCase {
    const char* name;
    int mode;
    bool light;
    std::vector<std::pair<int, Face>> faces;  // key and face, in the order they are put in
    int tvertices;                             // texture vertices 0 .. tvertices-1
    std::vector<std::string> expected;
    int tvertices_after;
};

TEST_F(Viewer, DrawMeshInEachMode) {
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
        fake::reset();
        std::unique_ptr<aseObject> mesh = load_mesh("");
        for (int k = 0; k < 4; ++k) {
            mesh->add_vertex(10.0f * k + 1, 10.0f * k + 2, 10.0f * k + 3);
            mesh->add_nvertex(k + 0.5f, -(k + 0.25f), 0.125f);
        }
        for (int k = 0; k < row.tvertices; ++k) mesh->add_tvertex(k + 0.75f, 2.0f * k + 0.5f);
        mesh->add_tface(3, 3, 3);  // a decoy: the drawing must not read texture faces
        for (const auto& f : row.faces) mesh->faces[f.first] = f.second;
        laseobject = mesh.get();
        lasetexture = 7;
        has_light = row.light;

        drawGL_ase(row.mode);

        EXPECT_EQ(lines(row.expected), fake::log());
        EXPECT_EQ(row.tvertices_after, mesh->get_nb_tvertices());
        EXPECT_EQ(4, mesh->get_nb_vertices());
        EXPECT_EQ(4, mesh->get_nb_nvertices());
        laseobject = nullptr;
    }
}

TEST_F(Viewer, AxesAreThreeColouredUnitSegments) {
    drawGL_Repere();
    EXPECT_EQ(lines({call("glPushMatrix"), call("glBegin", {GL_LINES}), call("glColor4f", {1, 0, 0, 1}),
                     call("glVertex3f", {0, 0, 0}), call("glVertex3f", {1, 0, 0}), call("glColor4f", {0, 1, 0, 1}),
                     call("glVertex3f", {0, 0, 0}), call("glVertex3f", {0, 1, 0}), call("glColor4f", {0, 0, 1, 1}),
                     call("glVertex3f", {0, 0, 0}), call("glVertex3f", {0, 0, 1}), kEnd, call("glPopMatrix")}),
              fake::log());
}

// ---------------------------------------------------------------------------
// Texture loading

// 3 x 2 pixels: a 24-bit row is 9 bytes and pads to 12. Every channel is
// exact in 5-6-5 so the 16-bit image converts back to the same bytes.
const std::vector<fake::Rgb> kImage = {{0x08, 0x10, 0x18}, {0x20, 0x28, 0x30}, {0x38, 0x40, 0x48},
                                       {0x50, 0x58, 0x60}, {0x68, 0x70, 0x78}, {0xF8, 0xFC, 0x80}};

std::vector<std::string> texture_calls() {
    return {call("glGenTextures", {1}),
            call("glBindTexture", {GL_TEXTURE_2D, 1}),
            call("gluBuild2DMipmaps", {GL_TEXTURE_2D, 3, 3, 2, GL_RGB, GL_UNSIGNED_BYTE}),
            call("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, 9729}),
            call("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, 9985}),
            call("glTexEnvf", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, 8448})};
}

Material material_with_bitmap(const std::string& bitmap) {
    Material m;
    m.name = "stone";
    m.bitmap = bitmap;
    return m;
}

TEST_F(Viewer, TextureReachesOpenGlAsRgbRowsWhateverTheImageLayout) {
    // To 24-bit red, green, blue, rows padded to 4 bytes.
    const std::string convert = call("SDL_ConvertSurface", "decoded", {24, 0x0000FF, 0x00FF00, 0xFF0000, 0});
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
        fake::reset();
        lasetexture = 0;
        SDL_Surface* decoded = fake::make_surface("decoded", row.layout, 3, 2, kImage);
        const void* decoded_pixels = decoded->pixels;
        fake::script().image = decoded;

        CoutCapture out;
        InitTexture(material_with_bitmap("t.bmp"));

        EXPECT_EQ("Texture file: ./media/t.bmp\n OK\n\n", out.str());
        std::vector<std::string> expected = {call("IMG_Load", "./media/t.bmp")};
        if (row.converted) expected.push_back(convert);
        for (const std::string& c : texture_calls()) expected.push_back(c);
        if (row.converted) expected.push_back(call("SDL_FreeSurface", "rgb copy of decoded"));
        expected.push_back(call("SDL_FreeSurface", "decoded"));
        EXPECT_EQ(lines(expected), fake::log());

        ASSERT_EQ(1u, fake::uploads().size());
        const fake::Upload& up = fake::uploads()[0];
        EXPECT_TRUE(up.fits) << "OpenGL would read past the image";
        EXPECT_EQ(kImage, up.rgb());
        if (!row.converted) {
            EXPECT_EQ(decoded_pixels, up.data);
        }
        EXPECT_EQ(1u, lasetexture);
        EXPECT_EQ(0, fake::live_surfaces()) << "a surface was not freed";
    }
}

TEST_F(Viewer, TexturePathAndImagesThatDoNotLoad) {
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
            EXPECT_EQ(lines({call("IMG_Load", row.path), call("SDL_GetError")}), fake::log());
            EXPECT_TRUE(fake::freed().empty());
            EXPECT_EQ(0u, lasetexture);
        }
        ASSERT_EQ(1, fake::count("IMG_Load"));
        EXPECT_EQ(row.path, fake::calls_named("IMG_Load")[0].str);
        EXPECT_EQ(0, fake::live_surfaces());
    }
}

TEST_F(Viewer, TextureThatCannotBeConvertedIsFreedAndSkipped) {
    SDL_Surface* decoded = fake::make_surface("decoded", fake::Layout::Palette8, 3, 2, kImage);
    fake::script().image = decoded;
    fake::script().convert_fails = true;
    fake::script().error = "Out of memory";

    CoutCapture out;
    InitTexture(material_with_bitmap("t.bmp"));

    EXPECT_EQ("Texture file: ./media/t.bmp\nCouldn't convert texture ./media/t.bmp to RGB: Out of memory\n\n",
              out.str());
    EXPECT_EQ(lines({call("IMG_Load", "./media/t.bmp"),
                     call("SDL_ConvertSurface", "decoded", {24, 0x0000FF, 0x00FF00, 0xFF0000, 0}),
                     call("SDL_GetError"), call("SDL_FreeSurface", "decoded")}),
              fake::log());
    EXPECT_EQ(0u, lasetexture);
    EXPECT_EQ(0, fake::live_surfaces());
}

// ---------------------------------------------------------------------------
// Window and projection

const std::string kInit = call("SDL_Init", {0x20});
const std::string kInfo = call("SDL_GetVideoInfo");
const std::string kDoubleBuffer = call("SDL_GL_SetAttribute", {SDL_GL_DOUBLEBUFFER, 1});
const std::string kQuit = call("SDL_Quit");
std::string video_mode(Uint32 flags) { return call("SDL_SetVideoMode", {800, 600, 24, double(flags)}); }

TEST_F(Viewer, InitSdlFlagsAndFailures) {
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
        fake::script().info.hw_available = row.hw_available;
        fake::script().info.blit_hw = row.blit_hw;
        fake::script().video_mode = row.window;

        CoutCapture out;
        SDL_Surface* s = InitSDL();

        EXPECT_EQ(row.out, out.str());
        EXPECT_EQ(lines(row.calls), fake::log());
        EXPECT_EQ(row.window ? fake::window() : nullptr, s);
    }
}

const std::string kProjection = call("glMatrixMode", {GL_PROJECTION});
const std::string kModelView = call("glMatrixMode", {GL_MODELVIEW});
const std::string kIdentity = call("glLoadIdentity");
// 800 / 600 and 0.1 as single-precision values, widened to double.
const std::string kPerspective = call("gluPerspective", {45, 1.3333333730697632, 0.10000000149011612, 1000});

TEST_F(Viewer, RedimensionnerClampsToOnePixelAndLeavesModelView) {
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

TEST_F(Viewer, ViewPerspectiveAndViewOrthoResetBothMatrices) {
    ViewPerspective();
    EXPECT_EQ(lines({kProjection, kIdentity, kPerspective, kModelView, kIdentity}), fake::log());
    fake::reset();
    ViewOrtho();
    EXPECT_EQ(lines({kProjection, kIdentity, call("glOrtho", {0, 800, 600, 0, -1, 1}), kModelView, kIdentity}),
              fake::log());
}

// ---------------------------------------------------------------------------
// SDL_main: start-up, frame loop, shut-down

// One triangle facing +z after the reader's axis swap (file Y = -1 becomes
// z = 1): the geometry both statues below share.
const std::string kTriangle =
    "*MESH_NUMVERTEX 3\n"
    "*MESH_NUMFACES 1\n"
    "*MESH_VERTEX_LIST {\n"
    "*MESH_VERTEX 0 0.0 -1.0 0.0\n"
    "*MESH_VERTEX 1 1.0 -1.0 0.0\n"
    "*MESH_VERTEX 2 0.0 -1.0 1.0\n"
    "}\n"
    "*MESH_FACE_LIST {\n"
    "*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_MTLID 0\n"
    "}\n";

// The triangle with a tiled texture: U tiling 2.
const std::string kStatue =
    "*MATERIAL_LIST {\n"
    "*MATERIAL 0 {\n"
    "*MATERIAL_NAME \"stone\"\n"
    "*MAP_DIFFUSE {\n"
    "*BITMAP \"stone.bmp\"\n"
    "*UVW_U_TILING 2.0\n"
    "*UVW_V_TILING 1.0\n"
    "}\n"
    "}\n"
    "}\n"
    "*GEOMOBJECT {\n"
    "*MESH {\n" +
    kTriangle +
    "*MESH_NUMTVERTEX 3\n"
    "*MESH_TVERTLIST {\n"
    "*MESH_TVERT 0 0.0 0.0 0.0\n"
    "*MESH_TVERT 1 1.0 0.0 0.0\n"
    "*MESH_TVERT 2 0.0 1.0 0.0\n"
    "}\n"
    "*MESH_TFACELIST {\n"
    "*MESH_TFACE 0 0 1 2\n"
    "}\n"
    "}\n"
    "*MATERIAL_REF 0\n"
    "}\n";

// No material block and no texture vertices.
const std::string kPlainStatue = "*GEOMOBJECT {\n*MESH {\n" + kTriangle + "}\n}\n";

struct MainRun {
    int status;
    std::string out;
    std::string loader_report;  // what the model's own loading printed
};

// Runs SDL_main in a fresh folder holding statue.ase. The events and ticks
// must be scripted beforehand; a 2 x 2 RGB image is decoded unless the test
// scripted its own answer.
MainRun run_main(const std::string& statue = kStatue, bool image = true) {
    if (image && fake::script().image == nullptr)
        fake::script().image = fake::make_surface("stone", fake::Layout::RGB24, 2, 2, {kImage.begin(), kImage.begin() + 4});
    TempDir dir;
    dir.write("statue.ase", statue);
    WorkingDir in(dir.path());
    MainRun run;
    {
        CoutCapture quiet;
        aseObject("./statue.ase");
        run.loader_report = quiet.str();
    }
    char arg0[] = "aseviewer";
    char* argv[] = {arg0, nullptr};
    CoutCapture out;
    run.status = SDL_main(1, argv);
    run.out = out.str();
    return run;
}

std::string stone_start_up(const std::string& loader_report) {
    return "Filename: ./statue.ase\n" + loader_report +
           "** Textures loading\nNb Materials: 1\nHasTexture ? YES\nMaterial Name: stone\n"
           "Texture file: ./media/stone.bmp\n OK\n\n";
}

TEST_F(Viewer, MainReportsTheModelAndItsTexture) {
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
        fake::script().error = "Is a directory";
        fake::frame({fake::key_down(SDLK_ESCAPE)});
        MainRun run = run_main(kPlainStatue, false);
        EXPECT_EQ(0, run.status);
        EXPECT_EQ("Filename: ./statue.ase\n" + run.loader_report +
                      "** Textures loading\nNb Materials: 1\nHasTexture ? NO\nMaterial Name: \n"
                      "Texture file: ./media/\nCouldn't load texture ./media/: Is a directory\n\n",
                  run.out);
        ASSERT_EQ(1, fake::count("glBindTexture"));  // the frame's, with no texture
        EXPECT_EQ(call("glBindTexture", {GL_TEXTURE_2D, 0}), fake::calls_named("glBindTexture")[0].text());
    }
}

TEST_F(Viewer, MainCallsInOrderFromEntryToExit) {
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
    EXPECT_EQ(fake::window(), surface);
    EXPECT_EQ(0, fake::live_surfaces());
    EXPECT_FALSE(fake::ran_out());
}

TEST_F(Viewer, MainWithoutAWindowStopsBeforeAnyOpenGlCall) {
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

TEST_F(Viewer, MainGoesOnAfterTheOtherWindowFailures) {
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

// Each frame as "<mode><L or ->": the render mode its drawing shows and
// whether lighting was switched on for it.
std::string frames_drawn() {
    std::string out;
    std::string mode = "?";
    bool lit = false, white = false;
    for (const fake::Call& c : fake::calls()) {
        if (c.name == "glClear") mode = "?", lit = false, white = false;
        if (c.name == "glColor3f") white = true;
        if (c.name == "glEnable" && c.args[0] == GL_LIGHTING) lit = true;
        if (c.name == "glBegin") mode = c.args[0] == GL_LINES ? "1" : white ? "2" : "0";
        if (c.name == "SDL_GL_SwapBuffers") out += (out.empty() ? "" : " ") + mode + (lit ? "L" : "-");
    }
    return out;
}

TEST_F(Viewer, MainKeysAndCloseRequest) {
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
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        reset();
        for (const auto& events : row.frames) fake::frame(events);
        MainRun run = run_main();
        EXPECT_EQ(0, run.status);
        EXPECT_EQ(row.drawn, frames_drawn());
        EXPECT_FALSE(fake::ran_out()) << "the loop outlived its script";
        EXPECT_EQ(kQuit, fake::calls().back().text());
    }
}

TEST_F(Viewer, MainTurnsHalfADegreeAFrame) {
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

TEST_F(Viewer, MainFrameRateReport) {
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
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        reset();
        fake::ticks(row.ticks);
        fake::idle_frames(row.frames - 1);
        fake::frame({fake::key_down(SDLK_ESCAPE)});
        MainRun run = run_main();
        EXPECT_EQ(stone_start_up(run.loader_report) + row.report, run.out);
        EXPECT_EQ(row.reads, fake::count("SDL_GetTicks"));
    }
}

// ---------------------------------------------------------------------------
// SDL_main with a command line: aseviewer [OPTIONS] [MODEL]

// Redirects std::cerr into a string for the life of the object.
class CerrCapture {
public:
    CerrCapture() : old_(std::cerr.rdbuf(buf_.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(old_); }
    CerrCapture(const CerrCapture&) = delete;
    CerrCapture& operator=(const CerrCapture&) = delete;
    std::string str() const { return buf_.str(); }

private:
    std::ostringstream buf_;
    std::streambuf* old_;
};

struct ArgsRun {
    int status;
    std::string out, err;
};

// Runs SDL_main with `args` in `dir` (events and ticks scripted beforehand);
// a 2 x 2 image is decoded unless the test scripted its own answer.
ArgsRun run_args(const TempDir& dir, const std::vector<std::string>& args) {
    if (fake::script().image == nullptr)
        fake::script().image = fake::make_surface("stone", fake::Layout::RGB24, 2, 2, {kImage.begin(), kImage.begin() + 4});
    WorkingDir in(dir.path());
    std::vector<std::string> owned = {"aseviewer"};
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : owned) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    ArgsRun run;
    CoutCapture out;
    CerrCapture err;
    run.status = SDL_main(static_cast<int>(owned.size()), argv.data());
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Where each frame puts the model: its translations, turns and scales, one
// string a frame.
std::vector<std::string> placements() {
    std::vector<std::string> out;
    for (const fake::Call& c : fake::calls()) {
        if (c.name == "glClear") out.emplace_back();
        if (!out.empty() && (c.name == "glTranslatef" || c.name == "glRotatef" || c.name == "glScalef"))
            out.back() += (out.back().empty() ? "" : " ") + c.text();
    }
    return out;
}

void make_dirs(const TempDir& dir, const std::string& sub) { fs::create_directories(dir.path() / sub); }

// Whether GL_TEXTURE_2D is on when the first frame's faces begin, from the
// calls alone (start-up switches it on).
bool textured_at_first_begin() {
    bool on = false;
    for (const fake::Call& c : fake::calls()) {
        if (c.name == "glBegin") return on;
        if ((c.name == "glEnable" || c.name == "glDisable") && c.args[0] == GL_TEXTURE_2D) on = c.name == "glEnable";
    }
    return on;
}

TEST_F(Viewer, MainCommandLineStartState) {
    // A named model's window may be resized; the run without arguments keeps its flags.
    const Uint32 kResizable = 0x20000007 | SDL_RESIZABLE;
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> files;  // made beside the model; "statue.ase" is always there
        std::string filename;            // the Filename: line
        std::string texture;             // what IMG_Load is given
        std::string video_mode;
        std::string viewport;
        double aspect;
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
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        reset();
        TempDir dir;
        dir.write("statue.ase", kStatue);
        make_dirs(dir, "sub/media");
        make_dirs(dir, "media");
        dir.write("sub/m.ase", kStatue);
        for (const std::string& f : row.files) dir.write("sub/" + f, "not read: IMG_Load is a fake");
        fake::frame({fake::key_down(SDLK_ESCAPE)});

        ArgsRun run = run_args(dir, row.args);

        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_EQ(0u, run.out.find("Filename: " + row.filename + "\n")) << run.out;
        if (row.texture.empty()) {
            // A model's bitmap found nowhere is not loaded: one line says where it was looked for.
            EXPECT_EQ(0, fake::count("IMG_Load"));
            EXPECT_EQ(0u, run.err.find("aseviewer: texture \"stone.bmp\" not found; looked for ")) << run.err;
            EXPECT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n'));
        } else {
            EXPECT_EQ("", run.err);
            EXPECT_NE(std::string::npos, run.out.find("\nTexture file: " + row.texture + "\n")) << run.out;
            ASSERT_EQ(1, fake::count("IMG_Load"));
            EXPECT_EQ(row.texture, fake::calls_named("IMG_Load")[0].str);
        }
        EXPECT_EQ(row.video_mode + "\n", fake::log("SDL_SetVideoMode"));
        EXPECT_EQ(row.viewport + "\n", fake::log("glViewport"));
        const auto perspectives = fake::calls_named("gluPerspective");
        ASSERT_EQ(2u, perspectives.size());
        for (const fake::Call& c : perspectives) EXPECT_EQ(row.aspect, c.args[1]);
        EXPECT_EQ(row.drawn, frames_drawn());
        EXPECT_EQ(row.drawn[0] == '0', textured_at_first_begin()) << "only the textured mode draws with texturing";
        EXPECT_EQ(row.framed ? 1 : 0, fake::count("glScalef"));
    }
}

TEST_F(Viewer, MainStopsBeforeAnyCallOnABadStart) {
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
         "aseviewer: --output: the picture is a PNG, its name must end in .png: shot.jpg\n"},
        {"unknown option", {"--bogus"}, 2, "", "aseviewer: unknown option --bogus\n"},
        {"malformed value", {"--size", "800by600"}, 2, "",
         "aseviewer: --size: not WxH with sides from 1 to 16384: 800by600\n"},
        {"missing value", {"--output"}, 2, "", "aseviewer: --output needs a file name\n"},
        {"missing model", {"none.ase"}, 2, "", "aseviewer: cannot open none.ase: No such file or directory\n"},
        {"a folder with no model", {"media"}, 2, "", "aseviewer: cannot open media: a folder with no .ase file\n"},
        {"a model in a missing folder", {"--no-fit", "nowhere/m.ase"}, 2, "",
         "aseviewer: cannot open nowhere/m.ase: No such file or directory\n"},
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
        EXPECT_EQ(row.err, run.err.substr(0, run.err.find('\n') + 1));
        // Bad arguments show the usage; a model that cannot be opened says only why.
        const bool usage = row.err.find("cannot open") == std::string::npos && !row.err.empty();
        EXPECT_EQ(usage ? row.err + usage_text() : row.err, run.err);
        EXPECT_EQ("", fake::log()) << "no window, no SDL, no OpenGL";
        EXPECT_EQ(nullptr, laseobject);
    }
}

// Given arguments, a run with no display to open a window on stops before
// SDL with a hint, and a window that does not open says SDL's reason. The
// default run goes to SDL whatever the environment, as it always has.
TEST_F(Viewer, MainWithoutADisplayOrAWindow) {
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
        fake::script().video_mode = row.window;
        fake::script().error = "No available video device";
        fake::frame({fake::key_down(SDLK_ESCAPE)});

        ArgsRun run = run_args(dir, row.args);

        EXPECT_EQ(row.status, run.status);
        EXPECT_EQ(row.out, run.out);
        EXPECT_EQ(row.err, run.err);
        EXPECT_EQ(row.sdl, fake::count("SDL_Init") > 0);
        EXPECT_EQ("", fake::log("gl"));
        EXPECT_EQ(nullptr, laseobject);
    }
}

// The shared triangle: corners (0, 0, 1), (1, 0, 1), (0, 1, 1) after the
// reader's axis swap. Its box is centred on (0.5, 0.5, 1) with a sphere of
// radius sqrt(2) / 2, scaled to 0.7 * 15 * sin(22.5 degrees).
const float kTriangleScale = static_cast<float>(0.7 * 15 * 0.38268343236508977 / (std::sqrt(2.0) / 2));
const std::string kFraming = call("glScalef", {kTriangleScale, kTriangleScale, kTriangleScale}) + " " +
                             call("glTranslatef", {-0.5, -0.5, -1});
// Named on the command line, a model is a scene, lit from the camera, and
// fills 0.9 of the view.
const float kSceneScale = static_cast<float>(0.9 * 15 * 0.38268343236508977 / (std::sqrt(2.0) / 2));
const std::string kSceneFraming = call("glScalef", {kSceneScale, kSceneScale, kSceneScale}) + " " +
                                  call("glTranslatef", {-0.5, -0.5, -1});

// The texture kStatue names, where a model in the working folder finds it.
void give_texture(const TempDir& dir) {
    fs::create_directories(dir.path() / "media");
    dir.write("media/stone.bmp", "not read: IMG_Load is a fake");
}

// All three corners at one point: nothing to frame.
const std::string kPointStatue =
    "*GEOMOBJECT {\n*MESH {\n*MESH_NUMVERTEX 1\n*MESH_NUMFACES 1\n*MESH_VERTEX_LIST {\n"
    "*MESH_VERTEX 0 2.0 3.0 4.0\n}\n*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 0 C: 0\n}\n}\n}\n";

std::string at(double yaw, double distance = 15) {
    return call("glTranslatef", {0, 0, -distance}) + " " + call("glRotatef", {yaw, 0, 1, 0});
}

TEST_F(Viewer, MainFramingAndTheFKey) {
    const SDL_Event F = fake::key_down(SDLK_f), Esc = fake::key_down(SDLK_ESCAPE);
    const struct {
        const char* name;
        std::string statue;
        std::vector<std::string> args;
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
        for (const auto& events : row.frames) fake::frame(events);

        ArgsRun run = run_args(dir, row.args);

        EXPECT_EQ(0, run.status);
        EXPECT_EQ(row.placed, placements());
        EXPECT_EQ(row.err, run.err);
        EXPECT_FALSE(fake::ran_out());
    }
}

SDL_Event mouse_button(Uint8 type, Uint8 button) {
    SDL_Event e = fake::event_of_type(type);
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event mouse_motion(Sint16 xrel, Sint16 yrel) {
    SDL_Event e = fake::event_of_type(SDL_MOUSEMOTION);
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
}

std::string tilted(double pitch, double yaw, double distance = 15) {
    return call("glTranslatef", {0, 0, -distance}) + " " + call("glRotatef", {pitch, 1, 0, 0}) + " " +
           call("glRotatef", {yaw, 0, 1, 0});
}

TEST_F(Viewer, MainMouseAndSpace) {
    const SDL_Event Space = fake::key_down(SDLK_SPACE), Esc = fake::key_down(SDLK_ESCAPE);
    const SDL_Event press = mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    const SDL_Event release = mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    // SDL 1.2 sends a wheel notch as a press and a release of a button.
    const std::vector<SDL_Event> wheel_up = {mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP),
                                             mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_WHEELUP)};
    const std::vector<SDL_Event> wheel_down = {mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELDOWN),
                                               mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_WHEELDOWN)};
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

        ArgsRun run = run_args(dir, {});

        EXPECT_EQ(0, run.status);
        EXPECT_EQ(row.placed, placements());
        EXPECT_FALSE(fake::ran_out());
    }
}

// A PNG's size and rows, top row first, 3 bytes a pixel.
struct Png {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

Png read_png(const fs::path& path) {
    Png d;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) return d;
    image.format = PNG_FORMAT_RGB;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    d.ok = png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr) != 0;
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    return d;
}

// As frames_drawn, for the one frame --output reads back instead of swapping.
std::string frame_read_back() {
    std::string mode = "?";
    bool lit = false, white = false;
    for (const fake::Call& c : fake::calls()) {
        if (c.name == "glColor3f") white = true;
        if (c.name == "glEnable" && c.args[0] == GL_LIGHTING) lit = true;
        if (c.name == "glBegin") mode = c.args[0] == GL_LINES ? "1" : white ? "2" : "0";
        if (c.name == "glReadPixels") return mode + (lit ? "L" : "-");
    }
    return "no read-back";
}

TEST_F(Viewer, MainOutputDrawsOneFrameAndWritesIt) {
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
        EXPECT_EQ(call("glReadPixels", {0, 0, double(row.w), double(row.h), GL_RGB, GL_UNSIGNED_BYTE}) + "\n" +
                      call("SDL_Quit") + "\n",
                  fake::log("glReadPixels") + fake::log("SDL_Quit"));
        EXPECT_EQ(kQuit, fake::calls().back().text());

        const Png png = read_png(dir.path() / "shot.png");
        ASSERT_TRUE(png.ok);
        ASSERT_EQ(row.w, png.width);
        ASSERT_EQ(row.h, png.height);
        // The fake's pixel (x, y from the bottom) is (x, y, 0x80): the top row is the last one read.
        for (int top : {0, row.h - 1})
            for (int x : {0, row.w - 1}) {
                const unsigned char* p = &png.rgb[3 * (static_cast<size_t>(top) * row.w + x)];
                const fake::Rgb want = fake::read_back_pixel(x, row.h - 1 - top);
                EXPECT_EQ(want.r, p[0]);
                EXPECT_EQ(want.g, p[1]);
                EXPECT_EQ(want.b, p[2]);
            }
    }
}

TEST_F(Viewer, MainOutputThatCannotBeWritten) {
    TempDir dir;
    dir.write("statue.ase", kStatue);
    ArgsRun run = run_args(dir, {"--output", "missing/shot.png"});
    EXPECT_EQ(3, run.status);
    EXPECT_EQ("aseviewer: cannot write missing/shot.png: No such file or directory\n", run.err);
    EXPECT_EQ(std::string::npos, run.out.find("Picture:"));
    EXPECT_EQ(1, fake::count("glReadPixels"));
    EXPECT_EQ(kQuit, fake::calls().back().text());
    EXPECT_EQ(0, fake::live_surfaces());
}

// ---------------------------------------------------------------------------
// Whole scenes: a model named on the command line

// Two slots of one triangle each: a textured one (texture 5) and one in a
// colour. Corner i has position (i, 10 + i, 20 + i), normal (0, 0, 1 + i)
// and texture coordinate (i / 2, 1 - i / 4): exact in binary.
SceneView two_slot_view() {
    SceneView view;
    SceneMesh& m = view.mesh;
    for (int i = 0; i < 6; ++i) {
        m.positions.insert(m.positions.end(), {float(i), 10.0f + i, 20.0f + i});
        m.normals.insert(m.normals.end(), {0.0f, 0.0f, 1.0f + i});
        m.texcoords.insert(m.texcoords.end(), {i / 2.0f, 1.0f - i / 4.0f});
    }
    MeshSlot textured;
    textured.bitmap = "stone.bmp";
    textured.first = 0;
    textured.count = 3;
    MeshSlot coloured;
    coloured.colour[0] = 0.5f, coloured.colour[1] = 0.25f, coloured.colour[2] = 1.0f;
    coloured.first = 3;
    coloured.count = 3;
    MeshSlot empty;  // no corners: nothing of it reaches OpenGL
    empty.first = 6;
    m.slots = {textured, coloured, empty};
    view.textures = {5, 0, 0};
    return view;
}

std::string SV(int i) { return call("glVertex3f", {double(i), 10.0 + i, 20.0 + i}); }
std::string SN(int i) { return call("glNormal3f", {0, 0, 1.0 + i}); }
std::string ST(int i) { return call("glTexCoord2f", {i / 2.0, 1 - i / 4.0}); }

TEST_F(Viewer, DrawSceneSlotBySlot) {
    const std::string tex_on = call("glEnable", {GL_TEXTURE_2D}), tex_off = call("glDisable", {GL_TEXTURE_2D});
    const std::string track = call("glColorMaterial", {GL_FRONT_AND_BACK, GL_DIFFUSE});
    const std::string track_on = call("glEnable", {GL_COLOR_MATERIAL});
    const std::string track_off = call("glDisable", {GL_COLOR_MATERIAL});
    const float lit_white = 0.8f;  // OpenGL's default diffuse, as the default run lights its model
    const std::string coloured = call("glColor4f", {0.5, 0.25, 1, 1});
    const struct {
        const char* name;
        int mode;
        bool light;
        std::vector<std::string> expected;
    } cases[] = {
        {"textured, lit: the material follows each slot's colour, then gets its default back", 0, true,
         {kLightOn, tex_on, track, track_on,
          call("glBindTexture", {GL_TEXTURE_2D, 5}), call("glColor4f", {lit_white, lit_white, lit_white, 1}),
          call("glBegin", {GL_TRIANGLES}), SN(0), ST(0), SV(0), SN(1), ST(1), SV(1), SN(2), ST(2), SV(2), kEnd,
          // Texture 0 holds no image: the colour slot draws untextured, with no coordinates.
          call("glBindTexture", {GL_TEXTURE_2D, 0}), coloured,
          call("glBegin", {GL_TRIANGLES}), SN(3), SV(3), SN(4), SV(4), SN(5), SV(5), kEnd,
          call("glColor4f", {lit_white, lit_white, lit_white, 1}), track_off, tex_off, kLightOff}},
        {"textured, unlit: the texture as it is, the colour as it is", 0, false,
         {tex_on, call("glBindTexture", {GL_TEXTURE_2D, 5}), call("glColor4f", {1, 1, 1, 1}),
          call("glBegin", {GL_TRIANGLES}), SN(0), ST(0), SV(0), SN(1), ST(1), SV(1), SN(2), ST(2), SV(2), kEnd,
          call("glBindTexture", {GL_TEXTURE_2D, 0}), coloured,
          call("glBegin", {GL_TRIANGLES}), SN(3), SV(3), SN(4), SV(4), SN(5), SV(5), kEnd, tex_off}},
        {"wireframe: white segments a-b, b-c, c-a of every triangle, slot by slot", 1, false,
         {kWhite, call("glBegin", {GL_LINES}), SN(0), SV(0), SN(1), SV(1), SN(1), SV(1), SN(2), SV(2), SN(2), SV(2),
          SN(0), SV(0), kEnd, call("glBegin", {GL_LINES}), SN(3), SV(3), SN(4), SV(4), SN(4), SV(4), SN(5), SV(5),
          SN(5), SV(5), SN(3), SV(3), kEnd}},
        {"plain white, lit: no texture, no colour of the scene's", 2, true,
         {kLightOn, kWhite, call("glBegin", {GL_TRIANGLES}), SN(0), SV(0), SN(1), SV(1), SN(2), SV(2), kEnd,
          call("glBegin", {GL_TRIANGLES}), SN(3), SV(3), SN(4), SV(4), SN(5), SV(5), kEnd, kLightOff}},
        {"an unknown mode draws nothing and only switches the light", 3, true, {kLightOn, kLightOff}},
    };
    const SceneView view = two_slot_view();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        fake::reset();
        has_light = !row.light;  // the parameter decides, not the global
        drawGL_scene(view, row.mode, row.light);
        EXPECT_EQ(lines(row.expected), fake::log());
    }
}

// A see-through slot is drawn after every opaque one, blended, without
// writing depth, whatever its place among the slots; a slot with vertex
// colours gives each corner its colour (modulating the texture), and the
// slot's own colour to a corner without one.
TEST_F(Viewer, DrawSceneSeeThroughLastAndVertexColours) {
    SceneView view = two_slot_view();
    SceneMesh& m = view.mesh;
    m.slots[0].opacity = 0.25f;  // the textured slot, first in the list
    m.slots[1].vertex_colours = true;
    m.colours.assign(4 * 6, 0.0f);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    std::copy(red, red + 4, &m.colours[4 * 3]);
    std::copy(green, green + 4, &m.colours[4 * 5]);  // corner 4 has none

    fake::reset();
    drawGL_scene(view, 0, false);
    EXPECT_EQ(lines({call("glEnable", {GL_TEXTURE_2D}),
                     // Opaque first: the coloured slot, a colour per corner.
                     call("glBindTexture", {GL_TEXTURE_2D, 0}), call("glColor4f", {0.5, 0.25, 1, 1}),
                     call("glBegin", {GL_TRIANGLES}), call("glColor4f", {1, 0, 0, 1}), SN(3), SV(3),
                     call("glColor4f", {0.5, 0.25, 1, 1}), SN(4), SV(4), call("glColor4f", {0, 1, 0, 1}), SN(5),
                     SV(5), kEnd,
                     // Then the see-through one, blended over them.
                     call("glEnable", {GL_BLEND}), call("glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}),
                     call("glDepthMask", {0}), call("glBindTexture", {GL_TEXTURE_2D, 5}),
                     call("glColor4f", {1, 1, 1, 0.25}), call("glBegin", {GL_TRIANGLES}), SN(0), ST(0), SV(0), SN(1),
                     ST(1), SV(1), SN(2), ST(2), SV(2), kEnd, call("glDepthMask", {1}), call("glDisable", {GL_BLEND}),
                     call("glDisable", {GL_TEXTURE_2D})}),
              fake::log());

    // The other modes draw every slot white and opaque, in order.
    fake::reset();
    drawGL_scene(view, 2, false);
    EXPECT_EQ(lines({kWhite, call("glBegin", {GL_TRIANGLES}), SN(0), SV(0), SN(1), SV(1), SN(2), SV(2), kEnd,
                     call("glBegin", {GL_TRIANGLES}), SN(3), SV(3), SN(4), SV(4), SN(5), SV(5), kEnd}),
              fake::log());
}

// An indexed mesh sends each corner's values as the mesh of a vertex per
// corner does, in every mode: here its six vertices stored backwards.
TEST_F(Viewer, DrawSceneIndexedAsEveryCorner) {
    SceneView flat = two_slot_view();
    flat.mesh.slots[0].opacity = 0.25f;
    flat.mesh.slots[1].vertex_colours = true;
    flat.mesh.colours.assign(4 * 6, 0.0f);
    for (int i = 3; i < 6; i += 2) flat.mesh.colours[4 * i + i % 3] = flat.mesh.colours[4 * i + 3] = 1.0f;
    SceneView indexed = flat;
    SceneMesh& m = indexed.mesh;
    auto backwards = [](std::vector<float>& values, size_t n) {
        std::vector<float> out;
        for (size_t v = 0; v < 6; ++v) out.insert(out.end(), &values[n * (5 - v)], &values[n * (5 - v)] + n);
        values = out;
    };
    backwards(m.positions, 3), backwards(m.normals, 3), backwards(m.texcoords, 2), backwards(m.colours, 4);
    m.indices = {5, 4, 3, 2, 1, 0};
    for (int mode = 0; mode < 3; ++mode)
        for (bool lit : {false, true}) {
            SCOPED_TRACE(std::to_string(mode) + (lit ? ", lit" : ""));
            fake::reset();
            drawGL_scene(flat, mode, lit);
            const std::string expected = fake::log();
            fake::reset();
            drawGL_scene(indexed, mode, lit);
            EXPECT_EQ(expected, fake::log());
        }
}

// The file's colour vertices reach the mesh through the colour faces; the
// transparency becomes the slot's opacity.
TEST_F(Viewer, SceneMeshColoursAndOpacityFromAFile) {
    TempDir dir;
    const fs::path path = dir.write(
        "c.ase",
        "*MATERIAL_LIST { *MATERIAL_COUNT 1 *MATERIAL 0 { *MATERIAL_NAME \"Glass\" *MATERIAL_TRANSPARENCY 0.75 } }\n"
        "*GEOMOBJECT { *MESH { *MESH_NUMVERTEX 3 *MESH_NUMFACES 1\n"
        "*MESH_VERTEX_LIST { *MESH_VERTEX 0 0 0 0 *MESH_VERTEX 1 1 0 0 *MESH_VERTEX 2 0 0 1 }\n"
        "*MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: 1 C: 2 }\n"
        "*MESH_NUMCVERTEX 2 *MESH_CVERTLIST { *MESH_VERTCOL 0 1.0 0.0 0.0 *MESH_VERTCOL 1 0.0 0.5 1.0 }\n"
        "*MESH_NUMCVFACES 1 *MESH_CFACELIST { *MESH_CFACE 0 1 0 1 } } *MATERIAL_REF 0 }\n");
    const Scene scene = read_scene(path.c_str());
    EXPECT_TRUE(scene.warnings.empty()) << scene.warnings[0];
    const SceneMesh mesh = build_scene_mesh(scene);
    ASSERT_EQ(1u, mesh.slots.size());
    EXPECT_FLOAT_EQ(0.25f, mesh.slots[0].opacity);
    EXPECT_TRUE(mesh.slots[0].vertex_colours);
    EXPECT_EQ((std::vector<float>{0, 0.5f, 1, 1, 1, 0, 0, 1, 0, 0.5f, 1, 1}), mesh.colours);
}

// One triangle per object, object k moved k units along x.
std::string scene_object(int k, const std::string& material_ref) {
    const std::string x0 = std::to_string(k), x1 = std::to_string(k + 1);
    return "*GEOMOBJECT {\n*NODE_NAME \"object " + std::to_string(k) + "\"\n*MESH {\n*MESH_NUMVERTEX 3\n"
           "*MESH_NUMFACES 1\n*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 " + x0 + " -1.0 0.0\n*MESH_VERTEX 1 " + x1 +
           " -1.0 0.0\n*MESH_VERTEX 2 " + x0 + " -1.0 1.0\n}\n*MESH_FACE_LIST {\n"
           "*MESH_FACE 0: A: 0 B: 1 C: 2 *MESH_SMOOTHING 1 *MESH_MTLID 0\n}\n"
           "*MESH_NUMTVERTEX 3\n*MESH_TVERTLIST {\n*MESH_TVERT 0 0.0 0.0 0.0\n*MESH_TVERT 1 1.0 0.0 0.0\n"
           "*MESH_TVERT 2 0.0 1.0 0.0\n}\n*MESH_NUMTVFACES 1\n*MESH_TFACELIST {\n*MESH_TFACE 0 0 1 2\n}\n}\n" +
           material_ref + "*WIREFRAME_COLOR 0.0 0.0 1.0\n}\n";
}

std::string scene_material(int k, const std::string& bitmap) {
    return "*MATERIAL " + std::to_string(k) + " {\n*MATERIAL_NAME \"m" + std::to_string(k) +
           "\"\n*MATERIAL_DIFFUSE 0.5 0.25 1.0\n*MAP_DIFFUSE {\n*BITMAP \"" + bitmap + "\"\n}\n}\n";
}

// Five objects: the exact reader's texture, a second one, one bitmap that
// does not load named by two materials, and an object with no material.
const std::string kScene = "*MATERIAL_LIST {\n*MATERIAL_COUNT 4\n" + scene_material(0, "stone.bmp") +
                           scene_material(1, "other.bmp") + scene_material(2, "missing.bmp") +
                           scene_material(3, "missing.bmp") + "}\n" + scene_object(0, "*MATERIAL_REF 0\n") +
                           scene_object(1, "*MATERIAL_REF 1\n") + scene_object(2, "*MATERIAL_REF 2\n") +
                           scene_object(3, "*MATERIAL_REF 3\n") + scene_object(4, "");

// kScene's images, each decoded once: the fake frees what the viewer frees.
// Their files are there, missing.bmp too: it is the one that does not decode.
void script_scene_images(const TempDir& dir) {
    fs::create_directories(dir.path() / "media");
    for (const char* name : {"stone.bmp", "other.bmp", "missing.bmp"})
        dir.write(std::string("media/") + name, "not read: IMG_Load is a fake");
    fake::script().images["./media/stone.bmp"] =
        fake::make_surface("stone", fake::Layout::RGB24, 2, 2, {kImage.begin(), kImage.begin() + 4});
    fake::script().images["./media/other.bmp"] =
        fake::make_surface("other", fake::Layout::BGR24, 2, 2, {kImage.begin(), kImage.begin() + 4});
    fake::script().images["./media/missing.bmp"] = nullptr;
}

// The first frame's texture binds and colours, in order.
std::string first_frame_looks() {
    std::string out;
    bool in_frame = false;
    for (const fake::Call& c : fake::calls()) {
        if (c.name == "glClear") in_frame = true;
        if (!in_frame) continue;
        if (c.name == "glBindTexture" || c.name == "glColor4f" || c.name == "glColor3f" || c.name == "glBegin")
            out += c.text() + "\n";
        if (c.name == "SDL_GL_SwapBuffers" || c.name == "glReadPixels") break;
    }
    return out;
}

TEST_F(Viewer, MainDrawsTheWholeSceneOfAModel) {
    const std::string stone = call("glBindTexture", {GL_TEXTURE_2D, 1});
    const std::string& first_texture = stone;  // the first texture loaded, whichever it is
    const std::string other = call("glBindTexture", {GL_TEXTURE_2D, 2});
    const std::string none = call("glBindTexture", {GL_TEXTURE_2D, 0});
    const std::string lit_white = call("glColor4f", {0.8f, 0.8f, 0.8f, 1});
    const std::string purple = call("glColor4f", {0.5, 0.25, 1, 1});
    const std::string blue = call("glColor4f", {0, 0, 1, 1});
    const std::string triangles = call("glBegin", {GL_TRIANGLES});
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string loads;   // IMG_Load's paths, one a line
        std::string report;  // the scene's part of the report
        std::string looks;   // the first frame's binds, colours and primitives
    } cases[] = {
        {"every object; each bitmap loaded once, a missing one said once", {"statue.ase", "--output", "s.png"},
         "./media/stone.bmp\n./media/other.bmp\n./media/missing.bmp\n",
         "Scene: 5 of 5 objects, 5 faces, 5 materials and colours\n"
         "Texture file: ./media/stone.bmp\n OK\n\n"
         "Texture file: ./media/other.bmp\n OK\n\n"
         "Texture file: ./media/missing.bmp\nCouldn't load texture ./media/missing.bmp: fake error\n\n",
         lines({stone, lit_white, triangles, other, lit_white, triangles, none, purple, triangles, none, purple,
                triangles, none, blue, triangles, lit_white})},
        {"--object 2: that object's slot alone", {"statue.ase", "--object", "2", "--output", "s.png"},
         "./media/other.bmp\n",
         "Scene: 1 of 5 objects, 1 faces, 1 materials and colours\nTexture file: ./media/other.bmp\n OK\n\n",
         lines({first_texture, lit_white, triangles, lit_white})},
        {"--object 5: the object with no material, in its wireframe colour", {"statue.ase", "--object", "5", "--output", "s.png"},
         "", "Scene: 1 of 5 objects, 1 faces, 1 materials and colours\n",
         lines({none, blue, triangles, lit_white})},
        {"wireframe: white lines, no texture at all", {"statue.ase", "--mode", "wireframe", "--output", "s.png"},
         "./media/stone.bmp\n./media/other.bmp\n./media/missing.bmp\n", "",
         lines({call("glColor3f", {1, 1, 1}), call("glBegin", {GL_LINES}), call("glBegin", {GL_LINES}),
                call("glBegin", {GL_LINES}), call("glBegin", {GL_LINES}), call("glBegin", {GL_LINES})})},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        reset();
        TempDir dir;
        dir.write("statue.ase", kScene);
        script_scene_images(dir);

        ArgsRun run = run_args(dir, row.args);

        EXPECT_EQ(0, run.status) << run.err;
        std::string loads;
        for (const fake::Call& c : fake::calls_named("IMG_Load")) loads += c.str + "\n";
        EXPECT_EQ(row.loads, loads);
        // The exact reader's report comes first, as without a scene.
        EXPECT_EQ(0u, run.out.find("Filename: statue.ase\n"));
        const size_t scene_at = run.out.find("Scene: ");
        ASSERT_NE(std::string::npos, scene_at) << run.out;
        // Named on the command line, the model's textures are the scene's: its
        // report line comes before them.
        EXPECT_GT(run.out.find("Texture file: "), scene_at);
        if (!row.report.empty()) {
            EXPECT_EQ(row.report, run.out.substr(scene_at, row.report.size()));
        }
        EXPECT_EQ(row.looks, first_frame_looks());
    }
}

TEST_F(Viewer, MainRefusesAnObjectTheSceneLacks) {
    TempDir dir;
    dir.write("statue.ase", kScene);
    ArgsRun run = run_args(dir, {"statue.ase", "--object", "6"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_EQ(std::string("aseviewer: --object 6: statue.ase holds 5 objects\n") + usage_text(), run.err);
    EXPECT_EQ("", fake::log()) << "no window, no SDL, no OpenGL";
    EXPECT_EQ(nullptr, laseobject);
}

// Named on the command line, a model is lit from the camera every frame;
// --elevation tilts the view; a model flat in the ground plane is shown from
// above unless an elevation is given, and says so.
TEST_F(Viewer, MainElevationHeadlightAndFlatModels) {
    const std::string tilt90 = call("glRotatef", {90, 1, 0, 0});
    // kStatue's triangle faces the camera; this one lies in the file's ground plane.
    const std::string flat =
        "*GEOMOBJECT {\n*MESH {\n*MESH_NUMVERTEX 3\n*MESH_NUMFACES 1\n*MESH_VERTEX_LIST {\n"
        "*MESH_VERTEX 0 0.0 0.0 0.0\n*MESH_VERTEX 1 1.0 0.0 0.0\n*MESH_VERTEX 2 0.0 1.0 0.0\n}\n"
        "*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 1 C: 2\n}\n}\n}\n";
    const struct {
        const char* name;
        std::string statue;
        std::vector<std::string> args;
        bool tilted;  // the first placement turns 90 degrees about x
        std::string err;
    } cases[] = {
        {"a standing model, level", kStatue, {"statue.ase", "--output", "s.png"}, false, ""},
        {"--elevation 90: the top view", kStatue, {"statue.ase", "--elevation", "90", "--output", "s.png"}, true, ""},
        {"a flat model: from above, with a line", flat, {"statue.ase", "--output", "s.png"}, true,
         "aseviewer: statue.ase is flat and would be seen edge-on; shown from above (--elevation to choose)\n"},
        {"a flat model at --elevation 0 stays level", flat, {"statue.ase", "--elevation", "0", "--output", "s.png"},
         false, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        reset();
        TempDir dir;
        dir.write("statue.ase", row.statue);
        give_texture(dir);
        ArgsRun run = run_args(dir, row.args);
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_EQ(row.err, run.err);
        const std::vector<std::string> placed = placements();
        ASSERT_EQ(1u, placed.size());
        EXPECT_EQ(row.tilted, placed[0].find(tilt90) != std::string::npos) << placed[0];
        // The light follows the camera: the frame sets it last, along the line of sight.
        const std::string lights = fake::log("glLightfv");
        EXPECT_EQ(call("glLightfv", {GL_LIGHT1, GL_POSITION, 0, 0, 1, 0}) + "\n",
                  lights.substr(lights.rfind('\n', lights.size() - 2) + 1));
    }

    // Without arguments the light stays where it was set at start-up.
    reset();
    TempDir dir;
    dir.write("statue.ase", kStatue);
    ArgsRun run = run_args(dir, {"--output", "s.png"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(std::string::npos, fake::log("glLightfv").find(call("glLightfv", {GL_LIGHT1, GL_POSITION, 0, 0, 1, 0})));
}

// Framing looks at the whole scene: five unit triangles side by side from
// x = 0 to 5, y and z as the shared triangle's.
TEST_F(Viewer, MainFramesTheWholeScene) {
    TempDir dir;
    dir.write("statue.ase", kScene);
    script_scene_images(dir);
    ArgsRun run = run_args(dir, {"statue.ase", "--output", "s.png"});
    ASSERT_EQ(0, run.status) << run.err;
    const Framing f = frame_points({{0, 0, 1}, {5, 0, 1}, {0, 1, 1}}, 800.0 / 600.0, kDistance, kSceneFill);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(std::vector<std::string>{at(0) + " " + call("glScalef", {f.scale, f.scale, f.scale}) + " " +
                                       call("glTranslatef", {-f.centre.x, -f.centre.y, -f.centre.z})},
              placements());
}

}  // namespace

namespace {

std::string fixture_text(const std::string& name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The vertices sent in the frame that ends at the n-th read-back or swap.
std::vector<std::vector<double>> vertices_of_frame(int n) {
    std::vector<std::vector<double>> out;
    int frame = 0;
    for (const fake::Call& c : fake::calls()) {
        if (c.name == "glClear") out.clear();
        if (c.name == "glVertex3f") out.push_back(c.args);
        if ((c.name == "glReadPixels" || c.name == "SDL_GL_SwapBuffers") && frame++ == n) return out;
    }
    return {};
}

// --frame draws the pose of that frame: a quarter turn of the cube turns
// every corner a quarter turn about the vertical, (x, y, z) -> (z, y, -x).
TEST_F(Viewer, MainDrawsTheFrameAskedFor) {
    TempDir dir;
    dir.write("cube.ase", fixture_text("anim-turning-cube.ase"));
    ArgsRun run = run_args(dir, {"cube.ase", "--frame", "0", "--output", "a.png"});
    ASSERT_EQ(0, run.status) << run.err;
    const auto rest = vertices_of_frame(0);
    reset();
    run = run_args(dir, {"cube.ase", "--frame", "30", "--output", "b.png"});
    ASSERT_EQ(0, run.status) << run.err;
    const auto turned = vertices_of_frame(0);
    ASSERT_EQ(36u, rest.size());
    ASSERT_EQ(rest.size(), turned.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(rest[i][2], turned[i][0], 1e-5);
        EXPECT_NEAR(rest[i][1], turned[i][1], 1e-5);
        EXPECT_NEAR(-rest[i][0], turned[i][2], 1e-5);
    }
    // Framing holds the whole turn: the same scale whatever the frame.
    EXPECT_EQ(1, fake::count("glScalef"));
}

// --frames: one frame drawn and written for each frame asked for, named by
// the pattern, the turn going on with the frames.
TEST_F(Viewer, MainWritesASequenceOfFrames) {
    TempDir dir;
    dir.write("cube.ase", fixture_text("anim-turning-cube.ase"));
    ArgsRun run = run_args(dir, {"cube.ase", "--frames", "0:25:10", "--output", "s-%02d.png", "--size", "40x30"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos,
              run.out.find("Picture: s-00.png (40x30)\nPicture: s-10.png (40x30)\nPicture: s-20.png (40x30)\n"))
        << run.out;
    for (const char* name : {"s-00.png", "s-10.png", "s-20.png"}) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
    EXPECT_FALSE(fs::exists(dir.path() / "s-30.png"));
    EXPECT_EQ(3, fake::count("glReadPixels"));
    EXPECT_EQ(0, fake::count("SDL_GL_SwapBuffers"));
    // The turn: 0.5 degrees a frame, ten frames between pictures.
    std::vector<std::string> turns;
    for (const fake::Call& c : fake::calls_named("glRotatef"))
        if (c.args[2] == 1) turns.push_back(c.text());
    EXPECT_EQ((std::vector<std::string>{call("glRotatef", {0, 0, 1, 0}), call("glRotatef", {5, 0, 1, 0}),
                                        call("glRotatef", {10, 0, 1, 0})}),
              turns);
}

// --camera looks through the scene's camera at its target, with its field of
// view across the width; a name the scene lacks stops the run before a window.
TEST_F(Viewer, MainLooksThroughASceneCamera) {
    TempDir dir;
    dir.write("h.ase", fixture_text("anim-hierarchy.ase"));
    ArgsRun run = run_args(dir, {"h.ase", "--camera", "Camera01", "--output", "c.png"});
    ASSERT_EQ(0, run.status) << run.err;
    const auto looks = fake::calls_named("gluLookAt");
    ASSERT_EQ(1u, looks.size());
    // File (5, -30, 2) looking at (5, 0, 0), Z up: in the viewer's axes.
    const std::vector<double> expected = {5, 2, 30, 5, 0, 0, 0, 1, 0};
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(expected[k], looks[0].args[k], 1e-4) << k;
    const auto projections = fake::calls_named("gluPerspective");
    ASSERT_FALSE(projections.empty());
    // The file's 0.7854 radians across a 4:3 window: 2 atan(tan(0.7854 / 2) * 3 / 4) up and down.
    EXPECT_NEAR(2 * std::atan(std::tan(0.7854 / 2) * 0.75) * 180 / 3.14159265358979323846, projections.back().args[0],
                1e-4);
    EXPECT_EQ(0, fake::count("glScalef")) << "the scene as its camera sees it: no framing";

    reset();
    run = run_args(dir, {"h.ase", "--camera", "Camera02"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("aseviewer: --camera Camera02: h.ase has no camera of that name (it has \"Camera01\")\n", run.err);
    EXPECT_EQ("", fake::log()) << "no window, no SDL, no OpenGL";
}

// In a window the animation follows the clock at its frame speed (30 a
// second): 0.5 s on, the cube is at frame 15 (45 degrees); Space, read
// before the clock, holds it there however long the next frame took; a
// period steps one frame on (3 degrees).
TEST_F(Viewer, MainPlaysPausesAndSteps) {
    TempDir dir;
    dir.write("cube.ase", fixture_text("anim-turning-cube.ase"));
    // SDL_GetTicks: start-up, the loop's first reading, then one a frame.
    fake::script().ticks = [](int read) { return static_cast<Uint32>(read < 2 ? 0 : 500 * (read - 1)); };
    fake::frame({});
    fake::frame({fake::key_down(SDLK_SPACE)});
    fake::frame({fake::key_down(SDLK_PERIOD)});
    fake::frame({fake::key_down(SDLK_ESCAPE)});
    ArgsRun run = run_args(dir, {"cube.ase", "--no-fit", "--unlit"});
    ASSERT_EQ(0, run.status) << run.err;
    // The cube's first corner, frame by frame: file (-2, -1, -0.5) at rest.
    auto angle_of = [](const std::vector<std::vector<double>>& v) {
        // Viewer (x, z) of a corner at file (x, y): (x, -y); the turn about the file's Z.
        return std::atan2(-v[0][2], v[0][0]) * 180 / 3.14159265358979323846;
    };
    const double rest = std::atan2(-1.0, -2.0) * 180 / 3.14159265358979323846;
    auto turned = [&](int frame) {
        double a = angle_of(vertices_of_frame(frame)) - rest;
        while (a < -1e-6) a += 360;
        return a;
    };
    EXPECT_NEAR(45, turned(0), 1e-3);
    EXPECT_NEAR(45, turned(1), 1e-3);
    EXPECT_NEAR(48, turned(2), 1e-3);
}

}  // namespace

namespace {

// A named model's window title names the file and the mode, and follows R
// and L; the run without arguments sets no title, as it never has.
TEST_F(Viewer, MainNamesTheWindow) {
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

}  // namespace

namespace {

// F12 and S write what is on screen to <model name>-NNN.png, the first
// number free, and say so; the run without arguments takes no screenshot.
TEST_F(Viewer, MainScreenshotKeys) {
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
    EXPECT_TRUE(fs::exists(dir.path() / "bust-002.png"));
    EXPECT_TRUE(fs::exists(dir.path() / "bust-003.png"));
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
    EXPECT_FALSE(fs::exists(dir.path() / "statue-001.png"));
}

}  // namespace

namespace {

// What the status line said, frame by frame (the texts rendered that are not help lines).
std::vector<std::string> status_texts() {
    std::vector<std::string> out;
    for (const fake::Call& c : fake::calls_named("TTF_RenderUTF8_Blended"))
        if (std::find(help_lines().begin(), help_lines().end(), c.str) == help_lines().end()) out.push_back(c.str);
    return out;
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
TEST_F(Viewer, MainWalksAFolder) {
    TempDir dir;
    dir.write("statue.ase", kStatue);
    make_dirs(dir, "models/media");
    dir.write("models/a.ase", kStatue);
    dir.write("models/B.ASE", "not a model");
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
    // Each text is rendered once, the first time it is shown.
    EXPECT_EQ((std::vector<std::string>{"a.ase (1/3)  |  1 object, 1 face  |  textured, lit",
                                        "c.ase (3/3)  |  skipped models/B.ASE: no object or face found  |  1 object, "
                                        "1 face  |  textured, lit",
                                        "c.ase (3/3)  |  1 object, 1 face  |  textured, lit"}),
              status_texts());
    EXPECT_EQ(0, fake::count("glDeleteTextures")) << "no texture to give back";
    std::vector<std::string> titles;
    for (const fake::Call& c : fake::calls_named("SDL_WM_SetCaption")) titles.push_back(c.str);
    EXPECT_EQ("aseviewer - c.ase - textured|c.ase", titles.at(1));
}

// Several files named, none of which can be shown: nothing to open a window for.
TEST_F(Viewer, MainStopsWhenNoModelOfSeveralLoads) {
    TempDir dir;
    dir.write("statue.ase", kStatue);
    dir.write("junk.ase", "not a model");
    ArgsRun run = run_args(dir, {"missing.ase", "junk.ase"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("aseviewer: skipped cannot open missing.ase: No such file or directory\n"
              "aseviewer: skipped junk.ase: no object or face found\n"
              "aseviewer: none of the 2 models can be shown\n",
              run.err);
    EXPECT_EQ("", fake::log());
}

// H or F1 shows the help panel over the status line, every key listed; a
// screenshot leaves it out. --output draws no text unless --status asks,
// and the run without arguments never does.
TEST_F(Viewer, MainHelpAndStatusOverlay) {
    TempDir dir;
    dir.write("statue.ase", kStatue);
    fake::frame({});
    fake::frame({fake::key_down(SDLK_h)});
    fake::frame({fake::key_down(SDLK_F12)});
    fake::frame({fake::key_down(SDLK_F1)});
    fake::frame({fake::key_down(SDLK_ESCAPE)});
    ArgsRun run = run_args(dir, {"--size", "400x300", "statue.ase"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(fake::call("TTF_OpenFont", ASEVIEWER_FONT, {13}) + "\n", fake::log("TTF_OpenFont"));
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
    // lines (14 of them) while the panel is on.
    const std::string help(help_lines().size(), 'T');
    EXPECT_EQ((std::vector<std::string>{"T", "T" + help, "RT" + help, "T", "T"}), frames);
    for (const std::string& line : help_lines()) {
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

// A resized window: the window is set to the new size with the same flags,
// and the viewport, the projection and the framing follow it.
TEST_F(Viewer, MainFollowsAResize) {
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

}  // namespace

namespace {

// --watch: the model rewritten during the run is read again once it has
// settled, and the camera stays where it was (the turn goes on from its
// angle, the framing is kept); a file that breaks leaves the model drawn.
TEST_F(Viewer, MainWatchReloadsKeepingTheCamera) {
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
              run.err.find("aseviewer: m.ase not reloaded: m.ase: no object or face found; the last good model stays\n"))
        << run.err;
    std::vector<double> angles;
    for (const fake::Call& c : fake::calls_named("glRotatef"))
        if (c.args[2] == 1) angles.push_back(c.args[0]);
    ASSERT_EQ(41u, angles.size());
    for (size_t i = 1; i < angles.size(); ++i) EXPECT_EQ(angles[i - 1] + 0.5, angles[i]) << "frame " << i;
    const auto scales = fake::calls_named("glScalef");
    ASSERT_EQ(41u, scales.size());
    EXPECT_EQ(scales.front().args, scales.back().args) << "the framing of the first model is kept";
    EXPECT_NE(std::string::npos, status_texts().back().find("m.ase  |  not reloaded: m.ase: no object or face found"))
        << status_texts().back();
}

}  // namespace
