// What the scene tests share: a fixture read, a vector compared, the warnings
// as one text, every fixture of tests/data (regressions and the sample statue
// included), and the reading settings put back after a test.
#ifndef SCENEFIXTURES_H
#define SCENEFIXTURES_H

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aseScene.h"
#include "parallel.h"
#include "paths.h"
#include "sceneMesh.h"
#include "testSupport.h"

inline Scene read(const std::string& fixture) { return read_scene(data_path(fixture).c_str()); }

inline void expect_vec(const SceneVec3& v, float x, float y, float z, float tolerance = 1e-6f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

inline std::string warnings_of(const Scene& s) {
    std::string all;
    for (const std::string& w : s.warnings) all += w + "\n";
    return all;
}

// The programs' settings again when a test ends, however it ends.
struct DefaultSettingsAfter {
    ~DefaultSettingsAfter() {
        set_line_parsing(true);
        set_parse_chunk_bytes(0);
        set_parse_threads(0);
        set_mesh_chunk_faces(0);
    }
};

inline std::vector<std::string> every_fixture() {
    std::vector<std::string> paths;
    for (const char* dir : {"", "/regressions"})
        for (const auto& e : std::filesystem::directory_iterator(std::string(TEST_DATA_DIR) + dir))
            if (model_extension(e.path().filename().string())) paths.push_back(e.path().string());
    std::sort(paths.begin(), paths.end());
    paths.push_back(SAMPLE_STATUE);
    return paths;
}

#endif
