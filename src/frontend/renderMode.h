// The render modes' names, by number: the one list the command line, the
// help, the status line and the window's title take them from.
#ifndef RENDERMODE_H
#define RENDERMODE_H

#include <string>

// 0 textured, 1 white wireframe, 2 plain white: the order R steps through.
const char* const kRenderModes[] = {"textured", "wireframe", "plain"};
const int kRenderModeCount = sizeof kRenderModes / sizeof kRenderModes[0];

// A mode's name; a number out of range reads as the first mode.
const char* mode_name(int mode);

// The mode a name stands for, the names spelled exactly; false for any other.
bool mode_from_name(const std::string& name, int* mode);

// Every name in order, `between` between them and `last` before the last:
// "textured, wireframe or plain", "textured|wireframe|plain".
std::string mode_names(const char* between, const char* last);

#endif
