// The viewer's command line: options with their values, and the models.
#include "options.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "keys.h"
#include "paths.h"
#include "renderMode.h"

namespace {

// Big enough for any screen, small enough that a frame's pixels fit in memory.
const int kMaxSide = 16384;

// A window side: a whole decimal number from 1 to kMaxSide with nothing around it. The
// first-character test turns away a sign or a leading space that strtol would accept, so "-5",
// "+5" and " 5" all fail.
bool parse_int(const std::string& text, int* out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    // strtol sets errno only on a range error, so it is cleared first; a value left over from an
    // earlier call would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // end must sit on the terminator: "800px" stops at 'p' and fails.
    if (*end != '\0' || errno != 0 || v < 1 || v > kMaxSide) return false;
    *out = static_cast<int>(v);
    return true;
}

// As parse_int but up to INT_MAX, for 1-based counts (--object, --uv-channel). The upper check
// keeps the cast to int from wrapping where long is wider than int.
bool parse_count(const std::string& text, int* out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < 1 || v > INT_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

// Splits at the first 'x': "800x600" gives 800 and 600. "800X600" has no 'x', "800x" leaves an
// empty height that parse_int turns away, and "8x6x2" leaves "6x2" as the height, which fails.
bool parse_size(const std::string& text, int* w, int* h) {
    const size_t x = text.find('x');
    return x != std::string::npos && parse_int(text.substr(0, x), w) && parse_int(text.substr(x + 1), h);
}

// A whole token as a finite number no larger than `limit` either way.
bool parse_real(const std::string& text, double limit, double* out) {
    // An empty token is turned away first: strtod would read nothing, leave end on the terminator
    // and give 0 as if it were a number.
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // isfinite turns away "inf" and "nan", which strtod reads; the limit is applied to the
    // magnitude, so negatives are held to it too.
    if (*end != '\0' || !std::isfinite(v) || std::fabs(v) > limit) return false;
    *out = v;
    return true;
}

// Degrees within a million either way, narrowed to float; --elevation narrows its own value to
// -90..90 after this.
bool parse_angle(const std::string& text, float* out) {
    double v = 0;
    if (!parse_real(text, 1e6, &v)) return false;
    *out = static_cast<float>(v);
    return true;
}

// Frame numbers within a billion either way; fractions and negatives pass here, and only
// parse_frames asks for whole ones.
bool parse_frame(const std::string& text, double* out) { return parse_real(text, 1e9, out); }

// A:B or A:B:STEP in whole frames, A no more than B, STEP above 0: each
// picture takes its frame's number for its name, so no two may share one.
bool parse_frames(const std::string& text, double* first, double* last, double* step) {
    // Example "10:20:5": a = 2, b = 5, giving first 10, last 20, step 5. "10:20" has no second
    // colon, so b is npos and step stays 1.
    const size_t a = text.find(':');
    if (a == std::string::npos) return false;
    const size_t b = text.find(':', a + 1);
    *step = 1;
    if (!parse_frame(text.substr(0, a), first)) return false;
    // With b at npos the length npos takes the rest of the text; otherwise it is the b - a - 1
    // characters between the colons.
    if (!parse_frame(text.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1), last)) return false;
    // A zero or negative step fails here, as it would never advance from A to B.
    if (b != std::string::npos && (!parse_frame(text.substr(b + 1), step) || !(*step > 0))) return false;
    auto whole = [](double v) { return v == std::floor(v); };
    // Whole numbers only ("1.5:3" fails), and fewer than a million steps: "0:999999" passes with
    // step 1, since 999999 / 1 < 1e6, but "0:1000000" fails.
    return whole(*first) && whole(*last) && whole(*step) && *first <= *last && (*last - *first) / *step < 1e6;
}

// One printf number (%d, %4d, %04d) in a --frames file name, nothing else
// taken for a conversion but %%.
bool frame_pattern(const std::string& name) {
    int numbers = 0;
    // %% is a literal percent, stepped over whole so its second % is not read as the start of a
    // conversion.
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%') continue;
        if (i + 1 < name.size() && name[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < name.size() && j - i <= 3 && name[j] >= '0' && name[j] <= '9') ++j;
        // Any other conversion (%s, %x, %n) or a % at the very end makes the whole name fail, not
        // merely go uncounted.
        if (j >= name.size() || name[j] != 'd') return false;
        ++numbers;
        i = j;
    }
    // Exactly one number: "shot-%d-%d.png" has two and fails, and "shot.png" has none.
    return numbers == 1;
}

// --help's words for a line's keys: "H or F1" for keys that do the same,
// "comma and period" for the two halves of one thing.
std::string spoken_keys(const KeyLine& line) {
    bool same = true;
    for (const Key& key : line.keys)
        same = same && key.command == line.keys[0].command && key.change == line.keys[0].change;
    std::string words;
    for (size_t i = 0; i < line.keys.size(); ++i) {
        // ", " joins all but the last pair, then " or " for the same keys or " and " otherwise:
        // three same keys read "A, B or C", and comma with period reads "comma and period".
        if (i > 0) words += i + 1 < line.keys.size() ? ", " : same ? " or " : " and ";
        words += line.keys[i].name;
    }
    return words;
}

// `text` broken at its spaces into lines of at most `width` characters
// (a longer word has a line of its own), each ended by a newline.
std::string wrapped(const std::string& text, size_t width) {
    std::string out, line;
    size_t start = 0;
    // <= lets the loop run once past the last space so the final word is taken; an empty text
    // yields one empty word. start then passes the size and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        // Example with width 10: line "Keys: H" (7) plus a space and "or" makes 10, which still
        // fits; one more character would start a new line. An empty line is never broken, so an
        // over-long word sits alone.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        // Two spaces in a row give an empty word, which still adds its space, so runs of spaces
        // are kept as written.
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    // The last line is always added with its newline, even an empty one.
    return out + line + "\n";
}

// The keys from the key table, those of a named model's window after the
// others, then the mouse. The lines break where --help has always broken
// them: the keys within 78 columns, the mouse within 81.
std::string keys_usage() {
    std::string always, with_model, mouse;
    for (const KeyLine& line : key_table()) {
        // Each line goes into one of two lists by with_model, keeping the key table's order within
        // each list.
        std::string& list = line.with_model ? with_model : always;
        // An entry reads as its keys, a space, then the line's usage words; entries are joined by
        // ", ".
        list += (list.empty() ? "" : ", ") + spoken_keys(line) + " " + line.usage;
    }
    for (const MouseLine& line : mouse_table()) mouse += (mouse.empty() ? "" : ", ") + std::string(line.usage);
    // Each paragraph ends in a newline from wrapped, so keys and mouse come out as separate
    // blocks.
    return wrapped("Keys: " + always + ". With MODEL also: " + with_model + ".", 78) +
           wrapped("Mouse: " + mouse + ". With MODEL the window can be resized.", 81);
}

// --help in parts around what is written from the lists of modes and keys.
const char* const kAbout =
    "usage: aseviewer [OPTIONS] [MODEL|FOLDER]...\n"
    "Shows an ASE model turning in a window. Without MODEL it opens ./statue.ase\n"
    "with its texture from ./media/; with MODEL, it shows the whole scene, every\n"
    "object in its material's texture or colour, as the modelling tool shows it.\n"
    "A texture is looked for under each --textures root, then under its path as\n"
    "written (relative to the model's folder), in media/ beside the model, then by\n"
    "its file name alone in the roots, media/ and beside the model, in any letter\n"
    "case or image extension.\n"
    "Several models, or a FOLDER (its model files, .ase, .asc and .ask, in name\n"
    "order; with -r, those of its sub-folders too), open the first;\n"
    "Page Down and Page Up go to the next and the previous, skipping any that\n"
    "fails to load (the status line says why).\n"
    "\n";

// The option lines, --mode aside: usage_text writes that one from the list of modes, ahead of
// these. Each description starts 35 characters in, the same column usage_text pads the --mode line
// to.
const char* const kOptions =
    "  -r, --recursive                  a FOLDER's sub-folders too\n"
    "  --unlit                          start with lighting off\n"
    "  --size WxH                       window size in pixels (default 800x600)\n"
    "  --no-fit                         show MODEL in its own units and place\n"
    "                                   (by default it is centred and scaled to the view)\n"
    "  --output FILE.png                draw one frame, save it as a PNG and exit\n"
    "  --output DIR/                    a picture of each model named (NAME.png, its\n"
    "                                   folders mirrored under DIR), or to a pattern\n"
    "                                   with %n for the model's name: thumbs/%n.png\n"
    "  --status                         with MODEL: pictures carry the status line\n"
    "  --watch                          with MODEL: read it again when its file changes,\n"
    "                                   keeping the camera; a file that fails to load\n"
    "                                   leaves the last good model on screen\n"
    "  --angle DEG                      turn the model DEG degrees first (default 0)\n"
    "  --object N                       draw only the Nth object of MODEL (1 the first;\n"
    "                                   by default the whole scene)\n"
    "  --elevation DEG                  look from DEG degrees above, -90 to 90 (90: the\n"
    "                                   top view); a flat model seen edge-on is shown\n"
    "                                   from above unless this is given\n"
    "  --textures DIR                   look for the model's textures under DIR first,\n"
    "                                   given again for more roots; a game's path is\n"
    "                                   taken below its base folder (\\\\base\\textures\\x\n"
    "                                   as DIR/textures/x), any letter case, and .tga,\n"
    "                                   .png, .jpg or .bmp for a name without one\n"
    "  --frame N                        start an animated MODEL at frame N (with\n"
    "                                   --output, draw that frame)\n"
    "  --frames A:B[:STEP]              draw frames A to B (every STEP-th) to the\n"
    "                                   --output pattern, such as shot-%04d.png; the\n"
    "                                   turn goes on with the frames (a turntable)\n"
    "  --camera NAME                    look through the scene camera NAME (--angle\n"
    "                                   and --elevation do not apply)\n"
    "  --normals file|groups            shade by the normals the file writes wherever\n"
    "                                   it gives every corner one, or by the smoothing\n"
    "                                   groups (default: the written ones where they\n"
    "                                   agree with their faces' winding)\n"
    "  --uv-channel N                   draw the texture through mapping channel N (a\n"
    "                                   lightmap's layout, say; default 1)\n"
    "  --collision                      show the collision hulls (objects named UCX_,\n"
    "                                   UBX_, USP_, UCP_, MCDCX_, MCDBX_, MCDSP_...) as\n"
    "                                   lines from the start; C shows and hides them\n"
    "  --smoothing zero-is-group        faces in smoothing group 0 (or none) smooth\n"
    "                                   together, as exporters that number groups from\n"
    "                                   0 mean it (default zero-is-flat: each flat)\n"
    "  --lights camera|scene            light the model from the camera (default) or\n"
    "                                   by the file's own lights and ambient light\n"
    "                                   (the brightest eight); Shift+L switches\n"
    "  --background file|R,G,B          draw behind the model the file's background\n"
    "                                   colour, or this one (0 to 1 each, or 0 to 255)\n"
    "  --lod off|auto                   while the view turns, is dragged or zoomed, draw\n"
    "                                   a large model simplified to keep the frames\n"
    "                                   quick, the full mesh once it stops (auto, the\n"
    "                                   default; D switches); off: always the full mesh\n"
    "  --help                           print this help and exit\n"
    "  --version                        print the version and exit\n";

// Printed last in --help, after the keys and mouse paragraphs.
const char* const kExitStatus =
    "Exit status: 0 quit or picture written; 1 (without MODEL) a block of statue.ase\n"
    "does not hold the count it declares; 2 no window, bad arguments or no model\n"
    "that can be opened; 3 picture not written.\n";

// R,G,B as three numbers 0..1, or, when one is above 1, 0..255.
bool parse_colour(const std::string& text, float out[3]) {
    double v[3];
    size_t at = 0;
    for (int k = 0; k < 3; ++k) {
        // The first two parts end at a comma and the third at the end of the text, so in "1,0,0,5"
        // the third part is "0,5"; strtod stops at its comma and the check below fails.
        const size_t end = k < 2 ? text.find(',', at) : text.size();
        // An empty part fails: "1,,0", or "1,0," whose third part starts at the end of the text.
        if (end == std::string::npos || end == at) return false;
        const std::string part = text.substr(at, end - at);
        char* stop = nullptr;
        v[k] = std::strtod(part.c_str(), &stop);
        // !(v >= 0) turns away negatives and NaN alike; strtod reads "nan".
        if (stop != part.c_str() + part.size() || !(v[k] >= 0.0)) return false;
        at = end + 1;
    }
    // One scale for all three: "0.5,1,0" stays in 0..1, but "128,0.5,0" reads all three as 0..255,
    // so the 0.5 becomes about 0.002.
    const double scale = std::max({v[0], v[1], v[2]}) > 1.0 ? 255.0 : 1.0;
    for (int k = 0; k < 3; ++k) {
        // This can fail only in 0..255: "300,0,0" is above 255, and so is "inf,0,0".
        if (v[k] > scale) return false;
        out[k] = static_cast<float>(v[k] / scale);
    }
    return true;
}

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& args) {
    ParsedOptions r;
    Options& o = r.options;
    bool no_fit = false;
    bool options_done = false;
    // fail records the error and hands back r, so every return fail(...) ends the parse with
    // Error; whatever options were set so far stay in r.options.
    auto fail = [&r](const std::string& why) {
        r.status = ParsedOptions::Error;
        r.error = why;
        return r;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Anything not shaped like an option is a model: a word without a leading '-', a lone "-",
        // or any word after "--". The first becomes o.model; every one, the first too, goes into
        // o.models.
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            if (arg.empty()) return fail("empty model path");
            if (o.model.empty()) o.model = arg;
            o.models.push_back(arg);
            continue;
        }
        // A bare "--" ends the options, so a model whose name starts with '-' can follow it.
        if (arg == "--") {
            options_done = true;
            continue;
        }
        // --name=value and --name value both work.
        std::string name = arg, value;
        bool has_value = false;
        // Only the first '=' splits: "--camera=a=b" names the camera "a=b".
        const size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        // flag holds only when no "=value" was written, so "--watch=1" fails rather than being
        // read as --watch.
        auto flag = [&]() { return !has_value; };
        // take_value uses the written "=value", else the next argument, moving i past it so the
        // loop does not read it again as a model. It fails only at the end of args, and it takes
        // the next word even if it starts with '-': "--camera --watch" names the camera "--watch".
        auto take_value = [&]() {
            if (has_value) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };

        // --help and --version return at once, so later arguments go unchecked: "--help --bogus"
        // still shows the help.
        if (name == "--help" || name == "-h") {
            if (!flag()) return fail(name + " takes no value");
            r.status = ParsedOptions::Help;
            return r;
        } else if (name == "--version") {
            if (!flag()) return fail(name + " takes no value");
            r.status = ParsedOptions::Version;
            return r;
        } else if (name == "-r" || name == "--recursive") {
            if (!flag()) return fail(name + " takes no value");
            o.recursive = true;
        } else if (name == "--no-fit" || name == "--unlit" || name == "--watch" || name == "--status" ||
                   name == "--collision") {
            if (!flag()) return fail(name + " takes no value");
            if (name == "--no-fit") no_fit = true;
            else if (name == "--unlit") o.lit = false;
            else if (name == "--watch") o.watch = true;
            else if (name == "--collision") o.collision = true;
            else o.status = true;
        } else if (name == "--smoothing") {
            if (!take_value()) return fail("--smoothing needs zero-is-group or zero-is-flat");
            if (value != "zero-is-group" && value != "zero-is-flat")
                return fail("--smoothing: not zero-is-group or zero-is-flat: " + value);
            o.zero_is_group = value == "zero-is-group";
            o.smoothing_given = true;
        } else if (name == "--mode") {
            if (!take_value()) return fail("--mode needs a value: " + mode_names(", ", " or "));
            if (!mode_from_name(value, &o.mode)) return fail("--mode: not " + mode_names(", ", " or ") + ": " + value);
        } else if (name == "--size") {
            if (!take_value()) return fail("--size needs a value WxH, such as 800x600");
            if (!parse_size(value, &o.width, &o.height))
                return fail("--size: not WxH with sides from 1 to " + std::to_string(kMaxSide) + ": " + value);
        } else if (name == "--output") {
            // An empty value is turned away here, which value.back() just below relies on.
            if (!take_value() || value.empty()) return fail("--output needs a file name");
            // A folder ("out/") or a %n pattern asks for a picture per model. The next check lets
            // a folder through whatever its name and otherwise needs ".png" or ".PNG" after at
            // least one character: ".png" alone fails, and so does "a.Png".
            o.output_each = value.back() == '/' || value.find("%n") != std::string::npos;
            // The picture is a PNG whatever the name says: a name that says otherwise is a mistake.
            if (value.back() != '/' && (value.size() < 5 || (value.compare(value.size() - 4, 4, ".png") != 0 &&
                                                             value.compare(value.size() - 4, 4, ".PNG") != 0)))
                return fail("--output: the picture is a PNG, its name must end in .png (or in / for a folder of "
                            "them): " + value);
            o.output = value;
        } else if (name == "--angle") {
            if (!take_value()) return fail("--angle needs a value in degrees");
            if (!parse_angle(value, &o.angle)) return fail("--angle: not a number of degrees: " + value);
        } else if (name == "--elevation") {
            if (!take_value()) return fail("--elevation needs a value in degrees, from -90 to 90");
            // parse_angle allows a million either way; this narrows the value to -90..90, both
            // bounds included.
            if (!parse_angle(value, &o.elevation) || o.elevation < -90.0f || o.elevation > 90.0f)
                return fail("--elevation: not a number of degrees from -90 to 90: " + value);
            o.elevation_given = true;
        } else if (name == "--frame") {
            if (!take_value()) return fail("--frame needs a frame number");
            // Unlike --frames, a single frame may be fractional or negative.
            if (!parse_frame(value, &o.frame)) return fail("--frame: not a frame number: " + value);
            o.frame_given = true;
        } else if (name == "--frames") {
            if (!take_value()) return fail("--frames needs A:B or A:B:STEP");
            if (!parse_frames(value, &o.frames_first, &o.frames_last, &o.frames_step))
                return fail("--frames: not A:B or A:B:STEP in whole frames with A <= B and STEP > 0: " + value);
            o.frames_given = true;
        } else if (name == "--camera") {
            // Any non-empty name passes; whether the scene holds such a camera is not checked
            // here.
            if (!take_value() || value.empty()) return fail("--camera needs a camera's name");
            o.camera = value;
        } else if (name == "--textures") {
            if (!take_value() || value.empty()) return fail("--textures needs a folder");
            // Each --textures adds a root, kept in the order given.
            o.textures.push_back(value);
        } else if (name == "--normals") {
            if (!take_value()) return fail("--normals needs a value: file or groups");
            if (value != "file" && value != "groups") return fail("--normals: not file or groups: " + value);
            o.normals = value;
        } else if (name == "--lights") {
            if (!take_value()) return fail("--lights needs a value: camera or scene");
            if (value != "camera" && value != "scene") return fail("--lights: not camera or scene: " + value);
            o.scene_lights = value == "scene";
            o.lights_given = true;
        } else if (name == "--background") {
            if (!take_value()) return fail("--background needs a value: file or R,G,B");
            o.background_given = true;
            // Only the exact word "file" picks the file's colour; any other value must parse as a
            // colour, so "File" fails.
            o.background_file = value == "file";
            if (!o.background_file && !parse_colour(value, o.background))
                return fail("--background: not file or R,G,B (0 to 1 each, or 0 to 255): " + value);
        } else if (name == "--lod") {
            if (!take_value()) return fail("--lod needs a value: off or auto");
            if (value != "off" && value != "auto") return fail("--lod: not off or auto: " + value);
            o.lod = value == "auto";
            o.lod_given = true;
        } else if (name == "--uv-channel") {
            if (!take_value()) return fail("--uv-channel needs a channel number, 1 for the first");
            // Counts start at 1, so "--object 0" fails; 0 is only ever --object's default, meaning
            // the whole scene.
            if (!parse_count(value, &o.uv_channel)) return fail("--uv-channel: not a number from 1: " + value);
        } else if (name == "--object") {
            if (!take_value()) return fail("--object needs a number, 1 for the first object");
            if (!parse_count(value, &o.object)) return fail("--object: not a number from 1: " + value);
        } else {
            // Any other word starting with '-', including single-dash ones like "-x" and unknown
            // names written with "=".
            return fail("unknown option " + name);
        }
    }
    // Without a model the viewer draws the exact reader's one object.
    if (o.object > 0 && o.model.empty()) return fail("--object needs a MODEL");
    // The checks that need a model run only after every argument is read, so an option's place on
    // the line does not matter: "--watch a.ase" and "a.ase --watch" both pass.
    if (o.elevation_given && o.model.empty()) return fail("--elevation needs a MODEL");
    if (!o.textures.empty() && o.model.empty()) return fail("--textures needs a MODEL");
    if (o.frame_given && o.model.empty()) return fail("--frame needs a MODEL");
    if (!o.camera.empty() && o.model.empty()) return fail("--camera needs a MODEL");
    if (!o.normals.empty() && o.model.empty()) return fail("--normals needs a MODEL");
    // With no given flag, uv_channel is compared against its default: "--uv-channel 1" without a
    // model passes.
    if (o.uv_channel != 1 && o.model.empty()) return fail("--uv-channel needs a MODEL");
    if (o.frames_given && o.model.empty()) return fail("--frames needs a MODEL");
    if (o.frames_given && o.frame_given) return fail("--frame and --frames do not go together");
    if (o.watch && o.model.empty()) return fail("--watch needs a MODEL");
    // Any model named satisfies this, a file as well as a folder.
    if (o.recursive && o.model.empty()) return fail("-r needs a FOLDER");
    if (o.status && o.model.empty()) return fail("--status needs a MODEL");
    if (o.collision && o.model.empty()) return fail("--collision needs a MODEL");
    if (o.smoothing_given && o.model.empty()) return fail("--smoothing needs a MODEL");
    if (o.lights_given && o.model.empty()) return fail("--lights needs a MODEL");
    if (o.background_given && o.model.empty()) return fail("--background needs a MODEL");
    if (o.lod_given && o.model.empty()) return fail("--lod needs a MODEL");
    // One output file for several names is an error unless DIR/ or %n was given. A single FOLDER
    // passes here, though it may open to many models.
    if (o.models.size() > 1 && !o.output.empty() && !o.output_each)
        return fail("--output FILE.png draws one model: name one file or folder, not " +
                    std::to_string(o.models.size()) + " (--output DIR/ draws each)");
    if (o.output_each && o.model.empty()) return fail("--output " + o.output + " needs a MODEL or FOLDER");
    if (o.output_each && o.frames_given) return fail("--frames draws one model: not with --output " + o.output);
    // frame_pattern is false for an empty name, so --frames without --output fails here too.
    if (o.frames_given && !frame_pattern(o.output))
        return fail("--frames needs --output with one frame number in its name, such as shot-%04d.png");
    // fit needs a model and no --no-fit; without a model, --no-fit is accepted and does nothing.
    o.fit = !o.model.empty() && !no_fit;
    return r;
}

std::vector<std::string> picture_names(const std::string& output, const std::vector<std::string>& models) {
    std::vector<std::string> names;
    for (std::string rel : mirrored_names(models)) {
        // When model_extension accepts the name, its last four characters, the extension with its
        // dot, are dropped: "cars/red.ase" becomes "cars/red".
        if (model_extension(rel)) rel.resize(rel.size() - 4);
        // With %n, the name replaces the first %n and the pattern keeps its own ending:
        // "thumbs/%n.png" and "red" give "thumbs/red.png". Without it, output is a prefix and
        // ".png" is added: "out/" gives "out/red.png".
        const size_t n = output.find("%n");
        names.push_back(n == std::string::npos ? output + rel + ".png" : output.substr(0, n) + rel + output.substr(n + 2));
    }
    return names;
}

const char* usage_text() {
    // Built on the first call and kept in a function-local static, so the returned pointer stays
    // valid for the rest of the program and later calls return the same text.
    static const std::string text = [] {
        // The modes' option in the options' column, however long their names.
        const std::string mode = "--mode " + mode_names("|", "|");
        // Pads the --mode words to column 35, like kOptions: "--mode a|b" (10 characters) gets 2 +
        // 10 + 23. From 31 characters on, two spaces are used instead, since 33 - size would wrap
        // in size_t for a name longer than 33.
        return kAbout + ("  " + mode) + std::string(mode.size() < 31 ? 33 - mode.size() : 2, ' ') +
               "starting render mode (default " + mode_name(0) + ")\n" + kOptions + "\n" + keys_usage() +
               kExitStatus;
    }();
    return text.c_str();
}
