// What the scene tests share: every fixture of tests/data (regressions and the
// sample statue included), and the reading settings put back after a test.
#ifndef SCENEFIXTURES_H
#define SCENEFIXTURES_H

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "parallel.h"
#include "sceneMesh.h"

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
            if (e.path().extension() == ".ase") paths.push_back(e.path().string());
    std::sort(paths.begin(), paths.end());
    paths.push_back(SAMPLE_STATUE);
    return paths;
}

#endif
