// Flat triangle arrays built from a Scene for drawing: per corner a position,
// a normal that follows the smoothing groups and a mapped texture coordinate,
// grouped by material slot so that each texture is bound once a frame.
// Plain C++: no OpenGL here.
#ifndef SCENEMESH_H
#define SCENEMESH_H

#include <cstddef>
#include <cstdint>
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
    float opacity = 1.0f;  // 1 - the material's transparency, in [0, 1]
    bool vertex_colours = false;  // some of its corners carry a vertex colour
    bool collision = false;  // its faces are collision hulls' (collision.h): drawn only when asked, as lines
    // How its material shades beyond its colour; the defaults (a material
    // that writes none of it) draw as the viewer always has.
    float specular[3] = {0.0f, 0.0f, 0.0f};  // the specular colour times the specular level (0..1)
    float shine = 0.0f;                      // glossiness, 0..1
    float emission[3] = {0.0f, 0.0f, 0.0f};  // self-illumination times the diffuse colour
    bool two_sided = false;                  // drawn from both sides, lit on both
    bool flat = false;                       // Constant shading: one colour a face
    // Lit by the scene's ambient light only; GL's default without a material.
    float ambient[3] = {0.2f, 0.2f, 0.2f};
    // An opacity map: the drawing packs it into the texture's alpha
    // (mapImage.h), each map through its transform.
    std::string opacity_bitmap;
    SceneMap colour_map, opacity_map;
    // A self-illumination map (glow) and a specular-level map: drawn as
    // passes of their own over the slot's faces, each through its
    // transform; with one, the level or glow is the map's to give.
    std::string glow_bitmap, level_bitmap;
    SceneMap glow_map, level_map;
    float level_colour[3] = {0.0f, 0.0f, 0.0f};  // the specular colour the level map scales
    size_t first = 0;      // first corner of the slot in the arrays
    size_t count = 0;      // its corners, three per triangle
    // Its lines, two vertices each, in SceneMesh::edges; none: each
    // triangle's three edges are drawn.
    size_t edge_first = 0, edge_count = 0;
};

// Corners of one object inside one slot: contiguous, since the builder
// writes each object's faces in turn.
struct MeshRun {
    size_t first = 0, count = 0;
    int object = -1;  // index into Scene::objects
    // Its vertices in the arrays: its corners until the mesh is indexed.
    size_t vertex_first = 0, vertex_count = 0;
};

// An object's mesh frames (*MESH_ANIMATION) as its runs' vertices take
// them: per frame, x, y, z per vertex of each of its runs in turn, and the
// normals alike.
struct MeshMorph {
    int object = -1;                // index into Scene::objects
    std::vector<size_t> runs;       // its runs, indices into SceneMesh::runs
    std::vector<int> ticks;         // each frame's time, increasing
    std::vector<std::vector<float>> positions, normals;  // per frame
};

// How faces in no smoothing group (mask 0) are shaded: each with its own
// normal, as 3ds Max means it; or, as exporters that number groups from 0
// mean it (--smoothing zero-is-group), smoothed together as one more group.
enum class ZeroSmoothing { flat, group };

// What the builder takes from the file where the file leaves a choice.
struct MeshChoices {
    // Written normals (*MESH_NORMALS): used when they agree with their
    // faces' winding (automatic), whenever every corner has one (file), or
    // never (groups: the smoothing groups, as for a file without them).
    enum class Normals { automatic, file, groups };
    Normals normals = Normals::automatic;
    ZeroSmoothing zero = ZeroSmoothing::flat;
};

// Whether the object is shaded by its written normals under `how`.
bool uses_written_normals(const SceneObject& object, MeshChoices::Normals how);

// Per vertex a position, a normal, a texture coordinate and (maybe) a
// colour. As built, a vertex is a corner; once indexed, corners alike share
// one vertex and `indices` gives each corner's.
struct SceneMesh {
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<float> normals;    // x, y, z per vertex, unit length
    std::vector<float> texcoords;  // s, t per vertex, as OpenGL samples the uploaded image (t = 0 its top row)
    // r, g, b, a per vertex when any slot has vertex colours (else empty);
    // a is 1 where the corner has a vertex colour, 0 where it has none.
    std::vector<float> colours;
    std::vector<uint32_t> indices;  // each corner's vertex; empty: vertex i is corner i
    // Each edge once, as vertex pairs, where a slot has them (the simplified
    // mesh): a wireframe of half the lines.
    std::vector<uint32_t> edges;
    std::vector<MeshSlot> slots;   // in order of first use; their corners are contiguous
    std::vector<MeshRun> runs;     // in order of their corners
    // The mapping channels besides the first that some object has, by
    // number, and their s, t per vertex as texcoords has the first's (a
    // corner of an object without the channel gets (0, 0)).
    std::vector<int> channels;
    std::vector<std::vector<float>> channel_texcoords;
    std::vector<MeshMorph> morphs;  // the objects with mesh frames
    // The collision hulls' slots come after all others, their runs and
    // vertices too.
    SceneBox bounds;               // of the drawn objects' vertices, the hulls' left out
    size_t vertices() const { return positions.size() / 3; }
    // The vertices drawn: all, or (hulls hidden) those before the hulls'.
    size_t shown_vertices(bool hulls) const;
    size_t corners() const { return indices.empty() ? vertices() : indices.size(); }
};

// Corners are numbered in 32 bits (the drawn indices; 3 * face + corner
// within an object), UINT32_MAX standing for none, and vertices as the file
// numbers them, in ints: a mesh holds fewer than UINT32_MAX corners, each
// object at most INT_MAX vertices. Why a mesh of `corners` corners whose
// largest object has `vertices` vertices cannot be built, or "".
std::string mesh_size_problem(uint64_t corners, uint64_t vertices);
// The same for the objects build_scene_mesh would take.
std::string mesh_size_problem(const Scene& scene, int only_object = -1);

// All objects, or the one at index only_object (0-based); an index outside
// the scene, or a scene with a mesh_size_problem, gives an empty mesh. A
// vertex per corner.
SceneMesh build_scene_mesh(const Scene& scene, int only_object = -1, const MeshChoices& choices = {});

// The mesh the viewer draws: the same corners, but those of an object that
// name one of its vertices and have their normal, texture coordinate and
// colour alike, bit for bit, share one mesh vertex; a run's vertices stay
// together, so that an object moves on its own. A smooth mesh keeps about a
// sixth of its vertices; one that would keep more than seven in eight stays
// a vertex per corner, with no indices. The scene's lists go (release_geometry) as soon as
// the mesh no longer needs them, so that they and the mesh's arrays take
// as little memory side by side as they can.
SceneMesh build_drawn_mesh(Scene& scene, int only_object = -1, const MeshChoices& choices = {});

// The mesh's morphing objects' vertices at `tick`, between the two frames
// around it (the first before the first, the last after the last), into
// positions and normals laid out as the mesh's.
void morph_mesh(const SceneMesh& mesh, double tick, std::vector<float>& positions, std::vector<float>& normals);

// Three normals per face, in face order. A corner averages the normals of
// the faces around its position that share a smoothing group with its face
// (masks with a common bit); a face in no group keeps its own normal, unless
// `zero` makes them a group. Vertices with exactly equal coordinates are one
// position.
std::vector<SceneVec3> corner_normals(const SceneObject& object, ZeroSmoothing zero = ZeroSmoothing::flat);

// The normals the object is drawn with: its written ones when
// uses_written_normals, else corner_normals.
std::vector<SceneVec3> drawn_normals(const SceneObject& object, const MeshChoices& choices);

// For each vertex, the lowest-numbered vertex at exactly its coordinates
// (its own number when it stands alone): the position it shades as.
std::vector<int> position_ids(const SceneObject& object);

// The material's mapping of a texture coordinate, as the modelling tool
// applies it, in its convention (v = 0 at the image's bottom row): take the
// offset away, turn by the angle (radians, counter-clockwise) about the
// centre, then scale by the tiling about the centre:
//   uv' = 0.5 + tiling * R(angle) * (uv - offset - 0.5)
SceneVec2 map_uv(const SceneMaterial& material, SceneVec2 uv);

// The slot of object `object`'s faces drawn with material `m` (sub-material
// `sub`, -1: the material itself), or, with no material, in the object's
// wireframe colour. Its corners are not placed yet.
MeshSlot mesh_slot(const SceneObject& o, int object, const SceneMaterial* m, int sub);

SceneBox object_bounds(const SceneObject& object);

#endif
