// Smoothing group 0. The reader takes a 0 after *MESH_SMOOTHING as no group,
// as 3ds Max means it: such a face is drawn flat. Blender's Unreal exporters
// number their groups from 0 (Unreal takes 0 as a group), so a smooth barrel
// from them arrives mostly in "no group" and is drawn faceted. This is how a
// file shows it, and what the checker says about it.
#ifndef GROUPZERO_H
#define GROUPZERO_H

#include <cstddef>
#include <string>

#include "aseScene.h"

// How an object's faces use group 0 (a face with smoothing mask 0: a 0
// written, or no group at all; the reader keeps no difference).
struct GroupZeroUse {
    enum Kind {
        none,           // no face in group 0, or no face at all
        beside_groups,  // most faces in 0, more than half of them, and some in groups 1..32
        all_faces,      // every face in 0
        few_faces,      // some faces in 0, half of them or fewer, beside other groups
    };
    Kind kind = none;
    size_t in_zero = 0;  // faces with mask 0
    size_t faces = 0;
};

GroupZeroUse group_zero_use(const SceneObject& object);

// The checker's note on the objects, hulls left out, whose faces are mostly
// in group 0 beside other groups; "" when there are none. A note, not a
// warning: 0 may mean flat faces as the file says.
//
// An object with every face in 0 is noted only when its written normals are
// smooth (most corners' lean from their face's own): flat is otherwise as
// likely as one smooth group.
std::string group_zero_note(const Scene& scene);

#endif
