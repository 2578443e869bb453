// The view's event handling: plain arithmetic on ViewState.
#include "view.h"

#include <algorithm>
#include <cmath>

float wrap_degrees(float a) {
    if (a >= 0.0f && a < 360.0f) return a;
    a = std::fmod(a, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a >= 360.0f ? 0.0f : a;
}

ViewCommand handle_event(ViewState& view, const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            switch (event.key.keysym.sym) {
                case SDLK_ESCAPE: return ViewCommand::Quit;
                case SDLK_r: return ViewCommand::NextMode;
                case SDLK_l: return ViewCommand::ToggleLight;
                case SDLK_f: return ViewCommand::ToggleFit;
                case SDLK_SPACE: view.paused = !view.paused; return ViewCommand::None;
                case SDLK_COMMA: return ViewCommand::FrameBack;
                case SDLK_PERIOD: return ViewCommand::FrameOn;
                case SDLK_F12:
                case SDLK_s: return ViewCommand::Screenshot;
                case SDLK_PAGEDOWN:
                case SDLK_n: return ViewCommand::NextModel;
                case SDLK_PAGEUP:
                case SDLK_p: return ViewCommand::PreviousModel;
                case SDLK_F1:
                case SDLK_h: return ViewCommand::ToggleHelp;
                default: return ViewCommand::None;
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
    if (view.angle >= 360.0f) view.angle = 0.0f;
}
