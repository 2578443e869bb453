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
//
// The simplifier's tables take some 125 bytes a face, so a large slot is
// cut in pieces, near faces together, each simplified with its cut edges
// locked (they are open in the piece) so that the pieces still meet; the
// pieces' result, a few times the budget, is then simplified whole. That
// keeps the memory a simplification takes to that of a piece, whatever the
// model's size.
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

// The pieces' passes stop at an eighth of that: a piece's cut edges are
// locked, and a piece pressed to its share of the budget in spite of them
// would crush its inside, which the last, whole pass could not undo.
const float kPieceError = kMaxError / 8;

const uint32_t kNone = UINT32_MAX;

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

// A box's largest side, as the simplifier measures a mesh's extent.
float extent_of(const SceneBox& box) {
    if (box.empty) return 0.0f;
    return std::max({box.hi.x - box.lo.x, box.hi.y - box.lo.y, box.hi.z - box.lo.z});
}

// Simplifies lists of welded corners, each on the vertices it uses alone,
// so that the simplifier's tables are the size of the list, not the slot's.
class Reducer {
public:
    Reducer(const SceneMesh& mesh, const std::vector<uint32_t>& source)
        : mesh_(mesh), source_(source), local_(source.size(), kNone) {}

    // Appends to `into` the corners `corners` cut toward `target` corners,
    // the deviation at most `max_error` (in the mesh's units); returns the
    // deviation reached, in the same units.
    float reduce(const uint32_t* corners, size_t count, size_t target, float max_error, std::vector<uint32_t>& into) {
        used_.clear();
        part_.resize(count);
        for (size_t c = 0; c < count; ++c) {
            uint32_t& local = local_[corners[c]];
            if (local == kNone) {
                local = static_cast<uint32_t>(used_.size());
                used_.push_back(corners[c]);
            }
            part_[c] = local;
        }
        positions_.resize(3 * used_.size());
        SceneBox box;
        for (size_t u = 0; u < used_.size(); ++u) {
            const float* p = &mesh_.positions[3 * size_t(source_[used_[u]])];
            std::copy_n(p, 3, &positions_[3 * u]);
            box.add(SceneVec3{p[0], p[1], p[2]});
        }
        const float extent = extent_of(box);
        out_.resize(count);
        float error = 0.0f;
        const size_t kept =
            meshopt_simplify(out_.data(), part_.data(), count, positions_.data(), used_.size(), 12, target,
                             extent > 0.0f ? max_error / extent : 0.0f, meshopt_SimplifyLockBorder, &error);
        for (size_t c = 0; c < kept; ++c) into.push_back(used_[out_[c]]);
        for (uint32_t u : used_) local_[u] = kNone;
        return error * extent;
    }

private:
    const SceneMesh& mesh_;
    const std::vector<uint32_t>& source_;
    std::vector<uint32_t> local_;  // per welded vertex: its number in the list at hand
    std::vector<uint32_t> used_, part_, out_;
    std::vector<float> positions_;
};

// The order of a slot's triangles that keeps near ones together: by the
// cell of a 16 x 16 x 16 grid over the box that their first corner is in
// (at(t): its position), the cells in Morton order.
template <class At>
std::vector<uint32_t> triangles_in_space(size_t triangles, At at, const SceneBox& box) {
    const int kSide = 16;
    const float lo[3] = {box.lo.x, box.lo.y, box.lo.z}, hi[3] = {box.hi.x, box.hi.y, box.hi.z};
    auto cell = [&](size_t t) {
        const float* p = at(t);
        uint32_t code = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const float span = hi[axis] - lo[axis];
            int k = span > 0.0f ? static_cast<int>((p[axis] - lo[axis]) / span * kSide) : 0;
            k = std::min(kSide - 1, std::max(0, k));
            for (int bit = 0; bit < 4; ++bit) code |= static_cast<uint32_t>((k >> bit) & 1) << (3 * bit + axis);
        }
        return code;
    };
    std::vector<uint32_t> start(kSide * kSide * kSide + 1, 0);
    for (size_t t = 0; t < triangles; ++t) ++start[cell(t) + 1];
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    std::vector<uint32_t> order(triangles);
    for (size_t t = 0; t < triangles; ++t) order[start[cell(t)]++] = static_cast<uint32_t>(t);
    return order;
}

// Corners cut to a whole number of triangles, at least one.
size_t corners_for(double faces) { return std::max<size_t>(1, static_cast<size_t>(faces)) * 3; }

// A slot's n corners (corner(c): its welded vertex; at(t): the position of
// triangle t's first corner) simplified toward `target` corners into
// `result`: in pieces of about `piece_faces` faces while there are more
// than twice that, whole at the end. A large slot's corners are read where
// they are, never copied whole.
template <class Corner, class At>
float simplify_slot(size_t n, Corner corner, At at, size_t target, size_t piece_faces, float max_error,
                    Reducer& reducer, const SceneBox& box, std::vector<uint32_t>& result) {
    float error = 0.0f;
    const size_t piece = 3 * std::max<size_t>(piece_faces, kSmallSlot);
    const float piece_error = max_error * (kPieceError / kMaxError);
    result.clear();
    if (n > 2 * piece && 2 * target < n) {
        // The first pass takes the triangles near ones together; its
        // pieces come out in that order, so later passes keep it.
        std::vector<uint32_t> order = triangles_in_space(n / 3, at, box);
        std::vector<uint32_t> gathered;
        gathered.reserve(piece);
        const double share = 2.0 * target / n;
        for (size_t first = 0; first < order.size(); first += piece / 3) {
            gathered.clear();
            const size_t last = std::min(order.size(), first + piece / 3);
            for (size_t k = first; k < last; ++k)
                for (size_t c = 3 * size_t(order[k]); c < 3 * size_t(order[k]) + 3; ++c) gathered.push_back(corner(c));
            error = std::max(error, reducer.reduce(gathered.data(), gathered.size(),
                                                   corners_for(gathered.size() / 3 * share), piece_error, result));
        }
        std::vector<uint32_t>().swap(order);
        // Further passes while the cut edges left keep it large and it
        // still shrinks by a quarter or more.
        std::vector<uint32_t> next;
        while (result.size() > 2 * piece && 2 * target < result.size()) {
            next.clear();
            const double pass_share = 2.0 * target / result.size();
            for (size_t first = 0; first < result.size(); first += piece) {
                const size_t count = std::min(piece, result.size() - first);
                error = std::max(error, reducer.reduce(&result[first], count, corners_for(count / 3 * pass_share),
                                                       piece_error, next));
            }
            const bool shrank = next.size() * 4 <= result.size() * 3;
            result.swap(next);
            if (!shrank) break;
        }
    } else {
        result.reserve(n);
        for (size_t c = 0; c < n; ++c) result.push_back(corner(c));
    }
    std::vector<uint32_t> whole;
    error = std::max(error, reducer.reduce(result.data(), result.size(), target, max_error, whole));
    result.swap(whole);
    return error;
}

// Each slot's lines once: the unique edges of its triangles, by vertex.
void add_edges(SceneMesh& out) {
    std::vector<uint64_t> keys;
    for (MeshSlot& slot : out.slots) {
        slot.edge_first = out.edges.size();
        slot.edge_count = 0;
        if (slot.collision) continue;
        keys.clear();
        for (size_t c = slot.first; c + 3 <= slot.first + slot.count; c += 3)
            for (int k = 0; k < 3; ++k) {
                const uint64_t a = out.indices[c + k], b = out.indices[c + (k + 1) % 3];
                keys.push_back(std::min(a, b) << 32 | std::max(a, b));
            }
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (uint64_t key : keys) {
            out.edges.push_back(static_cast<uint32_t>(key >> 32));
            out.edges.push_back(static_cast<uint32_t>(key));
        }
        slot.edge_count = 2 * keys.size();
    }
}

}  // namespace

Simplified simplify_mesh(const SceneMesh& mesh, size_t max_faces, size_t piece_faces) {
    Simplified r;
    size_t faces = 0;
    for (const MeshSlot& slot : mesh.slots)
        if (!slot.collision) faces += slot.count / 3;
    r.faces_before = faces;
    r.faces_after = faces;
    // Morphing vertices would need every frame simplified alike.
    if (faces <= max_faces || !mesh.morphs.empty() || mesh.corners() == 0) return r;
    const double share = static_cast<double>(max_faces) / faces;
    const float mesh_extent = extent_of(mesh.bounds);

    SceneMesh& out = r.mesh;
    out.slots = mesh.slots;
    out.channels = mesh.channels;
    out.channel_texcoords.resize(mesh.channel_texcoords.size());
    out.bounds = mesh.bounds;
    auto vertex = [&](size_t corner) -> uint32_t {
        return mesh.indices.empty() ? static_cast<uint32_t>(corner) : mesh.indices[corner];
    };

    std::vector<uint32_t> welded, corners, source, placed;
    for (MeshSlot& slot : out.slots) {
        const size_t n = slot.count - slot.count % 3;
        const size_t first = slot.first;
        slot.first = out.indices.size();
        slot.count = 0;
        if (n == 0) continue;
        uint32_t lo = UINT32_MAX, hi = 0;
        for (size_t c = first; c < first + n; ++c) {
            lo = std::min(lo, vertex(c));
            hi = std::max(hi, vertex(c));
        }
        // Welded numbers by vertex number from `base`: the slot's lowest, or
        // for an indexed mesh 0, so that its corners are read where they are.
        const bool indexed = !mesh.indices.empty();
        const size_t base = indexed ? 0 : lo;
        const size_t count = size_t(hi) + 1 - base;

        // Weld what is alike in every attribute drawn; what differs stays apart.
        std::vector<meshopt_Stream> streams = {{&mesh.positions[3 * base], 12, 12}, {&mesh.normals[3 * base], 12, 12}};
        if (!mesh.texcoords.empty()) streams.push_back({&mesh.texcoords[2 * base], 8, 8});
        if (!mesh.colours.empty()) streams.push_back({&mesh.colours[4 * base], 16, 16});
        for (const std::vector<float>& channel : mesh.channel_texcoords) streams.push_back({&channel[2 * base], 8, 8});
        welded.resize(count);
        const size_t unique = meshopt_generateVertexRemapMulti(welded.data(), indexed ? &mesh.indices[first] : nullptr,
                                                               n, count, streams.data(), streams.size());
        source.assign(unique, kNone);
        for (size_t v = 0; v < count; ++v)
            if (welded[v] != kNone && source[welded[v]] == kNone) source[welded[v]] = base + static_cast<uint32_t>(v);
        auto corner = [&](size_t c) { return welded[vertex(first + c) - base]; };
        if (!slot.collision && n / 3 >= kSmallSlot) {
            Reducer reducer(mesh, source);
            auto at = [&](size_t t) { return &mesh.positions[3 * size_t(vertex(first + 3 * t))]; };
            r.error = std::max(r.error, simplify_slot(n, corner, at, corners_for(n / 3 * share), piece_faces,
                                                      kMaxError * mesh_extent, reducer, mesh.bounds, corners));
        } else {
            corners.resize(n);
            for (size_t c = 0; c < n; ++c) corners[c] = corner(c);
        }
        // The vertices the kept faces use, in the order of their first corners.
        placed.assign(unique, kNone);
        for (uint32_t u : corners) {
            if (placed[u] == kNone) {
                placed[u] = static_cast<uint32_t>(out.vertices());
                copy_vertex(mesh, source[u], out);
            }
            out.indices.push_back(placed[u]);
        }
        slot.count = corners.size();
    }
    if (mesh_extent > 0.0f) r.error /= mesh_extent;
    r.faces_after = 0;
    for (const MeshSlot& slot : out.slots)
        if (!slot.collision) r.faces_after += slot.count / 3;
    add_edges(out);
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
