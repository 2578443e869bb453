// A named model's window acting on the view's commands.
#include "commands.h"

#include <algorithm>
#include <string>

#include "playback.h"
#include "projection.h"

bool act_on(Session& s, ViewCommand command, ViewState& view, Fitting& fitting, Look look) {
    switch (command) {
        case ViewCommand::NextMode:
        case ViewCommand::ToggleLight: name_window(s, look); return false;
        case ViewCommand::FrameBack:
        case ViewCommand::FrameOn:
            // Stepping holds the animation where it steps to.
            if (s.model.animated()) {
                view.paused = true;
                s.model.playback->step(command == ViewCommand::FrameOn ? 1 : -1);
            }
            return false;
        case ViewCommand::ToggleHelp: s.help = !s.help; return false;
        case ViewCommand::ToggleCollision:
            s.hulls = !s.hulls;
            say(s, hulls_message(s));
            // The framing follows what is drawn.
            fitting.forget(s.model.path);
            if (view.fit) view.fit = turn_fitting(fitting, true);
            return false;
        case ViewCommand::ToggleSceneLights:
            s.scene_lights = !s.scene_lights;
            say(s, lights_message(s));
            return false;
        case ViewCommand::ToggleSimplified:
            s.lod = !s.lod;
            say(s, lod_message(s));
            return false;
        case ViewCommand::ResetView:
            // Where the model started: its turn, its height, its distance;
            // framing and the pause are the user's and stay.
            view.angle = wrap_degrees(s.opts.angle);
            view.elevation = s.model.elevation;
            view.distance = static_cast<float>(kDistance);
            return false;
        case ViewCommand::NextUvChannel: {
            // Channel 1, then each other channel the model has, and round.
            SceneView& shown = *s.model.view;
            const std::vector<int>& channels = shown.mesh.channels;
            if (channels.empty()) {
                say(s, "one mapping channel: the texture is drawn through it");
                return false;
            }
            const auto next = std::upper_bound(channels.begin(), channels.end(), shown.uv_channel);
            shown.uv_channel = next == channels.end() ? 1 : *next;
            say(s, "texture through mapping channel " + std::to_string(shown.uv_channel));
            return false;
        }
        case ViewCommand::NextModel:
        case ViewCommand::PreviousModel:
            step_model(s, command == ViewCommand::NextModel ? 1 : -1, view, fitting, look);
            return true;
        default: return false;
    }
}
