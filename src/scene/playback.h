// Playing a scene's animation in the viewer: which frame is shown, how time
// moves it and the mesh posed for it. Plain C++: the frame loop and OpenGL
// act on the results.
#ifndef PLAYBACK_H
#define PLAYBACK_H

#include <memory>
#include <string>
#include <vector>

#include "animation.h"
#include "aseScene.h"
#include "sceneMesh.h"

class Playback {
public:
    // Takes the scene (its tracks are read while playing; its objects' lists
    // are freed) and the mesh built from it at rest.
    Playback(Scene scene, const SceneMesh& rest);
    // The animator points into the scene it holds.
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    const Scene& scene() const { return scene_; }
    // Whether any node has a track or any object mesh frames.
    bool animated() const { return animator_.animated() || !rest_.morphs.empty(); }
    double first_frame() const { return first_; }
    double last_frame() const { return last_; }
    double frame_speed() const { return speed_; }

    // The frame shown; set within the range, times past its end loop round.
    double frame() const { return frame_; }
    void set_frame(double frame);
    void advance(double seconds) { set_frame(frame_ + seconds * speed_); }
    // One whole frame on or back, from the frame shown rounded.
    void step(int frames);

    // The mesh as the pose of the frame shown has it; nothing to do when the
    // frame is the one last posed (paused, or a frame drawn twice).
    void pose(SceneMesh& mesh);
    Animator& animator() { return animator_; }

    // The box every frame's mesh stays in.
    SceneBox bounds();

private:
    Scene scene_;
    Animator animator_;
    SceneMesh rest_;  // the corners at rest, their objects' runs and mesh frames
    // The corners at rest as the frame shown morphs them.
    std::vector<float> morphed_positions_, morphed_normals_;
    double first_, last_, speed_;
    double frame_;
    double posed_;  // the frame the mesh was last posed at; NaN: none yet
};

#endif
