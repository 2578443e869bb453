// aseinfo and the exact reader: the load the viewer makes when run without
// arguments (the file as ./statue.ase), and the line that explains a count
// mismatch, which ends that load.
#ifndef ASEINFO_EXACTLOAD_H
#define ASEINFO_EXACTLOAD_H

#include <functional>
#include <string>

#include "aseObject.h"
#include "aseScene.h"
#include "framing.h"

// What the exact reader made of object 1, kept once its tables are gone.
struct ExactLoad {
    int declared_vertices = 0, declared_faces = 0, declared_tvertices = 0;
    int vertices = 0, faces = 0, tvertices = 0;  // records read
    int bad_corners = 0;   // face corners naming no vertex read
    int bad_tcorners = 0;  // texture face corners naming no texture vertex read
    int material_ref = 0;  // it reads material 0 only
    Bounds box;            // of the vertices read
};

// Reads what the loader keeps to itself: the counters (records the file
// gave, as opposed to table sizes, which lookups of missing keys inflate).
class InspectedModel : public aseObject {
public:
    explicit InspectedModel(const char* path) : aseObject(path) {}

    ExactLoad facts();

private:
    static int outside(int a, int b, int c, int count);
};

// What to do, as the process ends, with the line that explains a count
// mismatch (without the leading "aseinfo: ").
using MismatchTeller = void (*)(const char* path, const std::string& why);

// The file's scene, from a caller that reads it anyway.
using SceneSource = std::function<Scene()>;

// Loads path with the exact reader, its report on standard output. When the
// reader stops on a count mismatch (it ends the process with status 1), one
// line after its report names the block, the count declared and the count
// found (from the scene: the source's, or read then); or, given a teller,
// the teller gets that line instead.
ExactLoad load_exactly(const char* path, MismatchTeller tell = nullptr, SceneSource scene = nullptr);

#endif
