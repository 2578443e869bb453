// aseinfo and the exact reader.
#include "exactLoad.h"

#include "aseScene.h"

namespace {

int outside(const Face& f, int count) {
    auto off = [count](int k) { return (k < 0 || k >= count) ? 1 : 0; };
    return off(f.a) + off(f.b) + off(f.c);
}

// The counts a load declared and read, from the exact reader's own counts
// or from the facts the scene reader gathered for it (the same names).
template <class Counts>
ExactLoad counts_of(const Counts& c) {
    ExactLoad f;
    f.declared_vertices = c.declared_vertices;
    f.declared_faces = c.declared_faces;
    f.declared_tvertices = c.declared_tvertices;
    f.vertices = c.vertices;
    f.faces = c.faces;
    f.tvertices = c.tvertices;
    f.material_ref = c.material_ref;
    return f;
}

}  // namespace

ExactLoad load_exactly(const char* path) {
    aseObject model(path, aseOnMismatch::stop_reading);
    const aseCounts read = model.counts();
    ExactLoad f = counts_of(read);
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

// The lines aseObject writes as it loads (src/classic/aseObject.cpp, and
// Object::compute_normals), in its order and its number formats.
ExactLoad exact_from_facts(const char* path, const ExactFacts& facts, std::ostream& out) {
    out << "*** Init mesh from ASE file " << path << "\n";
    out << "* " << facts.geomobjects << "objets "
        << "*GEOMOBJECT"
        << " dans le fichier\n";
    out << "* " << facts.materials << " objets "
        << "*MATERIAL"
        << " dans le fichier\n";
    out << "Lecture du material " << 1 << "\n";
    for (const ExactFacts::MaterialLine& line : facts.material) {
        out << "\tcheck " << ase_keyword_text(line.keyword);
        if (line.keyword == kw_MATERIAL_DIFFUSE) {
            out << ": " << line.values[0] << "/" << line.values[1] << "/" << line.values[2] << "\n";
        } else if (line.keyword == kw_BITMAP || line.keyword == kw_MATERIAL_NAME) {
            // Less its first and last byte, normally the quotes.
            const std::string& t = line.token;
            out << ": " << (t.size() <= 2 ? std::string() : t.substr(1, t.size() - 2)) << "\n";
        } else {
            out << ": " << line.values[0] << "\n";
        }
    }
    out << "\nLecture de l'objet " << 1 << "\n";
    out << "\tNombre de Vertices: " << facts.declared_vertices << "\n";
    out << "\tNombre de Faces: " << facts.declared_faces << "\n";
    out << "\tNombre de TVertices: " << facts.declared_tvertices << "\n";
    out << "\tNombre de TFaces: " << facts.tfaces_in_file << "\n";
    if (facts.has_material_ref) out << "\tMaterial ref: " << facts.material_ref << "\n";
    if (facts.read[0]) out << "\tAdded " << facts.vertices << " Vertices\n";
    if (facts.read[1]) out << "\tAdded " << facts.faces << " Nb Faces\n";
    if (facts.read[2]) out << "\tAdded " << facts.tvertices << " TVertices\n";
    if (facts.read[3]) out << "\tAdded " << facts.tfaces << " TFace\n";
    // The normal pass: a normal per face, and per vertex, a lookup of a
    // corner naming no vertex having added one.
    out << "\n** Calcul des normales\n";
    out << "Nb Faces: " << facts.faces << "\n";
    out << "Added " << facts.faces << " normals faces\n";
    out << "Added " << facts.vertices + facts.missing_vertices << " normals vertices\n";

    ExactLoad f = counts_of(facts);
    f.bad_corners = facts.bad_corners;
    f.bad_tcorners = facts.bad_tcorners;
    if (!facts.box_empty) {
        f.box.lo = Point3{facts.lo[0], facts.lo[1], facts.lo[2]};
        f.box.hi = Point3{facts.hi[0], facts.hi[1], facts.hi[2]};
        f.box.count = facts.vertices;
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
