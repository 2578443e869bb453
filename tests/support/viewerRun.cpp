// The shared parts of the viewer tests (see viewerRun.h), built once.
#include "viewerRun.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

#include "statusLine.h"

void ViewerTest::SetUp() {
    reset();
    for (auto& v : env_) {
        const char* now = std::getenv(v.name);
        v.had = now != nullptr;
        if (now) v.value = now;
    }
    setenv("DISPLAY", ":0", 1);
    unsetenv("SDL_VIDEODRIVER");
}

void ViewerTest::TearDown() {
    reset();
    for (const auto& v : env_) {
        if (v.had)
            setenv(v.name, v.value.c_str(), 1);
        else
            unsetenv(v.name);
    }
}

void ViewerTest::reset() {
    fake::reset();
    has_light = true;
    MODE_RENDU = 0;
    surface = nullptr;
    laseobject = nullptr;
    lasetexture = 0;
    sdlasetexture = nullptr;
}

WorkingDir::WorkingDir(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

WorkingDir::~WorkingDir() { std::filesystem::current_path(old_); }

std::string lines(const std::vector<std::string>& calls) {
    std::string out;
    for (const std::string& c : calls) out += c + "\n";
    return out;
}

const std::vector<fake::Rgb> kImage = {{0x08, 0x10, 0x18}, {0x20, 0x28, 0x30}, {0x38, 0x40, 0x48},
                                       {0x50, 0x58, 0x60}, {0x68, 0x70, 0x78}, {0xF8, 0xFC, 0x80}};

const std::string kLightOn = fake::call("glEnable", {GL_LIGHTING});
const std::string kLightOff = fake::call("glDisable", {GL_LIGHTING});
const std::string kWhite = fake::call("glColor3f", {1, 1, 1});
const std::string kEnd = fake::call("glEnd");
const std::string kQuit = fake::call("SDL_Quit");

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

const std::string kPlainStatue = "*GEOMOBJECT {\n*MESH {\n" + kTriangle + "}\n}\n";

std::string video_mode(Uint32 flags) { return fake::call("SDL_SetVideoMode", {800, 600, 24, double(flags)}); }

ArgsRun run_args(const TempDir& dir, const std::vector<std::string>& args) {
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

std::vector<std::string> placements() {
    std::vector<std::string> out;
    for (const fake::Call& c : fake::calls()) {
        if (c.name == "glClear") out.emplace_back();
        if (!out.empty() && (c.name == "glTranslatef" || c.name == "glRotatef" || c.name == "glScalef"))
            out.back() += (out.back().empty() ? "" : " ") + c.text();
    }
    return out;
}

void make_dirs(const TempDir& dir, const std::string& sub) {
    std::filesystem::create_directories(dir.path / sub);
}

void give_texture(const TempDir& dir) {
    std::filesystem::create_directories(dir.path / "media");
    dir.write("media/stone.bmp", "not read: IMG_Load is a fake");
}

std::string at(double yaw, double distance) {
    return fake::call("glTranslatef", {0, 0, -distance}) + " " + fake::call("glRotatef", {yaw, 0, 1, 0});
}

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

std::vector<std::string> status_texts() {
    std::vector<std::string> out;
    const std::vector<std::string> help = help_lines();
    for (const fake::Call& c : fake::calls_named("TTF_RenderUTF8_Blended"))
        if (std::find(help.begin(), help.end(), c.str) == help.end()) out.push_back(c.str);
    return out;
}
