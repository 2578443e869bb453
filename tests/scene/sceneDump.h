// Test helpers: everything a Scene or a SceneMesh holds, as text, floats by
// their bits, so that two reads or two builds compare whole and exactly. A
// field added to a Scene struct stops the build here until the dump writes it.
#ifndef TESTS_SCENEDUMP_H
#define TESTS_SCENEDUMP_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "aseScene.h"
#include "sceneMesh.h"

namespace scene_dump {

// The initialisers an aggregate takes, counted at compile time: one per
// field, one per element of an array field (braces may be left out around
// an array's elements).
struct AnyValue {
    template <class T>
    operator T() const;
};
// Leaving fields or braces out is the point here: clang would warn of each.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-braces"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
template <class T, class... A>
constexpr auto takes(int) -> decltype(void(T{std::declval<A>()...}), true) {
    return true;
}
#pragma GCC diagnostic pop
template <class T, class... A>
constexpr bool takes(long) {
    return false;
}
template <class T, class... A>
constexpr size_t field_count() {
    if constexpr (takes<T, A..., AnyValue>(0))
        return field_count<T, A..., AnyValue>();
    else
        return sizeof...(A);
}

// The values dump_scene writes of each struct, arrays by element. An
// assertion that fails names a struct with a field the dump does not write:
// write it in dump_scene, count it here, and add a change of it to the table
// in test_sceneDump.cpp.
#define SCENE_DUMP_WRITES(T, n) \
    static_assert(field_count<T>() == (n), #T " has a field dump_scene does not write: dump it, then count it here")
SCENE_DUMP_WRITES(SceneVec3, 3);       // x, y, z
SCENE_DUMP_WRITES(SceneVec2, 2);       // u, v
SCENE_DUMP_WRITES(SceneMap, 8);        // present, bitmap, amount, the five of the transform
// name, diffuse[3], bitmap, the map's five, transparency, ambient[3], specular[3], shine, shine_strength,
// self_illum, two_sided, shading, shading_name, falloff_out, xp_falloff, xp_type, shading_written,
// maps[count], submaterials
SCENE_DUMP_WRITES(SceneMaterial, 28 + SceneMap::count);
SCENE_DUMP_WRITES(SceneFace, 5);       // v[3], smoothing, mtlid
SCENE_DUMP_WRITES(SceneChannel, 3);    // number, tvertices, tfaces
SCENE_DUMP_WRITES(SceneMeshFrame, 3);  // tick, vertices, normals
SCENE_DUMP_WRITES(SceneObject, 16);    // name, the six lists, normals, normals_agree, channels, frames, material_ref, wireframe[3], transform
SCENE_DUMP_WRITES(SceneCamera, 4);     // fov, near_clip, far_clip, target_distance
SCENE_DUMP_WRITES(SceneLight, 12);     // type, type_name, on, colour[3], intensity, hotspot, falloff, attenuation, attn_start, attn_end
SCENE_DUMP_WRITES(SceneNode, 6);       // kind, name, transform, target, settings, light_settings
SCENE_DUMP_WRITES(SceneKey, 8);        // tick, v[7]
SCENE_DUMP_WRITES(SceneTrack, 3);      // channel, kind, keys
SCENE_DUMP_WRITES(SceneTransform, 17);     // name, parent, parent_index, has_tm, tm[4][3], tracks
SCENE_DUMP_WRITES(SceneTiming, 4);     // first_frame, last_frame, frame_speed, ticks_per_frame
SCENE_DUMP_WRITES(SceneEnvironment, 6);  // background[3], ambient[3]
SCENE_DUMP_WRITES(Scene, 10);          // opened, ase, materials, objects, nodes, timing, environment, transforms, warnings, notes
#undef SCENE_DUMP_WRITES

inline std::string bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(u));
    return buf;
}

inline std::string bits(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(u));
    return buf;
}

inline void floats(std::ostringstream& o, const float* v, size_t n) {
    for (size_t i = 0; i < n; ++i) o << ' ' << bits(v[i]);
}

inline void material(std::ostringstream& o, const SceneMaterial& m, const std::string& at) {
    o << "material " << at << " \"" << m.name << "\" \"" << m.bitmap << "\"";
    floats(o, m.diffuse, 3);
    const float map[] = {m.u_offset, m.v_offset, m.u_tiling, m.v_tiling, m.angle, m.transparency};
    floats(o, map, 6);
    o << "\n shading " << m.shading << " \"" << m.shading_name << "\" " << m.two_sided << ' ' << m.falloff_out << ' '
      << m.xp_type << ' ' << m.shading_written;
    floats(o, m.ambient, 3);
    floats(o, m.specular, 3);
    const float numbers[] = {m.shine, m.shine_strength, m.self_illum, m.xp_falloff};
    floats(o, numbers, 4);
    o << "\n";
    for (int k = 0; k < SceneMap::count; ++k) {
        const SceneMap& p = m.maps[k];
        o << " map " << k << ' ' << p.present << " \"" << p.bitmap << "\"";
        const float values[] = {p.amount, p.u_offset, p.v_offset, p.u_tiling, p.v_tiling, p.angle};
        floats(o, values, 6);
        o << "\n";
    }
    for (size_t i = 0; i < m.submaterials.size(); ++i) material(o, m.submaterials[i], at + "." + std::to_string(i));
}

}  // namespace scene_dump

inline std::string dump_scene(const Scene& s) {
    using namespace scene_dump;
    std::ostringstream o;
    o << "opened " << s.opened << " ase " << s.ase << "\n";
    for (size_t i = 0; i < s.materials.size(); ++i) material(o, s.materials[i], std::to_string(i));
    for (const SceneObject& ob : s.objects) {
        o << "object \"" << ob.name << "\" material " << ob.material_ref << " transform " << ob.transform;
        floats(o, ob.wireframe, 3);
        o << "\n";
        for (const SceneVec3& v : ob.vertices) o << " v " << bits(v.x) << ' ' << bits(v.y) << ' ' << bits(v.z) << "\n";
        for (const SceneFace& f : ob.faces)
            o << " f " << f.v[0] << ' ' << f.v[1] << ' ' << f.v[2] << " s " << f.smoothing << " m " << f.mtlid << "\n";
        for (const SceneVec2& t : ob.tvertices) o << " t " << bits(t.u) << ' ' << bits(t.v) << "\n";
        for (const auto& t : ob.tfaces) o << " tf " << t[0] << ' ' << t[1] << ' ' << t[2] << "\n";
        for (const SceneVec3& c : ob.cvertices) o << " c " << bits(c.x) << ' ' << bits(c.y) << ' ' << bits(c.z) << "\n";
        for (const auto& c : ob.cfaces) o << " cf " << c[0] << ' ' << c[1] << ' ' << c[2] << "\n";
        o << " normals agree " << ob.normals_agree << "\n";
        for (const SceneVec3& n : ob.normals) o << " n " << bits(n.x) << ' ' << bits(n.y) << ' ' << bits(n.z) << "\n";
        for (const SceneChannel& c : ob.channels) {
            o << " channel " << c.number << "\n";
            for (const SceneVec2& t : c.tvertices) o << "  t " << bits(t.u) << ' ' << bits(t.v) << "\n";
            for (const auto& t : c.tfaces) o << "  tf " << t[0] << ' ' << t[1] << ' ' << t[2] << "\n";
        }
        for (const SceneMeshFrame& f : ob.frames) {
            o << " frame " << f.tick << "\n";
            for (const SceneVec3& v : f.vertices) o << "  v " << bits(v.x) << ' ' << bits(v.y) << ' ' << bits(v.z) << "\n";
            for (const SceneVec3& n : f.normals) o << "  n " << bits(n.x) << ' ' << bits(n.y) << ' ' << bits(n.z) << "\n";
        }
    }
    for (const SceneNode& n : s.nodes) {
        o << "node " << n.kind << " \"" << n.name << "\" transform " << n.transform << " target " << n.target;
        const float c[] = {n.settings.fov, n.settings.near_clip, n.settings.far_clip, n.settings.target_distance};
        floats(o, c, 4);
        const SceneLight& l = n.light_settings;
        o << " light " << l.type << " \"" << l.type_name << "\" " << l.on << ' ' << l.attenuation;
        floats(o, l.colour, 3);
        const float settings[] = {l.intensity, l.hotspot, l.falloff, l.attn_start, l.attn_end};
        floats(o, settings, 5);
        o << "\n";
    }
    o << "timing " << s.timing.first_frame << ' ' << s.timing.last_frame << ' ' << bits(s.timing.frame_speed) << ' '
      << s.timing.ticks_per_frame << "\n";
    o << "environment";
    floats(o, s.environment.background, 3);
    floats(o, s.environment.ambient, 3);
    o << "\n";
    for (const SceneTransform& x : s.transforms) {
        o << "transform \"" << x.name << "\" parent \"" << x.parent << "\" " << x.parent_index << " tm " << x.has_tm;
        for (const auto& row : x.tm)
            for (double d : row) o << ' ' << bits(d);
        o << "\n";
        for (const SceneTrack& t : x.tracks) {
            o << " track " << t.channel << ' ' << t.kind << "\n";
            for (const SceneKey& k : t.keys) {
                o << "  key " << k.tick;
                floats(o, k.v, 7);
                o << "\n";
            }
        }
    }
    for (const std::string& w : s.warnings) o << "warning " << w << "\n";
    for (const std::string& n : s.notes) o << "note " << n << "\n";
    return o.str();
}

inline std::string dump_mesh(const SceneMesh& m) {
    using namespace scene_dump;
    std::ostringstream o;
    for (const MeshSlot& s : m.slots) {
        o << "slot " << s.material << ' ' << s.submaterial << ' ' << s.object << " \"" << s.bitmap << "\" "
          << s.vertex_colours << ' ' << s.collision << ' ' << s.first << ' ' << s.count;
        floats(o, s.colour, 3);
        floats(o, &s.opacity, 1);
        floats(o, s.specular, 3);
        floats(o, &s.shine, 1);
        floats(o, s.emission, 3);
        o << ' ' << s.two_sided << ' ' << s.flat;
        floats(o, s.ambient, 3);
        floats(o, s.level_colour, 3);
        o << " \"" << s.opacity_bitmap << "\" \"" << s.glow_bitmap << "\" \"" << s.level_bitmap << "\"";
        for (const SceneMap* map : {&s.colour_map, &s.opacity_map, &s.glow_map, &s.level_map}) {
            floats(o, &map->amount, 1);
            floats(o, &map->u_offset, 1), floats(o, &map->v_offset, 1), floats(o, &map->u_tiling, 1);
            floats(o, &map->v_tiling, 1), floats(o, &map->angle, 1);
        }
        o << "\n";
    }
    for (const MeshRun& r : m.runs) o << "run " << r.first << ' ' << r.count << ' ' << r.object << "\n";
    o << "bounds " << m.bounds.empty;
    floats(o, &m.bounds.lo.x, 1), floats(o, &m.bounds.lo.y, 1), floats(o, &m.bounds.lo.z, 1);
    floats(o, &m.bounds.hi.x, 1), floats(o, &m.bounds.hi.y, 1), floats(o, &m.bounds.hi.z, 1);
    o << "\n";
    const std::pair<const char*, const std::vector<float>*> arrays[] = {
        {"positions", &m.positions}, {"normals", &m.normals}, {"texcoords", &m.texcoords}, {"colours", &m.colours}};
    for (const auto& a : arrays) {
        o << a.first << ' ' << a.second->size() << ":";
        floats(o, a.second->data(), a.second->size());
        o << "\n";
    }
    return o.str();
}

// An indexed mesh as a vertex per corner: each corner's values, in order.
inline SceneMesh expanded(const SceneMesh& m) {
    if (m.indices.empty()) return m;
    SceneMesh out = m;
    out.indices.clear();
    auto spread = [&m](const std::vector<float>& values, size_t n) {
        std::vector<float> corners;
        if (values.empty()) return corners;
        for (uint32_t v : m.indices) corners.insert(corners.end(), &values[n * v], &values[n * v] + n);
        return corners;
    };
    out.positions = spread(m.positions, 3);
    out.normals = spread(m.normals, 3);
    out.texcoords = spread(m.texcoords, 2);
    out.colours = spread(m.colours, 4);
    for (MeshRun& r : out.runs) r.vertex_first = r.first, r.vertex_count = r.count;
    return out;
}

#endif
