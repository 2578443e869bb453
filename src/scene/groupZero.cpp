// Group 0 counted per object, and the checker's words for it.
#include "groupZero.h"

#include <cmath>

#include "collision.h"

GroupZeroUse group_zero_use(const SceneObject& o) {
    GroupZeroUse use;
    use.faces = o.faces.size();
    // Each face with mask 0 adds one, as the comparison's true.
    for (const SceneFace& f : o.faces) use.in_zero += f.smoothing == 0;
    // Tested first, so an object with no faces (0 of 0) is none, not all_faces.
    if (use.in_zero == 0)
        use.kind = GroupZeroUse::none;
    else if (use.in_zero == use.faces)
        use.kind = GroupZeroUse::all_faces;
    else if (2 * use.in_zero > use.faces)
        use.kind = GroupZeroUse::beside_groups;
    else
        use.kind = GroupZeroUse::few_faces;
    return use;
}

namespace {

// Whether most corners' written normals lean away from their face's own
// normal (by more than a degree): smooth shading, which group 0 would lose.
bool written_smooth(const SceneObject& o) {
    // Needs exactly three written normals per face, taken as 3 * f + k; any other count claims
    // nothing.
    if (o.normals.size() != 3 * o.faces.size() || o.faces.empty()) return false;
    size_t leaning = 0;
    for (size_t f = 0; f < o.faces.size(); ++f) {
        double n[3];
        if (!face_direction(o, f, n)) continue;
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Also skips a NaN length, which fails every comparison.
        if (!(len > 0)) continue;
        for (int k = 0; k < 3; ++k) {
            const SceneVec3& w = o.normals[3 * f + k];
            // The dot product with the face's unit direction; a corner counts when it falls below
            // that of one degree.
            leaning += (n[0] * w.x + n[1] * w.y + n[2] * w.z) / len < 0.99985;  // cos 1 degree
        }
    }
    // More than half the corners: with 4 faces (12 corners), 7 leaning gives 14 > 12, while 6
    // gives 12 and fails.
    return 2 * leaning > 3 * o.faces.size();
}

}  // namespace

std::string group_zero_note(const Scene& scene) {
    std::string objects;
    size_t count = 0;
    for (const SceneObject& o : scene.objects) {
        // Hulls are left out of both notes.
        if (is_collision_name(o.name)) continue;
        const GroupZeroUse use = group_zero_use(o);
        if (use.kind != GroupZeroUse::beside_groups) continue;
        // The first object gets no separator, since count++ yields 0 before it rises.
        objects += std::string(count++ ? ", " : "") + "\"" + o.name + "\" (" + std::to_string(use.in_zero) + " of " +
                   std::to_string(use.faces) + " faces)";
    }
    // Every face in 0 but smooth written normals: the writer meant 0 as a group.
    std::string smooth;
    size_t smooth_count = 0;
    for (const SceneObject& o : scene.objects) {
        if (is_collision_name(o.name) || group_zero_use(o).kind != GroupZeroUse::all_faces || !written_smooth(o))
            continue;
        smooth += std::string(smooth_count++ ? ", " : "") + "\"" + o.name + "\"";
    }
    std::string all_in_zero;
    if (smooth_count > 0)
        all_in_zero = "every face of " + std::string(smooth_count == 1 ? "object " : "objects ") + smooth +
                      " is in smoothing group 0 and its written normals are smooth: the exporter numbers groups "
                      "from 0; shaded by the written normals where they agree with the faces (--smoothing "
                      "zero-is-group smooths the faces without them)";
    // With no object beside other groups, the note is the all-in-zero part alone, "" when that is
    // empty too.
    if (count == 0) return all_in_zero;
    // Both notes together are joined by "; ", the all-in-zero one first.
    return (all_in_zero.empty() ? "" : all_in_zero + "; ") + "most faces of " + std::string(count == 1 ? "object " : "objects ") + objects +
           " are in smoothing group 0 beside faces in other groups: an exporter that numbers groups from 0 "
           "(Blender's Unreal exporters) means 0 as a group, but it is read as none and drawn flat; "
           "--smoothing zero-is-group smooths those faces together";
}
