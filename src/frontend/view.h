// The view: where the camera looks from and what the user has asked of it
// (turn, tilt, distance, pause, framing), and how events change it. No OpenGL
// here: camera.h places the camera from this state, and the table of events
// in tests/frontend/test_view.cpp runs without a window.
#ifndef VIEW_H
#define VIEW_H

#include "SDL.h"

#include "projection.h"

struct ViewState {
    float angle = 0.0f;      // about the vertical axis, in degrees, kept in [0, 360)
    float elevation = 0.0f;  // about the horizontal axis, in degrees, within [-90, 90]
    float distance = static_cast<float>(kDistance);
    bool dragging = false;   // the left button is held: the automatic turn waits
    bool paused = false;     // Space: the automatic turn waits
    bool fit = false;        // the model is framed (F); start-up decides whether it can be
};

// What an event asks of the program rather than of the view.
enum class ViewCommand {
    None,
    Quit,
    NextMode,
    ToggleLight,
    ToggleFit,
    FrameBack,
    FrameOn,
    Screenshot,
    NextModel,
    PreviousModel,
    ToggleHelp,
    ResetView,  // Home or 0: the camera back where the model started
    NextUvChannel,  // U: the texture through the model's next mapping channel
    ToggleCollision,  // C: the collision hulls shown as lines, or hidden
    ToggleSceneLights,  // Shift+L: the file's own lights, or the camera's
    ToggleSimplified,  // D: a large model simplified while the view moves, or always whole
    Resize,  // the window was resized: the event holds the new size
};

// Applies one event: a key as the key table (keys.h) says, the mouse here;
// the window's close request and a resize come back as commands.
ViewCommand handle_event(ViewState& view, const SDL_Event& event);

// One frame's automatic turn: half a degree, back to 0 at 360, unless the
// model is held or paused.
void step_turn(ViewState& view);

// An angle in degrees brought into [0, 360).
float wrap_degrees(float degrees);

// Mouse: degrees per pixel dragged; each wheel notch moves the camera by the
// same share of its distance, within a range.
const float kDragDegrees = 0.5f;
const float kWheelStep = 1.1f;
const float kNearest = 1.5f;
const float kFarthest = 150.0f;

#endif
