// The viewer: opens the window, loads statue.ase (or the model named on the
// command line) and its texture, and turns the model until Escape or the
// window's close request, or draws one frame into a PNG file.
#include "main.h"

#include <GL/glu.h>

#include <malloc.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camera.h"
#include "commands.h"
#include "fitting.h"
#include "glSetup.h"
#include "namedModel.h"
#include "offscreen.h"
#include "options.h"
#include "paths.h"
#include "picture.h"
#include "playback.h"
#include "sceneCamera.h"
#include "sceneView.h"
#include "session.h"
#include "statusLine.h"
#include "texture.h"
#include "textureLookup.h"
#include "view.h"

float lpos[4] = {0.0f, 0.0f, -10.0f, 1.0f};
float ldif[4] = {1.0f, 1.0f, 1.0f, 1.0f};
float lamb[4] = {0.5f, 0.5f, 0.5f, 1.0f};
float lspe[4] = {1.0f, 1.0f, 1.0f, 1.0f};
bool has_light = true;
int MODE_RENDU = 0;
SDL_Surface* surface = nullptr;
aseObject* laseobject = nullptr;
GLuint lasetexture = 0;
SDL_Surface* sdlasetexture = nullptr;
// --output with no display: the picture is drawn off-screen, with no window.
static bool offscreen = false;

// Exit statuses besides 0: no window (or no display), bad arguments or a
// model that cannot be opened; a picture that could not be written.
static const int kNoWindow = 2;
static const int kBadStart = 2;
static const int kNoPicture = 3;

// Directional, along the line of sight.
static const float kHeadlight[4] = {0.0f, 0.0f, 1.0f, 0.0f};

// ---- window and projection -----------------------------------------------

SDL_Surface* InitSDL() { return InitSDL(800, 600); }

SDL_Surface* InitSDL(int width, int height) { return InitSDL(width, height, 0); }

// The flags the window was opened with, for a resize to keep them.
static Uint32 window_flags = 0;

SDL_Surface* InitSDL(int width, int height, Uint32 extra_flags) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::cout << "Couldn't INIT VIDEO\n";
        SDL_Quit();
    }
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info == nullptr) {
        std::cout << "Couldn't get VideoInfo\n";
        SDL_Quit();
    }
    SDL_Surface* s = nullptr;
    // No video info means no video device: SDL 1.2 dereferences the missing
    // device in SDL_GL_SetAttribute, so go straight to the surface failure.
    if (info != nullptr) {
        Uint32 flags = SDL_OPENGL | SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_HWPALETTE;
        if (info->blit_hw) flags |= SDL_HWACCEL;
        flags |= extra_flags;
        window_flags = flags;
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        s = SDL_SetVideoMode(width, height, 24, flags);
    }
    if (s == nullptr) {
        std::cout << "Couldn't init surface\n";
        SDL_Quit();
    }
    return s;
}

SDL_Surface* ResizeSDL(int width, int height) { return SDL_SetVideoMode(width, height, 24, window_flags); }

void redimensionner(int w, int h) {
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    float aspect = static_cast<float>(w) / static_cast<float>(h);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    // Multiplies the current projection: called once, while it is the identity.
    gluPerspective(kFieldOfView, aspect, kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
}

void ViewPerspective() { ViewPerspective(800, 600); }

void ViewPerspective(int width, int height) {
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfView, aspect, kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ViewOrtho() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 800, 600, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// ---- mesh drawing --------------------------------------------------------

void drawGL_ase(int mode) {
    Object& mesh = *laseobject;
    const int n = mesh.get_nb_faces();
    auto cursor = mesh.faces.begin();

    if (has_light) glEnable(GL_LIGHTING);

    bool draws = true;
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
        case 2:
            glColor3f(1.0f, 1.0f, 1.0f);
            glBegin(GL_TRIANGLES);
            break;
        default:
            draws = false;
    }

    if (draws) {
        for (int i = 0; i < n; ++i, ++cursor) {
            // Everything by value: a lookup of a missing key adds a record and
            // may move its table's storage, so no reference into a table is
            // kept across another lookup.
            const Face f = cursor->second;
            const Vertex p[3] = {mesh.get_vertex(f.a), mesh.get_vertex(f.b), mesh.get_vertex(f.c)};
            TVertex t[3] = {};
            if (mode == 0) {
                t[0] = mesh.get_tvertex(f.a);
                t[1] = mesh.get_tvertex(f.b);
                t[2] = mesh.get_tvertex(f.c);
            }
            const NVertex nv[3] = {mesh.get_nvertex(f.a), mesh.get_nvertex(f.b), mesh.get_nvertex(f.c)};

            // Wireframe sends each edge as its own segment: a-b, b-c, c-a.
            static const int kTriangle[] = {0, 1, 2};
            static const int kEdges[] = {0, 1, 1, 2, 2, 0};
            const int* corners = mode == 1 ? kEdges : kTriangle;
            const int count = mode == 1 ? 6 : 3;
            for (int k = 0; k < count; ++k) {
                const int c = corners[k];
                glNormal3f(nv[c].x, nv[c].y, nv[c].z);
                if (mode == 0) glTexCoord2f(t[c].u, t[c].v);
                glVertex3f(p[c].x, p[c].y, p[c].z);
            }
        }
        glEnd();
        if (mode == 0) glDisable(GL_TEXTURE_2D);
    }

    if (has_light) glDisable(GL_LIGHTING);
}

void drawGL_Repere() {
    glPushMatrix();
    glBegin(GL_LINES);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 1.0f);
    glEnd();
    glPopMatrix();
}

// ---- texture -------------------------------------------------------------

void InitTexture(Material material) { LoadTexture(texture_path(material.bitmap)); }

void LoadTexture(const std::string& path) {
    const GLuint name = load_texture(path, sdlasetexture);
    // No image: lasetexture stays 0, an empty texture, so mode 0 draws untextured.
    if (name != 0) lasetexture = name;
}

// ---- start-up and frame loop ---------------------------------------------

namespace {

std::vector<Point3> box_corners(const SceneBox& box) {
    std::vector<Point3> corners;
    if (box.empty) return corners;
    for (int c = 0; c < 8; ++c)
        corners.push_back(Point3{c & 1 ? box.hi.x : box.lo.x, c & 2 ? box.hi.y : box.lo.y, c & 4 ? box.hi.z : box.lo.z});
    return corners;
}

// The first model of the list that can be shown, read into s.model. A single
// file keeps its own errors (a usage error for --object); of several, a file
// that fails is skipped, saying why, and the next one tried.
bool read_first_model(Session& s, int& status) {
    const Options& opts = s.opts;
    ModelList& list = *s.list;
    // Of several, or of a folder, a model with nothing to draw is skipped:
    // a folder of empty files shows nothing, whatever their number.
    const bool several = list.size() > 1 || list.from_folder();
    for (size_t i = 0; i < list.size(); ++i) {
        std::string why;
        const ModelProblem problem = read_named_model(list.file(i), opts, several, s.model, why);
        if (problem == ModelProblem::None) {
            list.set_current(i);
            const std::string warnings = say_warnings(s.model);
            if (!warnings.empty()) say(s, "warning: " + warnings);
            if ((opts.frame_given || opts.frames_given) && !s.model.animated())
                std::cerr << "aseviewer: " << s.model.path << " is not animated: "
                          << (opts.frames_given ? "--frames draws" : "--frame shows") << " its one pose\n";
            return true;
        }
        if (list.size() == 1) {
            std::cerr << "aseviewer: " << why << "\n";
            if (problem == ModelProblem::Object) std::cerr << "aseviewer: see --help\n";
            return false;
        }
        list.skip(i, why);
        std::cerr << "aseviewer: skipped " << why << "\n";
    }
    std::cerr << "aseviewer: none of the " << list.size() << " models can be shown\n";
    status = kBadStart;
    return false;
}

// --output DIR/: each model's picture named, before anything is drawn. Two
// models that would share a picture, or a picture that would overwrite a
// model, stop the run here, naming both.
bool name_pictures(Session& s) {
    std::vector<std::string> files;
    for (size_t i = 0; i < s.list->size(); ++i) files.push_back(s.list->file(i));
    s.pictures = picture_names(s.opts.output, files);
    std::map<std::string, size_t> first;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string key = std::filesystem::path(s.pictures[i]).lexically_normal().string();
        const auto taken = first.emplace(key, i);
        if (!taken.second) {
            std::cerr << "aseviewer: " << files[taken.first->second] << " and " << files[i] << " would both be drawn to "
                      << s.pictures[i] << "; nothing drawn\n";
            return false;
        }
    }
    for (size_t i = 0; i < files.size(); ++i)
        for (const std::string& f : files)
            if (std::filesystem::path(s.pictures[i]).lexically_normal() == std::filesystem::path(f).lexically_normal()) {
                std::cerr << "aseviewer: the picture of " << files[i] << " would overwrite " << f << "; nothing drawn\n";
                return false;
            }
    return true;
}

// The command line, then the model it names, both before any window. False,
// with the exit status, when the run ends here (help, a mistake, no model
// that can be read, none with the --object or --camera asked for, no
// display). A model named on the command line is shown as a whole scene,
// read here.
bool start_from_command_line(int argc, char** argv, Session& s, int& status) {
    const ParsedOptions parsed = parse_options(std::vector<std::string>(argv + (argc > 0), argv + argc));
    if (parsed.status == ParsedOptions::Help || parsed.status == ParsedOptions::Version) {
        std::cout << (parsed.status == ParsedOptions::Help ? usage_text() : "aseviewer " ASEVIEWER_VERSION "\n");
        status = 0;
        return false;
    }
    status = kBadStart;
    if (parsed.status == ParsedOptions::Error) {
        // One line, not the whole usage: the mistake stays in sight.
        std::cerr << "aseviewer: " << parsed.error << "\n" << "aseviewer: see --help\n";
        return false;
    }
    s.opts = parsed.options;
    const Options& opts = s.opts;
    offscreen = false;
    if (!opts.models.empty()) {
        // One file named: it must open. A folder stands for its models.
        if (opts.models.size() == 1 && !is_folder(opts.model)) {
            const std::string why = cannot_open(opts.model);
            if (!why.empty()) {
                std::cerr << "aseviewer: cannot open " << opts.model << ": " << why << "\n";
                return false;
            }
        }
        // A folder of textures that is not there would leave every texture
        // unfound without saying why.
        for (const std::string& root : opts.textures) {
            if (is_folder(root)) continue;
            const std::string why = cannot_open(root);
            std::cerr << "aseviewer: --textures " << root << ": " << (why.empty() ? std::string("not a folder") : why)
                      << "\n";
            return false;
        }
        std::vector<std::string> problems;
        s.list.reset(new ModelList(opts.models, &problems, opts.recursive));
        for (const std::string& p : problems) std::cerr << "aseviewer: cannot open " << p << "\n";
        if (s.list->size() == 0) return false;
        if (opts.output_each && !name_pictures(s)) return false;
    }
    // With no display SDL would pick a text-mode driver that takes over the
    // terminal. Another driver chosen on purpose (SDL_VIDEODRIVER) is let be.
    // The default run, with no arguments, goes on to SDL as it always has.
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (argc > 1 && (display == nullptr || *display == '\0') && (driver == nullptr || *driver == '\0')) {
        // A picture needs no window: it is drawn off-screen (offscreen.h).
        if (!opts.output.empty()) {
            offscreen = true;
        } else {
            std::cerr << "aseviewer: no display: run under xvfb-run\n";
            status = kNoWindow;
            return false;
        }
    }
    if (s.list && !read_first_model(s, status)) return false;
    // The reading's scratch memory is free but kept by the heap (the entry
    // keeps up to 64 MB for the frame loop): give it back before the window
    // and the drawing take theirs.
    if (s.list) malloc_trim(0);
    status = 0;
    return true;
}

// The model through the exact reader into laseobject, and the report of its
// first material, which is returned.
Material load_model(const std::string& model_path) {
    std::cout << "Filename: " << model_path << "\n";
    laseobject = new aseObject(model_path.c_str());

    std::cout << "** Textures loading\n";
    std::cout << "Nb Materials: " << laseobject->get_nb_materials() << "\n";
    std::cout << "HasTexture ? " << (laseobject->get_has_texture() ? "YES" : "NO") << "\n";
    Material material = laseobject->get_material(0);
    std::cout << "Material Name: " << material.name << "\n";
    return material;
}

// What the drawing shows: the corners of the faces.
std::vector<Point3> drawn_points(Object& mesh) {
    std::vector<Point3> points;
    points.reserve(mesh.faces.size() * 3);
    for (const auto& entry : mesh.faces) {
        const Face& f = entry.second;
        for (int key : {f.a, f.b, f.c}) {
            const Vertex v = mesh.get_vertex(key);
            points.push_back(Point3{v.x, v.y, v.z});
        }
    }
    return points;
}

// The projection and the camera of one frame: the viewer's own, or a scene
// camera's at the pose shown.
void place_view(const Options& opts, ViewState& view, Fitting& fitting, NamedModel* model) {
    Playback* playback = model != nullptr ? model->playback.get() : nullptr;
    if (playback == nullptr || model->camera < 0) {
        ViewPerspective(opts.width, opts.height);
        // A scene is lit from the camera, wherever the view turns: a light
        // from behind the viewer, set while the model-view is the identity.
        if (model != nullptr) glLightfv(GL_LIGHT1, GL_POSITION, kHeadlight);
        glEnable(GL_DEPTH_TEST);
        place_camera(view, view.fit ? &fitting.fit() : nullptr);
        step_turn(view);
        return;
    }
    // Through the scene's camera: its place, its aim, its field of view; the
    // model stays as the scene has it.
    const CameraView c = camera_view(playback->scene(), playback->animator(), model->camera,
                                     double(opts.width) / opts.height, model->bounds);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(c.fovy_degrees, double(opts.width) / opts.height, c.near_clip, c.far_clip);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT1, GL_POSITION, kHeadlight);
    glEnable(GL_DEPTH_TEST);
    gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.centre[0], c.centre[1], c.centre[2], c.up[0], c.up[1], c.up[2]);
}

int write_picture(const Options& opts, const std::string& path, std::string* said = nullptr);

// S or F12: the picture to the next free name, said on the status line too
// (the terminal may be out of sight).
void take_screenshot(Session& s) {
    std::string said;
    write_picture(s.opts, next_screenshot_name(s.model.path), &said);
    say(s, said);
}

// The render mode and lighting as the app reads them.
Look look() { return Look{MODE_RENDU, has_light}; }

// A named model's window at the size the user dragged it to; the app's
// projection and framing follow.
void resize_window(Session& s, int width, int height, ViewState& view, Fitting& fitting) {
    if (width < 1 || height < 1) return;
    SDL_Surface* resized = ResizeSDL(width, height);
    if (resized == nullptr) return;
    surface = resized;
    follow_resize(s, width, height, view, fitting);
}

// The frame loop until Escape or the close request; for a picture, one frame
// left in the back buffer.
void run_frames(Session& s, ViewState& view, Fitting& fitting, FpsClock& clock) {
    const Options& opts = s.opts;
    const bool picture = !opts.output.empty();
    const bool named = s.named();
    Uint32 last_tick = s.model.animated() && !picture ? SDL_GetTicks() : 0;
    if (named && !picture) name_window(s, look());
    int running = 1;
    while (running) {
        ++clock.frames;
        bool screenshot = false;

        SDL_Event event;
        while (!picture && SDL_PollEvent(&event)) {
            const ViewCommand command = handle_event(view, event);
            if (command == ViewCommand::Quit) running = 0;
            if (command == ViewCommand::NextMode) ++MODE_RENDU;
            if (event.type == SDL_KEYDOWN && MODE_RENDU > 2) MODE_RENDU = 0;
            if (command == ViewCommand::ToggleLight) has_light = !has_light;
            if (command == ViewCommand::ToggleFit) view.fit = turn_fitting(fitting, !view.fit);
            if (named && command == ViewCommand::Screenshot) screenshot = true;
            if (named && command == ViewCommand::Resize) resize_window(s, event.resize.w, event.resize.h, view, fitting);
            // The rest is the named model's: its title, its animation's steps, the help, paging.
            if (named && act_on(s, command, view, fitting, look())) last_tick = SDL_GetTicks();
        }
        if (s.watch && s.watch->poll(SDL_GetTicks())) {
            reload_model(s, view, fitting, look());
            last_tick = SDL_GetTicks();
        }
        if (s.model.animated() && !picture) {
            const Uint32 now = SDL_GetTicks();
            if (!view.paused) s.model.playback->advance((now - last_tick) / 1000.0);
            last_tick = now;
        }
        if (s.model.animated()) pose_named(s.model);

        if (named) clear_colour(s);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (named) {
            place_view(opts, view, fitting, &s.model);
            // Moving, a large model's simplified mesh; a picture the full one.
            const SceneMesh* shown = picture ? nullptr : moving_mesh(s, view, screenshot);
            drawGL_scene(*s.model.view, MODE_RENDU, has_light, s.hulls, s.scene_lights, shown);
        } else {
            ViewPerspective(opts.width, opts.height);
            glEnable(GL_DEPTH_TEST);
            place_camera(view, view.fit ? &fitting.fit() : nullptr);
            step_turn(view);
            drawGL_ase(MODE_RENDU);
        }

        // Pictures carry the status line when --status asks, the help panel never.
        if (picture) {
            if (opts.status) show_status(s, clock, look(), view);
            break;
        }
        // What is on screen, from the back buffer before it is shown.
        if (screenshot && !opts.status) take_screenshot(s);
        if (named) show_status(s, clock, look(), view);
        if (screenshot && opts.status) take_screenshot(s);
        if (named && s.help) show_help(s);
        clock.report();
        SDL_GL_SwapBuffers();
        // The first picture is up before the second thread starts on the simplified mesh.
        if (named) simplify_later(s);
    }
}

// The frame still in the back buffer into `path`. Rows come bottom up, each
// padded to OpenGL's default pack alignment of 4 bytes.
int write_picture(const Options& opts, const std::string& path, std::string* said) {
    const int stride = (opts.width * 3 + 3) & ~3;
    std::vector<unsigned char> pixels(static_cast<size_t>(stride) * opts.height);
    glReadPixels(0, 0, opts.width, opts.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    std::string why;
    if (!write_png(path, opts.width, opts.height, pixels.data(), stride, &why)) {
        std::cerr << "aseviewer: cannot write " << path << ": " << why << "\n";
        if (said) *said = "screenshot not saved: " + path + ": " + why;
        return kNoPicture;
    }
    std::cout << "Picture: " << path << " (" << opts.width << "x" << opts.height << ")\n";
    if (said) *said = "screenshot saved to " + path;
    return 0;
}

// --output DIR/: a picture of each model of the list, each drawn as the
// first is, under its own name; those that cannot be read are listed. The
// worst status: 2 for a model not shown, 3 for a picture not written.
int write_each(Session& s, ViewState& view, Fitting& fitting, FpsClock& clock) {
    ModelList& list = *s.list;
    int worst = 0;
    size_t written = 0;
    std::vector<std::string> failed;
    for (size_t i = 0; i < list.size(); ++i) {
        std::string why = list.skipped(i) ? list.why(i) : "";
        if (why.empty() && i != list.current()) {
            if (replace_model(s, list.file(i), view, fitting, false, look(), why)) {
                list.set_current(i);
                say_warnings(s.model);
            } else {
                std::cerr << "aseviewer: skipped " << why << "\n";
            }
        }
        if (!why.empty()) {
            failed.push_back(why);
            worst = std::max(worst, kBadStart);
            continue;
        }
        const std::string folder = folder_of(s.pictures[i]);
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        run_frames(s, view, fitting, clock);
        const int status = write_picture(s.opts, s.pictures[i]);
        if (status != 0) failed.push_back("cannot write " + s.pictures[i]);
        written += status == 0;
        worst = std::max(worst, status);
    }
    std::cout << written << " of " << list.size() << (list.size() == 1 ? " picture" : " pictures") << " written\n";
    for (const std::string& f : failed) std::cout << "  failed: " << f << "\n";
    return worst;
}

// --frames: a picture of each frame asked for, named by the --output
// pattern; the turn goes on as it would between the frames.
int write_frames(Session& s, ViewState& view, Fitting& fitting, FpsClock& clock) {
    const Options& opts = s.opts;
    const long count = static_cast<long>(std::floor((opts.frames_last - opts.frames_first) / opts.frames_step)) + 1;
    for (long i = 0; i < count; ++i) {
        const double frame = opts.frames_first + i * opts.frames_step;
        if (s.model.playback) s.model.playback->set_frame(frame);
        run_frames(s, view, fitting, clock);
        char name[4096];
        std::snprintf(name, sizeof name, opts.output.c_str(), static_cast<int>(std::lround(frame)));
        const int status = write_picture(opts, name);
        if (status != 0) return status;
        // run_frames turned the view once; the frames between turn it too.
        for (int k = 1; k < static_cast<int>(std::lround(opts.frames_step)); ++k) step_turn(view);
    }
    return 0;
}

}  // namespace

int SDL_main(int argc, char** argv) {
    Session s;
    int status = 0;
    if (!start_from_command_line(argc, argv, s, status)) return status;
    Options& opts = s.opts;
    const bool named = s.named();

    // Read first, so the first frame-rate interval includes all of start-up.
    FpsClock clock;
    clock.reference = SDL_GetTicks();
    ViewState view;
    view.angle = wrap_degrees(opts.angle);
    view.elevation = named ? s.model.elevation : opts.elevation;
    MODE_RENDU = opts.mode;
    has_light = opts.lit;

    // A named model's window may be resized; a picture keeps its size.
    Offscreen context;
    std::string why;
    if (offscreen) {
        if (!context.open(opts.width, opts.height, &why)) {
            std::cerr << "aseviewer: no display, and no off-screen drawing: " << why << "\n";
            return kNoWindow;
        }
    } else {
        surface = InitSDL(opts.width, opts.height, named && opts.output.empty() ? SDL_RESIZABLE : 0);
        if (surface == nullptr) {
            // The default run says only what it always said, on standard output.
            if (argc > 1) std::cerr << "aseviewer: cannot open a window: " << SDL_GetError() << "\n";
            return kNoWindow;
        }
    }
    init_gl_state(ldif, lamb, lspe, lpos);

    const std::string model_path = named ? s.model.path : "./statue.ase";
    if (named)
        start_named(s);
    else
        InitTexture(load_model(model_path));
    redimensionner(opts.width, opts.height);
    // Texturing is on from start-up and only the textured mode switches it
    // off again: a run that starts in another mode must find it off.
    if (MODE_RENDU != 0) glDisable(GL_TEXTURE_2D);

    // A scene is framed over its mesh's own positions, not a copy: a model of
    // a million faces holds 36 MB of them.
    Fitting fitting(
        model_path,
        [&](double aspect, double fill) {
            if (s.model.animated()) return fit_points(box_corners(s.model.bounds), aspect, kDistance, fill);
            if (!s.named()) return fit_points(drawn_points(*laseobject), aspect, kDistance, fill);
            const SceneMesh& mesh = s.model.view->mesh;
            return fit_points(mesh.positions.data(), mesh.shown_vertices(s.hulls), aspect, kDistance, fill);
        },
        double(opts.width) / opts.height, named ? kSceneFill : kModelFill);
    if (opts.fit) view.fit = turn_fitting(fitting, true);

    if (opts.frames_given) {
        status = write_frames(s, view, fitting, clock);
    } else if (opts.output_each) {
        status = write_each(s, view, fitting, clock);
    } else {
        run_frames(s, view, fitting, clock);
        if (!opts.output.empty()) status = write_picture(opts, opts.output);
    }

    free_named_textures(s.model);
    delete laseobject;
    SDL_Quit();
    return status;
}
