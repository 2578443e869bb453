// Drawing benchmark: frames of the viewer's drawGL_ase in each render mode,
// beside a feed of the same immediate-mode calls from flat arrays copied
// from the mesh once; and frames of the whole scene (drawGL_scene) of the
// same file beside the same feed; for an animated file, frames of the scene
// playing (posed a frame further each time) beside the same scene still. Needs a window (run it under xvfb-run without a
// display), and media/ of the model's texture in the working directory.
//
//     bench_draw [benchmark flags] MODEL.ase
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include "SDL.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "aseScene.h"
#include "camera.h"
#include "glSetup.h"
#include "main.h"
#include "playback.h"
#include "quiet_cout.h"
#include "sceneView.h"
#include "textureLookup.h"
#include "view.h"

namespace {

// The mesh as drawGL_ase reads it, in plain arrays: the faces in the walk's
// order, and per corner key a position, a texture coordinate and a normal.
struct FlatFeed {
    std::vector<int> faces;
    std::vector<float> positions, tex, normals;
};

FlatFeed copy_mesh(Object& mesh) {
    FlatFeed feed;
    const int n = mesh.get_nb_faces();
    int keys = 0;
    auto cursor = mesh.faces.begin();
    for (int i = 0; i < n; ++i, ++cursor) {
        const Face& f = cursor->second;
        for (int key : {f.a, f.b, f.c}) {
            if (key < 0) {
                std::cerr << "bench_draw: negative corner key; the flat feed takes well-formed models only\n";
                std::exit(2);
            }
            keys = std::max(keys, key + 1);
            feed.faces.push_back(key);
        }
    }
    for (int k = 0; k < keys; ++k) {
        const Vertex p = mesh.get_vertex(k);
        const TVertex t = mesh.get_tvertex(k);
        const NVertex nv = mesh.get_nvertex(k);
        feed.positions.insert(feed.positions.end(), {p.x, p.y, p.z});
        feed.tex.insert(feed.tex.end(), {t.u, t.v});
        feed.normals.insert(feed.normals.end(), {nv.x, nv.y, nv.z});
    }
    return feed;
}

FlatFeed feed;

// drawGL_ase's calls, in its order, from the arrays.
void draw_flat(int mode) {
    if (has_light) glEnable(GL_LIGHTING);
    switch (mode) {
        case 0:
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, lasetexture);
            glBegin(GL_TRIANGLES);
            break;
        case 1:
            glColor3f(1.0f, 1.0f, 1.0f);
            glBegin(GL_LINES);
            break;
        default:
            glColor3f(1.0f, 1.0f, 1.0f);
            glBegin(GL_TRIANGLES);
    }
    static const int kTriangle[] = {0, 1, 2};
    static const int kEdges[] = {0, 1, 1, 2, 2, 0};
    const int* corners = mode == 1 ? kEdges : kTriangle;
    const int count = mode == 1 ? 6 : 3;
    const int* face = feed.faces.data();
    const int* end = face + feed.faces.size();
    const float* p = feed.positions.data();
    const float* t = feed.tex.data();
    const float* nv = feed.normals.data();
    for (; face != end; face += 3) {
        for (int k = 0; k < count; ++k) {
            const int key = face[corners[k]];
            glNormal3f(nv[3 * key], nv[3 * key + 1], nv[3 * key + 2]);
            if (mode == 0) glTexCoord2f(t[2 * key], t[2 * key + 1]);
            glVertex3f(p[3 * key], p[3 * key + 1], p[3 * key + 2]);
        }
    }
    glEnd();
    if (mode == 0) glDisable(GL_TEXTURE_2D);
    if (has_light) glDisable(GL_LIGHTING);
}

const int kWidth = 800, kHeight = 600;

// One frame as the viewer's loop makes it. glFinish: llvmpipe renders
// behind the calls, so without it a frame would be timed before it is drawn.
void frame(void (*draw)(int), int mode, float angle) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ViewPerspective();
    glEnable(GL_DEPTH_TEST);
    ViewState view;
    view.angle = angle;
    place_camera(view, nullptr);
    draw(mode);
    glFinish();
}

// Share of the window the model covers: both feeds must draw the same.
double covered_share() {
    std::vector<unsigned char> pixels(kWidth * kHeight * 3);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    long lit = 0;
    for (size_t i = 0; i < pixels.size(); i += 3) lit += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0;
    return static_cast<double>(lit) / (kWidth * kHeight);
}

void BM_Frames(benchmark::State& state, void (*draw)(int), int mode) {
    // An untimed first frame, which also shows what is drawn.
    frame(draw, mode, 0.0f);
    state.counters["covered"] = covered_share();
    SDL_GL_SwapBuffers();

    // Both feeds see the same views: the viewer's half a degree a frame.
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 0.5f;
        frame(draw, mode, angle);
        SDL_GL_SwapBuffers();
    }
    state.counters["faces"] = static_cast<double>(feed.faces.size() / 3);
}

void draw_viewer(int mode) { drawGL_ase(mode); }

SceneView scene_view;

void draw_scene(int mode) { drawGL_scene(scene_view, mode, has_light); }

std::unique_ptr<Playback> playback;

// A frame of the animation further each time, posed as the viewer poses it.
void draw_playing(int mode) {
    playback->advance(1.0 / playback->frame_speed());
    playback->pose(scene_view.mesh);
    drawGL_scene(scene_view, mode, has_light);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::cerr << "usage: bench_draw [benchmark flags] MODEL.ase\n";
        return 2;
    }
    const std::string path = argv[1];
    if (!std::filesystem::is_regular_file(path)) {
        std::cerr << "bench_draw: cannot read " << path << "\n";
        return 2;
    }

    // The viewer's start-up: SDL first, then its window and GL state.
    SDL_Init(SDL_INIT_NOPARACHUTE);
    {
        QuietCout quiet;
        surface = InitSDL();
    }
    if (surface == nullptr) {
        std::cerr << "bench_draw: no window (no display?)\n";
        return 2;
    }
    init_gl_state(ldif, lamb, lspe, lpos);
    has_light = true;

    {
        QuietCout quiet;
        laseobject = new aseObject(path.c_str());
        InitTexture(laseobject->get_material(0));
    }
    if (lasetexture == 0) std::cerr << "bench_draw: no texture in ./media/, mode 0 draws untextured\n";
    redimensionner(kWidth, kHeight);
    feed = copy_mesh(*laseobject);
    {
        // As the viewer sets a scene up for a model on its command line.
        QuietCout quiet;
        Scene scene = read_scene(path.c_str());
        scene_view.mesh = build_drawn_mesh(scene);
        std::map<std::string, GLuint> loaded;
        load_scene_textures(scene_view, path, {}, loaded,
                            [](const std::string& warning) { std::cerr << "bench_draw: " << warning << "\n"; });
        bool animated = false;
        for (const SceneTransform& x : scene.transforms) animated = animated || !x.tracks.empty();
        if (animated) playback.reset(new Playback(std::move(scene), scene_view.mesh));
    }
    if (scene_view.mesh.corners() != feed.faces.size())
        std::cerr << "bench_draw: the scene has " << scene_view.mesh.corners() / 3 << " faces, the mesh "
                  << feed.faces.size() / 3 << "\n";

    const std::string name = std::filesystem::path(path).stem().string();
    for (int mode = 0; mode <= 2; ++mode) {
        const std::string suffix = "/mode" + std::to_string(mode) + "/" + name;
        benchmark::RegisterBenchmark(("draw/drawGL_ase" + suffix).c_str(), BM_Frames, draw_viewer, mode)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("draw/flat_feed" + suffix).c_str(), BM_Frames, draw_flat, mode)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("draw/drawGL_scene" + suffix).c_str(), BM_Frames, draw_scene, mode)
            ->Unit(benchmark::kMillisecond);
        if (playback)
            benchmark::RegisterBenchmark(("draw/scene_playing" + suffix).c_str(), BM_Frames, draw_playing, mode)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    delete laseobject;
    SDL_Quit();
    return 0;
}
