// The scene reader's checks at the end of the file: each object's records
// put at their written indices, its counts against what its lists hold, the
// faces that cannot be drawn dropped; the tracks given to their nodes, and
// the parents resolved.
#include <cmath>

#include "aseSceneReader.h"

namespace scene_reader {

namespace {

// The written face normal against the face's own (its corners' winding):
// +1 the same side, -1 the other, 0 when either has no direction.
int side(const SceneObject& o, size_t f, const SceneVec3& written) {
    double n[3];
    if (!face_direction(o, f, n)) return 0;  // a face dropped later
    const double d = n[0] * written.x + n[1] * written.y + n[2] * written.z;
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}

bool unit(SceneVec3& n) {
    const double len = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
    if (!(len > 0) || !std::isfinite(len)) return false;
    n = SceneVec3{static_cast<float>(n.x / len), static_cast<float>(n.y / len), static_cast<float>(n.z / len)};
    return true;
}

std::string faces_text(size_t n) { return std::to_string(n) + (n == 1 ? " face" : " faces"); }

}  // namespace

// The normal list's lines (each face's, then its corners') to three normals
// a face, kept when every corner has one.
void SceneReader::take_normals(SceneObject& o, const std::vector<int>& ids, const std::string& who) {
    o.normals_agree = false;
    if (o.normals.empty()) return;
    std::vector<SceneVec3> lines;
    lines.swap(o.normals);
    const size_t nf = o.faces.size();
    std::vector<SceneVec3> corners(3 * nf), face_normal(nf);
    std::vector<unsigned char> given(nf, 0);  // bit k: corner k's normal; bit 3: the face's
    long face = -1;
    for (size_t i = 0; i < lines.size() && i < ids.size(); ++i) {
        if (ids[i] < 0) {
            const size_t f = static_cast<size_t>(~ids[i]);
            face = f < nf && !(given[f] & 8) ? static_cast<long>(f) : -1;
            if (face >= 0) {
                face_normal[face] = lines[i];
                given[face] |= 8;
            }
            continue;
        }
        if (face < 0) continue;
        // The corner at this vertex, else the next corner not given yet.
        int k = -1;
        for (int c = 0; c < 3 && k < 0; ++c)
            if (!(given[face] >> c & 1) && o.faces[face].v[c] == ids[i]) k = c;
        for (int c = 0; c < 3 && k < 0; ++c)
            if (!(given[face] >> c & 1)) k = c;
        SceneVec3 n = lines[i];
        if (k < 0 || !unit(n)) continue;
        corners[3 * face + k] = n;
        given[face] |= 1 << k;
    }
    size_t complete = 0;
    for (unsigned char g : given) complete += g == 15;
    if (complete < nf) {
        warn(who + "*MESH_NORMALS gives every corner's normal for " + std::to_string(complete) + " of " +
             faces_text(nf) + "; shaded by its smoothing groups");
        return;
    }
    size_t against = 0;
    for (size_t f = 0; f < nf; ++f) against += side(o, f, face_normal[f]) < 0;
    o.normals.swap(corners);
    // A face or two of next to no area may turn either way.
    o.normals_agree = against * 100 <= nf;
    if (!o.normals_agree)
        warn(who + "its written normals face against the winding of " + std::to_string(against) + " of " +
             faces_text(nf) + "; shaded by its smoothing groups");
}

// The lists given (rows of kMeshLists), their records placed at their
// written indices in that order; then their declared counts against what
// they hold, in the table's order.
void SceneReader::place_and_count(SceneObject& o, ObjectNotes& n, const std::string& who, const size_t* lists,
                                  size_t count) {
    for (const size_t* i = lists; i != lists + count; ++i)
        if (!kMeshLists[*i].access.place(o, n.lists[*i].ids))
            warn(who + "the " + kMeshLists[*i].name + " numbers its records out of sequence; kept in file order");
    for (size_t i = 0; i < kMeshListCount; ++i) {
        if (std::find(lists, lists + count, i) == lists + count) continue;
        const int declared = n.lists[i].declared;
        const size_t held = kMeshLists[i].access.held(o);
        if (declared >= 0 && static_cast<size_t>(declared) != held)
            warn(who + kMeshLists[i].count + " says " + std::to_string(declared) + ", the " + kMeshLists[i].name +
                 " holds " + std::to_string(held));
    }
}

// Records placed at their written indices, and the counts the file declares
// against what the lists hold.
void SceneReader::finish_lists(SceneObject& o, ObjectNotes& n, const std::string& who, bool frame) {
    // The lists are placed in this order, which their warnings keep; a new
    // list goes at the end.
    static constexpr size_t kPlaceOrder[] = {0, 2, 1, 3, 4, 5, 6};
    static_assert(std::size(kPlaceOrder) == kMeshListCount, "a mesh list is placed in finish_lists");
    place_and_count(o, n, who, kPlaceOrder, std::size(kPlaceOrder));
    // Faces are placed by now: the normal list's ids still say which line is whose.
    take_normals(o, n.lists[kNormalList].ids, who);
    if (frame) {
        // A frame keeps its vertices and normals: its faces must be the
        // object's, which finish_object checks.
        std::vector<std::array<int, 3>>().swap(o.tfaces);
        std::vector<std::array<int, 3>>().swap(o.cfaces);
    }
    if (!o.tfaces.empty() && o.tfaces.size() != o.faces.size())
        warn(who + std::to_string(o.tfaces.size()) + (o.tfaces.size() == 1 ? " texture face for " : " texture faces for ") +
             faces_text(o.faces.size()) + "; a face without one gets texture coordinate (0, 0)");
    if (!o.cfaces.empty() && o.cfaces.size() != o.faces.size())
        warn(who + std::to_string(o.cfaces.size()) + (o.cfaces.size() == 1 ? " colour face for " : " colour faces for ") +
             faces_text(o.faces.size()) + "; a face without one is white");
    for (const SceneChannel& c : o.channels)
        if (c.tfaces.size() != o.faces.size())
            warn(who + "mapping channel " + std::to_string(c.number) + " has " + std::to_string(c.tfaces.size()) +
                 (c.tfaces.size() == 1 ? " texture face for " : " texture faces for ") + faces_text(o.faces.size()) +
                 "; a face without one gets texture coordinate (0, 0)");

    // Face i and its texture and colour faces go together: a bad corner in
    // any of them drops all three.
    const size_t nv = o.vertices.size(), nt = o.tvertices.size(), nc = o.cvertices.size();
    auto outside = [](const int* c, size_t count) {
        for (int k = 0; k < 3; ++k)
            if (c[k] < 0 || static_cast<size_t>(c[k]) >= count) return true;
        return false;
    };
    // Written normals and other channels follow their faces: a corner of
    // another channel outside its list is given the channel's first vertex.
    for (SceneChannel& c : o.channels) {
        size_t bad = 0;
        for (std::array<int, 3>& t : c.tfaces)
            if (outside(t.data(), c.tvertices.size())) {
                ++bad;
                for (int& k : t)
                    if (k < 0 || static_cast<size_t>(k) >= c.tvertices.size()) k = 0;
            }
        if (c.tvertices.empty()) c.tfaces.clear();
        if (bad > 0)
            warn(who + "mapping channel " + std::to_string(c.number) + ": " + faces_text(bad) +
                 " name a texture vertex outside its list");
    }
    size_t kept = 0, kept_t = 0, kept_c = 0, dropped = 0;
    const size_t total = std::max({o.faces.size(), o.tfaces.size(), o.cfaces.size()});
    std::vector<size_t> kept_channel(o.channels.size(), 0);
    for (size_t i = 0; i < total; ++i) {
        const bool bad = (i < o.faces.size() && outside(o.faces[i].v, nv)) ||
                         (i < o.tfaces.size() && outside(o.tfaces[i].data(), nt)) ||
                         (i < o.cfaces.size() && outside(o.cfaces[i].data(), nc));
        if (bad) {
            // A texture or colour face past the last face was already told of by the count.
            if (i < o.faces.size()) ++dropped;
            continue;
        }
        if (i < o.faces.size()) {
            if (!o.normals.empty())
                for (int k = 0; k < 3; ++k) o.normals[3 * kept + k] = o.normals[3 * i + k];
            o.faces[kept++] = o.faces[i];
        }
        if (i < o.tfaces.size()) o.tfaces[kept_t++] = o.tfaces[i];
        if (i < o.cfaces.size()) o.cfaces[kept_c++] = o.cfaces[i];
        for (size_t c = 0; c < o.channels.size(); ++c)
            if (i < o.channels[c].tfaces.size()) o.channels[c].tfaces[kept_channel[c]++] = o.channels[c].tfaces[i];
    }
    o.faces.resize(kept);
    o.tfaces.resize(kept_t);
    o.cfaces.resize(kept_c);
    if (!o.normals.empty()) o.normals.resize(3 * kept);
    for (size_t c = 0; c < o.channels.size(); ++c) o.channels[c].tfaces.resize(kept_channel[c]);
    if (dropped > 0) warn(who + faces_text(dropped) + " dropped: a corner is missing or outside its list");
}

void SceneReader::finish_object(int index) {
    SceneObject& o = scene.objects[index];
    if (exact && index == 0) exact->first_object(o);
    const std::string who = quoted_name("object", o.name) + ": ";
    // Parts come in the order of their objects: those of this one are next.
    const size_t first_part = next_part_;
    while (next_part_ < parts_.size() && parts_[next_part_].owner == index) ++next_part_;

    // Faces placed, then the normals their lines give, then the checks that
    // drop faces, which the channels follow.
    for (size_t p = first_part; p < next_part_; ++p) {
        ObjectPart& part = parts_[p];
        if (part.kind != ObjectPart::channel) continue;
        // A channel holds the texture lists alone.
        static constexpr size_t kTextureLists[] = {2, 3};
        place_and_count(part.lists, part.notes, who + "mapping channel " + std::to_string(part.number) + ": ",
                        kTextureLists, std::size(kTextureLists));
        SceneChannel c;
        c.number = part.number;
        c.tvertices.swap(part.lists.tvertices);
        c.tfaces.swap(part.lists.tfaces);
        o.channels.push_back(std::move(c));
    }
    ObjectNotes& n = notes_[index];
    finish_lists(o, n, who, false);

    if (o.material_ref >= static_cast<int>(scene.materials.size()) || o.material_ref < -1) {
        warn(who + "*MATERIAL_REF " + std::to_string(o.material_ref) +
             " names no material; drawn in its wireframe colour");
        o.material_ref = -1;
    }

    // The frames of *MESH_ANIMATION: an object with no mesh of its own is its first.
    for (size_t p = first_part; p < next_part_; ++p) {
        ObjectPart& part = parts_[p];
        if (part.kind != ObjectPart::frame) continue;
        const std::string at = who + "the mesh frame at tick " + std::to_string(part.number) + ": ";
        SceneObject& f = part.lists;
        finish_lists(f, part.notes, at, o.vertices.size() > 0 || o.faces.size() > 0);
        if (o.vertices.empty() && o.faces.empty() && o.frames.empty()) {
            o.vertices = f.vertices;
            o.faces.swap(f.faces);
            o.tvertices.swap(f.tvertices);
            o.tfaces.swap(f.tfaces);
            o.cvertices.swap(f.cvertices);
            o.cfaces.swap(f.cfaces);
            o.normals = f.normals;
            o.normals_agree = f.normals_agree;
        } else {
            bool same = f.vertices.size() == o.vertices.size() && f.faces.size() == o.faces.size();
            for (size_t i = 0; same && i < f.faces.size(); ++i)
                same = std::equal(f.faces[i].v, f.faces[i].v + 3, o.faces[i].v);
            if (!same) {
                warn(at + "its " + std::to_string(f.vertices.size()) + " vertices and " + faces_text(f.faces.size()) +
                     " are not the object's " + std::to_string(o.vertices.size()) + " and " +
                     std::to_string(o.faces.size()) + "; dropped");
                continue;
            }
        }
        if (!o.frames.empty() && part.number <= o.frames.back().tick) {
            warn(at + "it does not come after the frame before it; dropped");
            continue;
        }
        SceneMeshFrame frame;
        frame.tick = part.number;
        frame.vertices.swap(f.vertices);
        frame.normals.swap(f.normals);
        o.frames.push_back(std::move(frame));
    }
}

// Tracks to their nodes, parents to theirs; what cannot be placed is dropped
// with a warning.
void SceneReader::finish_animation() {
    std::vector<SceneTransform>& xs = scene.transforms;
    auto find = [&xs](const std::string& name, int prefer) {
        if (prefer >= 0 && xs[prefer].name == name) return prefer;
        for (size_t i = 0; i < xs.size(); ++i)
            if (xs[i].name == name) return static_cast<int>(i);
        return -1;
    };
    static const char* const kChannel[] = {"position", "rotation", "scale"};
    for (Animation& a : animations) {
        int node = a.node.empty() ? a.owner : find(a.node, a.owner);
        // A camera's target animates in a block of the camera's own.
        if (node < 0 && a.owner >= 0) {
            for (const SceneNode& n : scene.nodes)
                if (n.transform == a.owner && n.target >= 0 && xs[n.target].name == a.node) node = n.target;
        }
        if (node < 0) {
            if (!a.tracks.empty())
                warn((a.owner >= 0 ? quoted_name("node", xs[a.owner].name) + ": " : std::string()) +
                     "*TM_ANIMATION names no node \"" + a.node + "\"; its " + std::to_string(a.tracks.size()) +
                     (a.tracks.size() == 1 ? " track is" : " tracks are") + " dropped");
            continue;
        }
        for (SceneTrack& t : a.tracks) {
            bool ordered = true;
            for (size_t k = 1; k < t.keys.size() && ordered; ++k) ordered = t.keys[k].tick > t.keys[k - 1].tick;
            if (!ordered) {
                warn(quoted_name("node", xs[node].name) + ": the " + kChannel[t.channel] +
                     " track has keys out of order; dropped");
                continue;
            }
            if (t.keys.empty()) continue;
            std::vector<SceneTrack>& tracks = xs[node].tracks;
            auto same = std::find_if(tracks.begin(), tracks.end(),
                                     [&t](const SceneTrack& u) { return u.channel == t.channel; });
            if (same != tracks.end()) {
                *same = std::move(t);
            } else {
                tracks.push_back(std::move(t));
            }
        }
    }

    for (size_t i = 0; i < xs.size(); ++i) {
        if (xs[i].parent.empty()) continue;
        int p = -1;
        for (size_t j = 0; j < xs.size() && p < 0; ++j)
            if (j != i && xs[j].name == xs[i].parent) p = static_cast<int>(j);
        if (p < 0) warn(quoted_name("node", xs[i].name) + ": *NODE_PARENT \"" + xs[i].parent + "\" names no node; taken as a root");
        xs[i].parent_index = p;
    }
    // A parent chain that comes back to where it started is cut there.
    std::vector<char> state(xs.size(), 0);  // 0 unseen, 1 on the walk, 2 done
    for (size_t i = 0; i < xs.size(); ++i) {
        std::vector<int> walk;
        int at = static_cast<int>(i);
        while (at >= 0 && state[at] == 0) {
            state[at] = 1;
            walk.push_back(at);
            at = xs[at].parent_index;
        }
        if (at >= 0 && state[at] == 1) {
            warn(quoted_name("node", xs[at].name) + ": its parents come back to it; taken as a root");
            xs[at].parent_index = -1;
        }
        for (int w : walk) state[w] = 2;
    }
}

}  // namespace scene_reader
