// What a named model's window does with a command of the view, beyond what
// the viewer does for every run (quit, the render mode, the light, the
// framing): the title, the animation's steps, the help panel, paging.
#ifndef COMMANDS_H
#define COMMANDS_H

#include "fitting.h"
#include "session.h"
#include "view.h"

// One command, with the look as it now is. True when another model is
// shown, so the animation's clock starts again.
bool act_on(Session& s, ViewCommand command, ViewState& view, Fitting& fitting, Look look);

#endif
