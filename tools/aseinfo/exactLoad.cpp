// aseinfo and the exact reader.
#include "exactLoad.h"

#include "aseScene.h"

namespace {

int outside(const Face& f, int count) {
    auto off = [count](int k) { return (k < 0 || k >= count) ? 1 : 0; };
    return off(f.a) + off(f.b) + off(f.c);
}

}  // namespace

ExactLoad load_exactly(const char* path) {
    aseObject model(path, aseOnMismatch::stop_reading);
    const aseCounts read = model.counts();
    ExactLoad f;
    f.declared_vertices = read.declared_vertices;
    f.declared_faces = read.declared_faces;
    f.declared_tvertices = read.declared_tvertices;
    f.vertices = read.vertices;
    f.faces = read.faces;
    f.tvertices = read.tvertices;
    f.material_ref = read.material_ref;
    f.stop = model.stopped();
    for (const auto& entry : model.faces) f.bad_corners += outside(entry.second, read.vertices);
    // The texture faces sit under the keys 0 to those read, as the reader
    // added them: nothing in a load looks up another.
    for (int k = 0; k < read.tfaces; ++k) {
        const TFace t = model.get_tface(k);
        f.bad_tcorners += outside(Face{t.a, t.b, t.c}, read.tvertices);
    }
    for (int k = 0; k < read.vertices; ++k) {
        const Vertex v = model.get_vertex(k);
        f.box.add(Point3{v.x, v.y, v.z});
    }
    return f;
}

std::string mismatch_reason(const aseStop& stop, const Scene* scene) {
    struct Block {
        const char* list;
        const char* one;
        const char* many;
    };
    static const Block kBlocks[] = {
        {"vertex list", "vertex", "vertices"},
        {"face list", "face", "faces"},
        {"texture vertex list", "texture vertex", "texture vertices"},
        {"texture face list", "texture face", "texture faces"},
    };
    if (stop.block == aseStop::none) return "";
    const Block& b = kBlocks[stop.block - aseStop::vertices];
    long long found = stop.found;
    if (scene != nullptr && !scene->objects.empty()) {
        if (stop.block == aseStop::vertices) found = static_cast<long long>(scene->objects[0].vertices.size());
        if (stop.block == aseStop::tvertices) found = static_cast<long long>(scene->objects[0].tvertices.size());
    }
    return std::string("the ") + b.list + " of object 1 declares " + std::to_string(stop.declared) + " " +
           (stop.declared == 1 ? b.one : b.many) + " but holds " + std::to_string(found);
}
