// Group 0 counted per object, and the checker's words for it.
#include "groupZero.h"

#include "collision.h"

GroupZeroUse group_zero_use(const SceneObject& o) {
    GroupZeroUse use;
    use.faces = o.faces.size();
    for (const SceneFace& f : o.faces) use.in_zero += f.smoothing == 0;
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

std::string group_zero_note(const Scene& scene) {
    std::string objects;
    size_t count = 0;
    for (const SceneObject& o : scene.objects) {
        if (is_collision_name(o.name)) continue;
        const GroupZeroUse use = group_zero_use(o);
        if (use.kind != GroupZeroUse::beside_groups) continue;
        objects += std::string(count++ ? ", " : "") + "\"" + o.name + "\" (" + std::to_string(use.in_zero) + " of " +
                   std::to_string(use.faces) + " faces)";
    }
    if (count == 0) return "";
    return "most faces of " + std::string(count == 1 ? "object " : "objects ") + objects +
           " are in smoothing group 0 beside faces in other groups: an exporter that numbers groups from 0 "
           "(Blender's Unreal exporters) means 0 as a group, but it is read as none and drawn flat; "
           "--smoothing zero-is-group smooths those faces together";
}
