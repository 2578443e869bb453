// aseconvert's meshes: one object's corners, as the viewer draws them, welded
// into indexed primitives, one a material slot. The corners at one position
// alike in all that is written of them (normal, texture coordinate where the
// texture is written, colour) are one vertex, alike by value (-0 is 0), made
// from the first of them; the vertices come in the order of their first
// corners.
//
// The steps, in this order: find_slots; then find_normals and group_corners,
// which do not wait for each other (two threads can take them side by side);
// then, with_texcoords set, weld. weld_exact is the plain welding, one corner
// after the other, that weld must equal vertex for vertex and index for index.
#ifndef ASECONVERT_MESHES_H
#define ASECONVERT_MESHES_H

#include <cstdint>
#include <vector>

#include "animation.h"
#include "aseScene.h"
#include "sceneMesh.h"

// One primitive's vertices, in the object's own frame.
struct Vertices {
    std::vector<float> positions, normals, texcoords, colours;
    std::vector<std::vector<float>> channel_texcoords;  // per mapping channel besides the first, in the object's order
    size_t count() const { return positions.size() / 3; }
};

// The corners at one position that nothing but their normal tells apart,
// and whose smoothing gives them one normal: the same smoothing groups, or
// one face in none.
struct CornerGroup {
    uint32_t key[6];     // bits of the texture coordinate and the colour, the other channels' key
    uint64_t smoothing;  // the faces' smoothing mask; above 2^32, a face in no group
    int slot;
    uint32_t corner;     // its first corner: 3 * face + corner
};

struct ObjectMesh {
    // By find_slots: the faces by the slot they are drawn with, the slots in
    // the order of their first face, as the viewer's mesh builder makes them.
    std::vector<MeshSlot> slots;  // count: its corners, three a face
    std::vector<const SceneMaterial*> slot_material;  // null: the wireframe colour
    std::vector<int> face_slot;                       // per face, an index into slots
    std::vector<uint32_t> first_corner;  // per face, the place of its first corner in its slot's indices
    // The frame the vertices are written in (file axes): the object's
    // NODE_TM by find_slots; the caller may set its node's transform as
    // glTF composes it, before weld.
    Mat4 frame;
    // By the caller, before find_normals and group_corners: how faces in no
    // smoothing group shade (--smoothing).
    ZeroSmoothing zero = ZeroSmoothing::flat;
    // By the caller, before weld: whether each slot's texture coordinates are written.
    std::vector<bool> with_texcoords;
    // By find_normals: per corner, the viewer's normal.
    std::vector<SceneVec3> normals;
    // By the caller, before find_normals: whether written normals shade it.
    MeshChoices::Normals normals_from = MeshChoices::Normals::automatic;
    // By find_slots: per corner (3 * face + corner), a number that is the
    // same for two corners exactly when their coordinates in every other
    // mapping channel are; empty when the object has no other channel.
    std::vector<uint32_t> channel_key;
    // An object with mesh frames is not welded (its corners at one place at
    // rest may part in a frame): by weld, each vertex's corner, per slot.
    std::vector<std::vector<uint32_t>> first_corners;
    // By morph_targets: per slot, per frame, the moves of its vertices'
    // positions and normals from rest, in the object's own frame.
    std::vector<std::vector<Vertices>> targets;
    // By group_corners: per vertex its position's id (position_ids), and
    // the groups, which the indices name until weld.
    std::vector<int> position;
    std::vector<CornerGroup> groups;
    // By weld or weld_exact: per slot, its vertices and its triangles.
    std::vector<Vertices> vertices;
    std::vector<std::vector<uint32_t>> indices;
};

// The modelling tool's colours are as the screen shows them (sRGB); glTF's
// colour factors and vertex colours are linear.
float to_linear(float srgb);

void find_slots(const Scene& scene, int object, ObjectMesh& mesh);
void find_normals(const Scene& scene, int object, ObjectMesh& mesh);
void group_corners(const Scene& scene, int object, ObjectMesh& mesh);
// `threads`: how many share a large object's vertices.
void weld(const Scene& scene, int object, ObjectMesh& mesh, unsigned threads = 1);
void weld_exact(const Scene& scene, int object, ObjectMesh& mesh, unsigned threads = 1);
// A slot's tangents for a normal map, x, y, z, w per vertex as glTF's
// TANGENT has them: along the texture's u, each vertex's the faces' around
// it by their areas, made square to its normal (unit length); w is +1 or -1,
// the side on which the image's up lies, so that w * normal x tangent is the
// normal map's +Y. Needs the slot's texture coordinates.
std::vector<float> tangents(const Vertices& vertices, const std::vector<uint32_t>& indices);

// After weld: each mesh frame as a morph target of every slot.
void morph_targets(const Scene& scene, int object, ObjectMesh& mesh);

#endif
