// A model named on the command line (namedModel.h), run through SDL_main
// against the recording fakes: the whole scene and its textures, --object,
// the view of a flat model, framing, --frame, --camera, and its animation.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

#include "fitting.h"
#include "options.h"
#include "viewerRun.h"

namespace {

namespace fs = std::filesystem;
using fake::call;

using NamedModelTest = ViewerTest;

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
    fs::create_directories(dir.path / "media");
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

TEST_F(NamedModelTest, DrawsTheWholeScene) {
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

// A game editor's path below its base folder, no extension, is found under
// the --textures roots in the order given, any letter case and .tga; found
// under none, one line names the roots and the places.
TEST_F(NamedModelTest, TexturesUnderGameRoots) {
    const std::string model = "*MATERIAL_LIST {\n*MATERIAL_COUNT 1\n" +
                              scene_material(0, "\\\\base\\textures\\stone\\wall") + "}\n" +
                              scene_object(0, "*MATERIAL_REF 0\n");
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string loads;  // IMG_Load's paths, one a line
        std::string err;
    } cases[] = {
        {"the second root holds it", {"--textures", "mod", "--textures", "game", "m.ase", "--output", "s.png"},
         "game/textures/Stone/wall.TGA\n", ""},
        {"two roots hold it: the first given wins", {"--textures", "patch", "--textures", "game", "m.ase", "--output", "s.png"},
         "patch/textures/stone/wall.png\n", ""},
        {"the same two the other way", {"--textures", "game", "--textures", "patch", "m.ase", "--output", "s.png"},
         "game/textures/Stone/wall.TGA\n", ""},
        {"no root holds it", {"--textures", "mod", "m.ase", "--output", "s.png"}, "",
         "aseviewer: texture \"\\\\base\\textures\\stone\\wall\" not found (roots tried: mod); looked for "
         "mod/textures/stone/wall, mod/textures/stone/wall in any letter case, mod/textures/stone/wall.tga, .png, "
         ".jpg or .bmp in any letter case, //base/textures/stone/wall, mod/wall, ./media/wall, ./wall, mod/wall in "
         "any letter case, ./media/wall in any letter case, ./wall in any letter case, mod/wall.* with another "
         "image extension, ./media/wall.* with another image extension, ./wall.* with another image extension; "
         "drawn in its material's colour\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        reset();
        TempDir dir;
        dir.write("m.ase", model);
        make_dirs(dir, "mod");
        make_dirs(dir, "game/textures/Stone");
        dir.write("game/textures/Stone/wall.TGA", "not read: IMG_Load is a fake");
        dir.write("game/textures/Stone/wall.txt", "not an image");
        make_dirs(dir, "patch/textures/stone");
        dir.write("patch/textures/stone/wall.png", "not read: IMG_Load is a fake");
        fake::script().images["patch/textures/stone/wall.png"] =
            fake::make_surface("patch", fake::Layout::RGB24, 2, 2, {kImage.begin(), kImage.begin() + 4});
        fake::script().images["game/textures/Stone/wall.TGA"] =
            fake::make_surface("wall", fake::Layout::RGB24, 2, 2, {kImage.begin(), kImage.begin() + 4});

        ArgsRun run = run_args(dir, row.args);

        EXPECT_EQ(0, run.status) << run.err;
        std::string loads;
        for (const fake::Call& c : fake::calls_named("IMG_Load")) loads += c.str + "\n";
        EXPECT_EQ(row.loads, loads);
        EXPECT_EQ(row.err, run.err);
        EXPECT_EQ(row.loads.empty() ? 0 : 1, fake::count("glGenTextures"));
    }
}

TEST_F(NamedModelTest, RefusesAnObjectTheSceneLacks) {
    TempDir dir;
    dir.write("statue.ase", kScene);
    ArgsRun run = run_args(dir, {"statue.ase", "--object", "6"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_EQ("aseviewer: --object 6: statue.ase holds 5 objects\naseviewer: see --help\n", run.err);
    EXPECT_EQ("", fake::log()) << "no window, no SDL, no OpenGL";
    EXPECT_EQ(nullptr, laseobject);
}

// Named on the command line, a model is lit from the camera every frame;
// --elevation tilts the view; a model flat in the ground plane is shown from
// above unless an elevation is given, and says so.
// What the file gets wrong, said as aseinfo and aseconvert say it: a file
// that is not ASE is refused, a file cut short is drawn as far as it goes
// with a warning (on standard error and on the status line), --frame on a
// still model is said once, and a folder of models with nothing to draw
// shows nothing, one file or several.
TEST_F(NamedModelTest, SaysWhatTheFileGetsWrong) {
    const std::string cut = kStatue.substr(0, kStatue.rfind('}'));
    const struct {
        const char* name;
        std::vector<std::string> files;  // name, then text, in pairs
        std::vector<std::string> args;
        int status;
        std::string err, message;
    } rows[] = {
        {"not ASE", {"m.ase", "Dear reader,\nthis is no model.\n"}, {"m.ase"}, 2,
         "aseviewer: m.ase: not an ASE file: no *3DSMAX_ASCIIEXPORT header and no keyword of a model\n", ""},
        {"cut short", {"m.ase", cut}, {"m.ase"}, 0,
         "aseviewer: m.ase: warning: the file ends inside 1 open block\n",
         "warning: the file ends inside 1 open block"},
        {"--frame on a still model", {"m.ase", kStatue}, {"--frame", "10", "m.ase"}, 0,
         "aseviewer: m.ase is not animated: --frame shows its one pose\n", ""},
        {"a folder of one empty model", {"f/e.ase", "*3DSMAX_ASCIIEXPORT 200\n"}, {"f"}, 2,
         "aseviewer: f/e.ase: no object or face found\n", ""},
        {"a folder of two", {"f/e.ase", "*3DSMAX_ASCIIEXPORT 200\n", "f/g.ase", "*3DSMAX_ASCIIEXPORT 200\n"}, {"f"}, 2,
         "aseviewer: skipped f/e.ase: no object or face found\naseviewer: skipped f/g.ase: no object or face found\n"
         "aseviewer: none of the 2 models can be shown\n",
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        TempDir dir;
        dir.write("statue.ase", kStatue);
        make_dirs(dir, "f");
        for (size_t i = 0; i + 1 < row.files.size(); i += 2) dir.write(row.files[i], row.files[i + 1]);
        fake::frame({fake::key_down(SDLK_ESCAPE)});
        ArgsRun run = run_args(dir, row.args);
        EXPECT_EQ(row.status, run.status) << run.err;
        // The sample's texture is not there: that line is not the point here.
        std::string err;
        std::istringstream lines(run.err);
        for (std::string l; std::getline(lines, l);)
            if (l.find("texture \"") == std::string::npos) err += l + "\n";
        EXPECT_EQ(row.err, err);
        const std::vector<std::string> texts = status_texts();
        if (!row.message.empty()) EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), row.message));
    }
}

TEST_F(NamedModelTest, ElevationHeadlightAndFlatModels) {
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

// The fit looks at the whole scene: five unit triangles side by side from
// x = 0 to 5, y and z as the shared triangle's.
TEST_F(NamedModelTest, FramedAsTheWholeScene) {
    TempDir dir;
    dir.write("statue.ase", kScene);
    script_scene_images(dir);
    ArgsRun run = run_args(dir, {"statue.ase", "--output", "s.png"});
    ASSERT_EQ(0, run.status) << run.err;
    const Fit f = fit_points({{0, 0, 1}, {5, 0, 1}, {0, 1, 1}}, 800.0 / 600.0, kDistance, kSceneFill);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(std::vector<std::string>{at(0) + " " + call("glScalef", {f.scale, f.scale, f.scale}) + " " +
                                       call("glTranslatef", {-f.centre.x, -f.centre.y, -f.centre.z})},
              placements());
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
TEST_F(NamedModelTest, DrawsTheFrameAskedFor) {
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
    // The fit holds the whole turn: the same scale whatever the frame.
    EXPECT_EQ(1, fake::count("glScalef"));
}

// Mesh frames play as node tracks do: --frame draws the shape between the
// two frames around it, and an object with no mesh but its frames shows.
TEST_F(NamedModelTest, DrawsTheMeshFrameAskedFor) {
    TempDir dir;
    dir.write("rising.ase", fixture_text("krximpexp-morph-frames-only.ase"));
    auto apex = [] {
        double top = -1e9;
        for (const std::vector<double>& v : vertices_of_frame(0)) top = std::max(top, v[1]);
        return top;
    };
    // 192 ticks a frame: the frames stand at frames 0, 10 and 20.
    for (const auto& [frame, height] : {std::pair<const char*, double>{"0", 1.0}, {"5", 1.5}, {"15", 3.0}}) {
        SCOPED_TRACE(frame);
        reset();
        ArgsRun run = run_args(dir, {"rising.ase", "--no-fit", "--frame", frame, "--output", "r.png"});
        ASSERT_EQ(0, run.status) << run.err;
        EXPECT_NEAR(height, apex(), 1e-5);
    }
}

// A material's shading beyond its colour, set around its faces and taken
// back after them: the specular colour times its level with the shine as
// GL's exponent, self-illumination as emission, two-sided without culling
// and lit on both sides, Constant flat. A material that writes none of it
// makes none of these calls.
TEST_F(NamedModelTest, MaterialShadingAroundItsFaces) {
    TempDir dir;
    const std::string glossy = fixture_text("material-specular-twosided-selfillum.ase");
    std::string constant = glossy;
    constant.replace(constant.find("SHADING Phong") + 8, 5, "Constant");
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> around;  // the calls before the triangles, then those after
    };
    const float e = 0.25f;  // self-illumination times the diffuse colour below
    const std::vector<Case> cases = {
        {"glossy", glossy,
         {call("glDisable", {GL_CULL_FACE}), call("glLightModeli", {GL_LIGHT_MODEL_TWO_SIDE, 1}),
          call("glMaterialfv", {GL_FRONT_AND_BACK, GL_SPECULAR, 0.8f, 0.8f * 0.95f, 0.8f * 0.9f, 1}),
          call("glMaterialf", {GL_FRONT_AND_BACK, GL_SHININESS, 64}),
          call("glMaterialfv", {GL_FRONT_AND_BACK, GL_EMISSION, e * 0.8f, e * 0.1f, e * 0.1f, 1}), "triangles",
          call("glEnable", {GL_CULL_FACE}), call("glLightModeli", {GL_LIGHT_MODEL_TWO_SIDE, 0}),
          call("glMaterialfv", {GL_FRONT_AND_BACK, GL_SPECULAR, 0, 0, 0, 1}),
          call("glMaterialf", {GL_FRONT_AND_BACK, GL_SHININESS, 0}),
          call("glMaterialfv", {GL_FRONT_AND_BACK, GL_EMISSION, 0, 0, 0, 1})}},
        {"constant", constant, {}},
        {"plain", kScene, {"triangles", "triangles", "triangles", "triangles", "triangles"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        dir.write("m.ase", c.text);
        ArgsRun run = run_args(dir, {"m.ase", "--output", "m.png"});
        ASSERT_EQ(0, run.status) << run.err;
        std::vector<std::string> seen;
        for (const fake::Call& k : fake::calls()) {
            if (k.name == "glReadPixels") break;
            if (k.name == "glBegin" && k.args[0] == GL_TRIANGLES) seen.push_back("triangles");
            if (k.name == "glMaterialfv" || k.name == "glMaterialf" || k.name == "glLightModeli" ||
                k.name == "glShadeModel" || (k.name == "glDisable" && k.args[0] == GL_CULL_FACE) ||
                (k.name == "glEnable" && k.args[0] == GL_CULL_FACE && !seen.empty()))
                seen.push_back(k.text());
        }
        if (std::string(c.name) == "constant") {
            const auto flat = std::find(seen.begin(), seen.end(), call("glShadeModel", {GL_FLAT}));
            const auto triangles = std::find(seen.begin(), seen.end(), "triangles");
            const auto smooth = std::find(seen.begin(), seen.end(), call("glShadeModel", {GL_SMOOTH}));
            EXPECT_TRUE(flat < triangles && triangles < smooth && smooth != seen.end()) << ::testing::PrintToString(seen);
            continue;
        }
        EXPECT_EQ(c.around, seen);
    }
}

// --lights scene: the file's lights in place of the camera's, moving with
// their nodes (an omni on a track from x 0 to 10 over 20 frames), the
// scene's ambient light with them, and the camera's light back after the
// model; without it, no scene light is set; --background: the clear colour.
TEST_F(NamedModelTest, SceneLightsMoveWithTheirNodes) {
    TempDir dir;
    dir.write("lit.ase", R"(*3DSMAX_ASCIIEXPORT 200
*SCENE {
	*SCENE_FIRSTFRAME 0
	*SCENE_LASTFRAME 20
	*SCENE_FRAMESPEED 30
	*SCENE_TICKSPERFRAME 160
	*SCENE_BACKGROUND_STATIC 0.1 0.2 0.3
	*SCENE_AMBIENT_STATIC 0.05 0.05 0.05
}
*GEOMOBJECT {
	*NODE_NAME "Box"
	*MESH {
		*MESH_NUMVERTEX 3
		*MESH_NUMFACES 1
		*MESH_VERTEX_LIST {
			*MESH_VERTEX 0 0 0 0
			*MESH_VERTEX 1 1 0 0
			*MESH_VERTEX 2 0 1 0
		}
		*MESH_FACE_LIST {
			*MESH_FACE 0: A: 0 B: 1 C: 2
		}
	}
}
*LIGHTOBJECT {
	*NODE_NAME "Omni01"
	*LIGHT_TYPE Omni
	*NODE_TM {
		*NODE_NAME "Omni01"
		*TM_ROW0 1 0 0
		*TM_ROW1 0 1 0
		*TM_ROW2 0 0 1
		*TM_ROW3 0 -10 10
	}
	*LIGHT_SETTINGS {
		*TIMEVALUE 0
		*LIGHT_COLOR 1 0 0
		*LIGHT_INTENS 2
	}
	*TM_ANIMATION {
		*NODE_NAME "Omni01"
		*CONTROL_POS_TRACK {
			*CONTROL_POS_SAMPLE 0 0 -10 10
			*CONTROL_POS_SAMPLE 3200 10 -10 10
		}
	}
}
)");
    auto light0 = [](GLenum pname) {
        std::vector<std::vector<double>> seen;
        for (const fake::Call& k : fake::calls_named("glLightfv"))
            if (k.args[0] == GL_LIGHT0 && k.args[1] == pname) seen.push_back({k.args.begin() + 2, k.args.end()});
        return seen;
    };
    for (const char* frame : {"0", "20"}) {
        SCOPED_TRACE(frame);
        reset();
        ArgsRun run = run_args(dir, {"lit.ase", "--lights", "scene", "--frame", frame, "--background", "file",
                                     "--output", "m.png"});
        ASSERT_EQ(0, run.status) << run.err;
        const auto positions = light0(GL_POSITION);
        ASSERT_EQ(1u, positions.size());
        // The file's (x, y, z) is the viewer's (x, z, -y).
        EXPECT_EQ((std::vector<double>{frame[0] == '0' ? 0.0 : 10.0, 10, 10, 1}), positions[0]);
        EXPECT_EQ((std::vector<std::vector<double>>{{2, 0, 0, 1}}), light0(GL_DIFFUSE));
        EXPECT_NE(std::string::npos, fake::log().find(call("glLightModelfv", {GL_LIGHT_MODEL_AMBIENT, 0.05f, 0.05f,
                                                                               0.05f, 1})));
        EXPECT_NE(std::string::npos, fake::log().find(call("glDisable", {GL_LIGHT1})));
        // The camera's light back for what follows.
        EXPECT_NE(std::string::npos, fake::log().find(call("glEnable", {GL_LIGHT1})));
        EXPECT_NE(std::string::npos, fake::log().find(call("glClearColor", {0.1f, 0.2f, 0.3f, 1})));
    }
    reset();
    ArgsRun run = run_args(dir, {"lit.ase", "--output", "m.png"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_TRUE(light0(GL_POSITION).empty());
    EXPECT_EQ(0, fake::count("glClearColor"));
}

// U draws the texture through the model's next mapping channel, and round
// again to the first; the status line says which.
TEST_F(NamedModelTest, NextMappingChannelByKey) {
    TempDir dir;
    dir.write("floor.ase", fixture_text("unreal-lightmap-second-channel.ase"));
    fs::create_directories(dir.path / "media");
    dir.write("media/checker.bmp");
    fake::script().images["./media/checker.bmp"] =
        fake::make_surface("checker", fake::Layout::RGB24, 2, 2, {kImage.begin(), kImage.begin() + 4});
    fake::frame({});
    fake::frame({fake::key_down(SDLK_u)});
    fake::frame({fake::key_down(SDLK_u)});
    fake::frame({fake::key_down(SDLK_ESCAPE)});
    ArgsRun run = run_args(dir, {"floor.ase"});
    ASSERT_EQ(0, run.status) << run.err;
    // The widest s drawn in each frame: the first channel is tiled twice, the second packed in a half.
    std::vector<double> widest;
    for (const fake::Call& c : fake::calls()) {
        if (c.name == "glClear") widest.push_back(0);
        if (c.name == "glTexCoord2f" && !widest.empty()) widest.back() = std::max(widest.back(), c.args[0]);
    }
    ASSERT_GE(widest.size(), 3u);
    EXPECT_EQ(2.0, widest[0]);
    EXPECT_EQ(0.5, widest[1]);
    EXPECT_EQ(2.0, widest[2]);
}

// --camera looks through the scene's camera at its target, with its field of
// view across the width; a name the scene lacks stops the run before a window.
TEST_F(NamedModelTest, LooksThroughASceneCamera) {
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
TEST_F(NamedModelTest, PlaysPausesAndSteps) {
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
