// The welding routine the viewer's mesh and the converter share: against a
// plain search of every vertex made before, and on a fan whose centre
// gathers more vertices than a chain is walked for.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "aseScene.h"
#include "sceneDump.h"
#include "sceneMesh.h"
#include "weld.h"

namespace {

// Corners at random places with random keys, in runs: each corner must weld
// into the first vertex of its run at its place with its key, as the plain
// search finds it, whatever the hash (one that puts every key together too).
TEST(Welder, EachCornerIsTheFirstAlikeAtItsPlaceInItsRun) {
    struct Row {
        const char* name;
        uint32_t places, keys, corners, run;
        bool one_hash;
    };
    const Row rows[] = {
        {"many places, few keys", 1000, 4, 5000, 5000, false},
        {"one crowded place", 1, 200, 3000, 3000, false},
        {"one crowded place, every hash alike", 1, 200, 3000, 3000, true},
        {"crowded places in runs", 3, 100, 4000, 700, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        uint64_t seed = 12345;
        auto random = [&seed](uint32_t below) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<uint32_t>(seed >> 33) % below;
        };
        std::vector<uint32_t> place(row.corners), key(row.corners);
        for (uint32_t c = 0; c < row.corners; ++c) place[c] = random(row.places), key[c] = random(row.keys);

        Welder welder(row.places);
        std::vector<uint32_t> got(row.corners), want(row.corners), want_first;
        std::vector<uint32_t> run_of;  // per vertex of the plain search
        auto hash = [&](uint32_t c) { return row.one_hash ? 7u : weld_hash(&key[c], 1, 0); };
        for (uint32_t c = 0; c < row.corners; ++c) {
            const uint32_t run = c / row.run;
            if (c > 0 && c % row.run == 0) welder.restart(row.places);
            const std::vector<uint32_t>& first = welder.first_corners();
            got[c] = welder.weld(
                place[c], c, [&](uint32_t v) { return key[first[v]] == key[c]; }, [&] { return hash(c); },
                [&](uint32_t v) { return hash(first[v]); });
            want[c] = Welder::kNone;
            for (uint32_t v = 0; v < want_first.size() && want[c] == Welder::kNone; ++v)
                if (run_of[v] == run && place[want_first[v]] == place[c] && key[want_first[v]] == key[c]) want[c] = v;
            if (want[c] == Welder::kNone) {
                want[c] = static_cast<uint32_t>(want_first.size());
                want_first.push_back(c);
                run_of.push_back(run);
            }
        }
        EXPECT_EQ(want, got);
        EXPECT_EQ(want_first, welder.first_corners());
        EXPECT_GT(want_first.size(), 33u);  // more than a place's chain holds
    }
}

// A fan of flat faces about one centre, each written twice: the centre's
// vertex number has a vertex a face, far more than a chain is walked for.
// The viewer's mesh still holds every corner's values bit for bit, welded
// into three vertices a face of the fan.
TEST(Welder, TheViewerWeldsAFanAboutOneVertex) {
    const int faces = 100;
    std::string pattern = (std::filesystem::temp_directory_path() / "weld-fan-XXXXXX").string();
    const int fd = mkstemp(&pattern[0]);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        std::ofstream out(pattern);
        out << "*GEOMOBJECT {\n*MESH {\n*MESH_NUMVERTEX " << faces + 2 << "\n*MESH_NUMFACES " << 2 * faces
            << "\n*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 0 0 0\n";
        for (int i = 0; i <= faces; ++i) {
            const double a = 6.283185307179586 * i / (faces + 1);
            out << "*MESH_VERTEX " << i + 1 << " " << std::cos(a) << " " << std::sin(a) << " " << (i % 2) * 0.5
                << "\n";
        }
        out << "}\n*MESH_FACE_LIST {\n";
        for (int f = 0; f < 2 * faces; ++f)
            out << "*MESH_FACE " << f << ": A: 0 B: " << f % faces + 1 << " C: " << f % faces + 2 << "\n";
        out << "}\n}\n}\n";
    }
    Scene scene = read_scene(pattern.c_str());
    unlink(pattern.c_str());
    const SceneMesh corners = build_scene_mesh(scene);
    const SceneMesh drawn = build_drawn_mesh(scene);
    ASSERT_EQ(corners.corners(), 6u * faces);
    EXPECT_EQ(drawn.vertices(), 3u * faces);
    EXPECT_EQ(dump_mesh(expanded(drawn)), dump_mesh(corners));
}

}  // namespace
