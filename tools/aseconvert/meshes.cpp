// One object's indexed primitives. The plain welding looks for each corner
// among the vertices already made at its position, comparing normals; the
// fast one groups the corners before their normals are known (the smoothing
// decides them), so that it runs beside the normal pass, then checks the
// groups against the normals and merges those alike. The vertices are made
// last, from their first corners, in ranges side by side.
#include "meshes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>

#include "animation.h"
#include "parallel.h"
#include "weld.h"

float to_linear(float c) {
    c = std::min(1.0f, std::max(0.0f, c));
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

namespace {

uint32_t bits_of(float f) {
    f += 0.0f;  // -0 becomes 0
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float float_of(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// A corner's texture coordinate and colour, as bits: the key it is welded
// by, with its normal. The coordinate is OpenGL's t (0 at the image's top
// row), which is glTF's v.
void corner_key(const SceneObject& o, const ObjectMesh& mesh, size_t f, int k, bool texcoords, uint32_t key[6]) {
    const int s = mesh.face_slot[f];
    const MeshSlot& slot = mesh.slots[s];
    SceneVec2 uv{0.0f, 0.0f};
    if (texcoords && f < o.tfaces.size()) {
        uv = o.tvertices[o.tfaces[f][k]];
        if (mesh.slot_material[s]) uv = map_uv(*mesh.slot_material[s], uv);
    }
    SceneVec3 colour{0.0f, 0.0f, 0.0f};
    if (slot.vertex_colours) {
        // A corner without a colour of its own shows the texture, or the diffuse colour.
        colour = f < o.cfaces.size()   ? o.cvertices[o.cfaces[f][k]]
                 : slot.bitmap.empty() ? SceneVec3{slot.colour[0], slot.colour[1], slot.colour[2]}
                                       : SceneVec3{1.0f, 1.0f, 1.0f};
    }
    const float values[5] = {uv.u, 1.0f - uv.v, colour.x, colour.y, colour.z};
    for (int c = 0; c < 5; ++c) key[c] = bits_of(values[c]);
    key[5] = mesh.channel_key.empty() ? 0 : mesh.channel_key[3 * f + k];
}

// A corner's coordinate in mapping channel c (an index into o.channels),
// as glTF's TEXCOORD_n has it: (0, 0) where the channel has no face.
SceneVec2 channel_uv(const SceneObject& o, size_t c, size_t f, int k) {
    const SceneChannel& ch = o.channels[c];
    if (f >= ch.tfaces.size()) return SceneVec2{0.0f, 1.0f};
    const SceneVec2 uv = ch.tvertices[ch.tfaces[f][k]];
    return SceneVec2{uv.u, 1.0f - uv.v};
}

// Runs fn(begin, end) over [0, n) in `threads` ranges side by side, each of
// 4096 items at least.
template <class F>
void in_ranges(size_t n, unsigned threads, F fn) {
    const size_t ranges = std::max<size_t>(1, std::min<size_t>(threads, n / 4096));
    for_each_parallel(ranges, threads, [&](size_t r) { fn(n * r / ranges, n * (r + 1) / ranges); });
}

// A normal of the viewer's axes in the frame tm places the object in (file
// axes): by the transposed transform, the inverse's inverse transpose; unit
// length (straight up when it has none).
void local_normal(const Mat4& tm, const SceneVec3& n, float out[3]) {
    const double fn[3] = {n.x, -n.z, n.y};
    double ln[3], len = 0;
    for (int r = 0; r < 3; ++r) {
        ln[r] = tm.at(0, r) * fn[0] + tm.at(1, r) * fn[1] + tm.at(2, r) * fn[2];
        len += ln[r] * ln[r];
    }
    len = std::sqrt(len);
    for (double& c : ln) c = len > 0 ? c / len : 0;
    if (!(len > 0)) ln[2] = 1;
    for (int r = 0; r < 3; ++r) out[r] = static_cast<float>(ln[r]);
}

// Each slot's vertices, each from its first corner (3 * face + corner).
void make_vertices(const Scene& scene, int object, ObjectMesh& mesh,
                   const std::vector<std::vector<uint32_t>>& first_corners, unsigned threads) {
    const SceneObject& o = scene.objects[object];
    // From the viewer's axes to the object's own frame: the file's axes,
    // then the inverse of the frame.
    const Mat4& tm = mesh.frame;
    const Mat4 to_local = affine_inverse(tm);
    mesh.vertices.assign(mesh.slots.size(), Vertices());
    for (size_t s = 0; s < mesh.slots.size(); ++s) {
        const std::vector<uint32_t>& corners = first_corners[s];
        const size_t n = corners.size();
        const bool texcoords = mesh.with_texcoords[s], colours = mesh.slots[s].vertex_colours;
        Vertices& v = mesh.vertices[s];
        v.positions.resize(3 * n);
        v.normals.resize(3 * n);
        if (texcoords) v.texcoords.resize(2 * n);
        if (colours) v.colours.resize(3 * n);
        v.channel_texcoords.assign(o.channels.size(), std::vector<float>(2 * n));
        in_ranges(n, threads, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                const size_t f = corners[i] / 3;
                const int k = static_cast<int>(corners[i] % 3);
                // Viewer (x, y, z) is file (x, -z, y).
                const SceneVec3& p = o.vertices[o.faces[f].v[k]];
                const SceneVec3 local = transform_point(to_local, SceneVec3{p.x, -p.z, p.y});
                v.positions[3 * i] = local.x;
                v.positions[3 * i + 1] = local.y;
                v.positions[3 * i + 2] = local.z;
                local_normal(tm, mesh.normals[corners[i]], &v.normals[3 * i]);
                for (size_t c = 0; c < o.channels.size(); ++c) {
                    const SceneVec2 uv = channel_uv(o, c, f, k);
                    v.channel_texcoords[c][2 * i] = uv.u;
                    v.channel_texcoords[c][2 * i + 1] = uv.v;
                }
                if (texcoords || colours) {
                    uint32_t key[6];
                    corner_key(o, mesh, f, k, texcoords, key);
                    if (texcoords) {
                        v.texcoords[2 * i] = float_of(key[0]);
                        v.texcoords[2 * i + 1] = float_of(key[1]);
                    }
                    if (colours)
                        for (int c = 0; c < 3; ++c) v.colours[3 * i + c] = to_linear(float_of(key[2 + c]));
                }
            }
        });
    }
}

void normal_key(const SceneVec3& n, uint32_t key[3]) {
    key[0] = bits_of(n.x);
    key[1] = bits_of(n.y);
    key[2] = bits_of(n.z);
}

// The vertices made, each the first of its key at its position, numbered
// in its slot.
class Welding {
public:
    // Room for `room` vertices: the list seldom grows, copying and touching new memory.
    Welding(const ObjectMesh& mesh, size_t positions, size_t room)
        : first_corners(mesh.slots.size()), welder_(positions, room) {
        made_.reserve(room);
    }

    // The index in its slot of the vertex with this key at this position,
    // made from `corner` if there is none yet.
    uint32_t vertex(int position, int slot, const uint32_t key[9], uint32_t corner) {
        const uint32_t place = static_cast<uint32_t>(position);
        const uint32_t found = welder_.find(
            place, [&](uint32_t v) { return made_[v].slot == slot && std::equal(key, key + 9, made_[v].key); },
            [&] { return weld_hash(key, 9, slot); });
        if (found != Welder::kNone) return made_[found].index;
        Made m;
        std::copy(key, key + 9, m.key);
        m.slot = slot;
        m.index = static_cast<uint32_t>(first_corners[slot].size());
        first_corners[slot].push_back(corner);
        made_.push_back(m);
        welder_.add(place, corner, [this](uint32_t v) { return weld_hash(made_[v].key, 9, made_[v].slot); });
        return m.index;
    }

    std::vector<std::vector<uint32_t>> first_corners;  // per slot, per vertex: 3 * face + corner

private:
    struct Made {
        uint32_t key[9];  // the normal's bits, then the corner key
        int slot;
        uint32_t index;  // in its slot's vertices
    };
    std::vector<Made> made_;  // as the welder numbers them
    Welder welder_;
};

void size_indices(ObjectMesh& mesh) {
    mesh.indices.resize(mesh.slots.size());
    for (size_t s = 0; s < mesh.slots.size(); ++s) mesh.indices[s].resize(mesh.slots[s].count);
}

// An object with mesh frames: each corner a vertex of its own, in its
// slot's order, since corners alike at rest may part in a frame.
void keep_corners(const Scene& scene, int object, ObjectMesh& mesh, unsigned threads) {
    const SceneObject& o = scene.objects[object];
    size_indices(mesh);
    mesh.first_corners.assign(mesh.slots.size(), {});
    for (size_t s = 0; s < mesh.slots.size(); ++s) mesh.first_corners[s].resize(mesh.slots[s].count);
    for (size_t f = 0; f < o.faces.size(); ++f)
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t at = mesh.first_corner[f] + k;
            mesh.indices[mesh.face_slot[f]][at] = at;
            mesh.first_corners[mesh.face_slot[f]][at] = static_cast<uint32_t>(3 * f + k);
        }
    std::vector<CornerGroup>().swap(mesh.groups);
    make_vertices(scene, object, mesh, mesh.first_corners, threads);
}

}  // namespace

void find_slots(const Scene& scene, int object, ObjectMesh& mesh) {
    const SceneObject& o = scene.objects[object];
    mesh.frame = node_tm(scene.transforms[o.transform]);
    mesh.face_slot.resize(o.faces.size());
    mesh.first_corner.resize(o.faces.size());
    std::vector<int> by_submaterial;  // 0 for a material without sub-materials
    if (o.material_ref >= 0 && o.material_ref < static_cast<int>(scene.materials.size()))
        by_submaterial.assign(std::max<size_t>(1, scene.materials[o.material_ref].submaterials.size()), -1);
    int own = -1;  // without a material: the object's wireframe colour
    for (size_t f = 0; f < o.faces.size(); ++f) {
        int sub = -1;
        const SceneMaterial* m = face_material(scene, o, o.faces[f], &sub);
        int& slot = m ? by_submaterial[sub < 0 ? 0 : sub] : own;
        if (slot < 0) {
            slot = static_cast<int>(mesh.slots.size());
            mesh.slots.push_back(mesh_slot(o, object, m, sub));
            mesh.slot_material.push_back(m);
        }
        mesh.face_slot[f] = slot;
        mesh.first_corner[f] = static_cast<uint32_t>(mesh.slots[slot].count);
        mesh.slots[slot].count += 3;
        if (f < o.cfaces.size()) mesh.slots[slot].vertex_colours = true;
    }
    // The other channels' coordinates, numbered: what the welding compares of them.
    mesh.channel_key.clear();
    if (o.channels.empty()) return;
    mesh.channel_key.resize(3 * o.faces.size());
    std::map<std::vector<uint32_t>, uint32_t> numbers;
    std::vector<uint32_t> bits(2 * o.channels.size());
    for (size_t f = 0; f < o.faces.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            for (size_t c = 0; c < o.channels.size(); ++c) {
                const SceneVec2 uv = channel_uv(o, c, f, k);
                bits[2 * c] = bits_of(uv.u);
                bits[2 * c + 1] = bits_of(uv.v);
            }
            mesh.channel_key[3 * f + k] =
                numbers.emplace(bits, static_cast<uint32_t>(numbers.size())).first->second;
        }
}

void morph_targets(const Scene& scene, int object, ObjectMesh& mesh) {
    const SceneObject& o = scene.objects[object];
    mesh.targets.assign(mesh.slots.size(), {});
    if (o.frames.empty() || mesh.first_corners.size() != mesh.slots.size()) return;
    const Mat4 to_local = affine_inverse(mesh.frame);
    const bool written = uses_written_normals(o, mesh.normals_from);
    SceneObject shape;  // the faces at a frame's vertices, for its normals
    shape.faces = o.faces;
    for (const SceneMeshFrame& frame : o.frames) {
        shape.vertices = frame.vertices;
        const std::vector<SceneVec3> normals =
            written && frame.normals.size() == 3 * o.faces.size() ? frame.normals : corner_normals(shape, mesh.zero);
        for (size_t s = 0; s < mesh.slots.size(); ++s) {
            const std::vector<uint32_t>& corners = mesh.first_corners[s];
            const Vertices& rest = mesh.vertices[s];
            Vertices moved;
            moved.positions.resize(3 * corners.size());
            moved.normals.resize(3 * corners.size());
            for (size_t i = 0; i < corners.size(); ++i) {
                const SceneVec3& p = frame.vertices[o.faces[corners[i] / 3].v[corners[i] % 3]];
                const SceneVec3 local = transform_point(to_local, SceneVec3{p.x, -p.z, p.y});
                const float at[3] = {local.x, local.y, local.z};
                float n[3];
                local_normal(mesh.frame, normals[corners[i]], n);
                for (int r = 0; r < 3; ++r) {
                    moved.positions[3 * i + r] = at[r] - rest.positions[3 * i + r];
                    moved.normals[3 * i + r] = n[r] - rest.normals[3 * i + r];
                }
            }
            mesh.targets[s].push_back(std::move(moved));
        }
    }
}

void find_normals(const Scene& scene, int object, ObjectMesh& mesh) {
    mesh.normals = drawn_normals(scene.objects[object], MeshChoices{mesh.normals_from, mesh.zero});
}

void group_corners(const Scene& scene, int object, ObjectMesh& mesh) {
    const SceneObject& o = scene.objects[object];
    mesh.position = position_ids(o);
    size_indices(mesh);
    mesh.groups.clear();
    const size_t room = o.faces.size() / 2 + o.faces.size() / 8;
    mesh.groups.reserve(room);
    // The groups are welded as vertices are: at their positions, by their keys.
    Welder made(o.vertices.size(), room);
    // A group's key, its smoothing with it.
    auto hash_of_group = [](const CornerGroup& g) {
        const uint32_t words[8] = {g.key[0], g.key[1], g.key[2], g.key[3], g.key[4], g.key[5], uint32_t(g.smoothing),
                                   uint32_t(g.smoothing >> 32)};
        return weld_hash(words, 8, g.slot);
    };
    for (size_t f = 0; f < o.faces.size(); ++f) {
        const SceneFace& face = o.faces[f];
        const int s = mesh.face_slot[f];
        uint32_t* indices = &mesh.indices[s][mesh.first_corner[f]];
        // Corners in the same groups at a position share their normal, but
        // where the faces around it cancel out (weld checks); a face in no
        // group has a normal of its own, unless no group is one more group.
        const uint64_t none = mesh.zero == ZeroSmoothing::group ? 0 : f;
        const uint64_t smoothing = face.smoothing != 0 ? face.smoothing : (uint64_t(1) << 32) + none;
        for (int k = 0; k < 3; ++k) {
            CornerGroup g;
            // The texture coordinate whether or not it is written: weld merges
            // the groups it alone tells apart where it is not.
            corner_key(o, mesh, f, k, true, g.key);
            g.smoothing = smoothing;
            g.slot = s;
            const uint32_t at = static_cast<uint32_t>(mesh.position[face.v[k]]);
            uint32_t found = made.find(
                at,
                [&](uint32_t i) {
                    const CornerGroup& h = mesh.groups[i];
                    return h.slot == s && h.smoothing == smoothing && std::equal(h.key, h.key + 6, g.key);
                },
                [&] { return hash_of_group(g); });
            if (found == Welder::kNone) {
                g.corner = static_cast<uint32_t>(3 * f + k);
                mesh.groups.push_back(g);
                found = made.add(at, g.corner, [&](uint32_t i) { return hash_of_group(mesh.groups[i]); });
            }
            indices[k] = found;
        }
    }
}

void weld(const Scene& scene, int object, ObjectMesh& mesh, unsigned threads) {
    const SceneObject& o = scene.objects[object];
    if (!o.frames.empty()) {
        keep_corners(scene, object, mesh, threads);
        return;
    }
    // Every corner of a group has its first corner's normal, or the groups
    // do not hold and the corners are welded one by one.
    std::atomic<bool> hold{true};
    in_ranges(o.faces.size(), threads, [&](size_t begin, size_t end) {
        bool ok = true;
        for (size_t f = begin; f < end && ok; ++f) {
            const uint32_t* indices = &mesh.indices[mesh.face_slot[f]][mesh.first_corner[f]];
            for (int k = 0; k < 3; ++k) {
                uint32_t a[3], b[3];
                normal_key(mesh.normals[3 * f + k], a);
                normal_key(mesh.normals[mesh.groups[indices[k]].corner], b);
                ok = ok && std::equal(a, a + 3, b);
            }
        }
        if (!ok) hold = false;
    });
    if (!hold) {
        weld_exact(scene, object, mesh, threads);
        return;
    }
    // A group alike in all that is written to one made before at its
    // position is that one's vertex: flat faces in one plane, smoothing
    // groups that sum the same faces, texture coordinates not written.
    std::vector<uint32_t> vertex_of(mesh.groups.size());
    Welding welding(mesh, o.vertices.size(), mesh.groups.size());
    for (size_t i = 0; i < mesh.groups.size(); ++i) {
        const CornerGroup& g = mesh.groups[i];
        uint32_t key[9];
        normal_key(mesh.normals[g.corner], key);
        std::copy(g.key, g.key + 6, key + 3);
        if (!mesh.with_texcoords[g.slot]) key[3] = bits_of(0.0f), key[4] = bits_of(1.0f);
        vertex_of[i] = welding.vertex(mesh.position[o.faces[g.corner / 3].v[g.corner % 3]], g.slot, key, g.corner);
    }
    for (std::vector<uint32_t>& indices : mesh.indices)
        in_ranges(indices.size(), threads, [&](size_t begin, size_t end) {
            for (size_t c = begin; c < end; ++c) indices[c] = vertex_of[indices[c]];
        });
    std::vector<CornerGroup>().swap(mesh.groups);
    make_vertices(scene, object, mesh, welding.first_corners, threads);
}

void weld_exact(const Scene& scene, int object, ObjectMesh& mesh, unsigned threads) {
    const SceneObject& o = scene.objects[object];
    if (!o.frames.empty()) {
        keep_corners(scene, object, mesh, threads);
        return;
    }
    if (mesh.position.empty()) mesh.position = position_ids(o);
    size_indices(mesh);
    // About a vertex every two faces, as a smooth mesh has, seams and all.
    Welding welding(mesh, o.vertices.size(), o.faces.size() / 2 + o.faces.size() / 8);
    for (size_t f = 0; f < o.faces.size(); ++f) {
        const int s = mesh.face_slot[f];
        uint32_t* indices = &mesh.indices[s][mesh.first_corner[f]];
        for (int k = 0; k < 3; ++k) {
            uint32_t key[9];
            normal_key(mesh.normals[3 * f + k], key);
            corner_key(o, mesh, f, k, mesh.with_texcoords[s], key + 3);
            indices[k] = welding.vertex(mesh.position[o.faces[f].v[k]], s, key, static_cast<uint32_t>(3 * f + k));
        }
    }
    std::vector<CornerGroup>().swap(mesh.groups);
    make_vertices(scene, object, mesh, welding.first_corners, threads);
}

std::vector<float> tangents(const Vertices& v, const std::vector<uint32_t>& indices) {
    const size_t n = v.count();
    std::vector<double> along(3 * n, 0.0), up(3 * n, 0.0);
    auto at = [](const std::vector<float>& a, size_t i, int k) { return static_cast<double>(a[3 * i + k]); };
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        double e1[3], e2[3];
        for (int k = 0; k < 3; ++k) e1[k] = at(v.positions, b, k) - at(v.positions, a, k);
        for (int k = 0; k < 3; ++k) e2[k] = at(v.positions, c, k) - at(v.positions, a, k);
        const double du1 = v.texcoords[2 * b] - v.texcoords[2 * a], dv1 = v.texcoords[2 * b + 1] - v.texcoords[2 * a + 1];
        const double du2 = v.texcoords[2 * c] - v.texcoords[2 * a], dv2 = v.texcoords[2 * c + 1] - v.texcoords[2 * a + 1];
        const double det = du1 * dv2 - du2 * dv1;
        if (det == 0.0 || !std::isfinite(det)) continue;
        // dP = T du + B dv; the image's up is -v (glTF's v runs down the image).
        double tu[3], tv[3];
        for (int k = 0; k < 3; ++k) {
            tu[k] = (e1[k] * dv2 - e2[k] * dv1) / det;
            tv[k] = -(e2[k] * du1 - e1[k] * du2) / det;
        }
        // Each face counts by its area: the length of e1 x e2.
        const double cx = e1[1] * e2[2] - e1[2] * e2[1], cy = e1[2] * e2[0] - e1[0] * e2[2],
                     cz = e1[0] * e2[1] - e1[1] * e2[0];
        const double area = std::sqrt(cx * cx + cy * cy + cz * cz);
        const double lu = std::sqrt(tu[0] * tu[0] + tu[1] * tu[1] + tu[2] * tu[2]),
                     lv = std::sqrt(tv[0] * tv[0] + tv[1] * tv[1] + tv[2] * tv[2]);
        if (!(lu > 0.0) || !(lv > 0.0) || !std::isfinite(area)) continue;
        for (uint32_t i : {a, b, c})
            for (int k = 0; k < 3; ++k) {
                along[3 * i + k] += area * tu[k] / lu;
                up[3 * i + k] += area * tv[k] / lv;
            }
    }
    std::vector<float> out(4 * n);
    for (size_t i = 0; i < n; ++i) {
        const double nx = at(v.normals, i, 0), ny = at(v.normals, i, 1), nz = at(v.normals, i, 2);
        double t[3] = {along[3 * i], along[3 * i + 1], along[3 * i + 2]};
        // Square to the normal; where no face gives a direction, any that is.
        double d = t[0] * nx + t[1] * ny + t[2] * nz;
        for (int k = 0; k < 3; ++k) t[k] -= d * (k == 0 ? nx : k == 1 ? ny : nz);
        double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        if (!(length > 1e-12)) {
            // The axis least along the normal, made square to it.
            const double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
            const double e[3] = {ax <= ay && ax <= az ? 1.0 : 0.0, ay < ax && ay <= az ? 1.0 : 0.0,
                                 az < ax && az < ay ? 1.0 : 0.0};
            d = e[0] * nx + e[1] * ny + e[2] * nz;
            t[0] = e[0] - d * nx, t[1] = e[1] - d * ny, t[2] = e[2] - d * nz;
            length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        }
        for (int k = 0; k < 3; ++k) out[4 * i + k] = static_cast<float>(t[k] / length);
        // The bitangent glTF makes, normal x tangent, points up the image or down it.
        const double bx = ny * t[2] - nz * t[1], by = nz * t[0] - nx * t[2], bz = nx * t[1] - ny * t[0];
        const double side = bx * up[3 * i] + by * up[3 * i + 1] + bz * up[3 * i + 2];
        out[4 * i + 3] = side < 0.0 ? -1.0f : 1.0f;
    }
    return out;
}
