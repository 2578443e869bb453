// The status line's and help panel's text.
#include "statusLine.h"

#include <cstdio>

#include "keys.h"
#include "renderMode.h"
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

// One line of the help panel: the keys in a column of their own, two spaces
// at least before the words.
std::string help_line(const std::string& keys, const std::string& words) {
    return "  " + keys + std::string(keys.size() < 14 ? 16 - keys.size() : 2, ' ') + words;
}

}  // namespace

std::string status_line(const StatusFacts& f) {
    std::string line = file_name(f.file);
    if (f.count > 1) line += " (" + std::to_string(f.index + 1) + "/" + std::to_string(f.count) + ")";
    // Early in the line, where a narrow window still shows it.
    if (!f.message.empty()) line += "  |  " + f.message;
    line += "  |  " + grouped(static_cast<size_t>(f.objects)) + (f.objects == 1 ? " object, " : " objects, ") +
            grouped(f.faces) + (f.faces == 1 ? " face" : " faces");
    line += std::string("  |  ") + mode_name(f.mode) + (f.lit ? ", lit" : ", unlit");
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
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out = {"Keys"};
        for (const KeyLine& row : key_table()) {
            std::string keys;
            for (const Key& key : row.keys) keys += (keys.empty() ? "" : ", ") + std::string(key.name);
            out.push_back(help_line(keys, row.help));
        }
        out.push_back("Mouse");
        for (const MouseLine& row : mouse_table()) out.push_back(help_line(row.name, row.help));
        return out;
    }();
    return lines;
}
