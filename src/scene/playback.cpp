// Playback: the frame clock of an animated scene.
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
