// The scene reader: every object, material and node of an ASE export, read as
// the modelling tool meant it (block structure, written indices, smoothing
// groups, sub-materials), beside the exact reader of aseObject.
//
// It never ends the process and never reads outside a list: whatever a file
// gets wrong becomes a line in Scene::warnings; what a known writer does its
// own way and is read as meant, a line in Scene::notes.
#ifndef ASESCENE_H
#define ASESCENE_H

#include <array>
#include <string>
#include <vector>

struct SceneVec3 {
    float x, y, z;
};

struct SceneVec2 {
    float u, v;
};

// One map of a material (*MAP_DIFFUSE, *MAP_BUMP...), as its block writes it.
struct SceneMap {
    // The maps a material holds, one per *MAP_... keyword (the reader's
    // material table names each block's kind).
    enum Kind { diffuse, ambient, specular, shine, shine_strength, self_illum, opacity, filter_colour, bump,
                reflect, refract, count };
    bool present = false;  // the material has this map's block
    std::string bitmap;    // empty: none (a procedural map, or a map of maps)
    float amount = 1.0f;   // *MAP_AMOUNT, 0..1
    float u_offset = 0.0f;
    float v_offset = 0.0f;
    float u_tiling = 1.0f;
    float v_tiling = 1.0f;
    float angle = 0.0f;  // radians, as the exporter writes it
};

// The map kind's name in reports ("diffuse", "shine strength", ...).
const char* map_kind_name(SceneMap::Kind kind);

// A material or a sub-material. The defaults of what a file leaves out are
// those of the modelling tool's new Standard material (Blinn, ambient and
// diffuse 150/255 grey, specular 0.9, glossiness 10, specular level 0, no
// self-illumination, one-sided), but the diffuse colour's, which stays the
// light grey the viewer always drew.
struct SceneMaterial {
    std::string name;
    // An export always writes a diffuse colour; light grey where one does not.
    float diffuse[3] = {0.8f, 0.8f, 0.8f};
    // The diffuse map's bitmap and transform again (maps[diffuse] holds them
    // too): what the drawing and the converter read.
    std::string bitmap;
    float u_offset = 0.0f;
    float v_offset = 0.0f;
    float u_tiling = 1.0f;
    float v_tiling = 1.0f;
    float angle = 0.0f;  // radians, as the exporter writes it
    float transparency = 0.0f;  // *MATERIAL_TRANSPARENCY: drawn with opacity 1 - transparency
    float ambient[3] = {0.5882f, 0.5882f, 0.5882f};
    float specular[3] = {0.9f, 0.9f, 0.9f};
    float shine = 0.1f;           // *MATERIAL_SHINE: glossiness, 0..1
    float shine_strength = 0.0f;  // *MATERIAL_SHINESTRENGTH: specular level
    float self_illum = 0.0f;      // *MATERIAL_SELFILLUM, 0..1
    bool two_sided = false;       // *MATERIAL_TWOSIDED, a keyword with no value
    enum Shading { constant, phong, blinn, metal, other };
    Shading shading = blinn;
    std::string shading_name;  // *MATERIAL_SHADING as written; empty: not written
    bool falloff_out = false;  // *MATERIAL_FALLOFF Out (more transparent outside); In: inside
    float xp_falloff = 0.0f;   // *MATERIAL_XP_FALLOFF: how much the transparency falls off
    enum XpType { filter, subtractive, additive, other_type };
    XpType xp_type = filter;  // *MATERIAL_XP_TYPE
    // Any of ambient .. xp_type written: a full export, which aseinfo lists in full.
    bool shading_written = false;
    SceneMap maps[SceneMap::count];
    std::vector<SceneMaterial> submaterials;
};

struct SceneFace {
    int v[3];                 // vertex indices, each inside the object's vertex list
    unsigned smoothing = 0;   // bit g - 1 set for smoothing group g (1..32); 0: flat
    int mtlid = 0;            // sub-material id as written
};

// A mapping channel besides the first (*MESH_MAPPINGCHANNEL N, N >= 2: a
// lightmap's coordinates, say): its texture vertices and faces, as
// SceneObject::tvertices and tfaces are for the first.
struct SceneChannel {
    int number = 2;
    std::vector<SceneVec2> tvertices;
    std::vector<std::array<int, 3>> tfaces;  // face i's corners; each index inside tvertices
};

// A frame of *MESH_ANIMATION: the object's mesh at one time. Only what moves
// is kept: its vertices, numbered as the object's, and its written normals.
struct SceneMeshFrame {
    int tick = 0;  // *TIMEVALUE
    std::vector<SceneVec3> vertices;
    std::vector<SceneVec3> normals;  // as SceneObject::normals
};

struct SceneObject {
    std::string name;
    std::vector<SceneVec3> vertices;  // world space, in the viewer's axes
    std::vector<SceneFace> faces;
    std::vector<SceneVec2> tvertices;
    // Texture face i gives the texture vertices of face i's corners; each
    // index is inside tvertices. Empty when the object has no mapping.
    std::vector<std::array<int, 3>> tfaces;
    // Vertex colours: colour face i gives the colours (red, green, blue in
    // x, y, z) of face i's corners; each index is inside cvertices. Empty
    // when the object has none.
    std::vector<SceneVec3> cvertices;
    std::vector<std::array<int, 3>> cfaces;
    // *MESH_NORMALS: three per face, corner by corner (*MESH_VERTEXNORMAL),
    // unit length, in the viewer's axes; empty when the file writes none or
    // leaves a face or corner out.
    std::vector<SceneVec3> normals;
    // Each written face normal (*MESH_FACENORMAL) on the side the face's
    // corners wind to, but for a few faces with no area of their own.
    bool normals_agree = false;
    std::vector<SceneChannel> channels;  // in the order written
    std::vector<SceneMeshFrame> frames;  // ticks strictly increasing; each frame's vertex count the object's
    int material_ref = -1;  // index into Scene::materials, -1: none
    float wireframe[3] = {1.0f, 1.0f, 1.0f};
    int transform = -1;  // its place in Scene::transforms
};

// A camera's settings as the file writes them (the first *CAMERA_SETTINGS).
struct SceneCamera {
    float fov = 0.7853982f;  // radians, across the width, as the modelling tool measures it
    float near_clip = 1.0f, far_clip = 1000.0f;
    float target_distance = 160.0f;
};

// A light's settings, from *LIGHTOBJECT and its first *LIGHT_SETTINGS
// (either block may hold any of them). Defaults: the modelling tool's new
// light (white, multiplier 1, on, a spot's cone 43 and 45 degrees, far
// attenuation 80 to 200 and off).
struct SceneLight {
    enum Type { omni, target, directional, free, other };
    Type type = omni;       // *LIGHT_TYPE; Target and Free are spots
    std::string type_name;  // as written; empty: not written
    bool on = true;         // *LIGHT_USELIGHT
    float colour[3] = {1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;  // *LIGHT_INTENS: the multiplier
    float hotspot = 43.0f;   // *LIGHT_HOTSPOT: degrees across for a spot (a directional light's beam: units)
    float falloff = 45.0f;   // *LIGHT_FALLOFF: likewise
    // The exporter writes *LIGHT_ATTNSTART and *LIGHT_ATTNEND only for a
    // light whose far attenuation is on: either written means it is used.
    bool attenuation = false;
    float attn_start = 80.0f;
    float attn_end = 200.0f;
};

// A helper, camera, light or shape: listed, not drawn.
struct SceneNode {
    enum Kind { helper, camera, light, shape };
    Kind kind = helper;
    std::string name;
    int transform = -1;   // its place in Scene::transforms
    int target = -1;  // a camera's or light's target ("<name>.Target"), in Scene::transforms; -1: none
    SceneCamera settings;  // a camera's
    SceneLight light_settings;  // a light's
};

// One key of a transform track, as written, in the file's axes: a position
// (x, y, z); a rotation (axis x, y, z, angle in radians: the turn since the
// key before); a scale (x, y, z, then the axis and angle of the scale's
// frame). Bezier and TCB keys keep their key value; tangents and tension are
// passed over.
struct SceneKey {
    int tick = 0;
    float v[7] = {0, 0, 0, 0, 0, 0, 0};
};

struct SceneTrack {
    enum Channel { position, rotation, scale };
    enum Kind { sample, linear, bezier, tcb };
    Channel channel = position;
    Kind kind = sample;
    std::vector<SceneKey> keys;  // ticks strictly increasing (the reader drops a track that is not)
};

// A node of the transform hierarchy: every object, helper, camera, light and
// shape, and each camera's or light's target.
struct SceneTransform {
    std::string name;
    std::string parent;      // *NODE_PARENT as written; empty: none
    int parent_index = -1;   // resolved: an index into Scene::transforms, never a cycle
    bool has_tm = false;
    // *NODE_TM: its world transform at export, rows 0..3 as written (file
    // axes; a point p goes to p.x * row0 + p.y * row1 + p.z * row2 + row3).
    double tm[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    std::vector<SceneTrack> tracks;  // at most one per channel
};

// *SCENE: the frame range and how key times count.
struct SceneTiming {
    int first_frame = 0;
    int last_frame = 100;
    double frame_speed = 30.0;  // frames per second
    int ticks_per_frame = 160;
};

// *SCENE's colours: what is behind the model, and the light everywhere.
struct SceneEnvironment {
    float background[3] = {0.0f, 0.0f, 0.0f};  // *SCENE_BACKGROUND_STATIC
    float ambient[3] = {0.0f, 0.0f, 0.0f};     // *SCENE_AMBIENT_STATIC
};

struct Scene {
    bool opened = false;
    bool ase = false;  // the *3DSMAX_ASCIIEXPORT header, or a keyword of a model, was read
    std::vector<SceneMaterial> materials;
    std::vector<SceneObject> objects;
    std::vector<SceneNode> nodes;
    SceneTiming timing;
    SceneEnvironment environment;
    std::vector<SceneTransform> transforms;
    std::vector<std::string> warnings;
    // A writer's habit read as it meant it (a *MATERIAL_COUNT that counts a
    // null object): said, but not a fault of the file.
    std::vector<std::string> notes;
};

// Reads the file at path. A file that cannot be opened gives a Scene with
// opened false and one warning. Names and paths come out as UTF-8: decoded
// so from a UTF-16 file, kept from an 8-bit file that is UTF-8 already, read
// as Latin-1 from one that is not.
Scene read_scene(const char* path);
// The same, also gathering what the exact reader would make of the file
// (exactFacts.h), for aseinfo.
struct ExactFacts;
Scene read_scene(const char* path, ExactFacts* exact);

// Why the file read is not taken as a model, or "" when it is (or could not
// be opened): no *3DSMAX_ASCIIEXPORT header and not one keyword the reader
// knows. An empty file, random bytes or some other text. Every program
// refuses such a file with this reason and status 2.
std::string not_ase_reason(const Scene& scene);

// Frees every object's lists (vertices, faces, texture and colour vertices
// and faces) once the mesh is built from them: what playing the scene reads
// stays (the objects' names, materials and transforms, the nodes, the
// transforms and their tracks, the timing).
void release_geometry(Scene& scene);

// The direction face f of the object faces as its corners wind (counter-
// clockwise seen from the front), not of unit length: (b - a) x (c - b) in
// doubles. False, with no direction, when a corner is outside the vertex list.
bool face_direction(const SceneObject& object, size_t f, double n[3]);

// The material a face of the object is drawn with: its object's material, or
// that material's sub-material number mtlid modulo their count; null when the
// object has none (it is then drawn in its wireframe colour).
const SceneMaterial* face_material(const Scene& scene, const SceneObject& object, const SceneFace& face,
                                   int* submaterial = nullptr);

#endif
