// The key table and the render modes' names against the three places that
// use them: every key is dispatched by handle_event, named in the help panel
// and in --help; every mode is accepted, listed and shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "keys.h"
#include "options.h"
#include "renderMode.h"
#include "statusLine.h"
#include "view.h"

namespace {

SDL_Event press(Uint8 type, SDLKey sym, int mod) {
    SDL_Event e = {};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = static_cast<SDLMod>(mod);
    return e;
}

std::string describe(const ViewState& v) {
    return "angle " + std::to_string(v.angle) + " elevation " + std::to_string(v.elevation) + " distance " +
           std::to_string(v.distance) + (v.dragging ? " dragging" : "") + (v.paused ? " paused" : "") +
           (v.fit ? " fit" : "");
}

// --help as one line, from `from` up to `to`.
std::string usage_between(const std::string& from, const std::string& to) {
    std::string usage = usage_text();
    for (char& c : usage)
        if (c == '\n') c = ' ';
    const size_t start = usage.find(from);
    if (start == std::string::npos) return "";
    return usage.substr(start, usage.find(to, start) - start);
}

// A press of each key gives its command and makes its change to the view,
// whatever the view was; its release does nothing.
TEST(KeyTable, EveryKeyIsDispatchedToItsCommand) {
    ViewState before;
    before.angle = 30.0f;
    before.elevation = -10.0f;
    before.distance = 7.0f;
    before.fit = true;
    for (const KeyLine& line : key_table())
        for (const Key& key : line.keys) {
            SCOPED_TRACE(key.name);
            EXPECT_TRUE(key.command != ViewCommand::None || key.change != nullptr) << "a key that does nothing";
            for (const bool paused : {false, true}) {
                ViewState start = before;
                start.paused = paused;
                ViewState view = start, expected = start;
                if (key.change != nullptr) key.change(expected);
                EXPECT_TRUE(key.command == handle_event(view, press(SDL_KEYDOWN, key.sym, key.mod)));
                EXPECT_EQ(describe(expected), describe(view));

                view = start;
                EXPECT_TRUE(ViewCommand::None == handle_event(view, press(SDL_KEYUP, key.sym, key.mod)));
                EXPECT_EQ(describe(start), describe(view));
            }
        }
}

// Two rows for one press: the second would never be reached.
TEST(KeyTable, NoKeyIsBoundTwice) {
    std::set<std::pair<int, int>> seen;
    for (const KeyLine& line : key_table())
        for (const Key& key : line.keys) EXPECT_TRUE(seen.insert({key.sym, key.mod}).second) << key.name;
}

// Each line of the table is one line of the help panel, and is in --help:
// with the keys for every window, or after "With MODEL also" for the keys
// only a named model's window acts on.
TEST(KeyTable, EveryLineIsInTheHelpPanelAndTheUsage) {
    const std::vector<std::string>& help = help_lines();
    const std::string always = usage_between("Keys: ", "With MODEL also: ");
    const std::string with_model = usage_between("With MODEL also: ", "Mouse: ");
    ASSERT_FALSE(always.empty());
    ASSERT_FALSE(with_model.empty());
    for (const KeyLine& line : key_table()) {
        SCOPED_TRACE(line.help);
        int found = 0;
        for (const std::string& h : help) {
            if (h.find(line.help) == std::string::npos) continue;
            ++found;
            EXPECT_EQ(0u, h.find(std::string("  ") + line.keys[0].name)) << h;
            for (const Key& key : line.keys) EXPECT_NE(std::string::npos, h.find(key.name)) << key.name;
        }
        EXPECT_EQ(1, found) << "help panel lines with these words";

        const std::string& usage = line.with_model ? with_model : always;
        const std::string& other = line.with_model ? always : with_model;
        const std::string phrase = std::string(line.keys.back().name) + " " + line.usage;
        EXPECT_NE(std::string::npos, usage.find(phrase)) << phrase << " in: " << usage;
        EXPECT_EQ(std::string::npos, other.find(phrase)) << phrase << " in: " << other;
        for (const Key& key : line.keys) EXPECT_NE(std::string::npos, usage.find(key.name)) << key.name;
    }

    const std::string mouse = usage_between("Mouse: ", "Exit status: ");
    for (const MouseLine& line : mouse_table()) {
        SCOPED_TRACE(line.name);
        int found = 0;
        for (const std::string& h : help)
            if (h.find(std::string("  ") + line.name) == 0 && h.find(line.help) != std::string::npos) ++found;
        EXPECT_EQ(1, found);
        EXPECT_NE(std::string::npos, mouse.find(line.usage)) << mouse;
    }
}

// A window too narrow for the help panel's lines: each wrapped at a space,
// the rest under the words' column (or a small indent where even that is
// too wide), nothing lost, and every line within the width.
TEST(KeyTable, HelpWrappedToTheWindow) {
    auto words = [](const std::vector<std::string>& lines) {
        std::string all;
        for (const std::string& l : lines) {
            std::istringstream in(l);
            for (std::string w; in >> w;) all += w + " ";
        }
        return all;
    };
    for (size_t columns : {60u, 40u, 20u, 9u, 1u}) {
        SCOPED_TRACE(columns);
        const std::vector<std::string> lines = help_lines(columns);
        for (const std::string& l : lines) EXPECT_LE(l.size(), std::max<size_t>(columns, 1)) << l;
        if (columns >= 20) EXPECT_EQ(words(help_lines()), words(lines));
    }
    const std::vector<std::string> forty = help_lines(40);
    const auto drag = std::find(forty.begin(), forty.end(), "  left drag       turn the model; up and");
    ASSERT_NE(forty.end(), drag);
    EXPECT_EQ("                  down: look from higher", drag[1]);
    EXPECT_EQ("                  or lower", drag[2]);
}

// What the user reads, word for word: the help panel, and the keys and
// mouse as --help puts them.
TEST(KeyTable, TheTextsAsShown) {
    EXPECT_EQ((std::vector<std::string>{
                  "Keys",
                  "  H, F1           this help, on and off",
                  "  R               next render mode: textured, wireframe, plain",
                  "  L               lighting on and off",
                  "  Shift+L         the file's own lights or the camera's",
                  "  F               framing on and off",
                  "  Space           pause the turn and the animation",
                  "  comma, period   one frame back, one frame on",
                  "  Page Down, N    next model",
                  "  Page Up, P      previous model",
                  "  Home, 0         back to the start view",
        "  U               texture through the next mapping channel",
                  "  C               collision hulls (UCX_...) as lines, on and off",
                  "  D               simplified mesh while moving, on and off",
                  "  F12, S          screenshot to MODEL-NNN.png",
                  "  Escape          quit",
                  "Mouse",
                  "  left drag       turn the model; up and down: look from higher or lower",
                  "  wheel           nearer, farther",
              }),
              help_lines());

    const std::string usage = usage_text();
    const size_t keys = usage.find("\nKeys: ");
    ASSERT_NE(std::string::npos, keys);
    EXPECT_EQ("\n"
              "Keys: R next render mode, L lighting, F framing, Space pause the turn and the\n"
              "animation, comma and period one frame back and on, Escape quit. With MODEL\n"
              "also: H or F1 help, Shift+L the file's own lights or the camera's (--lights),\n"
              "Page Down or N next model, Page Up or P previous model, Home or 0 back to the\n"
              "start view, U the texture through the next mapping channel (a lightmap's\n"
              "layout, say), C collision hulls, D a large model simplified while the view\n"
              "moves (--lod), F12 or S a screenshot (MODEL-NNN.png, without the help panel).\n"
              "Mouse: drag with the left button to turn the model (up and down: look from higher\n"
              "or lower), wheel to move nearer or farther. With MODEL the window can be resized.\n",
              usage.substr(keys, usage.find("Exit status: ") - keys));
}

// A key held with its modifier goes before the same key alone, wherever
// the rows stand; with another modifier, or none, the key alone answers.
TEST(KeyTable, AModifierIsMatchedBeforeTheKeyAlone) {
    const std::vector<KeyLine> table = {
        {{{SDLK_s, "S", ViewCommand::Screenshot}}, "", "", false},
        {{{SDLK_s, "Ctrl+S", ViewCommand::Quit, nullptr, KMOD_CTRL}}, "", "", false},
        {{{SDLK_q, "Ctrl+Q", ViewCommand::Quit, nullptr, KMOD_CTRL}}, "", "", false},
    };
    const struct {
        const char* name;
        SDLKey sym;
        int mod;
        const char* found;  // null: no key
    } cases[] = {
        {"S alone", SDLK_s, KMOD_NONE, "S"},
        {"S with left Ctrl", SDLK_s, KMOD_LCTRL, "Ctrl+S"},
        {"S with right Ctrl and Shift", SDLK_s, KMOD_RCTRL | KMOD_LSHIFT, "Ctrl+S"},
        {"S with Shift", SDLK_s, KMOD_LSHIFT, "S"},
        {"Q needs its Ctrl", SDLK_q, KMOD_NONE, nullptr},
        {"Ctrl+Q", SDLK_q, KMOD_LCTRL, "Ctrl+Q"},
        {"a key not in the table", SDLK_a, KMOD_LCTRL, nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SDL_keysym pressed = {};
        pressed.sym = row.sym;
        pressed.mod = static_cast<SDLMod>(row.mod);
        const Key* key = find_key(table, pressed);
        EXPECT_STREQ(row.found, key != nullptr ? key->name : nullptr);
    }
}

// Each mode by its number: --mode takes its name, --help and the help panel
// list it, the status line shows it. A number out of range shows the first.
TEST(RenderModes, EveryModeIsNamedEverywhere) {
    ASSERT_EQ(3, kRenderModeCount);
    const std::string usage = usage_text();
    EXPECT_NE(std::string::npos, usage.find("  --mode textured|wireframe|plain  starting render mode (default textured)\n"));
    std::string r_help;
    for (const std::string& h : help_lines())
        if (h.find("  R ") == 0) r_help = h;
    for (int mode = 0; mode < kRenderModeCount; ++mode) {
        const std::string name = kRenderModes[mode];
        SCOPED_TRACE(name);
        const ParsedOptions p = parse_options({"--mode", name});
        ASSERT_EQ(ParsedOptions::Run, p.status) << p.error;
        EXPECT_EQ(mode, p.options.mode);
        EXPECT_EQ(name, mode_name(mode));
        EXPECT_NE(std::string::npos, r_help.find(name)) << r_help;
        StatusFacts f;
        f.file = "m.ase";
        f.mode = mode;
        EXPECT_NE(std::string::npos, status_line(f).find("  |  " + name + ", lit")) << status_line(f);
    }
    EXPECT_STREQ("textured", mode_name(-1));
    EXPECT_STREQ("textured", mode_name(kRenderModeCount));
    EXPECT_EQ("textured, wireframe or plain", mode_names(", ", " or "));
    EXPECT_EQ("--mode: not textured, wireframe or plain: Plain", parse_options({"--mode", "Plain"}).error);
}

}  // namespace
