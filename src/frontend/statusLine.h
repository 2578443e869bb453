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
    float fps = -1.0f;         // below 0: not measured yet
    std::string message;       // the last thing worth saying (a skipped file, a failed reload)
};

// One line: file (n/m), message, objects and faces, mode and light, frame, fps.
std::string status_line(const StatusFacts& facts);

// The help panel: the key table's lines, then the mouse's (keys.h).
const std::vector<std::string>& help_lines();

#endif
