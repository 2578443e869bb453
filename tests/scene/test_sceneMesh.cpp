// The mesh built from a scene: corners, normals by smoothing group, texture
// coordinates through the material's transform, vertex colours and opacity,
// the welded mesh the viewer draws, and the same floats on one thread or two.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "aseScene.h"
#include "parallel.h"
#include "sceneDump.h"
#include "sceneFixtures.h"
#include "sceneMesh.h"
#include "testSupport.h"

namespace fs = std::filesystem;

// A seam: vertex 0 has one texture vertex in the first face and another in the
// second, joined through the texture faces, which the file lists out of order.
TEST(SceneMesh, TextureSeamThroughTextureFaces) {
    const Scene s = read("texture-seam.ase");
    EXPECT_EQ(warnings_of(s), "");
    const SceneMesh mesh = build_scene_mesh(s);
    ASSERT_EQ(mesh.corners(), 6u);
    const float expected[6][2] = {{0.1f, 0.1f}, {0.5f, 0.1f}, {0.5f, 0.2f}, {0.1f, 0.3f}, {0.3f, 0.2f}, {0.9f, 0.9f}};
    for (size_t c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        // OpenGL's t runs down the image from its top row: t = 1 - v.
        EXPECT_EQ(mesh.texcoords[2 * c], expected[c][0]);
        EXPECT_EQ(mesh.texcoords[2 * c + 1], 1.0f - expected[c][1]);
    }
    // Corners 0 and 3 are the same vertex.
    EXPECT_EQ(mesh.positions[0], mesh.positions[9]);
    EXPECT_EQ(mesh.positions[2], mesh.positions[11]);
}

// A sphere in one smoothing group whose vertices are split along its texture
// seam and at its poles, as converters write it, shades as its welded twin:
// corners average by position, not by vertex number. Faces in no group stay
// flat even where positions meet.
TEST(SceneMesh, SmoothingByPositionAcrossSplitVertices) {
    const Scene split = read("seam-sphere-split.ase");
    const Scene welded = read("seam-sphere-welded.ase");
    EXPECT_EQ(warnings_of(split), "");
    ASSERT_EQ(split.objects[0].faces.size(), welded.objects[0].faces.size());
    ASSERT_GT(split.objects[0].vertices.size(), welded.objects[0].vertices.size());
    const std::vector<SceneVec3> a = corner_normals(split.objects[0]);
    const std::vector<SceneVec3> b = corner_normals(welded.objects[0]);
    ASSERT_EQ(a.size(), b.size());
    for (size_t c = 0; c < a.size(); ++c) {
        SCOPED_TRACE(c);
        expect_vec(a[c], b[c].x, b[c].y, b[c].z);
    }

    SceneObject flat = split.objects[0];
    for (SceneFace& f : flat.faces) f.smoothing = 0;
    const std::vector<SceneVec3> fn = corner_normals(flat);
    for (size_t f = 0; f < flat.faces.size(); ++f) {
        SCOPED_TRACE(f);
        expect_vec(fn[3 * f + 1], fn[3 * f].x, fn[3 * f].y, fn[3 * f].z);
        expect_vec(fn[3 * f + 2], fn[3 * f].x, fn[3 * f].y, fn[3 * f].z);
    }

    // Equal coordinates are one position whatever their vertex numbers; -0 is
    // 0; a NaN equals nothing, not even the same NaN.
    SceneObject o;
    const float nan = std::nanf("");
    o.vertices = {{0, 0, 0}, {1, 2, 3}, {-0.0f, 0, 0}, {1, 2, 3.0001f}, {1, 2, 3}, {nan, 0, 0}, {nan, 0, 0}, {-0.0f, -0.0f, -0.0f}};
    EXPECT_EQ(position_ids(o), (std::vector<int>{0, 1, 0, 3, 1, 5, 6, 0}));
}

// The modelling tool's mapping, one sign at a time: a corner's mapped
// coordinate for an offset alone, a tiling alone, a quarter turn alone, and
// together; uv' = 0.5 + tiling * R(angle) * (uv - offset - 0.5), R turning
// counter-clockwise, in the tool's convention (v = 0 at the image's bottom).
TEST(SceneMesh, UvTransformSigns) {
    const float quarter = 1.5707963f;
    const struct {
        const char* name;
        float uo, vo, ut, vt, angle;
        SceneVec2 uv, expected;
    } cases[] = {
        {"no transform", 0, 0, 1, 1, 0, {0.3f, 0.7f}, {0.3f, 0.7f}},
        {"an offset is taken away", 0.25f, 0.5f, 1, 1, 0, {1, 0}, {0.75f, -0.5f}},
        {"a tiling scales about the centre", 0, 0, 2, 3, 0, {1, 0}, {1.5f, -1.0f}},
        {"a quarter turn is counter-clockwise", 0, 0, 1, 1, quarter, {1, 0}, {1, 1}},
        {"a quarter turn, another corner", 0, 0, 1, 1, quarter, {0, 1}, {0, 0}},
        {"offset, turn, then tiling", 0.25f, 0, 2, 2, quarter, {0, 0}, {1.5f, -1.0f}},
        {"tiling 1x2, offset (0, 0.9), turned by -72 degrees", 0, 0.9f, 1, 2, -1.2566371f, {1, 0},
         {-0.6769706f, -1.3163041f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneMaterial m;
        m.u_offset = c.uo, m.v_offset = c.vo, m.u_tiling = c.ut, m.v_tiling = c.vt, m.angle = c.angle;
        const SceneVec2 got = map_uv(m, c.uv);
        EXPECT_NEAR(got.u, c.expected.u, 1e-5f);
        EXPECT_NEAR(got.v, c.expected.v, 1e-5f);
    }
}

// The mapping reaches the mesh through the materials of a file, one material
// each and all three together, on the texture vertices (0, 0), (1, 0),
// (0, 1); the mesh holds OpenGL's t = 1 - v.
TEST(SceneMesh, UvOffsetTilingAngle) {
    const Scene s = read("uv-offset-tiling-angle.ase");
    EXPECT_EQ(warnings_of(s), "");
    ASSERT_EQ(s.objects.size(), 4u);
    struct Case {
        const char* name;
        float uv[3][2];
    };
    const Case cases[] = {
        {"offset 0.25 0.5", {{-0.25f, -0.5f}, {0.75f, -0.5f}, {-0.25f, 0.5f}}},
        {"tiling 2 3", {{-0.5f, -1.0f}, {1.5f, -1.0f}, {-0.5f, 2.0f}}},
        {"angle 90 degrees", {{1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}}},
        {"all three", {{1.5f, -1.0f}, {1.5f, 1.0f}, {-0.5f, -1.0f}}},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].name);
        const SceneMesh mesh = build_scene_mesh(s, i);
        ASSERT_EQ(mesh.corners(), 3u);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(mesh.texcoords[2 * c], cases[i].uv[c][0], 1e-5f) << "corner " << c;
            EXPECT_NEAR(mesh.texcoords[2 * c + 1], 1.0f - cases[i].uv[c][1], 1e-5f) << "corner " << c;
        }
    }
}

// The mesh the viewer draws holds each corner's values bit for bit, with
// the corners of a vertex alike welded and each run's vertices together:
// every fixture, every regression file, the sample, each object alone too.
TEST(SceneMesh, DrawnMeshIsTheCornersWelded) {
    for (const std::string& path : every_fixture()) {
        const Scene s = read_scene(path.c_str());
        for (int only = -1; only < static_cast<int>(std::min<size_t>(s.objects.size(), 2)); ++only) {
            SCOPED_TRACE(path + ", object " + std::to_string(only));
            const SceneMesh corners = build_scene_mesh(s, only);
            Scene copy = s;
            const SceneMesh drawn = build_drawn_mesh(copy, only);
            EXPECT_EQ(dump_mesh(expanded(drawn)), dump_mesh(corners));
            for (const SceneObject& o : copy.objects) EXPECT_TRUE(o.vertices.empty() && o.faces.empty());
            ASSERT_EQ(drawn.corners(), corners.corners());
            // Indexed or (little shared) a vertex per corner, with no indices.
            EXPECT_TRUE(drawn.indices.empty() ? drawn.vertices() == drawn.corners()
                                              : 8 * drawn.vertices() <= 7 * drawn.corners());
            auto vertex = [&drawn](size_t c) { return drawn.indices.empty() ? c : size_t{drawn.indices[c]}; };
            size_t next = 0;
            for (const MeshRun& r : drawn.runs) {
                EXPECT_EQ(r.vertex_first, next);
                next += r.vertex_count;
                for (size_t c = r.first; c < r.first + r.count; ++c)
                    ASSERT_TRUE(vertex(c) >= r.vertex_first && vertex(c) < next) << c;
            }
            EXPECT_EQ(next, drawn.vertices());
        }
    }
    // Smooth and untextured, the cube's 36 corners are its 8 vertices.
    Scene cube = read_scene((std::string(TEST_DATA_DIR) + "/cube-one-smoothing-group.ase").c_str());
    const SceneMesh drawn = build_drawn_mesh(cube);
    EXPECT_EQ(drawn.corners(), 36u);
    EXPECT_EQ(drawn.vertices(), 8u);
    // Two triangles apart share nothing: no indices, a vertex per corner.
    TempDir dir;
    const fs::path apart = dir.write("apart.ase", "*GEOMOBJECT { *MESH { *MESH_NUMVERTEX 6 *MESH_NUMFACES 2\n"
                                                  "*MESH_VERTEX_LIST { *MESH_VERTEX 0 0 0 0 *MESH_VERTEX 1 1 0 0 *MESH_VERTEX 2 0 1 0\n"
                                                  "*MESH_VERTEX 3 0 0 5 *MESH_VERTEX 4 1 0 5 *MESH_VERTEX 5 0 1 5 }\n"
                                                  "*MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: 1 C: 2 *MESH_FACE 1: A: 3 B: 4 C: 5 } } }\n");
    Scene two = read_scene(apart.c_str());
    const Scene kept = two;
    const SceneMesh faceted = build_drawn_mesh(two);
    EXPECT_TRUE(faceted.indices.empty());
    EXPECT_EQ(dump_mesh(faceted), dump_mesh(build_scene_mesh(kept)));
}

// The mesh built on two threads, by ranges of a face or a few, is the one
// thread's bit for bit: every fixture, every regression file, the sample.
TEST(SceneMesh, MeshOnTwoThreadsAsOnOne) {
    DefaultSettingsAfter restore;
    for (const std::string& path : every_fixture()) {
        const Scene s = read_scene(path.c_str());
        set_parse_threads(1);
        set_mesh_chunk_faces(0);
        const std::string reference = dump_mesh(build_scene_mesh(s));
        for (size_t faces : {1, 3, 100}) {
            SCOPED_TRACE(path + ": ranges of " + std::to_string(faces) + " faces");
            set_parse_threads(2);
            set_mesh_chunk_faces(faces);
            EXPECT_EQ(dump_mesh(build_scene_mesh(s)), reference);
        }
    }
}

// The file's colour vertices reach the mesh through the colour faces; the
// transparency becomes the slot's opacity.
TEST(SceneMesh, ColoursAndOpacityFromAFile) {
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

// Collision hulls (UCX_ and the like) get slots of their own, after every
// other slot whatever the file's order, so that their corners, runs and
// vertices come last and the drawing can leave them out; a hull sharing
// the model's material shares no slot with it. The bounds are the model's.
TEST(SceneMesh, CollisionHullsComeLastInSlotsOfTheirOwn) {
    const Scene in_order = read("unreal-barrel-with-hull.ase");
    EXPECT_EQ(warnings_of(in_order), "");
    ASSERT_EQ(in_order.objects.size(), 2u);
    Scene hull_first = in_order;
    std::swap(hull_first.objects[0], hull_first.objects[1]);
    for (const Scene* s : {static_cast<const Scene*>(&in_order), static_cast<const Scene*>(&hull_first)}) {
        const size_t hull = s->objects[0].name == "UCX_Barrel" ? 0 : 1;
        SCOPED_TRACE("hull is object " + std::to_string(hull));
        Scene copy = *s;
        for (const SceneMesh& mesh : {build_scene_mesh(*s), build_drawn_mesh(copy)}) {
            ASSERT_EQ(mesh.slots.size(), 2u);
            EXPECT_FALSE(mesh.slots[0].collision);
            EXPECT_TRUE(mesh.slots[1].collision);
            EXPECT_EQ(mesh.slots[0].material, 0);
            EXPECT_EQ(mesh.slots[1].material, 0);
            EXPECT_EQ(mesh.slots[0].count, 3 * 28u);
            EXPECT_EQ(mesh.slots[1].count, 3 * 12u);
            ASSERT_EQ(mesh.runs.size(), 2u);
            EXPECT_EQ(mesh.runs[1].object, static_cast<int>(hull));
            // The barrel's radius is 1, the hull's half-width 1.1.
            EXPECT_FALSE(mesh.bounds.empty);
            EXPECT_FLOAT_EQ(mesh.bounds.hi.x, 1.0f);
            EXPECT_FLOAT_EQ(mesh.bounds.lo.y, 0.0f);
            const size_t shown = mesh.shown_vertices(false);
            EXPECT_EQ(shown, mesh.runs[1].vertex_first);
            EXPECT_EQ(mesh.shown_vertices(true), mesh.vertices());
            ASSERT_LT(shown, mesh.vertices());
            for (size_t v = 0; v < mesh.vertices(); ++v)
                EXPECT_EQ(std::fabs(mesh.positions[3 * v]) > 1.05f, v >= shown) << "vertex " << v;
        }
    }
    // No hull: everything is shown.
    const SceneMesh plain = build_scene_mesh(read("cube-one-smoothing-group.ase"));
    EXPECT_EQ(plain.shown_vertices(false), plain.vertices());
}

// The barrel's sides are in group 0, its caps in groups 1 and 2. By default
// each side face keeps its own normal; with group 0 taken as a group, every
// side corner at one position has one normal, across the axis (viewer y),
// while the caps' groups shade as before.
TEST(SceneMesh, GroupZeroSmoothsTogetherWhenItIsAGroup) {
    const Scene s = read("unreal-barrel-with-hull.ase");
    const SceneObject& barrel = s.objects[0];
    const std::vector<SceneVec3> flat = corner_normals(barrel);
    const std::vector<SceneVec3> smooth = corner_normals(barrel, ZeroSmoothing::group);
    const std::vector<int> pos = position_ids(barrel);
    size_t side_faces = 0;
    for (size_t f = 0; f < barrel.faces.size(); ++f) {
        SCOPED_TRACE("face " + std::to_string(f));
        if (barrel.faces[f].smoothing != 0) {
            for (int k = 0; k < 3; ++k) expect_vec(smooth[3 * f + k], flat[3 * f + k].x, flat[3 * f + k].y, flat[3 * f + k].z, 0);
            continue;
        }
        ++side_faces;
        expect_vec(flat[3 * f + 1], flat[3 * f].x, flat[3 * f].y, flat[3 * f].z);
        expect_vec(flat[3 * f + 2], flat[3 * f].x, flat[3 * f].y, flat[3 * f].z);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(smooth[3 * f + k].y, 0.0f, 1e-6f);
            for (size_t g = 0; g < barrel.faces.size(); ++g)
                for (int j = 0; j < 3; ++j)
                    if (barrel.faces[g].smoothing == 0 && pos[barrel.faces[g].v[j]] == pos[barrel.faces[f].v[k]])
                        expect_vec(smooth[3 * g + j], smooth[3 * f + k].x, smooth[3 * f + k].y, smooth[3 * f + k].z, 0);
        }
        EXPECT_GT(std::fabs(smooth[3 * f].x - flat[3 * f].x) + std::fabs(smooth[3 * f].z - flat[3 * f].z), 0.01f);
    }
    EXPECT_EQ(side_faces, 16u);
    // The mesh takes the choice: the sides weld into 16 vertices, where flat
    // they keep 4 a side at least; the caps keep 8 each.
    Scene copy = s, copy_flat = s;
    EXPECT_EQ(build_drawn_mesh(copy, 0, MeshChoices{MeshChoices::Normals::automatic, ZeroSmoothing::group}).vertices(), 16u + 16u);
    EXPECT_GE(build_drawn_mesh(copy_flat, 0).vertices(), 32u + 16u);
    // A file with no face in group 0 is the same either way, bit for bit.
    const Scene cube = read("cube-one-smoothing-group.ase");
    EXPECT_EQ(dump_mesh(build_scene_mesh(cube, -1, MeshChoices{MeshChoices::Normals::automatic, ZeroSmoothing::group})), dump_mesh(build_scene_mesh(cube)));
}

// Corners are numbered in 32 bits and vertices in ints: a mesh one corner or
// one vertex past them is refused, rather than built with numbers that wrap.
// The counts alone, since such a scene would take tens of gigabytes.
TEST(SceneMesh, SizesPastThirtyTwoBitNumbersAreRefused) {
    struct Case {
        uint64_t corners, vertices;
        bool fits;
    };
    const uint64_t most_faces = (UINT32_MAX - 1) / 3;  // 1,431,655,764
    const Case cases[] = {
        {3 * 10000000, 5004501, true},  // the benchmark's 10M faces
        {3 * most_faces, 2147483647, true},
        {3 * most_faces + 3, 3, false},  // 4,294,967,295 corners: UINT32_MAX stands for none
        {3 * (uint64_t(1) << 31), 3, false},
        {3, uint64_t(2147483647) + 1, false},
        {uint64_t(1) << 40, uint64_t(1) << 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.corners) + " corners, " + std::to_string(c.vertices) + " vertices");
        EXPECT_EQ(mesh_size_problem(c.corners, c.vertices).empty(), c.fits);
    }
    EXPECT_EQ(mesh_size_problem(3 * most_faces + 3, 3),
              "1431655765 faces: more than a mesh numbers in 32 bits (1431655764 at most)");
}
