// The per-corner mesh builder: normals by smoothing group through a
// vertex-to-faces index, texture coordinates through the texture faces, and
// one counting sort that groups the triangles by material slot.
#include "sceneMesh.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "collision.h"
#include "mathlib.h"
#include "parallel.h"
#include "weld.h"

void SceneBox::add(const SceneVec3& p) {
    if (empty) {
        lo = hi = p;
        empty = false;
        return;
    }
    lo = SceneVec3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = SceneVec3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

SceneBox object_bounds(const SceneObject& object) {
    SceneBox box;
    for (const SceneVec3& p : object.vertices) box.add(p);
    return box;
}

SceneVec2 map_uv(const SceneMaterial& m, SceneVec2 uv) {
    if (m.u_offset == 0.0f && m.v_offset == 0.0f && m.u_tiling == 1.0f && m.v_tiling == 1.0f && m.angle == 0.0f)
        return uv;
    const double du = static_cast<double>(uv.u) - m.u_offset - 0.5;
    const double dv = static_cast<double>(uv.v) - m.v_offset - 0.5;
    const double c = std::cos(static_cast<double>(m.angle)), s = std::sin(static_cast<double>(m.angle));
    const double ru = c * du - s * dv;
    const double rv = s * du + c * dv;
    return SceneVec2{static_cast<float>(0.5 + m.u_tiling * ru), static_cast<float>(0.5 + m.v_tiling * rv)};
}

MeshSlot mesh_slot(const SceneObject& o, int object, const SceneMaterial* m, int sub) {
    MeshSlot s;
    if (m) {
        s.material = o.material_ref;
        s.submaterial = sub;
        std::copy(m->diffuse, m->diffuse + 3, s.colour);
        s.bitmap = m->bitmap;
        // NaN fails both tests and stays opaque.
        const float opacity = 1.0f - m->transparency;
        s.opacity = opacity < 0.0f ? 0.0f : opacity < 1.0f ? opacity : 1.0f;
        // NaN fails the tests and counts as none.
        auto unit = [](float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; };
        const float level = unit(m->shine_strength), glow = unit(m->self_illum);
        for (int k = 0; k < 3; ++k) {
            s.specular[k] = level * unit(m->specular[k]);
            s.emission[k] = glow * unit(m->diffuse[k]);
        }
        s.shine = unit(m->shine);
        s.two_sided = m->two_sided;
        s.flat = m->shading == SceneMaterial::constant;
        for (int k = 0; k < 3; ++k) s.ambient[k] = unit(m->ambient[k]);
        s.colour_map = m->maps[SceneMap::diffuse];
        const SceneMap& glow_map = m->maps[SceneMap::self_illum];
        if (glow_map.present && !glow_map.bitmap.empty()) {
            s.glow_bitmap = glow_map.bitmap;
            s.glow_map = glow_map;
            for (float& e : s.emission) e = 0.0f;
        }
        const SceneMap& level_map = m->maps[SceneMap::shine_strength];
        if (level_map.present && !level_map.bitmap.empty()) {
            s.level_bitmap = level_map.bitmap;
            s.level_map = level_map;
            // The colour at full strength: the map scales it.
            for (int k = 0; k < 3; ++k) s.level_colour[k] = unit(m->specular[k]);
        }
        const SceneMap& mask = m->maps[SceneMap::opacity];
        if (mask.present && !mask.bitmap.empty()) {
            s.opacity_bitmap = mask.bitmap;
            s.opacity_map = mask;
        }
    } else {
        s.object = object;
        std::copy(o.wireframe, o.wireframe + 3, s.colour);
    }
    return s;
}

std::string mesh_size_problem(uint64_t corners, uint64_t vertices) {
    if (corners >= UINT32_MAX)
        return std::to_string(corners / 3) + " faces: more than a mesh numbers in 32 bits (" +
               std::to_string((UINT32_MAX - 1) / 3) + " at most)";
    if (vertices > static_cast<uint64_t>(INT_MAX))
        return "an object of " + std::to_string(vertices) + " vertices: more than its faces can name (" +
               std::to_string(INT_MAX) + " at most)";
    return "";
}

std::string mesh_size_problem(const Scene& scene, int only_object) {
    uint64_t corners = 0, vertices = 0;
    for (size_t i = 0; i < scene.objects.size(); ++i) {
        if (only_object >= 0 && static_cast<size_t>(only_object) != i) continue;
        corners += 3 * static_cast<uint64_t>(scene.objects[i].faces.size());
        vertices = std::max<uint64_t>(vertices, scene.objects[i].vertices.size());
    }
    return mesh_size_problem(corners, vertices);
}

size_t SceneMesh::shown_vertices(bool hulls) const {
    if (hulls) return vertices();
    size_t hull_corners = corners();
    for (const MeshSlot& s : slots)
        if (s.collision) {
            hull_corners = s.first;
            break;
        }
    for (const MeshRun& r : runs)
        if (r.first >= hull_corners) return r.vertex_first;
    return vertices();
}

namespace {

// A coordinate by its bits, -0 taken as 0.
inline uint32_t coordinate_bits(float f) {
    uint32_t u;
    f += 0.0f;  // -0 becomes 0
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline uint64_t position_hash(const SceneVec3& p) {
    uint64_t h = coordinate_bits(p.x) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29) ^ coordinate_bits(p.y)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 31) ^ coordinate_bits(p.z)) * 0x94D049BB133111EBull;
    return h ^ (h >> 32);
}

inline bool same_position(const SceneVec3& a, const SceneVec3& b) {
    return coordinate_bits(a.x) == coordinate_bits(b.x) && coordinate_bits(a.y) == coordinate_bits(b.y) &&
           coordinate_bits(a.z) == coordinate_bits(b.z);
}

// Ranges of about `size` items covering [0, n): how many, and where one starts.
struct Ranges {
    size_t n, size;
    size_t count() const { return n == 0 ? 0 : (n + size - 1) / size; }
    size_t begin(size_t r) const { return r * size; }
    size_t end(size_t r) const { return std::min(n, (r + 1) * size); }
};

// The normal of every corner, handed to out(face, k, normal). A corner
// averages the normals of the faces around its position that share a
// smoothing group with its face, summed in face order.
template <class Out>
void each_corner_normal(const SceneObject& o, ZeroSmoothing zero, Out out) {
    const size_t nf = o.faces.size(), nv = o.vertices.size();
    assert(nf < UINT32_MAX && "a face list fits 32-bit face numbers");
    const Ranges face_ranges{nf, mesh_chunk_faces()};
    // Written whole before it is read: no zero-fill (new T[n] leaves a plain
    // array as it finds it), which would touch every page twice.
    const std::unique_ptr<SceneVec3[]> face_normal(new SceneVec3[nf]);
    for_each_parallel(face_ranges.count(), [&](size_t r) {
        for (size_t f = face_ranges.begin(r); f < face_ranges.end(r); ++f) {
            float p[3][3], n[3];
            for (int k = 0; k < 3; ++k) {
                assert(o.faces[f].v[k] >= 0 && static_cast<size_t>(o.faces[f].v[k]) < nv &&
                       "the reader keeps every face inside its vertex list");
                const SceneVec3& v = o.vertices[o.faces[f].v[k]];
                p[k][0] = v.x;
                p[k][1] = v.y;
                p[k][2] = v.z;
            }
            calcNormal(p[0], p[1], p[2], n);
            face_normal[f] = SceneVec3{n[0], n[1], n[2]};
        }
    });

    // Faces around each position, each face once per position it names, in
    // face order. A vertex split at a texture seam is one position: it
    // shades as one.
    const std::vector<int> pos = position_ids(o);
    auto at_corner = [&](size_t f, int k) { return pos[o.faces[f].v[k]]; };
    auto names = [&](size_t f, int k) {
        const int a = at_corner(f, 0), b = at_corner(f, 1), c = at_corner(f, 2);
        return k == 0 || (k == 1 && b != a) || (k == 2 && c != a && c != b);
    };
    std::vector<uint32_t> start(nv + 1, 0);
    for (size_t f = 0; f < nf; ++f)
        for (int k = 0; k < 3; ++k)
            if (names(f, k)) ++start[at_corner(f, k) + 1];
    for (size_t v = 0; v < nv; ++v) start[v + 1] += start[v];
    const std::unique_ptr<uint32_t[]> around(new uint32_t[start[nv]]);
    {
        std::vector<uint32_t> at(start.begin(), start.end() - 1);
        for (size_t f = 0; f < nf; ++f)
            for (int k = 0; k < 3; ++k)
                if (names(f, k)) around[at[at_corner(f, k)]++] = static_cast<uint32_t>(f);
    }

    // A face's groups, group 0 (mask 0) as a 33rd when it is one.
    auto groups_of = [&o, zero](size_t f) -> uint64_t {
        const unsigned m = o.faces[f].smoothing;
        return m != 0 ? m : zero == ZeroSmoothing::group ? uint64_t(1) << 32 : 0;
    };

    // Each position's corners on their own: ranges of positions side by side.
    const Ranges vertex_ranges{nv, std::max<size_t>(1, mesh_chunk_faces() / 2)};
    for_each_parallel(vertex_ranges.count(), [&](size_t r) {
        // One sum per distinct smoothing mask seen at a vertex: a vertex meets
        // few masks, so the work stays in proportion to the faces around it.
        std::vector<uint64_t> masks;
        std::vector<SceneVec3> sums;
        for (size_t v = vertex_ranges.begin(r); v < vertex_ranges.end(r); ++v) {
            masks.clear();
            sums.clear();
            for (size_t i = start[v]; i < start[v + 1]; ++i) {
                const uint64_t m = groups_of(around[i]);
                if (m != 0 && std::find(masks.begin(), masks.end(), m) == masks.end()) masks.push_back(m);
            }
            for (uint64_t m : masks) {
                float sum[3] = {0.0f, 0.0f, 0.0f};
                for (size_t i = start[v]; i < start[v + 1]; ++i) {
                    const size_t g = around[i];
                    if ((groups_of(g) & m) == 0) continue;
                    sum[0] += face_normal[g].x;
                    sum[1] += face_normal[g].y;
                    sum[2] += face_normal[g].z;
                }
                ReduceToUnit(sum);
                sums.push_back(SceneVec3{sum[0], sum[1], sum[2]});
            }
            for (size_t i = start[v]; i < start[v + 1]; ++i) {
                const size_t f = around[i];
                const uint64_t m = groups_of(f);
                SceneVec3 n = face_normal[f];
                if (m != 0) {
                    const SceneVec3& s = sums[std::find(masks.begin(), masks.end(), m) - masks.begin()];
                    // Faces that cancel out leave no direction: keep the face's own.
                    if (s.x != 0.0f || s.y != 0.0f || s.z != 0.0f) n = s;
                }
                for (int k = 0; k < 3; ++k)
                    if (at_corner(f, k) == static_cast<int>(v)) out(f, k, n);
            }
        }
    });
}

}  // namespace

std::vector<int> position_ids(const SceneObject& o) {
    const size_t n = o.vertices.size();
    std::vector<int> ids(n);
    // Open addressing over vertex numbers, first come first kept, so a
    // position's number is its lowest vertex's. On two threads, two tables
    // split by the top bit of the hash, side by side: each sees its vertices
    // in ascending order. A NaN equals nothing: such a vertex stands alone.
    const bool split = n >= mesh_chunk_faces() / 2 && parse_threads() > 1;
    const size_t hashed = split ? n : 0;
    const std::unique_ptr<uint64_t[]> hashes(new uint64_t[hashed]);  // written whole first
    const Ranges ranges{hashed, std::max<size_t>(1, mesh_chunk_faces())};
    for_each_parallel(ranges.count(), [&](size_t r) {
        for (size_t i = ranges.begin(r); i < ranges.end(r); ++i) hashes[i] = position_hash(o.vertices[i]);
    });
    const size_t parts = split ? 2 : 1;
    size_t upper = 0;  // vertices of the second table
    for (size_t i = 0; i < hashed; ++i) upper += hashes[i] >> 63;
    // The tables are made here, so that the memory comes back to this
    // thread's heap when they go.
    std::vector<std::vector<int>> tables(parts);
    for (size_t part = 0; part < parts; ++part) {
        const size_t count = !split ? n : part == 1 ? upper : n - upper;
        size_t slots = 16;
        while (slots < 2 * count) slots *= 2;
        tables[part].assign(slots, -1);
    }
    for_each_parallel(parts, [&](size_t part) {
        auto hash = [&](size_t i) { return split ? hashes[i] : position_hash(o.vertices[i]); };
        auto mine = [&](size_t i) { return !split || (hashes[i] >> 63) == part; };
        std::vector<int>& table = tables[part];
        const size_t mask = table.size() - 1;
        for (size_t i = 0; i < n; ++i) {
            if (!mine(i)) continue;
            const SceneVec3& p = o.vertices[i];
            ids[i] = static_cast<int>(i);
            if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) continue;
            for (size_t h = hash(i) & mask;; h = (h + 1) & mask) {
                if (table[h] < 0) {
                    table[h] = static_cast<int>(i);
                    break;
                }
                if (same_position(o.vertices[table[h]], p)) {
                    ids[i] = table[h];
                    break;
                }
            }
        }
    });
    return ids;
}

std::vector<SceneVec3> corner_normals(const SceneObject& o, ZeroSmoothing zero) {
    std::vector<SceneVec3> out(3 * o.faces.size());
    each_corner_normal(o, zero, [&out](size_t f, int k, const SceneVec3& n) { out[3 * f + k] = n; });
    return out;
}

bool uses_written_normals(const SceneObject& o, MeshChoices::Normals how) {
    if (how == MeshChoices::Normals::groups || o.normals.size() != 3 * o.faces.size() || o.faces.empty()) return false;
    return how == MeshChoices::Normals::file || o.normals_agree;
}

std::vector<SceneVec3> drawn_normals(const SceneObject& o, const MeshChoices& choices) {
    return uses_written_normals(o, choices.normals) ? o.normals : corner_normals(o, choices.zero);
}

void morph_mesh(const SceneMesh& mesh, double tick, std::vector<float>& positions, std::vector<float>& normals) {
    for (const MeshMorph& m : mesh.morphs) {
        if (m.ticks.empty()) continue;
        // The frames around the tick, and how far it is from the first to the second.
        size_t a = 0;
        while (a + 1 < m.ticks.size() && m.ticks[a + 1] <= tick) ++a;
        size_t b = a;
        double t = 0.0;
        if (a + 1 < m.ticks.size() && tick > m.ticks[a]) {
            b = a + 1;
            t = (tick - m.ticks[a]) / static_cast<double>(m.ticks[b] - m.ticks[a]);
        }
        const float s = static_cast<float>(t);
        size_t at = 0;
        for (const size_t r : m.runs) {
            const MeshRun& run = mesh.runs[r];
            for (size_t v = 0; v < 3 * run.vertex_count; v += 3, at += 3) {
                float* p = &positions[3 * run.vertex_first + v];
                float* n = &normals[3 * run.vertex_first + v];
                for (int i = 0; i < 3; ++i) {
                    p[i] = m.positions[a][at + i] + s * (m.positions[b][at + i] - m.positions[a][at + i]);
                    n[i] = m.normals[a][at + i] + s * (m.normals[b][at + i] - m.normals[a][at + i]);
                }
                const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                if (len > 0.0f)
                    for (int i = 0; i < 3; ++i) n[i] /= len;
            }
        }
    }
}

namespace {

// The mesh, per corner. Given corner_vertices, each corner's vertex number
// in its object goes there in place of its position, which the positions
// array is left without (index_corners then fills it).
SceneMesh build_mesh(const Scene& scene, int only_object, std::vector<uint32_t>* corner_vertices,
                     const MeshChoices& choices) {
    SceneMesh mesh;
    const int nobj = static_cast<int>(scene.objects.size());
    if (only_object >= nobj || !mesh_size_problem(scene, only_object).empty()) return mesh;
    const int first = only_object >= 0 ? only_object : 0;
    const int last = only_object >= 0 ? only_object + 1 : nobj;

    auto new_slot = [&mesh](const MeshSlot& s) {
        mesh.slots.push_back(s);
        return static_cast<int>(mesh.slots.size()) - 1;
    };
    // Slot of each (material, sub-material), made on first use; and of each
    // object drawn in its wireframe colour.
    std::vector<std::vector<int>> material_slots(scene.materials.size());
    for (size_t m = 0; m < scene.materials.size(); ++m)
        material_slots[m].assign(std::max<size_t>(1, scene.materials[m].submaterials.size()), -1);
    std::vector<int> own_slots(last - first, -1);
    // Collision hulls have slots of their own, after all others, so that
    // their corners and vertices come last and the drawing can leave them.
    std::vector<std::vector<int>> hull_slots = material_slots;
    std::vector<char> hull(last - first);
    for (int i = first; i < last; ++i) hull[i - first] = is_collision_name(scene.objects[i].name);
    // The slot a face goes to, with its material and sub-material.
    auto slot_of = [&](int i, const SceneFace& face, const SceneMaterial*& m, int& sub) -> int& {
        const SceneObject& o = scene.objects[i];
        m = face_material(scene, o, face, &sub);
        if (!m) return own_slots[i - first];
        return (hull[i - first] ? hull_slots : material_slots)[o.material_ref][sub < 0 ? 0 : sub];
    };

    // Pass 1: the slot of every face, and the size of every slot; the
    // hulls' objects last, so that their slots are.
    std::vector<int> order;
    for (int hulls = 0; hulls < 2; ++hulls)
        for (int i = first; i < last; ++i)
            if (hull[i - first] == hulls) order.push_back(i);
    for (int i : order) {
        const SceneObject& o = scene.objects[i];
        for (size_t f = 0; f < o.faces.size(); ++f) {
            const SceneMaterial* m = nullptr;
            int sub = -1;
            int& slot = slot_of(i, o.faces[f], m, sub);
            if (slot < 0) {
                slot = new_slot(mesh_slot(o, static_cast<int>(i), m, sub));
                mesh.slots[slot].collision = hull[i - first];
            }
            mesh.slots[slot].count += 3;
            if (f < o.cfaces.size()) mesh.slots[slot].vertex_colours = true;
        }
        if (!hull[i - first])
            for (const SceneVec3& p : o.vertices) mesh.bounds.add(p);
    }
    size_t total = 0;
    for (MeshSlot& s : mesh.slots) {
        s.first = total;
        total += s.count;
    }
    bool any_colours = false;
    for (const MeshSlot& s : mesh.slots) any_colours = any_colours || s.vertex_colours;
    assert(total < UINT32_MAX && "mesh_size_problem keeps the corners within 32 bits");

    // Pass 2: where each face's corners go, at its slot's next place, in
    // order; and the runs of each object's corners in each slot.
    std::vector<size_t> next(mesh.slots.size());
    for (size_t s = 0; s < mesh.slots.size(); ++s) next[s] = mesh.slots[s].first;
    std::vector<std::vector<MeshRun>> slot_runs(mesh.slots.size());
    std::vector<std::vector<uint32_t>> face_at(last - first);
    for (int i = first; i < last; ++i) {
        const SceneObject& o = scene.objects[i];
        std::vector<uint32_t>& at = face_at[i - first];
        at.reserve(o.faces.size());
        for (size_t f = 0; f < o.faces.size(); ++f) {
            const SceneMaterial* m = nullptr;
            int sub = -1;
            const int slot = slot_of(i, o.faces[f], m, sub);
            std::vector<MeshRun>& runs = slot_runs[slot];
            if (runs.empty() || runs.back().object != i) runs.push_back(MeshRun{next[slot], 0, i});
            runs.back().count += 3;
            at.push_back(static_cast<uint32_t>(next[slot]));
            next[slot] += 3;
        }
    }

    // Pass 3: the normals, first and alone, so that the memory they take on
    // the way is given back before the other arrays take theirs.
    mesh.normals.resize(3 * total);
    for (int i = first; i < last; ++i) {
        const std::vector<uint32_t>& at = face_at[i - first];
        const SceneObject& o = scene.objects[i];
        auto put = [&](size_t f, int k, const SceneVec3& n) {
            float* nor = &mesh.normals[3 * (at[f] + static_cast<size_t>(k))];
            nor[0] = n.x, nor[1] = n.y, nor[2] = n.z;
        };
        if (uses_written_normals(o, choices.normals)) {
            for (size_t f = 0; f < o.faces.size(); ++f)
                for (int k = 0; k < 3; ++k) put(f, k, o.normals[3 * f + k]);
        } else {
            each_corner_normal(o, choices.zero, put);
        }
    }

    // Pass 4: every corner's position, texture coordinate and colour, face
    // ranges side by side.
    if (corner_vertices)
        corner_vertices->assign(total, 0);
    else
        mesh.positions.resize(3 * total);
    mesh.texcoords.resize(2 * total);
    if (any_colours) mesh.colours.resize(4 * total);
    for (int i = first; i < last; ++i)
        for (const SceneChannel& c : scene.objects[i].channels)
            if (std::find(mesh.channels.begin(), mesh.channels.end(), c.number) == mesh.channels.end())
                mesh.channels.push_back(c.number);
    std::sort(mesh.channels.begin(), mesh.channels.end());
    mesh.channel_texcoords.assign(mesh.channels.size(), std::vector<float>(2 * total, 0.0f));
    for (int i = first; i < last; ++i) {
        const SceneObject& o = scene.objects[i];
        const std::vector<uint32_t>& face_first = face_at[i - first];
        const Ranges ranges{o.faces.size(), mesh_chunk_faces()};
        for_each_parallel(ranges.count(), [&](size_t r) {
            for (size_t f = ranges.begin(r); f < ranges.end(r); ++f) {
                const SceneFace& face = o.faces[f];
                const SceneMaterial* m = face_material(scene, o, face);
                const bool mapped = f < o.tfaces.size();
                const bool coloured = any_colours && f < o.cfaces.size();
                for (int k = 0; k < 3; ++k) {
                    const size_t at = face_first[f] + static_cast<size_t>(k);
                    if (corner_vertices) {
                        (*corner_vertices)[at] = static_cast<uint32_t>(face.v[k]);
                    } else {
                        const SceneVec3& p = o.vertices[face.v[k]];
                        float* pos = &mesh.positions[3 * at];
                        pos[0] = p.x, pos[1] = p.y, pos[2] = p.z;
                    }
                    SceneVec2 uv{0.0f, 0.0f};
                    if (mapped) {
                        uv = o.tvertices[o.tfaces[f][k]];
                        if (m) uv = map_uv(*m, uv);
                    }
                    // v = 0 is the image's bottom row in the modelling tools; OpenGL
                    // has the first row uploaded, the image's top, at t = 0.
                    mesh.texcoords[2 * at] = uv.u;
                    mesh.texcoords[2 * at + 1] = 1.0f - uv.v;
                    if (coloured) {
                        const SceneVec3& c = o.cvertices[o.cfaces[f][k]];
                        float* rgba = &mesh.colours[4 * at];
                        rgba[0] = c.x, rgba[1] = c.y, rgba[2] = c.z, rgba[3] = 1.0f;
                    }
                    // Other channels as written: a lightmap's layout has no
                    // material transform of its own here.
                    for (const SceneChannel& c : o.channels) {
                        if (f >= c.tfaces.size()) continue;
                        const size_t slot = static_cast<size_t>(
                            std::find(mesh.channels.begin(), mesh.channels.end(), c.number) - mesh.channels.begin());
                        const SceneVec2& t = c.tvertices[c.tfaces[f][k]];
                        mesh.channel_texcoords[slot][2 * at] = t.u;
                        mesh.channel_texcoords[slot][2 * at + 1] = 1.0f - t.v;
                    }
                }
            }
        });
    }
    for (const std::vector<MeshRun>& runs : slot_runs) mesh.runs.insert(mesh.runs.end(), runs.begin(), runs.end());
    for (MeshRun& run : mesh.runs) {
        run.vertex_first = run.first;
        run.vertex_count = run.count;
    }

    // Pass 5: each frame of the objects with mesh frames, corner by corner
    // along their runs, as the corners at rest are.
    // Each morphing object's runs, and what each of their corners is in its
    // object (3 * face + corner), found once for all of them.
    std::vector<std::vector<size_t>> morph_runs(last - first);
    std::vector<uint32_t> face_of;
    for (int i = first; i < last; ++i) {
        const SceneObject& o = scene.objects[i];
        if (o.frames.empty()) continue;
        if (face_of.empty()) face_of.assign(total, UINT32_MAX);
        const std::vector<uint32_t>& at = face_at[i - first];
        for (size_t f = 0; f < o.faces.size(); ++f)
            for (uint32_t k = 0; k < 3; ++k) face_of[at[f] + k] = static_cast<uint32_t>(3 * f + k);
    }
    if (!face_of.empty())
        for (size_t r = 0; r < mesh.runs.size(); ++r)
            if (!scene.objects[mesh.runs[r].object].frames.empty()) morph_runs[mesh.runs[r].object - first].push_back(r);
    for (int i = first; i < last; ++i) {
        const SceneObject& o = scene.objects[i];
        if (o.frames.empty()) continue;
        MeshMorph morph;
        morph.object = i;
        morph.runs = morph_runs[i - first];
        std::vector<size_t> corners;  // along the runs: 3 * face + corner
        for (const size_t r : morph.runs)
            for (size_t c = mesh.runs[r].first; c < mesh.runs[r].first + mesh.runs[r].count; ++c)
                corners.push_back(face_of[c]);
        const bool written = uses_written_normals(o, choices.normals);
        SceneObject shape;  // the object's faces at a frame's vertices
        shape.faces = o.faces;
        for (const SceneMeshFrame& frame : o.frames) {
            shape.vertices = frame.vertices;
            const std::vector<SceneVec3> normals =
                written && frame.normals.size() == 3 * o.faces.size() ? frame.normals : corner_normals(shape, choices.zero);
            std::vector<float> p(3 * corners.size()), n(3 * corners.size());
            for (size_t c = 0; c < corners.size(); ++c) {
                const SceneVec3& v = frame.vertices[o.faces[corners[c] / 3].v[corners[c] % 3]];
                const SceneVec3& w = normals[corners[c]];
                p[3 * c] = v.x, p[3 * c + 1] = v.y, p[3 * c + 2] = v.z;
                n[3 * c] = w.x, n[3 * c + 1] = w.y, n[3 * c + 2] = w.z;
            }
            morph.ticks.push_back(frame.tick);
            morph.positions.push_back(std::move(p));
            morph.normals.push_back(std::move(n));
        }
        mesh.morphs.push_back(std::move(morph));
    }
    return mesh;
}

// Two corners' values but their positions, bit for bit.
inline bool alike(const SceneMesh& mesh, bool coloured, size_t a, size_t b) {
    if (std::memcmp(&mesh.normals[3 * a], &mesh.normals[3 * b], 3 * sizeof(float)) != 0 ||
        std::memcmp(&mesh.texcoords[2 * a], &mesh.texcoords[2 * b], 2 * sizeof(float)) != 0 ||
        (coloured && std::memcmp(&mesh.colours[4 * a], &mesh.colours[4 * b], 4 * sizeof(float)) != 0))
        return false;
    for (const std::vector<float>& t : mesh.channel_texcoords)
        if (std::memcmp(&t[2 * a], &t[2 * b], 2 * sizeof(float)) != 0) return false;
    return true;
}

template <size_t N>
std::vector<float> gathered(const std::vector<float>& values, const std::vector<uint32_t>& from) {
    std::vector<float> out(N * from.size());
    const Ranges ranges{from.size(), 65536};
    for_each_parallel(ranges.count(), [&](size_t r) {
        for (size_t v = ranges.begin(r); v < ranges.end(r); ++v)
            std::memcpy(&out[N * v], &values[N * static_cast<size_t>(from[v])], N * sizeof(float));
    });
    return out;
}

// Makes the corners of a run that name one vertex number of its object
// (corner_vertices, as build_mesh gives them) and whose normal, texture
// coordinate and colour are alike, bit for bit, one mesh vertex, its
// position that of the object's vertex. A run's vertices stay together, so
// that an object moves on its own.
// The corners of a morphing object (`morphing`, by object) stay a vertex
// each: corners alike at rest may part in a frame, and a frame's arrays
// follow the corners.
void index_corners(const std::vector<std::vector<SceneVec3>>& object_vertices, const std::vector<char>& morphing,
                   SceneMesh& mesh, std::vector<uint32_t> corner_vertices) {
    const bool coloured = !mesh.colours.empty();
    // The welder's place is the vertex number; a vertex is known by its
    // first corner, whose values alike compares. Their hash is wanted only
    // where a number gathers many vertices.
    auto hash = [&mesh, coloured](size_t c) {
        uint32_t words[9];
        std::memcpy(words, &mesh.normals[3 * c], 3 * sizeof(float));
        std::memcpy(words + 3, &mesh.texcoords[2 * c], 2 * sizeof(float));
        if (coloured) std::memcpy(words + 5, &mesh.colours[4 * c], 4 * sizeof(float));
        return weld_hash(words, coloured ? 9 : 5, 0);
    };
    std::vector<uint32_t>& index = corner_vertices;  // each number becomes its corner's mesh vertex
    std::vector<uint32_t> first;                     // each mesh vertex's first corner
    std::vector<float> positions;
    {
        Welder welder(0);
        const std::vector<uint32_t>& made_from = welder.first_corners();
        for (MeshRun& run : mesh.runs) {
            const std::vector<SceneVec3>& vertices = object_vertices[run.object];
            const size_t start = welder.size();
            welder.restart(vertices.size());
            const bool alone = morphing[run.object];
            for (size_t c = run.first; c < run.first + run.count; ++c) {
                const uint32_t number = index[c];
                const size_t made = welder.size();
                const uint32_t v = welder.weld(
                    number, static_cast<uint32_t>(c),
                    [&](uint32_t u) { return !alone && alike(mesh, coloured, made_from[u], c); },
                    [&] { return hash(c); }, [&](uint32_t u) { return hash(made_from[u]); });
                if (v == made) {
                    const SceneVec3& p = vertices[number];
                    positions.insert(positions.end(), {p.x, p.y, p.z});
                }
                index[c] = v;
            }
            run.vertex_first = start;
            run.vertex_count = welder.size() - start;
        }
        first = welder.take_first_corners();
    }
    const size_t n = index.size();
    if (8 * first.size() > 7 * n) {
        // Little shared (a faceted model): indices would cost more than they
        // save. The corners keep their own values, their positions filled in.
        mesh.positions.assign(3 * n, 0.0f);
        const Ranges ranges{n, 65536};
        for_each_parallel(ranges.count(), [&](size_t r) {
            for (size_t c = ranges.begin(r); c < ranges.end(r); ++c)
                std::memcpy(&mesh.positions[3 * c], &positions[3 * static_cast<size_t>(index[c])], 3 * sizeof(float));
        });
        for (MeshRun& run : mesh.runs) {
            run.vertex_first = run.first;
            run.vertex_count = run.count;
        }
        return;
    }
    mesh.positions = std::move(positions);
    mesh.normals = gathered<3>(mesh.normals, first);
    mesh.texcoords = gathered<2>(mesh.texcoords, first);
    if (coloured) mesh.colours = gathered<4>(mesh.colours, first);
    for (std::vector<float>& t : mesh.channel_texcoords) t = gathered<2>(t, first);
    mesh.indices.swap(index);
}

}  // namespace

SceneMesh build_scene_mesh(const Scene& scene, int only_object, const MeshChoices& choices) {
    return build_mesh(scene, only_object, nullptr, choices);
}

SceneMesh build_drawn_mesh(Scene& scene, int only_object, const MeshChoices& choices) {
    std::vector<uint32_t> corner_vertices;
    SceneMesh mesh = build_mesh(scene, only_object, &corner_vertices, choices);
    // What the welding needs of the scene is each object's vertices.
    std::vector<std::vector<SceneVec3>> vertices;
    std::vector<char> morphing;
    for (SceneObject& o : scene.objects) {
        vertices.push_back(std::move(o.vertices));
        morphing.push_back(!o.frames.empty());
    }
    release_geometry(scene);
    index_corners(vertices, morphing, mesh, std::move(corner_vertices));
    return mesh;
}
