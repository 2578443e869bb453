// A named model's run: the session (the command line, the models it names,
// the one shown, its status line and its watch) and what the frame loop
// does with it: page through the models, reload on a change, follow a
// resize, say in the window's title and status line what is shown.
#ifndef SESSION_H
#define SESSION_H

#include "SDL.h"

#include <memory>
#include <string>
#include <vector>

#include "fileWatch.h"
#include "fitting.h"
#include "lod.h"
#include "modelList.h"
#include "namedModel.h"
#include "options.h"
#include "overlay.h"
#include "view.h"

// Everything a run works on besides the view: the command line (the window's
// size follows a resize), and for a named model the list it comes from, the
// model shown and what the window says about it.
struct Session {
    Options opts;
    std::unique_ptr<ModelList> list;
    NamedModel model;  // no view: the run without arguments
    bool named() const { return model.view != nullptr; }

    Overlay overlay;
    bool help = false;
    bool hulls = false;  // the collision hulls are drawn (--collision, C), for every model shown
    bool scene_lights = false;  // lit by the file's lights (--lights scene, Shift+L), for every model shown
    std::string message;  // the last thing the status line has to say
    Uint32 message_tick = 0;  // when it was said: it shows for a few seconds
    std::unique_ptr<FileWatch> watch;
    std::vector<std::string> pictures;  // --output DIR/: each model's picture, in the list's order

    bool lod = true;  // --lod auto, D: a large model is drawn simplified while the view moves
    // The model shown's simplified mesh, made on the second thread after its
    // first frame. After `model`, so that it ends (the thread joined) first.
    std::unique_ptr<SimplifyJob> simplifying;
    size_t simplified_shown = 0;  // its faces, when the last frame drew it; 0: the full mesh
    bool simplified_said = false;  // its "Simplified:" line is out
    float last_distance = -1.0f;  // the camera's distance a frame ago: the wheel moved it since
    bool zoomed = false;          // the wheel has moved it (with a simplified mesh to draw)
    Uint32 zoom_tick = 0;         // when, the last time
};

// The frame-rate report: frames counted since the reference tick, written
// when more than a second has passed.
struct FpsClock {
    int frames = 0;
    Uint32 reference = 0;
    float fps = -1.0f;  // below 0 until the first report

    void report();
};

// A named model once the window is open: its textures, the status line's
// font (without it the viewer goes on with no text) and, with --watch, the
// watch on its file.
void start_named(Session& s);

// What the frame loop draws with: the render mode (0 textured, 1 wireframe,
// 2 plain) and whether lighting is on. The viewer owns both; the app only
// reads them.
struct Look {
    int mode = 0;
    bool lit = true;
};

// A named model's window says which file it shows and how.
void name_window(const Session& s, Look look);

// Something for the status line to say (a skipped file, a reload, a
// screenshot): shown on a line of its own for a few seconds.
void say(Session& s, const std::string& message);

// The status line of the model shown, fitted to the window, with the last
// message while it is fresh (in a picture, always).
void show_status(Session& s, const FpsClock& clock, Look look, const ViewState& view);

// What C says: the hulls of the model shown, now shown or hidden.
std::string hulls_message(const Session& s);

// Once a frame is on screen: the simplified mesh of a large model that does
// not move by itself begun on the second thread, unless it is on its way,
// made, or --lod off (D) says not to.
void simplify_later(Session& s);

// The mesh to draw this frame in place of the model's: its simplified one
// while the view turns, is dragged or was zoomed a moment ago, if it is made
// and wanted; null for the full mesh (always when `full`: a screenshot).
// Sets simplified_shown for the status line.
const SceneMesh* moving_mesh(Session& s, const ViewState& view, bool full);

// What D says: whether the model shown is simplified while the view moves.
std::string lod_message(const Session& s);

// What Shift+L says: the lights the model shown is lit by.
std::string lights_message(const Session& s);

// Behind the model: black, the file's background or --background's colour.
void clear_colour(const Session& s);

// The help panel fitted to the window.
void show_help(Session& s);

// The model's own warnings on standard error, each once; their words for
// the status line ("" when there are none).
std::string say_warnings(const NamedModel& model);

// <model name>-NNN.png in the working folder, the first number not taken.
std::string next_screenshot_name(const std::string& model);

// A new model in place of the one shown: read, then its textures. The one
// shown stays when the new one cannot be read. `keep_view`: a reload of the
// same file keeps the camera where it is; another model starts as the first
// did.
bool replace_model(Session& s, const std::string& path, ViewState& view, Fitting& fitting, bool keep_view,
                   Look look, std::string& why);

// Page Down or Page Up: the next model round the list that loads; those that
// fail say why and are skipped from then on.
void step_model(Session& s, int step, ViewState& view, Fitting& fitting, Look look);

// --watch: the file changed and settled. A file that cannot be shown leaves
// the last good model on screen, and the watch goes on.
void reload_model(Session& s, ViewState& view, Fitting& fitting, Look look);

// The window has its new size (the viewer opened it again): the projection
// and the framing follow it.
void follow_resize(Session& s, int width, int height, ViewState& view, Fitting& fitting);

// Fit on or off (fitting.turn); a model that cannot be framed says why
// on standard error.
bool turn_fitting(Fitting& fitting, bool on);

#endif
