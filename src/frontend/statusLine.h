// What the window's status line and help panel say: plain text, built here
// without SDL or OpenGL (overlay.h draws it).
#ifndef STATUSLINE_H
#define STATUSLINE_H

#include <cstddef>
#include <string>
#include <vector>

struct StatusFacts {
    std::string file;          // the model's path as named
    size_t index = 0;          // its place in the list of models, 0-based
    size_t count = 1;          // models in the list
    int objects = 0;
    size_t faces = 0;
    int mode = 0;              // as renderMode.h numbers them
    bool lit = true;
    bool animated = false;
    long frame = 0, first_frame = 0, last_frame = 0;
    bool paused = false;       // Space: the turn and the animation wait
    int hulls = 0;             // collision hulls in the model
    bool hulls_shown = false;  // C: they are drawn
    int scene_lights = -1;     // lit by this many of the file's lights (Shift+L); -1: by the camera's
    size_t simplified = 0;     // faces of the simplified mesh drawn while the view moves; 0: all of them
    float fps = -1.0f;         // below 0: not measured yet
    std::string message;       // the last thing worth saying (a skipped file, a failed reload)
};

// One line: file (n/m), objects and faces, the simplified mesh's faces
// while it is drawn, its collision hulls shown or hidden, frame, paused,
// mode and light, fps. Within `columns` characters (0: no limit) what
// matters stays: the fps goes first, then the mode, then the file's name is
// shortened in the middle; the counts and the frame are kept while the
// window holds them.
std::string status_line(const StatusFacts& facts, size_t columns = 0);

// The message, for a line of its own above the status line, within
// `columns` characters (shortened in the middle); "" when there is none.
std::string message_line(const StatusFacts& facts, size_t columns = 0);

// `text` within `columns` characters (UTF-8: a character is a code point),
// its middle given up for "...": the start and the end of a name tell it apart.
std::string shortened_middle(const std::string& text, size_t columns);

// The help panel: the key table's lines, then the mouse's (keys.h). Within
// `columns` characters (0: no limit) a line too long is wrapped at its
// spaces, the rest under the words' column.
std::vector<std::string> help_lines(size_t columns = 0);

#endif
