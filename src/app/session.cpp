// A named model's run: paging, reloading, resizing, and what the window says.
#include "session.h"

#include <GL/gl.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <utility>

#include "camera.h"
#include "paths.h"
#include "playback.h"
#include "sceneLights.h"
#include "renderMode.h"
#include "statusLine.h"

namespace {

// The status line's font: a monospaced face, so the help panel's columns line up.
const int kFontPoints = 13;
// A reload waits this long after the last change to the file: an export
// still being written is not read half way.
const unsigned kSettleMs = 300;
// Long enough to read a line, short enough not to hide the next.
const Uint32 kMessageMs = 5000;
// The wheel moves the camera by steps: the frames just after one are still
// moving, so the simplified mesh stays through a quick run of notches.
const Uint32 kZoomMs = 300;

// The model's file and the images its textures came from: a texture saved
// again is seen as the model is.
std::vector<std::string> watched_files(const NamedModel& model) {
    // The model's own path comes first; texture images are added only once the model has a view,
    // so a run without arguments watches just its path.
    std::vector<std::string> files = {model.path};
    if (model.view) files.insert(files.end(), model.view->texture_files.begin(), model.view->texture_files.end());
    return files;
}

}  // namespace

// A report needs more than 1000 ms since the reference tick; fps is frames times 1000 over the
// elapsed milliseconds, so 75 frames in 1250 ms give 60. Unsigned tick subtraction stays correct
// when the counter wraps.
void FpsClock::report() {
    if (SDL_GetTicks() - reference <= 1000) return;
    const float product = static_cast<float>(frames * 1000);
    const Uint32 elapsed = SDL_GetTicks() - reference;
    fps = static_cast<float>(static_cast<double>(product) / elapsed);
    frames = 0;
    reference = SDL_GetTicks();
    std::cout << fps << " fps\n";
}

void start_named(Session& s) {
    const Options& opts = s.opts;
    s.lod = opts.lod;
    s.hulls = opts.collision;
    s.scene_lights = opts.scene_lights;
    load_named_textures(s.model, opts);
    std::string why;
    // The font is opened only when there is a window to show (no --output) or --status asks for
    // the line in pictures; on failure the overlay stays closed and the run goes on without text.
    if ((opts.output.empty() || opts.status) && !s.overlay.open(ASEVIEWER_FONT, kFontPoints, &why))
        std::cerr << "aseviewer: no status line or help: font " << ASEVIEWER_FONT << ": " << why << "\n";
    if (opts.watch) {
        s.watch.reset(new FileWatch(kSettleMs));
        if (!s.watch->watch(watched_files(s.model), &why)) std::cerr << "aseviewer: cannot watch " << why << "\n";
    }
}

std::string next_screenshot_name(const std::string& model) {
    const std::string stem = file_stem(model);
    // Numbers count up from 1 with at least three digits ("-007.png", "-1234.png"); at 99999 that
    // name is returned whether or not it is taken, which ends the search.
    for (int n = 1;; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "-%03d.png", n);
        struct stat st;
        if (stat((stem + number).c_str(), &st) != 0 || n >= 99999) return stem + number;
    }
}

void name_window(const Session& s, Look look) {
    const std::string file = file_name(s.model.path);
    // For example "aseviewer - statue.ase - <mode>, unlit"; the lit case adds nothing after the
    // mode name.
    const std::string title = "aseviewer - " + file + " - " + mode_name(look.mode) + (look.lit ? "" : ", unlit");
    SDL_WM_SetCaption(title.c_str(), file.c_str());
}

void say(Session& s, const std::string& message) {
    s.message = message;
    // The tick lets show_status drop the message once kMessageMs has passed.
    s.message_tick = SDL_GetTicks();
}

void show_status(Session& s, const FpsClock& clock, Look look, const ViewState& view) {
    StatusFacts f;
    f.file = s.model.path;
    // Without a list, the status line reads as the first of one model.
    f.index = s.list ? s.list->current() : 0;
    f.count = s.list ? s.list->size() : 1;
    // With --object, only one object is counted, whatever the scene holds.
    f.objects = s.opts.object > 0 ? 1 : s.model.objects;
    f.faces = s.model.faces();
    f.mode = look.mode;
    f.lit = look.lit;
    if (s.model.animated()) {
        const Playback& p = *s.model.playback;
        f.animated = true;
        // The frame is floored before rounding, so a playback time of 12.7 shows as frame 12.
        f.frame = std::lround(std::floor(p.frame()));
        f.first_frame = std::lround(p.first_frame());
        f.last_frame = std::lround(p.last_frame());
    }
    f.paused = view.paused;
    f.hulls = s.model.hulls;
    f.hulls_shown = s.hulls;
    // The scene's light count is given only when scene lights are on and lighting is on; otherwise
    // the field keeps its default.
    if (s.scene_lights && look.lit) f.scene_lights = static_cast<int>(s.model.light_nodes.size());
    f.simplified = s.simplified_shown;
    f.fps = clock.fps;
    // A picture always carries the last message; a window shows it only within kMessageMs of
    // say().
    const bool fresh = !s.opts.output.empty() || SDL_GetTicks() - s.message_tick < kMessageMs;
    if (fresh) f.message = s.message;
    const size_t columns = s.overlay.columns(s.opts.width);
    s.overlay.draw_status(status_line(f, columns), s.opts.width, s.opts.height, message_line(f, columns));
}

namespace {

// A model whose vertices stay where they are, seen by the viewer's own
// camera (a scene's camera does not turn), with more faces than a moving
// frame draws.
bool worth_simplifying(const NamedModel& model) {
    return model.view && !model.animated() && model.view->mesh.morphs.empty() && model.camera < 0 &&
           model.faces() > kMovingFaces;
}

}  // namespace

void simplify_later(Session& s) {
    // At most one job per model: it is not restarted while one exists, and replace_model clears it
    // so the next model can start its own.
    if (!s.lod || s.simplifying || !worth_simplifying(s.model)) return;
    s.simplifying.reset(new SimplifyJob(s.model.view->mesh, kMovingFaces));
}

const SceneMesh* moving_mesh(Session& s, const ViewState& view, bool full) {
    // The first call finds last_distance at -1, so it never counts as a zoom.
    const bool zoomed = s.last_distance >= 0.0f && view.distance != s.last_distance;
    // Both fields are updated before any early return, so the next frame compares with this one
    // and a full-mesh frame reports 0 faces.
    s.last_distance = view.distance;
    s.simplified_shown = 0;
    if (!s.simplifying || !s.simplifying->done()) return nullptr;
    const Simplified& made = s.simplifying->result();
    // The report is printed once per job, and not at all when the simplifier produced an empty
    // mesh.
    if (!s.simplified_said && made.mesh.corners() > 0) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", s.simplifying->seconds());
        std::cout << "Simplified: " << made.faces_after << " faces of " << made.faces_before
                  << " for a moving view, made in " << seconds << " s" << std::endl;
        s.simplified_said = true;
    }
    // Only a model with a simplified mesh reads the clock here: every other
    // run makes the calls it always made.
    if (!s.lod) return nullptr;
    if (made.mesh.corners() == 0) return nullptr;
    if (zoomed) {
        // The tick is refreshed on every change, so a run of wheel notches keeps the simplified
        // mesh until kZoomMs after the last one.
        s.zoom_tick = SDL_GetTicks();
        s.zoomed = true;
    }
    // A screenshot still records the zoom above but always gets the full mesh.
    if (full) return nullptr;
    // A notch at tick 1000 keeps the simplified mesh for a still view at tick 1250, but not at
    // 1310; dragging or an unpaused view keeps it regardless of the clock.
    const bool moving = view.dragging || !view.paused || (s.zoomed && SDL_GetTicks() - s.zoom_tick < kZoomMs);
    if (!moving) return nullptr;
    s.simplified_shown = made.faces_after;
    return &made.mesh;
}

std::string lod_message(const Session& s) {
    if (!s.lod) return "the full mesh always, moving or not";
    const std::string words = "simplified while the view moves: ";
    if (!worth_simplifying(s.model)) {
        // Cases are tested in the same order as worth_simplifying's conditions, so the reason
        // given is the first one that ruled it out.
        if (s.model.animated() || (s.model.view && !s.model.view->mesh.morphs.empty()))
            return words + "an animated model is drawn whole";
        if (s.model.camera >= 0) return words + "through the scene's camera the view stands: drawn whole";
        return words + "this model is drawn whole, it is small enough";
    }
    if (!s.simplifying || !s.simplifying->done()) return words + "being made";
    const Simplified& made = s.simplifying->result();
    return words + std::to_string(made.faces_after) + " faces of " + std::to_string(made.faces_before);
}

std::string hulls_message(const Session& s) {
    const int n = s.model.hulls;
    if (n == 0) return std::string("collision hulls ") + (s.hulls ? "on" : "off") + ": this model has none";
    // One hull reads "1 collision hull shown"; the plural form is used for any other count.
    return std::to_string(n) + (n == 1 ? " collision hull " : " collision hulls ") + (s.hulls ? "shown" : "hidden");
}

std::string lights_message(const Session& s) {
    const int on = s.model.lights_on;
    if (!s.scene_lights) return "lit from the camera";
    if (on == 0) return "this model has no light on: lit from the camera";
    std::string words = "lit by the file's " + (on == 1 ? std::string("light") : std::to_string(on) + " lights");
    // When more lights are on than kMaxLights, the count is followed by "(the brightest N)".
    if (on > kMaxLights) words += " (the brightest " + std::to_string(kMaxLights) + ")";
    return words;
}

void clear_colour(const Session& s) {
    // Without a background option, the clear colour is not touched here.
    if (!s.opts.background_given) return;
    const float* c = s.opts.background_file ? s.model.background : s.opts.background;
    glClearColor(c[0], c[1], c[2], 1.0f);
}

void show_help(Session& s) {
    // The panel is given a function of the column count, so the overlay can ask for lines that fit
    // the window's width.
    s.overlay.draw_help([](size_t columns) { return help_lines(columns); }, s.opts.width, s.opts.height);
}

std::string say_warnings(const NamedModel& model) {
    std::string words;
    for (const std::string& w : model.warnings) {
        std::cerr << "aseviewer: " << model.path << ": warning: " << w << "\n";
        // Warnings are joined with "; ", so two give "a; b"; none gives "".
        words += (words.empty() ? "" : "; ") + w;
    }
    return words;
}

bool replace_model(Session& s, const std::string& path, ViewState& view, Fitting& fitting, bool keep_view,
                   Look look, std::string& why) {
    NamedModel fresh;
    // The new file is read into a separate model first, so a failed read leaves the shown model,
    // its textures and its job untouched; need_faces makes an empty scene a failure.
    if (read_named_model(path, s.opts, true, fresh, why) != ModelProblem::None) return false;
    // The simplifier reads the mesh that goes: it ends first.
    s.simplifying.reset();
    s.simplified_shown = 0;
    s.simplified_said = false;
    // The old textures are given back before the move assignment overwrites the model that holds
    // them.
    free_named_textures(s.model);
    s.model = std::move(fresh);
    load_named_textures(s.model, s.opts);
    // Textures are drawn only in mode 0, so after loading, texturing is turned off again for modes
    // 1 and 2.
    if (look.mode != 0) glDisable(GL_TEXTURE_2D);
    if (!keep_view) {
        view.angle = wrap_degrees(s.opts.angle);
        view.elevation = s.model.elevation;
        view.distance = static_cast<float>(kDistance);
        // The new path's framing is forgotten before fitting is turned on again, so the fit is
        // computed afresh for this model.
        fitting.forget(path);
        view.fit = s.opts.fit && turn_fitting(fitting, true);
    }
    // The watch is aimed again at the new file and its texture images.
    if (s.watch) s.watch->watch(watched_files(s.model));
    name_window(s, look);
    return true;
}

void step_model(Session& s, int step, ViewState& view, Fitting& fitting, Look look) {
    ModelList& list = *s.list;
    std::string message;
    for (size_t i : list.walk(step)) {
        std::string why;
        // The first candidate from the walk that loads becomes current; any earlier failures
        // remain marked as skipped.
        if (replace_model(s, list.file(i), view, fitting, false, look, why)) {
            list.set_current(i);
            const std::string warnings = say_warnings(s.model);
            if (!warnings.empty()) message += (message.empty() ? "" : "; ") + ("warning: " + warnings);
            say(s, message);
            return;
        }
        list.skip(i, why);
        // Only the latest skip is kept in the message, and warnings from the model finally shown
        // are appended to it.
        message = "skipped " + why;
        std::cerr << "aseviewer: skipped " << why << "\n";
    }
    // The "no other model" note is added only when the list has more than one model and none of
    // the candidates loaded.
    if (list.size() > 1) message += std::string(message.empty() ? "" : "; ") + "no other model can be shown";
    say(s, message);
}

void reload_model(Session& s, ViewState& view, Fitting& fitting, Look look) {
    std::string why;
    // keep_view makes a reload leave the camera and the fit where they were.
    if (replace_model(s, s.model.path, view, fitting, true, look, why)) {
        const std::string warnings = say_warnings(s.model);
        say(s, warnings.empty() ? "reloaded" : "reloaded with warnings: " + warnings);
        return;
    }
    say(s, "not reloaded: " + why);
    std::cerr << "aseviewer: " << s.model.path << " not reloaded: " << why << "; the last good model stays\n";
}

void follow_resize(Session& s, int width, int height, ViewState& view, Fitting& fitting) {
    s.opts.width = width;
    // The stored size is what show_status and show_help fit their text to.
    s.opts.height = height;
    glViewport(0, 0, width, height);
    fitting.set_aspect(double(width) / height);
    // Framing is turned on again only if it was on; a model that cannot be framed turns it off.
    if (view.fit) view.fit = turn_fitting(fitting, true);
}

bool turn_fitting(Fitting& fitting, bool on) {
    std::string unframed;
    const bool fit = fitting.turn(on, unframed);
    // The reason is printed only when fitting.turn gave one; the returned state is passed back
    // either way.
    if (!unframed.empty()) std::cerr << "aseviewer: " << unframed << "\n";
    return fit;
}
