// Every file of tests/data/regressions/ through aseinfo (a child process: the
// exact reader may end it on a count mismatch) and through the scene reader
// and mesh builder in this process: each must load or stop on its counts,
// with the scene's summary either way, and never crash, hang or draw a
// sanitizer report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "aseScene.h"
#include "testSupport.h"
#include "sceneMesh.h"

namespace {

std::vector<std::string> regression_files() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(std::string(TEST_DATA_DIR) + "/regressions"))
        if (e.path().extension() == ".ase") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(Regressions, LoadThroughAseinfoAndTheSceneReader) {
    const std::vector<std::string> files = regression_files();
    ASSERT_FALSE(files.empty()) << "no regression files in " << TEST_DATA_DIR << "/regressions";
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        // 2>&1: a sanitizer's report (on standard error) must not be there.
        const RunResult r = run_command(std::string(ASEINFO_EXE) + " '" + path + "' 2>&1");
        EXPECT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status << "\n" << r.out;
        const size_t summary = r.out.find("\n== aseinfo summary\n");
        EXPECT_NE(summary, std::string::npos) << r.out;
        if (r.status == 1) {
            // The reader's error line, then aseinfo's one line naming the block, then the summary.
            const size_t at = r.out.rfind("!!! Erreur dans le fichier\naseinfo: the ", summary);
            EXPECT_NE(at, std::string::npos) << r.out;
            if (at != std::string::npos) {
                EXPECT_EQ(r.out.find('\n', at + 27) + 1, summary) << r.out;
            }
        }
        EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;

        const Scene scene = read_scene(path.c_str());
        EXPECT_TRUE(scene.opened);
        const SceneMesh mesh = build_scene_mesh(scene);
        EXPECT_EQ(mesh.positions.size(), mesh.normals.size());
        EXPECT_EQ(mesh.texcoords.size() / 2, mesh.positions.size() / 3);
    }
}
