// Reading a named model and its textures.
#include "namedModel.h"

#include <GL/gl.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <vector>

#include "collision.h"
#include "fitting.h"
#include "paths.h"
#include "sceneCamera.h"
#include "sceneLights.h"

ModelProblem read_named_model(const std::string& path, const Options& opts, bool need_faces, NamedModel& model,
                              std::string& why) {
    const std::string unreadable = cannot_open(path);
    if (!unreadable.empty()) {
        why = "cannot open " + path + ": " + unreadable;
        return ModelProblem::Open;
    }
    Scene read = read_scene(path.c_str());
    const std::string not_ase = not_ase_reason(read);
    if (!not_ase.empty()) {
        why = path + ": " + not_ase;
        return ModelProblem::Open;
    }
    const int objects = static_cast<int>(read.objects.size());
    if (opts.object > objects) {
        why = "--object " + std::to_string(opts.object) + ": " + path + " holds " + std::to_string(objects) +
              (objects == 1 ? " object" : " objects");
        return ModelProblem::Object;
    }
    int camera = -1;
    if (!opts.camera.empty()) {
        camera = find_camera(read, opts.camera);
        if (camera < 0) {
            std::string cameras;
            for (const SceneNode& n : read.nodes)
                if (n.kind == SceneNode::camera) cameras += (cameras.empty() ? "" : ", ") + ("\"" + n.name + "\"");
            why = "--camera " + opts.camera + ": " + path + " has no camera of that name" +
                  (cameras.empty() ? std::string(" (it has none)") : " (it has " + cameras + ")");
            return ModelProblem::Camera;
        }
    }
    NamedModel fresh;
    fresh.path = path;
    // A file cut short (an export still being written, a download that
    // stopped) is drawn as far as it goes, and says so.
    for (const std::string& w : read.warnings)
        if (w.rfind("the file ends inside ", 0) == 0) fresh.warnings.push_back(w);
    fresh.objects = objects;
    fresh.camera = camera;
    for (int i = 0; i < objects; ++i)
        if ((opts.object == 0 || opts.object == i + 1) && !read.objects[i].faces.empty() &&
            is_collision_name(read.objects[i].name))
            ++fresh.hulls;
    fresh.view.reset(new SceneView);
    MeshChoices choices;
    if (opts.zero_is_group) choices.zero = ZeroSmoothing::group;
    if (opts.normals == "file") choices.normals = MeshChoices::Normals::file;
    if (opts.normals == "groups") choices.normals = MeshChoices::Normals::groups;
    bool morphs = false;
    for (const SceneObject& o : read.objects) morphs = morphs || !o.frames.empty();
    const std::string too_large = mesh_size_problem(read, opts.object - 1);
    if (!too_large.empty()) {
        why = path + ": too large to draw: " + too_large;
        return ModelProblem::Empty;
    }
    fresh.view->mesh = build_drawn_mesh(read, opts.object - 1, choices);
    fresh.view->uv_channel = opts.uv_channel;
    const std::vector<int>& channels = fresh.view->mesh.channels;
    if (opts.uv_channel != 1 && std::find(channels.begin(), channels.end(), opts.uv_channel) == channels.end())
        std::cerr << "aseviewer: " << path << " has no mapping channel " << opts.uv_channel
                  << "; the texture is drawn through channel 1\n";
    if (need_faces && fresh.view->mesh.corners() == 0) {
        why = path + ": no object or face found";
        return ModelProblem::Empty;
    }
    // The lights are chosen at rest; an animation moves the same ones.
    const SceneBox& rest = fresh.view->mesh.bounds;
    const SceneVec3 centre{(rest.lo.x + rest.hi.x) / 2, (rest.lo.y + rest.hi.y) / 2, (rest.lo.z + rest.hi.z) / 2};
    fresh.light_nodes = choose_lights(read, centre, fresh.lights_on);
    fresh.view->lights = place_lights(read, fresh.light_nodes);
    std::copy(read.environment.ambient, read.environment.ambient + 3, fresh.view->ambient);
    std::copy(read.environment.background, read.environment.background + 3, fresh.background);
    if (opts.scene_lights && fresh.lights_on > kMaxLights)
        std::cerr << "aseviewer: " << path << " has " << fresh.lights_on << " lights on; lit by the brightest "
                  << kMaxLights << " at the model's centre\n";
    bool animated = morphs;
    for (const SceneTransform& x : read.transforms) animated = animated || !x.tracks.empty();
    // Only a scene that moves, or is seen through its own camera, is kept.
    if (animated || camera >= 0) {
        fresh.playback.reset(new Playback(std::move(read), fresh.view->mesh));
        if (opts.frame_given) fresh.playback->set_frame(opts.frame);
        if (opts.frames_given) fresh.playback->set_frame(opts.frames_first);
        // An animation is framed over all its frames, so that nothing runs
        // out of the picture.
        fresh.bounds = fresh.playback->animated() ? fresh.playback->bounds() : fresh.view->mesh.bounds;
        pose_named(fresh);
    }
    // A camera level with a flat model sees a line: look from above instead.
    fresh.elevation = opts.elevation;
    const SceneBox& box = fresh.view->mesh.bounds;
    Bounds bounds;
    if (!box.empty) {
        bounds.add(Point3{box.lo.x, box.lo.y, box.lo.z});
        bounds.add(Point3{box.hi.x, box.hi.y, box.hi.z});
    }
    if (!opts.elevation_given && flat_to_level_view(bounds)) {
        fresh.elevation = 90.0f;
        std::cerr << "aseviewer: " << path << " is flat and would be seen edge-on; shown from above (--elevation to choose)\n";
    }
    model = std::move(fresh);
    return ModelProblem::None;
}

void load_named_textures(NamedModel& model, const Options& opts) {
    const SceneMesh& mesh = model.view->mesh;
    std::cout << "Filename: " << model.path << "\n";
    std::cout << "Scene: " << (opts.object > 0 ? 1 : model.objects) << " of " << model.objects << " objects, "
              << mesh.corners() / 3 << " faces, " << mesh.slots.size() << " materials and colours\n";
    std::map<std::string, GLuint> loaded;
    load_scene_textures(*model.view, model.path, opts.textures, loaded,
                        [](const std::string& warning) { std::cerr << "aseviewer: " << warning << "\n"; });
}

void pose_named(NamedModel& model) {
    if (!model.playback || !model.view) return;
    Playback& playback = *model.playback;
    playback.pose(model.view->mesh);
    if (!model.light_nodes.empty() && playback.animator().animated())
        model.view->lights = place_lights(playback.scene(), model.light_nodes,
                                          [&](int t) { return playback.animator().world(t); });
}

void free_named_textures(NamedModel& model) {
    if (!model.view) return;
    // Slots with one bitmap share its texture: each name goes back once.
    std::vector<GLuint> names;
    for (std::vector<GLuint>* list : {&model.view->textures, &model.view->alpha_textures,
                                      &model.view->glow_textures, &model.view->level_textures})
        for (GLuint& name : *list) {
            if (name != 0 && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
            name = 0;
        }
    if (!names.empty()) glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
}
