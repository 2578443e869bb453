// Fuzz target of the scene reader: read_scene, the mesh the viewer draws from
// it (each read and built two ways, which must agree; indexed, under each
// choice of normals, it must hold and morph the same corners), the pose of its
// animation, and aseinfo's whole output (the exact reader's load, then the
// report, as text and as JSON).
// aseinfo's exact load prints what the viewer's run prints, and stops where
// that run ends on a count mismatch, its documented exit; neither aseinfo's
// load nor the scene reader may end the process.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "animation.h"
#include "aseObject.h"
#include "aseScene.h"
#include "aseStream.h"
#include "harness.h"
#include "parallel.h"
#include "sceneDump.h"
#include "sceneMesh.h"
#include "exactLoad.h"
#include "report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet_stdout();
    const std::string path = fuzz_input_path(data, size);
    // Token by token on one thread, then as lines in small chunks on two:
    // the same scene, and the same mesh, or the line reading is at fault.
    set_line_parsing(false);
    set_parse_threads(1);
    set_mapped_reads(false);
    const Scene by_tokens = read_scene(path.c_str());
    const std::string mesh_one = dump_mesh(build_scene_mesh(by_tokens));
    set_line_parsing(true);
    set_parse_threads(2);
    set_parse_chunk_bytes(1 + size % 64);
    set_mesh_chunk_faces(1 + size % 4);
    // One input in three read from a mapping of the file, as aseinfo reads.
    set_mapped_reads(size % 3 == 0);
    const Scene scene = read_scene(path.c_str());
    const SceneMesh mesh = build_scene_mesh(scene);
    if (dump_scene(scene) != dump_scene(by_tokens) || dump_mesh(mesh) != mesh_one) {
        std::fprintf(stderr, "fuzz_scene: the lines on two threads read otherwise than the tokens on one\n");
        std::abort();
    }
    for (int i = 0; i < static_cast<int>(scene.objects.size()) && i < 4; ++i) build_scene_mesh(scene, i);
    // Under each choice of normals and of group 0, the viewer's indexed mesh
    // holds every corner as it was, and its mesh frames, played at a few
    // ticks, move them as they move the corners.
    for (const MeshChoices::Normals normals :
         {MeshChoices::Normals::automatic, MeshChoices::Normals::file, MeshChoices::Normals::groups}) {
        for (const ZeroSmoothing zero : {ZeroSmoothing::flat, ZeroSmoothing::group}) {
            MeshChoices choices;
            choices.normals = normals;
            choices.zero = zero;
            const bool chosen = normals != MeshChoices::Normals::automatic || zero != ZeroSmoothing::flat;
            SceneMesh corners = chosen ? build_scene_mesh(scene, -1, choices) : mesh;
            Scene copy = scene;
            SceneMesh drawn = build_drawn_mesh(copy, -1, choices);
            if (dump_mesh(expanded(drawn)) != (chosen ? dump_mesh(corners) : mesh_one)) {
                std::fprintf(stderr, "fuzz_scene: the indexed mesh draws otherwise than its corners\n");
                std::abort();
            }
            if (drawn.morphs.empty()) continue;
            const std::vector<int>& ticks = drawn.morphs.front().ticks;
            for (double tick : {-1e9, double(ticks.front()), ticks.front() + (double(ticks.back()) - ticks.front()) / 3,
                                double(ticks.back()), 1e9}) {
                morph_mesh(drawn, tick, drawn.positions, drawn.normals);
                morph_mesh(corners, tick, corners.positions, corners.normals);
                if (dump_mesh(expanded(drawn)) != dump_mesh(corners)) {
                    std::fprintf(stderr, "fuzz_scene: the indexed mesh morphs otherwise than its corners\n");
                    std::abort();
                }
            }
        }
    }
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
    // The viewer's run, then aseinfo's load: the same report, and aseinfo's
    // stops where the viewer's ends.
    FuzzStdout viewer_report;
    const int viewer_exit = fuzz_catch_exit([&] { aseObject model(path.c_str()); });
    viewer_report.stop();
    FuzzStdout report;
    ExactLoad exact = load_exactly(path.c_str());
    report.stop();
    const bool stopped = exact.stop.block != aseStop::none;
    if (report.str() != viewer_report.str() || viewer_exit != (stopped ? 1 : -1)) {
        std::fprintf(stderr, "fuzz_scene: aseinfo's exact load went otherwise than the viewer's run\n");
        std::abort();
    }
    // The report of a file whose exact load stops is made too, from what
    // the scene reader alone knows.
    if (stopped) {
        mismatch_reason(exact.stop, &scene);
        exact = ExactLoad();
    }
    print_report(path, scene, exact);
    // Whatever bytes the names hold, the document is written (json_line throws on none).
    json_line(json_report(path, scene, exact));
    return 0;
}
