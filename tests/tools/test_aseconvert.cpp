// aseconvert: each conversion read back with tinygltf and held against the
// scene the viewer draws; the program's statuses, messages and batch mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <tiny_gltf.h>

#include "animation.h"
#include "aseScene.h"
#include "convert.h"
#include "mapImage.h"
#include "maps.h"
#include "meshes.h"
#include "sceneMesh.h"
#include "testSupport.h"

namespace fs = std::filesystem;

namespace {

std::string data(const std::string& name) { return std::string(TEST_DATA_DIR) + "/" + name; }

tinygltf::Model load(const std::string& path) {
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string err, warn;
    const bool ok = path.size() > 4 && path.substr(path.size() - 4) == ".glb"
                        ? loader.LoadBinaryFromFile(&model, &err, &warn, path)
                        : loader.LoadASCIIFromFile(&model, &err, &warn, path);
    EXPECT_TRUE(ok) << err;
    return model;
}

// An accessor's floats, whatever its view's stride (none is written).
std::vector<float> floats(const tinygltf::Model& m, int accessor) {
    const tinygltf::Accessor& a = m.accessors[accessor];
    const tinygltf::BufferView& v = m.bufferViews[a.bufferView];
    const int width = tinygltf::GetNumComponentsInType(a.type);
    std::vector<float> out(a.count * width);
    std::memcpy(out.data(), &m.buffers[v.buffer].data[v.byteOffset + a.byteOffset], out.size() * sizeof(float));
    return out;
}

// A primitive's attribute at each corner of its triangles, through its
// indices where it has them.
std::vector<float> corner_floats(const tinygltf::Model& m, const tinygltf::Primitive& p, const std::string& attribute) {
    const int accessor = p.attributes.at(attribute);
    const std::vector<float> values = floats(m, accessor);
    if (p.indices < 0) return values;
    const tinygltf::Accessor& a = m.accessors[p.indices];
    const tinygltf::BufferView& v = m.bufferViews[a.bufferView];
    EXPECT_EQ(TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, a.componentType);
    std::vector<uint32_t> indices(a.count);
    std::memcpy(indices.data(), &m.buffers[v.buffer].data[v.byteOffset + a.byteOffset], indices.size() * sizeof(uint32_t));
    const size_t width = tinygltf::GetNumComponentsInType(m.accessors[accessor].type);
    std::vector<float> out;
    out.reserve(indices.size() * width);
    for (uint32_t i : indices) {
        EXPECT_LT(i, m.accessors[accessor].count);
        if (i >= m.accessors[accessor].count) break;
        out.insert(out.end(), values.begin() + i * width, values.begin() + (i + 1) * width);
    }
    return out;
}

Mat4 node_matrix(const tinygltf::Node& n) {
    Mat4 t, r, s;
    if (n.translation.size() == 3) t.at(0, 3) = n.translation[0], t.at(1, 3) = n.translation[1], t.at(2, 3) = n.translation[2];
    if (n.rotation.size() == 4) r = rotation_matrix(Quat{n.rotation[3], n.rotation[0], n.rotation[1], n.rotation[2]});
    if (n.scale.size() == 3) s.at(0, 0) = n.scale[0], s.at(1, 1) = n.scale[1], s.at(2, 2) = n.scale[2];
    return t * r * s;
}

// Every node's world transform, from the scene's roots down.
std::vector<Mat4> world_matrices(const tinygltf::Model& m) {
    std::vector<Mat4> world(m.nodes.size());
    std::function<void(int, const Mat4&)> walk = [&](int i, const Mat4& parent) {
        world[i] = parent * node_matrix(m.nodes[i]);
        for (int c : m.nodes[i].children) walk(c, world[i]);
    };
    for (int root : m.scenes[m.defaultScene].nodes) walk(root, Mat4{});
    return world;
}

// The mesh's corners placed in the world, glTF's Y up: for each object in
// order, its primitives' positions.
std::vector<SceneVec3> placed_corners(const tinygltf::Model& m, std::vector<std::string>* names = nullptr) {
    const std::vector<Mat4> world = world_matrices(m);
    std::vector<SceneVec3> out;
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        if (m.nodes[i].mesh < 0) continue;
        if (names) names->push_back(m.nodes[i].name);
        for (const tinygltf::Primitive& p : m.meshes[m.nodes[i].mesh].primitives) {
            const std::vector<float> pos = corner_floats(m, p, "POSITION");
            for (size_t k = 0; k < pos.size(); k += 3)
                out.push_back(transform_point(world[i], SceneVec3{pos[k], pos[k + 1], pos[k + 2]}));
        }
    }
    return out;
}

// A fan of flat faces about one centre, each face written twice, its rim
// up and down so that no two faces are in one plane: the centre has a vertex
// a face, each rim point one for each face on either side of it.
void write_fan(const std::string& path, int faces) {
    std::ofstream out(path);
    out << "*GEOMOBJECT {\n*NODE_NAME \"Fan\"\n*MESH {\n*MESH_NUMVERTEX " << faces + 2 << "\n*MESH_NUMFACES "
        << 2 * faces << "\n*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 0 0 0\n";
    for (int i = 0; i <= faces; ++i) {
        const double a = 6.283185307179586 * i / (faces + 1);
        out << "*MESH_VERTEX " << i + 1 << " " << std::cos(a) << " " << std::sin(a) << " " << (i % 2) * 0.5 << "\n";
    }
    out << "}\n*MESH_FACE_LIST {\n";
    for (int f = 0; f < 2 * faces; ++f)
        out << "*MESH_FACE " << f << ": A: 0 B: " << f % faces + 1 << " C: " << f % faces + 2 << " *MESH_SMOOTHING 0\n";
    out << "}\n}\n}\n";
}

// A smooth height field of columns x rows squares, two faces each, in one
// smoothing group.
void write_grid(const std::string& path, int columns, int rows) {
    std::ofstream out(path);
    out << "*GEOMOBJECT {\n*NODE_NAME \"Grid\"\n*MESH {\n*MESH_NUMVERTEX " << (columns + 1) * (rows + 1)
        << "\n*MESH_NUMFACES " << 2 * columns * rows << "\n*MESH_VERTEX_LIST {\n";
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
            out << "*MESH_VERTEX " << y * (columns + 1) + x << " " << x << " " << y << " " << (x * x + 3 * y) % 7 * 0.25
                << "\n";
    out << "}\n*MESH_FACE_LIST {\n";
    int f = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const int a = y * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
            out << "*MESH_FACE " << f++ << ": A: " << a << " B: " << b << " C: " << d << " *MESH_SMOOTHING 1\n";
            out << "*MESH_FACE " << f++ << ": A: " << a << " B: " << d << " C: " << c << " *MESH_SMOOTHING 1\n";
        }
    out << "}\n}\n}\n";
}

// The sample and scene fixtures: one node and mesh per object, in their own
// frames, read back with tinygltf and placed exactly where the viewer draws
// their corners, face by face, with the viewer's normals; so are a fan whose
// centre gathers many vertices and a grid large enough to be shared between
// threads.
TEST(Aseconvert, ObjectsLandWhereTheViewerDrawsThem) {
    TempDir dir;
    write_fan(dir / "fan.ase", 64);
    write_grid(dir / "grid.ase", 128, 80);
    for (const std::string& path : {std::string(SAMPLE_DIR) + "/statue.ase", data("three-objects-three-colours.ase"),
                                   data("anim-hierarchy.ase"), data("two-objects-two-materials.ase"),
                                   data("smoothing-faces-cancel-out.ase"), dir / "fan.ase", dir / "grid.ase",
                                   // Written normals: the viewer's are the file's, or (turned) the groups'.
                                   data("darkradiant-box-hard-edges-in-normals.ase"),
                                   data("q3map2-pillar-smooth-normals-group-zero.ase"),
                                   data("unreal-normals-not-turned-with-vertices.ase"),
                                   data("morph-frames-normals-lightmap.ase")}) {
        SCOPED_TRACE(path);
        const Conversion c = convert_file(path, dir / "out.glb");
        ASSERT_EQ(0, c.status) << c.error;
        const tinygltf::Model m = load(dir / "out.glb");
        const Scene scene = read_scene(path.c_str());
        std::vector<std::string> names;
        const std::vector<SceneVec3> corners = placed_corners(m, &names);
        ASSERT_EQ(scene.objects.size(), names.size());
        EXPECT_EQ(static_cast<int>(scene.objects.size()), c.objects);
        // The viewer's corners, object by object, slot by slot: its axes are glTF's.
        std::vector<SceneVec3> expected;
        for (size_t i = 0; i < scene.objects.size(); ++i) {
            EXPECT_EQ(scene.objects[i].name, names[i]);
            const SceneMesh mesh = build_scene_mesh(scene, static_cast<int>(i));
            for (size_t k = 0; k < mesh.corners(); ++k)
                expected.push_back(SceneVec3{mesh.positions[3 * k], mesh.positions[3 * k + 1], mesh.positions[3 * k + 2]});
        }
        ASSERT_EQ(expected.size(), corners.size());
        EXPECT_EQ(static_cast<long long>(expected.size() / 3), c.faces);
        for (size_t k = 0; k < corners.size(); ++k) {
            ASSERT_NEAR(expected[k].x, corners[k].x, 1e-4) << k;
            ASSERT_NEAR(expected[k].y, corners[k].y, 1e-4) << k;
            ASSERT_NEAR(expected[k].z, corners[k].z, 1e-4) << k;
        }
        // Normals, turned into the world by each node's rotation, are the viewer's.
        const std::vector<Mat4> world = world_matrices(m);
        size_t k = 0;
        for (size_t i = 0; i < m.nodes.size(); ++i) {
            if (m.nodes[i].mesh < 0) continue;
            const SceneMesh mesh = build_scene_mesh(scene, static_cast<int>(k));
            size_t corner = 0;
            for (const tinygltf::Primitive& p : m.meshes[m.nodes[i].mesh].primitives) {
                const std::vector<float> n = corner_floats(m, p, "NORMAL");
                for (size_t j = 0; j < n.size(); j += 3, ++corner) {
                    Mat4 w = world[i];
                    w.at(0, 3) = w.at(1, 3) = w.at(2, 3) = 0;
                    const SceneVec3 wn = transform_point(w, SceneVec3{n[j], n[j + 1], n[j + 2]});
                    const double len = std::sqrt(double(wn.x) * wn.x + double(wn.y) * wn.y + double(wn.z) * wn.z);
                    ASSERT_NEAR(mesh.normals[3 * corner], wn.x / len, 1e-4) << corner;
                    ASSERT_NEAR(mesh.normals[3 * corner + 1], wn.y / len, 1e-4) << corner;
                    ASSERT_NEAR(mesh.normals[3 * corner + 2], wn.z / len, 1e-4) << corner;
                }
            }
            ++k;
        }
    }
}

// A second mapping channel is TEXCOORD_1, as written; each mesh frame a
// morph target, and the clip weighs them in turn at their times, so that
// rest plus the weighted targets is the frame the viewer draws at each time.
TEST(Aseconvert, ChannelsAndMeshFrames) {
    TempDir dir;
    const std::string path = data("morph-frames-normals-lightmap.ase");
    const Conversion c = convert_file(path, dir / "prop.glb");
    ASSERT_EQ(0, c.status) << c.error;
    const tinygltf::Model m = load(dir / "prop.glb");
    ASSERT_EQ(1u, m.meshes.size());
    const tinygltf::Primitive& p = m.meshes[0].primitives.at(0);
    Scene scene = read_scene(path.c_str());
    const SceneObject& o = scene.objects[0];

    // TEXCOORD_1: the channel's coordinates, corner by corner, t = 1 - v.
    const std::vector<float> lightmap = corner_floats(m, p, "TEXCOORD_1");
    ASSERT_EQ(2 * 3 * o.faces.size(), lightmap.size());
    for (size_t f = 0; f < o.faces.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            const SceneVec2 uv = o.channels[0].tvertices[o.channels[0].tfaces[f][k]];
            EXPECT_FLOAT_EQ(uv.u, lightmap[2 * (3 * f + k)]);
            EXPECT_FLOAT_EQ(1.0f - uv.v, lightmap[2 * (3 * f + k) + 1]);
        }

    // One target a frame, and weights that pick each at its time.
    ASSERT_EQ(o.frames.size(), p.targets.size());
    EXPECT_EQ(std::vector<double>(o.frames.size(), 0.0), m.meshes[0].weights);
    ASSERT_EQ(1u, m.animations.size());
    const tinygltf::Animation& anim = m.animations[0];
    ASSERT_EQ(1u, anim.channels.size());
    EXPECT_EQ("weights", anim.channels[0].target_path);
    const std::vector<float> times = floats(m, anim.samplers[0].input);
    const std::vector<float> weights = floats(m, anim.samplers[0].output);
    // Frames at ticks 0, 1600 and 3200, 4800 ticks a second: the range ends at the last.
    ASSERT_EQ((std::vector<float>{0.0f, 1600.0f / 4800, 3200.0f / 4800}), times);
    ASSERT_EQ(times.size() * o.frames.size(), weights.size());

    // Rest plus target k, in the world, is frame k of the viewer's mesh.
    const std::vector<float> rest = corner_floats(m, p, "POSITION");
    const std::vector<Mat4> world = world_matrices(m);
    int node = -1;
    for (size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].mesh == 0) node = static_cast<int>(i);
    ASSERT_GE(node, 0);
    const SceneMesh viewer = build_scene_mesh(scene);
    ASSERT_EQ(1u, viewer.morphs.size());
    for (size_t k = 0; k < o.frames.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(1.0f, weights[k * o.frames.size() + k]);
        tinygltf::Primitive moved = p;
        moved.attributes["POSITION"] = p.targets[k].at("POSITION");
        const std::vector<float> delta = corner_floats(m, moved, "POSITION");
        std::vector<float> positions = viewer.positions, normals = viewer.normals;
        morph_mesh(viewer, o.frames[k].tick, positions, normals);
        for (size_t j = 0; j < rest.size(); j += 3) {
            const SceneVec3 at = transform_point(world[node], SceneVec3{rest[j] + delta[j], rest[j + 1] + delta[j + 1],
                                                                        rest[j + 2] + delta[j + 2]});
            ASSERT_NEAR(positions[j], at.x, 1e-4) << j;
            ASSERT_NEAR(positions[j + 1], at.y, 1e-4) << j;
            ASSERT_NEAR(positions[j + 2], at.z, 1e-4) << j;
        }
    }
}

// At rest, every corner the node chain places is the file's *MESH_VERTEX
// within float rounding, on the animated fixtures and the sample. Among them
// a stretched parent whose child's transform is sheared in its frame, and a
// node whose axes are not square: glTF's translation, rotation and scale
// cannot hold those, so the rest goes into the vertices (placed by NODE_TM
// taken apart, they sat up to 3.5 % of the scene's size off).
TEST(Aseconvert, RestCornersAreTheFilesVertices) {
    TempDir dir;
    std::vector<std::string> paths = {std::string(SAMPLE_DIR) + "/statue.ase", data("anim-skewed-nodes.ase"),
                                      data("unknown-nested-block.ase")};
    for (const auto& entry : fs::directory_iterator(TEST_DATA_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("anim-", 0) == 0 || name.rfind("info-anim-", 0) == 0) paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const Conversion c = convert_file(path, dir / "out.glb");
        ASSERT_EQ(0, c.status) << c.error;
        const tinygltf::Model m = load(dir / "out.glb");
        const Scene scene = read_scene(path.c_str());
        // Float rounding of the scene's size: the local vertices and the
        // node values are floats.
        double size = 1;
        for (const SceneObject& o : scene.objects)
            for (const SceneVec3& v : o.vertices)
                size = std::max({size, std::fabs(double(v.x)), std::fabs(double(v.y)), std::fabs(double(v.z))});
        const double tolerance = 8 * 1.2e-7 * size;
        const std::vector<Mat4> world = world_matrices(m);
        size_t object = 0, checked = 0;
        for (size_t n = 0; n < m.nodes.size(); ++n) {
            if (m.nodes[n].mesh < 0) continue;
            while (object < scene.objects.size() && scene.objects[object].faces.empty()) ++object;
            ASSERT_LT(object, scene.objects.size());
            const SceneObject& o = scene.objects[object];
            EXPECT_EQ(o.name, m.nodes[n].name);
            // Each face's corners in its slot's primitive, as find_slots orders them.
            ObjectMesh slots;
            find_slots(scene, static_cast<int>(object), slots);
            const std::vector<tinygltf::Primitive>& prims = m.meshes[m.nodes[n].mesh].primitives;
            ASSERT_EQ(slots.slots.size(), prims.size());
            std::vector<std::vector<float>> corners;
            for (const tinygltf::Primitive& p : prims) corners.push_back(corner_floats(m, p, "POSITION"));
            double worst = 0;
            for (size_t f = 0; f < o.faces.size(); ++f)
                for (int k = 0; k < 3; ++k) {
                    const float* local = &corners[slots.face_slot[f]][3 * (slots.first_corner[f] + k)];
                    const SceneVec3 placed = transform_point(world[n], SceneVec3{local[0], local[1], local[2]});
                    const SceneVec3& want = o.vertices[o.faces[f].v[k]];
                    worst = std::max({worst, std::fabs(double(placed.x) - want.x), std::fabs(double(placed.y) - want.y),
                                      std::fabs(double(placed.z) - want.z)});
                    ++checked;
                }
            EXPECT_LE(worst, tolerance) << o.name << ": " << worst / size * 100 << " % of the scene's size";
            ++object;
        }
        EXPECT_GT(checked, 0u);
    }
}

// Materials: the diffuse colour and opacity, metal off, see-through ones
// blended; vertex colours as COLOR_0 with a white base.
TEST(Aseconvert, MaterialsColoursAndOpacity) {
    TempDir dir;
    ASSERT_EQ(0, convert_file(data("glass-over-box.ase"), dir / "glass.glb").status);
    const tinygltf::Model glass = load(dir / "glass.glb");
    int blended = 0;
    for (const tinygltf::Material& mat : glass.materials) {
        EXPECT_EQ(0.0, mat.pbrMetallicRoughness.metallicFactor);
        const double alpha = mat.pbrMetallicRoughness.baseColorFactor[3];
        EXPECT_EQ(alpha < 1.0 ? "BLEND" : "OPAQUE", mat.alphaMode) << mat.name;
        blended += alpha < 1.0;
        if (alpha < 1.0) {
            EXPECT_NEAR(0.4, alpha, 1e-6);
        }
    }
    EXPECT_EQ(1, blended);

    const Conversion c = convert_file(data("vertex-colours.ase"), dir / "colours.glb");
    ASSERT_EQ(0, c.status);
    const tinygltf::Model m = load(dir / "colours.glb");
    const Scene scene = read_scene(data("vertex-colours.ase").c_str());
    int coloured = 0;
    for (const tinygltf::Mesh& mesh : m.meshes)
        for (const tinygltf::Primitive& p : mesh.primitives) {
            if (!p.attributes.count("COLOR_0")) continue;
            ++coloured;
            EXPECT_EQ((std::vector<double>{1, 1, 1, 1}), m.materials[p.material].pbrMetallicRoughness.baseColorFactor);
            const std::vector<float> col = floats(m, p.attributes.at("COLOR_0"));
            for (float v : col) EXPECT_TRUE(v >= 0 && v <= 1);
        }
    EXPECT_GE(coloured, 1);
    // The first object's first corner's colour is the file's colour vertex it
    // names, made linear as glTF's colours are (0 and 1 stay).
    const SceneObject& o = scene.objects[0];
    const SceneVec3& want = o.cvertices[o.cfaces[0][0]];
    const std::vector<float> col = corner_floats(m, m.meshes[0].primitives[0], "COLOR_0");
    EXPECT_NEAR(want.x, col[0], 1e-6);
    EXPECT_NEAR(want.y, col[1], 1e-6);
    EXPECT_NEAR(want.z, col[2], 1e-6);

    // A diffuse colour is made linear: 0.5 on the screen is 0.214 in light.
    ASSERT_EQ(0, convert_file(data("three-objects-three-colours.ase"), dir / "three.glb").status);
    const tinygltf::Model three = load(dir / "three.glb");
    const Scene s3 = read_scene(data("three-objects-three-colours.ase").c_str());
    auto to_linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const float* diffuse = s3.materials[0].diffuse;
    bool found = false;
    for (const tinygltf::Material& mat : three.materials) {
        if (mat.name != s3.materials[0].name) continue;
        found = true;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(to_linear(diffuse[k]), mat.pbrMetallicRoughness.baseColorFactor[k], 1e-6);
    }
    EXPECT_TRUE(found);
}

std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture with each {from, to} of `edits` replaced once, written to `out`.
void write_edited(const std::string& fixture, const std::string& out,
                  const std::vector<std::pair<std::string, std::string>>& edits) {
    std::string text = text_of(data(fixture));
    for (const auto& e : edits) {
        const size_t at = text.find(e.first);
        ASSERT_NE(std::string::npos, at) << e.first;
        text.replace(at, e.first.size(), e.second);
    }
    std::ofstream(out, std::ios::binary) << text;
}

double srgb_to_linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// Two-sided, self-illumination, glossiness and specular level: each written
// as glTF has it, and a material that writes none (a real export's specular
// level 0) kept as it always was.
TEST(Aseconvert, MaterialShading) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> edits;
        bool two_sided;
        double glow;       // the self-illumination written
        double level;      // specularFactor; 0: no KHR_materials_specular
        double roughness;
    };
    const Case cases[] = {
        {"as written", {}, true, 0.25, 0.8, 0.5},
        {"fully self-illuminated glows its colour", {{"*MATERIAL_SELFILLUM 0.2500", "*MATERIAL_SELFILLUM 1.0"}}, true, 1.0, 0.8, 0.5},
        {"specular level above 1 is clamped, glossiness 1 is smooth",
         {{"*MATERIAL_SHINESTRENGTH 0.8000", "*MATERIAL_SHINESTRENGTH 2.5"}, {"*MATERIAL_SHINE 0.5000", "*MATERIAL_SHINE 1.0"}},
         true, 0.25, 1.0, 0.0},
        {"a real export: one-sided, level 0, no glow",
         {{"*MATERIAL_SHINESTRENGTH 0.8000", "*MATERIAL_SHINESTRENGTH 0.0"},
          {"*MATERIAL_SELFILLUM 0.2500", "*MATERIAL_SELFILLUM 0.0"},
          {"*MATERIAL_TWOSIDED", ""}},
         false, 0.0, 0.0, 1.0},
    };
    const float diffuse[3] = {0.8f, 0.1f, 0.1f};
    const float specular[3] = {1.0f, 0.95f, 0.9f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_edited("material-specular-twosided-selfillum.ase", dir / "in.ase", c.edits);
        ASSERT_EQ(0, convert_file(dir / "in.ase", dir / "out.glb").status);
        const tinygltf::Model m = load(dir / "out.glb");
        ASSERT_EQ(1u, m.materials.size());
        const tinygltf::Material& mat = m.materials[0];
        EXPECT_EQ(c.two_sided, mat.doubleSided);
        ASSERT_EQ(3u, mat.emissiveFactor.size());
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(srgb_to_linear(diffuse[k]), mat.pbrMetallicRoughness.baseColorFactor[k], 1e-6);
            EXPECT_NEAR(c.glow * srgb_to_linear(diffuse[k]), mat.emissiveFactor[k], 1e-6);
        }
        EXPECT_EQ(0.0, mat.pbrMetallicRoughness.metallicFactor);
        EXPECT_NEAR(c.roughness, mat.pbrMetallicRoughness.roughnessFactor, 1e-6);
        const bool used = std::count(m.extensionsUsed.begin(), m.extensionsUsed.end(), "KHR_materials_specular") == 1;
        EXPECT_EQ(c.level > 0, used);
        EXPECT_EQ(c.level > 0, mat.extensions.count("KHR_materials_specular") == 1);
        if (c.level > 0 && mat.extensions.count("KHR_materials_specular")) {
            const tinygltf::Value& ext = mat.extensions.at("KHR_materials_specular");
            EXPECT_NEAR(c.level, ext.Get("specularFactor").GetNumberAsDouble(), 1e-6);
            const tinygltf::Value& colour = ext.Get("specularColorFactor");
            ASSERT_EQ(3u, colour.ArrayLen());
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(srgb_to_linear(specular[k]), colour.Get(k).GetNumberAsDouble(), 1e-6);
        }
    }
}

// A textured material glows its texture, as the viewer's self-illuminated
// texture shows unlit.
TEST(Aseconvert, TexturedMaterialGlowsItsTexture) {
    TempDir dir;
    write_edited("material-opacity-bump-maps.ase", dir / "fence.ase",
                 {{"*MATERIAL_SELFILLUM 0.0000", "*MATERIAL_SELFILLUM 0.5"}, {"checker.bmp", TEST_DATA_DIR "/media/checker.bmp"}});
    ASSERT_EQ(0, convert_file(dir / "fence.ase", dir / "fence.glb").status);
    const tinygltf::Model m = load(dir / "fence.glb");
    ASSERT_EQ(1u, m.materials.size());
    const tinygltf::Material& mat = m.materials[0];
    ASSERT_GE(mat.pbrMetallicRoughness.baseColorTexture.index, 0);
    EXPECT_EQ(mat.pbrMetallicRoughness.baseColorTexture.index, mat.emissiveTexture.index);
    EXPECT_EQ((std::vector<double>{0.5, 0.5, 0.5}), mat.emissiveFactor);
}

// The lights that are on, each on its own node: an omni a point light, a
// target spot a spot with half its cones and its attenuation's end as its
// range; the directional light switched off is left out.
TEST(Aseconvert, LightsThatAreOn) {
    TempDir dir;
    ASSERT_EQ(0, convert_file(data("lights-omni-spot-directional.ase"), dir / "lights.glb").status);
    const tinygltf::Model m = load(dir / "lights.glb");
    EXPECT_EQ(1, std::count(m.extensionsUsed.begin(), m.extensionsUsed.end(), "KHR_lights_punctual"));
    ASSERT_EQ(2u, m.lights.size());
    std::map<std::string, int> light_of;
    for (const tinygltf::Node& n : m.nodes) {
        const auto ext = n.extensions.find("KHR_lights_punctual");
        if (ext != n.extensions.end()) light_of[n.name] = ext->second.Get("light").GetNumberAsInt();
    }
    ASSERT_EQ((std::vector<std::string>{"Omni01", "Spot01"}),
              (std::vector<std::string>{light_of.begin()->first, std::next(light_of.begin())->first}));
    const double pi = 3.14159265358979323846;
    const tinygltf::Light& omni = m.lights[light_of["Omni01"]];
    EXPECT_EQ("point", omni.type);
    EXPECT_NEAR(1.2, omni.intensity, 1e-6);
    EXPECT_EQ(0.0, omni.range);  // no attenuation: it reaches everywhere
    const double omni_colour[3] = {1.0, 0.9, 0.8};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(srgb_to_linear(omni_colour[k]), omni.color[k], 1e-6);
    const tinygltf::Light& spot = m.lights[light_of["Spot01"]];
    EXPECT_EQ("spot", spot.type);
    EXPECT_NEAR(1.5, spot.intensity, 1e-6);
    EXPECT_NEAR(120.0, spot.range, 1e-6);
    EXPECT_NEAR(15.0 * pi / 180, spot.spot.innerConeAngle, 1e-6);
    EXPECT_NEAR(20.0 * pi / 180, spot.spot.outerConeAngle, 1e-6);

    // Cones glTF cannot hold as written: inner kept below outer, outer at most a right angle.
    struct Case {
        const char *hotspot, *falloff;
        double inner, outer;
    };
    const Case cases[] = {{"30.0", "30.0", 15.0 * 0.999, 15.0}, {"50.0", "40.0", 20.0 * 0.999, 20.0},
                          {"170.0", "200.0", 85.0, 90.0}, {"0.0", "0.0", 0.0, 0.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hotspot) + " " + c.falloff);
        write_edited("lights-omni-spot-directional.ase", dir / "cone.ase",
                     {{"*LIGHT_HOTSPOT 30.0000", std::string("*LIGHT_HOTSPOT ") + c.hotspot},
                      {"*LIGHT_FALLOFF 40.0000", std::string("*LIGHT_FALLOFF ") + c.falloff}});
        ASSERT_EQ(0, convert_file(dir / "cone.ase", dir / "cone.glb").status);
        const tinygltf::Model cone = load(dir / "cone.glb");
        ASSERT_EQ(2u, cone.lights.size());
        const tinygltf::Light& s = cone.lights[1];
        ASSERT_EQ("spot", s.type);
        EXPECT_NEAR(c.inner * pi / 180, s.spot.innerConeAngle, 1e-6);
        EXPECT_NEAR(c.outer * pi / 180, s.spot.outerConeAngle, 1e-6);
        EXPECT_LT(s.spot.innerConeAngle, s.spot.outerConeAngle);
    }
}

// ---- Maps beyond the diffuse one ----------------------------------------------

// A fixture with edits, in a folder of its own beside a copy of the fixtures'
// media/, so that its maps are found.
std::string edited_with_media(const TempDir& dir, const std::string& fixture,
                              const std::vector<std::pair<std::string, std::string>>& edits) {
    fs::create_directories(dir.path / fs::path("media"));
    for (const auto& f : fs::directory_iterator(data("media")))
        fs::copy_file(f.path(), fs::path(dir / "media") / f.path().filename(), fs::copy_options::overwrite_existing);
    write_edited(fixture, dir / "in.ase", edits);
    return dir / "in.ase";
}

// A source image's pixels, as the converter reads them.
MapImage source_image(const std::string& name) {
    MapImage image;
    EXPECT_TRUE(decode_rgba(data("media/" + name), image)) << name;
    return image;
}

// Channel c of the texel of a decoded image under the texture coordinate
// (u, v) (v = 0 at the top row, as glTF's), nearest and wrapping.
int texel_at(const std::vector<unsigned char>& rgba, int width, int height, double u, double v, int c) {
    int x = static_cast<int>(std::floor((u - std::floor(u)) * width)), y = static_cast<int>(std::floor((v - std::floor(v)) * height));
    x = std::min(x, width - 1), y = std::min(y, height - 1);
    return rgba[4 * (static_cast<size_t>(y) * width + x) + c];
}

const tinygltf::Image& image_of(const tinygltf::Model& m, int texture) {
    const tinygltf::Image& image = m.images.at(m.textures.at(texture).source);
    EXPECT_EQ(4, image.component);
    EXPECT_EQ(8, image.bits);
    return image;
}

int texture_at(const tinygltf::Model& m, int texture, double u, double v, int c) {
    const tinygltf::Image& image = image_of(m, texture);
    return texel_at(image.image, image.width, image.height, u, v, c);
}

// The map's grey level at a surface point p (the file's texture coordinate,
// v = 0 at the bottom), read through the map's own transform.
double map_grey_at(const MapImage& image, const SceneMap& map, SceneVec2 p) {
    const SceneVec2 o = map_uv(map, p);
    double g = 0;
    const double weight[3] = {0.299, 0.587, 0.114};
    for (int c = 0; c < 3; ++c) g += weight[c] * texel_at(image.rgba, image.width, image.height, o.u, 1.0 - o.v, c);
    return g;
}

// The texture coordinate written for a surface point p of a card's single
// primitive: the written coordinates of its corners, whose surface points
// `surface` gives from their positions, interpolated (the mapping is affine).
SceneVec2 written_uv(const tinygltf::Model& m, const tinygltf::Primitive& p,
                     const std::function<SceneVec2(const float*)>& surface, SceneVec2 at) {
    const std::vector<float> pos = floats(m, p.attributes.at("POSITION"));
    const std::vector<float> uv = floats(m, p.attributes.at("TEXCOORD_0"));
    // Three corners not in a line: s = origin + a (s1 - s0) + b (s2 - s0).
    const SceneVec2 s0 = surface(&pos[0]), s1 = surface(&pos[3]), s2 = surface(&pos[6]);
    const double d1u = s1.u - s0.u, d1v = s1.v - s0.v, d2u = s2.u - s0.u, d2v = s2.v - s0.v;
    const double det = d1u * d2v - d2u * d1v;
    EXPECT_NE(0.0, det);
    const double a = ((at.u - s0.u) * d2v - d2u * (at.v - s0.v)) / det, b = (d1u * (at.v - s0.v) - (at.u - s0.u) * d1v) / det;
    return SceneVec2{static_cast<float>(uv[0] + a * (uv[2] - uv[0]) + b * (uv[4] - uv[0])),
                     static_cast<float>(uv[1] + a * (uv[3] - uv[1]) + b * (uv[5] - uv[1]))};
}

// The cards of the opacity fixtures: x and y from -1 to 1 over the map.
SceneVec2 card_surface(const float* p) { return SceneVec2{(p[0] + 1) / 2, (p[1] + 1) / 2}; }

// The opacity map packed into the base colour's alpha: a black and white map
// cut (MASK, at 0.5), a graded one blended, the material's own opacity in
// the alpha rather than the factor; at points across the card, the alpha
// found through the written coordinates is the opacity map's at the same
// point through its own transform, whatever the diffuse map's transform, and
// without a diffuse map (or with one not found) over white, the diffuse
// colour in the factor.
TEST(Aseconvert, OpacityMapAsBaseColourAlpha) {
    const std::string opacity_offset = "*BITMAP \"holes-mask.png\"\n\t\t\t*MAP_TYPE Screen\n\t\t\t*UVW_U_OFFSET 0.0000";
    const std::string opacity_angle = "*UVW_ANGLE 0.0000\n\t\t}\n\t}";
    const std::string diffuse_offset = "*BITMAP \"checker.bmp\"\n\t\t\t*MAP_TYPE Screen\n\t\t\t*UVW_U_OFFSET 0.0000";
    struct Case {
        const char* what;
        const char* fixture;
        std::vector<std::pair<std::string, std::string>> edits;
        const char* mask;
        const char* mode;
        bool diffuse;  // the checker under the alpha; else white, the colour in the factor
        size_t warnings;
    };
    const Case cases[] = {
        {"black and white over the checker", "opacity-binary-holes.ase", {}, "holes-mask.png", "MASK", true, 0},
        {"the diffuse map moved", "opacity-binary-holes.ase",
         {{diffuse_offset, "*BITMAP \"checker.bmp\"\n\t\t\t*MAP_TYPE Screen\n\t\t\t*UVW_U_OFFSET 0.2500"}},
         "holes-mask.png", "MASK", true, 0},
        {"the opacity map moved", "opacity-binary-holes.ase",
         {{opacity_offset, "*BITMAP \"holes-mask.png\"\n\t\t\t*MAP_TYPE Screen\n\t\t\t*UVW_U_OFFSET 0.2500"}},
         "holes-mask.png", "MASK", true, 0},
        {"the opacity map turned a quarter", "opacity-binary-holes.ase",
         {{opacity_angle, "*UVW_ANGLE 1.5708\n\t\t}\n\t}"}}, "holes-mask.png", "MASK", true, 0},
        {"the diffuse map moved and not found: over white", "opacity-binary-holes.ase",
         {{diffuse_offset, "*BITMAP \"gone.bmp\"\n\t\t\t*MAP_TYPE Screen\n\t\t\t*UVW_U_OFFSET 0.2500"}},
         "holes-mask.png", "MASK", false, 1},
        {"graded, no diffuse map", "opacity-graded-fade.ase", {}, "fade-mask.png", "BLEND", false, 0},
        {"graded and half transparent: the mix in the alpha", "opacity-graded-fade.ase",
         {{"*MATERIAL_TRANSPARENCY 0.0000", "*MATERIAL_TRANSPARENCY 0.5"}, {"*MAP_AMOUNT 1.0000", "*MAP_AMOUNT 0.5"}},
         "fade-mask.png", "BLEND", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string in = edited_with_media(dir, c.fixture, c.edits);
        const Conversion done = convert_file(in, dir / "out.glb");
        ASSERT_EQ(0, done.status) << done.error;
        EXPECT_EQ(c.warnings, done.warnings.size()) << (done.warnings.empty() ? "" : done.warnings[0]);
        const tinygltf::Model m = load(dir / "out.glb");
        ASSERT_EQ(1u, m.materials.size());
        const tinygltf::Material& mat = m.materials[0];
        EXPECT_EQ(c.mode, mat.alphaMode);
        EXPECT_EQ(0.5, mat.alphaCutoff);
        const Scene scene = read_scene(in.c_str());
        const SceneMaterial& own = scene.materials[0];
        const std::vector<double>& factor = mat.pbrMetallicRoughness.baseColorFactor;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.diffuse ? 1.0 : srgb_to_linear(own.diffuse[k]), factor[k], 1e-6);
        EXPECT_EQ(1.0, factor[3]);
        const int base = mat.pbrMetallicRoughness.baseColorTexture.index;
        ASSERT_GE(base, 0);
        ASSERT_EQ(1u, m.images.size()) << "only the packed image";

        const MapImage mask = source_image(c.mask), checker = source_image("checker.bmp");
        const SceneMap& opacity = own.maps[SceneMap::opacity];
        const double amount = opacity.amount, rest = (1 - amount) * 255 * (1 - own.transparency);
        const tinygltf::Primitive& prim = m.meshes[0].primitives[0];
        for (double pu : {0.125, 0.375, 0.625, 0.875})
            for (double pv : {0.125, 0.375, 0.625, 0.875}) {
                SCOPED_TRACE(testing::Message() << "at (" << pu << ", " << pv << ")");
                const SceneVec2 p{static_cast<float>(pu), static_cast<float>(pv)};
                const SceneVec2 t = written_uv(m, prim, card_surface, p);
                const int alpha = texture_at(m, base, t.u, t.v, 3);
                const double want = amount * map_grey_at(mask, opacity, p) + rest;
                if (std::string(c.mode) == "MASK")
                    EXPECT_EQ(want >= 128, alpha >= 128) << want << " " << alpha;  // where the cut falls
                else
                    EXPECT_NEAR(want, alpha, 8.0);
                // The colour under it: the checker at the diffuse map's point, or white.
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(c.diffuse ? texel_at(checker.rgba, checker.width, checker.height, t.u, t.v, k) : 255,
                              texture_at(m, base, t.u, t.v, k));
            }
    }

    // The graded map at its own size: each texel's alpha the map's grey.
    TempDir dir;
    ASSERT_EQ(0, convert_file(data("opacity-graded-fade.ase"), dir / "fade.glb").status);
    const tinygltf::Model fade = load(dir / "fade.glb");
    const tinygltf::Image& packed = image_of(fade, fade.materials[0].pbrMetallicRoughness.baseColorTexture.index);
    const MapImage mask = source_image("fade-mask.png");
    ASSERT_EQ(mask.width, packed.width);
    ASSERT_EQ(mask.height, packed.height);
    for (size_t k = 0; k < mask.rgba.size(); k += 4) EXPECT_EQ(mask.rgba[k], packed.image[k + 3]) << k / 4;
    EXPECT_EQ(255, packed.image[3]) << "opaque at the left";
    EXPECT_EQ(0, packed.image[4 * (packed.width - 1) + 3]) << "clear at the right";

    // A transform that is not a number counts as none: the same cut as
    // written, not a sample from nowhere.
    ASSERT_EQ(0, convert_file(data("opacity-binary-holes.ase"), dir / "holes.glb").status);
    const tinygltf::Model holes = load(dir / "holes.glb");
    TempDir odd;
    const std::string in = edited_with_media(
        odd, "opacity-binary-holes.ase",
        {{"*BITMAP \"holes-mask.png\"\n\t\t\t*MAP_TYPE Screen\n\t\t\t*UVW_U_OFFSET 0.0000",
          "*BITMAP \"holes-mask.png\"\n\t\t\t*MAP_TYPE Screen\n\t\t\t*UVW_U_OFFSET nan"},
         {"*UVW_ANGLE 0.0000\n\t\t}\n\t}", "*UVW_ANGLE inf\n\t\t}\n\t}"}});
    ASSERT_TRUE(std::isnan(read_scene(in.c_str()).materials[0].maps[SceneMap::opacity].u_offset));
    ASSERT_EQ(0, convert_file(in, odd / "out.glb").status);
    const tinygltf::Model cut = load(odd / "out.glb");
    EXPECT_EQ("MASK", cut.materials[0].alphaMode);
    EXPECT_EQ(image_of(holes, holes.materials[0].pbrMetallicRoughness.baseColorTexture.index).image,
              image_of(cut, cut.materials[0].pbrMetallicRoughness.baseColorTexture.index).image);
}

// Two materials on one diffuse map, one cut by an opacity map: the cut one's
// texture is its own; the whole one keeps the plain image. A map not found
// is a warning, and the material stays as it was.
TEST(Aseconvert, OpacityMapKeepsThePlainTextureApart) {
    TempDir dir;
    Conversion c = convert_file(data("opacity-cut-card-beside-whole-card.ase"), dir / "cards.glb");
    ASSERT_EQ(0, c.status) << c.error;
    EXPECT_TRUE(c.warnings.empty());
    const tinygltf::Model m = load(dir / "cards.glb");
    ASSERT_EQ(2u, m.materials.size());
    std::map<std::string, const tinygltf::Material*> by_name;
    for (const tinygltf::Material& mat : m.materials) by_name[mat.name] = &mat;
    const tinygltf::Material &cut = *by_name.at("Cut"), &whole = *by_name.at("Whole");
    EXPECT_EQ("MASK", cut.alphaMode);
    EXPECT_EQ("OPAQUE", whole.alphaMode);
    const int cut_texture = cut.pbrMetallicRoughness.baseColorTexture.index,
              whole_texture = whole.pbrMetallicRoughness.baseColorTexture.index;
    ASSERT_GE(cut_texture, 0);
    ASSERT_GE(whole_texture, 0);
    EXPECT_NE(m.textures[cut_texture].source, m.textures[whole_texture].source);
    const tinygltf::Image& plain = image_of(m, whole_texture);
    const MapImage checker = source_image("checker.bmp");
    EXPECT_EQ(checker.rgba, plain.image);
    const tinygltf::Image& packed = image_of(m, cut_texture);
    EXPECT_NE(plain.image, packed.image);

    // The fence's opacity map is missing: a warning like a missing diffuse
    // map's, and the material opaque over its plain texture.
    c = convert_file(data("material-opacity-bump-maps.ase"), dir / "fence.glb");
    ASSERT_EQ(0, c.status);
    ASSERT_EQ(1u, c.warnings.size());
    EXPECT_EQ(0u, c.warnings[0].find("texture \"fence-mask.tga\" not found; looked for ")) << c.warnings[0];
    EXPECT_NE(std::string::npos, c.warnings[0].find("; the opacity map is left out")) << c.warnings[0];
    const tinygltf::Model fence = load(dir / "fence.glb");
    EXPECT_EQ("OPAQUE", fence.materials[0].alphaMode);
    EXPECT_EQ(checker.rgba, image_of(fence, fence.materials[0].pbrMetallicRoughness.baseColorTexture.index).image);
}

// The bump map as a normal map: each normal leans towards where the
// heights (the bump map's grey) fall, +Y up the image, unit length; the
// amount as normalTexture.scale, the image the same at any amount; tangents
// along the map's u, w the side its up is on; the bump map's own transform
// baked in, as for the other maps.
TEST(Aseconvert, BumpMapAsNormalMap) {
    TempDir dir;
    ASSERT_EQ(0, convert_file(data("material-opacity-bump-maps.ase"), dir / "fence.glb").status);
    const tinygltf::Model m = load(dir / "fence.glb");
    const tinygltf::Material& mat = m.materials[0];
    ASSERT_GE(mat.normalTexture.index, 0);
    EXPECT_NEAR(0.3, mat.normalTexture.scale, 1e-9);
    EXPECT_EQ(0, mat.normalTexture.texCoord);
    const tinygltf::Image& normals = image_of(m, mat.normalTexture.index);
    const MapImage checker = source_image("checker.bmp");
    ASSERT_EQ(checker.width, normals.width);
    ASSERT_EQ(checker.height, normals.height);
    auto height = [&](int x, int y) {
        x = (x + checker.width) % checker.width, y = (y + checker.height) % checker.height;
        const unsigned char* p = &checker.rgba[4 * (y * checker.width + x)];
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    };
    int leaning = 0;
    for (int y = 0; y < normals.height; ++y)
        for (int x = 0; x < normals.width; ++x) {
            SCOPED_TRACE(testing::Message() << "texel " << x << ", " << y);
            const unsigned char* n = &normals.image[4 * (y * normals.width + x)];
            const double nx = n[0] / 127.5 - 1, ny = n[1] / 127.5 - 1, nz = n[2] / 127.5 - 1;
            EXPECT_NEAR(1.0, std::sqrt(nx * nx + ny * ny + nz * nz), 0.02);
            EXPECT_GT(nz, 0.5);
            // Rising to the right and up the image (rows count down).
            const double right = height(x + 1, y) - height(x - 1, y), up = height(x, y - 1) - height(x, y + 1);
            if (right == 0 && up == 0) {
                EXPECT_EQ(128, n[0]);
                EXPECT_EQ(128, n[1]);
            } else {
                ++leaning;
                EXPECT_LT(nx * right + ny * up, 0.0) << "leans uphill";
                const double slope = std::hypot(right, up);
                EXPECT_NEAR(0.0, (nx * up - ny * right) / slope, 0.02) << "leans across the slope";
            }
        }
    EXPECT_GT(leaning, 0);
    // Tangents along the map's u: +X, or -X with the map mirrored; w the
    // side of the image's up, +Z, from normal x tangent either way.
    auto check_tangents = [](const tinygltf::Model& model, double along_x) {
        const tinygltf::Primitive& prim = model.meshes[0].primitives[0];
        ASSERT_TRUE(prim.attributes.count("TANGENT"));
        const std::vector<float> tangent = floats(model, prim.attributes.at("TANGENT"));
        const std::vector<float> normal = floats(model, prim.attributes.at("NORMAL"));
        ASSERT_EQ(tangent.size() / 4, normal.size() / 3);
        for (size_t i = 0; i < tangent.size() / 4; ++i) {
            EXPECT_NEAR(along_x, tangent[4 * i], 1e-6);
            EXPECT_NEAR(0.0, tangent[4 * i + 1], 1e-6);
            EXPECT_NEAR(0.0, tangent[4 * i + 2], 1e-6);
            const float* n = &normal[3 * i];
            const float* t = &tangent[4 * i];
            const double bz = n[0] * t[1] - n[1] * t[0];
            EXPECT_NEAR(1.0, tangent[4 * i + 3] * bz, 1e-6) << "w * normal x tangent is +Z";
        }
    };
    check_tangents(m, 1.0);
    {
        TempDir mirrored;
        const std::string in = edited_with_media(mirrored, "material-opacity-bump-maps.ase",
                                                 {{"*UVW_U_TILING 1.0000", "*UVW_U_TILING -1.0000"}});
        ASSERT_EQ(0, convert_file(in, mirrored / "out.glb").status);
        SCOPED_TRACE("mirrored");
        check_tangents(load(mirrored / "out.glb"), -1.0);
    }
    // Without a normal map, no tangents.
    ASSERT_EQ(0, convert_file(data("opacity-binary-holes.ase"), dir / "holes.glb").status);
    EXPECT_FALSE(load(dir / "holes.glb").meshes[0].primitives[0].attributes.count("TANGENT"));

    // The transforms: where the bump map's differs from the diffuse map's,
    // its normals are moved into the diffuse map's coordinates (shift: texels
    // to the right, from the plain one); the amount changes only the scale.
    const std::string diffuse = "*BITMAP \"checker.bmp\"\n\t\t\t*MAP_TYPE Screen\n\t\t\t*UVW_U_OFFSET 0.0000";
    const std::string bump = "*MAP_AMOUNT 0.3000\n\t\t\t*BITMAP \"checker.bmp\"\n\t\t\t*MAP_TYPE Screen\n\t\t\t*UVW_U_OFFSET 0.0000";
    const std::string moved_diffuse = "*BITMAP \"checker.bmp\"\n\t\t\t*MAP_TYPE Screen\n\t\t\t*UVW_U_OFFSET 0.1250";
    const std::string moved_bump = "*MAP_AMOUNT 0.3000\n\t\t\t*BITMAP \"checker.bmp\"\n\t\t\t*MAP_TYPE Screen\n\t\t\t*UVW_U_OFFSET 0.1250";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> edits;
        int shift;
        int size;
        double scale;
    };
    const Case cases[] = {
        {"the bump map moved an eighth", {{bump, moved_bump}}, 2, 16, 0.3},
        {"the diffuse map moved an eighth", {{diffuse, moved_diffuse}}, -2, 16, 0.3},
        {"both moved alike", {{bump, moved_bump}, {diffuse, moved_diffuse}}, 0, 16, 0.3},
        {"the bump map tiled twice: twice the texels",
         {{bump + "\n\t\t\t*UVW_V_OFFSET 0.0000\n\t\t\t*UVW_U_TILING 1.0000\n\t\t\t*UVW_V_TILING 1.0000",
           bump + "\n\t\t\t*UVW_V_OFFSET 0.0000\n\t\t\t*UVW_U_TILING 2.0000\n\t\t\t*UVW_V_TILING 2.0000"}},
         0, 32, 0.3},
        {"a stronger bump", {{"*MAP_AMOUNT 0.3000", "*MAP_AMOUNT 0.9000"}}, 0, 16, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir edited;
        const std::string in = edited_with_media(edited, "material-opacity-bump-maps.ase", c.edits);
        ASSERT_EQ(0, convert_file(in, edited / "out.glb").status);
        const tinygltf::Model e = load(edited / "out.glb");
        const tinygltf::Material& em = e.materials[0];
        EXPECT_NEAR(c.scale, em.normalTexture.scale, 1e-9);
        ASSERT_GE(em.normalTexture.index, 0);
        const tinygltf::Image& moved = image_of(e, em.normalTexture.index);
        ASSERT_EQ(c.size, moved.width);
        ASSERT_EQ(c.size, moved.height);
        for (int y = 0; y < moved.height; ++y)
            for (int x = 0; x < moved.width; ++x) {
                const int from = ((x - c.shift) % normals.width + normals.width) % normals.width;
                const int row = y % normals.height;
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(normals.image[4 * (row * normals.width + from) + k], moved.image[4 * (y * moved.width + x) + k])
                        << "texel " << x << ", " << y;
            }
    }
}

// An object without texture coordinates shows its material's colour: no
// texture of any map (glTF allows none without TEXCOORD_0), no tangents.
TEST(Aseconvert, NoMapsWithoutTextureCoordinates) {
    TempDir dir;
    const std::string in = edited_with_media(
        dir, "material-opacity-bump-maps.ase",
        {{"*MESH_TVERTLIST {", "*MESH_NO_TVERTLIST {"}, {"*MESH_TFACELIST {", "*MESH_NO_TFACELIST {"}});
    ASSERT_TRUE(read_scene(in.c_str()).objects[0].tfaces.empty());
    ASSERT_EQ(0, convert_file(in, dir / "out.glb").status);
    const tinygltf::Model m = load(dir / "out.glb");
    ASSERT_EQ(1u, m.materials.size());
    const tinygltf::Material& mat = m.materials[0];
    EXPECT_EQ(-1, mat.pbrMetallicRoughness.baseColorTexture.index);
    EXPECT_EQ(-1, mat.normalTexture.index);
    EXPECT_NEAR(srgb_to_linear(0.5882), mat.pbrMetallicRoughness.baseColorFactor[0], 1e-6);
    EXPECT_TRUE(m.images.empty());
    const tinygltf::Primitive& prim = m.meshes[0].primitives[0];
    EXPECT_FALSE(prim.attributes.count("TEXCOORD_0"));
    EXPECT_FALSE(prim.attributes.count("TANGENT"));
}

// The self-illumination map as the emissive texture at its amount, in
// place of the diffuse map's glow, moved into the diffuse map's coordinates
// when its own transform differs; the specular level map's grey, mixed with
// the material's level by its amount, as KHR_materials_specular's texture.
TEST(Aseconvert, GlowAndSpecularLevelMaps) {
    const std::string glow_offset =
        "*BITMAP \"neon-quadrants.png\"\n\t\t\t*MAP_TYPE Screen\n\t\t\t*UVW_U_OFFSET 0.0000\n\t\t\t*UVW_V_OFFSET 0.0000";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> edits;
        bool map;           // the glow is the map; else the diffuse texture at the material's own level
        size_t warnings;
    };
    const Case cases[] = {
        {"as written: the map as it is", {}, true, 0},
        {"the map moved a quarter across and up",
         {{glow_offset, "*BITMAP \"neon-quadrants.png\"\n\t\t\t*MAP_TYPE Screen\n\t\t\t*UVW_U_OFFSET 0.2500\n\t\t\t*UVW_V_OFFSET 0.2500"}},
         true, 0},
        {"the map not found: the diffuse map glows, as before",
         {{"\"neon-quadrants.png\"", "\"gone.png\""}, {"*MATERIAL_SELFILLUM 0.0000", "*MATERIAL_SELFILLUM 0.5"}}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string in = edited_with_media(dir, "glow-map-sign-and-glossy-fade-panel.ase", c.edits);
        const Conversion done = convert_file(in, dir / "out.glb");
        ASSERT_EQ(0, done.status) << done.error;
        ASSERT_EQ(c.warnings, done.warnings.size());
        if (c.warnings) {
            EXPECT_NE(std::string::npos, done.warnings[0].find("; the self-illumination map is left out"));
        }
        const tinygltf::Model m = load(dir / "out.glb");
        std::map<std::string, const tinygltf::Material*> by_name;
        for (const tinygltf::Material& mat : m.materials) by_name[mat.name] = &mat;
        const tinygltf::Material& sign = *by_name.at("Neon sign");
        ASSERT_GE(sign.emissiveTexture.index, 0);
        if (!c.map) {
            EXPECT_EQ(sign.pbrMetallicRoughness.baseColorTexture.index, sign.emissiveTexture.index);
            EXPECT_EQ((std::vector<double>{0.5, 0.5, 0.5}), sign.emissiveFactor);
            continue;
        }
        EXPECT_EQ((std::vector<double>{0.8, 0.8, 0.8}), sign.emissiveFactor);
        EXPECT_NE(sign.pbrMetallicRoughness.baseColorTexture.index, sign.emissiveTexture.index);
        const Scene scene = read_scene(in.c_str());
        const SceneMap& glow = scene.materials[0].maps[SceneMap::self_illum];
        const MapImage neon = source_image("neon-quadrants.png");
        const tinygltf::Primitive& prim = m.meshes[0].primitives[0];
        ASSERT_EQ(&sign, &m.materials[prim.material]);
        // The sign is x from -2.5 to -0.5, y from -1 to 1.
        auto surface = [](const float* p) { return SceneVec2{(p[0] + 2.5f) / 2, (p[1] + 1) / 2}; };
        for (double pu : {0.125, 0.375, 0.625, 0.875})
            for (double pv : {0.125, 0.375, 0.625, 0.875}) {
                const SceneVec2 p{static_cast<float>(pu), static_cast<float>(pv)};
                const SceneVec2 t = written_uv(m, prim, surface, p);
                const SceneVec2 o = map_uv(glow, p);
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(texel_at(neon.rgba, neon.width, neon.height, o.u, 1 - o.v, k),
                              texture_at(m, sign.emissiveTexture.index, t.u, t.v, k))
                        << "at (" << pu << ", " << pv << ") channel " << k;
            }
    }

    TempDir dir;
    ASSERT_EQ(0, convert_file(data("glow-map-sign-and-glossy-fade-panel.ase"), dir / "maps.glb").status);
    const tinygltf::Model m = load(dir / "maps.glb");
    const tinygltf::Material* panel = nullptr;
    for (const tinygltf::Material& mat : m.materials)
        if (mat.name == "Glossy panel") panel = &mat;
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(1, std::count(m.extensionsUsed.begin(), m.extensionsUsed.end(), "KHR_materials_specular"));
    ASSERT_TRUE(panel->extensions.count("KHR_materials_specular"));
    const tinygltf::Value& ext = panel->extensions.at("KHR_materials_specular");
    EXPECT_EQ(1.0, ext.Get("specularFactor").GetNumberAsDouble());
    EXPECT_NEAR(0.4, panel->pbrMetallicRoughness.roughnessFactor, 1e-6);
    ASSERT_TRUE(ext.Has("specularTexture"));
    const tinygltf::Image& levels = image_of(m, ext.Get("specularTexture").Get("index").GetNumberAsInt());
    const MapImage fade = source_image("fade-mask.png");
    ASSERT_EQ(fade.width, levels.width);
    ASSERT_EQ(fade.height, levels.height);
    // 0.75 of the map, 0.25 of the material's level 0.5.
    for (size_t k = 0; k < fade.rgba.size(); k += 4)
        EXPECT_NEAR(0.75 * fade.rgba[k] + 0.25 * 0.5 * 255, levels.image[k + 3], 0.51) << k / 4;
}

// A 2 x 2 24-bit BMP, rows bottom up.
void write_bmp(const std::string& path) {
    const unsigned char bmp[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1,
                                 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 0};
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
}

// A texture found as the viewer finds it is embedded as PNG (a BMP decoded)
// with the viewer's texture coordinates, --textures DIR looked in first; a
// missing one is a warning and the material keeps its colour, and the
// texture coordinates stay, for an image put beside the .glb later.
TEST(Aseconvert, TexturesEmbeddedOrWarned) {
    TempDir dir;
    fs::copy_file(data("textured-quad.ase"), dir / "quad.ase");
    fs::create_directories(dir.path / "media");
    write_bmp(dir / "media/quadrants.bmp");
    Conversion c = convert_file(dir / "quad.ase", dir / "quad.glb");
    ASSERT_EQ(0, c.status) << c.error;
    EXPECT_TRUE(c.warnings.empty()) << c.warnings[0];
    tinygltf::Model m = load(dir / "quad.glb");
    ASSERT_EQ(1u, m.images.size());
    EXPECT_EQ("image/png", m.images[0].mimeType);
    EXPECT_EQ(2, m.images[0].width);
    const tinygltf::Primitive& p = m.meshes[0].primitives[0];
    ASSERT_GE(m.materials[p.material].pbrMetallicRoughness.baseColorTexture.index, 0);
    const std::vector<float> uv = corner_floats(m, p, "TEXCOORD_0");
    const SceneMesh mesh = build_scene_mesh(read_scene((dir / "quad.ase").c_str()));
    ASSERT_EQ(mesh.texcoords.size(), uv.size());
    for (size_t k = 0; k < uv.size(); ++k) EXPECT_FLOAT_EQ(mesh.texcoords[k], uv[k]);

    // A .gltf has the image beside it, as a file of its own.
    ASSERT_EQ(0, convert_file(dir / "quad.ase", dir / "quad.gltf").status);
    const tinygltf::Model split = load(dir / "quad.gltf");
    ASSERT_EQ(1u, split.images.size());
    EXPECT_EQ("quad_1.png", split.images[0].uri);
    EXPECT_EQ(2, split.images[0].width);
    EXPECT_TRUE(fs::exists(dir / "quad_1.png"));
    EXPECT_TRUE(fs::exists(dir / "quad.bin"));

    // Elsewhere, found through --textures, by the function and by the program.
    fs::create_directories(dir.path / "elsewhere");
    fs::rename(dir / "media/quadrants.bmp", dir / "elsewhere/quadrants.bmp");
    c = convert_file(dir / "quad.ase", dir / "quad.glb", 0, {dir / "elsewhere"});
    ASSERT_EQ(0, c.status) << c.error;
    EXPECT_TRUE(c.warnings.empty()) << c.warnings[0];
    EXPECT_EQ(1u, load(dir / "quad.glb").images.size());
    const RunResult run = run_command(std::string(ASECONVERT_EXE) + " --textures " + dir / "elsewhere" + " " +
                                      dir / "quad.ase" + " " + dir / "quad2.glb 2>&1");
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ("", run.out);
    EXPECT_EQ(1u, load(dir / "quad2.glb").images.size());

    fs::remove(dir / "elsewhere/quadrants.bmp");
    c = convert_file(dir / "quad.ase", dir / "quad.glb");
    ASSERT_EQ(0, c.status);
    ASSERT_EQ(1u, c.warnings.size());
    EXPECT_EQ(0u, c.warnings[0].find("texture \"quadrants.bmp\" not found; looked for ")) << c.warnings[0];
    m = load(dir / "quad.glb");
    EXPECT_TRUE(m.images.empty());
    const tinygltf::Primitive& bare = m.meshes[0].primitives[0];
    EXPECT_EQ(-1, m.materials[bare.material].pbrMetallicRoughness.baseColorTexture.index);
    ASSERT_TRUE(bare.attributes.count("TEXCOORD_0"));
    const std::vector<float> kept = corner_floats(m, bare, "TEXCOORD_0");
    ASSERT_EQ(mesh.texcoords.size(), kept.size());
    for (size_t k = 0; k < kept.size(); ++k) EXPECT_FLOAT_EQ(mesh.texcoords[k], kept[k]);
}

// Game paths found under --textures roots, in order, whichever root holds
// them: a game editor's path below its base folder with no extension finds
// the .tga (decoded, written as PNG), a map compiler's shader name the .jpg
// (embedded as it is). Without the root, the miss is a warning naming the
// roots tried.
TEST(Aseconvert, TexturesUnderGameRoots) {
    TempDir dir;
    const std::string root = data("game-root"), elsewhere = data("media");
    const struct {
        const char* fixture;
        const char* mime;
        std::string image;  // the file found
    } cases[] = {
        {"darkradiant-game-path.ase", "image/png", root + "/textures/darkmod/stone/wall.tga"},
        {"q3map2-shader-as-bitmap.ase", "image/jpeg", root + "/textures/base_wall/concrete.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        Conversion conv = convert_file(data(c.fixture), dir / "out.glb", 0, {elsewhere, root});
        ASSERT_EQ(0, conv.status) << conv.error;
        EXPECT_TRUE(conv.warnings.empty()) << conv.warnings[0];
        const tinygltf::Model m = load(dir / "out.glb");
        ASSERT_EQ(1u, m.images.size());
        EXPECT_EQ(c.mime, m.images[0].mimeType);
        EXPECT_EQ(2, m.images[0].width);
        EXPECT_EQ(2, m.images[0].height);
        const tinygltf::Primitive& p = m.meshes[0].primitives[0];
        EXPECT_EQ(0, m.materials[p.material].pbrMetallicRoughness.baseColorTexture.index);
        if (std::string(c.mime) == "image/jpeg") {
            std::ifstream in(c.image, std::ios::binary);
            const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const tinygltf::BufferView& v = m.bufferViews[m.images[0].bufferView];
            EXPECT_EQ(file, std::string(m.buffers[v.buffer].data.begin() + v.byteOffset,
                                        m.buffers[v.buffer].data.begin() + v.byteOffset + v.byteLength));
        }

        conv = convert_file(data(c.fixture), dir / "bare.glb", 0, {elsewhere});
        ASSERT_EQ(0, conv.status) << conv.error;
        ASSERT_EQ(1u, conv.warnings.size());
        EXPECT_EQ(0u, conv.warnings[0].find("texture \"")) << conv.warnings[0];
        EXPECT_NE(std::string::npos, conv.warnings[0].find("\" not found (roots tried: " + elsewhere + "); looked for " +
                                                           elsewhere + "/textures/"))
            << conv.warnings[0];
        EXPECT_TRUE(load(dir / "bare.glb").images.empty());
    }
    // The program takes --textures once for each root.
    const RunResult run = run_command(std::string(ASECONVERT_EXE) + " --textures " + elsewhere + " --textures=" + root +
                                      " " + data("darkradiant-game-path.ase") + " " + dir / "run.glb 2>&1");
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ("", run.out);
    EXPECT_EQ(1u, load(dir / "run.glb").images.size());
}

// Indexed primitives: the corners at a position alike in all that is
// written of them are one vertex, and no more are. A smooth cube has one
// vertex a corner of the box, a flat one four a side; a texture seam keeps
// its sides apart, its texture found or not.
TEST(Aseconvert, CornersAlikeAreOneVertex) {
    TempDir dir;
    fs::copy_file(data("texture-seam.ase"), dir / "seam.ase");
    write_bmp(dir / "label.bmp");
    write_fan(dir / "fan.ase", 64);
    const struct {
        const char* name;
        std::string path;
        size_t vertices, corners;
    } cases[] = {
        {"one smoothing group", data("cube-one-smoothing-group.ase"), 8, 36},
        {"six smoothing groups and flat faces", data("cube-six-smoothing-groups.ase"), 24, 36},
        {"a seam with its texture", dir / "seam.ase", 6, 6},
        {"a seam whose texture is missing: its coordinates are written all the same", data("texture-seam.ase"), 6, 6},
        // 117 positions, split at the seam and the poles; the twin that
        // shares them has 86: both give a vertex for each texture vertex.
        {"vertices the exporter split, one where their texture coordinates agree", data("seam-sphere-split.ase"), 115,
         504},
        {"the same sphere, its positions shared", data("seam-sphere-welded.ase"), 115, 504},
        {"faces back to back in one smoothing group, each keeping its normal", data("smoothing-faces-cancel-out.ase"), 6,
         6},
        {"a fan of 64 flat faces written twice", dir / "fan.ase", 64 + 2 * 65 - 2, 6 * 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0, convert_file(c.path, dir / "out.glb").status);
        const tinygltf::Model m = load(dir / "out.glb");
        ASSERT_EQ(1u, m.meshes.size());
        ASSERT_EQ(1u, m.meshes[0].primitives.size());
        const tinygltf::Primitive& p = m.meshes[0].primitives[0];
        EXPECT_EQ(c.vertices, m.accessors[p.attributes.at("POSITION")].count);
        ASSERT_GE(p.indices, 0);
        EXPECT_EQ(c.corners, m.accessors[p.indices].count);
    }
}

bool same_floats(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// The fast welding, on two threads, against the plain one, vertex for
// vertex and index for index, bit for bit, on every fixture, the sample, a
// fan and a grid large enough to be shared between the threads, with
// texture coordinates written and not. Among them: faces back to back in one group,
// which cancel out (the groups made before the normals do not hold), flat
// faces in one plane and groups that sum the same faces (groups merged).
TEST(AseconvertMeshes, WeldEqualsThePlainWelding) {
    TempDir dir;
    write_grid(dir / "grid.ase", 128, 80);
    write_fan(dir / "fan.ase", 64);
    std::vector<std::string> paths = {std::string(SAMPLE_DIR) + "/statue.ase", dir / "grid.ase", dir / "fan.ase"};
    for (const std::string& dir : {std::string(TEST_DATA_DIR), std::string(TEST_DATA_DIR) + "/regressions"})
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().extension() == ".ase") paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    int objects = 0;
    for (const std::string& path : paths) {
        const Scene scene = read_scene(path.c_str());
        for (size_t i = 0; i < scene.objects.size(); ++i) {
            if (scene.objects[i].faces.empty()) continue;
            ++objects;
            for (bool texcoords : {true, false}) {
                SCOPED_TRACE(path + ", object " + std::to_string(i + 1) + (texcoords ? "" : ", no texture coordinates"));
                ObjectMesh fast;
                find_slots(scene, static_cast<int>(i), fast);
                fast.with_texcoords.assign(fast.slots.size(), texcoords);
                find_normals(scene, static_cast<int>(i), fast);
                group_corners(scene, static_cast<int>(i), fast);
                ObjectMesh plain = fast;
                weld(scene, static_cast<int>(i), fast, 2);
                weld_exact(scene, static_cast<int>(i), plain);
                ASSERT_EQ(plain.indices, fast.indices);
                ASSERT_EQ(plain.vertices.size(), fast.vertices.size());
                for (size_t s = 0; s < plain.vertices.size(); ++s) {
                    EXPECT_TRUE(same_floats(plain.vertices[s].positions, fast.vertices[s].positions));
                    EXPECT_TRUE(same_floats(plain.vertices[s].normals, fast.vertices[s].normals));
                    EXPECT_TRUE(same_floats(plain.vertices[s].texcoords, fast.vertices[s].texcoords));
                    EXPECT_TRUE(same_floats(plain.vertices[s].colours, fast.vertices[s].colours));
                }
            }
        }
    }
    EXPECT_GT(objects, 50);
}

// The turning cube's rotation track: one channel, times in seconds from the
// frame speed and ticks (frames 0, 10, 20, 30 at 30 a second), the turn at
// each key as a whole rotation: a quarter turn about the file's Z at the end.
// The hierarchy keeps its parent, and the camera its field of view.
TEST(Aseconvert, AnimationCamerasAndHierarchy) {
    TempDir dir;
    ASSERT_EQ(0, convert_file(data("anim-turning-cube.ase"), dir / "cube.gltf").status);
    EXPECT_TRUE(fs::exists(dir / "cube.bin"));
    const tinygltf::Model m = load(dir / "cube.gltf");
    ASSERT_EQ(1u, m.animations.size());
    ASSERT_EQ(1u, m.animations[0].channels.size());
    const tinygltf::AnimationChannel& ch = m.animations[0].channels[0];
    EXPECT_EQ("rotation", ch.target_path);
    EXPECT_EQ("Turning Cube", m.nodes[ch.target_node].name);
    const tinygltf::AnimationSampler& s = m.animations[0].samplers[ch.sampler];
    EXPECT_EQ("LINEAR", s.interpolation);
    const std::vector<float> times = floats(m, s.input);
    const std::vector<float> expected_times = {0.0f, 1.0f / 3, 2.0f / 3, 1.0f};
    ASSERT_EQ(expected_times.size(), times.size());
    for (size_t k = 0; k < times.size(); ++k) EXPECT_NEAR(expected_times[k], times[k], 1e-6);
    const std::vector<float> q = floats(m, s.output);
    ASSERT_EQ(16u, q.size());
    const float h = static_cast<float>(std::sqrt(0.5));
    // Three turns of 0.5236 radians as the file rounds them.
    EXPECT_NEAR(0, q[12], 1e-5);
    EXPECT_NEAR(0, q[13], 1e-5);
    EXPECT_NEAR(h, q[14], 1e-5);
    EXPECT_NEAR(h, q[15], 1e-5);

    ASSERT_EQ(0, convert_file(data("anim-hierarchy.ase"), dir / "h.glb").status);
    const tinygltf::Model h2 = load(dir / "h.glb");
    int parent = -1, child = -1, camera = -1;
    for (size_t i = 0; i < h2.nodes.size(); ++i) {
        if (h2.nodes[i].name == "Parent") parent = static_cast<int>(i);
        if (h2.nodes[i].name == "Child") child = static_cast<int>(i);
        if (h2.nodes[i].camera >= 0) camera = static_cast<int>(i);
    }
    ASSERT_GE(parent, 0);
    ASSERT_GE(child, 0);
    EXPECT_EQ(std::vector<int>{child}, h2.nodes[parent].children);
    ASSERT_GE(camera, 0);
    const tinygltf::Camera& cam = h2.cameras[h2.nodes[camera].camera];
    EXPECT_NEAR(2 * std::atan(std::tan(0.7854 / 2) * 0.75), cam.perspective.yfov, 1e-6);
    // Position keys of the parent and the camera's target: 2 channels with the rotation's.
    ASSERT_EQ(1u, h2.animations.size());
    EXPECT_EQ(3u, h2.animations[0].channels.size());
}

// A glTF player loops a clip from its first time to its last: every
// channel spans the scene's frame range, time 0 at its first frame, holding
// a track's first and last keys where it starts late or stops early, and
// cut at the range's ends (the turn there slerped) where it runs past them.
// The turning cube turns 30 degrees about the file's Z every 10 frames, from
// frame 0 (no turn, before its first key) to 30.
TEST(Aseconvert, AnimationSpansTheFrameRange) {
    TempDir dir;
    std::ifstream in(data("anim-turning-cube.ase"));
    const std::string cube((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const struct {
        const char* name;
        int first, last;
        std::vector<float> seconds, degrees;
    } cases[] = {
        {"the range the keys span", 0, 30, {0, 1.0f / 3, 2.0f / 3, 1}, {0, 30, 60, 90}},
        // The turns lead with no turn one key spacing before the first key,
        // but not before the first frame: as the viewer plays them.
        {"keys past both ends", 5, 25, {0, 5.0f / 30, 15.0f / 30, 20.0f / 30}, {0, 30, 60, 75}},
        {"a range longer than the keys", 0, 60, {0, 1.0f / 3, 2.0f / 3, 1, 2}, {0, 30, 60, 90, 90}},
        {"one frame", 10, 10, {0}, {30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = cube;
        text.replace(text.find("*SCENE_FIRSTFRAME 0"), 19, "*SCENE_FIRSTFRAME " + std::to_string(c.first));
        text.replace(text.find("*SCENE_LASTFRAME 30"), 19, "*SCENE_LASTFRAME " + std::to_string(c.last));
        std::ofstream(dir / "cube.ase") << text;
        ASSERT_EQ(0, convert_file(dir / "cube.ase", dir / "cube.glb").status);
        const tinygltf::Model m = load(dir / "cube.glb");
        ASSERT_EQ(1u, m.animations.size());
        const tinygltf::AnimationSampler& s = m.animations[0].samplers[0];
        const std::vector<float> times = floats(m, s.input), q = floats(m, s.output);
        ASSERT_EQ(c.seconds.size(), times.size());
        ASSERT_EQ(4 * times.size(), q.size());
        for (size_t k = 0; k < times.size(); ++k) {
            EXPECT_NEAR(c.seconds[k], times[k], 1e-6) << k;
            const double half = c.degrees[k] * 3.14159265358979 / 360;
            EXPECT_NEAR(0, q[4 * k], 1e-4) << k;
            EXPECT_NEAR(0, q[4 * k + 1], 1e-4) << k;
            EXPECT_NEAR(std::sin(half), q[4 * k + 2], 1e-4) << k;
            EXPECT_NEAR(std::cos(half), q[4 * k + 3], 1e-4) << k;
        }
    }

    // Frames 0 to 40: the arm's turns stop at frame 20, the hand moves from
    // frame 10 to 30; both are held to the ends.
    ASSERT_EQ(0, convert_file(data("anim-skewed-nodes.ase"), dir / "skewed.glb").status);
    const tinygltf::Model m = load(dir / "skewed.glb");
    ASSERT_EQ(1u, m.animations.size());
    ASSERT_EQ(2u, m.animations[0].channels.size());
    for (const tinygltf::AnimationChannel& ch : m.animations[0].channels) {
        SCOPED_TRACE(m.nodes[ch.target_node].name + " " + ch.target_path);
        const tinygltf::AnimationSampler& s = m.animations[0].samplers[ch.sampler];
        const std::vector<float> times = floats(m, s.input), v = floats(m, s.output);
        const bool hand = ch.target_path == "translation";
        EXPECT_EQ(hand ? "Hand" : "Stretched Arm", m.nodes[ch.target_node].name);
        const std::vector<float> want = hand ? std::vector<float>{0, 10.0f / 30, 1, 40.0f / 30}
                                             : std::vector<float>{0, 10.0f / 30, 20.0f / 30, 40.0f / 30};
        ASSERT_EQ(want.size(), times.size());
        for (size_t k = 0; k < times.size(); ++k) EXPECT_NEAR(want[k], times[k], 1e-6) << k;
        const size_t w = hand ? 3 : 4;
        // The held keys: the hand's first two and last two, the arm's last two.
        if (hand) {
            EXPECT_TRUE(std::equal(v.begin(), v.begin() + 3, v.begin() + 3));
            EXPECT_NEAR(1.7942f, v[0], 1e-6);
            EXPECT_NEAR(1.0847f, v[7], 1e-6);
        }
        EXPECT_TRUE(std::equal(v.end() - 2 * w, v.end() - w, v.end() - w));
    }
}

// A scale track whose frame turns is lost with a warning naming its node,
// once; one along the node's own axes converts without.
TEST(Aseconvert, ATurningScaleFrameNamesItsNode) {
    TempDir dir;
    auto box = [](const std::string& name, const std::string& angle) {
        return "*GEOMOBJECT { *NODE_NAME \"" + name + "\" *MESH { *MESH_VERTEX_LIST { *MESH_VERTEX 0 0 0 0 "
               "*MESH_VERTEX 1 1 0 0 *MESH_VERTEX 2 0 0 1 } *MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: 1 C: 2 } } "
               "*TM_ANIMATION { *NODE_NAME \"" + name + "\" *CONTROL_SCALE_TRACK { "
               "*CONTROL_SCALE_SAMPLE 0 1 1 1 0 0 1 " + angle + " *CONTROL_SCALE_SAMPLE 160 2 2 2 0 0 1 " + angle +
               " } } }\n";
    };
    std::ofstream(dir / "scaled.ase") << "*3DSMAX_ASCIIEXPORT 200\n" + box("Along", "0") + box("Turned", "0.5");
    const Conversion c = convert_file(dir / "scaled.ase", dir / "scaled.glb");
    ASSERT_EQ(0, c.status) << c.error;
    EXPECT_EQ((std::vector<std::string>{"node \"Turned\": its scale track turns the frame it scales in; glTF scales "
                                        "along the node's axes only"}),
              c.warnings);
    EXPECT_EQ(2u, load(dir / "scaled.glb").animations.at(0).channels.size());
}

struct Ran {
    int status;
    std::string out, err;
};

// The program run in `dir`, the paths in `args` relative to it, as a user
// types them.
Ran aseconvert_in(const TempDir& dir, const std::string& args) {
    const std::string err = dir / ".stderr";
    const RunResult r = run_command("cd '" + dir.path.string() + "' && " + ASECONVERT_EXE + " " + args + " 2>" + err);
    std::ifstream in(err);
    return {r.status, r.out, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
}

const std::string kTriangle =
    "*GEOMOBJECT { *NODE_NAME \"Tri\" *MESH { *MESH_VERTEX_LIST { *MESH_VERTEX 0 0 0 0 *MESH_VERTEX 1 1 0 0 "
    "*MESH_VERTEX 2 0 0 1 } *MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: 1 C: 2 } } }\n";
const std::string kNotAse = ": not an ASE file: no *3DSMAX_ASCIIEXPORT header and no keyword of a model\n";

// What cannot be converted says why, with its status: the whole of
// standard error. A file that is not ASE gets the verdict every program
// gives it; one cut short keeps its warning.
TEST(Aseconvert, BadCasesAndTheirStatuses) {
    TempDir dir;
    std::ofstream(dir / "no-object.ase") << "*MATERIAL_LIST { }\n";
    std::ofstream(dir / "faceless.ase") << "*GEOMOBJECT { *NODE_NAME \"Lone\" *MESH { *MESH_NUMVERTEX 0 } }\n";
    std::ofstream(dir / "mixed.ase") << "*GEOMOBJECT { *NODE_NAME \"Lone\" }\n" << kTriangle;
    std::ofstream(dir / "empty.ase");
    std::ofstream(dir / "random.ase", std::ios::binary) << std::string("\x8f\x01\xff\x00\x7f\x1b\xc3(", 8);
    std::ofstream(dir / "letter.ase") << "Dear reader,\nthis is not a model.\n";
    std::ofstream(dir / "cut.ase") << kTriangle.substr(0, kTriangle.size() - 4) << "\n";
    std::ofstream(dir / "cut-faceless.ase") << "*3DSMAX_ASCIIEXPORT 200\n*GEOMOBJECT { *NODE_NAME \"x\" *MESH {\n";
    std::ofstream(dir / "x.bin") << kTriangle;
    fs::create_directories(dir.path / "folder");
    const std::string three = data("three-objects-three-colours.ase");
    const struct {
        const char* name;
        std::string args;
        int status;
        std::string err;
    } cases[] = {
        {"a missing input", "nowhere.ase o.glb", 2, "aseconvert: cannot open nowhere.ase: No such file or directory\n"},
        {"a folder as input", "folder o.glb", 2, "aseconvert: cannot open folder: is a directory\n"},
        {"an output that cannot be written", three + " no/such/o.glb", 2,
         "aseconvert: cannot write no/such/o.glb: No such file or directory\n"},
        {"an output that is neither .glb nor .gltf", three + " o.obj", 2,
         "aseconvert: cannot write o.obj: the name must end in .glb or .gltf\n"},
        {"an output over its input: the .gltf's buffer", "x.bin x.gltf", 2,
         "aseconvert: x.bin would be written over the input x.bin; nothing written\n"},
        {"no object", "no-object.ase o.glb", 1, "aseconvert: no-object.ase: nothing to convert: no object\n"},
        {"no object with a face", "faceless.ase o.glb", 1,
         "aseconvert: faceless.ase: nothing to convert: no object has a face\n"},
        {"an object with no faces beside one with", "mixed.ase o.glb", 0,
         "aseconvert: mixed.ase: warning: object \"Lone\" has no faces; written as a node without a mesh\n"},
        {"an empty file", "empty.ase o.glb", 2, "aseconvert: empty.ase" + kNotAse},
        {"random bytes", "random.ase o.glb", 2, "aseconvert: random.ase" + kNotAse},
        {"other text", "letter.ase o.glb", 2, "aseconvert: letter.ase" + kNotAse},
        {"a file cut short", "cut.ase o.glb", 0, "aseconvert: cut.ase: warning: the file ends inside 2 open blocks\n"},
        {"a file cut short with no face", "cut-faceless.ase o.glb", 1,
         "aseconvert: cut-faceless.ase: warning: the file ends inside 2 open blocks\n"
         "aseconvert: cut-faceless.ase: nothing to convert: no object has a face\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "o.glb");
        const Ran r = aseconvert_in(dir, c.args);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ(c.err, r.err);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(c.status == 0, fs::exists(dir / "o.glb"));
    }
    EXPECT_FALSE(fs::exists(dir / "x.gltf"));
}

// A bad command line is one line on standard error, status 2; --help and
// --version print and succeed; after -- a name that starts with '-' is a file.
TEST(Aseconvert, CommandLine) {
    TempDir dir;
    std::ofstream(dir / "a.ase") << kTriangle;
    std::ofstream(dir / "--x.ase") << kTriangle;
    const struct {
        std::string args, err;  // err: the line's middle, between "aseconvert: " and " (see --help)"
    } cases[] = {
        {"", "give IN.ase OUT.glb|OUT.gltf, or -o DIR and the inputs"},
        {"a.ase", "give IN.ase OUT.glb|OUT.gltf, or -o DIR and the inputs"},
        {"a.ase b.glb c.glb", "give IN.ase OUT.glb|OUT.gltf, or -o DIR and the inputs"},
        {"-x a.ase a.glb", "unknown option -x"},
        {"--x.ase x.glb", "unknown option --x.ase"},
        {"--frobnicate=1 a.ase a.glb", "unknown option --frobnicate"},
        {"--help=1", "--help takes no value"},
        {"-o", "-o needs a folder"},
        {"-o ''", "-o needs a folder"},
        {"-o out", "-o needs at least one FILE or FOLDER"},
        {"-o out -o again a.ase", "-o given twice"},
        {"-o out a.ase -j", "-j needs a number of jobs from 1 to 256"},
        {"-o out -j 0 a.ase", "-j: not a number of jobs from 1 to 256: 0"},
        {"-o out -j 2x a.ase", "-j: not a number of jobs from 1 to 256: 2x"},
        {"-o out -j 257 a.ase", "-j: not a number of jobs from 1 to 256: 257"},
        {"-o out --format obj a.ase", "--format: not glb or gltf: obj"},
        {"-o out a.ase --format", "--format needs glb or gltf"},
        {"a.ase a.glb --textures", "--textures needs a folder"},
        {"--textures= a.ase a.glb", "--textures needs a folder"},
        {"--textures nowhere a.ase a.glb", "--textures: not a folder: nowhere"},
        {"--textures a.ase a.ase a.glb", "--textures: not a folder: a.ase"},
        {"-r a.ase a.glb", "-r goes with -o DIR"},
        {"--format gltf a.ase a.glb", "--format goes with -o DIR; one file's kind is OUT's extension"},
        {"--collision=yes a.ase a.glb", "--collision takes no value"},
        {"a.ase a.glb --smoothing", "--smoothing needs zero-is-group or zero-is-flat"},
        {"--smoothing zero a.ase a.glb", "--smoothing: not zero-is-group or zero-is-flat: zero"},
        {"a.ase a.glb --normals", "--normals needs file or groups"},
        {"--normals smooth a.ase a.glb", "--normals: not file or groups: smooth"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Ran r = aseconvert_in(dir, c.args);
        EXPECT_EQ(2, r.status);
        EXPECT_EQ("aseconvert: " + c.err + " (see --help)\n", r.err);
        EXPECT_EQ("", r.out);
    }
    EXPECT_FALSE(fs::exists(dir.path / "out"));
    EXPECT_FALSE(fs::exists(dir / "a.glb"));

    Ran r = aseconvert_in(dir, "--help");
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(0u, r.out.find("usage: aseconvert [--textures DIR]... IN.ase OUT.glb|OUT.gltf\n")) << r.out;
    r = aseconvert_in(dir, "--version");
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("aseconvert " ASEVIEWER_VERSION "\n", r.out);
    r = aseconvert_in(dir, "-- --x.ase --x.glb");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(1u, load(dir / "--x.glb").meshes.size());
    r = aseconvert_in(dir, "-o out -- --x.ase");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_TRUE(fs::exists(dir / "out/--x.glb"));
}

// A batch's lines, in the order given: one per file, then the summary of
// written, skipped and failed with the worst status, then a line per
// failure. A folder gives its .ase files; a model with no face is skipped
// (status 1), a file that is not ASE fails (status 2).
TEST(Aseconvert, BatchOnAFolder) {
    TempDir dir;
    fs::create_directories(dir.path / "in");
    for (const char* f : {"three-objects-three-colours.ase", "anim-hierarchy.ase", "vertex-colours.ase"})
        fs::copy_file(data(f), dir / (std::string("in/") + f));
    std::ofstream(dir / "in/faceless.ase") << "*GEOMOBJECT { *NODE_NAME \"Lone\" }\n";
    std::ofstream(dir / "in/zz-empty.ase") << "\n";
    std::ofstream(dir / "in/notes.txt") << kTriangle;
    const Ran r = aseconvert_in(dir, "-j 2 -o out in");
    EXPECT_EQ(2, r.status) << r.out;
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::string> got;
    while (std::getline(lines, line)) got.push_back(line);
    ASSERT_EQ(7u, got.size()) << r.out;
    EXPECT_EQ(0u, got[0].find("in/anim-hierarchy.ase: status 0, 2 objects, 24 faces, ")) << got[0];
    EXPECT_NE(std::string::npos, got[0].find(" s, out/anim-hierarchy.glb")) << got[0];
    EXPECT_EQ(0u, got[1].find("in/faceless.ase: status 1, 0 objects, 0 faces, ")) << got[1];
    EXPECT_EQ(0u, got[2].find("in/three-objects-three-colours.ase: status 0, 3 objects, ")) << got[2];
    EXPECT_EQ(0u, got[4].find("in/zz-empty.ase: status 2, 0 objects, 0 faces, ")) << got[4];
    EXPECT_EQ(0u, got[5].find("3 written, 1 skipped, 1 failed of 5 inputs to out, status 2: ")) << got[5];
    EXPECT_NE(std::string::npos, got[5].find(" on 2 threads")) << got[5];
    EXPECT_EQ("failed: in/zz-empty.ase" + kNotAse, got[6] + "\n");
    // Standard error holds the reasons, as the single form gives them.
    EXPECT_EQ(0u, r.err.find("aseconvert: in/faceless.ase: nothing to convert: no object has a face\n")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("\naseconvert: in/zz-empty.ase" + kNotAse)) << r.err;
    for (const char* f : {"anim-hierarchy.glb", "three-objects-three-colours.glb", "vertex-colours.glb"})
        EXPECT_TRUE(fs::exists(dir.path / "out" / f)) << f;
    EXPECT_FALSE(fs::exists(dir.path / "out" / "zz-empty.glb"));
    EXPECT_FALSE(fs::exists(dir.path / "out" / "faceless.glb"));
    EXPECT_FALSE(fs::exists(dir.path / "out" / "notes.glb"));
}

// Outputs mirror the inputs' folders below their deepest common one, in an
// output folder made with its parents: two m.ase give two m.glb; a folder
// gives its files, with -r its sub-folders' too.
TEST(Aseconvert, BatchMirrorsTheInputFolders) {
    TempDir dir;
    for (const char* f : {"a", "b", "models/sub/deeper"}) fs::create_directories(dir.path / f);
    fs::copy_file(data("three-objects-three-colours.ase"), dir / "a/m.ase");
    fs::copy_file(data("anim-hierarchy.ase"), dir / "b/m.ase");
    fs::copy_file(data("two-objects-two-materials.ase"), dir / "models/x.ase");
    fs::copy_file(data("vertex-colours.ase"), dir / "models/sub/deeper/y.ase");
    fs::create_directories(dir.path / "writers");
    fs::copy_file(data("ase-saved-as-asc.asc"), dir / "writers/w.asc");
    fs::copy_file(data("ase-saved-as-asc.asc"), dir / "writers/k.ASK");
    std::ofstream(dir / "writers/notes.ascii") << kTriangle;
    std::ofstream(dir / "file") << "in the way\n";
    const struct {
        const char* name;
        std::string args;
        std::vector<std::string> written;  // every file under out/, in name order
        std::string summary;              // its start
    } cases[] = {
        {"two files of one name, into a new folder's new folder", "-o out/new/deep a/m.ase b/m.ase",
         {"out/new/deep/a/m.glb", "out/new/deep/b/m.glb"}, "2 written, 0 skipped, 0 failed of 2 inputs to out/new/deep,"},
        {"a folder, its files only", "-o out models", {"out/x.glb"}, "1 written, 0 skipped, 0 failed of 1 input to out,"},
        {"a folder and its sub-folders", "-r -o out models", {"out/sub/deeper/y.glb", "out/x.glb"},
         "2 written, 0 skipped, 0 failed of 2 inputs to out,"},
        {"a folder's .asc and .ask files", "-o out writers", {"out/k.glb", "out/w.glb"},
         "2 written, 0 skipped, 0 failed of 2 inputs to out,"},
        {"as .gltf, with their buffers", "--format gltf -o out a/m.ase models/sub/deeper/y.ase",
         {"out/a/m.bin", "out/a/m.gltf", "out/models/sub/deeper/y.bin", "out/models/sub/deeper/y.gltf"},
         "2 written, 0 skipped, 0 failed of 2 inputs to out,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir.path / "out");
        const Ran r = aseconvert_in(dir, c.args);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.out.find("\n" + c.summary)) << r.out;
        std::vector<std::string> written;
        for (const auto& e : fs::recursive_directory_iterator(dir.path / "out"))
            if (e.is_regular_file()) written.push_back(e.path().lexically_relative(dir.path).generic_string());
        std::sort(written.begin(), written.end());
        EXPECT_EQ(c.written, written);
    }
    // Each its own model.
    aseconvert_in(dir, "-o out a/m.ase b/m.ase");
    EXPECT_EQ(3u, load(dir / "out/a/m.glb").meshes.size());
    EXPECT_EQ(2u, load(dir / "out/b/m.glb").meshes.size());

    // A folder with no model file: said, and nothing to convert.
    fs::create_directories(dir.path / "none");
    std::ofstream(dir / "none/notes.txt") << kTriangle;
    Ran r = aseconvert_in(dir, "-o out2 none");
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("aseconvert: none: warning: a folder with no model file (.ase, .asc or .ask)\n"
              "aseconvert: nothing to convert: no model file (.ase, .asc or .ask) in the folders given\n",
              r.err);

    r = aseconvert_in(dir, "-o file/out a/m.ase");
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("aseconvert: cannot make the folder file/out: Not a directory\n", r.err);
    EXPECT_FALSE(fs::exists(dir.path / "file/out"));

    // A sub-folder that cannot be made fails its files only.
    fs::remove_all(dir.path / "out");
    fs::create_directories(dir.path / "out");
    std::ofstream(dir / "out/a") << "in the way\n";
    r = aseconvert_in(dir, "-o out a/m.ase b/m.ase");
    EXPECT_EQ(2, r.status);
    EXPECT_NE(std::string::npos,
              r.out.find("\n1 written, 0 skipped, 1 failed of 2 inputs to out, status 2: ")) << r.out;
    EXPECT_NE(std::string::npos,
              r.out.find("\nfailed: a/m.ase: cannot write out/a/m.glb: cannot make the folder out/a: Not a directory\n"))
        << r.out;
    EXPECT_TRUE(fs::exists(dir / "out/b/m.glb"));
}

// Two inputs with one output, or an output that would be written over an
// input, stop the batch before anything is written; the message names both.
TEST(Aseconvert, BatchClashesWriteNothing) {
    TempDir dir;
    fs::create_directories(dir.path / "in");
    fs::create_directories(dir.path / "pair");
    for (const char* f : {"in/m.ase", "in/m.ASE", "in/m_1.png", "pair/m.ase", "pair/m.asc"}) std::ofstream(dir / f) << kTriangle;
    std::ofstream(dir / "in/x.glb") << "glTF, or so it says\n";
    const struct {
        const char* name;
        std::string args, err;
    } cases[] = {
        {"one name in two letter cases", "-o out in/m.ase in/m.ASE",
         "in/m.ase and in/m.ASE would both be written to out/m.glb"},
        {"one file twice, once through its folder", "-o out in in/m.ase",
         "in/m.ASE and in/m.ase would both be written to out/m.glb"},
        {"an .ase and an .asc of one name", "-o out pair", "pair/m.asc and pair/m.ase would both be written to out/m.glb"},
        {"an output over its input", "-o in in/x.glb", "in/x.glb would be written over the input in/x.glb"},
        {"a .gltf's image over an input", "--format gltf -o in in/m.ase in/m_1.png",
         "in/m.ase would have an image written over the input in/m_1.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran r = aseconvert_in(dir, c.args);
        EXPECT_EQ(2, r.status);
        EXPECT_EQ("aseconvert: " + c.err + "; nothing written\n", r.err);
        EXPECT_EQ("", r.out);
        EXPECT_FALSE(fs::exists(dir.path / "out"));
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path / "in")) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ((std::vector<std::string>{"m.ASE", "m.ase", "m_1.png", "x.glb"}), left);
}

// The clash finder on its own: a .gltf's buffer and images count, a path
// said two ways is one file.
TEST(Aseconvert, ClashesFoundByPath) {
    const struct {
        const char* name;
        std::vector<std::string> inputs, outputs;
        std::string clash;
    } cases[] = {
        {"apart", {"a.ase", "b.ase"}, {"o/a.glb", "o/b.glb"}, ""},
        {"a .glb and a .gltf of one stem", {"a.ase", "b.ase"}, {"o/m.glb", "o/m.gltf"}, ""},
        {"one path said two ways", {"a.ase", "b.ase"}, {"o/m.glb", "o/./x/../m.glb"},
         "a.ase and b.ase would both be written to o/./x/../m.glb"},
        {"a buffer over an input", {"m.bin"}, {"m.gltf"}, "m.bin would be written over the input m.bin"},
        {"an image over an input", {"m.ase", "m_12.jpg"}, {"m.gltf", "m_12.gltf"},
         "m.ase would have an image written over the input m_12.jpg"},
        {"a name like an image's that is not one", {"m.ase", "m_1x.png"}, {"m.gltf", "m_1x.gltf"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.clash, find_clash(c.inputs, c.outputs));
    }
}

}  // namespace

// The barrel's hull (UCX_Barrel) is left out, node and mesh, by default.
// With --collision it is a mesh node named as in the file under a root of
// its own that the scene does not list, placed where the file has it. Group
// 0 smoothed as a group gives the barrel the viewer's smooth normals.
TEST(Aseconvert, CollisionHullsAndGroupZero) {
    TempDir dir;
    const std::string barrel = data("unreal-barrel-with-hull.ase");
    const Scene scene = read_scene(barrel.c_str());
    auto names_of = [](const tinygltf::Model& m) {
        std::vector<std::string> names;
        for (const tinygltf::Node& n : m.nodes) names.push_back(n.name);
        return names;
    };

    Conversion c = convert_file(barrel, dir / "plain.glb");
    ASSERT_EQ(0, c.status) << c.error;
    EXPECT_EQ(c.objects, 1);
    EXPECT_EQ(c.faces, 28);
    const tinygltf::Model plain = load(dir / "plain.glb");
    EXPECT_EQ(names_of(plain), (std::vector<std::string>{"Z up to Y up", "Barrel"}));
    EXPECT_EQ(plain.meshes.size(), 1u);

    ConvertChoices choices;
    choices.collision = true;
    c = convert_file(barrel, dir / "hulls.glb", 0, {}, choices);
    ASSERT_EQ(0, c.status) << c.error;
    EXPECT_EQ(c.objects, 2);
    const tinygltf::Model hulls = load(dir / "hulls.glb");
    ASSERT_EQ(hulls.scenes.size(), 1u);
    EXPECT_EQ(hulls.scenes[0].nodes, (std::vector<int>{0}));
    // What the scene reaches: the barrel, not its hull.
    std::vector<char> in_scene(hulls.nodes.size(), 0);
    std::function<void(int)> mark = [&](int i) {
        in_scene[i] = 1;
        for (int k : hulls.nodes[i].children) mark(k);
    };
    mark(0);
    int hull = -1, model = -1;
    for (size_t i = 0; i < hulls.nodes.size(); ++i) {
        if (hulls.nodes[i].name == "UCX_Barrel") hull = static_cast<int>(i);
        if (hulls.nodes[i].name == "Barrel") model = static_cast<int>(i);
    }
    ASSERT_GE(hull, 0);
    ASSERT_GE(model, 0);
    EXPECT_FALSE(in_scene[hull]);
    EXPECT_TRUE(in_scene[model]);
    ASSERT_GE(hulls.nodes[hull].mesh, 0);
    // Its root turns Z up to Y up as the scene's does: the hull's corners
    // land where the viewer has them.
    int hull_root = -1;
    for (size_t i = 0; i < hulls.nodes.size(); ++i)
        for (int k : hulls.nodes[i].children)
            if (k == hull) hull_root = static_cast<int>(i);
    ASSERT_GE(hull_root, 0);
    EXPECT_FALSE(in_scene[hull_root]);
    const Mat4 world = node_matrix(hulls.nodes[hull_root]) * node_matrix(hulls.nodes[hull]);
    const SceneMesh viewer = build_scene_mesh(scene, 1);
    size_t corner = 0;
    for (const tinygltf::Primitive& p : hulls.meshes[hulls.nodes[hull].mesh].primitives) {
        const std::vector<float> pos = corner_floats(hulls, p, "POSITION");
        for (size_t k = 0; k < pos.size(); k += 3, ++corner) {
            const SceneVec3 at = transform_point(world, SceneVec3{pos[k], pos[k + 1], pos[k + 2]});
            ASSERT_LT(3 * corner + 2, viewer.positions.size());
            EXPECT_NEAR(at.x, viewer.positions[3 * corner], 1e-5) << corner;
            EXPECT_NEAR(at.y, viewer.positions[3 * corner + 1], 1e-5) << corner;
            EXPECT_NEAR(at.z, viewer.positions[3 * corner + 2], 1e-5) << corner;
        }
    }
    EXPECT_EQ(corner, 36u);

    // A hull that is a parent keeps its node in the scene for its child,
    // without a mesh; with --collision its mesh goes on a twin outside it.
    std::ofstream(dir / "parent.ase")
        << "*GEOMOBJECT { *NODE_NAME \"UCX_Rock\" *MESH { *MESH_NUMVERTEX 3 *MESH_NUMFACES 1\n"
           "*MESH_VERTEX_LIST { *MESH_VERTEX 0 0 0 0 *MESH_VERTEX 1 1 0 0 *MESH_VERTEX 2 0 0 1 }\n"
           "*MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: 1 C: 2 } } }\n"
           "*GEOMOBJECT { *NODE_NAME \"Rock\" *NODE_PARENT \"UCX_Rock\" *MESH { *MESH_NUMVERTEX 3 *MESH_NUMFACES 1\n"
           "*MESH_VERTEX_LIST { *MESH_VERTEX 0 0 0 0 *MESH_VERTEX 1 1 0 0 *MESH_VERTEX 2 0 0 1 }\n"
           "*MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: 1 C: 2 } } }\n";
    // Each node as "name" (in the scene) or "(name)" (outside it), with "+mesh" when it has one.
    auto layout = [](const tinygltf::Model& m) {
        std::vector<char> reached(m.nodes.size(), 0);
        std::function<void(int)> walk = [&](int i) {
            reached[i] = 1;
            for (int k : m.nodes[i].children) walk(k);
        };
        for (int root : m.scenes[0].nodes) walk(root);
        std::string out;
        for (size_t i = 0; i < m.nodes.size(); ++i)
            if (m.nodes[i].name.rfind("UCX", 0) == 0 || m.nodes[i].name == "Rock")
                out += std::string(out.empty() ? "" : " ") + (reached[i] ? "" : "(") + m.nodes[i].name +
                       (m.nodes[i].mesh >= 0 ? "+mesh" : "") + (reached[i] ? "" : ")");
        return out;
    };
    ASSERT_EQ(0, convert_file(dir / "parent.ase", dir / "parent.glb").status);
    EXPECT_EQ(layout(load(dir / "parent.glb")), "UCX_Rock Rock+mesh");
    ASSERT_EQ(0, convert_file(dir / "parent.ase", dir / "parent.glb", 0, {}, choices).status);
    EXPECT_EQ(layout(load(dir / "parent.glb")), "UCX_Rock Rock+mesh (UCX_Rock+mesh)");

    // The sides in group 0: flat by default, smooth as the viewer's with the choice.
    choices = ConvertChoices();
    choices.zero_is_group = true;
    ASSERT_EQ(0, convert_file(barrel, dir / "smooth.glb", 0, {}, choices).status);
    const tinygltf::Model smooth = load(dir / "smooth.glb");
    const tinygltf::Primitive& flat_sides = plain.meshes[0].primitives[0];
    const tinygltf::Primitive& smooth_sides = smooth.meshes[0].primitives[0];
    EXPECT_EQ(smooth.accessors[smooth_sides.attributes.at("POSITION")].count, 32u);
    EXPECT_GE(plain.accessors[flat_sides.attributes.at("POSITION")].count, 48u);
    const SceneMesh smooth_viewer = build_scene_mesh(scene, 0, MeshChoices{MeshChoices::Normals::automatic, ZeroSmoothing::group});
    const std::vector<float> n = corner_floats(smooth, smooth_sides, "NORMAL");
    ASSERT_EQ(n.size(), smooth_viewer.normals.size());
    // The barrel's node has no turn of its own: the root's takes file axes to the viewer's.
    const Mat4 root = node_matrix(smooth.nodes[0]);
    for (size_t k = 0; k < n.size(); k += 3) {
        const SceneVec3 w = transform_point(root, SceneVec3{n[k], n[k + 1], n[k + 2]});
        EXPECT_NEAR(w.x, smooth_viewer.normals[k], 1e-5) << k / 3;
        EXPECT_NEAR(w.y, smooth_viewer.normals[k + 1], 1e-5) << k / 3;
        EXPECT_NEAR(w.z, smooth_viewer.normals[k + 2], 1e-5) << k / 3;
    }
}

// A .glb counts its whole length in 32 bits (header, JSON padded to 4 bytes,
// the binary chunk's header, the buffer); a .gltf's buffer is addressed in 32
// bits. One byte past either is refused before anything is written.
TEST(Aseconvert, BuffersPastFourGigabytesAreRefused) {
    struct Case {
        uint64_t json, buffer;
        bool binary, fits;
    };
    const uint64_t most = UINT32_MAX;
    const Case cases[] = {
        {1000, 280236008, true, true},         // about the 10M-face torus's
        {4, most - 32, true, true},            // 12 + 8 + 4 + 8 + buffer = 2^32 - 1
        {4, most - 31, true, false},           // one byte over
        {1, most - 32, true, true},            // the JSON padded to 4 bytes
        {5, most - 32, true, false},           // padded to 8
        {0, most, false, true},                // a .gltf's buffer of 2^32 - 1 bytes
        {0, most + 1, false, false},           // one byte over
        {0, uint64_t(1) << 40, false, false},  // far over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.json) + " + " + std::to_string(c.buffer) + (c.binary ? " glb" : " gltf"));
        EXPECT_EQ(buffer_size_problem(c.json, c.buffer, c.binary).empty(), c.fits);
    }
    EXPECT_EQ(buffer_size_problem(4, most, true), "too large for a .glb (4 GiB at most)");
}
