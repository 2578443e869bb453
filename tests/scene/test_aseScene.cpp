// The scene reader and aseinfo's scene report, on small fixtures named
// after what they show (the mesh built from a scene: test_sceneMesh.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <sstream>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "aseScene.h"
#include "testSupport.h"
#include "parallel.h"
#include "sceneDump.h"
#include "sceneFixtures.h"
#include "sceneMesh.h"

namespace {

// A file of the given bytes, written once under a fresh name and removed
// with the object.
class TempFile {
public:
    explicit TempFile(const std::string& bytes) {
        std::string name = (std::filesystem::temp_directory_path() / "asescene-test-XXXXXX").string();
        const int fd = mkstemp(name.data());
        path_ = name;
        if (fd >= 0) {
            if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
                path_.clear();
            close(fd);
        }
    }
    ~TempFile() { unlink(path_.c_str()); }
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

}  // namespace

// Two objects, each with its own material: names, world-space vertices in the
// viewer's axes, the second material's diffuse map (a path with a space).
TEST(AseScene, TwoObjectsTwoMaterials) {
    const Scene s = read("two-objects-two-materials.ase");
    ASSERT_TRUE(s.opened);
    EXPECT_EQ(warnings_of(s), "");
    ASSERT_EQ(s.materials.size(), 2u);
    EXPECT_EQ(s.materials[0].name, "Red Paint");
    EXPECT_EQ(s.materials[0].bitmap, "");
    EXPECT_EQ(s.materials[1].name, "Brick");
    EXPECT_EQ(s.materials[1].bitmap, "maps\\brick wall.bmp");
    EXPECT_FLOAT_EQ(s.materials[1].diffuse[1], 0.25f);

    ASSERT_EQ(s.objects.size(), 2u);
    const SceneObject& floor = s.objects[0];
    EXPECT_EQ(floor.name, "Floor");  // not the *NODE_TM's name
    EXPECT_EQ(floor.material_ref, 1);
    EXPECT_FLOAT_EQ(floor.wireframe[2], 0.3f);
    ASSERT_EQ(floor.vertices.size(), 4u);
    ASSERT_EQ(floor.faces.size(), 2u);
    ASSERT_EQ(floor.tfaces.size(), 2u);
    EXPECT_EQ(floor.tvertices.size(), 4u);
    const SceneObject& box = s.objects[1];
    EXPECT_EQ(box.name, "Red Box");
    EXPECT_EQ(box.material_ref, 0);
    // File (0, 1, 3) is x = X, y = Z, z = -Y.
    expect_vec(box.vertices[2], 0.0f, 3.0f, -1.0f);
    EXPECT_EQ(box.faces[0].smoothing, 2u);

    // One slot per material, in the order the faces first use them.
    const SceneMesh mesh = build_scene_mesh(s);
    ASSERT_EQ(mesh.slots.size(), 2u);
    EXPECT_EQ(mesh.slots[0].material, 1);
    EXPECT_EQ(mesh.slots[0].bitmap, "maps\\brick wall.bmp");
    EXPECT_EQ(mesh.slots[0].first, 0u);
    EXPECT_EQ(mesh.slots[0].count, 6u);
    EXPECT_EQ(mesh.slots[1].material, 0);
    EXPECT_EQ(mesh.slots[1].first, 6u);
    EXPECT_EQ(mesh.slots[1].count, 3u);
    EXPECT_EQ(mesh.slots[1].colour[0], 1.0f);
    EXPECT_EQ(mesh.slots[1].colour[1], 0.0f);
    EXPECT_EQ(mesh.corners(), 9u);
    ASSERT_FALSE(mesh.bounds.empty);
    expect_vec(mesh.bounds.lo, -2.0f, 0.0f, -2.0f);
    expect_vec(mesh.bounds.hi, 2.0f, 3.0f, 2.0f);

    // One object alone; an index outside the scene draws nothing.
    const SceneMesh only = build_scene_mesh(s, 1);
    ASSERT_EQ(only.slots.size(), 1u);
    EXPECT_EQ(only.slots[0].material, 0);
    EXPECT_EQ(only.corners(), 3u);
    expect_vec(only.bounds.lo, 0.0f, 1.0f, -1.0f);
    EXPECT_EQ(build_scene_mesh(s, 2).corners(), 0u);
}

// *MESH_MTLID picks the sub-material modulo their count: ids 0, 1, 2, 5 give
// sub-materials 0, 1, 0, 1, drawn as two slots.
TEST(AseScene, SubMaterialByMaterialId) {
    const Scene s = read("submaterial-by-mtlid.ase");
    EXPECT_EQ(warnings_of(s), "");
    ASSERT_EQ(s.materials.size(), 1u);
    const SceneMaterial& multi = s.materials[0];
    ASSERT_EQ(multi.submaterials.size(), 2u);
    EXPECT_EQ(multi.submaterials[1].name, "Grass");
    EXPECT_EQ(multi.submaterials[1].bitmap, "grass.bmp");
    EXPECT_EQ(multi.submaterials[1].u_tiling, 4.0f);

    const SceneObject& o = s.objects[0];
    const int expected[] = {0, 1, 0, 1};
    for (size_t f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        int sub = -2;
        const SceneMaterial* m = face_material(s, o, o.faces[f], &sub);
        EXPECT_EQ(sub, expected[f]);
        EXPECT_EQ(m, &multi.submaterials[expected[f]]);
    }

    const SceneMesh mesh = build_scene_mesh(s);
    ASSERT_EQ(mesh.slots.size(), 2u);
    EXPECT_EQ(mesh.slots[0].submaterial, 0);
    EXPECT_EQ(mesh.slots[0].count, 6u);
    EXPECT_EQ(mesh.slots[0].colour[2], 1.0f);
    EXPECT_EQ(mesh.slots[1].submaterial, 1);
    EXPECT_EQ(mesh.slots[1].bitmap, "grass.bmp");
}

// The same cube with each side in its own group (or none) is flat; in one
// group it is smooth. The cube's diagonals meet at (1, 1, 1), so that corner
// averages two triangles of each side: (1, 1, 1) / sqrt 3 in the file's axes.
// (1, -1, -1) sees two +X triangles, one -Y, one -Z: (2, -1, -1) / sqrt 6.
TEST(AseScene, SmoothingGroupsFlatAgainstSmooth) {
    const Scene flat = read("cube-six-smoothing-groups.ase");
    const Scene smooth = read("cube-one-smoothing-group.ase");
    EXPECT_EQ(warnings_of(flat), "");
    EXPECT_EQ(warnings_of(smooth), "");
    ASSERT_EQ(flat.objects[0].faces.size(), 12u);
    ASSERT_EQ(smooth.objects[0].faces.size(), 12u);
    // "1, 4" and "32,1" are lists; an empty list and 0 are no group.
    EXPECT_EQ(smooth.objects[0].faces[6].smoothing, (1u << 0) | (1u << 3));
    EXPECT_EQ(smooth.objects[0].faces[10].smoothing, (1u << 0) | (1u << 31));
    EXPECT_EQ(flat.objects[0].faces[8].smoothing, 0u);
    EXPECT_EQ(flat.objects[0].faces[10].smoothing, 0u);
    EXPECT_EQ(flat.objects[0].faces[10].mtlid, 0);

    // Outward side normals in the viewer's axes: file +X, -X, +Y, -Y, +Z, -Z,
    // two triangles each, in face order.
    const SceneVec3 side[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}};
    const std::vector<SceneVec3> fn = corner_normals(flat.objects[0]);
    for (size_t c = 0; c < fn.size(); ++c) {
        SCOPED_TRACE(c);
        const SceneVec3& n = side[c / 6];
        expect_vec(fn[c], n.x, n.y, n.z);
    }

    const SceneObject& cube = smooth.objects[0];
    const std::vector<SceneVec3> sn = corner_normals(cube);
    const float r3 = 1.0f / std::sqrt(3.0f), r6 = 1.0f / std::sqrt(6.0f);
    int checked = 0;
    for (size_t f = 0; f < cube.faces.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(3 * f + k);
            if (cube.faces[f].v[k] == 7) expect_vec(sn[3 * f + k], r3, r3, -r3), ++checked;
            if (cube.faces[f].v[k] == 1) expect_vec(sn[3 * f + k], 2 * r6, -r6, r6), ++checked;
        }
    EXPECT_EQ(checked, 10);

    // The builder hands the same normals out per corner.
    const SceneMesh mesh = build_scene_mesh(smooth);
    ASSERT_EQ(mesh.corners(), 36u);
    expect_vec(SceneVec3{mesh.normals[0], mesh.normals[1], mesh.normals[2]}, r3, r3, -r3);
}

// A face whose corner names no vertex, and one whose texture face names no
// texture vertex: both dropped with their texture faces, the rest stay paired,
// one warning per object.
TEST(AseScene, BadFaceIndexDropsTheFace) {
    const Scene s = read("bad-face-index.ase");
    EXPECT_EQ(warnings_of(s),
              "object \"Holes\": 2 faces dropped: a corner is missing or outside its list\n"
              "object \"Negative\": 1 face dropped: a corner is missing or outside its list\n");
    const SceneObject& holes = s.objects[0];
    ASSERT_EQ(holes.faces.size(), 2u);
    ASSERT_EQ(holes.tfaces.size(), 2u);
    EXPECT_EQ(holes.faces[1].v[0], 1);
    EXPECT_EQ(holes.tfaces[1][0], 3);  // the last face keeps its own texture face
    EXPECT_EQ(s.objects[1].faces.size(), 1u);
    EXPECT_EQ(build_scene_mesh(s).corners(), 9u);
}

// Blocks the reader does not know, nested and on many lines: scene maps,
// bump and specular maps (their bitmap and tiling must not reach the diffuse
// map), the node's transform, a second mapping channel, normals, animation,
// and a group holding the object.
TEST(AseScene, UnknownNestedBlocksArePassedOver) {
    const Scene s = read("unknown-nested-block.ase");
    EXPECT_EQ(warnings_of(s), "");
    ASSERT_EQ(s.materials.size(), 1u);
    const SceneMaterial& m = s.materials[0];
    EXPECT_EQ(m.bitmap, "stone.bmp");
    EXPECT_EQ(m.u_tiling, 2.0f);
    EXPECT_EQ(m.angle, 0.0f);
    ASSERT_EQ(s.objects.size(), 1u);
    const SceneObject& wall = s.objects[0];
    EXPECT_EQ(wall.name, "Wall");
    EXPECT_EQ(wall.material_ref, 0);
    EXPECT_EQ(wall.vertices.size(), 3u);
    ASSERT_EQ(wall.tvertices.size(), 3u);
    EXPECT_EQ(wall.tvertices[1].u, 1.0f);
    ASSERT_EQ(wall.tfaces.size(), 1u);
    EXPECT_EQ(wall.tfaces[0][2], 2);
    ASSERT_EQ(s.nodes.size(), 1u);
    EXPECT_EQ(s.nodes[0].name, "Walls");
}

namespace {

// What a material's shading is read as: the fields a row of the table checks.
struct ShadingCase {
    const char* fixture;
    size_t material;
    float ambient[3], specular[3];
    float shine, shine_strength, self_illum;
    bool two_sided;
    SceneMaterial::Shading shading;
    const char* shading_name;
    bool falloff_out;
    float xp_falloff;
    SceneMaterial::XpType xp_type;
    bool shading_written;
};

// A map as read: its kind, then its fields.
struct MapCase {
    const char* fixture;
    SceneMap::Kind kind;
    SceneMap map;
};

}  // namespace

// A material's colours, shine, self-illumination, two-sidedness, shading and
// transparency falloff as the modelling tool exports them; a material that
// writes none of them keeps the tool's defaults, and a word the reader does
// not know keeps the written word.
TEST(AseScene, MaterialShading) {
    const ShadingCase cases[] = {
        {"material-specular-twosided-selfillum.ase", 0, {0.2f, 0.05f, 0.05f}, {1.0f, 0.95f, 0.9f}, 0.5f, 0.8f, 0.25f,
         true, SceneMaterial::phong, "Phong", true, 0.5f, SceneMaterial::additive, true},
        // A full export of a new material: the defaults, written.
        {"exporter-shape-crlf.ase", 0, {0.5882f, 0.5882f, 0.5882f}, {0.9f, 0.9f, 0.9f}, 0.1f, 0.0f, 0.0f, false,
         SceneMaterial::blinn, "Blinn", false, 0.0f, SceneMaterial::filter, true},
        // Cinema 4D writes a few of them and no shading.
        {"c4d-tm-row-is-row0.ase", 0, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0.2f, 0.0f, 0.0f, false,
         SceneMaterial::blinn, "", false, 0.0f, SceneMaterial::filter, true},
        // Only the old fields: nothing of the shading written.
        {"two-materials.ase", 1, {0.5882f, 0.5882f, 0.5882f}, {0.9f, 0.9f, 0.9f}, 0.1f, 0.0f, 0.0f, false,
         SceneMaterial::blinn, "", false, 0.0f, SceneMaterial::filter, false},
    };
    for (const ShadingCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        const Scene s = read(c.fixture);
        EXPECT_EQ(warnings_of(s), "");
        ASSERT_GT(s.materials.size(), c.material);
        const SceneMaterial& m = s.materials[c.material];
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(m.ambient[i], c.ambient[i]) << i;
            EXPECT_FLOAT_EQ(m.specular[i], c.specular[i]) << i;
        }
        EXPECT_FLOAT_EQ(m.shine, c.shine);
        EXPECT_FLOAT_EQ(m.shine_strength, c.shine_strength);
        EXPECT_FLOAT_EQ(m.self_illum, c.self_illum);
        EXPECT_EQ(m.two_sided, c.two_sided);
        EXPECT_EQ(m.shading, c.shading);
        EXPECT_EQ(m.shading_name, c.shading_name);
        EXPECT_EQ(m.falloff_out, c.falloff_out);
        EXPECT_FLOAT_EQ(m.xp_falloff, c.xp_falloff);
        EXPECT_EQ(m.xp_type, c.xp_type);
        EXPECT_EQ(m.shading_written, c.shading_written);
    }

    // A shading the reader does not know, a flag among values: read as written.
    const TempFile other("*MATERIAL_LIST {\n*MATERIAL 0 {\n*MATERIAL_SHADING Anisotropic\n*MATERIAL_TWOSIDED\n"
                         "*MATERIAL_SELFILLUM 0.5\n*MATERIAL_XP_TYPE Other\n}\n}\n");
    const Scene s = read_scene(other.path());
    EXPECT_EQ(warnings_of(s), "");
    ASSERT_EQ(s.materials.size(), 1u);
    EXPECT_EQ(s.materials[0].shading, SceneMaterial::other);
    EXPECT_EQ(s.materials[0].shading_name, "Anisotropic");
    EXPECT_TRUE(s.materials[0].two_sided);
    EXPECT_FLOAT_EQ(s.materials[0].self_illum, 0.5f);
    EXPECT_EQ(s.materials[0].xp_type, SceneMaterial::other_type);

    // A shading with no word: the default stays, and the missing value is told.
    const TempFile missing("*MATERIAL_LIST {\n*MATERIAL 0 {\n*MATERIAL_NAME \"Bare\"\n*MATERIAL_SHADING\n"
                           "*MATERIAL_SHINE 0.3\n}\n}\n");
    const Scene bare = read_scene(missing.path());
    EXPECT_EQ(warnings_of(bare), "material \"Bare\": 1 value is missing or not a number (the first after "
                                 "*MATERIAL_SHADING)\n");
    ASSERT_EQ(bare.materials.size(), 1u);
    EXPECT_EQ(bare.materials[0].shading, SceneMaterial::blinn);
    EXPECT_FLOAT_EQ(bare.materials[0].shine, 0.3f);
}

// Every map block of a material, each with its own bitmap, amount and
// transform; the diffuse map's also in the fields the drawing reads. A map
// of maps keeps no bitmap of the maps inside it.
TEST(AseScene, MaterialMaps) {
    const MapCase cases[] = {
        {"material-opacity-bump-maps.ase", SceneMap::diffuse, {true, "checker.bmp", 0.75f, 0, 0, 1, 1, 0}},
        {"material-opacity-bump-maps.ase", SceneMap::opacity, {true, "fence-mask.tga", 1.0f, 0.25f, 0, 2, 2, 0}},
        {"material-opacity-bump-maps.ase", SceneMap::bump, {true, "checker.bmp", 0.3f, 0, 0, 1, 1, 0}},
        {"material-opacity-bump-maps.ase", SceneMap::reflect, {true, "", 0.5f, 0, 0, 1, 1, 0}},
        {"material-opacity-bump-maps.ase", SceneMap::refract, {}},
        {"unknown-nested-block.ase", SceneMap::diffuse, {true, "stone.bmp", 1.0f, 0, 0, 2, 2, 0}},
        {"unknown-nested-block.ase", SceneMap::bump, {true, "stone-bump.bmp", 1.0f, 0, 0, 9, 1, 3}},
        {"unknown-nested-block.ase", SceneMap::specular, {true, "", 1.0f, 0, 0, 1, 1, 0}},
        {"two-bitmaps.ase", SceneMap::bump, {true, "second.bmp", 1.0f, 0, 0, 1, 1, 0}},
        {"two-materials.ase", SceneMap::diffuse, {}},
        {"material-specular-twosided-selfillum.ase", SceneMap::diffuse, {}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + map_kind_name(c.kind));
        const Scene s = read(c.fixture);
        ASSERT_FALSE(s.materials.empty());
        const SceneMaterial& m = s.materials[0];
        const SceneMap& map = m.maps[c.kind];
        EXPECT_EQ(map.present, c.map.present);
        EXPECT_EQ(map.bitmap, c.map.bitmap);
        EXPECT_FLOAT_EQ(map.amount, c.map.amount);
        EXPECT_FLOAT_EQ(map.u_offset, c.map.u_offset);
        EXPECT_FLOAT_EQ(map.v_offset, c.map.v_offset);
        EXPECT_FLOAT_EQ(map.u_tiling, c.map.u_tiling);
        EXPECT_FLOAT_EQ(map.v_tiling, c.map.v_tiling);
        EXPECT_FLOAT_EQ(map.angle, c.map.angle);
        if (c.kind != SceneMap::diffuse) continue;
        EXPECT_EQ(m.bitmap, map.bitmap);
        EXPECT_EQ(m.u_offset, map.u_offset);
        EXPECT_EQ(m.v_offset, map.v_offset);
        EXPECT_EQ(m.u_tiling, map.u_tiling);
        EXPECT_EQ(m.v_tiling, map.v_tiling);
        EXPECT_EQ(m.angle, map.angle);
    }
}

// Each light's type, state, colour, intensity, cone and attenuation, from
// its object block and its settings; a light that writes no attenuation
// has none in use. The scene's background and ambient colours.
TEST(AseScene, LightsAndSceneColours) {
    struct LightCase {
        const char* name;
        SceneLight::Type type;
        const char* type_name;
        bool on;
        float colour[3];
        float intensity, hotspot, falloff;
        bool attenuation;
        float attn_start, attn_end;
    };
    const LightCase cases[] = {
        {"Omni01", SceneLight::omni, "Omni", true, {1.0f, 0.9f, 0.8f}, 1.2f, 43, 45, false, 80, 200},
        {"Spot01", SceneLight::target, "Target", true, {1, 1, 1}, 1.5f, 30, 40, true, 10, 120},
        {"Sun", SceneLight::directional, "Directional", false, {1.0f, 1.0f, 0.9f}, 1.0f, 100, 102, false, 80, 200},
    };
    const Scene s = read("lights-omni-spot-directional.ase");
    EXPECT_EQ(warnings_of(s), "");
    ASSERT_EQ(s.nodes.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const LightCase& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.nodes[i].name, c.name);
        EXPECT_EQ(s.nodes[i].kind, SceneNode::light);
        const SceneLight& l = s.nodes[i].light_settings;
        EXPECT_EQ(l.type, c.type);
        EXPECT_EQ(l.type_name, c.type_name);
        EXPECT_EQ(l.on, c.on);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(l.colour[k], c.colour[k]) << k;
        EXPECT_FLOAT_EQ(l.intensity, c.intensity);
        EXPECT_FLOAT_EQ(l.hotspot, c.hotspot);
        EXPECT_FLOAT_EQ(l.falloff, c.falloff);
        EXPECT_EQ(l.attenuation, c.attenuation);
        EXPECT_FLOAT_EQ(l.attn_start, c.attn_start);
        EXPECT_FLOAT_EQ(l.attn_end, c.attn_end);
    }
    EXPECT_GE(s.nodes[1].target, 0);
    EXPECT_FALSE(s.transforms[s.nodes[1].transform].tracks.empty());
    const float background[] = {0.2f, 0.3f, 0.4f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(s.environment.background[k], background[k]);
        EXPECT_FLOAT_EQ(s.environment.ambient[k], 0.1f);
    }

    // Either block takes any of a light's settings; a helper's block takes none.
    const TempFile swapped(
        "*LIGHTOBJECT {\n*NODE_NAME \"Lamp\"\n*LIGHT_COLOR 0.5 0.5 0.5\n*LIGHT_ATTNEND 50\n"
        "*LIGHT_SETTINGS {\n*LIGHT_TYPE Free\n*LIGHT_USELIGHT 0\n*LIGHT_HOTSPOT 20\n}\n}\n"
        "*HELPEROBJECT {\n*NODE_NAME \"Dummy\"\n*LIGHT_SETTINGS {\n*LIGHT_INTENS 3\n}\n}\n");
    const Scene t = read_scene(swapped.path());
    EXPECT_EQ(warnings_of(t), "");
    ASSERT_EQ(t.nodes.size(), 2u);
    const SceneLight& lamp = t.nodes[0].light_settings;
    EXPECT_EQ(lamp.type, SceneLight::free);
    EXPECT_FALSE(lamp.on);
    EXPECT_FLOAT_EQ(lamp.colour[1], 0.5f);
    EXPECT_FLOAT_EQ(lamp.hotspot, 20.0f);
    EXPECT_TRUE(lamp.attenuation);
    EXPECT_FLOAT_EQ(lamp.attn_start, 80.0f);
    EXPECT_FLOAT_EQ(lamp.attn_end, 50.0f);
    EXPECT_FLOAT_EQ(t.nodes[1].light_settings.intensity, 1.0f);

    // A scene that writes neither colour: black.
    const Scene none = read("helpers-cameras-lights.ase");
    for (int k = 0; k < 3; ++k) EXPECT_EQ(none.environment.background[k] + none.environment.ambient[k], 0.0f);
}

// Helpers, cameras, lights and shapes are listed by name and not drawn.
TEST(AseScene, NodesListedNotDrawn) {
    const Scene s = read("helpers-cameras-lights.ase");
    EXPECT_EQ(warnings_of(s), "");
    struct Node {
        SceneNode::Kind kind;
        const char* name;
    };
    const Node expected[] = {{SceneNode::helper, "Dummy01"},
                             {SceneNode::camera, "Camera01"},
                             {SceneNode::light, "Omni01"},
                             {SceneNode::shape, "Line01"},
                             {SceneNode::light, "Sun Light"}};
    ASSERT_EQ(s.nodes.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(s.nodes[i].kind, expected[i].kind);
        EXPECT_EQ(s.nodes[i].name, expected[i].name);
    }
    ASSERT_EQ(s.objects.size(), 1u);
    const SceneMesh mesh = build_scene_mesh(s);
    ASSERT_EQ(mesh.slots.size(), 1u);
    EXPECT_EQ(mesh.slots[0].object, 0);
    EXPECT_EQ(mesh.slots[0].colour[1], 0.5f);  // no material: the wireframe colour
    expect_vec(mesh.bounds.hi, 1.0f, 0.0f, 0.0f);
}

// A file cut in the middle of a face line: the whole faces before the cut
// stay, the cut one is dropped, and the open blocks are reported.
TEST(AseScene, FileCutInFaceList) {
    const Scene s = read("face-list-cut.ase");
    EXPECT_EQ(warnings_of(s),
              "the file ends inside 3 open blocks\n"
              "object \"Cut\": 1 face dropped: a corner is missing or outside its list\n");
    ASSERT_EQ(s.objects.size(), 1u);
    EXPECT_EQ(s.objects[0].faces.size(), 2u);
    EXPECT_EQ(build_scene_mesh(s).corners(), 6u);
}

// The 8-bit twin of the UTF-16 fixtures: its Latin-1 names come out as UTF-8.
TEST(AseScene, Utf16Twin) {
    const Scene s = read("utf16-twin.ase");
    EXPECT_EQ(warnings_of(s), "");
    ASSERT_EQ(s.objects.size(), 1u);
    EXPECT_EQ(s.objects[0].name, "T\xC3\xAAte");
    ASSERT_EQ(s.materials.size(), 1u);
    EXPECT_EQ(s.materials[0].name, "Pierre \xC3\xA9paisse");
    EXPECT_EQ(s.materials[0].bitmap, "pierre.bmp");
    expect_vec(s.objects[0].vertices[2], 0.0f, 2.0f, -1.0f);
}

// Names in any encoding an exporter writes come out as UTF-8, whatever lies
// outside Latin-1 included: a CJK name, a character beyond the first plane.
TEST(AseScene, NamesComeOutAsUtf8) {
    auto utf16le = [](const std::u16string& text) {
        std::string bytes = "\xFF\xFE";
        for (char16_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        return bytes;
    };
    const struct {
        const char* name;
        std::string file;
        std::string expected;
    } cases[] = {
        {"8-bit Latin-1", "*GEOMOBJECT { *NODE_NAME \"caf\xE9\" }", "caf\xC3\xA9"},
        {"8-bit UTF-8 kept", "*GEOMOBJECT { *NODE_NAME \"caf\xC3\xA9\" }", "caf\xC3\xA9"},
        {"UTF-16 CJK", utf16le(u"*GEOMOBJECT { *NODE_NAME \"\u7BB1\u5B502\" }"), "\xE7\xAE\xB1\xE5\xAD\x90" "2"},
        {"UTF-16 surrogate pair", utf16le(u"*GEOMOBJECT { *NODE_NAME \"\U0001F600\" }"), "\xF0\x9F\x98\x80"},
        {"UTF-16 half a pair", utf16le(u"*GEOMOBJECT { *NODE_NAME \"a") + std::string("\x00\xD8", 2) + utf16le(u"b\" }").substr(2),
         "a\xEF\xBF\xBD" "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(c.file);
        const Scene s = read_scene(file.path());
        ASSERT_EQ(s.objects.size(), 1u);
        EXPECT_EQ(s.objects[0].name, c.expected);
    }
}

// Everything a Scene holds, as text, floats by their bits.
std::string describe(const Scene& s) {
    std::ostringstream out;
    auto bits = [&out](float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        out << u << " ";
    };
    std::function<void(const SceneMaterial&)> material = [&](const SceneMaterial& m) {
        out << "material \"" << m.name << "\" \"" << m.bitmap << "\" ";
        for (float f : {m.diffuse[0], m.diffuse[1], m.diffuse[2], m.u_offset, m.v_offset, m.u_tiling, m.v_tiling, m.angle})
            bits(f);
        out << "{\n";
        for (const SceneMaterial& sub : m.submaterials) material(sub);
        out << "}\n";
    };
    out << "opened " << s.opened << "\n";
    for (const SceneMaterial& m : s.materials) material(m);
    for (const SceneObject& o : s.objects) {
        out << "object \"" << o.name << "\" ref " << o.material_ref << " wire ";
        for (float f : o.wireframe) bits(f);
        out << "\n v ";
        for (const SceneVec3& v : o.vertices) bits(v.x), bits(v.y), bits(v.z);
        out << "\n f ";
        for (const SceneFace& f : o.faces) out << f.v[0] << " " << f.v[1] << " " << f.v[2] << " " << f.smoothing << " " << f.mtlid << " ";
        out << "\n t ";
        for (const SceneVec2& t : o.tvertices) bits(t.u), bits(t.v);
        out << "\n tf ";
        for (const auto& tf : o.tfaces) out << tf[0] << " " << tf[1] << " " << tf[2] << " ";
        out << "\n";
    }
    for (const SceneNode& n : s.nodes) out << "node " << n.kind << " \"" << n.name << "\"\n";
    return out.str() + warnings_of(s);
}

// utf16-twin-le.ase and utf16-twin-be.ase: the twin saved as UTF-16 with a
// byte-order mark reads as the very same scene, and aseinfo says the same of
// it but for the file's name. Names come out as UTF-8 from both.
TEST(AseScene, Utf16TwinsReadAsTheirEightBitTwin) {
    const std::string twin = describe(read("utf16-twin.ase"));
    const RunResult twin_info = run_command(std::string(ASEINFO_EXE) + " " + data_path("utf16-twin.ase"));
    auto without = [](std::string text, const std::string& path) {
        for (size_t at = text.find(path); at != std::string::npos; at = text.find(path, at)) text.replace(at, path.size(), "MODEL");
        return text;
    };
    ASSERT_EQ(twin_info.status, 0);
    EXPECT_NE(twin_info.out.find("Object 1 \"T\xC3\xAAte\""), std::string::npos) << twin_info.out;
    for (const char* fixture : {"utf16-twin-le.ase", "utf16-twin-be.ase"}) {
        SCOPED_TRACE(fixture);
        EXPECT_EQ(describe(read(fixture)), twin);
        const RunResult info = run_command(std::string(ASEINFO_EXE) + " " + data_path(fixture));
        EXPECT_EQ(info.status, 0);
        EXPECT_EQ(without(info.out, data_path(fixture)), without(twin_info.out, data_path("utf16-twin.ase")));
    }
}

// Whatever a file gets wrong ends in warnings, never a crash, a hang or a
// read outside a list.
// What is not taken as a model: no header and no keyword the reader knows.
// The header alone, or a model's keyword without it, is a model (an empty one).
TEST(AseScene, NotAnAseFile) {
    const std::string reason = "not an ASE file: no *3DSMAX_ASCIIEXPORT header and no keyword of a model";
    const struct {
        const char* name;
        std::string text;
        bool ase;
    } cases[] = {
        {"empty", "", false},
        {"random bytes", std::string("\x89PNG\r\n\x1a\n\0\0\xff{ *MESH_ } \x01", 19), false},
        {"other text", "Dear reader,\n*this* is { not } a model.\n", false},
        {"header only", "*3DSMAX_ASCIIEXPORT 200\n", true},
        {"a model's keyword, no header", "*GEOMOBJECT { *NODE_NAME \"a\" }", true},
        {"a keyword inside a block it is not of", "{ *GEOMOBJECT { } }", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile f(c.text);
        const Scene s = read_scene(f.path());
        ASSERT_TRUE(s.opened);
        EXPECT_EQ(c.ase, s.ase);
        EXPECT_EQ(c.ase ? "" : reason, not_ase_reason(s));
    }
    EXPECT_EQ("", not_ase_reason(read_scene("/no/such/file.ase")));  // cannot open: said otherwise
}

TEST(AseScene, MalformedFilesEndWithWarnings) {
    std::string braces;
    for (int i = 0; i < 100000; ++i) braces += "{ ";
    const std::string tri =
        "*MESH_VERTEX_LIST { *MESH_VERTEX 0 0 0 0 *MESH_VERTEX 1 1 0 0 *MESH_VERTEX 2 0 1 0 }\n";
    struct Case {
        const char* name;
        std::string text;
        size_t objects;
        size_t faces;  // of the first object
        std::string warnings;
    };
    const Case cases[] = {
        {"empty file", "", 0, 0, ""},
        {"only opening braces", braces, 0, 0, "the file ends inside 100000 open blocks\n"},
        {"stray closing braces", "} } *GEOMOBJECT { } }", 1, 0, "a closing brace matches no open block\n"},
        {"huge declared counts",
         "*GEOMOBJECT { *MESH { *MESH_NUMVERTEX 2000000000 *MESH_NUMFACES 2147483647 " + tri + "} }", 1, 0,
         "object \"\": *MESH_NUMVERTEX says 2000000000, the vertex list holds 3\n"
         "object \"\": *MESH_NUMFACES says 2147483647, the face list holds 0\n"},
        {"a declared count past the int range",
         "*GEOMOBJECT { *MESH { *MESH_NUMFACES 2147483648 *MESH_NUMTVERTEX 4294967299 " + tri + "} }", 1, 0,
         "object \"\": 2 values are missing or not a number (the first after *MESH_NUMFACES)\n"},
        {"numbers that fail to parse",
         "*GEOMOBJECT { *MESH { *MESH_VERTEX_LIST { *MESH_VERTEX 0 1.0 abc 3 *MESH_VERTEX 1 1.#QNAN 0 0 "
         "*MESH_VERTEX 2 99999999999 0 } *MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: x C: 2 } } }",
         1, 0,
         "object \"\": 4 values are missing or not a number (the first after *MESH_VERTEX)\n"
         "object \"\": 1 face dropped: a corner is missing or outside its list\n"},
        {"value missing before the next keyword",
         "*GEOMOBJECT { *NODE_NAME *MATERIAL_REF *MESH { " + tri +
             "*MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: 1 C: 2 *MESH_SMOOTHING *MESH_MTLID } } }",
         1, 1, "object \"\": 3 values are missing or not a number (the first after *NODE_NAME)\n"},
        {"unclosed quote", "*GEOMOBJECT { *NODE_NAME \"Box 01 *MESH { " + tri +
                               "*MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: 1 C: 2 } } }",
         1, 1, ""},
        {"face corners written without spaces",
         "*GEOMOBJECT { *MESH { " + tri + "*MESH_FACE_LIST { *MESH_FACE 0:A:0 B:1 C:2 AB:1 *MESH_SMOOTHING 1,2 } } }",
         1, 1, ""},
        {"material ref outside the list", "*GEOMOBJECT { *MATERIAL_REF 3 }", 1, 0,
         "object \"\": *MATERIAL_REF 3 names no material; drawn in its wireframe colour\n"},
        {"counts that do not match",
         "*MATERIAL_LIST { *MATERIAL_COUNT 2 *MATERIAL 0 { *NUMSUBMTLS 3 *SUBMATERIAL 0 { } } }\n"
         "*GEOMOBJECT { *NODE_NAME \"T\" *MESH { " + tri +
             "*MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: 1 C: 2 *MESH_FACE 1: A: 2 B: 1 C: 0 } "
             "*MESH_NUMTVERTEX 1 *MESH_TVERTLIST { *MESH_TVERT 0 0 0 0 } "
             "*MESH_TFACELIST { *MESH_TFACE 0 0 0 0 } } }",
         1, 2,
         "material \"\": *NUMSUBMTLS says 3, it holds 1\n"
         "*MATERIAL_COUNT says 2, the material list holds 1\n"
         "object \"T\": 1 texture face for 2 faces; a face without one gets texture coordinate (0, 0)\n"},
        {"records numbered out of sequence",
         "*GEOMOBJECT { *MESH { *MESH_VERTEX_LIST { *MESH_VERTEX 0 0 0 0 *MESH_VERTEX 0 1 0 0 "
         "*MESH_VERTEX 2 0 1 0 } *MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: 1 C: 2 } } }",
         1, 1, "object \"\": the vertex list numbers its records out of sequence; kept in file order\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(c.text);
        const Scene s = read_scene(file.path());
        EXPECT_TRUE(s.opened);
        EXPECT_EQ(warnings_of(s), c.warnings);
        ASSERT_EQ(s.objects.size(), c.objects);
        if (c.objects > 0) {
            EXPECT_EQ(s.objects[0].faces.size(), c.faces);
        }
        const SceneMesh mesh = build_scene_mesh(s);
        EXPECT_EQ(mesh.corners(), 3 * c.faces);
    }

    const Scene missing = read_scene("/nonexistent/scene.ase");
    EXPECT_FALSE(missing.opened);
    EXPECT_EQ(warnings_of(missing), "cannot open /nonexistent/scene.ase\n");
}

// Other writers' files, each in its writer's layout: what they mean is read,
// what they get wrong is warned of by name, and their habits are notes.
TEST(AseScene, OtherWritersFiles) {
    // Cinema 4D writes *TM_ROW for row 0.
    const Scene c4d = read("c4d-tm-row-is-row0.ase");
    EXPECT_EQ(warnings_of(c4d), "");
    ASSERT_EQ(c4d.transforms.size(), 1u);
    EXPECT_TRUE(c4d.transforms[0].has_tm);
    const double tm[4][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {2, 0, 0}};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(c4d.transforms[0].tm[row][k], tm[row][k]) << row << " " << k;

    // Cinema 4D counts a null object in *MATERIAL_COUNT.
    const Scene counted = read("c4d-null-in-material-count.ase");
    EXPECT_EQ(warnings_of(counted), "");
    EXPECT_EQ(counted.notes, (std::vector<std::string>{
                                 "*MATERIAL_COUNT says 2, the material list holds 1; its materials are whole, and one "
                                 "more is what a writer that counts a null object among them (Cinema 4D) writes"}));
    ASSERT_EQ(counted.materials.size(), 1u);
    EXPECT_EQ(counted.objects[0].material_ref, 0);

    // SketchUp's su2ase leaves *MATERIAL_REF empty: no material, said of the object.
    const Scene su = read("su2ase-material-ref-empty.ase");
    EXPECT_EQ(warnings_of(su),
              "object \"Component#1\": 1 value is missing or not a number (the first after *MATERIAL_REF)\n");
    ASSERT_EQ(su.objects.size(), 2u);
    EXPECT_EQ(su.objects[0].material_ref, -1);
    EXPECT_EQ(su.objects[0].faces.size(), 2u);
    EXPECT_EQ(su.objects[1].material_ref, 0);

    // Game tools write paths below the game's base folder, with no extension.
    const Scene dark = read("darkradiant-game-path.ase");
    EXPECT_EQ(warnings_of(dark), "");
    EXPECT_EQ(dark.materials.at(0).bitmap, "\\\\base\\textures\\darkmod\\stone\\wall");
    EXPECT_EQ(dark.objects.at(0).tfaces.size(), 2u);
    const Scene q3 = read("q3map2-shader-as-bitmap.ase");
    EXPECT_EQ(warnings_of(q3), "");
    EXPECT_EQ(q3.materials.at(0).bitmap, "textures/base_wall/concrete");
    EXPECT_EQ(q3.objects.at(0).faces.size(), 2u);

    // An ASE file under another extension reads as any other.
    const Scene asc = read("ase-saved-as-asc.asc");
    EXPECT_EQ(warnings_of(asc), "");
    EXPECT_EQ(asc.objects.at(0).faces.size(), 4u);
}

// A *MATERIAL_COUNT one more than the list is a note only when the list was
// read whole and sound and no object names the material it leaves out; bad
// values are warned of once per object, node or material, named.
TEST(AseScene, CountOneHighAndBadValuesByOwner) {
    const std::string tri = "*MESH { *MESH_VERTEX_LIST { *MESH_VERTEX 0 0 0 0 *MESH_VERTEX 1 1 0 0 *MESH_VERTEX 2 0 1 0 } "
                            "*MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: 1 C: 2 } }";
    const std::string sound = "*MATERIAL 0 { *MATERIAL_NAME \"M\" }";
    const std::string note =
        "*MATERIAL_COUNT says 2, the material list holds 1; its materials are whole, and one more is what a writer "
        "that counts a null object among them (Cinema 4D) writes\n";
    const struct {
        const char* name;
        std::string text;
        std::string warnings, notes;
    } cases[] = {
        {"one high, sound", "*MATERIAL_LIST { *MATERIAL_COUNT 2 " + sound + " }\n*GEOMOBJECT { *NODE_NAME \"A\" " + tri +
                                " *MATERIAL_REF 0 }",
         "", note},
        {"one high, the count after the materials", "*MATERIAL_LIST { " + sound + " *MATERIAL_COUNT 2 }", "", note},
        {"one high, an object names the one left out",
         "*MATERIAL_LIST { *MATERIAL_COUNT 2 " + sound + " }\n*SCENE { *SCENE_TICKSPERFRAME 0 }\n*GEOMOBJECT { "
         "*NODE_NAME \"A\" " + tri + " *MATERIAL_REF 1 }",
         "*MATERIAL_COUNT says 2, the material list holds 1\n"
         "*SCENE_TICKSPERFRAME 0 is not a number of ticks; taken as 160\n"
         "object \"A\": *MATERIAL_REF 1 names no material; drawn in its wireframe colour\n",
         ""},
        {"one high, a bad value in a material",
         "*MATERIAL_LIST { *MATERIAL_COUNT 2 *MATERIAL 0 { *MATERIAL_DIFFUSE 1 x 1 *MATERIAL_NAME \"Late\" } }",
         "*MATERIAL_COUNT says 2, the material list holds 1\n"
         "material \"Late\": 1 value is missing or not a number (the first after *MATERIAL_DIFFUSE)\n",
         ""},
        {"one high, a sub-material count off",
         "*MATERIAL_LIST { *MATERIAL_COUNT 2 *MATERIAL 0 { *MATERIAL_NAME \"M\" *NUMSUBMTLS 2 *SUBMATERIAL 0 { } } }",
         "material \"M\": *NUMSUBMTLS says 2, it holds 1\n*MATERIAL_COUNT says 2, the material list holds 1\n", ""},
        {"one high, the file ends inside the list", "*MATERIAL_LIST { *MATERIAL_COUNT 2 " + sound,
         "the file ends inside 1 open block\n*MATERIAL_COUNT says 2, the material list holds 1\n", ""},
        {"two high", "*MATERIAL_LIST { *MATERIAL_COUNT 3 " + sound + " }",
         "*MATERIAL_COUNT says 3, the material list holds 1\n", ""},
        {"one low", "*MATERIAL_LIST { *MATERIAL_COUNT 0 " + sound + " }",
         "*MATERIAL_COUNT says 0, the material list holds 1\n", ""},
        {"bad values in two objects, a node and the scene",
         "*SCENE { *SCENE_FIRSTFRAME x }\n"
         "*GEOMOBJECT { *NODE_NAME \"A\" *WIREFRAME_COLOR 1 y z }\n"
         "*HELPEROBJECT { *NODE_NAME \"H\" *NODE_TM { *TM_ROW0 1 w 0 } }\n"
         "*GEOMOBJECT { *MATERIAL_REF *NODE_NAME \"B\" }\n"
         "*GEOMOBJECT { *NODE_NAME \"A\" *MATERIAL_REF q }",
         "1 value is missing or not a number (the first after *SCENE_FIRSTFRAME)\n"
         "object \"A\": 2 values are missing or not a number (the first after *WIREFRAME_COLOR)\n"
         "node \"H\": 1 value is missing or not a number (the first after *TM_ROW0)\n"
         "object \"B\": 1 value is missing or not a number (the first after *MATERIAL_REF)\n"
         "object \"A\": 1 value is missing or not a number (the first after *MATERIAL_REF)\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(c.text);
        const Scene s = read_scene(file.path());
        EXPECT_EQ(warnings_of(s), c.warnings);
        std::string notes;
        for (const std::string& n : s.notes) notes += n + "\n";
        EXPECT_EQ(notes, c.notes);
    }
}

// aseinfo's summary of a scene, whole: sub-materials by name, and the
// bitmap a sub-material brings, looked for beside the model.
TEST(AseScene, AseinfoSceneReport) {
    const RunResult r = run_command(std::string(ASEINFO_EXE) + " " + data_path("submaterial-by-mtlid.ase"));
    EXPECT_EQ(r.status, 0);
    const size_t at = r.out.find("\n== aseinfo summary\n");
    ASSERT_NE(at, std::string::npos) << r.out;
    std::string summary = r.out.substr(at);
    for (const std::string& path : {data_path("submaterial-by-mtlid.ase"), std::string(TEST_DATA_DIR)})
        for (size_t p = summary.find(path); p != std::string::npos; p = summary.find(path, p))
            summary.replace(p, path.size(), path == TEST_DATA_DIR ? "DATA" : "MODEL");
    EXPECT_EQ(summary,
              "\n== aseinfo summary\n"
              "Objects: 1\n"
              "Vertices: 3\n"
              "Faces: 4\n"
              "Texture vertices: 0\n"
              "Texture faces: 0\n"
              "Bounding box: (0, 0, -1) to (1, 0, 0)\n"
              "Materials: 1\n"
              "  Material 0 \"Multi\"\n"
              "    Sub-material 0 \"Blue\"\n"
              "    Sub-material 1 \"Grass\", bitmap \"grass.bmp\"\n"
              "Object 1 \"Patchwork\"\n"
              "  Vertices: 3\n"
              "  Faces: 4\n"
              "  Texture vertices: 0\n"
              "  Texture faces: 0\n"
              "  Material: 0 \"Multi\", sub-materials used: 0 \"Blue\", 1 \"Grass\"\n"
              "  Bitmaps: \"grass.bmp\"\n"
              "  Smoothing groups: 1\n"
              "  Bounding box: (0, 0, -1) to (1, 0, 0)\n"
              "Helpers: none\n"
              "Cameras: none\n"
              "Lights: none\n"
              "Shapes: none\n"
              "\n"
              "Warning: object \"Patchwork\" is drawn with bitmap \"grass.bmp\" but has no texture coordinates; each "
              "face takes the texture's colour at (0, 0)\n"
              "Warning: texture \"grass.bmp\" not found; looked for DATA/grass.bmp, DATA/media/grass.bmp, "
              "DATA/media/grass.bmp in any letter case, DATA/grass.bmp in any letter case, DATA/media/grass.* with "
              "another image extension, DATA/grass.* with another image extension; drawn in its material's colour\n"
              "Warning: the model is flat in the vertical, edge-on to a level view: `aseviewer MODEL` shows it from "
              "above (--elevation DEG chooses another view)\n"
              "3 warnings\n");

    // Helpers and shapes by name, cameras and lights one a line with their
    // settings (those the file leaves out at their defaults), and one warning
    // line per dropped-face object.
    const RunResult nodes = run_command(std::string(ASEINFO_EXE) + " " + data_path("helpers-cameras-lights.ase"));
    EXPECT_NE(nodes.out.find("\nHelpers: \"Dummy01\"\n"
                             "Cameras:\n"
                             "  \"Camera01\": field of view 45 degrees, near 1, far 1000, target distance 160, "
                             "target \"Camera01.Target\", still\n"
                             "Lights:\n"
                             "  \"Omni01\": Omni, on, colour 1 1 1, intensity 1, no attenuation, still\n"
                             "  \"Sun Light\": Directional, on, colour 1 1 1, intensity 1, no attenuation, still\n"
                             "Shapes: \"Line01\"\n"),
              std::string::npos)
        << nodes.out;
    const RunResult bad = run_command(std::string(ASEINFO_EXE) + " " + data_path("bad-face-index.ase"));
    EXPECT_NE(bad.out.find("\nWarning: object \"Holes\": 2 faces dropped: a corner is missing or outside its list\n"
                           "Warning: object \"Negative\": 1 face dropped"),
              std::string::npos)
        << bad.out;
}

namespace {

// Each setting of the line reading: chunks of the programs' size, of about
// a line, of a few lines; one thread or two.
struct LineSetting {
    size_t chunk_bytes;
    unsigned threads;
};
const LineSetting kLineSettings[] = {{0, 0}, {1, 2}, {1, 1}, {100, 2}};

Scene read_with(const std::string& path, const LineSetting& setting) {
    set_line_parsing(true);
    set_parse_chunk_bytes(setting.chunk_bytes);
    set_parse_threads(setting.threads);
    return read_scene(path.c_str());
}

Scene read_by_tokens(const std::string& path) {
    set_line_parsing(false);
    Scene s = read_scene(path.c_str());
    set_line_parsing(true);
    return s;
}

}  // namespace

// The lists read as plain lines, in chunks on one thread or two, give what
// reading them token by token gives, the warnings included: every fixture,
// every regression file and the sample.
TEST(AseScene, PlainLinesReadAsTokens) {
    DefaultSettingsAfter restore;
    const std::vector<std::string> paths = every_fixture();
    ASSERT_GT(paths.size(), 20u);
    for (const std::string& path : paths) {
        const std::string reference = dump_scene(read_by_tokens(path));
        for (const LineSetting& setting : kLineSettings) {
            SCOPED_TRACE(path + ": chunks of " + std::to_string(setting.chunk_bytes) + " bytes, " +
                         std::to_string(setting.threads) + " threads");
            EXPECT_EQ(dump_scene(read_with(path, setting)), reference);
        }
    }
}

// Smoothing groups run on over the tokens of digits and commas that follow,
// the next line's included: a face line that ends in its groups is read as
// the tokens are, whichever chunk the next line falls in.
TEST(AseScene, SmoothingGroupsRunOnToTheNextLine) {
    DefaultSettingsAfter restore;
    const TempFile file(
        "*GEOMOBJECT {\n*MESH {\n*MESH_VERTEX_LIST {\n"
        "*MESH_VERTEX 0 0 0 0\n*MESH_VERTEX 1 1 0 0\n*MESH_VERTEX 2 0 1 0\n}\n"
        "*MESH_FACE_LIST {\n"
        "*MESH_FACE 0: A: 0 B: 1 C: 2 *MESH_SMOOTHING 1\n"
        "3,4\n"
        "*MESH_FACE 1: A: 0 B: 2 C: 1 *MESH_SMOOTHING 5\n"
        "*MESH_FACE 2: A: 1 B: 0 C: 2 *MESH_SMOOTHING\n"
        "*MESH_FACE 3: A: 1 B: 2 C: 0 *MESH_MTLID 7 *MESH_SMOOTHING 2 6\n"
        "}\n}\n}\n");
    for (const LineSetting& setting : kLineSettings) {
        SCOPED_TRACE("chunks of " + std::to_string(setting.chunk_bytes) + " bytes");
        const Scene s = read_with(file.path(), setting);
        EXPECT_EQ(warnings_of(s), "");
        ASSERT_EQ(s.objects.size(), 1u);
        ASSERT_EQ(s.objects[0].faces.size(), 4u);
        EXPECT_EQ(s.objects[0].faces[0].smoothing, 0x1u | 0x4u | 0x8u);
        EXPECT_EQ(s.objects[0].faces[1].smoothing, 0x10u);
        EXPECT_EQ(s.objects[0].faces[2].smoothing, 0u);
        EXPECT_EQ(s.objects[0].faces[3].smoothing, 0x2u | 0x20u);
        EXPECT_EQ(s.objects[0].faces[3].mtlid, 7);
    }
}
