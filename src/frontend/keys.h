// The key table: each line of the help panel with its keys, what each key
// asks for, and what the help panel and --help say about it. handle_event
// dispatches key presses from it; help_lines and usage_text are written
// from it, so a key added here is handled, and shown in both, at once.
#ifndef KEYS_H
#define KEYS_H

#include <string>
#include <vector>

#include "SDL.h"

#include "view.h"

struct Key {
    SDLKey sym;
    const char* name;     // as the help names it: "Page Down", "comma"
    ViewCommand command;  // what the press asks of the program
    void (*change)(ViewState&) = nullptr;  // what it does to the view itself, if anything
    int mod = KMOD_NONE;  // SDL modifiers, one of them to be held: KMOD_CTRL; none: with any or none
};

struct KeyLine {
    std::vector<Key> keys;  // keys that do the same, or two halves of one thing (comma, period)
    std::string help;       // the help panel's words, after the keys
    std::string usage;      // --help's words, after the keys
    bool with_model;        // only a named model's window acts on them; --help says so
};

// The keys in the help panel's order.
const std::vector<KeyLine>& key_table();

// The key of `table` that a press stands for: one whose modifier is held
// before one that needs none. Null for a key not in the table.
const Key* find_key(const std::vector<KeyLine>& table, const SDL_keysym& pressed);

// The mouse, handled by handle_event itself (a drag and the wheel are not
// presses), is described from here all the same.
struct MouseLine {
    const char* name;   // the help panel's: "left drag"
    const char* help;   // the help panel's words, after the name
    const char* usage;  // --help's words, the action named in them
};

const std::vector<MouseLine>& mouse_table();

#endif
