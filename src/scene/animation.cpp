// Pose evaluation: a cursor per track, so that playing forwards touches each
// key once; quaternions for the turns, 4 x 4 transforms for the rest.
#include "animation.h"

#include <algorithm>
#include <cmath>

namespace {

Mat4 translation(const SceneVec3& p) {
    Mat4 m;
    m.at(0, 3) = p.x, m.at(1, 3) = p.y, m.at(2, 3) = p.z;
    return m;
}

Mat4 scaling(const SceneVec3& s) {
    Mat4 m;
    m.at(0, 0) = s.x, m.at(1, 1) = s.y, m.at(2, 2) = s.z;
    return m;
}

Quat from_matrix(const Mat4& r) {
    Quat q;
    const double trace = r.at(0, 0) + r.at(1, 1) + r.at(2, 2);
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0) * 2;
        q.w = 0.25 * s;
        q.x = (r.at(2, 1) - r.at(1, 2)) / s;
        q.y = (r.at(0, 2) - r.at(2, 0)) / s;
        q.z = (r.at(1, 0) - r.at(0, 1)) / s;
    } else if (r.at(0, 0) > r.at(1, 1) && r.at(0, 0) > r.at(2, 2)) {
        const double s = std::sqrt(1.0 + r.at(0, 0) - r.at(1, 1) - r.at(2, 2)) * 2;
        q.w = (r.at(2, 1) - r.at(1, 2)) / s;
        q.x = 0.25 * s;
        q.y = (r.at(0, 1) + r.at(1, 0)) / s;
        q.z = (r.at(0, 2) + r.at(2, 0)) / s;
    } else if (r.at(1, 1) > r.at(2, 2)) {
        const double s = std::sqrt(1.0 + r.at(1, 1) - r.at(0, 0) - r.at(2, 2)) * 2;
        q.w = (r.at(0, 2) - r.at(2, 0)) / s;
        q.x = (r.at(0, 1) + r.at(1, 0)) / s;
        q.y = 0.25 * s;
        q.z = (r.at(1, 2) + r.at(2, 1)) / s;
    } else {
        const double s = std::sqrt(1.0 + r.at(2, 2) - r.at(0, 0) - r.at(1, 1)) * 2;
        q.w = (r.at(1, 0) - r.at(0, 1)) / s;
        q.x = (r.at(0, 2) + r.at(2, 0)) / s;
        q.y = (r.at(1, 2) + r.at(2, 1)) / s;
        q.z = 0.25 * s;
    }
    return q;
}

// The viewer's axes from the file's: the file's Z is up.
Mat4 file_to_viewer() {
    Mat4 a;
    a.at(1, 1) = 0, a.at(1, 2) = 1;
    a.at(2, 1) = -1, a.at(2, 2) = 0;
    return a;
}

SceneVec3 lerp(const float* a, const float* b, double t) {
    return SceneVec3{static_cast<float>(a[0] + (b[0] - a[0]) * t), static_cast<float>(a[1] + (b[1] - a[1]) * t),
                     static_cast<float>(a[2] + (b[2] - a[2]) * t)};
}

}  // namespace

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a.at(i, k) * b.at(k, j);
            r.at(i, j) = s;
        }
    return r;
}

Mat4 affine_inverse(const Mat4& a) {
    // The 3 x 3 part by its adjugate, then the translation through it.
    const double a00 = a.at(0, 0), a01 = a.at(0, 1), a02 = a.at(0, 2);
    const double a10 = a.at(1, 0), a11 = a.at(1, 1), a12 = a.at(1, 2);
    const double a20 = a.at(2, 0), a21 = a.at(2, 1), a22 = a.at(2, 2);
    const double c00 = a11 * a22 - a12 * a21, c01 = a02 * a21 - a01 * a22, c02 = a01 * a12 - a02 * a11;
    const double det = a00 * c00 + a10 * c01 + a20 * c02;
    Mat4 r;
    if (det == 0 || !std::isfinite(det)) return r;  // a flat transform has no inverse: left alone
    const double d = 1.0 / det;
    r.at(0, 0) = c00 * d, r.at(0, 1) = c01 * d, r.at(0, 2) = c02 * d;
    r.at(1, 0) = (a12 * a20 - a10 * a22) * d, r.at(1, 1) = (a00 * a22 - a02 * a20) * d,
    r.at(1, 2) = (a02 * a10 - a00 * a12) * d;
    r.at(2, 0) = (a10 * a21 - a11 * a20) * d, r.at(2, 1) = (a01 * a20 - a00 * a21) * d,
    r.at(2, 2) = (a00 * a11 - a01 * a10) * d;
    for (int i = 0; i < 3; ++i)
        r.at(i, 3) = -(r.at(i, 0) * a.at(0, 3) + r.at(i, 1) * a.at(1, 3) + r.at(i, 2) * a.at(2, 3));
    return r;
}

Mat4 node_tm(const SceneTransform& x) {
    Mat4 m;
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 3; ++k) m.at(k, row) = x.tm[row][k];
    return m;
}

SceneVec3 transform_point(const Mat4& m, const SceneVec3& p) {
    return SceneVec3{static_cast<float>(m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3)),
                     static_cast<float>(m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3)),
                     static_cast<float>(m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3))};
}

Quat operator*(const Quat& a, const Quat& b) {
    return Quat{a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

Quat rotation_key(const float axis[3], float angle) {
    const double len = std::sqrt(double(axis[0]) * axis[0] + double(axis[1]) * axis[1] + double(axis[2]) * axis[2]);
    if (!(len > 0) || !std::isfinite(len) || !std::isfinite(angle)) return Quat{};
    // Left-handed: a right-handed turn by -angle.
    const double s = std::sin(-0.5 * angle) / len;
    return Quat{std::cos(-0.5 * angle), axis[0] * s, axis[1] * s, axis[2] * s};
}

Quat slerp(const Quat& a, Quat b, double t) {
    double d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    if (d < 0) {  // the short way round
        b = Quat{-b.w, -b.x, -b.y, -b.z};
        d = -d;
    }
    double ka = 1 - t, kb = t;
    if (d < 0.9995) {
        const double theta = std::acos(std::min(1.0, d));
        const double s = std::sin(theta);
        ka = std::sin((1 - t) * theta) / s;
        kb = std::sin(t * theta) / s;
    }
    Quat q{ka * a.w + kb * b.w, ka * a.x + kb * b.x, ka * a.y + kb * b.y, ka * a.z + kb * b.z};
    const double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    return n > 0 ? Quat{q.w / n, q.x / n, q.y / n, q.z / n} : Quat{};
}



Mat4 rotation_matrix(const Quat& q) {
    Mat4 m;
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    m.at(0, 0) = 1 - 2 * (y * y + z * z), m.at(0, 1) = 2 * (x * y - w * z), m.at(0, 2) = 2 * (x * z + w * y);
    m.at(1, 0) = 2 * (x * y + w * z), m.at(1, 1) = 1 - 2 * (x * x + z * z), m.at(1, 2) = 2 * (y * z - w * x);
    m.at(2, 0) = 2 * (x * z - w * y), m.at(2, 1) = 2 * (y * z + w * x), m.at(2, 2) = 1 - 2 * (x * x + y * y);
    return m;
}

double frame_to_tick(const SceneTiming& timing, double frame) { return frame * timing.ticks_per_frame; }

Animator::Animator(const Scene& scene) {
    const size_t n = scene.transforms.size();
    nodes_.resize(n);
    world_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const SceneTransform& x = scene.transforms[i];
        Node& node = nodes_[i];
        node.parent = x.parent_index;
        node.tm = node_tm(x);
        node.tm_inverse = affine_inverse(node.tm);
        world_[i] = node.tm;
        for (const SceneTrack& t : x.tracks) {
            Channel& c = node.channels[t.channel];
            c.track = &t;
            if (t.channel == SceneTrack::rotation) {
                accumulated_turns(scene.timing, t, c.ticks, c.turns);
            } else {
                for (const SceneKey& k : t.keys) c.ticks.push_back(k.tick);
            }
        }
        node.moves = !x.tracks.empty();
        animated_ = animated_ || node.moves;
    }
    // Parents first; a node moves when a parent does.
    std::vector<char> placed(n, 0);
    for (size_t i = 0; i < n; ++i) {
        std::vector<int> chain;
        for (int at = static_cast<int>(i); at >= 0 && !placed[at]; at = nodes_[at].parent) chain.push_back(at);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            placed[*it] = 1;
            order_.push_back(*it);
            const int p = nodes_[*it].parent;
            if (p >= 0 && nodes_[p].moves) nodes_[*it].moves = true;
        }
    }
    // Each node's transform in its parent's frame at export, taken apart.
    for (Node& node : nodes_) {
        const Mat4 local = node.parent >= 0 ? nodes_[node.parent].tm_inverse * node.tm : node.tm;
        decompose(local, node.position, node.rotation, node.scale);
    }
    // Where posing puts each node with no track applied: parents first, as pose() goes.
    std::vector<Mat4> rest(n);
    for (int i : order_) {
        Node& node = nodes_[i];
        if (!node.moves) {
            rest[i] = node.tm;
        } else {
            const Mat4 parts = translation(node.position) * rotation_matrix(node.rotation) * scaling(node.scale);
            rest[i] = node.parent >= 0 ? rest[node.parent] * parts : parts;
        }
        node.rest_inverse = affine_inverse(rest[i]);
    }
}

void decompose(const Mat4& m, SceneVec3& translation, Quat& rotation, SceneVec3& scale) {
    translation = SceneVec3{float(m.at(0, 3)), float(m.at(1, 3)), float(m.at(2, 3))};
    double len[3];
    Mat4 r;
    for (int c = 0; c < 3; ++c) {
        len[c] = std::sqrt(m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) + m.at(2, c) * m.at(2, c));
        for (int k = 0; k < 3; ++k) r.at(k, c) = len[c] > 0 ? m.at(k, c) / len[c] : (k == c);
    }
    // A mirrored node: its X scale negative, the rest a rotation.
    const double det = r.at(0, 0) * (r.at(1, 1) * r.at(2, 2) - r.at(1, 2) * r.at(2, 1)) -
                       r.at(0, 1) * (r.at(1, 0) * r.at(2, 2) - r.at(1, 2) * r.at(2, 0)) +
                       r.at(0, 2) * (r.at(1, 0) * r.at(2, 1) - r.at(1, 1) * r.at(2, 0));
    if (det < 0) {
        len[0] = -len[0];
        for (int k = 0; k < 3; ++k) r.at(k, 0) = -r.at(k, 0);
    }
    scale = SceneVec3{float(len[0]), float(len[1]), float(len[2])};
    rotation = from_matrix(r);
}

void accumulated_turns(const SceneTiming& timing, const SceneTrack& track, std::vector<double>& ticks,
                       std::vector<Quat>& turns) {
    ticks.clear();
    turns.clear();
    if (track.keys.empty()) return;
    const double start = frame_to_tick(timing, timing.first_frame);
    if (track.keys[0].tick > start) {
        const double spacing =
            track.keys.size() > 1 ? track.keys[1].tick - track.keys[0].tick : double(timing.ticks_per_frame);
        ticks.push_back(std::max(start, track.keys[0].tick - spacing));
        turns.push_back(Quat{});
    }
    Quat total;
    for (const SceneKey& k : track.keys) {
        total = rotation_key(k.v, k.v[3]) * total;
        ticks.push_back(k.tick);
        turns.push_back(total);
    }
}

void Animator::local(Node& n, double tick, Mat4& out) {
    // The key at or before tick, and how far towards the next one.
    auto locate = [tick](Channel& c, double& t) {
        const std::vector<double>& ticks = c.ticks;
        if (c.at >= ticks.size() || tick < ticks[c.at]) c.at = 0;  // back to the start: a loop
        while (c.at + 1 < ticks.size() && ticks[c.at + 1] <= tick) ++c.at;
        t = 0;
        if (c.at + 1 < ticks.size() && tick > ticks[c.at]) t = (tick - ticks[c.at]) / (ticks[c.at + 1] - ticks[c.at]);
        return c.at;
    };

    SceneVec3 position = n.position;
    if (Channel& c = n.channels[SceneTrack::position]; c.track) {
        double t;
        const size_t k = locate(c, t);
        const std::vector<SceneKey>& keys = c.track->keys;
        position = lerp(keys[k].v, keys[std::min(k + 1, keys.size() - 1)].v, t);
    }
    Quat rotation = n.rotation;
    if (Channel& c = n.channels[SceneTrack::rotation]; c.track) {
        double t;
        const size_t k = locate(c, t);
        rotation = t > 0 ? slerp(c.turns[k], c.turns[k + 1], t) : c.turns[k];
    }
    Mat4 scale = scaling(n.scale);
    if (Channel& c = n.channels[SceneTrack::scale]; c.track) {
        double t;
        const size_t k = locate(c, t);
        const std::vector<SceneKey>& keys = c.track->keys;
        const SceneKey& a = keys[k];
        const SceneKey& b = keys[std::min(k + 1, keys.size() - 1)];
        const Mat4 frame = rotation_matrix(slerp(rotation_key(a.v + 3, a.v[6]), rotation_key(b.v + 3, b.v[6]), t));
        Mat4 back = frame;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) back.at(i, j) = frame.at(j, i);
        scale = frame * scaling(lerp(a.v, b.v, t)) * back;
    }
    out = translation(position) * rotation_matrix(rotation) * scale;
}

void Animator::pose(double tick) {
    Mat4 local_tm;
    for (int i : order_) {
        Node& n = nodes_[i];
        if (!n.moves) continue;  // world_ keeps its NODE_TM
        local(n, tick, local_tm);
        world_[i] = n.parent >= 0 ? world_[n.parent] * local_tm : local_tm;
    }
}

Mat4 Animator::object_motion(int transform) const {
    if (transform < 0 || transform >= static_cast<int>(nodes_.size()) || !nodes_[transform].moves) return Mat4{};
    static const Mat4 a = file_to_viewer();
    static const Mat4 a_inverse = affine_inverse(a);
    return a * world_[transform] * nodes_[transform].rest_inverse * a_inverse;
}

void pose_mesh(const Animator& animator, const Scene& scene, const std::vector<float>& rest_positions,
               const std::vector<float>& rest_normals, SceneMesh& mesh) {
    for (const MeshRun& run : mesh.runs) {
        const int transform = scene.objects[run.object].transform;
        const Mat4 m = animator.object_motion(transform);
        // Normals go by the inverse transpose; OpenGL makes them unit length again.
        const Mat4 inv = affine_inverse(m);
        float a[12], b[9];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 4; ++j) a[4 * i + j] = static_cast<float>(m.at(i, j));
            for (int j = 0; j < 3; ++j) b[3 * i + j] = static_cast<float>(inv.at(j, i));
        }
        const float* p = &rest_positions[3 * run.vertex_first];
        const float* n = &rest_normals[3 * run.vertex_first];
        float* out_p = &mesh.positions[3 * run.vertex_first];
        float* out_n = &mesh.normals[3 * run.vertex_first];
        for (size_t c = 0; c < run.vertex_count; ++c, p += 3, n += 3, out_p += 3, out_n += 3) {
            const float x = p[0], y = p[1], z = p[2], nx = n[0], ny = n[1], nz = n[2];
            out_p[0] = a[0] * x + a[1] * y + a[2] * z + a[3];
            out_p[1] = a[4] * x + a[5] * y + a[6] * z + a[7];
            out_p[2] = a[8] * x + a[9] * y + a[10] * z + a[11];
            out_n[0] = b[0] * nx + b[1] * ny + b[2] * nz;
            out_n[1] = b[3] * nx + b[4] * ny + b[5] * nz;
            out_n[2] = b[6] * nx + b[7] * ny + b[8] * nz;
        }
    }
}

SceneBox animation_bounds(Animator& animator, const Scene& scene, const SceneMesh& rest, double first_frame,
                          double last_frame, double step) {
    SceneBox box;
    for (double frame = first_frame;; frame += step) {
        if (frame > last_frame) frame = last_frame;
        animator.pose(frame_to_tick(scene.timing, frame));
        for (const MeshRun& run : rest.runs) {
            const Mat4 m = animator.object_motion(scene.objects[run.object].transform);
            const float* p = &rest.positions[3 * run.vertex_first];
            for (size_t c = 0; c < run.vertex_count; ++c, p += 3) box.add(transform_point(m, SceneVec3{p[0], p[1], p[2]}));
        }
        if (frame >= last_frame || !(step > 0)) break;
    }
    return box;
}
