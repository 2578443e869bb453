// The scene reader: one pass over the tokens with a stack of open blocks. The
// keyword that opened a block says what the block is; a block it does not know
// is passed over by brace depth. The stack lives on the heap, so nesting depth
// costs memory in proportion to the file, never the call stack.
#include "aseScene.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "aseStream.h"
#include "lineCursor.h"
#include "parallel.h"

namespace {

// Tokens with one token of look-ahead, so that a value that is missing (the
// next keyword stands in its place) is left for the keyword to be read.
class Tokens {
public:
    explicit Tokens(AseStream& s) : s_(s) {}

    // The next token; empty at the end of the input.
    std::string_view take() {
        if (held_) {
            held_ = false;
            return held_text_;
        }
        return s_.next_token();
    }
    // The view stays valid: nothing reads the stream while a token is held.
    std::string_view peek() {
        if (!held_) {
            held_text_ = s_.next_token();
            held_ = true;
        }
        return held_text_;
    }
    void drop() { held_ = false; }
    bool holding() const { return held_; }
    AseStream& stream() { return s_; }

private:
    AseStream& s_;
    std::string_view held_text_;
    bool held_ = false;
};

bool parse_long_int(std::string_view t, int& value);

// A whole token as a decimal int with an optional sign; false when it is not
// one or does not fit.
inline bool parse_int(std::string_view t, int& value) {
    // Up to nine digits cannot leave the int range: the common case, at once.
    const char* p = t.data();
    const char* const e = p + t.size();
    const bool negative = p < e && *p == '-';
    if (p < e && (*p == '-' || *p == '+')) ++p;
    if (p == e || e - p > 9) return parse_long_int(t, value);
    int r = 0;
    for (; p < e; ++p) {
        const unsigned d = static_cast<unsigned>(*p - '0');
        if (d > 9) return false;
        r = r * 10 + static_cast<int>(d);
    }
    value = negative ? -r : r;
    return true;
}

bool parse_long_int(std::string_view t, int& value) {
    size_t i = 0;
    const bool negative = !t.empty() && t[0] == '-';
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) i = 1;
    if (i == t.size()) return false;
    long long r = 0;
    for (; i < t.size(); ++i) {
        const unsigned d = static_cast<unsigned>(t[i] - '0');
        if (d > 9) return false;
        r = r * 10 + d;
        if (r > 2147483648LL) return false;
    }
    if (negative) r = -r;
    if (r > 2147483647LL) return false;
    value = static_cast<int>(r);
    return true;
}

bool parse_float(std::string_view t, float& value) {
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    if (t.empty()) return false;
    if (ase_plain_float(t.data(), t.data() + t.size(), value)) return true;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// A token that cannot be a value: the end, a keyword, a brace, a face label.
bool is_structure(std::string_view t) {
    return t.empty() || t[0] == '*' || t == "{" || t == "}" || t.back() == ':';
}

// One token of "*MESH_SMOOTHING 1,2,5" into the mask: groups 1..32; 0 is
// "none", anything else names no group.
void add_smoothing_groups(std::string_view t, unsigned& mask) {
    size_t at = 0;
    while (at < t.size()) {
        size_t end = at;
        while (end < t.size() && t[end] != ',') ++end;
        int group = 0;
        if (end > at && parse_int(t.substr(at, end - at), group) && group >= 1 && group <= 32)
            mask |= 1u << (group - 1);
        at = end + 1;
    }
}

bool is_smoothing_value(std::string_view t) {
    if (t.empty()) return false;
    for (const char c : t)
        if (c != ',' && static_cast<unsigned>(c - '0') > 9) return false;
    return true;
}

// Whether a token is the given text: its length first, then a compare of a
// length known here, which compiles to a few loads.
template <size_t N>
inline bool is(std::string_view t, const char (&text)[N]) {
    return t.size() == N - 1 && std::memcmp(t.data(), text, N - 1) == 0;
}

// Where the first colon of a (short) token is, or npos.
inline size_t colon_in(std::string_view t) {
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == ':') return i;
    return std::string_view::npos;
}

// ---- plain lines -------------------------------------------------------------
//
// The long lists (vertices, faces, texture and colour vertices and faces) are
// read a line at a time, in chunks on two threads, as long as each line has
// the plain shape an exporter writes: its keyword, then exactly the values
// the token reader takes for it, each well formed. Such a line reads the same
// whichever way it is read, and nothing in it depends on the lines around it,
// so the chunks are independent. The first line that is anything else ends
// the line reading of its list: the token reader takes it from its start.

// A value as integer() and number() take it: the plain shape in the pass
// that finds its end, anything else through parse_int and parse_float.
[[gnu::always_inline]] inline bool int_value(LineCursor& line, int& value) {
    return line.quick_int(value) || parse_int(line.token(), value);
}
[[gnu::always_inline]] inline bool float_value(LineCursor& line, float& value) {
    return line.quick_float(value) || parse_float(line.token(), value);
}

// What a chunk of lines gives one list; only the vectors of its kind fill.
struct alignas(kCacheLine) LineRecords {
    std::vector<SceneVec3> vec3;               // vertices, colour vertices
    std::vector<SceneVec2> vec2;               // texture vertices
    std::vector<std::array<int, 3>> corners;   // texture faces, colour faces
    std::vector<SceneFace> faces;
    std::vector<int> ids;                      // the written index of each record
    const char* last_keyword = nullptr;        // the last keyword of its lines, for warnings
    void clear() {
        vec3.clear();
        vec2.clear();
        corners.clear();
        faces.clear();
        ids.clear();
        last_keyword = nullptr;
    }
};

enum class LineKind { blank, record, other };

// "*MESH_VERTEX i x y z" and "*MESH_VERTCOL i r g b".
template <size_t N>
LineKind vec3_line(LineCursor& line, const char (&keyword)[N], bool to_viewer_axes, LineRecords& out) {
    if (line.at_line_end()) return LineKind::blank;
    int index;
    float v[3];
    if (!line.is(keyword) || !int_value(line, index) || !float_value(line, v[0]) || !float_value(line, v[1]) ||
        !float_value(line, v[2]) || !line.at_line_end())
        return LineKind::other;
    out.vec3.push_back(to_viewer_axes ? SceneVec3{v[0], v[2], -v[1]} : SceneVec3{v[0], v[1], v[2]});
    out.ids.push_back(index);
    return LineKind::record;
}

// "*MESH_TVERT i u v w": the w too, which the token reader takes when it is
// a number (and would look for on the next line when it is missing).
LineKind tvert_line(LineCursor& line, LineRecords& out) {
    if (line.at_line_end()) return LineKind::blank;
    int index;
    SceneVec2 uv;
    float w;
    if (!line.is("*MESH_TVERT") || !int_value(line, index) || !float_value(line, uv.u) ||
        !float_value(line, uv.v) || !float_value(line, w) || !line.at_line_end())
        return LineKind::other;
    out.vec2.push_back(uv);
    out.ids.push_back(index);
    return LineKind::record;
}

// "*MESH_TFACE i a b c" and "*MESH_CFACE i a b c".
template <size_t N>
LineKind corners_line(LineCursor& line, const char (&keyword)[N], LineRecords& out) {
    if (line.at_line_end()) return LineKind::blank;
    int index;
    std::array<int, 3> c;
    if (!line.is(keyword) || !int_value(line, index) || !int_value(line, c[0]) || !int_value(line, c[1]) ||
        !int_value(line, c[2]) || !line.at_line_end())
        return LineKind::other;
    out.corners.push_back(c);
    out.ids.push_back(index);
    return LineKind::record;
}

// The first token in [p, limit), over line ends; empty when there is none.
std::string_view first_token_from(const char* p, const char* limit) {
    while (p < limit && ase_is_space(*p)) ++p;
    const char* t = p;
    while (p < limit && !ase_is_space(*p)) ++p;
    return std::string_view(t, static_cast<size_t>(p - t));
}

// "*MESH_FACE i: A: a B: b C: c AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID 0",
// read as the token reader reads it: labels in any order, edge flags, other
// tokens without a colon passed over. Smoothing groups run on over any tokens
// of digits and commas, on the next line too: a line that ends in them is
// plain only when the next token (looked for up to limit) cannot be one.
LineKind face_line(LineCursor& line, const char* limit, LineRecords& out) {
    if (line.at_line_end()) return LineKind::blank;
    if (!line.is("*MESH_FACE")) return LineKind::other;
    SceneFace face;
    face.v[0] = face.v[1] = face.v[2] = -1;
    const char* keyword = "*MESH_FACE";
    int index;
    std::string_view t = line.token();
    // "0:" (or "0"); the glued "0:A:0" is left to the token reader.
    if (!t.empty() && t.back() == ':') t.remove_suffix(1);
    if (colon_in(t) != std::string_view::npos || !parse_int(t, index)) return LineKind::other;
    bool in_smoothing = false;
    for (t = line.token(); !t.empty(); t = line.token()) {
        if (in_smoothing && is_smoothing_value(t)) {
            add_smoothing_groups(t, face.smoothing);
            continue;
        }
        in_smoothing = false;
        if (t[0] == '*') {
            if (is(t, "*MESH_SMOOTHING")) {
                keyword = "*MESH_SMOOTHING";
                in_smoothing = true;
            } else if (is(t, "*MESH_MTLID")) {
                keyword = "*MESH_MTLID";
                if (!int_value(line, face.mtlid)) return LineKind::other;
            } else {
                return LineKind::other;
            }
            continue;
        }
        if (is(t, "{") || is(t, "}")) return LineKind::other;
        const size_t colon = colon_in(t);
        if (colon == std::string_view::npos) continue;
        const std::string_view label = t.substr(0, colon), rest = t.substr(colon + 1);
        const int corner = colon == 1 && t[0] >= 'A' && t[0] <= 'C' ? t[0] - 'A' : -1;
        int value = -1;
        if (!rest.empty()) {
            if (!parse_int(rest, value)) return LineKind::other;
        } else if (corner >= 0 || label.size() == 2) {
            if (!int_value(line, value)) return LineKind::other;
        }
        if (corner >= 0) face.v[corner] = value;
    }
    if (in_smoothing) {
        const std::string_view after = first_token_from(line.after_line(), limit);
        if (after.empty() || is_smoothing_value(after)) return LineKind::other;
    }
    out.faces.push_back(face);
    out.ids.push_back(index);
    out.last_keyword = keyword;
    return LineKind::record;
}

// The face line as exporters write it, "*MESH_FACE i: A: a B: b C: c", then
// "AB: x BC: y CA: z", "*MESH_SMOOTHING" with its groups and "*MESH_MTLID m",
// each of the three optional, each number a quick int: read straight through
// to what face_line makes of it. nullptr for any other line, which face_line
// then reads from its start (as it does a line ending in smoothing groups,
// which may run on into the next); else the byte after the line.
const char* exporter_face_line(const char* p, const char* last, LineRecords& out) {
    LineCursor line(p, last);
    if (!line.is("*MESH_FACE")) return nullptr;
    std::string_view t = line.token();
    int index;
    if (t.size() < 2 || t.back() != ':') return nullptr;
    t.remove_suffix(1);
    if (colon_in(t) != std::string_view::npos || !parse_int(t, index)) return nullptr;
    SceneFace face;
    if (!line.is("A:") || !line.quick_int(face.v[0]) || !line.is("B:") || !line.quick_int(face.v[1]) ||
        !line.is("C:") || !line.quick_int(face.v[2]))
        return nullptr;
    const char* keyword = "*MESH_FACE";
    t = line.token();
    if (is(t, "AB:")) {
        int edge;
        if (!line.quick_int(edge) || !line.is("BC:") || !line.quick_int(edge) || !line.is("CA:") ||
            !line.quick_int(edge))
            return nullptr;
        t = line.token();
    }
    if (is(t, "*MESH_SMOOTHING")) {
        keyword = "*MESH_SMOOTHING";
        for (t = line.token(); is_smoothing_value(t); t = line.token()) add_smoothing_groups(t, face.smoothing);
        if (t.empty()) return nullptr;
    }
    if (is(t, "*MESH_MTLID")) {
        keyword = "*MESH_MTLID";
        if (!line.quick_int(face.mtlid)) return nullptr;
        t = line.token();
    }
    if (!t.empty()) return nullptr;
    out.faces.push_back(face);
    out.ids.push_back(index);
    out.last_keyword = keyword;
    return line.after_line();
}

// Text as UTF-8: kept when it already is (a UTF-16 file, decoded so, or a
// newer exporter), otherwise read as Latin-1, as older exporters write it.
bool valid_utf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2)) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        i += n;
    }
    return true;
}

std::string as_utf8(std::string s) {
    if (valid_utf8(s)) return s;
    std::string out;
    out.reserve(s.size() + 8);
    for (const char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string quoted_name(const std::string& what, const std::string& name) { return what + " \"" + name + "\""; }

enum class Ctx {
    top,
    material_list,
    material,
    diffuse_map,
    object,
    mesh,
    vertex_list,
    face_list,
    tvert_list,
    tface_list,
    cvert_list,
    cface_list,
    node,
    scene_info,
    node_tm,
    tm_animation,
    track,
    camera_settings,
    skip
};

struct Frame {
    Ctx ctx;
    SceneMaterial* material = nullptr;  // material, diffuse_map
    int declared = -1;                  // *MATERIAL_COUNT or *NUMSUBMTLS
    int held = 0;                       // materials or sub-materials opened in it
    int xform = -1;                     // object, node, node_tm: the transform node it sets
    int node = -1;                      // node, node_tm, camera_settings: the index in Scene::nodes
    int anim = -1;                      // tm_animation, track: the index in the reader's animations
    const struct TrackKeyword* track = nullptr;  // track: what its keys are
};

// A *TM_ANIMATION block: its tracks wait for the end of the file, where the
// node it names is looked up.
struct Animation {
    std::string node;
    int owner = -1;  // the transform node of the block it stands in
    std::vector<SceneTrack> tracks;
};

// What a track block is and how many values each of its keys has.
struct TrackKeyword {
    const char* block;
    const char* key;
    SceneTrack::Channel channel;
    SceneTrack::Kind kind;
    int values;
};
const TrackKeyword kTrackKeywords[] = {
    {"*CONTROL_POS_TRACK", "*CONTROL_POS_SAMPLE", SceneTrack::position, SceneTrack::sample, 3},
    {"*CONTROL_ROT_TRACK", "*CONTROL_ROT_SAMPLE", SceneTrack::rotation, SceneTrack::sample, 4},
    {"*CONTROL_SCALE_TRACK", "*CONTROL_SCALE_SAMPLE", SceneTrack::scale, SceneTrack::sample, 7},
    {"*CONTROL_POS_LINEAR", "*CONTROL_POS_KEY", SceneTrack::position, SceneTrack::linear, 3},
    {"*CONTROL_ROT_LINEAR", "*CONTROL_ROT_KEY", SceneTrack::rotation, SceneTrack::linear, 4},
    {"*CONTROL_SCALE_LINEAR", "*CONTROL_SCALE_KEY", SceneTrack::scale, SceneTrack::linear, 7},
    {"*CONTROL_POS_BEZIER", "*CONTROL_BEZIER_POS_KEY", SceneTrack::position, SceneTrack::bezier, 3},
    {"*CONTROL_ROT_BEZIER", "*CONTROL_BEZIER_ROT_KEY", SceneTrack::rotation, SceneTrack::bezier, 4},
    {"*CONTROL_SCALE_BEZIER", "*CONTROL_BEZIER_SCALE_KEY", SceneTrack::scale, SceneTrack::bezier, 7},
    {"*CONTROL_POS_TCB", "*CONTROL_TCB_POS_KEY", SceneTrack::position, SceneTrack::tcb, 3},
    {"*CONTROL_ROT_TCB", "*CONTROL_TCB_ROT_KEY", SceneTrack::rotation, SceneTrack::tcb, 4},
    {"*CONTROL_SCALE_TCB", "*CONTROL_TCB_SCALE_KEY", SceneTrack::scale, SceneTrack::tcb, 7},
};

// What the reader learns of an object besides its data: the written indices
// of each list's records and the counts the file declares.
struct ObjectNotes {
    std::vector<int> vertex_ids, tvertex_ids, face_ids, tface_ids, cvertex_ids, cface_ids;
    int declared_vertices = -1, declared_faces = -1, declared_tvertices = -1, declared_tfaces = -1;
    int declared_cvertices = -1, declared_cfaces = -1;
    bool face_open = false;
};

class SceneReader {
public:
    SceneReader(AseStream& s, Scene& scene) : tok_(s), scene_(scene) {
        const long long bytes = s.size();
        file_bytes_ = bytes >= 0 ? static_cast<size_t>(bytes) : size_t(1) << 20;
    }

    void run();

private:
    void open_block();
    void close_block();
    void read_plain_lines(Ctx list);
    void take_lines(Ctx list, LineRecords& r);
    void keyword(std::string_view t);
    bool node_keyword(std::string_view t, Frame& f);
    void face_label(std::string_view t);
    void finish_object(SceneObject& o, ObjectNotes& n);
    void finish_animation();
    int new_xform() {
        scene_.xforms.emplace_back();
        return static_cast<int>(scene_.xforms.size()) - 1;
    }

    // A value after a keyword; a missing or malformed one leaves the default
    // and is counted, and a keyword standing in its place is left to be read.
    bool number(float& value);
    bool integer(int& value, bool allow_colon = false);
    std::string text();
    void smoothing(unsigned& mask);
    void bad_value();

    void warn(std::string text) { scene_.warnings.push_back(std::move(text)); }
    SceneObject& object() { return scene_.objects.back(); }
    ObjectNotes& notes() { return notes_.back(); }
    // No list can hold more records than the file has room for, whatever
    // count it declares: the shortest record ("*MESH_TVERT 0 0 0\n") takes 18 bytes.
    size_t capped(int declared) const { return std::min(static_cast<size_t>(std::max(declared, 0)), file_bytes_ / 18); }
    // Room for a list's declared records and their written indices.
    template <class T>
    void reserve(std::vector<T>& items, std::vector<int>& ids, int declared) {
        items.reserve(capped(declared));
        ids.reserve(capped(declared));
    }

    Tokens tok_;
    Scene& scene_;
    std::vector<LineRecords> chunks_;  // reused from list to list
    std::vector<Frame> stack_{Frame{Ctx::top}};
    std::vector<ObjectNotes> notes_;
    // The block the next "{" opens, set by the keyword before it.
    Ctx pending_ = Ctx::skip;
    SceneNode::Kind pending_kind_ = SceneNode::helper;
    std::string keyword_;  // the last keyword, for warnings
    size_t file_bytes_;
    int bad_values_ = 0;
    std::string first_bad_after_;
    bool stray_brace_ = false;
    std::vector<Animation> animations_;
    const TrackKeyword* pending_track_ = nullptr;
};

void SceneReader::run() {
    while (true) {
        const std::string_view t = tok_.take();
        if (t.empty()) break;
        if (t.size() == 1 && t[0] == '{') {
            open_block();
            continue;
        }
        if (t.size() == 1 && t[0] == '}') {
            close_block();
            continue;
        }
        const Ctx ctx = stack_.back().ctx;
        if (ctx == Ctx::skip) continue;
        if (t[0] == '*') {
            keyword_.assign(t);
            pending_ = Ctx::skip;
            keyword(keyword_);
        } else if (ctx == Ctx::face_list) {
            face_label(t);
        }
        // Any other token is the value of a keyword this reader passes over.
    }

    if (stack_.size() > 1) {
        warn("the file ends inside " + std::to_string(stack_.size() - 1) + " open block" +
             (stack_.size() == 2 ? "" : "s"));
        while (stack_.size() > 1) close_block();
    }
    if (stray_brace_) warn("a closing brace matches no open block");
    if (bad_values_ > 0)
        warn(std::to_string(bad_values_) + " value" + (bad_values_ == 1 ? " is" : "s are") +
             " missing or not a number (the first after " + first_bad_after_ + ")");
    for (size_t i = 0; i < scene_.objects.size(); ++i) finish_object(scene_.objects[i], notes_[i]);
    finish_animation();
}

void SceneReader::open_block() {
    Frame f{pending_};
    Frame& parent = stack_.back();
    switch (pending_) {
        case Ctx::material:
            // Pointers into a material vector stay valid: only the innermost
            // open material's list ever grows.
            if (parent.ctx == Ctx::material_list) {
                scene_.materials.emplace_back();
                f.material = &scene_.materials.back();
            } else {
                parent.material->submaterials.emplace_back();
                f.material = &parent.material->submaterials.back();
            }
            ++parent.held;
            break;
        case Ctx::diffuse_map: f.material = parent.material; break;
        case Ctx::object:
            scene_.objects.emplace_back();
            notes_.emplace_back();
            f.xform = scene_.objects.back().xform = new_xform();
            break;
        case Ctx::node: {
            SceneNode node;
            node.kind = pending_kind_;
            f.xform = node.xform = new_xform();
            scene_.nodes.push_back(node);
            f.node = static_cast<int>(scene_.nodes.size()) - 1;
            break;
        }
        case Ctx::node_tm:
            f.xform = parent.xform;
            f.node = parent.node;
            // A second transform in a camera or a light is its target's.
            if (++parent.held == 2 && parent.node >= 0) {
                f.xform = new_xform();
                scene_.nodes[parent.node].target = f.xform;
            }
            break;
        case Ctx::camera_settings:
            f.xform = parent.xform;
            f.node = parent.node;
            break;
        case Ctx::tm_animation:
            animations_.emplace_back();
            animations_.back().owner = parent.xform;
            f.anim = static_cast<int>(animations_.size()) - 1;
            break;
        case Ctx::track: {
            f.anim = parent.anim;
            SceneTrack track;
            track.channel = pending_track_->channel;
            track.kind = pending_track_->kind;
            animations_[f.anim].tracks.push_back(track);
            f.track = pending_track_;
            break;
        }
        case Ctx::face_list: notes().face_open = false; break;
        default: break;
    }
    stack_.push_back(f);
    pending_ = Ctx::skip;
    switch (f.ctx) {
        case Ctx::vertex_list:
        case Ctx::face_list:
        case Ctx::tvert_list:
        case Ctx::tface_list:
        case Ctx::cvert_list:
        case Ctx::cface_list:
            if (line_parsing() && !tok_.holding()) read_plain_lines(f.ctx);
            break;
        default: break;
    }
}

// The list's plain lines from the stream, a window at a time; the token
// reader goes on from the first line that is not plain, or the closing brace.
void SceneReader::read_plain_lines(Ctx list) {
    AseStream& s = tok_.stream();
    while (true) {
        const std::string_view lines = s.whole_lines(parse_window_bytes());
        if (lines.empty()) return;
        const char* const begin = lines.data();
        const char* const limit = begin + lines.size();
        // Up to the line of the first brace, the list's end (no plain line
        // holds one), or else up to the last line: a face line may look at
        // the line after it.
        const void* brace = std::memchr(begin, '}', lines.size());
        const char* end = brace ? static_cast<const char*>(brace) : limit - 1;
        while (end > begin && end[-1] != '\n') --end;
        if (end == begin) return;

        auto parse = [list, limit](const char* first, const char* last, size_t, LineRecords& r) {
            r.clear();
            const char* p = first;
            while (p < last) {
                LineCursor line(p, last);
                LineKind kind;
                switch (list) {
                    case Ctx::vertex_list: kind = vec3_line(line, "*MESH_VERTEX", true, r); break;
                    case Ctx::cvert_list: kind = vec3_line(line, "*MESH_VERTCOL", false, r); break;
                    case Ctx::tvert_list: kind = tvert_line(line, r); break;
                    case Ctx::tface_list: kind = corners_line(line, "*MESH_TFACE", r); break;
                    case Ctx::cface_list: kind = corners_line(line, "*MESH_CFACE", r); break;
                    default:
                        if (const char* next = exporter_face_line(p, last, r)) {
                            p = next;
                            continue;
                        }
                        kind = face_line(line, limit, r);
                        break;
                }
                if (kind == LineKind::other) break;
                p = line.after_line();
            }
            return static_cast<size_t>(p - first);
        };
        const size_t taken = parse_lines(begin, end, chunks_, parse, [this, list](LineRecords& r) { take_lines(list, r); });
        s.skip(taken);
        if (begin + taken < end || brace) return;
    }
}

// A chunk's records into the object, as the token reader would have added them.
void SceneReader::take_lines(Ctx list, LineRecords& r) {
    SceneObject& o = object();
    ObjectNotes& n = notes();
    std::vector<int>* ids = nullptr;
    const char* keyword = nullptr;
    switch (list) {
        case Ctx::vertex_list:
            o.vertices.insert(o.vertices.end(), r.vec3.begin(), r.vec3.end());
            ids = &n.vertex_ids;
            keyword = "*MESH_VERTEX";
            break;
        case Ctx::cvert_list:
            o.cvertices.insert(o.cvertices.end(), r.vec3.begin(), r.vec3.end());
            ids = &n.cvertex_ids;
            keyword = "*MESH_VERTCOL";
            break;
        case Ctx::tvert_list:
            o.tvertices.insert(o.tvertices.end(), r.vec2.begin(), r.vec2.end());
            ids = &n.tvertex_ids;
            keyword = "*MESH_TVERT";
            break;
        case Ctx::tface_list:
            o.tfaces.insert(o.tfaces.end(), r.corners.begin(), r.corners.end());
            ids = &n.tface_ids;
            keyword = "*MESH_TFACE";
            break;
        case Ctx::cface_list:
            o.cfaces.insert(o.cfaces.end(), r.corners.begin(), r.corners.end());
            ids = &n.cface_ids;
            keyword = "*MESH_CFACE";
            break;
        default:
            o.faces.insert(o.faces.end(), r.faces.begin(), r.faces.end());
            ids = &n.face_ids;
            keyword = r.last_keyword;
            if (!r.faces.empty()) n.face_open = true;
            break;
    }
    ids->insert(ids->end(), r.ids.begin(), r.ids.end());
    if (!r.ids.empty()) keyword_ = keyword;
}

void SceneReader::close_block() {
    if (stack_.size() == 1) {
        stray_brace_ = true;
        return;
    }
    const Frame f = stack_.back();
    stack_.pop_back();
    pending_ = Ctx::skip;
    if ((f.ctx == Ctx::material_list || f.ctx == Ctx::material) && f.declared >= 0 && f.declared != f.held) {
        const std::string what = f.ctx == Ctx::material_list
                                     ? std::string("*MATERIAL_COUNT says ") + std::to_string(f.declared) +
                                           ", the material list holds " + std::to_string(f.held)
                                     : quoted_name("material", f.material->name) + ": *NUMSUBMTLS says " +
                                           std::to_string(f.declared) + ", it holds " + std::to_string(f.held);
        warn(what);
    }
}

void SceneReader::keyword(std::string_view t) {
    Frame& f = stack_.back();
    switch (f.ctx) {
        case Ctx::top:
            if (t == "*MATERIAL_LIST") {
                pending_ = Ctx::material_list;
            } else if (t == "*GROUP") {
                // A group holds objects as the top level does.
                pending_ = Ctx::top;
            } else if (t == "*SCENE") {
                pending_ = Ctx::scene_info;
            } else if (t == "*GEOMOBJECT") {
                pending_ = Ctx::object;
            } else if (t == "*HELPEROBJECT" || t == "*CAMERAOBJECT" || t == "*LIGHTOBJECT" || t == "*SHAPEOBJECT") {
                pending_ = Ctx::node;
                pending_kind_ = t == "*HELPEROBJECT"   ? SceneNode::helper
                                : t == "*CAMERAOBJECT" ? SceneNode::camera
                                : t == "*LIGHTOBJECT"  ? SceneNode::light
                                                       : SceneNode::shape;
            }
            break;
        case Ctx::material_list:
            if (t == "*MATERIAL") {
                pending_ = Ctx::material;
            } else if (t == "*MATERIAL_COUNT") {
                integer(f.declared);
            }
            break;
        case Ctx::material:
            if (t == "*MATERIAL_NAME") {
                f.material->name = text();
            } else if (t == "*MATERIAL_DIFFUSE") {
                for (float& c : f.material->diffuse) number(c);
            } else if (t == "*MATERIAL_TRANSPARENCY") {
                number(f.material->transparency);
            } else if (t == "*MAP_DIFFUSE") {
                pending_ = Ctx::diffuse_map;
            } else if (t == "*SUBMATERIAL") {
                pending_ = Ctx::material;
            } else if (t == "*NUMSUBMTLS") {
                integer(f.declared);
            }
            // Other maps (*MAP_BUMP, *MAP_SPECULAR...) are passed over whole.
            break;
        case Ctx::diffuse_map: {
            SceneMaterial& m = *f.material;
            if (t == "*BITMAP") {
                m.bitmap = text();
            } else if (t == "*UVW_U_OFFSET") {
                number(m.u_offset);
            } else if (t == "*UVW_V_OFFSET") {
                number(m.v_offset);
            } else if (t == "*UVW_U_TILING") {
                number(m.u_tiling);
            } else if (t == "*UVW_V_TILING") {
                number(m.v_tiling);
            } else if (t == "*UVW_ANGLE") {
                number(m.angle);
            }
            break;
        }
        case Ctx::object:
            if (node_keyword(t, f)) {
            } else if (t == "*NODE_NAME") {
                object().name = text();
                scene_.xforms[f.xform].name = object().name;
            } else if (t == "*MESH") {
                pending_ = Ctx::mesh;
            } else if (t == "*MATERIAL_REF") {
                integer(object().material_ref);
            } else if (t == "*WIREFRAME_COLOR") {
                for (float& c : object().wireframe) number(c);
            }
            break;
        case Ctx::mesh: {
            ObjectNotes& n = notes();
            SceneObject& o = object();
            if (t == "*MESH_NUMVERTEX") {
                if (integer(n.declared_vertices)) reserve(o.vertices, n.vertex_ids, n.declared_vertices);
            } else if (t == "*MESH_NUMFACES") {
                if (integer(n.declared_faces)) reserve(o.faces, n.face_ids, n.declared_faces);
            } else if (t == "*MESH_NUMTVERTEX") {
                if (integer(n.declared_tvertices)) reserve(o.tvertices, n.tvertex_ids, n.declared_tvertices);
            } else if (t == "*MESH_NUMTVFACES") {
                if (integer(n.declared_tfaces)) reserve(o.tfaces, n.tface_ids, n.declared_tfaces);
            } else if (t == "*MESH_VERTEX_LIST") {
                pending_ = Ctx::vertex_list;
            } else if (t == "*MESH_FACE_LIST") {
                pending_ = Ctx::face_list;
            } else if (t == "*MESH_TVERTLIST") {
                pending_ = Ctx::tvert_list;
            } else if (t == "*MESH_TFACELIST") {
                pending_ = Ctx::tface_list;
            } else if (t == "*MESH_NUMCVERTEX") {
                if (integer(n.declared_cvertices)) reserve(o.cvertices, n.cvertex_ids, n.declared_cvertices);
            } else if (t == "*MESH_NUMCVFACES") {
                if (integer(n.declared_cfaces)) reserve(o.cfaces, n.cface_ids, n.declared_cfaces);
            } else if (t == "*MESH_CVERTLIST") {
                pending_ = Ctx::cvert_list;
            } else if (t == "*MESH_CFACELIST") {
                pending_ = Ctx::cface_list;
            }
            // *MESH_NORMALS, *MESH_MAPPINGCHANNEL...: passed over.
            break;
        }
        case Ctx::vertex_list:
            if (t == "*MESH_VERTEX") {
                int index = -1;
                float p[3] = {0.0f, 0.0f, 0.0f};
                integer(index);
                for (float& c : p) number(c);
                // The viewer's axes: the file's Z is up.
                object().vertices.push_back(SceneVec3{p[0], p[2], -p[1]});
                notes().vertex_ids.push_back(index);
            }
            break;
        case Ctx::tvert_list:
            if (t == "*MESH_TVERT") {
                int index = -1;
                SceneVec2 uv{0.0f, 0.0f};
                integer(index);
                number(uv.u);
                number(uv.v);
                float w;
                if (parse_float(tok_.peek(), w)) tok_.drop();
                object().tvertices.push_back(uv);
                notes().tvertex_ids.push_back(index);
            }
            break;
        case Ctx::tface_list:
        case Ctx::cface_list:
            if (t == (f.ctx == Ctx::tface_list ? "*MESH_TFACE" : "*MESH_CFACE")) {
                int index = -1;
                std::array<int, 3> c{-1, -1, -1};
                integer(index);
                for (int& k : c) integer(k);
                (f.ctx == Ctx::tface_list ? object().tfaces : object().cfaces).push_back(c);
                (f.ctx == Ctx::tface_list ? notes().tface_ids : notes().cface_ids).push_back(index);
            }
            break;
        case Ctx::cvert_list:
            if (t == "*MESH_VERTCOL") {
                int index = -1;
                SceneVec3 colour{1.0f, 1.0f, 1.0f};
                integer(index);
                number(colour.x);
                number(colour.y);
                number(colour.z);
                object().cvertices.push_back(colour);
                notes().cvertex_ids.push_back(index);
            }
            break;
        case Ctx::face_list: {
            ObjectNotes& n = notes();
            if (t == "*MESH_FACE") {
                SceneFace face;
                // A corner the line never gives stays outside every list.
                face.v[0] = face.v[1] = face.v[2] = -1;
                object().faces.push_back(face);
                n.face_open = true;
                // "0:", or "0:A:0" with the first corner glued to it.
                int index = -1;
                const std::string first(tok_.peek());
                const size_t colon = first.find(':');
                if (colon != std::string::npos && colon + 1 < first.size() &&
                    parse_int(std::string_view(first).substr(0, colon), index)) {
                    tok_.drop();
                    face_label(std::string_view(first).substr(colon + 1));
                } else {
                    integer(index, true);
                }
                n.face_ids.push_back(index);
            } else if (n.face_open && t == "*MESH_SMOOTHING") {
                smoothing(object().faces.back().smoothing);
            } else if (n.face_open && t == "*MESH_MTLID") {
                integer(object().faces.back().mtlid);
            }
            break;
        }
        case Ctx::node:
            if (node_keyword(t, f)) {
            } else if (t == "*NODE_NAME") {
                scene_.nodes[f.node].name = text();
                scene_.xforms[f.xform].name = scene_.nodes[f.node].name;
            } else if (t == "*CAMERA_SETTINGS") {
                pending_ = Ctx::camera_settings;
            }
            break;
        case Ctx::scene_info:
            if (t == "*SCENE_FIRSTFRAME") {
                integer(scene_.timing.first_frame);
            } else if (t == "*SCENE_LASTFRAME") {
                integer(scene_.timing.last_frame);
            } else if (t == "*SCENE_FRAMESPEED") {
                float speed = 0.0f;
                // A speed of nothing (or not a number) would stop the clock: the default stays.
                if (number(speed) && speed > 0 && std::isfinite(speed)) scene_.timing.frame_speed = speed;
            } else if (t == "*SCENE_TICKSPERFRAME") {
                int ticks = 0;
                if (integer(ticks) && ticks <= 0) {
                    warn("*SCENE_TICKSPERFRAME " + std::to_string(ticks) + " is not a number of ticks; taken as 160");
                } else if (ticks > 0) {
                    scene_.timing.ticks_per_frame = ticks;
                }
            }
            break;
        case Ctx::node_tm: {
            SceneXform* x = &scene_.xforms[f.xform];
            if (t == "*NODE_NAME") {
                const std::string name = text();
                if (x->name.empty()) x->name = name;
            } else if (t.size() == 8 && t.substr(0, 7) == "*TM_ROW" && t[7] >= '0' && t[7] <= '3') {
                double* row = x->tm[t[7] - '0'];
                for (int k = 0; k < 3; ++k) {
                    float c = static_cast<float>(row[k]);
                    if (number(c)) row[k] = c;
                }
                x->has_tm = true;
            }
            break;
        }
        case Ctx::camera_settings: {
            if (f.node < 0) break;
            SceneCamera& c = scene_.nodes[f.node].settings;
            if (t == "*CAMERA_NEAR") number(c.near_clip);
            else if (t == "*CAMERA_FAR") number(c.far_clip);
            else if (t == "*CAMERA_FOV") number(c.fov);
            else if (t == "*CAMERA_TDIST") number(c.target_distance);
            break;
        }
        case Ctx::tm_animation:
            if (t == "*NODE_NAME") {
                animations_[f.anim].node = text();
            } else {
                for (const TrackKeyword& k : kTrackKeywords)
                    if (t == k.block) {
                        pending_ = Ctx::track;
                        pending_track_ = &k;
                    }
            }
            break;
        case Ctx::track: {
            const TrackKeyword& k = *f.track;
            if (t == k.key) {
                SceneKey key;
                integer(key.tick);
                for (int i = 0; i < k.values; ++i) number(key.v[i]);
                animations_[f.anim].tracks.back().keys.push_back(key);
            }
            break;
        }
        case Ctx::skip: break;
    }
}

// What every object and node block holds besides its own data: its parent,
// its transform, its animation.
bool SceneReader::node_keyword(std::string_view t, Frame& f) {
    if (t == "*NODE_PARENT") {
        scene_.xforms[f.xform].parent = text();
    } else if (t == "*NODE_TM") {
        pending_ = Ctx::node_tm;
    } else if (t == "*TM_ANIMATION") {
        pending_ = Ctx::tm_animation;
    } else {
        return false;
    }
    return true;
}

// Inside a face line: "A:" 0 "B:" 1 "C:" 2, edge flags "AB:" 1..., also
// written without the space ("A:0").
void SceneReader::face_label(std::string_view t) {
    ObjectNotes& n = notes();
    if (!n.face_open) return;
    const size_t colon = t.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view label = t.substr(0, colon);
    const std::string_view rest = t.substr(colon + 1);
    int corner = -1;
    if (label == "A") corner = 0;
    else if (label == "B") corner = 1;
    else if (label == "C") corner = 2;
    int value = -1;
    if (!rest.empty()) {
        if (!parse_int(rest, value)) bad_value();
    } else if (corner >= 0 || label.size() == 2) {
        // Edge flags carry a value too; it is read so that it is not taken
        // for anything else.
        integer(value);
    }
    if (corner >= 0) object().faces.back().v[corner] = value;
}

bool SceneReader::number(float& value) {
    const std::string_view t = tok_.peek();
    float v;
    if (parse_float(t, v)) {
        value = v;
        tok_.drop();
        return true;
    }
    if (!is_structure(t)) tok_.drop();  // a malformed number, not the next keyword
    bad_value();
    return false;
}

bool SceneReader::integer(int& value, bool allow_colon) {
    std::string_view t = tok_.peek();
    if (allow_colon && !t.empty() && t.back() == ':') t.remove_suffix(1);
    int v;
    if (parse_int(t, v)) {
        value = v;
        tok_.drop();
        return true;
    }
    if (!is_structure(t)) tok_.drop();
    bad_value();
    return false;
}

void SceneReader::bad_value() {
    // At the end of the input the open blocks say enough.
    if (tok_.peek().empty()) return;
    if (bad_values_++ == 0) first_bad_after_ = keyword_;
}

// A quoted value; the quotes of a name with spaces fall in two tokens, and
// the whitespace between its words comes back as one space.
std::string SceneReader::text() {
    const std::string_view first = tok_.peek();
    if (is_structure(first)) {
        bad_value();
        return std::string();
    }
    std::string s(first);
    tok_.drop();
    if (s[0] != '"') return as_utf8(s);
    if (s.size() >= 2 && s.back() == '"') return as_utf8(s.substr(1, s.size() - 2));
    std::string out = s.substr(1);
    while (true) {
        const std::string_view t = tok_.peek();
        // An unclosed quote ends before the next keyword rather than eat it.
        if (t.empty() || t[0] == '*') break;
        if (!out.empty()) out += ' ';
        out.append(t);
        tok_.drop();
        if (out.back() == '"') {
            out.pop_back();
            break;
        }
    }
    return as_utf8(out);
}

// "*MESH_SMOOTHING 1,2,5", or "1, 2", or nothing at all before the next keyword.
void SceneReader::smoothing(unsigned& mask) {
    while (is_smoothing_value(tok_.peek())) {
        add_smoothing_groups(tok_.peek(), mask);
        tok_.drop();
    }
}

// Puts records at their written index when the indices number them 0..n-1
// in some order, as exporters write them; otherwise they keep file order.
template <class T>
bool place_by_index(std::vector<T>& items, const std::vector<int>& ids) {
    const size_t n = items.size();
    bool in_order = true;
    for (size_t i = 0; i < n && in_order; ++i) in_order = ids[i] == static_cast<int>(i);
    if (in_order) return true;
    std::vector<char> seen(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (ids[i] < 0 || static_cast<size_t>(ids[i]) >= n || seen[ids[i]]) return false;
        seen[ids[i]] = 1;
    }
    std::vector<T> placed(n);
    for (size_t i = 0; i < n; ++i) placed[ids[i]] = items[i];
    items.swap(placed);
    return true;
}

// Tracks to their nodes, parents to theirs; what cannot be placed is dropped
// with a warning.
void SceneReader::finish_animation() {
    std::vector<SceneXform>& xs = scene_.xforms;
    auto find = [&xs](const std::string& name, int prefer) {
        if (prefer >= 0 && xs[prefer].name == name) return prefer;
        for (size_t i = 0; i < xs.size(); ++i)
            if (xs[i].name == name) return static_cast<int>(i);
        return -1;
    };
    static const char* const kChannel[] = {"position", "rotation", "scale"};
    for (Animation& a : animations_) {
        int node = a.node.empty() ? a.owner : find(a.node, a.owner);
        // A camera's target animates in a block of the camera's own.
        if (node < 0 && a.owner >= 0) {
            for (const SceneNode& n : scene_.nodes)
                if (n.xform == a.owner && n.target >= 0 && xs[n.target].name == a.node) node = n.target;
        }
        if (node < 0) {
            if (!a.tracks.empty())
                warn("*TM_ANIMATION names no node \"" + a.node + "\"; its " + std::to_string(a.tracks.size()) +
                     (a.tracks.size() == 1 ? " track is" : " tracks are") + " dropped");
            continue;
        }
        for (SceneTrack& t : a.tracks) {
            bool ordered = true;
            for (size_t k = 1; k < t.keys.size() && ordered; ++k) ordered = t.keys[k].tick > t.keys[k - 1].tick;
            if (!ordered) {
                warn(quoted_name("node", xs[node].name) + ": the " + kChannel[t.channel] +
                     " track has keys out of order; dropped");
                continue;
            }
            if (t.keys.empty()) continue;
            std::vector<SceneTrack>& tracks = xs[node].tracks;
            auto same = std::find_if(tracks.begin(), tracks.end(),
                                     [&t](const SceneTrack& u) { return u.channel == t.channel; });
            if (same != tracks.end()) {
                *same = std::move(t);
            } else {
                tracks.push_back(std::move(t));
            }
        }
    }

    for (size_t i = 0; i < xs.size(); ++i) {
        if (xs[i].parent.empty()) continue;
        int p = -1;
        for (size_t j = 0; j < xs.size() && p < 0; ++j)
            if (j != i && xs[j].name == xs[i].parent) p = static_cast<int>(j);
        if (p < 0) warn(quoted_name("node", xs[i].name) + ": *NODE_PARENT \"" + xs[i].parent + "\" names no node; taken as a root");
        xs[i].parent_index = p;
    }
    // A parent chain that comes back to where it started is cut there.
    std::vector<char> state(xs.size(), 0);  // 0 unseen, 1 on the walk, 2 done
    for (size_t i = 0; i < xs.size(); ++i) {
        std::vector<int> walk;
        int at = static_cast<int>(i);
        while (at >= 0 && state[at] == 0) {
            state[at] = 1;
            walk.push_back(at);
            at = xs[at].parent_index;
        }
        if (at >= 0 && state[at] == 1) {
            warn(quoted_name("node", xs[at].name) + ": its parents come back to it; taken as a root");
            xs[at].parent_index = -1;
        }
        for (int w : walk) state[w] = 2;
    }
}

void SceneReader::finish_object(SceneObject& o, ObjectNotes& n) {
    const std::string who = quoted_name("object", o.name) + ": ";
    auto place = [&](auto& items, const std::vector<int>& ids, const char* list) {
        if (!place_by_index(items, ids)) warn(who + "the " + list + " numbers its records out of sequence; kept in file order");
    };
    place(o.vertices, n.vertex_ids, "vertex list");
    place(o.tvertices, n.tvertex_ids, "texture vertex list");
    place(o.faces, n.face_ids, "face list");
    place(o.tfaces, n.tface_ids, "texture face list");
    place(o.cvertices, n.cvertex_ids, "colour vertex list");
    place(o.cfaces, n.cface_ids, "colour face list");

    auto check = [&](int declared, size_t held, const char* keyword, const char* list) {
        if (declared >= 0 && static_cast<size_t>(declared) != held)
            warn(who + keyword + " says " + std::to_string(declared) + ", the " + list + " holds " +
                 std::to_string(held));
    };
    check(n.declared_vertices, o.vertices.size(), "*MESH_NUMVERTEX", "vertex list");
    check(n.declared_faces, o.faces.size(), "*MESH_NUMFACES", "face list");
    check(n.declared_tvertices, o.tvertices.size(), "*MESH_NUMTVERTEX", "texture vertex list");
    check(n.declared_tfaces, o.tfaces.size(), "*MESH_NUMTVFACES", "texture face list");
    check(n.declared_cvertices, o.cvertices.size(), "*MESH_NUMCVERTEX", "colour vertex list");
    check(n.declared_cfaces, o.cfaces.size(), "*MESH_NUMCVFACES", "colour face list");
    if (!o.tfaces.empty() && o.tfaces.size() != o.faces.size())
        warn(who + std::to_string(o.tfaces.size()) + (o.tfaces.size() == 1 ? " texture face for " : " texture faces for ") +
             std::to_string(o.faces.size()) + (o.faces.size() == 1 ? " face" : " faces") +
             "; a face without one gets texture coordinate (0, 0)");
    if (!o.cfaces.empty() && o.cfaces.size() != o.faces.size())
        warn(who + std::to_string(o.cfaces.size()) + (o.cfaces.size() == 1 ? " colour face for " : " colour faces for ") +
             std::to_string(o.faces.size()) + (o.faces.size() == 1 ? " face" : " faces") +
             "; a face without one is white");

    // Face i and its texture and colour faces go together: a bad corner in
    // any of them drops all three.
    const size_t nv = o.vertices.size(), nt = o.tvertices.size(), nc = o.cvertices.size();
    auto outside = [](const int* c, size_t count) {
        for (int k = 0; k < 3; ++k)
            if (c[k] < 0 || static_cast<size_t>(c[k]) >= count) return true;
        return false;
    };
    size_t kept = 0, kept_t = 0, kept_c = 0, dropped = 0;
    const size_t total = std::max({o.faces.size(), o.tfaces.size(), o.cfaces.size()});
    for (size_t i = 0; i < total; ++i) {
        const bool bad = (i < o.faces.size() && outside(o.faces[i].v, nv)) ||
                         (i < o.tfaces.size() && outside(o.tfaces[i].data(), nt)) ||
                         (i < o.cfaces.size() && outside(o.cfaces[i].data(), nc));
        if (bad) {
            // A texture or colour face past the last face was already told of by the count.
            if (i < o.faces.size()) ++dropped;
            continue;
        }
        if (i < o.faces.size()) o.faces[kept++] = o.faces[i];
        if (i < o.tfaces.size()) o.tfaces[kept_t++] = o.tfaces[i];
        if (i < o.cfaces.size()) o.cfaces[kept_c++] = o.cfaces[i];
    }
    o.faces.resize(kept);
    o.tfaces.resize(kept_t);
    o.cfaces.resize(kept_c);
    if (dropped > 0)
        warn(who + std::to_string(dropped) + (dropped == 1 ? " face" : " faces") +
             " dropped: a corner is missing or outside its list");

    if (o.material_ref >= static_cast<int>(scene_.materials.size()) || o.material_ref < -1) {
        warn(who + "*MATERIAL_REF " + std::to_string(o.material_ref) +
             " names no material; drawn in its wireframe colour");
        o.material_ref = -1;
    }
}

}  // namespace

Scene read_scene(const char* path) {
    Scene scene;
    // One pass from the start: no keyword index to build.
    AseStream s(size_t(1) << 20, false);
    s.set_utf16_as_utf8(true);
    s.open(path);
    if (!s.is_open()) {
        scene.warnings.push_back(std::string("cannot open ") + path);
        return scene;
    }
    scene.opened = true;
    SceneReader(s, scene).run();
    return scene;
}

void release_geometry(Scene& scene) {
    for (SceneObject& o : scene.objects) {
        std::vector<SceneVec3>().swap(o.vertices);
        std::vector<SceneFace>().swap(o.faces);
        std::vector<SceneVec2>().swap(o.tvertices);
        std::vector<std::array<int, 3>>().swap(o.tfaces);
        std::vector<SceneVec3>().swap(o.cvertices);
        std::vector<std::array<int, 3>>().swap(o.cfaces);
    }
}

const SceneMaterial* face_material(const Scene& scene, const SceneObject& object, const SceneFace& face,
                                   int* submaterial) {
    if (submaterial) *submaterial = -1;
    if (object.material_ref < 0 || object.material_ref >= static_cast<int>(scene.materials.size())) return nullptr;
    const SceneMaterial& m = scene.materials[object.material_ref];
    const int n = static_cast<int>(m.submaterials.size());
    if (n == 0) return &m;
    const int k = ((face.mtlid % n) + n) % n;
    if (submaterial) *submaterial = k;
    return &m.submaterials[k];
}
