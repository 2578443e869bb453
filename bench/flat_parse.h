// The yardstick of the load benchmarks: one pass over an ASE file that keeps
// only the mesh's numbers, in flat arrays. What a loader cannot beat by much.
#ifndef FLAT_PARSE_H
#define FLAT_PARSE_H

#include <string>
#include <vector>

struct FlatMesh {
    std::vector<float> positions;  // x, y, z per *MESH_VERTEX record
    std::vector<int> faces;        // A, B, C per *MESH_FACE line
    std::vector<float> tex;        // u, v per *MESH_TVERT record
    std::vector<int> tfaces;       // a, b, c per *MESH_TFACE record
    long long bytes = 0;           // bytes read
    bool opened = false;
};

// Reads the file through one reused 1 MB buffer, splits it at whitespace and
// converts every number of the four record kinds with std::from_chars.
FlatMesh flat_parse(const std::string& path);

#endif
