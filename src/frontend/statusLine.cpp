// The status line's and help panel's text.
#include "statusLine.h"

#include <cstdio>

#include "paths.h"

namespace {

// 1234567 as 1,234,567: a face count read at a glance.
std::string grouped(size_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

std::string status_line(const StatusFacts& f) {
    static const char* const kModes[] = {"textured", "wireframe", "plain"};
    std::string line = file_name(f.file);
    if (f.count > 1) line += " (" + std::to_string(f.index + 1) + "/" + std::to_string(f.count) + ")";
    // Early in the line, where a narrow window still shows it.
    if (!f.message.empty()) line += "  |  " + f.message;
    line += "  |  " + grouped(static_cast<size_t>(f.objects)) + (f.objects == 1 ? " object, " : " objects, ") +
            grouped(f.faces) + (f.faces == 1 ? " face" : " faces");
    line += std::string("  |  ") + kModes[f.mode >= 0 && f.mode <= 2 ? f.mode : 0] + (f.lit ? ", lit" : ", unlit");
    if (f.animated)
        line += "  |  frame " + std::to_string(f.frame) + " (" + std::to_string(f.first_frame) + "-" +
                std::to_string(f.last_frame) + ")";
    if (f.fps >= 0.0f) {
        char fps[32];
        std::snprintf(fps, sizeof fps, "%.1f fps", f.fps);
        line += std::string("  |  ") + fps;
    }
    return line;
}

const std::vector<std::string>& help_lines() {
    static const std::vector<std::string> lines = {
        "Keys",
        "  H, F1           this help, on and off",
        "  R               next render mode: textured, wireframe, plain",
        "  L               lighting on and off",
        "  F               framing on and off",
        "  Space           pause the turn and the animation",
        "  comma, period   one frame back, one frame on",
        "  Page Down, N    next model",
        "  Page Up, P      previous model",
        "  F12, S          screenshot to MODEL-NNN.png",
        "  Escape          quit",
        "Mouse",
        "  left drag       turn the model; up and down: look from higher or lower",
        "  wheel           nearer, farther",
    };
    return lines;
}
