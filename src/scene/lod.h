// A lighter mesh to draw while the view moves: each slot of a large mesh
// simplified on its own (meshoptimizer's edge collapses), so that a turning
// frame stays fast while a still one shows every face. Plain C++: no OpenGL.
#ifndef LOD_H
#define LOD_H

#include <atomic>
#include <cstddef>
#include <thread>

#include "sceneMesh.h"

// Faces a moving frame may draw: what this kind of machine (2 shared cores,
// Mesa llvmpipe, an 800x600 window, immediate mode as drawGL_scene sends it)
// draws well within 50 ms. bench/bench_lod on the 1M-face torus at a load
// average of 5: 50,000 faces turned at 74 frames a second textured, 86
// plain, 39 wireframe (each edge drawn once: lines cost llvmpipe about four
// times what faces do). docs/performance.md has the figures.
constexpr size_t kMovingFaces = 50000;

// Faces a large slot is simplified in at a time: the simplifier's memory
// is that of a piece (some 125 bytes a face), not of the model.
constexpr size_t kPieceFaces = 50000;

// What a simplification gave: faces before and after, and the largest
// deviation the simplifier reports, relative to the mesh's extent.
struct Simplified {
    SceneMesh mesh;  // empty (no corners) when there is nothing to gain
    size_t faces_before = 0, faces_after = 0;
    float error = 0.0f;
};

// The mesh cut down to about max_faces faces, or an empty one when it has
// no more than that already, or morphs (its vertices move frame to frame).
// Each slot keeps its material and its share of the faces; a collision
// hull's slot and a slot of fewer than a few dozen faces stay as they are.
// The result is indexed, has the same slots in the same order (their
// corners fewer) and the same mapping channels, and each slot's edges once
// (SceneMesh::edges) for the wireframe; no runs, no morphs. A slot of more
// than twice piece_faces is simplified in pieces of that size first.
Simplified simplify_mesh(const SceneMesh& mesh, size_t max_faces, size_t piece_faces = kPieceFaces);

// simplify_mesh on a thread of its own, started at once. `mesh` must stay
// alive and unchanged until done() or the job's end: the destructor waits
// for the thread, so destroy the job before the mesh.
class SimplifyJob {
public:
    SimplifyJob(const SceneMesh& mesh, size_t max_faces);
    ~SimplifyJob();
    SimplifyJob(const SimplifyJob&) = delete;
    SimplifyJob& operator=(const SimplifyJob&) = delete;

    bool done() const { return done_.load(std::memory_order_acquire); }
    // Only once done(): what the thread made, and how long it took.
    Simplified& result() { return result_; }
    double seconds() const { return seconds_; }

private:
    Simplified result_;
    double seconds_ = 0.0;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

#endif
