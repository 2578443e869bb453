// The in-memory mesh: tables of records and the normal pass.
#include "object.h"

#include <iostream>
#include <vector>

#include "mathlib.h"

Object::Object()
    : next_vertex(0),
      next_face(0),
      next_tvertex(0),
      next_tface(0),
      next_material(0),
      next_nvertex(0),
      next_nface(0),
      has_texture(false) {}

Object::~Object() {}

void Object::test() {
    std::cout << "Nb Vertices: " << next_vertex << "\n";
    std::cout << "Nb Faces: " << next_face << "\n";
    // The number shown is the position in the walk, not the key.
    int i = 0;
    for (auto it = vertices.begin(); it != vertices.end() && i < next_vertex; ++it, ++i) {
        const Vertex& v = it->second;
        std::cout << "Vertex " << i << ": " << v.x << ";" << v.y << ";" << v.z << "\n";
    }
}

bool Object::toggleTexture() {
    has_texture = !has_texture;
    return has_texture;
}

bool Object::get_has_texture() { return has_texture; }

void Object::compute_normals() {
    std::cout << "\n** Calcul des normales\n";
    std::cout << "Nb Faces: " << get_nb_faces() << "\n";
    nfaces.reserve(nfaces.size() + faces.size());
    compute_face_normals();
    // After the face step, which may have added default vertices.
    nvertices.reserve(nvertices.size() + vertices.size());
    compute_vertex_normals();
    std::cout << "Added " << get_nb_nfaces() << " normals faces\n";
    std::cout << "Added " << get_nb_nvertices() << " normals vertices\n";
}

// One normal per face in ascending key order. A corner naming a missing vertex
// is computed with the zero vertex its lookup adds.
void Object::compute_face_normals() {
    const int nb_faces = get_nb_faces();
    int j = 0;
    for (auto it = faces.begin(); j < nb_faces; ++it, ++j) {
        const Face f = it->second;
        Vertex va = get_vertex(f.a);
        Vertex vb = get_vertex(f.b);
        Vertex vc = get_vertex(f.c);
        float p0[3] = {va.x, va.y, va.z};
        float p1[3] = {vb.x, vb.y, vb.z};
        float p2[3] = {vc.x, vc.y, vc.z};
        float out[3];
        calcNormal(p0, p1, p2, out);
        add_nface(NFace{f.a, f.b, f.c, out[0], out[1], out[2]});
    }
}

// Rather than walking every face for every vertex, index the faces by vertex
// once (face positions ascending, each face once per vertex), so each vertex's
// sums are formed in the same order as a full walk would: same bits, linear
// cost. Expects the face normals of this pass under keys 0 .. faces-1.
void Object::compute_vertex_normals() {
    const int nb_faces = get_nb_faces();
    const int nb_vertices = get_nb_vertices();
    std::vector<int> first(static_cast<size_t>(nb_vertices) + 1, 0);
    auto uses = [nb_vertices](int key) { return key >= 0 && key < nb_vertices; };
    int j = 0;
    for (auto it = faces.begin(); j < nb_faces; ++it, ++j) {
        const Face& f = it->second;
        if (uses(f.a)) ++first[f.a + 1];
        if (uses(f.b) && f.b != f.a) ++first[f.b + 1];
        if (uses(f.c) && f.c != f.a && f.c != f.b) ++first[f.c + 1];
    }
    for (int p = 0; p < nb_vertices; ++p) first[p + 1] += first[p];
    std::vector<int> around(static_cast<size_t>(first[nb_vertices]));
    std::vector<int> fill(first.begin(), first.end() - 1);
    j = 0;
    for (auto it = faces.begin(); j < nb_faces; ++it, ++j) {
        const Face& f = it->second;
        if (uses(f.a)) around[fill[f.a]++] = j;
        if (uses(f.b) && f.b != f.a) around[fill[f.b]++] = j;
        if (uses(f.c) && f.c != f.a && f.c != f.b) around[fill[f.c]++] = j;
    }

    for (int p = 0; p < nb_vertices; ++p) {
        int count = 0;
        float sum[3] = {0.0f, 0.0f, 0.0f};
        for (int k = first[p]; k < first[p + 1]; ++k) {
            ++count;
            NFace n = get_nface(around[k]);
            sum[0] = sum[0] + n.x;
            sum[1] = sum[1] + n.y;
            sum[2] = sum[2] + n.z;
        }
        float average[3] = {0.0f, 0.0f, 0.0f};
        // No face around this vertex: it keeps a zero normal.
        if (count > 0) {
            average[0] = static_cast<float>(static_cast<double>(sum[0]) / count);
            average[1] = static_cast<float>(static_cast<double>(sum[1]) / count);
            average[2] = static_cast<float>(static_cast<double>(sum[2]) / count);
        }
        ReduceToUnit(average);
        add_nvertex(average[0], average[1], average[2]);
    }
}
