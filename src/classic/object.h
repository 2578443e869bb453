// The in-memory mesh: seven element records and the Object that keys them.
#ifndef OBJECT_H
#define OBJECT_H

#include <string>

#include "keyTable.h"

// Element records: plain values, copied in and out of the mesh.
struct Vertex {
    float x, y, z;
};

struct Face {
    int a, b, c;
};

struct TVertex {
    float u, v;
};

struct TFace {
    int a, b, c;
};

struct NVertex {
    float x, y, z;
};

// a, b, c hold the corner keys of the face the normal belongs to.
struct NFace {
    int a, b, c;
    float x, y, z;
};

class Material {
public:
    // Tiling 1 so a material without tiling leaves texture coordinates alone.
    Material() : u_tiling(1.0f), v_tiling(1.0f), diffuse_r(0.0f), diffuse_g(0.0f), diffuse_b(0.0f) {}

    float u_tiling;
    float v_tiling;
    float diffuse_r;
    float diffuse_g;
    float diffuse_b;
    std::string name;
    std::string bitmap;
};

// Seven ordered tables from an int key to one kind of record, each with its
// own key counter. Every lookup of a missing key adds a default record.
// Records go in under consecutive keys, so the tables are KeyTables: an index
// for those keys, a slower side path for any other.
class Object {
public:
    Object();
    ~Object();

    // Inline: the reader adds a record per line, the drawing and the normal
    // pass look several up per face, so each should cost an index, not a call.
    // operator[] is the lookup the container promises: a missing key gets a
    // default record (zeros, or a default Material), which an add overwrites.
    int add_vertex(float x, float y, float z) {
        vertices[next_vertex] = Vertex{x, y, z};
        return ++next_vertex;
    }
    int add_material(Material m) {
        materials[next_material] = m;
        return ++next_material;
    }
    int add_face(int a, int b, int c) {
        faces[next_face] = Face{a, b, c};
        return ++next_face;
    }
    int add_tvertex(float u, float v) {
        tvertices[next_tvertex] = TVertex{u, v};
        return ++next_tvertex;
    }
    int add_nvertex(float x, float y, float z) {
        nvertices[next_nvertex] = NVertex{x, y, z};
        return ++next_nvertex;
    }
    int add_tface(int a, int b, int c) {
        tfaces[next_tface] = TFace{a, b, c};
        return ++next_tface;
    }
    int add_nface(NFace n) {
        nfaces[next_nface] = n;
        return ++next_nface;
    }

    // Copies, never references: the next lookup of a missing key may move
    // the table's storage.
    Vertex get_vertex(int key) { return vertices[key]; }
    Face get_face(int key) { return faces[key]; }
    TFace get_tface(int key) { return tfaces[key]; }
    TVertex get_tvertex(int key) { return tvertices[key]; }
    Material get_material(int key) { return materials[key]; }
    NFace get_nface(int key) { return nfaces[key]; }
    NVertex get_nvertex(int key) { return nvertices[key]; }

    // Entries, not counters: lookups of missing keys count too.
    int get_nb_faces() { return static_cast<int>(faces.size()); }
    int get_nb_vertices() { return static_cast<int>(vertices.size()); }
    int get_nb_tvertices() { return static_cast<int>(tvertices.size()); }
    int get_nb_nfaces() { return static_cast<int>(nfaces.size()); }
    int get_nb_nvertices() { return static_cast<int>(nvertices.size()); }
    int get_nb_tfaces() { return static_cast<int>(tfaces.size()); }
    int get_nb_materials() { return static_cast<int>(materials.size()); }

    void test();
    bool toggleTexture();
    bool get_has_texture();
    // Prints the report around the two steps below, which print nothing and
    // are apart so each can be timed on its own.
    void compute_normals();
    void compute_face_normals();
    void compute_vertex_normals();

protected:
    int next_vertex;
    KeyTable<Vertex> vertices;
    int next_face;

public:
    // Open to the drawing, which walks it in ascending key order.
    KeyTable<Face> faces;

protected:
    int next_tvertex;
    KeyTable<TVertex> tvertices;
    int next_tface;
    KeyTable<TFace> tfaces;
    int next_material;
    KeyTable<Material> materials;
    int next_nvertex;
    KeyTable<NVertex> nvertices;
    int next_nface;
    KeyTable<NFace> nfaces;
    bool has_texture;
};

#endif
