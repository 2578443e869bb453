// Collision and helper geometry that game exporters write as ordinary mesh
// objects, known by name: Unreal's prefixes, which Blender's Unreal exporters
// give a hull ("UCX_Barrel_01" is a convex hull of the mesh "Barrel_01").
// A hull is not part of the model's look: the viewer hides it unless asked,
// the converter leaves it out unless asked, the checker names it.
#ifndef COLLISION_H
#define COLLISION_H

#include <string>
#include <vector>

// The prefixes, in one table: Unreal's convex hull, box, sphere and capsule,
// then the older MCD names of a convex hull, a box and a sphere.
const std::vector<std::string>& collision_prefixes();

// Whether an object of this name is a collision hull: it starts with one of
// the prefixes, in any letter case (Unreal's importer ignores case too, so
// "ucx_Barrel" is a hull there as well).
bool is_collision_name(const std::string& name);

#endif
