// A scene's cameras: found by name, placed at a pose.
#include "sceneCamera.h"

#include <algorithm>
#include <cmath>

#include "fieldOfView.h"

double camera_fov(const SceneNode& camera) {
    const double fov = camera.settings.fov;
    // A field of view outside 0.01 to 3.1 radians falls back to pi / 4 (45 degrees). So does NaN,
    // since both comparisons fail on it.
    return fov > 0.01 && fov < 3.1 ? fov : 0.7853981633974483;
}

int find_camera(const Scene& scene, const std::string& name) {
    for (size_t i = 0; i < scene.nodes.size(); ++i)
        if (scene.nodes[i].kind == SceneNode::camera && scene.nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

CameraView camera_view(const Scene& scene, const Animator& animator, int node, double aspect, const SceneBox& box) {
    const SceneNode& camera = scene.nodes[node];
    // Column 3 of the world matrix is the camera's position, column 2 its Z axis and column 1 its
    // Y axis.
    const Mat4& w = animator.world(camera.transform);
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
        // A free camera looks down its own -Z, and the centre is put one unit ahead of the eye.
        viewer(-w.at(0, 2), -w.at(1, 2), -w.at(2, 2), forward);
        for (int k = 0; k < 3; ++k) v.centre[k] = v.eye[k] + forward[k];
    }
    viewer(w.at(0, 1), w.at(1, 1), w.at(2, 1), v.up);

    const double a = aspect > 0 ? aspect : 1.0;
    v.fovy_degrees = vertical_fov(camera_fov(camera), a) * 180 / 3.14159265358979323846;

    // The far plane is the distance to the farthest box corner (at least 1) times 1.5; the near
    // plane is a fixed 1/2000 of it. A farthest corner at 10 gives far 15 and near 0.0075.
    double far_clip = 1.0;
    if (!box.empty) {
        for (int corner = 0; corner < 8; ++corner) {
            // Bits 1, 2 and 4 of the corner number pick hi or lo on x, y and z, which covers all
            // eight corners.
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
