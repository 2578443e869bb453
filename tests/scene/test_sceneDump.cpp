// The dump the equivalence tests compare: it sees a change of any field of
// the Scene structs, and the count that guards it counts fields.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "sceneDump.h"

namespace {

using scene_dump::field_count;

// Two scalar fields of different types, so the expected count of 2 shows that the type of a field
// does not matter.
struct Plain {
    int a;
    float b;
};
// Arrays count one per element, and a two-dimensional array counts each of its elements: 3 for
// one, 2 × 2 = 4 for two, and 1 for after, which gives the 8 checked below.
struct WithArrays {
    float one[3];
    double two[2][2];
    int after;
};
// Both members are structs; the expected 2 (not 2 + 8) shows that field_count does not descend
// into a member struct.
struct Nested {
    Plain inner;  // a struct counts once
    WithArrays arrays;
};
// A string, a vector, a nested enum and a bool count one each, and default initializers do not
// change the count, which gives 4.
struct Library {
    std::string name;
    std::vector<int> list;
    enum Kind { x, y } kind = y;
    bool flag = false;
};
// With no members the count is 0.
struct Empty {};

// The counter the dump's guard rests on: one per field, one per element of
// an array, whatever the field's type.
TEST(SceneDump, FieldCountCountsFieldsAndArrayElements) {
    EXPECT_EQ(field_count<Empty>(), 0u);
    EXPECT_EQ(field_count<Plain>(), 2u);
    // Written as a sum so that each field's share stays visible: float[3], then double[2][2], then
    // the int.
    EXPECT_EQ(field_count<WithArrays>(), 3u + 4u + 1u);
    EXPECT_EQ(field_count<Nested>(), 2u);
    EXPECT_EQ(field_count<Library>(), 4u);
}

// A scene with one of everything, each value unlike its default.
Scene one_of_everything() {
    // Each accessor in every_change indexes into what is built here: materials[0], its
    // submaterials[0], objects[0] with channels[0] and frames[0], nodes[0], and
    // transforms[0].tracks[0].keys[0]. Removing any of them would put those changes out of range.
    Scene s;
    s.opened = true;
    SceneMaterial m;
    m.name = "Stone";
    m.bitmap = "stone.bmp";
    m.diffuse[0] = 0.1f, m.diffuse[1] = 0.2f, m.diffuse[2] = 0.3f;
    m.u_offset = 0.25f, m.v_offset = 0.5f, m.u_tiling = 2.0f, m.v_tiling = 3.0f, m.angle = 0.5f;
    m.transparency = 0.25f;
    m.ambient[0] = 0.1f, m.specular[2] = 0.5f, m.shine = 0.25f, m.shine_strength = 0.5f, m.self_illum = 0.75f;
    m.two_sided = true, m.shading = SceneMaterial::phong, m.shading_name = "Phong";
    m.falloff_out = true, m.xp_falloff = 0.5f, m.xp_type = SceneMaterial::additive, m.shading_written = true;
    // The bump slot gets non-default values so that each SceneMap field change made on it further
    // down alters the dump.
    m.maps[SceneMap::bump] = SceneMap{true, "bump.bmp", 0.3f, 0.25f, 0.5f, 2.0f, 3.0f, 0.5f};
    SceneMaterial sub;
    sub.name = "Moss";
    m.submaterials.push_back(sub);
    s.materials.push_back(m);

    SceneObject o;
    o.name = "Box";
    o.vertices = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // Corner indices 0, 1 and 2 are valid for the three vertices above; the SceneFace changes set
    // a corner to 7, smoothing to 2 and mtlid to 3, all unlike these values.
    o.faces = {SceneFace{{0, 1, 2}, 5, 1}};
    o.tvertices = {{0.5f, 0.25f}};
    o.tfaces = {{0, 0, 0}};
    o.cvertices = {{0.5f, 0.5f, 0.5f}};
    o.cfaces = {{0, 0, 0}};
    o.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    o.normals_agree = true;
    o.channels = {SceneChannel{2, {{0.25f, 0.5f}}, {{0, 0, 0}}}};
    // Frame tick 160; the SceneMeshFrame tick change moves it to 320.
    o.frames = {SceneMeshFrame{160, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {}}};
    o.material_ref = 0;
    o.wireframe[0] = 0.5f, o.wireframe[1] = 0.25f, o.wireframe[2] = 0.125f;
    o.transform = 0;
    s.objects.push_back(o);

    SceneNode n;
    n.kind = SceneNode::camera;
    n.name = "Camera01";
    n.transform = 1;
    n.target = 2;
    // A camera node also carries filled light_settings, so that both settings structs hold values
    // a change can move away from.
    n.settings = SceneCamera{0.5f, 2.0f, 500.0f, 100.0f};
    n.light_settings = SceneLight{SceneLight::target, "Target", false, {0.5f, 0.25f, 0.125f}, 2.0f, 30.0f, 40.0f, true,
                         10.0f, 100.0f};
    s.nodes.push_back(n);

    s.timing = SceneTiming{1, 50, 25.0, 80};
    s.environment = SceneEnvironment{{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}};

    SceneTransform x;
    x.name = "Box";
    x.parent = "Camera01";
    x.parent_index = 1;
    x.has_tm = true;
    SceneTrack t;
    t.channel = SceneTrack::rotation;
    t.kind = SceneTrack::tcb;
    SceneKey k;
    k.tick = 160;
    // Key values run 0.5, 1.5 … 6.5, each distinct from the -1 written by the SceneKey changes.
    for (int i = 0; i < 7; ++i) k.v[i] = 0.5f + i;
    t.keys.push_back(k);
    x.tracks.push_back(t);
    // Three transforms, so that the indices 0, 1 and 2 held by the object and the node, and the
    // value 2 written by some changes, all fall inside the list. Only the first one is filled.
    s.transforms = {x, SceneTransform(), SceneTransform()};
    s.warnings = {"a warning"};
    return s;
}

// One edit to the scene. The test groups edits by in and compares the number per struct with
// field_count; field only labels failures.
struct Change {
    const char* in;     // the struct
    std::string field;  // with its element
    // Applied to a fresh copy of the base scene, so no edit sees another's effect.
    std::function<void(Scene&)> change;
};

// A change of every value the dump should write, one per field and array
// element: as many for each struct as field_count gives it.
std::vector<Change> every_change() {
    std::vector<Change> c;
    // These accessors return references into whichever scene is passed, so a change captured with
    // [=] edits the copy it is given rather than any shared scene.
    auto material = [](Scene& s) -> SceneMaterial& { return s.materials[0]; };
    auto object = [](Scene& s) -> SceneObject& { return s.objects[0]; };
    auto transform = [](Scene& s) -> SceneTransform& { return s.transforms[0]; };
    auto key = [](Scene& s) -> SceneKey& { return s.transforms[0].tracks[0].keys[0]; };

    // SceneVec3 and SceneVec2 are reached through the object's first vertex and texture vertex;
    // one change per component.
    c.push_back({"SceneVec3", "x", [=](Scene& s) { object(s).vertices[0].x = -1; }});
    c.push_back({"SceneVec3", "y", [=](Scene& s) { object(s).vertices[0].y = -1; }});
    c.push_back({"SceneVec3", "z", [=](Scene& s) { object(s).vertices[0].z = -1; }});
    c.push_back({"SceneVec2", "u", [=](Scene& s) { object(s).tvertices[0].u = -1; }});
    c.push_back({"SceneVec2", "v", [=](Scene& s) { object(s).tvertices[0].v = -1; }});

    c.push_back({"SceneMaterial", "name", [=](Scene& s) { material(s).name = "Brick"; }});
    // Array fields get one change per element, named with the index, matching field_count's one
    // count per element: diffuse adds 3.
    for (int i = 0; i < 3; ++i)
        c.push_back({"SceneMaterial", "diffuse" + std::to_string(i), [=](Scene& s) { material(s).diffuse[i] = 1; }});
    c.push_back({"SceneMaterial", "bitmap", [=](Scene& s) { material(s).bitmap = "brick.bmp"; }});
    c.push_back({"SceneMaterial", "u_offset", [=](Scene& s) { material(s).u_offset = 1; }});
    c.push_back({"SceneMaterial", "v_offset", [=](Scene& s) { material(s).v_offset = 1; }});
    c.push_back({"SceneMaterial", "u_tiling", [=](Scene& s) { material(s).u_tiling = 1; }});
    c.push_back({"SceneMaterial", "v_tiling", [=](Scene& s) { material(s).v_tiling = 1; }});
    c.push_back({"SceneMaterial", "angle", [=](Scene& s) { material(s).angle = 1; }});
    c.push_back({"SceneMaterial", "transparency", [=](Scene& s) { material(s).transparency = 1; }});
    // A vector field counts once, so a single edit inside it stands for the whole vector.
    c.push_back({"SceneMaterial", "submaterials", [=](Scene& s) { material(s).submaterials[0].name = "Ivy"; }});
    for (int i = 0; i < 3; ++i) {
        c.push_back({"SceneMaterial", "ambient" + std::to_string(i), [=](Scene& s) { material(s).ambient[i] = 1; }});
        c.push_back({"SceneMaterial", "specular" + std::to_string(i), [=](Scene& s) { material(s).specular[i] = 1; }});
    }
    c.push_back({"SceneMaterial", "shine", [=](Scene& s) { material(s).shine = 1; }});
    c.push_back({"SceneMaterial", "shine_strength", [=](Scene& s) { material(s).shine_strength = 1; }});
    c.push_back({"SceneMaterial", "self_illum", [=](Scene& s) { material(s).self_illum = 1; }});
    c.push_back({"SceneMaterial", "two_sided", [=](Scene& s) { material(s).two_sided = false; }});
    c.push_back({"SceneMaterial", "shading", [=](Scene& s) { material(s).shading = SceneMaterial::metal; }});
    c.push_back({"SceneMaterial", "shading_name", [=](Scene& s) { material(s).shading_name = "Metal"; }});
    c.push_back({"SceneMaterial", "falloff_out", [=](Scene& s) { material(s).falloff_out = false; }});
    c.push_back({"SceneMaterial", "xp_falloff", [=](Scene& s) { material(s).xp_falloff = 1; }});
    c.push_back({"SceneMaterial", "xp_type", [=](Scene& s) { material(s).xp_type = SceneMaterial::filter; }});
    c.push_back({"SceneMaterial", "shading_written", [=](Scene& s) { material(s).shading_written = false; }});
    // Flipping present changes every slot whatever its starting value, giving SceneMap::count
    // changes. SceneMaterial therefore totals 28 + SceneMap::count.
    for (int k = 0; k < SceneMap::count; ++k)
        c.push_back({"SceneMaterial", "maps" + std::to_string(k),
                     [=](Scene& s) { material(s).maps[k].present = !material(s).maps[k].present; }});
    auto bump = [=](Scene& s) -> SceneMap& { return material(s).maps[SceneMap::bump]; };
    c.push_back({"SceneMap", "present", [=](Scene& s) { bump(s).present = false; }});
    c.push_back({"SceneMap", "bitmap", [=](Scene& s) { bump(s).bitmap = "dents.bmp"; }});
    c.push_back({"SceneMap", "amount", [=](Scene& s) { bump(s).amount = 1; }});
    c.push_back({"SceneMap", "u_offset", [=](Scene& s) { bump(s).u_offset = 1; }});
    c.push_back({"SceneMap", "v_offset", [=](Scene& s) { bump(s).v_offset = 1; }});
    c.push_back({"SceneMap", "u_tiling", [=](Scene& s) { bump(s).u_tiling = 1; }});
    c.push_back({"SceneMap", "v_tiling", [=](Scene& s) { bump(s).v_tiling = 1; }});
    c.push_back({"SceneMap", "angle", [=](Scene& s) { bump(s).angle = 1; }});

    for (int i = 0; i < 3; ++i)
        c.push_back({"SceneFace", "v" + std::to_string(i), [=](Scene& s) { object(s).faces[0].v[i] = 7; }});
    c.push_back({"SceneFace", "smoothing", [=](Scene& s) { object(s).faces[0].smoothing = 2; }});
    c.push_back({"SceneFace", "mtlid", [=](Scene& s) { object(s).faces[0].mtlid = 3; }});

    c.push_back({"SceneObject", "name", [=](Scene& s) { object(s).name = "Ball"; }});
    // Vector fields are changed by length (pop_back, clear) or by one element's value; the dump
    // has to reflect either.
    c.push_back({"SceneObject", "vertices", [=](Scene& s) { object(s).vertices.pop_back(); }});
    c.push_back({"SceneObject", "faces", [=](Scene& s) { object(s).faces.clear(); }});
    c.push_back({"SceneObject", "tvertices", [=](Scene& s) { object(s).tvertices.clear(); }});
    c.push_back({"SceneObject", "tfaces", [=](Scene& s) { object(s).tfaces[0][1] = 1; }});
    c.push_back({"SceneObject", "cvertices", [=](Scene& s) { object(s).cvertices[0].y = 1; }});
    c.push_back({"SceneObject", "cfaces", [=](Scene& s) { object(s).cfaces[0][2] = 1; }});
    c.push_back({"SceneObject", "normals", [=](Scene& s) { object(s).normals[1].x = 1; }});
    c.push_back({"SceneObject", "normals_agree", [=](Scene& s) { object(s).normals_agree = false; }});
    c.push_back({"SceneObject", "channels", [=](Scene& s) { object(s).channels.clear(); }});
    c.push_back({"SceneObject", "frames", [=](Scene& s) { object(s).frames.clear(); }});
    // Channel and frame fields are reached through the object's first channel and frame, so they
    // are counted under their own struct names rather than under SceneObject.
    c.push_back({"SceneChannel", "number", [=](Scene& s) { object(s).channels[0].number = 3; }});
    c.push_back({"SceneChannel", "tvertices", [=](Scene& s) { object(s).channels[0].tvertices[0].v = 1; }});
    c.push_back({"SceneChannel", "tfaces", [=](Scene& s) { object(s).channels[0].tfaces[0][2] = 1; }});
    c.push_back({"SceneMeshFrame", "tick", [=](Scene& s) { object(s).frames[0].tick = 320; }});
    c.push_back({"SceneMeshFrame", "vertices", [=](Scene& s) { object(s).frames[0].vertices[2].z = 1; }});
    c.push_back({"SceneMeshFrame", "normals", [=](Scene& s) { object(s).frames[0].normals = {{1, 0, 0}}; }});
    // SceneObject totals 16: eleven fields, material_ref, three wireframe elements and transform.
    c.push_back({"SceneObject", "material_ref", [=](Scene& s) { object(s).material_ref = -1; }});
    for (int i = 0; i < 3; ++i)
        c.push_back({"SceneObject", "wireframe" + std::to_string(i), [=](Scene& s) { object(s).wireframe[i] = 1; }});
    c.push_back({"SceneObject", "transform", [=](Scene& s) { object(s).transform = 2; }});

    // These lambdas use no accessor, so they capture nothing.
    c.push_back({"SceneCamera", "fov", [](Scene& s) { s.nodes[0].settings.fov = 1; }});
    c.push_back({"SceneCamera", "near_clip", [](Scene& s) { s.nodes[0].settings.near_clip = 1; }});
    c.push_back({"SceneCamera", "far_clip", [](Scene& s) { s.nodes[0].settings.far_clip = 1; }});
    c.push_back({"SceneCamera", "target_distance", [](Scene& s) { s.nodes[0].settings.target_distance = 1; }});

    c.push_back({"SceneNode", "kind", [](Scene& s) { s.nodes[0].kind = SceneNode::light; }});
    c.push_back({"SceneNode", "name", [](Scene& s) { s.nodes[0].name = "Camera02"; }});
    c.push_back({"SceneNode", "transform", [](Scene& s) { s.nodes[0].transform = 2; }});
    c.push_back({"SceneNode", "target", [](Scene& s) { s.nodes[0].target = -1; }});
    // Replacing a whole member struct with its default must show, because the base gives it
    // non-default values.
    c.push_back({"SceneNode", "settings", [](Scene& s) { s.nodes[0].settings = SceneCamera(); }});
    c.push_back({"SceneNode", "light_settings", [](Scene& s) { s.nodes[0].light_settings = SceneLight(); }});

    auto light = [](Scene& s) -> SceneLight& { return s.nodes[0].light_settings; };
    // SceneLight totals 12: colour counts 3 and nine other fields count 1 each.
    c.push_back({"SceneLight", "type", [=](Scene& s) { light(s).type = SceneLight::free; }});
    c.push_back({"SceneLight", "type_name", [=](Scene& s) { light(s).type_name = "Free"; }});
    c.push_back({"SceneLight", "on", [=](Scene& s) { light(s).on = true; }});
    for (int i = 0; i < 3; ++i)
        c.push_back({"SceneLight", "colour" + std::to_string(i), [=](Scene& s) { light(s).colour[i] = 1; }});
    c.push_back({"SceneLight", "intensity", [=](Scene& s) { light(s).intensity = 1; }});
    c.push_back({"SceneLight", "hotspot", [=](Scene& s) { light(s).hotspot = 43; }});
    c.push_back({"SceneLight", "falloff", [=](Scene& s) { light(s).falloff = 45; }});
    c.push_back({"SceneLight", "attenuation", [=](Scene& s) { light(s).attenuation = false; }});
    c.push_back({"SceneLight", "attn_start", [=](Scene& s) { light(s).attn_start = 80; }});
    c.push_back({"SceneLight", "attn_end", [=](Scene& s) { light(s).attn_end = 200; }});

    c.push_back({"SceneKey", "tick", [=](Scene& s) { key(s).tick = 320; }});
    for (int i = 0; i < 7; ++i)
        c.push_back({"SceneKey", "v" + std::to_string(i), [=](Scene& s) { key(s).v[i] = -1; }});

    c.push_back({"SceneTrack", "channel", [](Scene& s) { s.transforms[0].tracks[0].channel = SceneTrack::scale; }});
    c.push_back({"SceneTrack", "kind", [](Scene& s) { s.transforms[0].tracks[0].kind = SceneTrack::linear; }});
    c.push_back({"SceneTrack", "keys", [](Scene& s) { s.transforms[0].tracks[0].keys.clear(); }});

    c.push_back({"SceneTransform", "name", [=](Scene& s) { transform(s).name = "Ball"; }});
    c.push_back({"SceneTransform", "parent", [=](Scene& s) { transform(s).parent.clear(); }});
    c.push_back({"SceneTransform", "parent_index", [=](Scene& s) { transform(s).parent_index = -1; }});
    c.push_back({"SceneTransform", "has_tm", [=](Scene& s) { transform(s).has_tm = false; }});
    // tm is walked as 4 rows of 3, giving 12 changes named tm00 … tm32; with name, parent,
    // parent_index, has_tm and tracks, SceneTransform totals 17.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 3; ++k)
            c.push_back({"SceneTransform", "tm" + std::to_string(r) + std::to_string(k),
                         [=](Scene& s) { transform(s).tm[r][k] = 0.5; }});
    c.push_back({"SceneTransform", "tracks", [=](Scene& s) { transform(s).tracks.clear(); }});

    c.push_back({"SceneTiming", "first_frame", [](Scene& s) { s.timing.first_frame = 0; }});
    c.push_back({"SceneTiming", "last_frame", [](Scene& s) { s.timing.last_frame = 100; }});
    c.push_back({"SceneTiming", "frame_speed", [](Scene& s) { s.timing.frame_speed = 30; }});
    c.push_back({"SceneTiming", "ticks_per_frame", [](Scene& s) { s.timing.ticks_per_frame = 160; }});
    // Both colour arrays are walked in one loop, three changes each.
    for (int i = 0; i < 3; ++i) {
        c.push_back({"SceneEnvironment", "background" + std::to_string(i),
                     [=](Scene& s) { s.environment.background[i] = 1; }});
        c.push_back({"SceneEnvironment", "ambient" + std::to_string(i),
                     [=](Scene& s) { s.environment.ambient[i] = 1; }});
    }

    c.push_back({"Scene", "opened", [](Scene& s) { s.opened = false; }});
    // The base never sets ase, so toggling it changes the value whatever the default.
    c.push_back({"Scene", "ase", [](Scene& s) { s.ase = !s.ase; }});
    // emplace_back adds a default element: the dump has to show the list's length, not only its
    // first entry.
    c.push_back({"Scene", "materials", [](Scene& s) { s.materials.emplace_back(); }});
    c.push_back({"Scene", "objects", [](Scene& s) { s.objects.emplace_back(); }});
    c.push_back({"Scene", "nodes", [](Scene& s) { s.nodes.emplace_back(); }});
    c.push_back({"Scene", "timing", [](Scene& s) { s.timing = SceneTiming(); }});
    c.push_back({"Scene", "environment", [](Scene& s) { s.environment = SceneEnvironment(); }});
    c.push_back({"Scene", "transforms", [](Scene& s) { s.transforms.emplace_back(); }});
    c.push_back({"Scene", "warnings", [](Scene& s) { s.warnings.clear(); }});
    // notes is otherwise empty; pushing one entry makes the dump differ.
    c.push_back({"Scene", "notes", [](Scene& s) { s.notes.push_back("a note"); }});
    return c;
}

// Each change shows in the dump, and each struct has a change per value it
// holds: a field added to a struct (and to the dump's count) needs its change here.
TEST(SceneDump, EveryFieldShows) {
    // The base is const and dumped once; every change is compared with this one string.
    const Scene base = one_of_everything();
    const std::string before = dump_scene(base);
    std::map<std::string, size_t> changes;
    for (const Change& c : every_change()) {
        // Names the failing struct and field, e.g. "SceneMaterial::diffuse1", in any failure
        // inside this iteration.
        SCOPED_TRACE(std::string(c.in) + "::" + c.field);
        // A copy per change, so that each edit is measured against the unaltered base.
        Scene s = base;
        c.change(s);
        EXPECT_NE(dump_scene(s), before);
        // Counts the changes per struct name, to be compared with field_count below.
        ++changes[c.in];
    }
    // Expected number of changes per struct. Every struct name used in every_change must appear
    // here, or the map comparison fails.
    const std::map<std::string, size_t> fields = {
        {"SceneVec3", field_count<SceneVec3>()},     {"SceneVec2", field_count<SceneVec2>()},
        {"SceneMaterial", field_count<SceneMaterial>()}, {"SceneFace", field_count<SceneFace>()},
        {"SceneObject", field_count<SceneObject>()}, {"SceneCamera", field_count<SceneCamera>()},
        {"SceneNode", field_count<SceneNode>()},     {"SceneKey", field_count<SceneKey>()},
        {"SceneTrack", field_count<SceneTrack>()},   {"SceneTransform", field_count<SceneTransform>()},
        {"SceneTiming", field_count<SceneTiming>()}, {"Scene", field_count<Scene>()},
        {"SceneChannel", field_count<SceneChannel>()}, {"SceneMeshFrame", field_count<SceneMeshFrame>()},
        {"SceneMap", field_count<SceneMap>()},       {"SceneLight", field_count<SceneLight>()},
        {"SceneEnvironment", field_count<SceneEnvironment>()},
    };
    // Comparing whole maps catches both a wrong count and a struct name present on only one side.
    // A field added to a struct without a matching change here leaves that struct one short.
    EXPECT_EQ(changes, fields);
}

}  // namespace
