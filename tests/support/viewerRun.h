// Running the viewer against the recording fakes: the fixture every viewer
// test starts from, SDL_main run with a command line in a folder, the shared
// statue, and readers of the recorded calls that several suites share.
#ifndef TESTS_VIEWERRUN_H
#define TESTS_VIEWERRUN_H

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "main.h"
#include "recorder.h"
#include "statusLine.h"
#include "testSupport.h"

// Calls as the fake's log writes them, one a line.
inline std::string lines(const std::vector<std::string>& calls) {
    std::string out;
    for (const std::string& c : calls) out += c + "\n";
    return out;
}

// Every test starts from a fresh process's globals and an empty fake.
// A display is named for every test (the fakes open nothing); the test of
// a run without one takes it away. Both variables come back as they were.
class ViewerTest : public ::testing::Test {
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

// Runs in `dir` for the life of the object: the viewer opens ./statue.ase.
class WorkingDir {
public:
    explicit WorkingDir(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkingDir() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

// 3 x 2 pixels: a 24-bit row is 9 bytes and pads to 12. Every channel is
// exact in 5-6-5 so the 16-bit image converts back to the same bytes.
inline const std::vector<fake::Rgb> kImage = {{0x08, 0x10, 0x18}, {0x20, 0x28, 0x30}, {0x38, 0x40, 0x48},
                                              {0x50, 0x58, 0x60}, {0x68, 0x70, 0x78}, {0xF8, 0xFC, 0x80}};

// Calls many a recorded list holds.
inline const std::string kLightOn = fake::call("glEnable", {GL_LIGHTING});
inline const std::string kLightOff = fake::call("glDisable", {GL_LIGHTING});
inline const std::string kWhite = fake::call("glColor3f", {1, 1, 1});
inline const std::string kEnd = fake::call("glEnd");
inline const std::string kQuit = fake::call("SDL_Quit");
inline std::string video_mode(Uint32 flags) { return fake::call("SDL_SetVideoMode", {800, 600, 24, double(flags)}); }

// One triangle facing +z after the reader's axis swap (file Y = -1 becomes
// z = 1): the geometry both statues below share.
inline const std::string kTriangle =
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
inline const std::string kStatue =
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
inline const std::string kPlainStatue = "*GEOMOBJECT {\n*MESH {\n" + kTriangle + "}\n}\n";

struct ArgsRun {
    int status;
    std::string out, err;
};

// Runs SDL_main with `args` in `dir` (events and ticks scripted beforehand);
// a 2 x 2 image is decoded unless the test scripted its own answer.
inline ArgsRun run_args(const TempDir& dir, const std::vector<std::string>& args) {
    if (fake::script().image == nullptr)
        fake::script().image = fake::make_surface("stone", fake::Layout::RGB24, 2, 2, {kImage.begin(), kImage.begin() + 4});
    WorkingDir in(dir.path);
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
inline std::vector<std::string> placements() {
    std::vector<std::string> out;
    for (const fake::Call& c : fake::calls()) {
        if (c.name == "glClear") out.emplace_back();
        if (!out.empty() && (c.name == "glTranslatef" || c.name == "glRotatef" || c.name == "glScalef"))
            out.back() += (out.back().empty() ? "" : " ") + c.text();
    }
    return out;
}

// A folder, and the folders it is in, inside `dir`.
inline void make_dirs(const TempDir& dir, const std::string& sub) {
    std::filesystem::create_directories(dir.path / sub);
}

// The texture kStatue names, where a model in the working folder finds it.
inline void give_texture(const TempDir& dir) {
    std::filesystem::create_directories(dir.path / "media");
    dir.write("media/stone.bmp", "not read: IMG_Load is a fake");
}

// A frame's camera, unframed and level: `distance` in front, turned by `yaw`.
inline std::string at(double yaw, double distance = 15) {
    return fake::call("glTranslatef", {0, 0, -distance}) + " " + fake::call("glRotatef", {yaw, 0, 1, 0});
}

// Each frame as "<mode><L or ->": the render mode its drawing shows and
// whether lighting was switched on for it.
inline std::string frames_drawn() {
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

// What the status line said, frame by frame (the texts rendered that are not help lines).
inline std::vector<std::string> status_texts() {
    std::vector<std::string> out;
    for (const fake::Call& c : fake::calls_named("TTF_RenderUTF8_Blended"))
        if (std::find(help_lines().begin(), help_lines().end(), c.str) == help_lines().end()) out.push_back(c.str);
    return out;
}

#endif
