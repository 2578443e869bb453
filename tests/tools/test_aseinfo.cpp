// The aseinfo checker, run as a real program: the exact reader's report, the
// summary of the scene, warnings and notes, the verdict and the exit status.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "aseObject.h"
#include "aseScene.h"
#include "testSupport.h"

namespace {

// A folder of its own for the life of the test, holding model.ase and
// whatever else a case lays out beside it.
class TempModel {
public:
    explicit TempModel(const std::string& text) {
        std::string dir = (std::filesystem::temp_directory_path() / "aseinfo-test-XXXXXX").string();
        dir_ = mkdtemp(dir.data());
        path_ = dir_ + "/model.ase";
        add("model.ase", text);
    }
    ~TempModel() { std::filesystem::remove_all(dir_); }
    // A file (folders made as needed), or a folder when the name ends in '/'.
    void add(const std::string& name, const std::string& bytes = "x") {
        const std::filesystem::path p = std::filesystem::path(dir_) / name;
        std::filesystem::create_directories(name.back() == '/' ? p : p.parent_path());
        if (name.back() != '/') std::ofstream(p, std::ios::binary) << bytes;
    }
    const std::string& dir() const { return dir_; }
    const std::string& path() const { return path_; }

private:
    std::string dir_;
    std::string path_;
};

RunResult aseinfo(const std::string& args) { return run_command(std::string(ASEINFO_EXE) + " " + args + " 2>/dev/null"); }
RunResult aseinfo_stderr(const std::string& args) {
    return run_command(std::string(ASEINFO_EXE) + " " + args + " 2>&1 >/dev/null");
}

std::string quote(const std::string& path) { return "'" + path + "'"; }

std::string summary_of(const std::string& out) {
    const size_t at = out.find("\n== aseinfo summary\n");
    return at == std::string::npos ? std::string() : out.substr(at);
}

// The lines after the summary: warnings, notes and the verdict.
std::string findings_of(const std::string& out) {
    const std::string summary = summary_of(out);
    const size_t at = summary.find("\n\n");
    return at == std::string::npos ? std::string() : summary.substr(at + 2);
}

// Every occurrence of what replaced by with.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The summary's lines from "Helpers:" up to the findings: the nodes that are
// not drawn, then the animation.
std::string nodes_and_animation(const std::string& out) {
    const std::string summary = summary_of(out);
    const size_t from = summary.find("\nHelpers: ");
    const size_t to = from == std::string::npos ? from : summary.find("\n\n", from);
    return to == std::string::npos ? std::string() : summary.substr(from + 1, to - from);
}

// Each object's first line and its parent line, if any.
std::string objects_and_parents(const std::string& out) {
    std::istringstream in(summary_of(out));
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Object ", 0) == 0 || line.rfind("  Parent:", 0) == 0) kept += line + "\n";
    return kept;
}

// Standard output of --json, one document a line; a line that is not JSON
// fails the test.
std::vector<nlohmann::json> documents(const std::string& out) {
    std::vector<nlohmann::json> docs;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        docs.push_back(nlohmann::json::parse(line, nullptr, false));
        EXPECT_FALSE(docs.back().is_discarded()) << "not JSON: " << line;
    }
    return docs;
}

const std::string kNoArguments = "run without arguments (`aseviewer` with this file as ./statue.ase), ";

// One face standing upright (file z is up): neither flat nor off the view.
const char* const kUprightTriangle =
    "*MESH_NUMVERTEX 3 *MESH_NUMFACES 1\n"
    "*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 0 0 0\n*MESH_VERTEX 1 1 0 0\n*MESH_VERTEX 2 0 0 1\n}\n"
    "*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 1 C: 2\n}\n";
const char* const kTextureFace =
    "*MESH_NUMTVERTEX 3 *MESH_TVERTLIST {\n"
    "*MESH_TVERT 0 0 0 0\n*MESH_TVERT 1 1 0 0\n*MESH_TVERT 2 0 1 0\n}\n"
    "*MESH_TFACELIST {\n*MESH_TFACE 0 0 1 2\n}\n";

std::string material_list(const std::string& bitmap) {
    return "*MATERIAL_LIST { *MATERIAL 0 { *MATERIAL_NAME \"stone\"" +
           (bitmap.empty() ? std::string() : " *MAP_DIFFUSE { *BITMAP \"" + bitmap + "\" }") + " } }\n";
}

std::string object(const std::string& mesh, int material_ref = 0) {
    return "*GEOMOBJECT { *NODE_NAME \"Tri\" *MESH {\n" + mesh + "}" +
           (material_ref >= 0 ? " *MATERIAL_REF " + std::to_string(material_ref) : std::string()) + " }\n";
}

}  // namespace

// aseinfo's output starts with the exact reader's report, byte for byte as
// the reader writes it in this process, and the summary follows it.
TEST(Aseinfo, ExactReportComesFirstUnchanged) {
    for (const char* fixture : {"example.ase", "info-three-objects.ase", "info-utf16-cjk.ase",
                                "info-vertex-count-one-high.ase", "utf16-twin.ase", "bad-face-index.ase"}) {
        SCOPED_TRACE(fixture);
        const std::string path = data_path(fixture);
        std::string report;
        {
            CoutCapture capture;
            aseObject model(path.c_str());
            report = capture.str();
        }
        const RunResult r = aseinfo(quote(path));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.substr(0, report.size() + 20), report + "\n== aseinfo summary\n");
    }
}

// Several objects: the whole scene's counts and box, materials by their full
// names (spaces and all), then each object with its own counts; the run
// without arguments is told of in notes, which leave the verdict alone.
TEST(Aseinfo, SummaryOfAMultiObjectScene) {
    const std::string path = data_path("info-three-objects.ase");
    const RunResult r = aseinfo(quote(path));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(replaced(summary_of(r.out), path, "MODEL"),
              "\n== aseinfo summary\n"
              "Objects: 3\n"
              "Vertices: 10\n"
              "Faces: 4\n"
              "Texture vertices: 0\n"
              "Texture faces: 0\n"
              "Bounding box: (0, 0, 0) to (4, 5, 4)\n"
              "Materials: 2\n"
              "  Material 0 \"02 - Default\"\n"
              "    Shading: Blinn, ambient 0.5882 0.5882 0.5882, specular 0.9 0.9 0.9, shine 0.1, shine strength 0, "
              "self-illumination 0\n"
              "  Material 1 \"Roof Tiles #3\", transparency 0.25\n"
              "    Shading: Blinn, ambient 0.6 0.2 0.1, specular 0.9 0.9 0.9, shine 0.1, shine strength 0, "
              "self-illumination 0\n"
              "Object 1 \"Wall North\"\n"
              "  Vertices: 4\n"
              "  Faces: 2\n"
              "  Texture vertices: 0\n"
              "  Texture faces: 0\n"
              "  Material: 0 \"02 - Default\"\n"
              "  Bitmaps: none\n"
              "  Smoothing groups: 1\n"
              "  Bounding box: (0, 0, 0) to (4, 3, 0)\n"
              "Object 2 \"Roof\"\n"
              "  Vertices: 3\n"
              "  Faces: 1\n"
              "  Texture vertices: 0\n"
              "  Texture faces: 0\n"
              "  Material: 1 \"Roof Tiles #3\"\n"
              "  Bitmaps: none\n"
              "  Smoothing groups: 2\n"
              "  Bounding box: (0, 3, 0) to (4, 5, 2)\n"
              "Object 3 \"Guide Line\"\n"
              "  Vertices: 3\n"
              "  Faces: 1\n"
              "  Texture vertices: 0\n"
              "  Texture faces: 0\n"
              "  Material: none, wireframe colour 0.1 0.6 0.9\n"
              "  Bitmaps: none\n"
              "  Smoothing groups: none\n"
              "  Bounding box: (0, 0, 3) to (4, 0, 4)\n"
              "Helpers: \"Sun Target\"\n"
              "Cameras: none\n"
              "Lights: none\n"
              "Shapes: none\n"
              "\n"
              "Note: " + kNoArguments + "the viewer shows only the first of 3 objects; `aseviewer MODEL` shows them all\n"
              "Note: " + kNoArguments + "the model's bounding sphere (radius 2.5) leaves the default view at distance "
              "15; `aseviewer MODEL` frames it\n"
              "No problems found\n");
    // The exact reader's own line keeps its cut name: its report is not aseinfo's to change.
    EXPECT_NE(r.out.find("\tcheck *MATERIAL_NAME: 0\n"), std::string::npos) << r.out;
}

// A clean single-object model with its texture in media/: the summary, and
// the one verdict.
TEST(Aseinfo, CleanModelSummary) {
    TempModel m(material_list("stone.bmp") +
                "*GEOMOBJECT { *MESH { *MESH_NUMVERTEX 3 *MESH_NUMFACES 1\n"
                "*MESH_VERTEX_LIST {\n"
                "*MESH_VERTEX 0 0.0 1.0 0.0\n*MESH_VERTEX 1 1.0 1.0 0.0\n*MESH_VERTEX 2 -2.5 1.0 2.0\n}\n"
                "*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 1 C: 2\n}\n" +
                kTextureFace + "} *MATERIAL_REF 0 }\n");
    m.add("media/stone.bmp");
    RunResult r = aseinfo(m.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("*** Init mesh from ASE file " + m.path() + "\n", 0), 0u) << r.out;
    EXPECT_EQ(summary_of(r.out),
              "\n== aseinfo summary\n"
              "Objects: 1\n"
              "Vertices: 3\n"
              "Faces: 1\n"
              "Texture vertices: 3\n"
              "Texture faces: 1\n"
              "Bounding box: (-2.5, 0, -1) to (1, 2, -1)\n"
              "Materials: 1\n"
              "  Material 0 \"stone\", bitmap \"stone.bmp\"\n"
              "Object 1 \"\"\n"
              "  Vertices: 3\n"
              "  Faces: 1\n"
              "  Texture vertices: 3\n"
              "  Texture faces: 1\n"
              "  Material: 0 \"stone\"\n"
              "  Bitmaps: \"stone.bmp\"\n"
              "  Smoothing groups: none\n"
              "  Bounding box: (-2.5, 0, -1) to (1, 2, -1)\n"
              "Helpers: none\n"
              "Cameras: none\n"
              "Lights: none\n"
              "Shapes: none\n"
              "\n"
              "No problems found\n");
}

// One list: the scene reader's warnings, aseinfo's own, then those about the
// run without arguments (counted from the records the exact reader read, not
// from tables the normal pass grew), and a verdict that counts them.
TEST(Aseinfo, WarnsOncePerKindOfTrouble) {
    TempModel m(
        "*MATERIAL_LIST { *MATERIAL 0 { *MATERIAL_NAME \"bare\" } }\n"
        "*GEOMOBJECT { *MESH { *MESH_NUMVERTEX 3 *MESH_NUMFACES 4 *MESH_NUMTVERTEX 2\n"
        "*MESH_VERTEX_LIST {\n"
        "*MESH_VERTEX 0 0 0 0\n*MESH_VERTEX 1 1 0 0\n*MESH_VERTEX 2 0 1 0\n}\n"
        "*MESH_TVERTLIST {\n*MESH_TVERT 0 0 0 0\n*MESH_TVERT 1 1 0 0\n}\n"
        "*MESH_TFACELIST {\n*MESH_TFACE 0 0 1 7\n}\n"
        "} *MATERIAL_REF 2 }\n");
    RunResult r = aseinfo(m.path());
    EXPECT_EQ(r.status, 0);
    // No face block: both readers find no face. The face count is the scene
    // reader's warning alone; the material "bare" names no bitmap and is not
    // looked up; with nothing drawn, that the vertices lie flat goes unsaid.
    EXPECT_EQ(replaced(findings_of(r.out), m.path(), "MODEL"),
              "Warning: object \"\": *MESH_NUMFACES says 4, the face list holds 0\n"
              "Warning: object \"\": 1 texture face for 0 faces; a face without one gets texture coordinate (0, 0)\n"
              "Warning: object \"\": *MATERIAL_REF 2 names no material; drawn in its wireframe colour\n"
              "Warning: no object has a face, so the viewer has nothing to show\n"
              "Warning: " + kNoArguments + "1 texture face corner of object 1 names no texture vertex\n"
              "5 warnings\n");
}

// Corners naming no vertex, negative ones included, counted per corner for
// the run without arguments; the scene reader drops the faces.
TEST(Aseinfo, WarnsAboutFaceCornersNamingNoVertex) {
    TempModel m(object("*MESH_NUMVERTEX 3 *MESH_NUMFACES 3\n"
                       "*MESH_VERTEX_LIST { *MESH_VERTEX 0 0 0 0 *MESH_VERTEX 1 1 0 0 *MESH_VERTEX 2 0 0 1 }\n"
                       "*MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: 1 C: 5 *MESH_FACE 1: A: -1 B: 2 C: 9\n"
                       "*MESH_FACE 2: A: 0 B: 1 C: 2 }\n",
                       -1));
    RunResult r = aseinfo(m.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\nWarning: " + kNoArguments + "3 face corners of object 1 name no vertex\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nWarning: object \"Tri\": 2 faces dropped: a corner is missing or outside its list\n"),
              std::string::npos)
        << r.out;
}

// A count the exact reader cannot match stops it inside its report: one
// English line follows its error line, naming the block, the declared count
// and the count the list holds; then the summary of what `aseviewer FILE`
// and aseconvert draw (the scene reader's view, in this process too), with
// a warning that the run without arguments stops. The status stays 1
// (--strict too), in the text and in --json.
TEST(Aseinfo, CountMismatchGetsTheSceneSummaryWithStatus1) {
    TempModel huge_tvertices(object(std::string(kUprightTriangle) +
                                    "*MESH_NUMTVERTEX 2147483647 *MESH_TVERTLIST {\n*MESH_TVERT 0 0 0 0\n}\n", -1));
    const struct {
        const char* name;
        std::string path;
        std::string stop;  // the reader's last lines
        std::string why;
    } cases[] = {
        // *MESH_NUMFACES 2, one face in the block.
        {"face count above the block", data_path("face-count-mismatch.ase"), "\tAdded 1 Nb Faces\n",
         "the face list of object 1 declares 2 faces but holds 1"},
        // No *MESH_NUMFACES counts as 0.
        {"face count missing", data_path("face-count-missing.ase"), "\tAdded 1 Nb Faces\n",
         "the face list of object 1 declares 0 faces but holds 1"},
        // The reader reads none of a list whose count is negative: how many it holds is the scene reader's count.
        {"negative vertex count", data_path("negative-vertex-count.ase"), "\tAdded 0 Vertices\n",
         "the vertex list of object 1 declares -1 vertices but holds 3"},
        {"texture vertex count beyond the file", huge_tvertices.path(), "\tAdded 0 TVertices\n",
         "the texture vertex list of object 1 declares 2147483647 texture vertices but holds 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Scene scene = read_scene(c.path.c_str());
        size_t vertices = 0, faces = 0;
        for (const SceneObject& o : scene.objects) {
            vertices += o.vertices.size();
            faces += o.faces.size();
        }
        for (const char* option : {"", "--strict "}) {
            SCOPED_TRACE(option);
            const RunResult r = aseinfo(option + quote(c.path));
            EXPECT_EQ(r.status, 1);
            const std::string middle = c.stop + "!!! Erreur dans le fichier\naseinfo: " + c.why + "\n\n== aseinfo summary\n";
            const size_t at = r.out.find(middle);
            ASSERT_NE(at, std::string::npos) << r.out;
            EXPECT_EQ(r.out.find("!!! Erreur"), r.out.find(middle) + c.stop.size());
            const std::string summary = summary_of(r.out);
            EXPECT_NE(summary.find("\nObjects: " + std::to_string(scene.objects.size()) + "\nVertices: " +
                                   std::to_string(vertices) + "\nFaces: " + std::to_string(faces) + "\n"),
                      std::string::npos)
                << summary;
            const std::string findings = findings_of(r.out);
            EXPECT_NE(findings.find("Warning: " + kNoArguments + "the viewer stops with an error: " + c.why + "\n"),
                      std::string::npos)
                << findings;
            EXPECT_EQ(aseinfo_stderr(option + quote(c.path)).out, "");

            const std::vector<nlohmann::json> docs = documents(aseinfo(option + std::string("--json ") + quote(c.path)).out);
            ASSERT_EQ(docs.size(), 1u);
            EXPECT_EQ(docs[0]["status"], 1);
            EXPECT_EQ(docs[0]["error"], c.why);
            EXPECT_EQ(docs[0]["counts"]["objects"], scene.objects.size());
            EXPECT_EQ(docs[0]["counts"]["vertices"], vertices);
            EXPECT_EQ(docs[0]["counts"]["faces"], faces);
            EXPECT_EQ(docs[0]["warnings"].back(), kNoArguments + "the viewer stops with an error: " + c.why);
        }
    }
}

// A file whose counts do not match its lists but that loads is warned
// about; it is not "No problems found".
TEST(Aseinfo, CountsThatDoNotMatchButLoadAreWarned) {
    // *MESH_NUMVERTEX 5 for 4 vertices: the exact reader reads a fifth from
    // the next block, its stream fails there, and the faces go unread.
    const std::string path = data_path("info-vertex-count-one-high.ase");
    const RunResult r = aseinfo(quote(path));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("No problems found"), std::string::npos);
    EXPECT_EQ(findings_of(r.out),
              "Warning: object \"Pyramid\": *MESH_NUMVERTEX says 5, the vertex list holds 4\n"
              "Warning: " + kNoArguments + "the viewer reads 0 of object 1's faces (*MESH_NUMFACES says 4, the face "
              "list holds 4)\n"
              "2 warnings\n");
}

// --strict turns any warning into status 4; notes never count. Options and
// the file come in either order.
TEST(Aseinfo, StrictTurnsWarningsIntoStatus4) {
    const std::string good = quote(data_path("info-three-objects.ase"));
    const std::string warned = quote(data_path("info-vertex-count-one-high.ase"));
    const struct {
        std::string args;
        int status;
        const char* verdict;
    } cases[] = {
        {good, 0, "No problems found\n"},
        {"--strict " + good, 0, "No problems found\n"},
        {warned, 0, "2 warnings\n"},
        {"--strict " + warned, 4, "2 warnings\n"},
        {warned + " --strict", 4, "2 warnings\n"},
        {"--strict -- " + warned, 4, "2 warnings\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult r = aseinfo(c.args);
        EXPECT_EQ(r.status, c.status);
        const std::string verdict = c.verdict;
        ASSERT_GE(r.out.size(), verdict.size());
        EXPECT_EQ(r.out.substr(r.out.size() - verdict.size()), verdict);
    }
}

// Several files in turn, one a line with --brief: good ones, one whose count
// does not match (the exact reader stops), one missing; the worst status.
TEST(Aseinfo, SeveralFilesAndBrief) {
    const std::string good = quote(data_path("three-objects-three-colours.ase"));
    const std::string mismatch = quote(data_path("face-count-mismatch.ase"));
    const std::string files = good + " " + mismatch + " /nonexistent.ase " + quote(data_path("example.ase"));
    const RunResult brief = aseinfo("--brief " + files);
    EXPECT_EQ(brief.status, 2);
    std::istringstream lines(brief.out);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    ASSERT_EQ(got.size(), 4u) << brief.out;
    EXPECT_EQ(got[0], data_path("three-objects-three-colours.ase") + ": status 0, 3 objects, 36 faces, 0 warnings");
    // Its bitmap is nowhere, the scene reader warns of the count, and the run without arguments stops on it.
    EXPECT_EQ(got[1], data_path("face-count-mismatch.ase") +
                          ": status 1, 1 object, 1 face, 3 warnings; the face list of object 1 declares 2 faces but "
                          "holds 1");
    EXPECT_EQ(got[2], "/nonexistent.ase: status 2, cannot open");
    EXPECT_EQ(got[3].rfind(data_path("example.ase") + ": status 0, 1 object, ", 0), 0u) << got[3];

    // Without --brief, each whole report in turn, in order.
    const RunResult whole = aseinfo(good + " " + quote(data_path("example.ase")));
    EXPECT_EQ(whole.status, 0);
    const size_t first = whole.out.find("*** Init mesh from ASE file " + data_path("three-objects-three-colours.ase"));
    const size_t second = whole.out.find("*** Init mesh from ASE file " + data_path("example.ase"));
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    const size_t summary = whole.out.find("\n== aseinfo summary\n");
    EXPECT_LT(first, summary);
    EXPECT_LT(summary, second);
    EXPECT_NE(whole.out.find("\n== aseinfo summary\n", second), std::string::npos);
}

// --json: one document a line and nothing else on standard output, for a
// file that loads, one whose count does not match (the exact reader stops,
// the scene reader's counts stand) and one missing, each alone and all in one run,
// where the exit status is the worst; --strict and --brief apply as to the
// text.
TEST(Aseinfo, JsonDocumentsAndStatuses) {
    using nlohmann::json;
    const std::string good = data_path("three-objects-three-colours.ase");
    const std::string mismatch = data_path("face-count-mismatch.ase");
    const std::string warned = data_path("example.ase");  // its bitmap is nowhere: one warning
    const json missing_doc = {
        {"file", "/nonexistent.ase"}, {"status", 2}, {"error", "cannot open /nonexistent.ase: No such file or directory"}};
    const struct {
        const char* name;
        std::string args;
        int status;
        std::vector<int> statuses;  // of each document in turn
    } cases[] = {
        {"one that loads", "--json " + quote(good), 0, {0}},
        {"a count mismatch", "--json " + quote(mismatch), 1, {1}},
        {"missing", "--json /nonexistent.ase", 2, {2}},
        {"a warning, --strict", "--strict --json " + quote(warned), 4, {4}},
        {"several", "--json " + quote(good) + " " + quote(mismatch) + " /nonexistent.ase " + quote(warned), 2,
         {0, 1, 2, 0}},
        {"several, --brief", "--json --brief " + quote(mismatch) + " " + quote(good), 1, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = aseinfo(c.args);
        EXPECT_EQ(r.status, c.status);
        const std::vector<json> docs = documents(r.out);
        ASSERT_EQ(docs.size(), c.statuses.size()) << r.out;
        for (size_t i = 0; i < docs.size(); ++i) {
            EXPECT_EQ(docs[i]["status"], c.statuses[i]) << docs[i];
            if (c.statuses[i] == 1) {
                // The scene reader's counts, as for a file that loads.
                EXPECT_EQ(docs[i]["file"], mismatch);
                EXPECT_EQ(docs[i]["error"], "the face list of object 1 declares 2 faces but holds 1");
                EXPECT_EQ(docs[i]["counts"], json::parse(R"({"objects": 1, "vertices": 3, "faces": 1,
                                                             "texture_vertices": 3, "texture_faces": 1})"));
            } else if (c.statuses[i] == 2) {
                EXPECT_EQ(docs[i], missing_doc);
            }
        }
    }

    const json full = documents(aseinfo("--json " + quote(good)).out).at(0);
    EXPECT_EQ(full["file"], good);
    EXPECT_EQ(full["error"], nullptr);
    EXPECT_EQ(full["counts"], json::parse(R"({"objects": 3, "vertices": 24, "faces": 36, "texture_vertices": 0,
                                              "texture_faces": 0})"));
    EXPECT_EQ(full["objects"].size(), 3u);
    EXPECT_EQ(full["verdict"], "No problems found");
    // --brief keeps these fields of the whole document, and only these.
    const json brief = documents(aseinfo("--brief --json " + quote(good)).out).at(0);
    json kept;
    for (const char* key : {"file", "status", "error", "counts", "warnings"}) kept[key] = full[key];
    EXPECT_EQ(brief, kept);

    const json strict = documents(aseinfo("--json --strict " + quote(warned)).out).at(0);
    EXPECT_EQ(strict["warnings"].size(), 1u);
    EXPECT_EQ(strict["verdict"], "1 warning");
    // The reason a file cannot be opened still goes to standard error.
    EXPECT_EQ(aseinfo_stderr("--json /nonexistent.ase").out,
              "aseinfo: cannot open /nonexistent.ase: No such file or directory\n");
}

// Cameras, lights and the animation as the text gives them, with the
// values typed: a camera's settings, targets, what moves, and each track.
TEST(Aseinfo, JsonCamerasLightsAndAnimation) {
    const RunResult r = aseinfo("--json " + quote(data_path("info-anim-kinds.ase")));
    EXPECT_EQ(r.status, 0);
    const std::vector<nlohmann::json> docs = documents(r.out);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0]["helpers"], nlohmann::json::parse(R"(["Rig"])"));
    EXPECT_EQ(docs[0]["cameras"], nlohmann::json::parse(R"([{"name": "Free Cam", "fov_degrees": 60, "fov_radians": 1.0472,
        "near": 2.5, "far": 500, "target_distance": 100, "target": null, "moves": true, "target_moves": false}])"));
    EXPECT_EQ(docs[0]["lights"], nlohmann::json::parse(R"([{"name": "Spot", "type": "Target", "on": true,
        "colour": [1, 1, 1], "intensity": 1, "spot": true, "hotspot": 43, "falloff": 45,
        "attenuation": {"used": false, "start": 80, "end": 200}, "target": "Spot.Target", "moves": true,
        "target_moves": true}])"));
    EXPECT_EQ(docs[0]["objects"][0]["parent"], "Rig");
    EXPECT_EQ(docs[0]["animation"], nlohmann::json::parse(R"({"first_frame": 0, "last_frame": 50, "frame_speed": 25,
        "ticks_per_frame": 192, "tracks": [
        {"node": "Rig", "channel": "position", "kind": "linear", "keys": 3, "first_frame": 0, "last_frame": 50},
        {"node": "Rig", "channel": "rotation", "kind": "bezier", "keys": 2, "first_frame": 0.5, "last_frame": 10},
        {"node": "Rig", "channel": "scale", "kind": "tcb", "keys": 1, "first_frame": 5, "last_frame": 5},
        {"node": "Spot", "channel": "position", "kind": "sample", "keys": 2, "first_frame": 0, "last_frame": 50},
        {"node": "Spot.Target", "channel": "position", "kind": "tcb", "keys": 2, "first_frame": 25,
         "last_frame": 37.5}]})"));
}

// Each material in full: its colours, shading and every map with its
// bitmap, amount, transform, whether its file is found and whether it is
// drawn (the diffuse map alone is).
TEST(Aseinfo, JsonMaterialsInFull) {
    const struct {
        const char* fixture;
        const char* material;  // materials[0], each map's path as whether it was found
    } cases[] = {
        {"material-specular-twosided-selfillum.ase",
         R"({"number": 0, "name": "Glossy Red", "bitmap": null, "transparency": 0, "diffuse": [0.8, 0.1, 0.1],
             "ambient": [0.2, 0.05, 0.05], "specular": [1, 0.95, 0.9], "shine": 0.5, "shine_strength": 0.8,
             "self_illumination": 0.25, "two_sided": true, "shading": "Phong", "shading_written": true,
             "transparency_falloff": {"direction": "out", "amount": 0.5, "type": "Additive"}, "maps": [],
             "submaterials": []})"},
        {"material-opacity-bump-maps.ase",
         R"({"number": 0, "name": "Fence", "bitmap": "checker.bmp", "transparency": 0,
             "diffuse": [0.5882, 0.5882, 0.5882], "ambient": [0.5882, 0.5882, 0.5882], "specular": [0.9, 0.9, 0.9],
             "shine": 0.1, "shine_strength": 0, "self_illumination": 0, "two_sided": false, "shading": "Blinn",
             "shading_written": true, "transparency_falloff": {"direction": "in", "amount": 0, "type": "Filter"},
             "maps": [
              {"kind": "diffuse", "bitmap": "checker.bmp", "path": true, "amount": 0.75, "u_offset": 0,
               "v_offset": 0, "u_tiling": 1, "v_tiling": 1, "angle": 0, "drawn": true},
              {"kind": "opacity", "bitmap": "fence-mask.tga", "path": false, "amount": 1, "u_offset": 0.25,
               "v_offset": 0, "u_tiling": 2, "v_tiling": 2, "angle": 0, "drawn": true},
              {"kind": "bump", "bitmap": "checker.bmp", "path": true, "amount": 0.3, "u_offset": 0, "v_offset": 0,
               "u_tiling": 1, "v_tiling": 1, "angle": 0, "drawn": false},
              {"kind": "reflection", "bitmap": null, "path": false, "amount": 0.5, "u_offset": 0, "v_offset": 0,
               "u_tiling": 1, "v_tiling": 1, "angle": 0, "drawn": false}],
             "submaterials": []})"},
        // Only the old fields: the tool's defaults, not written.
        {"two-materials.ase",
         R"({"number": 0, "name": "first", "bitmap": null, "transparency": 0, "diffuse": [0.8, 0.8, 0.8],
             "ambient": [0.5882, 0.5882, 0.5882], "specular": [0.9, 0.9, 0.9], "shine": 0.1, "shine_strength": 0,
             "self_illumination": 0, "two_sided": false, "shading": "Blinn", "shading_written": false,
             "transparency_falloff": {"direction": "in", "amount": 0, "type": "Filter"}, "maps": [],
             "submaterials": []})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const RunResult r = aseinfo("--json " + quote(data_path(c.fixture)));
        EXPECT_EQ(r.status, 0);
        const std::vector<nlohmann::json> docs = documents(r.out);
        ASSERT_EQ(docs.size(), 1u);
        nlohmann::json material = docs[0]["materials"].at(0);
        for (nlohmann::json& map : material["maps"]) map["path"] = !map["path"].is_null();
        EXPECT_EQ(material, nlohmann::json::parse(c.material));
    }
    const RunResult lights = aseinfo("--json " + quote(data_path("lights-omni-spot-directional.ase")));
    const std::vector<nlohmann::json> docs = documents(lights.out);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0]["environment"], nlohmann::json::parse(R"({"background": [0.2, 0.3, 0.4],
        "ambient": [0.1, 0.1, 0.1]})"));
    EXPECT_EQ(docs[0]["lights"], nlohmann::json::parse(R"([
        {"name": "Omni01", "type": "Omni", "on": true, "colour": [1, 0.9, 0.8], "intensity": 1.2, "spot": false,
         "hotspot": 43, "falloff": 45, "attenuation": {"used": false, "start": 80, "end": 200}, "target": null,
         "moves": false, "target_moves": false},
        {"name": "Spot01", "type": "Target", "on": true, "colour": [1, 1, 1], "intensity": 1.5, "spot": true,
         "hotspot": 30, "falloff": 40, "attenuation": {"used": true, "start": 10, "end": 120},
         "target": "Spot01.Target", "moves": true, "target_moves": false},
        {"name": "Sun", "type": "Directional", "on": false, "colour": [1, 1, 0.9], "intensity": 1, "spot": false,
         "hotspot": 100, "falloff": 102, "attenuation": {"used": false, "start": 80, "end": 200}, "target": null,
         "moves": false, "target_moves": false}])"));
}

// Names are written as valid JSON whatever they hold: quotes, backslashes
// and UTF-8 as they are; what JSON cannot carry (an encoded surrogate, a
// path that is not UTF-8) as U+FFFD. A bitmap found names its file, one
// not found the places looked.
TEST(Aseinfo, JsonNamesAndBitmaps) {
    const std::string surrogate = "\xED\xA0\x80";  // UTF-8's shape, but no character
    const std::string u_fffd = "\xEF\xBF\xBD";
    TempModel m("*MATERIAL_LIST { *MATERIAL 0 { *MATERIAL_NAME \"stone " + surrogate +
                "\" *MAP_DIFFUSE { *BITMAP \"maps\\bark.bmp\" } }\n"
                "*MATERIAL 1 { *MATERIAL_NAME \"moss\" *MAP_DIFFUSE { *BITMAP \"moss.bmp\" } } }\n"
                "*GEOMOBJECT { *NODE_NAME \"Quote\"d C:\\dir \xC3\xA9t\xC3\xA9\" *MESH {\n" +
                kUprightTriangle + kTextureFace + "} *MATERIAL_REF 0 }\n" +
                "*GEOMOBJECT { *NODE_NAME \"Moss\" *MESH {\n" + kUprightTriangle + kTextureFace +
                "} *MATERIAL_REF 1 }\n");
    m.add("media/bark.bmp");
    const std::string odd_path = m.dir() + "/model-\xFF.ase";
    std::filesystem::copy_file(m.path(), odd_path);

    const RunResult r = aseinfo("--json " + quote(m.path()) + " " + quote(odd_path));
    EXPECT_EQ(r.status, 0);
    const std::vector<nlohmann::json> docs = documents(r.out);
    ASSERT_EQ(docs.size(), 2u) << r.out;
    const nlohmann::json& doc = docs[0];
    EXPECT_EQ(doc["objects"][0]["name"], "Quote\"d C:\\dir \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(doc["materials"][0]["name"], "stone " + u_fffd + u_fffd + u_fffd);
    EXPECT_EQ(doc["materials"][0]["bitmap"], "maps\\bark.bmp");
    ASSERT_EQ(doc["bitmaps"].size(), 2u);
    EXPECT_EQ(doc["bitmaps"][0]["name"], "maps\\bark.bmp");
    EXPECT_EQ(doc["bitmaps"][0]["path"], m.dir() + "/media/bark.bmp");
    EXPECT_EQ(doc["bitmaps"][1]["path"], nullptr);
    EXPECT_EQ(doc["bitmaps"][1]["places"][0], m.dir() + "/moss.bmp");
    EXPECT_EQ(doc["warnings"].size(), 1u) << doc["warnings"];
    EXPECT_EQ(docs[1]["file"], m.dir() + "/model-" + u_fffd + ".ase");
    EXPECT_EQ(docs[1]["materials"], doc["materials"]);
}

// --help prints the usage on standard output; bad usage is one line on
// standard error, pointing at --help, with status 2, as a file that cannot
// be opened gives 2.
TEST(Aseinfo, UsageAndExitStatus) {
    const RunResult help = aseinfo("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: aseinfo [-r] [--strict] [--brief] [--json] [--textures DIR]... FILE|FOLDER...\n", 0),
              0u)
        << help.out;
    for (const char* listed : {"\n  -r ", "\n  --strict ", "\n  --brief ", "\n  --json ", "\n  --textures DIR\n", "\n  -- ", "\n  0  ",
                               "\n  1  ", "\n  2  ", "\n  4  "})
        EXPECT_NE(help.out.find(listed), std::string::npos) << listed;
    EXPECT_EQ(aseinfo_stderr("--help").out, "");
    const RunResult version = aseinfo("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "aseinfo " ASEVIEWER_VERSION "\n");

    const struct {
        const char* name;
        std::string args;
        std::string message;  // all of standard error
    } cases[] = {
        {"no argument", "", "aseinfo: no FILE given (see aseinfo --help)\n"},
        {"only --strict", "--strict", "aseinfo: no FILE given (see aseinfo --help)\n"},
        {"unknown option", "--strickt " + quote(data_path("example.ase")),
         "aseinfo: unknown option --strickt (see aseinfo --help)\n"},
        {"a short one", "-x " + quote(data_path("example.ase")), "aseinfo: unknown option -x (see aseinfo --help)\n"},
        {"options after --", "-- ", "aseinfo: no FILE given (see aseinfo --help)\n"},
        {"--textures without its folder", "--textures", "aseinfo: --textures needs a folder (see aseinfo --help)\n"},
        {"--textures= empty", "--textures= " + quote(data_path("example.ase")),
         "aseinfo: --textures needs a folder (see aseinfo --help)\n"},
        {"--textures naming no folder", "--textures " + quote(data_path("example.ase")) + " " + quote(data_path("example.ase")),
         "aseinfo: --textures: not a folder: " + data_path("example.ase") + " (see aseinfo --help)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult out = aseinfo(c.args);
        EXPECT_EQ(out.status, 2);
        EXPECT_EQ(out.out, "");
        EXPECT_EQ(aseinfo_stderr(c.args).out, c.message);
    }

    for (const char* path : {"/nonexistent/statue.ase", "/"}) {
        SCOPED_TRACE(path);
        const RunResult bad = aseinfo(path);
        EXPECT_EQ(bad.status, 2);
        EXPECT_EQ(bad.out, "");  // the reason goes to standard error
    }
    EXPECT_EQ(aseinfo_stderr("/nonexistent/statue.ase").out,
              "aseinfo: cannot open /nonexistent/statue.ase: No such file or directory\n");
}

// A file with no *3DSMAX_ASCIIEXPORT header and no keyword of a model is
// refused as the viewer and aseconvert refuse it: status 2, whatever the
// options, nothing on standard output but its --brief line or document, and
// one line on standard error (a second for what looks like UTF-16 without
// its byte-order mark). The header alone, or a file cut short inside its
// blocks, is a model, warned of as before.
TEST(Aseinfo, WhatIsNotAModelIsRefused) {
    std::string noise;
    for (int i = 0; i < 512; ++i) noise += static_cast<char>((i * 151 + 7) % 256);
    std::string utf16;
    for (const char c : std::string(kUprightTriangle)) utf16 += std::string(1, '\0') + c;  // big-endian, no mark
    const std::string reason = "not an ASE file: no *3DSMAX_ASCIIEXPORT header and no keyword of a model";
    const std::string utf16_hint =
        "it looks like UTF-16 without a byte-order mark; save it as 8-bit text or as UTF-16 with its byte-order mark";
    const struct {
        const char* name;
        std::string bytes;
        bool utf16;
    } refused[] = {
        {"an empty file", "", false},
        {"random bytes", noise, false},
        {"another text", "Read me first.\nThese models are *not* mine: {ask} before use.\n", false},
        {"braces alone", "{ { } }\n", false},
        {"keywords misspelt", "*GEOM_OBJECT { *MESHES { } }\n", false},
        {"UTF-16 without its mark", utf16, true},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        TempModel m(c.bytes);
        const std::string p = m.path();
        std::string said = "aseinfo: " + p + ": " + reason + "\n";
        if (c.utf16) said += "aseinfo: " + p + ": " + utf16_hint + "\n";
        for (const char* option : {"", "--strict "}) {
            const RunResult r = aseinfo(option + quote(p));
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(aseinfo_stderr(option + quote(p)).out, said);
        }
        const RunResult brief = aseinfo("--brief " + quote(p));
        EXPECT_EQ(brief.status, 2);
        EXPECT_EQ(brief.out, p + ": status 2, not an ASE file\n");
        const RunResult json = aseinfo("--json " + quote(p));
        EXPECT_EQ(json.status, 2);
        const std::vector<nlohmann::json> docs = documents(json.out);
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(docs[0], (nlohmann::json{{"file", p}, {"status", 2}, {"error", p + ": " + reason}}));
    }

    const struct {
        const char* name;
        std::string bytes;
        std::string findings;
    } models[] = {
        {"the header alone", "*3DSMAX_ASCIIEXPORT 200\n",
         "Warning: no object or face found, so the viewer has nothing to show\n1 warning\n"},
        {"cut short in its face list",
         "*3DSMAX_ASCIIEXPORT 200\n*GEOMOBJECT { *NODE_NAME \"Tri\" *MESH {\n" +
             std::string(kUprightTriangle).substr(0, std::string(kUprightTriangle).size() - 2),
         "Warning: the file ends inside 3 open blocks\n1 warning\n"},
    };
    for (const auto& c : models) {
        SCOPED_TRACE(c.name);
        TempModel m(c.bytes);
        const RunResult r = aseinfo(quote(m.path()));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("*** Init mesh from ASE file " + m.path() + "\n", 0), 0u) << r.out;
        EXPECT_EQ(findings_of(r.out), c.findings);
        EXPECT_EQ(aseinfo_stderr(quote(m.path())).out, "");
    }
}

// A FOLDER stands for its model files (.ase, and the .asc and .ask some
// writers give theirs) in name order, letter case aside (a
// folder named like a model is none); with -r its sub-folders follow, depth
// first. A named folder with no model file is refused (status 2) rather than
// passed over, in the text, --brief and --json; a folder inside it with none
// is not. `--` lets a folder and files whose names start with '-' through.
TEST(Aseinfo, FoldersAndSubFolders) {
    const std::string good = "*3DSMAX_ASCIIEXPORT 200\n" + object(kUprightTriangle, -1);
    TempModel m(good);  // model.ase
    m.add("B.ASE", good);
    m.add("a.ase", good);
    m.add("readme.txt", "not a model");
    m.add("c.asc", good);
    m.add("Sketch.ASK", good);
    m.add("c.ascii", good);
    m.add("junk.ase", "");
    m.add("folder.ase/");
    m.add("sub/c.ase", good);
    m.add("sub/deeper/d.ase", good);
    m.add("none/");
    m.add("none/inner/");
    const std::string d = m.dir();
    auto line = [](const std::string& path) { return path + ": status 0, 1 object, 1 face, 0 warnings\n"; };
    const std::string top =
        line(d + "/a.ase") + line(d + "/B.ASE") + line(d + "/c.asc") + d + "/junk.ase: status 2, not an ASE file\n" +
        line(d + "/model.ase") + line(d + "/Sketch.ASK");
    const std::string none = d + "/none: status 2, cannot open\n";
    const struct {
        const char* name;
        std::string args;
        int status;
        std::string out;
    } cases[] = {
        {"a folder", quote(d), 2, top},
        {"-r", "-r " + quote(d), 2, top + line(d + "/sub/c.ase") + line(d + "/sub/deeper/d.ase")},
        {"-r after it", quote(d + "/sub") + " -r", 0, line(d + "/sub/c.ase") + line(d + "/sub/deeper/d.ase")},
        {"without -r, the sub-folder alone", quote(d + "/sub"), 0, line(d + "/sub/c.ase")},
        {"a folder with none", quote(d + "/none"), 2, none},
        {"with none, even with -r", "-r " + quote(d + "/none") + " " + quote(d + "/sub/deeper"), 2,
         none + line(d + "/sub/deeper/d.ase")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = aseinfo("--brief " + c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        // --json: a document per line of --brief, in the same order, and the same status.
        const RunResult json = aseinfo("--json --brief " + c.args);
        EXPECT_EQ(json.status, c.status);
        const std::vector<nlohmann::json> docs = documents(json.out);
        std::istringstream lines(c.out);
        size_t n = 0;
        for (std::string want; std::getline(lines, want); ++n) {
            ASSERT_LT(n, docs.size());
            EXPECT_EQ(want.rfind(docs[n]["file"].get<std::string>() + ": status " + docs[n]["status"].dump() + ",", 0),
                      0u)
                << want << "\n" << docs[n];
        }
        EXPECT_EQ(docs.size(), n);
    }
    EXPECT_EQ(aseinfo_stderr(quote(d + "/none")).out, "aseinfo: cannot open " + d + "/none: a folder with no model file (.ase, .asc or .ask)\n");
    const RunResult empty_json = aseinfo("--json " + quote(d + "/none"));
    EXPECT_EQ(documents(empty_json.out).at(0),
              (nlohmann::json{{"file", d + "/none"}, {"status", 2},
                              {"error", "cannot open " + d + "/none: a folder with no model file (.ase, .asc or .ask)"}}));

    // Without --brief, each file's whole report in turn.
    const RunResult whole = aseinfo(quote(d + "/sub") + " -r");
    EXPECT_EQ(whole.status, 0);
    const size_t c_at = whole.out.find("*** Init mesh from ASE file " + d + "/sub/c.ase\n");
    const size_t d_at = whole.out.find("*** Init mesh from ASE file " + d + "/sub/deeper/d.ase\n");
    EXPECT_EQ(c_at, 0u) << whole.out;
    ASSERT_NE(d_at, std::string::npos) << whole.out;
    EXPECT_NE(whole.out.find("\n== aseinfo summary\n"), whole.out.rfind("\n== aseinfo summary\n"));

    // Names that look like options, after --, from the folder's parent.
    m.add("--models/--x.ase", good);
    const RunResult dashes = run_command("cd " + quote(d) + " && " + ASEINFO_EXE + " --brief -r -- --models 2>&1");
    EXPECT_EQ(dashes.status, 0);
    EXPECT_EQ(dashes.out, line("--models/--x.ase"));
    EXPECT_EQ(run_command("cd " + quote(d) + " && " + ASEINFO_EXE + " --brief -- --models/--x.ase 2>&1").out,
              line("--models/--x.ase"));
    EXPECT_EQ(run_command("cd " + quote(d) + " && " + ASEINFO_EXE + " --brief --models 2>&1").out,
              "aseinfo: unknown option --models (see aseinfo --help)\n");

    // A sub-folder that cannot be read is named, the others still checked.
    if (geteuid() != 0) {  // root reads every folder
        std::filesystem::permissions(d + "/sub/deeper", std::filesystem::perms::none);
        const RunResult r = aseinfo("--brief -r " + quote(d + "/sub"));
        std::filesystem::permissions(d + "/sub/deeper", std::filesystem::perms::owner_all);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, line(d + "/sub/c.ase") + d + "/sub/deeper: status 2, cannot open\n");
    }
}

// Each distinct bitmap the scene draws is looked for where the viewer looks
// for it; one that no place holds as a file is a warning naming the places.
// A material without a bitmap is never looked up.
TEST(Aseinfo, WarnsOfBitmapsNotFound) {
    const struct {
        const char* name;
        std::string bitmap;  // "": no bitmap
        const char* lay_out;  // beside model.ase; "" nothing
        bool found;
    } cases[] = {
        {"in media/", "bark.bmp", "media/bark.bmp", true},
        {"beside the model", "bark.bmp", "bark.bmp", true},
        {"a Windows path, by its base name in media/", "C:\\maps\\bark.bmp", "media/bark.bmp", true},
        {"another letter case", "Bark.BMP", "media/bark.bmp", true},
        {"nowhere", "bark.bmp", "", false},
        {"a folder where the image would be", "bark.bmp", "media/bark.bmp/", false},
        {"no bitmap", "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two objects with the one material: a bitmap is looked up once.
        TempModel m(material_list(c.bitmap) + object(std::string(kUprightTriangle) + kTextureFace) +
                    object(std::string(kUprightTriangle) + kTextureFace));
        if (*c.lay_out) m.add(c.lay_out);
        const RunResult r = aseinfo(m.path());
        EXPECT_EQ(r.status, 0);
        const std::string findings = replaced(findings_of(r.out), m.dir(), "DIR");
        if (c.found) {
            EXPECT_EQ(findings.find("Warning:"), std::string::npos) << findings;
            EXPECT_NE(findings.find("No problems found\n"), std::string::npos) << findings;
            continue;
        }
        const std::string warning = "Warning: texture \"bark.bmp\" not found; looked for DIR/bark.bmp, DIR/media/bark.bmp, ";
        const size_t at = findings.find(warning);
        ASSERT_NE(at, std::string::npos) << findings;
        EXPECT_EQ(findings.find(warning, at + 1), std::string::npos) << findings;
        const std::string line = findings.substr(at, findings.find('\n', at) - at);
        const std::string tail = "; drawn in its material's colour";
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
        EXPECT_NE(findings.find("\n1 warning\n"), std::string::npos) << findings;
    }

    // No material at all: no material is invented, nothing is looked up.
    TempModel bare(object(kUprightTriangle, -1));
    const RunResult r = aseinfo(bare.path());
    EXPECT_NE(r.out.find("\nMaterials: 0\nObject 1"), std::string::npos) << r.out;
    EXPECT_EQ(findings_of(r.out), "No problems found\n");
}

// Game paths found under --textures roots, in the text and the JSON: a game
// editor's path below its base folder with no extension (a .tga there), a
// map compiler's shader name (a .jpg there). Without a root, the miss names
// where it looked; a root that does not hold it is named among the roots.
TEST(Aseinfo, BitmapsUnderGameRoots) {
    const std::string root = data_path("game-root");
    const struct {
        const char* fixture;
        const char* bitmap;
        std::string found;  // below the root
    } cases[] = {
        {"darkradiant-game-path.ase", "\\\\base\\textures\\darkmod\\stone\\wall", "/textures/darkmod/stone/wall.tga"},
        {"q3map2-shader-as-bitmap.ase", "textures/base_wall/concrete", "/textures/base_wall/concrete.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string path = quote(data_path(c.fixture));
        const RunResult found = aseinfo("--strict --textures " + quote(data_path("media")) + " --textures=" +
                                        quote(root) + " " + path);
        EXPECT_EQ(found.status, 0) << found.out;
        EXPECT_EQ(findings_of(found.out).find("Warning:"), std::string::npos) << found.out;
        const nlohmann::json doc = documents(aseinfo("--json --textures " + quote(root) + " " + path).out).at(0);
        ASSERT_EQ(doc["bitmaps"].size(), 1u) << doc;
        EXPECT_EQ(doc["bitmaps"][0]["name"], c.bitmap);
        EXPECT_EQ(doc["bitmaps"][0]["path"], root + c.found);
        EXPECT_EQ(doc["warnings"], nlohmann::json::array());

        const nlohmann::json missed = documents(aseinfo("--json " + path).out).at(0);
        EXPECT_EQ(missed["bitmaps"][0]["path"], nullptr);
        ASSERT_EQ(missed["warnings"].size(), 1u) << missed;
        EXPECT_EQ(missed["warnings"][0].get<std::string>().rfind(std::string("texture \"") + c.bitmap + "\" not found; looked for ", 0), 0u)
            << missed["warnings"][0];
        const nlohmann::json elsewhere = documents(aseinfo("--json --textures " + quote(data_path("media")) + " " + path).out).at(0);
        ASSERT_EQ(elsewhere["warnings"].size(), 1u) << elsewhere;
        EXPECT_EQ(elsewhere["warnings"][0].get<std::string>().rfind(std::string("texture \"") + c.bitmap +
                                                                       "\" not found (roots tried: " + data_path("media") + "); looked for " +
                                                                       data_path("media") + "/textures/",
                                                                   0),
                  0u)
            << elsewhere["warnings"][0];
    }
}

// Other writers' ways: Cinema 4D's *MATERIAL_COUNT that counts a null object
// is a note, so --strict passes its sound file; SketchUp's su2ase *MATERIAL_REF
// with no value is a warning that names its object; an .asc file is a model.
TEST(Aseinfo, OtherWritersNotesAndWarnings) {
    const std::string note =
        "*MATERIAL_COUNT says 2, the material list holds 1; its materials are whole, and one more is what a writer "
        "that counts a null object among them (Cinema 4D) writes";
    const RunResult c4d = aseinfo("--strict " + quote(data_path("c4d-null-in-material-count.ase")));
    EXPECT_EQ(c4d.status, 0);
    EXPECT_EQ(findings_of(c4d.out), "Note: " + note + "\nNo problems found\n");
    const nlohmann::json doc = documents(aseinfo("--strict --json " + quote(data_path("c4d-null-in-material-count.ase"))).out).at(0);
    EXPECT_EQ(doc["status"], 0);
    EXPECT_EQ(doc["warnings"], nlohmann::json::array());
    EXPECT_EQ(doc["notes"], nlohmann::json::array({note}));
    EXPECT_EQ(doc["verdict"], "No problems found");

    const std::string su2ase = quote(data_path("su2ase-material-ref-empty.ase"));
    const RunResult su = aseinfo("--strict " + su2ase);
    EXPECT_EQ(su.status, 4);
    EXPECT_EQ(findings_of(su.out).rfind("Warning: object \"Component#1\": 1 value is missing or not a number (the "
                                        "first after *MATERIAL_REF)\n",
                                        0),
              0u)
        << su.out;
    EXPECT_NE(su.out.find("Object 1 \"Component#1\"\n  Vertices: 4\n  Faces: 2\n  Texture vertices: 0\n  Texture faces: "
                          "0\n  Material: none, wireframe colour 1 1 1\n"),
              std::string::npos)
        << su.out;
    const nlohmann::json su_doc = documents(aseinfo("--json " + su2ase).out).at(0);
    EXPECT_EQ(su_doc["warnings"][0], "object \"Component#1\": 1 value is missing or not a number (the first after *MATERIAL_REF)");
    EXPECT_EQ(su_doc["objects"][1]["material"]["name"], "Brick_Antique");

    const RunResult asc = aseinfo("--strict --brief " + quote(data_path("ase-saved-as-asc.asc")));
    EXPECT_EQ(asc.status, 0);
    EXPECT_EQ(asc.out, data_path("ase-saved-as-asc.asc") + ": status 0, 1 object, 4 faces, 0 warnings\n");
}

// A model flat in the vertical is edge-on to the viewer's level camera,
// which then shows it from above.
TEST(Aseinfo, WarnsOfAFlatModel) {
    auto quad = [](const char* a, const char* b, const char* c) {
        return object(std::string("*MESH_NUMVERTEX 3 *MESH_NUMFACES 1 *MESH_VERTEX_LIST {\n*MESH_VERTEX 0 ") + a +
                          "\n*MESH_VERTEX 1 " + b + "\n*MESH_VERTEX 2 " + c +
                          "\n}\n*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 1 C: 2\n}\n",
                      -1);
    };
    const struct {
        const char* name;
        std::string text;
        bool flat;
    } cases[] = {
        {"lying on the ground (file z is up)", quad("0 0 0", "4 0 0", "0 4 0"), true},
        {"under 2 % of its size high", quad("0 0 0", "4 0 0", "0 4 0.1"), true},
        {"standing upright", quad("0 0 0", "4 0 0", "0 0 4"), false},
        {"flat objects stacked into a box", quad("0 0 0", "4 0 0", "0 4 0") + quad("0 0 3", "4 0 3", "0 4 3"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempModel m(c.text);
        const RunResult r = aseinfo(m.path());
        EXPECT_EQ(r.status, 0);
        const std::string warning = "Warning: the model is flat in the vertical, edge-on to a level view: `aseviewer " +
                                    m.path() + "` shows it from above (--elevation DEG chooses another view)\n";
        EXPECT_EQ(r.out.find(warning) != std::string::npos, c.flat) << findings_of(r.out);
    }
}

// An object drawn with a bitmap needs texture coordinates to lay it on.
TEST(Aseinfo, WarnsOfABitmapWithoutTextureCoordinates) {
    const std::string warning =
        "Warning: object \"Tri\" is drawn with bitmap \"bark.bmp\" but has no texture coordinates; each face takes "
        "the texture's colour at (0, 0)\n";
    const struct {
        const char* name;
        std::string text;
        bool warned;
    } cases[] = {
        {"bitmap, no texture faces", material_list("bark.bmp") + object(kUprightTriangle), true},
        {"bitmap and texture faces", material_list("bark.bmp") + object(std::string(kUprightTriangle) + kTextureFace),
         false},
        {"no bitmap, no texture faces", material_list("") + object(kUprightTriangle), false},
        // Texture vertices alone map nothing: the texture faces pick them.
        {"bitmap, texture vertices but no texture faces",
         material_list("bark.bmp") + object(std::string(kUprightTriangle) +
                                            "*MESH_NUMTVERTEX 1 *MESH_TVERTLIST {\n*MESH_TVERT 0 0 0 0\n}\n"),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempModel m(c.text);
        m.add("media/bark.bmp");
        const RunResult r = aseinfo(m.path());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(findings_of(r.out), c.warned ? warning + "1 warning\n" : "No problems found\n");
    }
}

// Names of a UTF-16 file come out as UTF-8 in the summary and the warnings;
// the exact reader's report keeps its own reading of them.
TEST(Aseinfo, Utf16NamesPrintedAsUtf8) {
    const std::string path = data_path("info-utf16-cjk.ase");
    const RunResult r = aseinfo(quote(path));
    EXPECT_EQ(r.status, 0);
    const std::string summary = summary_of(r.out);
    // 大理石 白, 石紋.bmp, 石像 01, 目標
    const std::string marble = "\xE5\xA4\xA7\xE7\x90\x86\xE7\x9F\xB3 \xE7\x99\xBD";
    const std::string bitmap = "\xE7\x9F\xB3\xE7\xB4\x8B.bmp";
    for (const std::string& line :
         {"\n  Material 0 \"" + marble + "\", bitmap \"" + bitmap + "\"\n",
          std::string("\nObject 1 \"\xE7\x9F\xB3\xE5\x83\x8F 01\"\n"), "\n  Material: 0 \"" + marble + "\"\n",
          std::string("\nHelpers: \"\xE7\x9B\xAE\xE6\xA8\x99\"\n"),
          "\nWarning: texture \"" + bitmap + "\" not found; looked for "})
        EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;
    EXPECT_NE(r.out.find("\tcheck *MATERIAL_NAME: ??\n"), std::string::npos) << r.out;
}

// What the run without arguments (the file as ./statue.ase, only its first
// object, unframed, material 0 alone) shows otherwise is a note when the
// file itself is sound: it leaves the verdict alone.
TEST(Aseinfo, NotesAboutTheRunWithoutArguments) {
    auto tri = [](const char* a, const char* b, const char* c, int material_ref = -1) {
        return object(std::string("*MESH_NUMVERTEX 3 *MESH_NUMFACES 1 *MESH_VERTEX_LIST {\n*MESH_VERTEX 0 ") + a +
                          "\n*MESH_VERTEX 1 " + b + "\n*MESH_VERTEX 2 " + c +
                          "\n}\n*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 1 C: 2\n}\n",
                      material_ref);
    };
    const std::string two_materials =
        "*MATERIAL_LIST { *MATERIAL 0 { *MATERIAL_NAME \"Red Paint\" } *MATERIAL 1 { *MATERIAL_NAME \"Blue Paint\" } }\n";
    const struct {
        const char* name;
        std::string text;
        std::string notes;  // with MODEL for the file's path
    } cases[] = {
        {"two units across", tri("0 0 0", "2 0 0", "0 0 2"), ""},
        {"three objects", tri("0 0 0", "2 0 0", "0 0 2") + tri("0 0 0", "1 0 0", "0 0 1") + tri("0 0 0", "1 0 0", "0 0 1"),
         "Note: " + kNoArguments + "the viewer shows only the first of 3 objects; `aseviewer MODEL` shows them all\n"},
        {"a 50-unit model", tri("-25 -25 -25", "25 25 25", "25 -25 25"),
         "Note: " + kNoArguments + "the model's bounding sphere (radius 43.3013) leaves the default view at "
         "distance 15; `aseviewer MODEL` frames it\n"},
        // Small, but 20 units off the axis it turns about.
        {"off to the side", tri("20 0 0", "21 1 0", "20 0 1"),
         "Note: " + kNoArguments + "the model's bounding sphere (radius 0.866025) leaves the default view at "
         "distance 15; `aseviewer MODEL` frames it\n"},
        {"a hundredth of a unit", tri("0 0 0", "0.01 0 0", "0 0 0.01"),
         "Note: " + kNoArguments + "the model's bounding sphere (radius 0.00707107) is a few pixels across in the "
         "default view; `aseviewer MODEL` frames it\n"},
        {"object 1 names material 1", two_materials + tri("0 0 0", "2 0 0", "0 0 2", 1),
         "Note: " + kNoArguments + "the viewer takes object 1's texture from material 0 \"Red Paint\", though its "
         "*MATERIAL_REF names material 1 \"Blue Paint\"\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        TempModel m(row.text);
        const RunResult r = aseinfo("--strict " + m.path());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(replaced(findings_of(r.out), m.path(), "MODEL"), row.notes + "No problems found\n");
    }
}

// An animated scene: its frame range and speed, one line per track (its
// node, channel, kind, key count and time span in frames, position before
// rotation before scale whatever the file's order), cameras and lights with
// their settings, target and whether they move, and an object's parent. A
// still scene has no animation part, *SCENE block or not.
TEST(Aseinfo, AnimationCamerasLightsAndParents) {
    const struct {
        const char* fixture;
        const char* objects;  // each object's first line and its parent line
        const char* nodes;    // from "Helpers:" to the findings
    } cases[] = {
        // Three relative turns from frame 10; nothing before it is written.
        {"anim-turning-cube.ase", "Object 1 \"Turning Cube\"\n",
         "Helpers: none\n"
         "Cameras: none\n"
         "Lights: none\n"
         "Shapes: none\n"
         "Animation: frames 0 to 30 at 30 per second (160 ticks a frame)\n"
         "  Track \"Turning Cube\" rotation: 3 samples, frames 10 to 30\n"},
        // The camera stands still; its target, animated in the camera's block, moves.
        {"anim-hierarchy.ase", "Object 1 \"Parent\"\nObject 2 \"Child\"\n  Parent: \"Parent\"\n",
         "Helpers: none\n"
         "Cameras:\n"
         "  \"Camera01\": field of view 45 degrees, near 0, far 1000, target distance 30, target "
         "\"Camera01.Target\", animated: its target moves\n"
         "Lights:\n"
         "  \"Omni01\": Omni, on, colour 1 1 1, intensity 1, no attenuation, still\n"
         "Shapes: none\n"
         "Animation: frames 0 to 20 at 30 per second (160 ticks a frame)\n"
         "  Track \"Parent\" position: 2 samples, frames 0 to 20\n"
         "  Track \"Parent\" rotation: 1 sample, frame 0\n"
         "  Track \"Camera01.Target\" position: 2 Bezier keys, frames 0 to 20\n"},
        // 192 ticks a frame, keys between frames; the camera has no track but
        // its parent has; the light and its target both move.
        {"info-anim-kinds.ase", "Object 1 \"Wheel\"\n  Parent: \"Rig\"\n",
         "Helpers: \"Rig\"\n"
         "Cameras:\n"
         "  \"Free Cam\": field of view 60 degrees, near 2.5, far 500, target distance 100, animated: it moves\n"
         "Lights:\n"
         "  \"Spot\": Target, on, colour 1 1 1, intensity 1, hotspot 43 degrees, falloff 45 degrees, no attenuation, "
         "target \"Spot.Target\", animated: it and its target move\n"
         "Shapes: none\n"
         "Animation: frames 0 to 50 at 25 per second (192 ticks a frame)\n"
         "  Track \"Rig\" position: 3 linear keys, frames 0 to 50\n"
         "  Track \"Rig\" rotation: 2 Bezier keys, frames 0.5 to 10\n"
         "  Track \"Rig\" scale: 1 TCB key, frame 5\n"
         "  Track \"Spot\" position: 2 samples, frames 0 to 50\n"
         "  Track \"Spot.Target\" position: 2 TCB keys, frames 25 to 37.5\n"},
        // Each light's type, whether it is on, colour, intensity, a spot's cone,
        // its attenuation when used; the scene's colours, not black.
        {"lights-omni-spot-directional.ase", "Object 1 \"Ground\"\n",
         "Helpers: none\n"
         "Cameras: none\n"
         "Lights:\n"
         "  \"Omni01\": Omni, on, colour 1 0.9 0.8, intensity 1.2, no attenuation, still\n"
         "  \"Spot01\": Target, on, colour 1 1 1, intensity 1.5, hotspot 30 degrees, falloff 40 degrees, attenuation "
         "10 to 120, target \"Spot01.Target\", animated: it moves\n"
         "  \"Sun\": Directional, off, colour 1 1 0.9, intensity 1, no attenuation, still\n"
         "Environment: background 0.2 0.3 0.4, ambient 0.1 0.1 0.1\n"
         "Shapes: none\n"
         "Animation: frames 0 to 100 at 30 per second (160 ticks a frame)\n"
         "  Track \"Spot01\" position: 2 samples, frames 0 to 100\n"},
        // A *SCENE block and no track.
        {"info-three-objects.ase", "Object 1 \"Wall North\"\nObject 2 \"Roof\"\nObject 3 \"Guide Line\"\n",
         "Helpers: \"Sun Target\"\n"
         "Cameras: none\n"
         "Lights: none\n"
         "Shapes: none\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const RunResult r = aseinfo(quote(data_path(c.fixture)));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(objects_and_parents(r.out), c.objects);
        EXPECT_EQ(nodes_and_animation(r.out), c.nodes);
        const std::string verdict = "\nNo problems found\n";
        ASSERT_GE(r.out.size(), verdict.size());
        EXPECT_EQ(r.out.substr(r.out.size() - verdict.size()), verdict);
    }
}

// Tracks the scene reader drops (keys out of order, a block naming no node)
// are warned of and counted, and left out of the animation part; so is a
// parent that names no node, and the object is shown without one.
TEST(Aseinfo, DroppedTracksAreWarnedAndCounted) {
    const std::string path = quote(data_path("info-anim-dropped-tracks.ase"));
    const RunResult r = aseinfo(path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(objects_and_parents(r.out), "Object 1 \"Sliding\"\n");
    EXPECT_EQ(nodes_and_animation(r.out),
              "Helpers: \"Dummy01\"\n"
              "Cameras: none\n"
              "Lights: none\n"
              "Shapes: none\n"
              "Animation: frames 0 to 10 at 30 per second (160 ticks a frame)\n"
              "  Track \"Sliding\" position: 3 linear keys, frames 0 to 10\n");
    EXPECT_EQ(findings_of(r.out),
              "Warning: node \"Sliding\": the rotation track has keys out of order; dropped\n"
              "Warning: node \"Dummy01\": *TM_ANIMATION names no node \"Dummy02\"; its 2 tracks are dropped\n"
              "Warning: node \"Sliding\": *NODE_PARENT \"Nobody\" names no node; taken as a root\n"
              "3 warnings\n");
    EXPECT_EQ(aseinfo("--strict " + path).status, 4);
}

// Frame speed and ticks a frame as the file gives them, its defaults
// without a *SCENE block or with a tick count that is no count; key times
// in frames.
TEST(Aseinfo, AnimationTimesInFrames) {
    const std::string track =
        "*GEOMOBJECT { *NODE_NAME \"Tri\" *MESH {\n" + std::string(kUprightTriangle) +
        "}\n*TM_ANIMATION { *NODE_NAME \"Tri\"\n"
        "*CONTROL_POS_TRACK { *CONTROL_POS_SAMPLE 0 0 0 0 *CONTROL_POS_SAMPLE 160 1 0 0 } } }\n";
    const struct {
        const char* name;
        std::string scene;  // the *SCENE block
        const char* animation;
    } cases[] = {
        {"no *SCENE block", "",
         "Animation: frames 0 to 100 at 30 per second (160 ticks a frame)\n"
         "  Track \"Tri\" position: 2 samples, frames 0 to 1\n"},
        {"NTSC speed, negative first frame",
         "*SCENE { *SCENE_FIRSTFRAME -10 *SCENE_LASTFRAME 5 *SCENE_FRAMESPEED 29.97 *SCENE_TICKSPERFRAME 160 }\n",
         "Animation: frames -10 to 5 at 29.97 per second (160 ticks a frame)\n"
         "  Track \"Tri\" position: 2 samples, frames 0 to 1\n"},
        {"one tick a frame", "*SCENE { *SCENE_TICKSPERFRAME 1 }\n",
         "Animation: frames 0 to 100 at 30 per second (1 tick a frame)\n"
         "  Track \"Tri\" position: 2 samples, frames 0 to 160\n"},
        // The reader warns of no ticks in a frame and keeps the default.
        {"no ticks a frame", "*SCENE { *SCENE_TICKSPERFRAME 0 }\n",
         "Animation: frames 0 to 100 at 30 per second (160 ticks a frame)\n"
         "  Track \"Tri\" position: 2 samples, frames 0 to 1\n"},
        {"negative ticks a frame", "*SCENE { *SCENE_TICKSPERFRAME -160 }\n",
         "Animation: frames 0 to 100 at 30 per second (160 ticks a frame)\n"
         "  Track \"Tri\" position: 2 samples, frames 0 to 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempModel m(c.scene + track);
        const RunResult r = aseinfo(m.path());
        EXPECT_EQ(r.status, 0);
        const std::string nodes = nodes_and_animation(r.out);
        const size_t at = nodes.find("Animation:");
        ASSERT_NE(at, std::string::npos) << nodes;
        EXPECT_EQ(nodes.substr(at), c.animation);
    }
}

// The cube that docs/ase-format.md offers to copy is the fixture, byte for
// byte, so the page cannot drift from what is tested; both readers take all
// of it, and its texture in media/ beside it is found.
TEST(Aseinfo, DocumentedCubeIsTheFixtureAndLoadsClean) {
    auto contents = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(in.good()) << path;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string doc = contents(std::string(TEST_DATA_DIR) + "/../../docs/ase-format.md");
    const std::string fence = "```ase\n";
    const size_t from = doc.find(fence + "*3DSMAX_ASCIIEXPORT");
    ASSERT_NE(from, std::string::npos) << "no ```ase block starting with the export header";
    const size_t to = doc.find("\n```\n", from + fence.size());
    ASSERT_NE(to, std::string::npos) << "the ```ase block is not closed";
    const std::string fixture = data_path("doc-textured-cube.ase");
    EXPECT_EQ(doc.substr(from + fence.size(), to + 1 - from - fence.size()), contents(fixture));

    const RunResult r = aseinfo(quote(fixture));
    EXPECT_EQ(r.status, 0);
    // The exact reader: every record, nothing padded.
    for (const char* line : {"\tAdded 8 Vertices\n", "\tAdded 12 Nb Faces\n", "\tAdded 4 TVertices\n",
                             "\tAdded 12 TFace\n", "Added 8 normals vertices\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    EXPECT_EQ(summary_of(r.out),
              "\n== aseinfo summary\n"
              "Objects: 1\n"
              "Vertices: 8\n"
              "Faces: 12\n"
              "Texture vertices: 4\n"
              "Texture faces: 12\n"
              "Bounding box: (-3, -3, -3) to (3, 3, 3)\n"
              "Materials: 1\n"
              "  Material 0 \"Checker\", bitmap \"checker.bmp\"\n"
              "Object 1 \"Cube\"\n"
              "  Vertices: 8\n"
              "  Faces: 12\n"
              "  Texture vertices: 4\n"
              "  Texture faces: 12\n"
              "  Material: 0 \"Checker\"\n"
              "  Bitmaps: \"checker.bmp\"\n"
              "  Smoothing groups: 1, 2, 3, 4, 5, 6\n"
              "  Bounding box: (-3, -3, -3) to (3, 3, 3)\n"
              "Helpers: none\n"
              "Cameras: none\n"
              "Lights: none\n"
              "Shapes: none\n"
              "\n"
              "No problems found\n");
}

// What other writers put in a mesh, object by object in --json: which
// normals shade it and whether the written ones were trusted, its other
// mapping channels, its mesh frames.
TEST(Aseinfo, OtherWritersMeshesInJson) {
    struct Case {
        const char* fixture;
        const char* normals;
        const char* written;
        const char* channels;  // the mapping_channels array, dumped
        const char* frames;    // the mesh_frames array, dumped
    };
    const Case cases[] = {
        {"darkradiant-box-hard-edges-in-normals.ase", "file", "agree", "[]", "[]"},
        {"q3map2-pillar-smooth-normals-group-zero.ase", "file", "agree", "[]", "[]"},
        {"unreal-normals-not-turned-with-vertices.ase", "groups", "against_winding", "[]", "[]"},
        {"unreal-lightmap-second-channel.ase", "groups", "none",
         R"([{"number":2,"texture_faces":2,"texture_vertices":4}])", "[]"},
        {"krximpexp-morph-frames-only.ase", "groups", "none", "[]", "[0.0,10.0,20.0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::vector<nlohmann::json> docs = documents(aseinfo("--json " + quote(data_path(c.fixture))).out);
        ASSERT_EQ(docs.size(), 1u);
        const nlohmann::json& o = docs[0]["objects"][0];
        EXPECT_EQ(o["normals"], c.normals);
        EXPECT_EQ(o["written_normals"], c.written);
        EXPECT_EQ(o["mapping_channels"].dump(), c.channels);
        EXPECT_EQ(o["mesh_frames"].dump(), c.frames);
        EXPECT_EQ(docs[0]["counts"]["faces"].get<int>() > 0, true) << "a frames-only object shows its first frame";
    }
}

// Collision hulls are named by their prefix (any case, at the start only),
// and a note, which --strict lets pass, names the objects whose faces are
// mostly in smoothing group 0 beside other groups: more than half, so one
// face in two is not "most"; an object all in 0 and a hull get none.
TEST(Aseinfo, CollisionHullsAndMostFacesInGroupZero) {
    auto faces = [](const std::string& name, const std::vector<const char*>& groups) {
        std::string mesh = "*GEOMOBJECT { *NODE_NAME \"" + name + "\" *MESH { *MESH_NUMVERTEX 3 *MESH_NUMFACES " +
                           std::to_string(groups.size()) +
                           " *MESH_VERTEX_LIST { *MESH_VERTEX 0 0 0 0 *MESH_VERTEX 1 1 0 0 *MESH_VERTEX 2 0 0 1 }\n"
                           "*MESH_FACE_LIST {\n";
        for (size_t f = 0; f < groups.size(); ++f)
            mesh += "*MESH_FACE " + std::to_string(f) + ": A: 0 B: 1 C: 2 *MESH_SMOOTHING " + groups[f] +
                    " *MESH_MTLID 0\n";
        return mesh + "} } }\n";
    };
    const TempModel two_of_three(faces("Pipe", {"0", "0", "1"}));
    const TempModel one_of_two(faces("Pipe", {"0", "1"}));
    const TempModel hull_only(faces("Rock", {"1", "2"}) + faces("ucx_Rock", {"0", "0", "3"}));
    const std::string zero_note = "are in smoothing group 0 beside faces in other groups";
    const struct {
        const char* name;
        std::string path;
        std::vector<bool> collision;
        std::string note;  // the group 0 note's start, "" for none
    } cases[] = {
        {"the barrel and its hull", data_path("unreal-barrel-with-hull.ase"), {false, true},
         "most faces of object \"Barrel\" (16 of 28 faces) "},
        {"every prefix, in any case; names that only hold one", data_path("collision-prefixes.ase"),
         {true, true, true, true, true, true, false, false, false}, ""},
        {"two of six faces in 0", data_path("cube-six-smoothing-groups.ase"), {false}, ""},
        {"two of three faces in 0", two_of_three.path(), {false}, "most faces of object \"Pipe\" (2 of 3 faces) "},
        {"one of two faces in 0", one_of_two.path(), {false}, ""},
        {"a hull mostly in 0", hull_only.path(), {false, true}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = aseinfo("--strict --json " + quote(c.path));
        EXPECT_EQ(r.status, 0) << r.out;
        const std::vector<nlohmann::json> docs = documents(r.out);
        ASSERT_EQ(docs.size(), 1u);
        const nlohmann::json& doc = docs[0];
        ASSERT_EQ(doc["objects"].size(), c.collision.size());
        for (size_t i = 0; i < c.collision.size(); ++i) EXPECT_EQ(doc["objects"][i]["collision"], c.collision[i]) << i;
        std::string note;
        for (const std::string n : doc["notes"])
            if (n.find(zero_note) != std::string::npos) note = n;
        EXPECT_EQ(note.substr(0, c.note.size()), c.note);
        EXPECT_EQ(note.empty(), c.note.empty()) << note;
        EXPECT_EQ(doc["warnings"], nlohmann::json::array());
    }
    // Every face in 0 is noted only when the written normals are smooth: a
    // map compiler's round pillar, not a flat-shaded mesh.
    auto notes_of = [](const std::string& path) {
        const std::vector<nlohmann::json> docs = documents(aseinfo("--json " + quote(path)).out);
        std::string all;
        for (const std::string n : docs.at(0)["notes"]) all += n + "\n";
        return all;
    };
    EXPECT_NE(notes_of(data_path("q3map2-pillar-smooth-normals-group-zero.ase"))
                  .find("every face of object \"mat0model0surf0\" is in smoothing group 0 and its written normals "
                        "are smooth"),
              std::string::npos);
    TempModel flat_in_zero(faces("Flat", {"0", "0"}));
    EXPECT_EQ(notes_of(flat_in_zero.path()).find("every face"), std::string::npos);
    // The text says it beside the object, and gives the note as a note.
    const RunResult text = aseinfo(quote(data_path("unreal-barrel-with-hull.ase")));
    EXPECT_EQ(objects_and_parents(text.out), "Object 1 \"Barrel\"\nObject 2 \"UCX_Barrel\", collision hull\n");
    EXPECT_NE(findings_of(text.out).find("Note: most faces of object \"Barrel\" (16 of 28 faces) " + zero_note),
              std::string::npos)
        << text.out;
}
