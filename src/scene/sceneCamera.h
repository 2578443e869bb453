// A scene's cameras: finding one by name, and what it sees at a pose, for
// the viewer and for anything that frames a scene the way its camera does.
#ifndef SCENECAMERA_H
#define SCENECAMERA_H

#include <string>

#include "animation.h"
#include "aseScene.h"

// What a scene camera sees, in the viewer's axes: where it stands, what it
// looks at and which way is up, and its projection for a window of the
// given aspect (width / height).
struct CameraView {
    double eye[3], centre[3], up[3];
    double fovy_degrees;  // the vertical field of view gluPerspective takes
    double near_clip, far_clip;
};

// The camera's field of view across the width, in radians: the file's, or
// 45 degrees where the file's is none a camera could have.
double camera_fov(const SceneNode& camera);

// The index in Scene::nodes of the camera called `name`, or -1.
int find_camera(const Scene& scene, const std::string& name);

// The camera `node` at the animator's pose. A target camera looks at its
// target; a free one along its own -Z, with its Y up. The file's field of
// view runs across the width. Near and far planes hold `box` (the scene's,
// in the viewer's axes), since the modelling tool clips only on request.
CameraView camera_view(const Scene& scene, const Animator& animator, int node, double aspect, const SceneBox& box);

#endif
