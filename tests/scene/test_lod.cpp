// The simplified mesh drawn while the view moves: within its budget, with
// its slots, its borders, its texture seams and its outline kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "lod.h"

namespace {

struct Vec {
    float x, y, z;
};

// A grid of (nu + 1) x (nv + 1) vertices, the last row and column repeating
// the first's positions with texture coordinate 1 where those have 0 (as
// exporters write a wrapped texture), two triangles a cell. Cells with
// i < split go to slot 0 (material 0), the rest to slot 1; each slot's
// corners together.
// `wrap`: the last row and column are placed as the first, bit for bit.
template <class Place>
SceneMesh grid_mesh(int nu, int nv, int split, bool wrap, Place place) {
    SceneMesh m;
    for (int i = 0; i <= nu; ++i)
        for (int j = 0; j <= nv; ++j) {
            const float u = float(i) / nu, v = float(j) / nv;
            Vec p, n;
            place(wrap ? float(i % nu) / nu : u, wrap ? float(j % nv) / nv : v, p, n);
            m.positions.insert(m.positions.end(), {p.x, p.y, p.z});
            m.normals.insert(m.normals.end(), {n.x, n.y, n.z});
            m.texcoords.insert(m.texcoords.end(), {u, v});
            m.bounds.add(SceneVec3{p.x, p.y, p.z});
        }
    auto at = [nv](int i, int j) { return uint32_t(i * (nv + 1) + j); };
    for (int material = 0; material < 2; ++material) {
        MeshSlot slot;
        slot.material = material;
        slot.first = m.indices.size();
        for (int i = material ? split : 0; i < (material ? nu : split); ++i)
            for (int j = 0; j < nv; ++j)
                m.indices.insert(m.indices.end(),
                                 {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        slot.count = m.indices.size() - slot.first;
        m.slots.push_back(slot);
    }
    return m;
}

// A closed torus around z, ring 3, tube 1.2: the shape of the benchmark models.
SceneMesh torus(int nu, int nv) {
    return grid_mesh(nu, nv, nu / 3, true, [](float u, float v, Vec& p, Vec& n) {
        const float a = 2 * float(M_PI) * u, b = 2 * float(M_PI) * v;
        n = {std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)};
        p = {3 * std::cos(a) + 1.2f * n.x, 3 * std::sin(a) + 1.2f * n.y, 1.2f * n.z};
    });
}

// An open, gently waved sheet 10 x 10: its rim is a border.
SceneMesh sheet(int n) {
    return grid_mesh(n, n, n / 2, false, [](float u, float v, Vec& p, Vec& normal) {
        p = {10 * u, 10 * v, 0.3f * std::sin(6 * u) * std::cos(5 * v)};
        normal = {0, 0, 1};
    });
}

size_t faces_of(const SceneMesh& m) { return m.corners() / 3; }

Vec position(const SceneMesh& m, size_t corner) {
    const size_t v = m.indices.empty() ? corner : m.indices[corner];
    return {m.positions[3 * v], m.positions[3 * v + 1], m.positions[3 * v + 2]};
}

// The pixels a mesh covers seen along one axis (0 x, 1 y, 2 z) or the
// diagonal (3), on a square of `size` pixels over the box [-5, 5] (or
// [0, 10] for the sheet, by `lo`): each triangle filled where it holds a
// pixel's centre, whichever way it winds.
std::vector<char> silhouette(const SceneMesh& m, int axis, int size, float lo) {
    std::vector<char> covered(size_t(size) * size, 0);
    auto project = [&](Vec p) {
        float a = 0, b = 0;
        switch (axis) {
            case 0:
                a = p.y, b = p.z;
                break;
            case 1:
                a = p.x, b = p.z;
                break;
            case 2:
                a = p.x, b = p.y;
                break;
            default:
                a = (p.x - p.y) / std::sqrt(2.0f), b = (p.x + p.y) / std::sqrt(6.0f) - p.z * std::sqrt(2.0f / 3);
        }
        return std::make_pair((a - lo) / 10 * size, (b - lo) / 10 * size);
    };
    for (size_t c = 0; c + 3 <= m.corners(); c += 3) {
        const auto p0 = project(position(m, c)), p1 = project(position(m, c + 1)), p2 = project(position(m, c + 2));
        const float area =
            (p1.first - p0.first) * (p2.second - p0.second) - (p1.second - p0.second) * (p2.first - p0.first);
        if (area == 0) continue;
        const int x0 = std::max(0, int(std::floor(std::min({p0.first, p1.first, p2.first}))));
        const int x1 = std::min(size - 1, int(std::ceil(std::max({p0.first, p1.first, p2.first}))));
        const int y0 = std::max(0, int(std::floor(std::min({p0.second, p1.second, p2.second}))));
        const int y1 = std::min(size - 1, int(std::ceil(std::max({p0.second, p1.second, p2.second}))));
        auto edge = [](std::pair<float, float> a, std::pair<float, float> b, float x, float y) {
            return (b.first - a.first) * (y - a.second) - (b.second - a.second) * (x - a.first);
        };
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                float e0 = edge(p0, p1, px, py), e1 = edge(p1, p2, px, py), e2 = edge(p2, p0, px, py);
                if (area < 0) e0 = -e0, e1 = -e1, e2 = -e2;
                if (e0 >= 0 && e1 >= 0 && e2 >= 0) covered[size_t(y) * size + x] = 1;
            }
    }
    return covered;
}

// Pixels covered by one mesh and not the other, over those the first covers.
double silhouette_difference(const SceneMesh& a, const SceneMesh& b, int axis, float lo) {
    const int size = 256;
    const std::vector<char> sa = silhouette(a, axis, size, lo), sb = silhouette(b, axis, size, lo);
    size_t differ = 0, area = 0;
    for (size_t i = 0; i < sa.size(); ++i) {
        differ += sa[i] != sb[i];
        area += sa[i];
    }
    return area ? double(differ) / area : 1.0;
}

// Budgets, and the pieces a slot is simplified in: whole (the slots of these
// models are smaller than twice the default piece), or in pieces that meet
// along locked cut edges before the whole is simplified again.
const std::pair<size_t, size_t> kBudgetsAndPieces[] = {{20000, kPieceFaces}, {5000, kPieceFaces}, {5000, 4000}};
const size_t kPieces[] = {kPieceFaces, 4000};

}  // namespace

// A dense closed model cut to its budget: no more faces than asked, and not
// far fewer; each slot keeps its material and about its share of the faces;
// from every side its outline covers the same pixels within 2 %.
TEST(Lod, ADenseModelFitsItsBudgetKeepingSlotsAndOutline) {
    const SceneMesh full = torus(300, 150);  // 90,000 faces
    ASSERT_EQ(90000u, faces_of(full));
    for (const auto& [budget, piece] : kBudgetsAndPieces) {
        SCOPED_TRACE(testing::Message() << budget << " faces, pieces of " << piece);
        const Simplified s = simplify_mesh(full, budget, piece);
        EXPECT_EQ(90000u, s.faces_before);
        EXPECT_EQ(faces_of(s.mesh), s.faces_after);
        EXPECT_LE(s.faces_after, budget);
        EXPECT_GE(s.faces_after, budget * 8 / 10);
        ASSERT_EQ(2u, s.mesh.slots.size());
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(full.slots[k].material, s.mesh.slots[k].material);
            const double share = double(full.slots[k].count) / full.corners();
            EXPECT_NEAR(share, double(s.mesh.slots[k].count) / s.mesh.corners(), 0.05);
        }
        EXPECT_EQ(0u, s.mesh.slots[0].first);
        EXPECT_EQ(s.mesh.slots[0].count, s.mesh.slots[1].first);
        EXPECT_EQ(s.mesh.corners(), s.mesh.slots[1].first + s.mesh.slots[1].count);
        // Every vertex has all its attributes, and is used.
        EXPECT_EQ(s.mesh.vertices() * 2, s.mesh.texcoords.size());
        EXPECT_EQ(s.mesh.positions.size(), s.mesh.normals.size());
        std::vector<char> used(s.mesh.vertices(), 0);
        for (uint32_t i : s.mesh.indices) used.at(i) = 1;
        EXPECT_EQ(s.mesh.vertices(), size_t(std::count(used.begin(), used.end(), 1)));
        for (int axis = 0; axis < 4; ++axis) {
            SCOPED_TRACE(axis);
            EXPECT_LT(silhouette_difference(full, s.mesh, axis, -5.0f), 0.02);
        }
    }
}

// An open sheet of two materials: every vertex of its rim and of the line
// between the materials is still there (a border is locked), so the outline
// and the bounds stay exactly, and its top view covers the same pixels.
TEST(Lod, BordersAndTheLineBetweenMaterialsStay) {
    const SceneMesh full = sheet(160);  // 51,200 faces
    for (size_t piece : kPieces) {
        SCOPED_TRACE(piece);
        const Simplified s = simplify_mesh(full, 4000, piece);
        ASSERT_GT(faces_of(s.mesh), 0u);
        EXPECT_LE(s.faces_after, 4000u);
        std::set<std::tuple<float, float, float>> kept;
        for (size_t c = 0; c < s.mesh.corners(); ++c) {
            const Vec p = position(s.mesh, c);
            kept.insert({p.x, p.y, p.z});
        }
        size_t rim = 0;
        for (size_t v = 0; v < full.vertices(); ++v) {
            const float x = full.positions[3 * v], y = full.positions[3 * v + 1], z = full.positions[3 * v + 2];
            // The split column: slot 1 starts at cell 80 of 160, x = 5.
            const bool border = x == 0.0f || x == 10.0f || y == 0.0f || y == 10.0f || v / 161 == 80;
            if (!border) continue;
            ++rim;
            EXPECT_TRUE(kept.count({x, y, z})) << x << " " << y;
        }
        EXPECT_EQ(4u * 160 + 159, rim);
        EXPECT_EQ(full.bounds.lo.x, s.mesh.bounds.lo.x);
        EXPECT_EQ(full.bounds.hi.y, s.mesh.bounds.hi.y);
        EXPECT_LT(silhouette_difference(full, s.mesh, 2, 0.0f), 0.005);
    }
}

// The torus's texture wraps where u goes from 1 back to 0: the two vertices
// there share a position but not a texture coordinate. A face that took one
// side's coordinate with the other side's neighbours would smear the whole
// texture across it: no face spans more than a few cells of the texture.
// Nor does the surface open along the seam: every edge, by its ends'
// positions, still has faces on both sides.
TEST(Lod, TextureSeamsDoNotTear) {
    const SceneMesh full = torus(240, 120);
    for (size_t piece : kPieces) {
        SCOPED_TRACE(piece);
        const Simplified s = simplify_mesh(full, 3000, piece);
        ASSERT_GT(faces_of(s.mesh), 0u);
        std::map<std::pair<std::tuple<float, float, float>, std::tuple<float, float, float>>, int> edges;
        for (size_t c = 0; c + 3 <= s.mesh.corners(); c += 3)
            for (int k = 0; k < 3; ++k) {
                const Vec a = position(s.mesh, c + k), b = position(s.mesh, c + (k + 1) % 3);
                auto ta = std::make_tuple(a.x, a.y, a.z), tb = std::make_tuple(b.x, b.y, b.z);
                ++edges[std::minmax(ta, tb)];
            }
        // A hole or a crack leaves an edge with a face on one side only: an odd
        // count. (Where the materials meet, each side may keep a sliver of three
        // locked vertices, the arc between them and its chord, so that the chord
        // has faces twice over: an even count, no hole.)
        size_t open = 0;
        for (const auto& e : edges) open += e.second % 2;
        EXPECT_EQ(0u, open);
        float widest = 0;
        for (size_t c = 0; c + 3 <= s.mesh.corners(); c += 3) {
            float lo_u = 2, hi_u = -1, lo_v = 2, hi_v = -1;
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = s.mesh.indices[c + k];
                lo_u = std::min(lo_u, s.mesh.texcoords[2 * v]);
                hi_u = std::max(hi_u, s.mesh.texcoords[2 * v]);
                lo_v = std::min(lo_v, s.mesh.texcoords[2 * v + 1]);
                hi_v = std::max(hi_v, s.mesh.texcoords[2 * v + 1]);
            }
            widest = std::max({widest, hi_u - lo_u, hi_v - lo_v});
        }
        EXPECT_LT(widest, 0.3f);
    }
}

// A mesh of a vertex per corner (no indices, as the viewer keeps one that
// shares few vertices) is welded first and simplified as the indexed one.
TEST(Lod, AVertexPerCorner) {
    const SceneMesh indexed = torus(300, 150);
    SceneMesh flat = indexed;
    flat.indices.clear();
    for (auto* array : {&flat.positions, &flat.normals, &flat.texcoords}) array->clear();
    for (uint32_t v : indexed.indices) {
        flat.positions.insert(flat.positions.end(), &indexed.positions[3 * v], &indexed.positions[3 * v] + 3);
        flat.normals.insert(flat.normals.end(), &indexed.normals[3 * v], &indexed.normals[3 * v] + 3);
        flat.texcoords.insert(flat.texcoords.end(), &indexed.texcoords[2 * v], &indexed.texcoords[2 * v] + 2);
    }
    for (size_t piece : kPieces) {
        SCOPED_TRACE(piece);
        const Simplified s = simplify_mesh(flat, 5000, piece);
        EXPECT_LE(s.faces_after, 5000u);
        EXPECT_GE(s.faces_after, 4000u);
        EXPECT_LT(s.mesh.vertices(), s.faces_after);  // welded: about half a vertex a face
        for (int axis = 0; axis < 4; ++axis) EXPECT_LT(silhouette_difference(flat, s.mesh, axis, -5.0f), 0.02);
    }
}

// The wireframe of the simplified mesh draws each line once: every slot's
// edges are exactly the distinct edges of its triangles.
TEST(Lod, EachEdgeOnce) {
    const Simplified s = simplify_mesh(torus(200, 100), 3000, 3000);
    ASSERT_EQ(2u, s.mesh.slots.size());
    for (const MeshSlot& slot : s.mesh.slots) {
        std::set<std::pair<uint32_t, uint32_t>> of_triangles, listed;
        for (size_t c = slot.first; c < slot.first + slot.count; c += 3)
            for (int k = 0; k < 3; ++k)
                of_triangles.insert(std::minmax(s.mesh.indices[c + k], s.mesh.indices[c + (k + 1) % 3]));
        for (size_t e = slot.edge_first; e < slot.edge_first + slot.edge_count; e += 2)
            EXPECT_TRUE(listed.insert(std::minmax(s.mesh.edges[e], s.mesh.edges[e + 1])).second);
        EXPECT_EQ(of_triangles, listed);
    }
}

// What is left alone: a mesh within its budget, a morphing one, and a
// collision hull's slot and a small slot inside one that is simplified.
TEST(Lod, WhatStaysWhole) {
    const SceneMesh small = torus(40, 20);  // 1,600 faces
    EXPECT_EQ(0u, simplify_mesh(small, 1600).mesh.corners());
    EXPECT_EQ(1600u, simplify_mesh(small, 1600).faces_after);

    SceneMesh morphing = torus(100, 50);
    morphing.morphs.push_back(MeshMorph{});
    EXPECT_EQ(0u, simplify_mesh(morphing, 1000).mesh.corners());

    SceneMesh mixed = torus(200, 100);
    mixed.slots[0].collision = true;  // a third of the faces: a hull's, drawn as lines
    const Simplified s = simplify_mesh(mixed, 2000);
    EXPECT_EQ(mixed.slots[0].count, s.mesh.slots[0].count);
    EXPECT_LE(s.faces_after, 2000u);
    for (size_t c = 0; c < mixed.slots[0].count; ++c) {
        const Vec a = position(mixed, c), b = position(s.mesh, c);
        EXPECT_EQ(std::make_tuple(a.x, a.y, a.z), std::make_tuple(b.x, b.y, b.z));
    }
}

// The job on the second thread makes what the call makes; one dropped at
// once waits for its thread rather than leaving it on a freed mesh.
TEST(Lod, TheJobOnTheSecondThread) {
    const SceneMesh full = torus(200, 100);
    const Simplified direct = simplify_mesh(full, 3000);
    {
        SimplifyJob job(full, 3000);
        while (!job.done()) std::this_thread::yield();
        EXPECT_EQ(direct.mesh.indices, job.result().mesh.indices);
        EXPECT_EQ(direct.mesh.positions, job.result().mesh.positions);
        EXPECT_GE(job.seconds(), 0.0);
    }
    for (int i = 0; i < 3; ++i) {
        auto dropped = std::make_unique<SceneMesh>(full);
        { SimplifyJob job(*dropped, 3000); }
        dropped.reset();
    }
}
