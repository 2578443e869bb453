// aseinfo and the exact reader: the load the viewer makes when run without
// arguments (the file as ./statue.ase), and the line that explains a count
// mismatch, which ends that load.
#ifndef ASEINFO_EXACTLOAD_H
#define ASEINFO_EXACTLOAD_H

#include <ostream>
#include <string>

#include "aseObject.h"
#include "exactFacts.h"
#include "fitting.h"

struct Scene;

// What the exact reader made of object 1, kept once its tables are gone.
struct ExactLoad {
    int declared_vertices = 0, declared_faces = 0, declared_tvertices = 0;
    int vertices = 0, faces = 0, tvertices = 0;  // records read
    int bad_corners = 0;   // face corners naming no vertex read
    int bad_tcorners = 0;  // texture face corners naming no texture vertex read
    int material_ref = 0;  // it reads material 0 only
    Bounds box;            // of the vertices read
    aseStop stop;          // the block a count mismatch stopped it in, if any
};

// Loads path with the exact reader, its report on standard output. Where
// the viewer's run ends on a count mismatch, this load stops after the same
// report and says where in stop.
ExactLoad load_exactly(const char* path);

// The exact reader's report and load of a file the scene reader vouched for
// (facts.vouched, exactFacts.h): the report written to `report`, byte for
// byte what load_exactly writes, and the same ExactLoad.
ExactLoad exact_from_facts(const char* path, const ExactFacts& facts, std::ostream& report);

// The line that explains a stopped load: the block, the count declared and
// the count found. A vertex list's count found is the scene's, when there is
// one: the exact reader reads none of a list whose count is negative or
// larger than the file.
std::string mismatch_reason(const aseStop& stop, const Scene* scene);

#endif
