// The scene reader's checks at the end of the file: each object's records
// put at their written indices, its counts against what its lists hold, the
// faces that cannot be drawn dropped; the tracks given to their nodes, and
// the parents resolved.
#include "aseSceneReader.h"

namespace scene_reader {

void SceneReader::finish_object(SceneObject& o, ObjectNotes& n) {
    const std::string who = quoted_name("object", o.name) + ": ";
    // The lists are placed in this order, which their warnings keep; a new
    // list goes at the end.
    static const size_t kPlaceOrder[] = {0, 2, 1, 3, 4, 5};
    static_assert(std::size(kPlaceOrder) == kMeshListCount, "a mesh list is placed in finish_object");
    for (const size_t i : kPlaceOrder)
        if (!kMeshLists[i].access.place(o, n.lists[i].ids))
            warn(who + "the " + kMeshLists[i].name + " numbers its records out of sequence; kept in file order");

    for (size_t i = 0; i < kMeshListCount; ++i) {
        const int declared = n.lists[i].declared;
        const size_t held = kMeshLists[i].access.held(o);
        if (declared >= 0 && static_cast<size_t>(declared) != held)
            warn(who + kMeshLists[i].count + " says " + std::to_string(declared) + ", the " + kMeshLists[i].name +
                 " holds " + std::to_string(held));
    }
    if (!o.tfaces.empty() && o.tfaces.size() != o.faces.size())
        warn(who + std::to_string(o.tfaces.size()) + (o.tfaces.size() == 1 ? " texture face for " : " texture faces for ") +
             std::to_string(o.faces.size()) + (o.faces.size() == 1 ? " face" : " faces") +
             "; a face without one gets texture coordinate (0, 0)");
    if (!o.cfaces.empty() && o.cfaces.size() != o.faces.size())
        warn(who + std::to_string(o.cfaces.size()) + (o.cfaces.size() == 1 ? " colour face for " : " colour faces for ") +
             std::to_string(o.faces.size()) + (o.faces.size() == 1 ? " face" : " faces") +
             "; a face without one is white");

    // Face i and its texture and colour faces go together: a bad corner in
    // any of them drops all three.
    const size_t nv = o.vertices.size(), nt = o.tvertices.size(), nc = o.cvertices.size();
    auto outside = [](const int* c, size_t count) {
        for (int k = 0; k < 3; ++k)
            if (c[k] < 0 || static_cast<size_t>(c[k]) >= count) return true;
        return false;
    };
    size_t kept = 0, kept_t = 0, kept_c = 0, dropped = 0;
    const size_t total = std::max({o.faces.size(), o.tfaces.size(), o.cfaces.size()});
    for (size_t i = 0; i < total; ++i) {
        const bool bad = (i < o.faces.size() && outside(o.faces[i].v, nv)) ||
                         (i < o.tfaces.size() && outside(o.tfaces[i].data(), nt)) ||
                         (i < o.cfaces.size() && outside(o.cfaces[i].data(), nc));
        if (bad) {
            // A texture or colour face past the last face was already told of by the count.
            if (i < o.faces.size()) ++dropped;
            continue;
        }
        if (i < o.faces.size()) o.faces[kept++] = o.faces[i];
        if (i < o.tfaces.size()) o.tfaces[kept_t++] = o.tfaces[i];
        if (i < o.cfaces.size()) o.cfaces[kept_c++] = o.cfaces[i];
    }
    o.faces.resize(kept);
    o.tfaces.resize(kept_t);
    o.cfaces.resize(kept_c);
    if (dropped > 0)
        warn(who + std::to_string(dropped) + (dropped == 1 ? " face" : " faces") +
             " dropped: a corner is missing or outside its list");

    if (o.material_ref >= static_cast<int>(scene.materials.size()) || o.material_ref < -1) {
        warn(who + "*MATERIAL_REF " + std::to_string(o.material_ref) +
             " names no material; drawn in its wireframe colour");
        o.material_ref = -1;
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
