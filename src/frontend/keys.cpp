// The key table and the mouse's lines.
#include "keys.h"

#include "renderMode.h"

namespace {

// Space has no command, only this action, which flips pause directly on the view.
void toggle_pause(ViewState& view) { view.paused = !view.paused; }

}  // namespace

// The table is built once, on the first call, so the render-mode names in R's line are fixed at
// that point. Each line holds one or more keys, two texts and a flag.
const std::vector<KeyLine>& key_table() {
    using C = ViewCommand;
    static const std::vector<KeyLine> table = {
        {{{SDLK_h, "H", C::ToggleHelp}, {SDLK_F1, "F1", C::ToggleHelp}}, "this help, on and off", "help", true},
        {{{SDLK_r, "R", C::NextMode}}, "next render mode: " + mode_names(", ", ", "), "next render mode", false},
        {{{SDLK_l, "L", C::ToggleLight}}, "lighting on and off", "lighting", false},
        {{{SDLK_l, "Shift+L", C::ToggleSceneLights, nullptr, KMOD_SHIFT}}, "the file's own lights or the camera's",
         "the file's own lights or the camera's (--lights)", true},
        {{{SDLK_f, "F", C::ToggleFit}}, "framing on and off", "framing", false},
        {{{SDLK_SPACE, "Space", C::None, toggle_pause}}, "pause the turn and the animation",
         "pause the turn and the animation", false},
        {{{SDLK_COMMA, "comma", C::FrameBack}, {SDLK_PERIOD, "period", C::FrameOn}}, "one frame back, one frame on",
         "one frame back and on", false},
        {{{SDLK_PAGEDOWN, "Page Down", C::NextModel}, {SDLK_n, "N", C::NextModel}}, "next model", "next model", true},
        {{{SDLK_PAGEUP, "Page Up", C::PreviousModel}, {SDLK_p, "P", C::PreviousModel}}, "previous model",
         "previous model", true},
        {{{SDLK_HOME, "Home", C::ResetView}, {SDLK_0, "0", C::ResetView}}, "back to the start view",
         "back to the start view", true},
        {{{SDLK_u, "U", C::NextUvChannel}}, "texture through the next mapping channel",
         "the texture through the next mapping channel (a lightmap's layout, say)", true},
        {{{SDLK_c, "C", C::ToggleCollision}}, "collision hulls (UCX_...) as lines, on and off",
         "collision hulls", true},
        {{{SDLK_d, "D", C::ToggleSimplified}}, "simplified mesh while moving, on and off",
         "a large model simplified while the view moves (--lod)", true},
        {{{SDLK_F12, "F12", C::Screenshot}, {SDLK_s, "S", C::Screenshot}}, "screenshot to MODEL-NNN.png",
         "a screenshot (MODEL-NNN.png, without the help panel)", true},
        {{{SDLK_ESCAPE, "Escape", C::Quit}}, "quit", "quit", false},
    };
    return table;
}

// Returns the first key with this symbol whose modifier mask overlaps the held modifiers.
// Otherwise it returns the first modifier-free key with this symbol, so plain L still matches
// while Ctrl is held, or null when nothing matches. For example, with Shift held, L first records
// the plain L entry, then matches Shift+L and returns it.
const Key* find_key(const std::vector<KeyLine>& table, const SDL_keysym& pressed) {
    const Key* plain = nullptr;
    for (const KeyLine& line : table)
        for (const Key& key : line.keys) {
            if (key.sym != pressed.sym) continue;
            // A key without a modifier only becomes the fallback, and the first such match wins.
            // Keys with a modifier are tried across the rest of the table before that fallback is
            // used.
            if (key.mod == KMOD_NONE) {
                if (plain == nullptr) plain = &key;
            } else if (pressed.mod & key.mod) {
                return &key;
            }
        }
    return plain;
}

// Built once, like the key table. Each line holds the mouse action and two descriptions of it.
const std::vector<MouseLine>& mouse_table() {
    static const std::vector<MouseLine> table = {
        {"left drag", "turn the model; up and down: look from higher or lower",
         "drag with the left button to turn the model (up and down: look from higher or lower)"},
        {"wheel", "nearer, farther", "wheel to move nearer or farther"},
    };
    return table;
}
