// The view state and its events, from a table: the state before, one event,
// the state and the command after. No window: SDL's event structs only.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "view.h"

namespace {

// Turns a state into one line so a failing row shows every field at once; the flags appear only
// when set, and the floats print with the stream's default six significant digits, so two angles
// that differ only beyond that compare equal here.
std::string describe(const ViewState& v) {
    std::ostringstream out;
    out << "angle " << v.angle << " elevation " << v.elevation << " distance " << v.distance
        << (v.dragging ? " dragging" : "") << (v.paused ? " paused" : "") << (v.fit ? " fit" : "");
    return out.str();
}

// Names each command so EXPECT_STREQ reports text rather than an enum value; every enumerator
// shown has a case, and any other value reads "?".
const char* name_of(ViewCommand c) {
    switch (c) {
        case ViewCommand::None: return "none";
        case ViewCommand::Quit: return "quit";
        case ViewCommand::NextMode: return "next mode";
        case ViewCommand::ToggleLight: return "toggle light";
        case ViewCommand::ToggleFit: return "toggle fit";
        case ViewCommand::FrameBack: return "frame back";
        case ViewCommand::FrameOn: return "frame on";
        case ViewCommand::Screenshot: return "screenshot";
        case ViewCommand::NextModel: return "next model";
        case ViewCommand::PreviousModel: return "previous model";
        case ViewCommand::ToggleHelp: return "toggle help";
        case ViewCommand::ResetView: return "reset view";
        case ViewCommand::ToggleCollision: return "toggle collision";
        case ViewCommand::NextUvChannel: return "next uv channel";
        case ViewCommand::ToggleSceneLights: return "toggle scene lights";
        case ViewCommand::ToggleSimplified: return "toggle simplified";
        case ViewCommand::Resize: return "resize";
    }
    return "?";
}

// Builds a key event. The state follows the type, pressed for key-down and released for anything
// else. The modifier defaults to none; only the Shift+L row passes KMOD_LSHIFT, which is what sets
// it apart from plain L.
SDL_Event key(Uint8 type, SDLKey sym, int mod = KMOD_NONE) {
    SDL_Event e = {};
    e.key.keysym.mod = static_cast<SDLMod>(mod);
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    return e;
}

// Builds a press or release with only the button number set; the wheel notches use this too, as
// presses of SDL_BUTTON_WHEELUP and SDL_BUTTON_WHEELDOWN, and the position stays zero.
SDL_Event button(Uint8 type, Uint8 which) {
    SDL_Event e = {};
    e.type = type;
    e.button.type = type;
    e.button.button = which;
    return e;
}

// The event carries no button state, so in the table whether a motion turns the view rests only on
// the state's dragging flag: the same motion(20, -10) turns a held model and leaves a free one
// alone.
SDL_Event motion(Sint16 xrel, Sint16 yrel) {
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
}

// Only the new size is set; the table expects a Resize command and an unchanged view, so the new
// size reaches the caller through the event and not through ViewState.
SDL_Event resized(int w, int h) {
    SDL_Event e = {};
    e.type = SDL_VIDEORESIZE;
    e.resize.type = SDL_VIDEORESIZE;
    e.resize.w = w;
    e.resize.h = h;
    return e;
}

// The window's close request, which the table expects to quit like Escape.
SDL_Event quit() {
    SDL_Event e = {};
    e.type = SDL_QUIT;
    return e;
}

// Fills the fields in the order describe prints them, and its defaults match a default ViewState,
// so state(10) differs from the start view only in its angle.
ViewState state(float angle, float elevation = 0, float distance = 15, bool dragging = false, bool paused = false,
                bool fit = false) {
    ViewState v;
    v.angle = angle;
    v.elevation = elevation;
    v.distance = distance;
    v.dragging = dragging;
    v.paused = paused;
    v.fit = fit;
    return v;
}

// The default ViewState is the start view: angle 0, elevation 0, distance 15, and no flag set.
TEST(View, StartsAtTheDefaultRunsCamera) {
    EXPECT_EQ("angle 0 elevation 0 distance 15", describe(ViewState()));
}

TEST(View, EventsFromATable) {
    // One notch divides or multiplies the distance by 1.1: from 15, in gives about 13.6364 and out
    // gives 16.5. The limit rows trace the same step: 1.6 / 1.1 is about 1.4545, raised to 1.5;
    // 140 * 1.1 is 154, lowered to 150.
    const float wheel_in = 15.0f / 1.1f, wheel_out = 15.0f * 1.1f;
    const struct {
        const char* name;
        ViewState before;
        SDL_Event event;
        ViewState after;
        ViewCommand command;
    } cases[] = {
        // Keys the program acts on leave the view alone.
        {"Escape quits", state(10), key(SDL_KEYDOWN, SDLK_ESCAPE), state(10), ViewCommand::Quit},
        {"the close request quits", state(10), quit(), state(10), ViewCommand::Quit},
        {"R: next render mode", state(10), key(SDL_KEYDOWN, SDLK_r), state(10), ViewCommand::NextMode},
        {"L: lighting", state(10), key(SDL_KEYDOWN, SDLK_l), state(10), ViewCommand::ToggleLight},
        {"Shift+L: the file's lights or the camera's", state(10), key(SDL_KEYDOWN, SDLK_l, KMOD_LSHIFT), state(10),
         ViewCommand::ToggleSceneLights},
        {"F asks for framing; start-up decides", state(10, 0, 15, false, false, true), key(SDL_KEYDOWN, SDLK_f),
         state(10, 0, 15, false, false, true), ViewCommand::ToggleFit},
        {"Space pauses", state(10), key(SDL_KEYDOWN, SDLK_SPACE), state(10, 0, 15, false, true), ViewCommand::None},
        {"Space resumes", state(10, 0, 15, false, true), key(SDL_KEYDOWN, SDLK_SPACE), state(10), ViewCommand::None},
        {"comma: a frame back", state(10, 0, 15, false, true), key(SDL_KEYDOWN, SDLK_COMMA),
         state(10, 0, 15, false, true), ViewCommand::FrameBack},
        {"period: a frame on", state(10), key(SDL_KEYDOWN, SDLK_PERIOD), state(10), ViewCommand::FrameOn},
        {"F12: a screenshot", state(10), key(SDL_KEYDOWN, SDLK_F12), state(10), ViewCommand::Screenshot},
        {"S: a screenshot", state(10), key(SDL_KEYDOWN, SDLK_s), state(10), ViewCommand::Screenshot},
        {"D: the simplified mesh while moving", state(10), key(SDL_KEYDOWN, SDLK_d), state(10),
         ViewCommand::ToggleSimplified},
        {"Home: the start view", state(10), key(SDL_KEYDOWN, SDLK_HOME), state(10), ViewCommand::ResetView},
        {"0: the start view", state(10), key(SDL_KEYDOWN, SDLK_0), state(10), ViewCommand::ResetView},
        {"Page Down: the next model", state(10), key(SDL_KEYDOWN, SDLK_PAGEDOWN), state(10), ViewCommand::NextModel},
        {"N: the next model", state(10), key(SDL_KEYDOWN, SDLK_n), state(10), ViewCommand::NextModel},
        {"Page Up: the previous model", state(10), key(SDL_KEYDOWN, SDLK_PAGEUP), state(10),
         ViewCommand::PreviousModel},
        {"P: the previous model", state(10), key(SDL_KEYDOWN, SDLK_p), state(10), ViewCommand::PreviousModel},
        {"H: help", state(10), key(SDL_KEYDOWN, SDLK_h), state(10), ViewCommand::ToggleHelp},
        {"F1: help", state(10), key(SDL_KEYDOWN, SDLK_F1), state(10), ViewCommand::ToggleHelp},
        {"a resized window", state(10), resized(640, 480), state(10), ViewCommand::Resize},
        {"key-up does nothing", state(10), key(SDL_KEYUP, SDLK_SPACE), state(10), ViewCommand::None},
        {"key-up of Page Down does not move on", state(10), key(SDL_KEYUP, SDLK_PAGEDOWN), state(10),
         ViewCommand::None},
        {"key-up of Escape does not quit", state(10), key(SDL_KEYUP, SDLK_ESCAPE), state(10), ViewCommand::None},
        {"any other key does nothing", state(10), key(SDL_KEYDOWN, SDLK_a), state(10), ViewCommand::None},

        // Dragging with the left button turns and tilts half a degree a pixel.
        {"left press holds the model", state(10), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT),
         state(10, 0, 15, true), ViewCommand::None},
        {"left release lets go", state(10, 0, 15, true), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), state(10),
         ViewCommand::None},
        {"the right button does nothing", state(10), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), state(10),
         ViewCommand::None},
        {"drag: sideways turns, up and down tilts", state(10, 0, 15, true), motion(20, -10),
         state(20, -5, 15, true), ViewCommand::None},
        {"motion without the button does nothing", state(10), motion(20, -10), state(10), ViewCommand::None},
        {"the turn wraps past 360", state(355, 0, 15, true), motion(20, 0), state(5, 0, 15, true),
         ViewCommand::None},
        {"and below 0", state(5, 0, 15, true), motion(-20, 0), state(355, 0, 15, true), ViewCommand::None},
        {"the tilt stops at straight down", state(0, 80, 15, true), motion(0, 40), state(0, 90, 15, true),
         ViewCommand::None},
        {"and at straight up", state(0, -80, 15, true), motion(0, -40), state(0, -90, 15, true),
         ViewCommand::None},

        // The wheel: each notch a tenth nearer or farther, within 1.5 and 150.
        {"wheel up comes nearer", state(10), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP),
         state(10, 0, wheel_in), ViewCommand::None},
        {"wheel down goes farther", state(10), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELDOWN),
         state(10, 0, wheel_out), ViewCommand::None},
        {"a notch's release does not move again", state(10), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_WHEELUP),
         state(10), ViewCommand::None},
        {"no nearer than 1.5", state(10, 0, 1.6f), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP),
         state(10, 0, 1.5f), ViewCommand::None},
        {"no farther than 150", state(10, 0, 140), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELDOWN),
         state(10, 0, 150), ViewCommand::None},
    };
    // Each row starts from its own copy of the state before, so no row's result leaks into the
    // next; handle_event changes that copy in place and returns the command.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ViewState v = row.before;
        const ViewCommand command = handle_event(v, row.event);
        EXPECT_EQ(describe(row.after), describe(v));
        EXPECT_STREQ(name_of(row.command), name_of(command));
    }
}

// The turn adds half a degree a frame, so 0 becomes 0.5 and 359.5 + 0.5 = 360 wraps to 0. Neither
// a held model (dragging) nor a paused one moves.
TEST(View, TheAutomaticTurn) {
    const struct {
        const char* name;
        ViewState before;
        ViewState after;
    } cases[] = {
        {"half a degree a frame", state(0), state(0.5f)},
        {"359.5 is the last angle before 0", state(359.5f), state(0)},
        {"waits while the model is held", state(10, 0, 15, true), state(10, 0, 15, true)},
        {"waits while paused", state(10, 0, 15, false, true), state(10, 0, 15, false, true)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ViewState v = row.before;
        step_turn(v);
        EXPECT_EQ(describe(row.after), describe(v));
    }

    // 720 frames make one whole turn, exactly, as the default run has always turned.
    ViewState v;
    // Every angle reached is a multiple of 0.5 far below float's exact-integer range, so each sum
    // is exact and the equality checks need no tolerance: 719 steps land on 359.5, and the 720th
    // wraps to 0.
    for (int i = 0; i < 719; ++i) step_turn(v);
    EXPECT_EQ(359.5f, v.angle);
    step_turn(v);
    EXPECT_EQ(0.0f, v.angle);
}

// Angles fold into 0 up to but not including 360. Traced: 360 gives 0, 725 - 720 gives 5, -90 +
// 360 gives 270, and -720 gives 0. Values already in range, such as 359.5, pass through unchanged.
TEST(View, WrapDegrees) {
    const struct {
        float in, out;
    } cases[] = {{0, 0}, {359.5f, 359.5f}, {360, 0}, {725, 5}, {-90, 270}, {-720, 0}};
    for (const auto& row : cases) EXPECT_EQ(row.out, wrap_degrees(row.in)) << row.in;
}

}  // namespace
