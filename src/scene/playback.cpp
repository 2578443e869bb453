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
    rest_.morphs = rest.morphs;
    // Each frame morphs only the morphing objects' vertices: the rest are
    // copied in once.
    if (!rest_.morphs.empty()) {
        morphed_positions_ = rest_.positions;
        morphed_normals_ = rest_.normals;
    }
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
    const double tick = frame_to_tick(scene_.timing, frame_);
    animator_.pose(tick);
    if (rest_.morphs.empty()) {
        pose_mesh(animator_, scene_, rest_.positions, rest_.normals, mesh);
        return;
    }
    morph_mesh(rest_, tick, morphed_positions_, morphed_normals_);
    pose_mesh(animator_, scene_, morphed_positions_, morphed_normals_, mesh);
}

SceneBox Playback::bounds() {
    // Every frame of a short animation; some 200 spread over a long one.
    const double step = std::max(1.0, (last_ - first_) / 200.0);
    SceneBox box;
    if (rest_.morphs.empty()) {
        box = animation_bounds(animator_, scene_, rest_, first_, last_, step);
    } else {
        // The mesh changes shape from frame to frame: each frame's own.
        SceneMesh shape;
        shape.runs = rest_.runs;
        shape.positions = rest_.positions;
        shape.normals = rest_.normals;
        for (double frame = first_;; frame += step) {
            if (frame > last_) frame = last_;
            morph_mesh(rest_, frame_to_tick(scene_.timing, frame), shape.positions, shape.normals);
            const SceneBox at = animation_bounds(animator_, scene_, shape, frame, frame, 1.0);
            if (!at.empty) {
                box.add(at.lo);
                box.add(at.hi);
            }
            if (frame >= last_) break;
        }
    }
    animator_.pose(frame_to_tick(scene_.timing, frame_));
    return box;
}
