// What writers other than the modelling tool put in a mesh: written normals
// (*MESH_NORMALS), more mapping channels, whole meshes per frame
// (*MESH_ANIMATION). Each fixture is laid out as its writer lays it out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "aseScene.h"
#include "playback.h"
#include "sceneDump.h"
#include "sceneFixtures.h"
#include "sceneMesh.h"

namespace {

// A file of the given text in a folder of its own, gone with the object.
struct ModelFile {
    explicit ModelFile(const std::string& text) : path_(dir_.write("model.ase", text).string()) {}
    const char* path() const { return path_.c_str(); }

private:
    TempDir dir_;
    std::string path_;
};

using Normals = MeshChoices::Normals;

// How far apart the normals of one object's corners at one place are, at
// most, in degrees: 0 for a smooth surface, 90 at a box's edge.
double widest_split(const SceneMesh& mesh) {
    double widest = 0;
    const size_t n = mesh.corners();
    auto vertex = [&](size_t c) { return mesh.indices.empty() ? c : mesh.indices[c]; };
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b) {
            const float* p = &mesh.positions[3 * vertex(a)];
            const float* q = &mesh.positions[3 * vertex(b)];
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) continue;
            const float* u = &mesh.normals[3 * vertex(a)];
            const float* v = &mesh.normals[3 * vertex(b)];
            const double dot = std::max(-1.0, std::min(1.0, double(u[0]) * v[0] + double(u[1]) * v[1] + double(u[2]) * v[2]));
            widest = std::max(widest, std::acos(dot) * 180.0 / M_PI);
        }
    return widest;
}

}  // namespace

// Which normals shade each writer's object, and what the reader says of
// them: a map editor's box keeps its hard edges in the written normals (its
// one smoothing group would melt it), a map compiler's pillar its smooth
// ones (its group 0 would facet it), and normals an exporter left unturned
// when it turned the vertices are not trusted.
TEST(WrittenNormals, EachWriterShadedAsMeant) {
    struct Case {
        const char* fixture;
        bool agree;
        Normals how;
        double split;  // the widest split at one place, in degrees; -1: the written normals, as they are
        const char* warning;
    };
    const Case cases[] = {
        {"darkradiant-box-hard-edges-in-normals.ase", true, Normals::automatic, 90, ""},
        {"darkradiant-box-hard-edges-in-normals.ase", true, Normals::groups, 0, ""},
        {"q3map2-pillar-smooth-normals-group-zero.ase", true, Normals::automatic, 0, ""},
        {"q3map2-pillar-smooth-normals-group-zero.ase", true, Normals::groups, 45, ""},
        {"unreal-normals-not-turned-with-vertices.ase", false, Normals::automatic, 0,
         "object \"Wedge\": its written normals face against the winding of 8 of 12 faces; shaded by its "
         "smoothing groups\n"},
        // By hand: the written ones, whatever their side.
        {"unreal-normals-not-turned-with-vertices.ase", false, Normals::file, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + std::to_string(static_cast<int>(c.how)));
        Scene s = read(c.fixture);
        if (c.warning) EXPECT_EQ(warnings_of(s), c.warning);
        ASSERT_EQ(s.objects.size(), 1u);
        const SceneObject& o = s.objects[0];
        ASSERT_EQ(o.normals.size(), 3 * o.faces.size());
        EXPECT_EQ(o.normals_agree, c.agree);
        MeshChoices choices;
        choices.normals = c.how;
        const SceneMesh corners = build_scene_mesh(s, -1, choices);
        if (c.split < 0) {
            const std::vector<SceneVec3> written = o.normals;
            EXPECT_EQ(drawn_normals(o, choices).size(), written.size());
            for (size_t i = 0; i < written.size(); ++i) {
                expect_vec(SceneVec3{corners.normals[3 * i], corners.normals[3 * i + 1], corners.normals[3 * i + 2]},
                           written[i].x, written[i].y, written[i].z);
            }
            continue;
        }
        EXPECT_NEAR(widest_split(corners), c.split, 1.0);
        // Indexed, the same normals.
        const SceneMesh drawn = build_drawn_mesh(s, -1, choices);
        EXPECT_NEAR(widest_split(drawn), c.split, 1.0);
    }
}

// A corner's written normal is matched to it by its vertex number, in the
// viewer's axes, unit length; a written normal list that leaves a corner out
// is not used, and says so.
TEST(WrittenNormals, MatchedByVertexAndCompleteOrNotAtAll) {
    const std::string head =
        "*3DSMAX_ASCIIEXPORT 200\n*GEOMOBJECT {\n*NODE_NAME \"Tri\"\n*MESH {\n*MESH_NUMVERTEX 3\n*MESH_NUMFACES 1\n"
        "*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 0 0 0\n*MESH_VERTEX 1 1 0 0\n*MESH_VERTEX 2 0 1 0\n}\n"
        "*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 1 C: 2 *MESH_SMOOTHING 1\n}\n*MESH_NORMALS {\n"
        "*MESH_FACENORMAL 0 0 0 1\n";
    // Written out of corner order, and not of unit length.
    const ModelFile full(head +
                        "*MESH_VERTEXNORMAL 2 0 2 2\n*MESH_VERTEXNORMAL 0 0 0 3\n*MESH_VERTEXNORMAL 1 2 0 2\n}\n}\n}\n");
    const Scene s = read_scene(full.path());
    EXPECT_EQ(warnings_of(s), "");
    ASSERT_EQ(s.objects[0].normals.size(), 3u);
    const float h = std::sqrt(0.5f);
    expect_vec(s.objects[0].normals[0], 0, 1, 0);   // file (0, 0, 1): up
    expect_vec(s.objects[0].normals[1], h, h, 0);   // file (1, 0, 1)
    expect_vec(s.objects[0].normals[2], 0, h, -h);  // file (0, 1, 1)
    EXPECT_TRUE(s.objects[0].normals_agree);

    const ModelFile short_of_one(head + "*MESH_VERTEXNORMAL 0 0 0 1\n*MESH_VERTEXNORMAL 1 0 0 1\n}\n}\n}\n");
    const Scene t = read_scene(short_of_one.path());
    EXPECT_EQ(warnings_of(t),
              "object \"Tri\": *MESH_NORMALS gives every corner's normal for 0 of 1 face; shaded by its smoothing "
              "groups\n");
    EXPECT_TRUE(t.objects[0].normals.empty());
}

// The reader reads the normal list the same by lines on two threads as
// token by token: it is a list of the line reader.
TEST(WrittenNormals, LinesAndTokensReadAlike) {
    DefaultSettingsAfter restore;
    for (const char* fixture : {"q3map2-pillar-smooth-normals-group-zero.ase", "darkradiant-box-hard-edges-in-normals.ase",
                                "unreal-lightmap-second-channel.ase", "krximpexp-morph-frames-only.ase"}) {
        SCOPED_TRACE(fixture);
        set_line_parsing(false);
        const std::string tokens = dump_scene(read(fixture));
        set_line_parsing(true);
        set_parse_threads(2);
        set_parse_chunk_bytes(64);
        EXPECT_EQ(dump_scene(read(fixture)), tokens);
    }
}

// A second mapping channel is read with its own lists, kept per face, and
// built into the mesh beside the first, as written (the first goes through
// its material's tiling, which the channel does not).
TEST(MappingChannels, SecondChannelKeptBesideTheFirst) {
    Scene s = read("unreal-lightmap-second-channel.ase");
    EXPECT_EQ(warnings_of(s), "");
    const SceneObject& o = s.objects[0];
    ASSERT_EQ(o.channels.size(), 1u);
    EXPECT_EQ(o.channels[0].number, 2);
    EXPECT_EQ(o.channels[0].tvertices.size(), 4u);
    ASSERT_EQ(o.channels[0].tfaces.size(), 2u);
    EXPECT_EQ(o.channels[0].tfaces[1], (std::array<int, 3>{0, 2, 3}));

    const SceneMesh mesh = build_drawn_mesh(s);
    ASSERT_EQ(mesh.channels, std::vector<int>{2});
    ASSERT_EQ(mesh.channel_texcoords.size(), 1u);
    ASSERT_EQ(mesh.channel_texcoords[0].size(), mesh.texcoords.size());
    float widest_first = 0, widest_second = 0;
    for (size_t i = 0; i < mesh.texcoords.size(); ++i) {
        widest_first = std::max(widest_first, mesh.texcoords[i]);
        widest_second = std::max(widest_second, mesh.channel_texcoords[0][i]);
    }
    EXPECT_FLOAT_EQ(widest_first, 2.0f);
    EXPECT_FLOAT_EQ(widest_second, 1.0f);  // t = 1 - v: the packed half's top edge is v = 0
}

// A channel's faces follow the object's: one dropped for a bad corner takes
// its channel face with it, and a channel corner outside its own list is
// said and given the channel's first vertex.
TEST(MappingChannels, FacesStayInStep) {
    const ModelFile f(
        "*GEOMOBJECT {\n*NODE_NAME \"Q\"\n*MESH {\n*MESH_NUMVERTEX 3\n*MESH_NUMFACES 2\n*MESH_VERTEX_LIST {\n"
        "*MESH_VERTEX 0 0 0 0\n*MESH_VERTEX 1 1 0 0\n*MESH_VERTEX 2 0 1 0\n}\n*MESH_FACE_LIST {\n"
        "*MESH_FACE 0: A: 0 B: 1 C: 9\n*MESH_FACE 1: A: 0 B: 1 C: 2\n}\n*MESH_MAPPINGCHANNEL 3 {\n"
        "*MESH_NUMTVERTEX 2\n*MESH_TVERTLIST {\n*MESH_TVERT 0 0 0 0\n*MESH_TVERT 1 1 1 0\n}\n"
        "*MESH_NUMTVFACES 2\n*MESH_TFACELIST {\n*MESH_TFACE 0 0 0 0\n*MESH_TFACE 1 1 1 7\n}\n}\n}\n}\n");
    const Scene s = read_scene(f.path());
    EXPECT_EQ(warnings_of(s),
              "object \"Q\": mapping channel 3: 1 face name a texture vertex outside its list\n"
              "object \"Q\": 1 face dropped: a corner is missing or outside its list\n");
    ASSERT_EQ(s.objects[0].faces.size(), 1u);
    ASSERT_EQ(s.objects[0].channels[0].tfaces.size(), 1u);
    EXPECT_EQ(s.objects[0].channels[0].tfaces[0], (std::array<int, 3>{1, 1, 0}));
}

// An object whose only meshes are its frames shows the first; each frame
// keeps its vertices, and the mesh between two frames is theirs blended.
TEST(MeshFrames, FramesOnlyObjectShowsItsFirstAndBlends) {
    Scene s = read("krximpexp-morph-frames-only.ase");
    EXPECT_EQ(warnings_of(s), "");
    ASSERT_EQ(s.objects.size(), 1u);
    const SceneObject& o = s.objects[0];
    EXPECT_EQ(o.faces.size(), 6u);
    ASSERT_EQ(o.frames.size(), 3u);
    EXPECT_EQ(o.frames[1].tick, 1920);
    expect_vec(o.vertices[4], 0, 1, 0);  // the apex at rest: the first frame's
    expect_vec(o.frames[2].vertices[4], 0, 4, 0);

    const SceneMesh mesh = build_drawn_mesh(s);
    ASSERT_EQ(mesh.morphs.size(), 1u);
    EXPECT_EQ(mesh.morphs[0].ticks, (std::vector<int>{0, 1920, 3840}));
    std::vector<float> p = mesh.positions, n = mesh.normals;
    auto apex_height = [&] {
        float top = -1e9f;
        for (size_t i = 1; i < p.size(); i += 3) top = std::max(top, p[i]);
        return top;
    };
    morph_mesh(mesh, 960, p, n);  // half way from the first frame to the second
    EXPECT_FLOAT_EQ(apex_height(), 1.5f);
    morph_mesh(mesh, 3000, p, n);
    EXPECT_FLOAT_EQ(apex_height(), 2.0f + 2.0f * (3000 - 1920) / 1920.0f);
    morph_mesh(mesh, 99999, p, n);  // past the last frame: the last
    EXPECT_FLOAT_EQ(apex_height(), 4.0f);
    for (size_t i = 0; i < n.size(); i += 3)
        EXPECT_NEAR(n[i] * n[i] + n[i + 1] * n[i + 1] + n[i + 2] * n[i + 2], 1.0f, 1e-5f);
}

// A frame that is not the object's mesh (another vertex count, other faces)
// or comes out of time order is dropped, and said so.
TEST(MeshFrames, FramesThatDoNotFitAreDropped) {
    const std::string tri = "*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 0 0 0\n*MESH_VERTEX 1 1 0 0\n*MESH_VERTEX 2 0 1 0\n}\n";
    const std::string face = "*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 1 C: 2\n}\n";
    const ModelFile f("*GEOMOBJECT {\n*NODE_NAME \"T\"\n*MESH {\n" + tri + face + "}\n*MESH_ANIMATION {\n" +
                     "*MESH {\n*TIMEVALUE 0\n" + tri + face + "}\n" +
                     "*MESH {\n*TIMEVALUE 160\n" + tri + "*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 2 C: 1\n}\n}\n" +
                     "*MESH {\n*TIMEVALUE 0\n" + tri + face + "}\n" + "*MESH {\n*TIMEVALUE 320\n" + tri + face +
                     "}\n}\n}\n");
    const Scene s = read_scene(f.path());
    EXPECT_EQ(warnings_of(s),
              "object \"T\": the mesh frame at tick 160: its 3 vertices and 1 face are not the object's 3 and 1; "
              "dropped\n"
              "object \"T\": the mesh frame at tick 0: it does not come after the frame before it; dropped\n");
    ASSERT_EQ(s.objects[0].frames.size(), 2u);
    EXPECT_EQ(s.objects[0].frames[1].tick, 320);
}

// Mesh frames and a node track together: the frame's shape, moved by the
// node. The pyramid's apex rises with its frames while its node slides
// along x from 0 to 10 over frames 0 to 20.
TEST(MeshFrames, PlayWithNodeTracks) {
    std::string text = fixture_text("krximpexp-morph-frames-only.ase");
    const std::string track =
        "\t*TM_ANIMATION {\r\n\t\t*NODE_NAME \"Rising\"\r\n\t\t*CONTROL_POS_TRACK {\r\n"
        "\t\t\t*CONTROL_POS_SAMPLE 0\t0.0000\t0.0000\t0.0000\r\n"
        "\t\t\t*CONTROL_POS_SAMPLE 3840\t10.0000\t0.0000\t0.0000\r\n\t\t}\r\n\t}\r\n";
    const size_t at = text.find("\t*WIREFRAME_COLOR");
    ASSERT_NE(at, std::string::npos);
    text.insert(at, track);
    const ModelFile f(text);
    Scene s = read_scene(f.path());
    EXPECT_EQ(warnings_of(s), "");
    const SceneMesh rest = build_drawn_mesh(s);
    SceneMesh mesh = rest;
    Playback play(std::move(s), rest);
    ASSERT_TRUE(play.animated());
    play.set_frame(10);  // the second mesh frame, half way along the track
    play.pose(mesh);
    float top = -1e9f, top_x = 0;
    for (size_t i = 0; i < mesh.positions.size(); i += 3)
        if (mesh.positions[i + 1] > top) top = mesh.positions[i + 1], top_x = mesh.positions[i];
    EXPECT_NEAR(top, 2.0f, 1e-5f);
    EXPECT_NEAR(top_x, 5.0f, 1e-4f);
    // Framed over every frame: the apex's highest (frame 20) and the slide's end.
    const SceneBox box = play.bounds();
    EXPECT_NEAR(box.hi.y, 4.0f, 1e-5f);
    EXPECT_NEAR(box.hi.x, 11.0f, 1e-4f);
}
