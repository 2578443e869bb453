// Animated scenes: the tracks read from the file, the pose they give at any
// time, and what the pose does to the objects' vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "animation.h"
#include "aseScene.h"
#include "playback.h"
#include "sceneMesh.h"
#include "sceneDump.h"

namespace {

const double kPi = 3.14159265358979323846;

Scene fixture_scene(const std::string& fixture) { return read_scene((std::string(TEST_DATA_DIR) + "/" + fixture).c_str()); }

// A scene from text, through a file of its own.
Scene read_text(const std::string& text) {
    std::string name = (std::filesystem::temp_directory_path() / "anim-test-XXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd >= 0) close(fd);
    std::ofstream(name, std::ios::binary) << text;
    Scene s = read_scene(name.c_str());
    unlink(name.c_str());
    return s;
}

int transform_named(const Scene& s, const std::string& name) {
    for (size_t i = 0; i < s.transforms.size(); ++i)
        if (s.transforms[i].name == name) return static_cast<int>(i);
    return -1;
}

// Where the pose at `frame` puts a point of an object, in the viewer's axes.
SceneVec3 posed(Animator& a, const Scene& s, int object, double frame, SceneVec3 p) {
    a.pose(frame_to_tick(s.timing, frame));
    return transform_point(a.object_motion(s.objects[object].transform), p);
}

void expect_point(const SceneVec3& p, double x, double y, double z, double tolerance = 1e-4) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

// The cube turns a quarter turn about the file's Z in three relative samples
// of 30 degrees at frames 10, 20 and 30, written as the modelling tool writes
// a right-handed turn: axis (0, 0, -1), angle +30 degrees. Its corner at file
// (2, -1, -0.5) is (2, -0.5, 1) in the viewer's axes.
TEST(Animation, RelativeRotationSamplesAccumulate) {
    const Scene s = fixture_scene("anim-turning-cube.ase");
    EXPECT_TRUE(s.warnings.empty()) << s.warnings[0];
    EXPECT_EQ(0, s.timing.first_frame);
    EXPECT_EQ(30, s.timing.last_frame);
    EXPECT_EQ(30.0, s.timing.frame_speed);
    EXPECT_EQ(160, s.timing.ticks_per_frame);
    ASSERT_EQ(1u, s.objects.size());
    const SceneTransform& x = s.transforms[s.objects[0].transform];
    ASSERT_EQ(1u, x.tracks.size());
    EXPECT_EQ(SceneTrack::rotation, x.tracks[0].channel);
    EXPECT_EQ(3u, x.tracks[0].keys.size());

    Animator a(s);
    EXPECT_TRUE(a.animated());
    const SceneVec3 corner{2, -0.5f, 1};  // file (2, -1, -0.5)
    const struct {
        double frame, degrees;
    } cases[] = {{0, 0}, {5, 15}, {10, 30}, {15, 45}, {20, 60}, {30, 90}, {45, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        // A right-handed turn about the file's Z: file (x, y) turns to (x cos - y sin, x sin + y cos).
        const double r = c.degrees * kPi / 180, fx = 2 * std::cos(r) + std::sin(r), fy = 2 * std::sin(r) - std::cos(r);
        expect_point(posed(a, s, 0, c.frame, corner), fx, -0.5, -fy);
    }
    // Played again from the start, the cursors find their way back.
    expect_point(posed(a, s, 0, 0, corner), 2, -0.5, 1);
}

// A parent turned and moving, a child riding on it; a camera whose target
// moves by Bezier keys. At frame 0 the pose reproduces the file's vertices.
TEST(Animation, HierarchyFollowsItsParent) {
    const Scene s = fixture_scene("anim-hierarchy.ase");
    EXPECT_TRUE(s.warnings.empty()) << s.warnings[0];
    const int parent = transform_named(s, "Parent"), child = transform_named(s, "Child");
    ASSERT_GE(parent, 0);
    ASSERT_GE(child, 0);
    EXPECT_EQ(parent, s.transforms[child].parent_index);

    Animator a(s);
    a.pose(frame_to_tick(s.timing, 0));
    for (const SceneObject& o : s.objects) {
        SCOPED_TRACE(o.name);
        const Mat4 m = a.object_motion(o.transform);
        for (const SceneVec3& v : o.vertices) {
            const SceneVec3 p = transform_point(m, v);
            expect_point(p, v.x, v.y, v.z, 1e-4 * 12);  // of the scene's size
        }
    }
    // Half-way, the parent has moved 5 units along X, the child with it.
    for (int object : {0, 1}) {
        SCOPED_TRACE(object);
        const SceneVec3 v = s.objects[object].vertices[0];
        expect_point(posed(a, s, object, 10, v), v.x + 5, v.y, v.z);
        expect_point(posed(a, s, object, 20, v), v.x + 10, v.y, v.z);
    }

    // The camera, its settings and its target, which moves by Bezier keys.
    ASSERT_EQ(2u, s.nodes.size());
    const SceneNode& camera = s.nodes[0];
    EXPECT_EQ(SceneNode::camera, camera.kind);
    EXPECT_NEAR(0.7854, camera.settings.fov, 1e-6);
    EXPECT_NEAR(30.0, camera.settings.target_distance, 1e-6);
    ASSERT_GE(camera.target, 0);
    EXPECT_EQ("Camera01.Target", s.transforms[camera.target].name);
    a.pose(frame_to_tick(s.timing, 10));
    EXPECT_NEAR(6.5, a.world(camera.target).at(0, 3), 1e-6);
    EXPECT_NEAR(-30.0, a.world(camera.transform).at(1, 3), 1e-6);
}

// Position, scale, linear, Bezier and TCB keys: each at its key value,
// linear in between; a scale track scales in its own axes.
TEST(Animation, EveryKindOfKey) {
    const std::string head =
        "*SCENE { *SCENE_FIRSTFRAME 0 *SCENE_LASTFRAME 10 *SCENE_FRAMESPEED 30 *SCENE_TICKSPERFRAME 100 }\n"
        "*GEOMOBJECT { *NODE_NAME \"N\" *NODE_TM { *NODE_NAME \"N\" *TM_ROW0 1 0 0 *TM_ROW1 0 1 0 *TM_ROW2 0 0 1 "
        "*TM_ROW3 0 0 0 }\n*MESH { *MESH_NUMVERTEX 1 *MESH_VERTEX_LIST { *MESH_VERTEX 0 1 0 0 } }\n"
        "*TM_ANIMATION { *NODE_NAME \"N\"\n";
    const struct {
        const char* name;
        std::string tracks;
        SceneVec3 at5, at10;  // where file (1, 0, 0) goes, in the file's axes
    } cases[] = {
        {"position samples", "*CONTROL_POS_TRACK { *CONTROL_POS_SAMPLE 0 0 0 0 *CONTROL_POS_SAMPLE 1000 0 0 4 }",
         {1, 0, 2}, {1, 0, 4}},
        {"linear position keys", "*CONTROL_POS_LINEAR { *CONTROL_POS_KEY 0 0 0 0 *CONTROL_POS_KEY 1000 2 0 0 }",
         {2, 0, 0}, {3, 0, 0}},
        {"Bezier position keys, tangents passed over",
         "*CONTROL_POS_BEZIER { *CONTROL_BEZIER_POS_KEY 0 0 0 0 9 9 9 9 9 9 0 "
         "*CONTROL_BEZIER_POS_KEY 1000 0 2 0 9 9 9 9 9 9 0 }",
         {1, 1, 0}, {1, 2, 0}},
        {"TCB position keys", "*CONTROL_POS_TCB { *CONTROL_TCB_POS_KEY 0 0 0 0 25 25 25 0 0 "
                              "*CONTROL_TCB_POS_KEY 1000 0 0 -2 25 25 25 0 0 }",
         {1, 0, -1}, {1, 0, -2}},
        {"scale samples", "*CONTROL_SCALE_TRACK { *CONTROL_SCALE_SAMPLE 0 1 1 1 0 0 0 0 "
                          "*CONTROL_SCALE_SAMPLE 1000 3 1 1 0 0 0 0 }",
         {2, 0, 0}, {3, 0, 0}},
        {"TCB rotation keys are relative too",
         "*CONTROL_ROT_TCB { *CONTROL_TCB_ROT_KEY 0 0 0 1 0 25 25 25 0 0 "
         "*CONTROL_TCB_ROT_KEY 1000 0 0 -1 1.5707963 25 25 25 0 0 }",
         {0.70710678f, 0.70710678f, 0}, {0, 1, 0}},
        {"Bezier scale keys", "*CONTROL_SCALE_BEZIER { *CONTROL_BEZIER_SCALE_KEY 0 1 1 1 0 0 0 0 9 9 9 9 9 9 0 "
                              "*CONTROL_BEZIER_SCALE_KEY 1000 1 1 1 0 0 0 0 9 9 9 9 9 9 0 }",
         {1, 0, 0}, {1, 0, 0}},
        {"linear rotation keys", "*CONTROL_ROT_LINEAR { *CONTROL_ROT_KEY 0 0 0 1 0 *CONTROL_ROT_KEY 1000 0 0 -1 1.5707963 }",
         {0.70710678f, 0.70710678f, 0}, {0, 1, 0}},
        {"Bezier rotation keys", "*CONTROL_ROT_BEZIER { *CONTROL_BEZIER_ROT_KEY 0 0 0 1 0 "
                                 "*CONTROL_BEZIER_ROT_KEY 1000 0 0 1 1.5707963 }",
         {0.70710678f, -0.70710678f, 0}, {0, -1, 0}},
        {"linear scale keys", "*CONTROL_SCALE_LINEAR { *CONTROL_SCALE_KEY 0 1 1 1 0 0 0 0 "
                              "*CONTROL_SCALE_KEY 1000 5 1 1 0 0 0 0 }",
         {3, 0, 0}, {5, 0, 0}},
        // Three times along its own frame's X, that frame turned a quarter
        // about Z: along the file's Y, so a point on the file's X stays.
        {"a scale in a turned frame", "*CONTROL_SCALE_TCB { *CONTROL_TCB_SCALE_KEY 0 3 1 1 0 0 -1 1.5707963 25 25 25 0 0 }",
         {1, 0, 0}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Scene s = read_text(head + c.tracks + "\n} }\n");
        EXPECT_TRUE(s.warnings.empty()) << s.warnings[0];
        ASSERT_EQ(1u, s.transforms.size());
        EXPECT_EQ(1u, s.transforms[0].tracks.size());
        Animator a(s);
        const SceneVec3 p{1, 0, 0};
        a.pose(500);
        expect_point(transform_point(a.world(0), p), c.at5.x, c.at5.y, c.at5.z);
        a.pose(1000);
        expect_point(transform_point(a.world(0), p), c.at10.x, c.at10.y, c.at10.z);
    }
}

// On every fixture laid out as the modelling tool exports, the animated ones
// above all: the pose at the first frame puts every vertex where the file
// wrote it, within 1e-4 of the scene's size. (aseinfo's info-* fixtures are
// made for its listing: their tracks need not agree with their transforms.)
TEST(Animation, FirstFramePoseReproducesEveryFixture) {
    int animated = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TEST_DATA_DIR)) {
        if (entry.path().extension() != ".ase" || entry.path().filename().string().rfind("info-", 0) == 0) continue;
        SCOPED_TRACE(entry.path().filename().string());
        const Scene s = read_scene(entry.path().c_str());
        SceneBox box;
        for (const SceneObject& o : s.objects)
            for (const SceneVec3& v : o.vertices) box.add(v);
        if (box.empty) continue;
        const double size = std::max({box.hi.x - box.lo.x, box.hi.y - box.lo.y, box.hi.z - box.lo.z, 1e-6f});
        Animator a(s);
        animated += a.animated();
        a.pose(frame_to_tick(s.timing, s.timing.first_frame));
        for (const SceneObject& o : s.objects) {
            const Mat4 m = a.object_motion(o.transform);
            for (const SceneVec3& v : o.vertices) {
                const SceneVec3 p = transform_point(m, v);
                ASSERT_NEAR(p.x, v.x, 1e-4 * size) << o.name;
                ASSERT_NEAR(p.y, v.y, 1e-4 * size) << o.name;
                ASSERT_NEAR(p.z, v.z, 1e-4 * size) << o.name;
            }
        }
    }
    EXPECT_GE(animated, 2);
}

// What a file gets wrong in its animation is dropped with a warning; the rest
// of the scene stands.
TEST(Animation, BadTracksAndParentsAreDropped) {
    const std::string node = "*GEOMOBJECT { *NODE_NAME \"A\" *NODE_PARENT \"B\" }\n"
                             "*GEOMOBJECT { *NODE_NAME \"B\" *NODE_PARENT \"A\" }\n";
    const struct {
        const char* name;
        std::string text;
        std::string warnings;
        size_t tracks;  // on node A
    } cases[] = {
        {"a track that names no node",
         "*GEOMOBJECT { *NODE_NAME \"A\" *TM_ANIMATION { *NODE_NAME \"Nobody\" "
         "*CONTROL_POS_TRACK { *CONTROL_POS_SAMPLE 0 1 2 3 } } }",
         "node \"A\": *TM_ANIMATION names no node \"Nobody\"; its 1 track is dropped\n", 0},
        {"keys out of order",
         "*GEOMOBJECT { *NODE_NAME \"A\" *TM_ANIMATION { *NODE_NAME \"A\" "
         "*CONTROL_POS_TRACK { *CONTROL_POS_SAMPLE 160 1 2 3 *CONTROL_POS_SAMPLE 160 1 2 3 } "
         "*CONTROL_ROT_TRACK { *CONTROL_ROT_SAMPLE 0 0 0 1 1 } } }",
         "node \"A\": the position track has keys out of order; dropped\n", 1},
        {"a parent cycle", node, "node \"A\": its parents come back to it; taken as a root\n", 0},
        {"a parent that is not there", "*GEOMOBJECT { *NODE_NAME \"A\" *NODE_PARENT \"Ghost\" }",
         "node \"A\": *NODE_PARENT \"Ghost\" names no node; taken as a root\n", 0},
        {"no ticks in a frame", "*SCENE { *SCENE_TICKSPERFRAME 0 *SCENE_FRAMESPEED 0 }\n*GEOMOBJECT { *NODE_NAME \"A\" }",
         "*SCENE_TICKSPERFRAME 0 is not a number of ticks; taken as 160\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Scene s = read_text(c.text);
        std::string warnings;
        for (const std::string& w : s.warnings) warnings += w + "\n";
        EXPECT_EQ(c.warnings, warnings);
        ASSERT_GE(s.transforms.size(), 1u);
        EXPECT_EQ(c.tracks, s.transforms[0].tracks.size());
        EXPECT_EQ(160, s.timing.ticks_per_frame);
        EXPECT_EQ(30.0, s.timing.frame_speed);
        Animator a(s);  // a pose whatever was dropped
        a.pose(0);
        a.pose(1000);
    }
}

// The mesh follows the pose: corners of a moving object move, normals turn
// with it; a scene that does not move keeps its corners.
TEST(Animation, MeshFollowsThePose) {
    const Scene s = fixture_scene("anim-turning-cube.ase");
    const SceneMesh rest = build_scene_mesh(s);
    SceneMesh mesh = rest;
    Animator a(s);
    a.pose(frame_to_tick(s.timing, 30));
    pose_mesh(a, s, rest.positions, rest.normals, mesh);
    ASSERT_EQ(1u, mesh.runs.size());
    // A quarter turn about the vertical: viewer (x, y, z) goes to (z, y, -x).
    for (size_t c = 0; c < mesh.corners(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(rest.positions[3 * c + 2], mesh.positions[3 * c], 1e-5);
        EXPECT_NEAR(rest.positions[3 * c + 1], mesh.positions[3 * c + 1], 1e-5);
        EXPECT_NEAR(-rest.positions[3 * c], mesh.positions[3 * c + 2], 1e-5);
        EXPECT_NEAR(rest.normals[3 * c + 2], mesh.normals[3 * c], 1e-5);
    }
    // The fit holds every frame: the corners of the 4 x 2 cube swing out to
    // sqrt(5) from the axis as it turns, beyond the box at rest (x up to 2).
    const SceneBox box = animation_bounds(a, s, rest, 0, 30, 1);
    EXPECT_NEAR(std::sqrt(5.0), box.hi.x, 1e-3);
    EXPECT_NEAR(std::sqrt(5.0), box.hi.z, 1e-3);
}

// Playing needs no object's lists once the mesh is built: Playback frees
// them, and poses the mesh as the whole scene does.
TEST(Animation, PlaybackKeepsNoGeometry) {
    const Scene s = fixture_scene("anim-hierarchy.ase");
    const SceneMesh rest = build_scene_mesh(s);
    ASSERT_GT(rest.corners(), 0u);
    Playback playback(s, rest);
    for (const SceneObject& o : playback.scene().objects) {
        EXPECT_TRUE(o.vertices.empty() && o.faces.empty() && o.tvertices.empty() && o.tfaces.empty());
        EXPECT_GE(o.transform, 0);
    }
    Animator whole(s);
    for (double frame : {0.0, 7.5, 20.0}) {
        SCOPED_TRACE(frame);
        playback.set_frame(frame);
        SceneMesh played = rest, expected = rest;
        playback.pose(played);
        whole.pose(frame_to_tick(s.timing, frame));
        pose_mesh(whole, s, rest.positions, rest.normals, expected);
        EXPECT_EQ(played.positions, expected.positions);
        EXPECT_EQ(played.normals, expected.normals);
    }
}

// The drawn mesh, its corners welded, plays as the mesh of a vertex per
// corner does: the same corners at every frame, the same bounds.
TEST(Animation, DrawnMeshPlaysAsEveryCorner) {
    for (const char* fixture : {"anim-hierarchy.ase", "anim-turning-cube.ase"}) {
        SCOPED_TRACE(fixture);
        const Scene s = fixture_scene(fixture);
        SceneMesh corners = build_scene_mesh(s);
        Scene copy = s;
        SceneMesh drawn = build_drawn_mesh(copy);
        ASSERT_LT(drawn.vertices(), drawn.corners());
        Playback every(s, corners), welded(copy, drawn);
        const SceneBox a = every.bounds(), b = welded.bounds();
        EXPECT_TRUE(a.lo.x == b.lo.x && a.lo.y == b.lo.y && a.lo.z == b.lo.z && a.hi.x == b.hi.x &&
                    a.hi.y == b.hi.y && a.hi.z == b.hi.z);
        for (double frame : {0.0, 7.5, 20.0, 30.0}) {
            SCOPED_TRACE(frame);
            every.set_frame(frame);
            welded.set_frame(frame);
            every.pose(corners);
            welded.pose(drawn);
            EXPECT_EQ(dump_mesh(expanded(drawn)), dump_mesh(corners));
        }
    }
}

}  // namespace
