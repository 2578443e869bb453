// The view's event handling: plain arithmetic on ViewState.
#include "view.h"

#include <algorithm>
#include <cmath>

#include "keys.h"

// Values already in range return unchanged, so the common case skips fmod.
float wrap_degrees(float a) {
    if (a >= 0.0f && a < 360.0f) return a;
    a = std::fmod(a, 360.0f);
    // fmod keeps the sign of its argument: -30 comes back as -30 and becomes 330.
    if (a < 0.0f) a += 360.0f;
    // A tiny negative such as -1e-6 plus 360 rounds to exactly 360.0f in float, which would break
    // the range, so it reads as 0.
    return a >= 360.0f ? 0.0f : a;
}

ViewCommand handle_event(ViewState& view, const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            const Key* key = find_key(key_table(), event.key.keysym);
            if (key == nullptr) return ViewCommand::None;
            // Keys without a change function leave the view alone and only hand back their
            // command.
            if (key->change != nullptr) key->change(view);
            return key->command;
        }
        case SDL_QUIT: return ViewCommand::Quit;
        case SDL_VIDEORESIZE: return ViewCommand::Resize;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            const Uint8 button = event.button.button;
            if (button == SDL_BUTTON_LEFT) view.dragging = down;
            // SDL 1.2 reports each wheel notch as a press and a release: act on the press.
            if (down && button == SDL_BUTTON_WHEELUP) view.distance = std::max(kNearest, view.distance / kWheelStep);
            if (down && button == SDL_BUTTON_WHEELDOWN) view.distance = std::min(kFarthest, view.distance * kWheelStep);
            return ViewCommand::None;
        }
        case SDL_MOUSEMOTION:
            if (view.dragging) {
                // Half a degree per pixel moved; the turn wraps, while the tilt stops at straight
                // up or down.
                view.angle = wrap_degrees(view.angle + kDragDegrees * event.motion.xrel);
                view.elevation = std::max(-90.0f, std::min(90.0f, view.elevation + kDragDegrees * event.motion.yrel));
            }
            return ViewCommand::None;
        default: return ViewCommand::None;
    }
}

void step_turn(ViewState& view) {
    if (view.dragging || view.paused) return;
    view.angle = view.angle + 0.5f;
    // Resetting to 0 drops any overshoot, say from 359.7 + 0.5, rather than carrying it past 360.
    if (view.angle >= 360.0f) view.angle = 0.0f;
}
