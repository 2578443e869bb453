// A model named on the command line (rather than the ./statue.ase of a run
// without arguments): read as a whole scene, checked against what the
// command line asks of it, with its textures, ready to draw and to play.
#ifndef NAMEDMODEL_H
#define NAMEDMODEL_H

#include <memory>
#include <string>
#include <vector>

#include "options.h"
#include "playback.h"
#include "sceneView.h"

struct NamedModel {
    std::string path;
    std::unique_ptr<SceneView> view;
    // Kept for an animation or a scene camera: the scene to play.
    std::unique_ptr<Playback> playback;
    int objects = 0;
    int hulls = 0;          // collision hulls among the objects drawn (collision.h)
    int camera = -1;        // --camera: its index in the scene's nodes
    SceneBox bounds;        // of every frame's mesh
    float elevation = 0.0f;  // where the view starts: a flat model is seen from above
    // What the file itself gets wrong that changes what is shown (a file cut
    // short), each said on standard error and on the status line.
    std::vector<std::string> warnings;
    // The scene's lights that light it (--lights scene), the brightest
    // eight of those on, and how many are on in all.
    std::vector<int> light_nodes;
    int lights_on = 0;
    float background[3] = {0.0f, 0.0f, 0.0f};  // the file's background colour

    bool animated() const { return playback && playback->animated(); }
    size_t faces() const { return view ? view->mesh.corners() / 3 : 0; }
};

// Why a model cannot be shown.
enum class ModelProblem { None, Open, Object, Camera, Empty };

// Reads `path` into `model` as `opts` asks (--object, --camera, --frame); no
// OpenGL. `need_faces`: a scene with nothing to draw counts as a failure (a
// file in a folder), rather than an empty window. On failure `why` is one
// line for the user, without the program's name.
ModelProblem read_named_model(const std::string& path, const Options& opts, bool need_faces, NamedModel& model,
                              std::string& why);

// The report lines and the textures of every slot, each bitmap looked for once.
void load_named_textures(NamedModel& model, const Options& opts);

// The frame shown, posed: the mesh and the scene's lights.
void pose_named(NamedModel& model);

// Gives back the model's textures; the model is not drawn after this.
void free_named_textures(NamedModel& model);

#endif
