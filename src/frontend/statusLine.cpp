// The status line's and help panel's text.
#include "statusLine.h"

#include <algorithm>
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

namespace {

// Characters, not bytes: a UTF-8 continuation byte does not start one.
size_t characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The byte where character `n` starts (s.size() past the last).
size_t byte_of(const std::string& s, size_t n) {
    size_t seen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (seen++ == n) return i;
    }
    return s.size();
}

std::string joined(const std::vector<std::string>& parts) {
    std::string line;
    for (const std::string& p : parts) line += (line.empty() ? "" : "  |  ") + p;
    return line;
}

}  // namespace

std::string shortened_middle(const std::string& text, size_t columns) {
    const size_t n = characters(text);
    if (columns == 0 || n <= columns) return text;
    if (columns <= 3) return text.substr(0, byte_of(text, columns));
    // The end says more of a file's name (its number, its extension): it keeps the odd character.
    const size_t head = (columns - 3) / 2, tail = columns - 3 - head;
    return text.substr(0, byte_of(text, head)) + "..." + text.substr(byte_of(text, n - tail));
}

std::string status_line(const StatusFacts& f, size_t columns) {
    std::string name = file_name(f.file);
    const std::string place =
        f.count > 1 ? " (" + std::to_string(f.index + 1) + "/" + std::to_string(f.count) + ")" : std::string();
    std::vector<std::string> kept;  // after the name, never dropped
    kept.push_back(grouped(static_cast<size_t>(f.objects)) + (f.objects == 1 ? " object, " : " objects, ") +
                   grouped(f.faces) + (f.faces == 1 ? " face" : " faces"));
    if (f.simplified > 0)
        kept.push_back("simplified (" + grouped(f.simplified) + (f.simplified == 1 ? " face)" : " faces)"));
    if (f.hulls > 0)
        kept.push_back(std::to_string(f.hulls) + (f.hulls == 1 ? " hull " : " hulls ") +
                       (f.hulls_shown ? "shown" : "hidden"));
    if (f.animated)
        kept.push_back("frame " + std::to_string(f.frame) + " (" + std::to_string(f.first_frame) + "-" +
                       std::to_string(f.last_frame) + ")");
    if (f.paused) kept.push_back("paused");
    std::string light = f.lit ? ", lit" : ", unlit";
    if (f.lit && f.scene_lights > 0)
        light = ", " + std::to_string(f.scene_lights) + (f.scene_lights == 1 ? " scene light" : " scene lights");
    const std::string mode = std::string(mode_name(f.mode)) + light;
    std::string fps;
    if (f.fps >= 0.0f) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f fps", f.fps);
        fps = text;
    }
    auto line = [&](bool with_mode, bool with_fps, const std::string& shown_name) {
        std::vector<std::string> parts = {shown_name + place};
        parts.insert(parts.end(), kept.begin(), kept.end());
        if (with_mode) parts.push_back(mode);
        if (with_fps && !fps.empty()) parts.push_back(fps);
        return joined(parts);
    };
    std::string full = line(true, true, name);
    if (columns == 0 || characters(full) <= columns) return full;
    full = line(true, false, name);
    if (characters(full) <= columns) return full;
    full = line(false, false, name);
    if (characters(full) <= columns) return full;
    // The name gives up its middle, down to a few characters each side.
    const size_t others = characters(full) - characters(name);
    const size_t room = columns > others ? columns - others : 0;
    full = line(false, false, shortened_middle(name, std::max<size_t>(room, 9)));
    return characters(full) <= columns ? full : full.substr(0, byte_of(full, columns));
}

std::string message_line(const StatusFacts& f, size_t columns) { return shortened_middle(f.message, columns); }

std::vector<std::string> help_lines(size_t columns) {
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
    if (columns == 0) return lines;
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        if (characters(l) <= columns) {
            out.push_back(l);
            continue;
        }
        // The words' column, or a small indent in a window narrower than the keys.
        const size_t words = l.find_first_not_of(' ', l.find("  ", 2));
        const size_t indent = words != std::string::npos && words + 12 <= columns ? words : columns / 4;
        std::string text = l;
        while (characters(text) > columns) {
            const size_t limit = byte_of(text, columns);
            const size_t first_word = text.find_first_not_of(' ');
            if (first_word != std::string::npos && first_word >= limit) {
                text.erase(0, first_word);  // no room even for the indent
                continue;
            }
            size_t cut = text.rfind(' ', limit);
            // A word longer than the line is cut where the line ends; each
            // turn takes at least one character, so the loop ends.
            if (cut == std::string::npos || cut <= first_word) cut = std::max(limit, first_word + 1);
            out.push_back(text.substr(0, cut));
            const size_t next = text.find_first_not_of(' ', cut);
            if (next == std::string::npos) {
                text.clear();
                break;
            }
            text = std::string(indent, ' ') + text.substr(next);
        }
        if (!text.empty()) out.push_back(text);
    }
    return out;
}
