// Simplifying a drawn mesh slot by slot with meshoptimizer.
//
// What stays where it is:
// - materials: each slot is simplified alone, so no face changes slot and a
//   vertex on the line between two materials lies on an open edge of both
//   slots' faces: a border, locked (meshopt_SimplifyLockBorder);
// - borders: the open edges of a surface (a plane's rim, a hole) are
//   locked the same way, so the outline of an open model does not move;
// - seams: corners alike bit for bit in every attribute are welded first,
//   and those that differ (a texture seam, a hard edge) stay two vertices at
//   one place. Their edges are open in the index graph, and the simplifier
//   finds the vertex across at the same position: the two collapse only
//   together, along the seam, so neither the texture nor the crease tears;
//   three or more vertices at one place are locked.
#include "lod.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace {

// Slots below this many faces are kept whole: too few to gain from, and a
// small part (a screw, a label) loses its shape first.
const size_t kSmallSlot = 64;

// The deviation the simplifier may reach, relative to the mesh's extent:
// enough never to stop short of the budget on a smooth model, small enough
// that the outline stays within a few pixels in a full-window view.
const float kMaxError = 0.02f;

// Per-vertex attributes appended to `out` from vertex `v` of `in`.
void copy_vertex(const SceneMesh& in, size_t v, SceneMesh& out) {
    out.positions.insert(out.positions.end(), &in.positions[3 * v], &in.positions[3 * v] + 3);
    out.normals.insert(out.normals.end(), &in.normals[3 * v], &in.normals[3 * v] + 3);
    if (!in.texcoords.empty())
        out.texcoords.insert(out.texcoords.end(), &in.texcoords[2 * v], &in.texcoords[2 * v] + 2);
    if (!in.colours.empty()) out.colours.insert(out.colours.end(), &in.colours[4 * v], &in.colours[4 * v] + 4);
    for (size_t c = 0; c < in.channel_texcoords.size(); ++c)
        out.channel_texcoords[c].insert(out.channel_texcoords[c].end(), &in.channel_texcoords[c][2 * v],
                                        &in.channel_texcoords[c][2 * v] + 2);
}

}  // namespace

Simplified simplify_mesh(const SceneMesh& mesh, size_t max_faces) {
    Simplified r;
    size_t faces = 0;
    for (const MeshSlot& slot : mesh.slots)
        if (!slot.collision) faces += slot.count / 3;
    r.faces_before = faces;
    r.faces_after = faces;
    // Morphing vertices would need every frame simplified alike.
    if (faces <= max_faces || !mesh.morphs.empty() || mesh.corners() == 0) return r;
    const double share = static_cast<double>(max_faces) / faces;

    SceneMesh& out = r.mesh;
    out.slots = mesh.slots;
    out.channels = mesh.channels;
    out.channel_texcoords.resize(mesh.channel_texcoords.size());
    out.bounds = mesh.bounds;
    auto vertex = [&](size_t corner) -> uint32_t {
        return mesh.indices.empty() ? static_cast<uint32_t>(corner) : mesh.indices[corner];
    };

    std::vector<uint32_t> local, remap, source, simplified, placed;
    std::vector<float> positions;
    for (MeshSlot& slot : out.slots) {
        const size_t n = slot.count - slot.count % 3;
        const size_t first = slot.first;
        slot.first = out.indices.size();
        slot.count = 0;
        if (n == 0) continue;
        // The slot's vertices as numbers from its lowest: a run's vertices
        // are together, so the range is about the slot's own.
        uint32_t lo = UINT32_MAX, hi = 0;
        for (size_t c = first; c < first + n; ++c) {
            lo = std::min(lo, vertex(c));
            hi = std::max(hi, vertex(c));
        }
        const size_t range = size_t(hi) - lo + 1;
        local.resize(n);
        for (size_t c = 0; c < n; ++c) local[c] = vertex(first + c) - lo;

        // Weld what is alike in every attribute drawn; what differs stays apart.
        std::vector<meshopt_Stream> streams = {{&mesh.positions[3 * size_t(lo)], 12, 12},
                                               {&mesh.normals[3 * size_t(lo)], 12, 12}};
        if (!mesh.texcoords.empty()) streams.push_back({&mesh.texcoords[2 * size_t(lo)], 8, 8});
        if (!mesh.colours.empty()) streams.push_back({&mesh.colours[4 * size_t(lo)], 16, 16});
        for (const std::vector<float>& channel : mesh.channel_texcoords)
            streams.push_back({&channel[2 * size_t(lo)], 8, 8});
        remap.resize(range);
        const size_t unique =
            meshopt_generateVertexRemapMulti(remap.data(), local.data(), n, range, streams.data(), streams.size());
        meshopt_remapIndexBuffer(local.data(), local.data(), n, remap.data());
        source.assign(unique, UINT32_MAX);
        for (size_t v = 0; v < range; ++v)
            if (remap[v] != UINT32_MAX && source[remap[v]] == UINT32_MAX)
                source[remap[v]] = lo + static_cast<uint32_t>(v);

        const std::vector<uint32_t>* kept = &local;
        if (!slot.collision && n / 3 >= kSmallSlot) {
            positions.resize(3 * unique);
            for (size_t u = 0; u < unique; ++u)
                std::copy_n(&mesh.positions[3 * size_t(source[u])], 3, &positions[3 * u]);
            const size_t target = std::max<size_t>(3, static_cast<size_t>(n / 3 * share) * 3);
            simplified.resize(n);
            float error = 0.0f;
            simplified.resize(meshopt_simplify(simplified.data(), local.data(), n, positions.data(), unique, 12, target,
                                               kMaxError, meshopt_SimplifyLockBorder, &error));
            r.error = std::max(r.error, error);
            kept = &simplified;
        }
        // The vertices the kept faces use, in the order of their first corners.
        placed.assign(unique, UINT32_MAX);
        for (uint32_t u : *kept) {
            if (placed[u] == UINT32_MAX) {
                placed[u] = static_cast<uint32_t>(out.vertices());
                copy_vertex(mesh, source[u], out);
            }
            out.indices.push_back(placed[u]);
        }
        slot.count = kept->size();
    }
    r.faces_after = 0;
    for (const MeshSlot& slot : out.slots)
        if (!slot.collision) r.faces_after += slot.count / 3;
    return r;
}

SimplifyJob::SimplifyJob(const SceneMesh& mesh, size_t max_faces) {
    thread_ = std::thread([this, &mesh, max_faces] {
        const auto start = std::chrono::steady_clock::now();
        result_ = simplify_mesh(mesh, max_faces);
        seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        done_.store(true, std::memory_order_release);
    });
}

SimplifyJob::~SimplifyJob() {
    if (thread_.joinable()) thread_.join();
}
