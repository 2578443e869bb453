// Fuzz target of the scene reader: read_scene, the mesh the viewer draws from
// it, and aseinfo's whole output (the exact reader's load, then the report).
// A count mismatch in the exact reader is its documented exit; the scene
// reader must never end the process.
#include <cstddef>
#include <cstdint>

#include "aseScene.h"
#include "harness.h"
#include "sceneMesh.h"
#include "exactLoad.h"
#include "report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet_stdout();
    const std::string path = fuzz_input_path(data, size);
    const Scene scene = read_scene(path.c_str());
    const SceneMesh mesh = build_scene_mesh(scene);
    for (int i = 0; i < static_cast<int>(scene.objects.size()) && i < 4; ++i) build_scene_mesh(scene, i);
    // The report of a file whose exact load stops is made too, from what
    // the scene reader alone knows.
    if (fuzz_catch_exit([&] { print_report(path, scene, load_exactly(path.c_str())); }) >= 0)
        print_report(path, scene, ExactLoad());
    return 0;
}
