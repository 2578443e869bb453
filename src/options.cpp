// The viewer's command line: options with their values, then at most one model.
#include "options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// Big enough for any screen, small enough that a frame's pixels fit in memory.
const int kMaxSide = 16384;

bool parse_int(const std::string& text, int* out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < 1 || v > kMaxSide) return false;
    *out = static_cast<int>(v);
    return true;
}

bool parse_count(const std::string& text, int* out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < 1 || v > INT_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

bool parse_size(const std::string& text, int* w, int* h) {
    const size_t x = text.find('x');
    return x != std::string::npos && parse_int(text.substr(0, x), w) && parse_int(text.substr(x + 1), h);
}

bool parse_angle(const std::string& text, float* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v) || std::fabs(v) > 1e6) return false;
    *out = static_cast<float>(v);
    return true;
}

bool parse_mode(const std::string& text, int* out) {
    static const char* const kModes[] = {"textured", "wireframe", "plain"};
    for (int i = 0; i < 3; ++i)
        if (text == kModes[i]) {
            *out = i;
            return true;
        }
    return false;
}

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& args) {
    ParsedOptions r;
    Options& o = r.options;
    bool no_fit = false;
    bool options_done = false;
    auto fail = [&r](const std::string& why) {
        r.status = ParsedOptions::Error;
        r.error = why;
        return r;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            if (!o.model.empty()) return fail("more than one model given: " + o.model + ", " + arg);
            if (arg.empty()) return fail("empty model path");
            o.model = arg;
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        // --name=value and --name value both work.
        std::string name = arg, value;
        bool has_value = false;
        const size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        auto flag = [&]() { return !has_value; };
        auto take_value = [&]() {
            if (has_value) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };

        if (name == "--help" || name == "-h") {
            if (!flag()) return fail(name + " takes no value");
            r.status = ParsedOptions::Help;
            return r;
        } else if (name == "--no-fit" || name == "--unlit") {
            if (!flag()) return fail(name + " takes no value");
            if (name == "--no-fit") no_fit = true;
            else o.lit = false;
        } else if (name == "--mode") {
            if (!take_value()) return fail("--mode needs a value: textured, wireframe or plain");
            if (!parse_mode(value, &o.mode)) return fail("--mode: not textured, wireframe or plain: " + value);
        } else if (name == "--size") {
            if (!take_value()) return fail("--size needs a value WxH, such as 800x600");
            if (!parse_size(value, &o.width, &o.height))
                return fail("--size: not WxH with sides from 1 to " + std::to_string(kMaxSide) + ": " + value);
        } else if (name == "--output") {
            if (!take_value() || value.empty()) return fail("--output needs a file name");
            o.output = value;
        } else if (name == "--angle") {
            if (!take_value()) return fail("--angle needs a value in degrees");
            if (!parse_angle(value, &o.angle)) return fail("--angle: not a number of degrees: " + value);
        } else if (name == "--elevation") {
            if (!take_value()) return fail("--elevation needs a value in degrees, from -90 to 90");
            if (!parse_angle(value, &o.elevation) || o.elevation < -90.0f || o.elevation > 90.0f)
                return fail("--elevation: not a number of degrees from -90 to 90: " + value);
            o.elevation_given = true;
        } else if (name == "--textures") {
            if (!take_value() || value.empty()) return fail("--textures needs a folder");
            o.textures = value;
        } else if (name == "--object") {
            if (!take_value()) return fail("--object needs a number, 1 for the first object");
            if (!parse_count(value, &o.object)) return fail("--object: not a number from 1: " + value);
        } else {
            return fail("unknown option " + name);
        }
    }
    // Without a model the viewer draws the exact reader's one object.
    if (o.object > 0 && o.model.empty()) return fail("--object needs a MODEL");
    if (o.elevation_given && o.model.empty()) return fail("--elevation needs a MODEL");
    if (!o.textures.empty() && o.model.empty()) return fail("--textures needs a MODEL");
    o.fit = !o.model.empty() && !no_fit;
    return r;
}

const char* usage_text() {
    return "usage: aseviewer [OPTIONS] [MODEL]\n"
           "Shows an ASE model turning in a window. Without MODEL it opens ./statue.ase\n"
           "with its texture from ./media/; with MODEL, it shows the whole scene, every\n"
           "object in its material's texture or colour, as the modelling tool shows it.\n"
           "A texture is looked for under its path as written (relative to the model's\n"
           "folder), in media/ beside the model, then by its file name alone in\n"
           "media/ and beside the model, in any letter case or image extension.\n"
           "\n"
           "  --mode textured|wireframe|plain  starting render mode (default textured)\n"
           "  --unlit                          start with lighting off\n"
           "  --size WxH                       window size in pixels (default 800x600)\n"
           "  --no-fit                         show MODEL in its own units and place\n"
           "                                   (by default it is centred and scaled to the view)\n"
           "  --output FILE.png                draw one frame, save it as a PNG and exit\n"
           "  --angle DEG                      turn the model DEG degrees first (default 0)\n"
           "  --object N                       draw only the Nth object of MODEL (1 the first;\n"
           "                                   by default the whole scene)\n"
           "  --elevation DEG                  look from DEG degrees above, -90 to 90 (90: the\n"
           "                                   top view); a flat model seen edge-on is shown\n"
           "                                   from above unless this is given\n"
           "  --textures DIR                   look for the model's textures in DIR first\n"
           "  --help                           print this help and exit\n"
           "\n"
           "Keys: R next render mode, L lighting, F framing, Space pause the turn, Escape quit.\n"
           "Mouse: drag with the left button to turn the model (up and down: look from higher\n"
           "or lower), wheel to move nearer or farther.\n"
           "Exit status: 0 quit or picture written; 2 no window, bad arguments or a model\n"
           "that cannot be opened; 3 picture not written.\n";
}
