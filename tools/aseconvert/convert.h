// aseconvert's conversion of one ASE file to glTF 2.0: the scene as the
// viewer reads and draws it, written with tinygltf's model and our own buffer.
#ifndef ASECONVERT_CONVERT_H
#define ASECONVERT_CONVERT_H

#include <string>
#include <vector>

struct Conversion {
    // 0 written; 1 the input holds nothing that can be converted; 2 the input
    // cannot be read or the output cannot be written.
    int status = 0;
    std::string error;                  // why, for a status other than 0
    std::vector<std::string> warnings;  // what was converted with a loss
    int objects = 0;                    // objects with faces written as meshes
    long long faces = 0;
};

// Converts `in` to `out`: a .glb (one file, images and buffers inside it) or
// a .gltf with its buffer in NAME.bin and its images in NAME_1.png, ...
// beside it. `threads` build the meshes: 1, or 2 and more for the two
// threads of the readers' runner (0: as many as the readers take).
Conversion convert_file(const std::string& in, const std::string& out, unsigned threads = 0);

#endif
