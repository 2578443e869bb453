// Flat triangle arrays built from a Scene for drawing: per corner a position,
// a normal that follows the smoothing groups and a mapped texture coordinate,
// grouped by material slot so that each texture is bound once a frame.
// Plain C++: no OpenGL here.
#ifndef SCENEMESH_H
#define SCENEMESH_H

#include <cstddef>
#include <string>
#include <vector>

#include "aseScene.h"

struct SceneBox {
    bool empty = true;
    SceneVec3 lo{0.0f, 0.0f, 0.0f}, hi{0.0f, 0.0f, 0.0f};
    void add(const SceneVec3& p);
};

// The triangles drawn one way: with a material, a sub-material, or (no
// material) an object's wireframe colour.
struct MeshSlot {
    int material = -1;     // index into Scene::materials; -1: none
    int submaterial = -1;  // index into that material's sub-materials; -1: the material itself
    int object = -1;       // with no material: the object whose wireframe colour it takes
    float colour[3] = {1.0f, 1.0f, 1.0f};  // diffuse colour, or the wireframe colour
    std::string bitmap;    // as the file names it; empty: untextured
    size_t first = 0;      // first corner of the slot in the arrays
    size_t count = 0;      // its corners, three per triangle
};

struct SceneMesh {
    std::vector<float> positions;  // x, y, z per corner
    std::vector<float> normals;    // x, y, z per corner, unit length
    std::vector<float> texcoords;  // u, v per corner
    std::vector<MeshSlot> slots;   // in order of first use; their corners are contiguous
    SceneBox bounds;               // of the drawn objects' vertices
    size_t corners() const { return positions.size() / 3; }
};

// All objects, or the one at index only_object (0-based); an index outside
// the scene gives an empty mesh.
SceneMesh build_scene_mesh(const Scene& scene, int only_object = -1);

// Three normals per face, in face order. A corner averages the normals of
// the faces around its vertex that share a smoothing group with its face
// (masks with a common bit); a face in no group keeps its own normal.
std::vector<SceneVec3> corner_normals(const SceneObject& object);

// The material's mapping of a texture coordinate, as the common importers
// apply it: add the offset, rotate by the angle (counter-clockwise, radians)
// about (0.5, 0.5), then scale by the tiling about (0.5, 0.5):
//   uv' = 0.5 + tiling * R(angle) * (uv + offset - 0.5)
SceneVec2 map_uv(const SceneMaterial& material, SceneVec2 uv);

SceneBox object_bounds(const SceneObject& object);

#endif
