// Playback: the frame clock of an animated scene and its cameras.
#include "playback.h"

#include <algorithm>
#include <cmath>

Playback::Playback(Scene scene, const SceneMesh& rest)
    : scene_(std::move(scene)),
      animator_(scene_),

      first_(scene_.timing.first_frame),
      last_(std::max(scene_.timing.first_frame, scene_.timing.last_frame)),
      speed_(scene_.timing.frame_speed > 0 && std::isfinite(scene_.timing.frame_speed) ? scene_.timing.frame_speed
                                                                                         : 30.0),
      frame_(first_),
      posed_(std::nan("")) {
    // The mesh is built: its lists in the scene would only take memory.
    release_geometry(scene_);
    rest_.positions = rest.positions;
    rest_.normals = rest.normals;
    rest_.runs = rest.runs;
}

void Playback::set_frame(double frame) {
    const double length = last_ - first_;
    if (!std::isfinite(frame)) frame = first_;
    if (length <= 0) {
        frame_ = first_;
    } else if (frame < first_ || frame > last_) {
        frame_ = first_ + std::fmod(frame - first_, length);
        if (frame_ < first_) frame_ += length;
    } else {
        frame_ = frame;
    }
}

void Playback::step(int frames) {
    double next = std::floor(frame_ + 0.5) + frames;
    // Stepping wraps round the range, as playing does.
    if (next > last_) next = first_;
    if (next < first_) next = last_;
    frame_ = next;
}

void Playback::pose(SceneMesh& mesh) {
    if (frame_ == posed_) return;
    posed_ = frame_;
    animator_.pose(frame_to_tick(scene_.timing, frame_));
    pose_mesh(animator_, scene_, rest_.positions, rest_.normals, mesh);
}

SceneBox Playback::bounds() {
    // Every frame of a short animation; some 200 spread over a long one.
    const double step = std::max(1.0, (last_ - first_) / 200.0);
    SceneBox box = animation_bounds(animator_, scene_, rest_, first_, last_, step);
    animator_.pose(frame_to_tick(scene_.timing, frame_));
    return box;
}

int find_camera(const Scene& scene, const std::string& name) {
    for (size_t i = 0; i < scene.nodes.size(); ++i)
        if (scene.nodes[i].kind == SceneNode::camera && scene.nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

CameraView camera_view(const Scene& scene, const Animator& animator, int node, double aspect, const SceneBox& box) {
    const SceneNode& camera = scene.nodes[node];
    const Mat4& w = animator.world(camera.xform);
    // The file's axes to the viewer's: (x, y, z) -> (x, z, -y).
    auto viewer = [](double x, double y, double z, double out[3]) {
        out[0] = x, out[1] = z, out[2] = -y;
    };
    CameraView v;
    viewer(w.at(0, 3), w.at(1, 3), w.at(2, 3), v.eye);
    if (camera.target >= 0) {
        const Mat4& t = animator.world(camera.target);
        viewer(t.at(0, 3), t.at(1, 3), t.at(2, 3), v.centre);
    } else {
        double forward[3];
        viewer(-w.at(0, 2), -w.at(1, 2), -w.at(2, 2), forward);
        for (int k = 0; k < 3; ++k) v.centre[k] = v.eye[k] + forward[k];
    }
    viewer(w.at(0, 1), w.at(1, 1), w.at(2, 1), v.up);

    double fov = camera.settings.fov;
    if (!(fov > 0.01 && fov < 3.1)) fov = 0.7853981633974483;
    const double a = aspect > 0 ? aspect : 1.0;
    v.fovy_degrees = 2 * std::atan(std::tan(fov / 2) / a) * 180 / 3.14159265358979323846;

    double far_clip = 1.0;
    if (!box.empty) {
        for (int corner = 0; corner < 8; ++corner) {
            const double p[3] = {corner & 1 ? box.hi.x : box.lo.x, corner & 2 ? box.hi.y : box.lo.y,
                                 corner & 4 ? box.hi.z : box.lo.z};
            const double d = std::sqrt((p[0] - v.eye[0]) * (p[0] - v.eye[0]) + (p[1] - v.eye[1]) * (p[1] - v.eye[1]) +
                                       (p[2] - v.eye[2]) * (p[2] - v.eye[2]));
            far_clip = std::max(far_clip, d);
        }
    }
    v.far_clip = far_clip * 1.5;
    v.near_clip = v.far_clip / 2000;
    return v;
}
