// What the exact reader (aseObject) makes of a file, gathered by the scene
// reader in its own pass when asked: aseinfo then prints the exact reader's
// report from these facts instead of reading the file a second time.
//
// The scene reader vouches for them only where the exact reader provably
// reads the same: every value it would read is one its stream reads whole,
// object 1's four lists were read as plain lines alone, once each, with as
// many records as the exact reader reads, and no keyword it scans for stands
// anywhere else in object 1. Anything else leaves `vouched` false, and the
// exact reader has to run.
#ifndef EXACTFACTS_H
#define EXACTFACTS_H

#include <functional>
#include <string>
#include <vector>

struct ExactFacts {
    bool vouched = false;
    std::string declined;  // why not, when not vouched
    // Called once, on the reading thread, as the reader declines (often
    // early in the file): a caller may start the exact reader then, beside
    // the rest of the read. Kept across read_scene's reset of the rest.
    std::function<void()> when_declined;

    // Tokens of the whole file.
    int geomobjects = 0, materials = 0, tfaces_in_file = 0;

    // Material 1's section, the keywords in the order met: kw_MATERIAL_DIFFUSE
    // with three values, kw_UVW_U_TILING and kw_UVW_V_TILING with one,
    // kw_BITMAP and kw_MATERIAL_NAME with their value token as written.
    struct MaterialLine {
        int keyword = 0;
        float values[3] = {0.0f, 0.0f, 0.0f};
        std::string token;
    };
    std::vector<MaterialLine> material;

    // Object 1: its counts (the last of each), its first *MATERIAL_REF.
    int declared_vertices = 0, declared_faces = 0, declared_tvertices = 0;
    bool has_material_ref = false;
    int material_ref = 0;
    // Whether each list (vertices, faces, texture vertices, texture faces)
    // is there to read, and the records read.
    bool read[4] = {false, false, false, false};
    int vertices = 0, faces = 0, tvertices = 0, tfaces = 0;
    int bad_corners = 0, bad_tcorners = 0;
    // Distinct corner keys naming no vertex: the normal pass adds a vertex for each.
    int missing_vertices = 0;
    // The box of the vertices read, in the viewer's axes, as taken in file order.
    bool box_empty = true;
    float lo[3] = {0.0f, 0.0f, 0.0f}, hi[3] = {0.0f, 0.0f, 0.0f};
};

#endif
