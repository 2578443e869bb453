// Playing a scene's animation in the viewer: which frame is shown, how time
// moves it, the mesh posed for it, and what a scene camera sees. Plain C++:
// the frame loop and OpenGL act on the results.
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
    bool animated() const { return animator_.animated(); }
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
    SceneMesh rest_;  // the corners at rest and their objects' runs
    double first_, last_, speed_;
    double frame_;
    double posed_;  // the frame the mesh was last posed at; NaN: none yet
};

// What a scene camera sees, in the viewer's axes: where it stands, what it
// looks at and which way is up, and its projection for a window of the
// given aspect (width / height).
struct CameraView {
    double eye[3], centre[3], up[3];
    double fovy_degrees;  // the vertical field of view gluPerspective takes
    double near_clip, far_clip;
};

// The index in Scene::nodes of the camera called `name`, or -1.
int find_camera(const Scene& scene, const std::string& name);

// The camera `node` at the animator's pose. A target camera looks at its
// target; a free one along its own -Z, with its Y up. The file's field of
// view runs across the width. Near and far planes hold `box` (the scene's,
// in the viewer's axes), since the modelling tool clips only on request.
CameraView camera_view(const Scene& scene, const Animator& animator, int node, double aspect, const SceneBox& box);

#endif
