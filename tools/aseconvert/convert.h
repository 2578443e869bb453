// aseconvert's conversion of one ASE file to glTF 2.0: the scene as the
// viewer reads and draws it, written with tinygltf's model and our own buffer.
// Also where a batch writes, found before anything is written.
#ifndef ASECONVERT_CONVERT_H
#define ASECONVERT_CONVERT_H

#include <cstdint>
#include <string>
#include <vector>

#include "sceneMesh.h"

struct Conversion {
    // 0 written; 1 the input is a model with nothing that can be converted
    // (skipped); 2 the input cannot be read or is not an ASE file, or the
    // output cannot be written.
    int status = 0;
    std::string error;                  // why, for a status other than 0
    std::vector<std::string> warnings;  // what was converted with a loss
    int objects = 0;                    // objects with faces written as meshes
    long long faces = 0;
};

// What the command line chooses of the model's content.
struct ConvertChoices {
    // --collision: the collision hulls (collision.h) too, as nodes the scene
    // does not list; by default they and their nodes are left out.
    bool collision = false;
    bool zero_is_group = false;  // --smoothing zero-is-group: faces in no smoothing group smooth together
    // --normals file|groups: the written normals wherever complete, or the
    // smoothing groups; by default the written ones that agree with their faces.
    MeshChoices::Normals normals = MeshChoices::Normals::automatic;
};

// Converts `in` to `out`: a .glb (one file, images and buffers inside it) or
// a .gltf with its buffer in NAME.bin and its images in NAME_1.png, ...
// beside it. `threads` build the meshes: 1, or 2 and more for the two
// threads of the readers' runner (0: as many as the readers take).
// `textures`: the roots searched first for the texture images, as the
// viewer's --textures are (none: where the model is).
Conversion convert_file(const std::string& in, const std::string& out, unsigned threads = 0,
                        const std::vector<std::string>& textures = {}, const ConvertChoices& choices = {});

// Why a buffer of `buffer_bytes` cannot be written with a JSON document of
// `json_bytes`, or "": a .glb (`binary`) counts its whole length in 32 bits,
// and readers address a .gltf's buffer in 32 bits too.
std::string buffer_size_problem(uint64_t json_bytes, uint64_t buffer_bytes, bool binary);

// A batch's outputs: each input's output path, and why they cannot all be
// written ("" when they can).
struct BatchPlan {
    std::vector<std::string> outputs;
    std::string clash;
};

// Where each input goes under `dir`: its place below the inputs' deepest
// common folder, its extension `format` ("glb" or "gltf"). A clash is two
// inputs with one output, counting a .gltf's NAME.bin and NAME_N images, or
// an output that is an input; the message names both inputs.
BatchPlan plan_batch(const std::string& dir, const std::vector<std::string>& inputs, const std::string& format);

// The clash of the given outputs (one per input, each .glb or .gltf) among
// themselves and with the inputs, or "".
std::string find_clash(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs);

#endif
