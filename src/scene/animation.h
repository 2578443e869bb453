// The pose of an animated scene at any time: each node's local transform
// from its tracks, composed with its parent's, and what that does to each
// object's vertices. Plain C++: no OpenGL here.
//
// Conventions, as the modelling tool writes them: a rotation key's (axis,
// angle) is the modelling tool's left-handed angle-axis (a right-handed turn
// by -angle), and the turn since the key before, applied after it in the
// parent's frame; the first key turns from no rotation. Positions and
// scales are the node's local values in its parent's frame. Between keys,
// positions and scales are linear and rotations spherical; Bezier and TCB
// keys are taken at their key values and interpolated the same way. The
// exporter leaves out turns by nothing, so a rotation track that starts
// after the first frame turns from no rotation, one key spacing before its
// first key.
#ifndef ANIMATION_H
#define ANIMATION_H

#include <vector>

#include "aseScene.h"
#include "sceneMesh.h"

// A 4 x 4 transform, column-major as OpenGL takes it, on column vectors.
struct Mat4 {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double& at(int row, int col) { return m[4 * col + row]; }
    double at(int row, int col) const { return m[4 * col + row]; }
};

Mat4 operator*(const Mat4& a, const Mat4& b);
Mat4 affine_inverse(const Mat4& a);
// *NODE_TM's rows as a transform of the file's axes.
Mat4 node_tm(const SceneTransform& x);
SceneVec3 transform_point(const Mat4& m, const SceneVec3& p);

struct Quat {
    double w = 1, x = 0, y = 0, z = 0;
};
Quat operator*(const Quat& a, const Quat& b);
// The modelling tool's angle-axis as a rotation of the file's axes.
Quat rotation_key(const float axis[3], float angle);
Quat slerp(const Quat& a, Quat b, double t);
Mat4 rotation_matrix(const Quat& q);

// Frame numbers and ticks.
double frame_to_tick(const SceneTiming& timing, double frame);

// A transform taken apart: translation, rotation and scale, a mirror as a
// negative X scale.
void decompose(const Mat4& m, SceneVec3& translation, Quat& rotation, SceneVec3& scale);

// A rotation track's keys as whole rotations: each key's turn accumulated,
// led by no rotation one key spacing before a first key that comes after
// the first frame.
void accumulated_turns(const SceneTiming& timing, const SceneTrack& track, std::vector<double>& ticks,
                       std::vector<Quat>& turns);

class Animator {
public:
    explicit Animator(const Scene& scene);

    // Whether any node has a track.
    bool animated() const { return animated_; }

    // Every node's world transform at `tick` (file axes). Each track keeps
    // where it was last: moving on from the last time costs the keys passed.
    void pose(double tick);
    const Mat4& world(int transform) const { return world_[transform]; }

    // What the pose does to an object's vertices as the scene reader gives
    // them (the viewer's axes): world(t) . inverse(NODE_TM), in those axes.
    // The identity for an object whose node and its parents do not move.
    Mat4 object_motion(int transform) const;

private:
    struct Channel {
        const SceneTrack* track = nullptr;
        std::vector<double> ticks;  // the keys' times; a rotation may lead with one of its own
        std::vector<Quat> turns;    // rotation: each key's accumulated rotation
        size_t at = 0;              // the key at or before the last time asked
    };
    struct Node {
        int parent = -1;
        Mat4 tm, tm_inverse;
        // The inverse of where the parts below put it at rest: a mesh moves
        // from there, so that what the parts cannot hold (a shear) stays in
        // the mesh and its rest pose is the file's.
        Mat4 rest_inverse;
        // Its transform in its parent's frame at export, taken apart.
        SceneVec3 position{0, 0, 0}, scale{1, 1, 1};
        Quat rotation;
        Channel channels[3];
        bool moves = false;  // it or a parent has a track
    };
    void local(Node& n, double tick, Mat4& out);

    std::vector<Node> nodes_;
    std::vector<int> order_;  // parents before children
    std::vector<Mat4> world_;
    bool animated_ = false;
};

// The mesh's corners as the pose moves them, from their places at rest:
// positions by each object's motion, normals by its inverse transpose.
// Objects that do not move keep their corners.
void pose_mesh(const Animator& animator, const Scene& scene, const std::vector<float>& rest_positions,
               const std::vector<float>& rest_normals, SceneMesh& mesh);

// Every corner's box over the frames first..last (every step-th and the
// last), as the pose moves them: what framing must hold.
SceneBox animation_bounds(Animator& animator, const Scene& scene, const SceneMesh& rest, double first_frame,
                          double last_frame, double step);

#endif
