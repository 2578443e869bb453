// The simplified mesh against the full one, on any model: how long the
// simplification takes, the frames a second of the model turning (framed as
// the viewer frames it, half a degree a frame) drawn whole and simplified,
// in rounds that take turns, and how far the simplified outline strays from
// the full one at the same views. Needs a window (xvfb-run without a
// display); textures are looked up as the viewer does, from the working
// directory.
//
//     bench_lod MODEL.ase [ROUNDS [FRAMES [FACES]]]
//
// Default 3 rounds of 60 frames (the full mesh of a model past half a
// million faces fewer), simplified to the viewer's budget (kMovingFaces);
// FACES tries another budget.
//
// Prints one line per figure, `name value`, for scripts/bench.sh and
// bench/report.py: the ratios of one run are what compare.
#include <GL/gl.h>
#include "SDL.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "aseScene.h"
#include "camera.h"
#include "fitting.h"
#include "glSetup.h"
#include "lod.h"
#include "main.h"
#include "quiet_cout.h"
#include "sceneView.h"
#include "view.h"

namespace {

const int kWidth = 800, kHeight = 600;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

SceneView scene_view;
Fit framing;

// One frame as the viewer's loop draws a named model, ended by glFinish
// (llvmpipe draws behind the calls) and the swap.
void frame(const SceneMesh* shown, int mode, float angle, bool lit = true) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ViewPerspective(kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    ViewState view;
    view.angle = angle;
    place_camera(view, &framing);
    drawGL_scene(scene_view, mode, lit, false, false, shown);
    glFinish();
}

// Frames a second over `frames` frames turning from `angle`.
double turning_fps(const SceneMesh* shown, int mode, int frames, float& angle) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        angle += 0.5f;
        frame(shown, mode, angle);
        SDL_GL_SwapBuffers();
    }
    return frames / seconds_since(start);
}

std::vector<char> coverage() {
    std::vector<unsigned char> pixels(kWidth * kHeight * 3);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<char> covered(kWidth * kHeight);
    for (size_t i = 0; i < covered.size(); ++i)
        covered[i] = (pixels[3 * i] | pixels[3 * i + 1] | pixels[3 * i + 2]) != 0;
    return covered;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 5) {
        std::cerr << "usage: bench_lod MODEL.ase [ROUNDS [FRAMES [FACES]]]\n";
        return 2;
    }
    const std::string path = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int frames = argc > 3 ? std::max(1, std::atoi(argv[3])) : 60;
    const size_t budget = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : kMovingFaces;
    if (!std::filesystem::is_regular_file(path)) {
        std::cerr << "bench_lod: cannot read " << path << "\n";
        return 2;
    }
    SDL_Init(SDL_INIT_NOPARACHUTE);
    {
        QuietCout quiet;
        surface = InitSDL(kWidth, kHeight);
    }
    if (surface == nullptr) {
        std::cerr << "bench_lod: no window (no display?)\n";
        return 2;
    }
    init_gl_state(ldif, lamb, lspe, lpos);
    redimensionner(kWidth, kHeight);
    {
        QuietCout quiet;
        Scene scene = read_scene(path.c_str());
        scene_view.mesh = build_drawn_mesh(scene);
        std::map<std::string, GLuint> loaded;
        load_scene_textures(scene_view, path, {}, loaded,
                            [](const std::string& warning) { std::cerr << "bench_lod: " << warning << "\n"; });
    }
    const SceneMesh& full = scene_view.mesh;
    framing = fit_points(full.positions.data(), full.vertices(), double(kWidth) / kHeight, kDistance, kSceneFill);

    // The simplification as the viewer runs it: on a thread of its own,
    // timed from start to done; three times, the median.
    std::vector<double> simplify_times;
    Simplified simplified;
    for (int i = 0; i < 3; ++i) {
        SimplifyJob job(full, budget);
        while (!job.done()) SDL_Delay(1);
        simplify_times.push_back(job.seconds());
        if (i == 2) simplified = std::move(job.result());
    }
    const SceneMesh* lighter = simplified.mesh.corners() ? &simplified.mesh : nullptr;
    std::printf("faces %zu\n", simplified.faces_before);
    std::printf("simplified_faces %zu\n", lighter ? simplified.faces_after : simplified.faces_before);
    std::printf("simplify_seconds %.3f\n", median(simplify_times));
    std::printf("simplify_error %.5f\n", simplified.error);

    // Turning, each mode, full and simplified taking turns, medians of the
    // rounds. Past half a million faces the full mesh turns fewer frames (at
    // least 3): ten million take seconds a frame.
    const int full_frames = std::max(
        3, static_cast<int>(frames * std::min(1.0, 500000.0 / std::max<size_t>(1, simplified.faces_before))));
    std::printf("frames_full %d\nframes_simplified %d\n", full_frames, frames);
    static const char* const kModes[] = {"textured", "wireframe", "plain"};
    for (int mode = 0; mode <= 2; ++mode) {
        std::vector<double> whole, light;
        float angle = 0.0f;
        frame(nullptr, mode, angle);  // untimed: the textures settle
        for (int r = 0; r < rounds; ++r) {
            whole.push_back(turning_fps(nullptr, mode, full_frames, angle));
            light.push_back(turning_fps(lighter, mode, frames, angle));
        }
        std::printf("fps_full_%s %.2f\n", kModes[mode], median(whole));
        std::printf("fps_simplified_%s %.2f\n", kModes[mode], median(light));
    }

    // The outline: plain white, unlit, on black, at twelve views round the
    // model; the pixels one covers and the other not over those the full
    // mesh covers, the worst view and all of them together.
    size_t differ = 0, area = 0;
    double worst = 0.0;
    for (int view = 0; view < 12; ++view) {
        const float angle = 30.0f * view + 7.0f;
        frame(nullptr, 2, angle, false);
        const std::vector<char> a = coverage();
        frame(lighter, 2, angle, false);
        const std::vector<char> b = coverage();
        size_t d = 0, n = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            d += a[i] != b[i];
            n += a[i];
        }
        differ += d;
        area += n;
        if (n) worst = std::max(worst, double(d) / n);
    }
    std::printf("silhouette_differ_share %.5f\n", area ? double(differ) / area : 0.0);
    std::printf("silhouette_differ_worst %.5f\n", worst);
    SDL_Quit();
    return 0;
}
