// aseinfo and the exact reader.
#include "exactLoad.h"

ExactLoad InspectedModel::facts() {
    ExactLoad f;
    f.declared_vertices = num_vertex;
    f.declared_faces = num_faces;
    f.declared_tvertices = num_tvertex;
    f.vertices = next_vertex;
    f.faces = next_face;
    f.tvertices = next_tvertex;
    for (const auto& entry : faces) f.bad_corners += outside(entry.second.a, entry.second.b, entry.second.c, next_vertex);
    for (const auto& entry : tfaces)
        f.bad_tcorners += outside(entry.second.a, entry.second.b, entry.second.c, next_tvertex);
    f.material_ref = material_ref;
    for (int k = 0; k < next_vertex; ++k) {
        const Vertex v = get_vertex(k);
        f.box.add(Point3{v.x, v.y, v.z});
    }
    return f;
}

int InspectedModel::outside(int a, int b, int c, int count) {
    auto off = [count](int k) { return (k < 0 || k >= count) ? 1 : 0; };
    return off(a) + off(b) + off(c);
}

ExactLoad load_exactly(const char* path) {
    InspectedModel model(path);
    return model.facts();
}
