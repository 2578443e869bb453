// Fuzz target of the scene reader: read_scene, the mesh the viewer draws from
// it, the pose of its animation, and aseinfo's whole output (the exact
// reader's load, then the report, as text and as JSON).
// A count mismatch in the exact reader is its documented exit; the scene
// reader must never end the process.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "animation.h"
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
    // The pose at a few times, forwards and back, and the mesh it moves.
    {
        Animator animator(scene);
        SceneMesh posed = mesh;
        for (double frame : {0.0, 1.5, -3.0, 1e6, double(scene.timing.last_frame), 0.25}) {
            animator.pose(frame_to_tick(scene.timing, frame));
            pose_mesh(animator, scene, mesh.positions, mesh.normals, posed);
        }
        animation_bounds(animator, scene, mesh, scene.timing.first_frame, scene.timing.last_frame,
                         std::max(1.0, (double(scene.timing.last_frame) - scene.timing.first_frame) / 8));
    }
    // The report of a file whose exact load stops is made too, from what
    // the scene reader alone knows.
    ExactLoad exact;
    if (fuzz_catch_exit([&] { exact = load_exactly(path.c_str()); }) >= 0) exact = ExactLoad();
    print_report(path, scene, exact);
    // Whatever bytes the names hold, the document is written (json_line throws on none).
    json_line(json_report(path, scene, exact));
    return 0;
}
