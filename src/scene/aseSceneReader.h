// Inside the scene reader (not for other units): what its files share. The
// reader itself (aseScene.cpp) runs the blocks; the keyword tables
// (aseSceneKeywords.cpp) say what each block reads; the list table
// (aseSceneLists.cpp) says how each mesh list is read, a line at a time or a
// token at a time; the checks at the end (aseSceneChecks.cpp) place records
// and drop what cannot be drawn; aseSceneText.cpp turns names into UTF-8.
#ifndef ASESCENEREADER_H
#define ASESCENEREADER_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "aseScene.h"
#include "aseStream.h"
#include "exactFacts.h"
#include "lineCursor.h"
#include "numbers.h"
#include "parallel.h"

namespace scene_reader {

// ---- text and numbers (aseSceneText.cpp) -------------------------------------

// Whether a token is the given text: its length first, then a compare of a
// length known here, which compiles to a few loads.
template <size_t N>
inline bool is(std::string_view t, const char (&text)[N]) {
    return t.size() == N - 1 && std::memcmp(t.data(), text, N - 1) == 0;
}

// A token that cannot be a value: the end, a keyword, a brace, a face label.
inline bool is_structure(std::string_view t) {
    return t.empty() || t[0] == '*' || t == "{" || t == "}" || t.back() == ':';
}

// Where the first colon of a (short) token is, or npos.
inline size_t colon_in(std::string_view t) {
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == ':') return i;
    return std::string_view::npos;
}

// One token of "*MESH_SMOOTHING 1,2,5" into the mask: groups 1..32; 0 is
// "none", anything else names no group. Inline: a face line reads it.
inline void add_smoothing_groups(std::string_view t, unsigned& mask) {
    size_t at = 0;
    while (at < t.size()) {
        size_t end = at;
        while (end < t.size() && t[end] != ',') ++end;
        int group = 0;
        if (end > at && ase_parse_int(t.substr(at, end - at), group) && group >= 1 && group <= 32)
            mask |= 1u << (group - 1);
        at = end + 1;
    }
}

// Digits and commas: a token the groups of a *MESH_SMOOTHING run on over.
inline bool is_smoothing_value(std::string_view t) {
    if (t.empty()) return false;
    for (const char c : t)
        if (c != ',' && static_cast<unsigned>(c - '0') > 9) return false;
    return true;
}

// Text as UTF-8: kept when it already is, read as Latin-1 otherwise.
std::string as_utf8(std::string s);
// `object "name"`, as warnings name things.
std::string quoted_name(const std::string& what, const std::string& name);

// ---- tokens ------------------------------------------------------------------

class ExactWatch;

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
        return read();
    }
    // The view stays valid: nothing reads the stream while a token is held.
    std::string_view peek() {
        if (!held_) {
            held_text_ = read();
            held_ = true;
        }
        return held_text_;
    }
    // Shown every token read from the stream as a token, once each.
    void watch(ExactWatch* w) { watch_ = w; }
    void drop() { held_ = false; }
    bool holding() const { return held_; }
    AseStream& stream() { return s_; }

private:
    std::string_view read();
    AseStream& s_;
    std::string_view held_text_;
    bool held_ = false;
    ExactWatch* watch_ = nullptr;
};

// ---- blocks and their keywords (aseSceneKeywords.cpp) ------------------------

class SceneReader;
struct Block;

// What a block is: the keyword before its "{" says. A block of a kind the
// reader does not know (or of a keyword it does not know) is `skip`: passed
// over by brace depth.
enum class Kind {
    top,            // the file, or a *GROUP in it
    scene,          // *SCENE
    material_list,  // *MATERIAL_LIST
    material,       // *MATERIAL, *SUBMATERIAL
    map,            // *MAP_DIFFUSE, *MAP_BUMP...: its SceneMap::Kind is the block's arg
    object,         // *GEOMOBJECT
    mesh,           // *MESH
    list,           // a mesh list: its row of kMeshLists is the block's arg
    node,           // *HELPEROBJECT, *CAMERAOBJECT, *LIGHTOBJECT, *SHAPEOBJECT
    node_tm,        // *NODE_TM
    camera,         // *CAMERA_SETTINGS
    light,          // *LIGHT_SETTINGS
    tm_animation,   // *TM_ANIMATION
    track,          // *CONTROL_POS_TRACK...: its row of kTracks is the block's arg
    channel,        // *MESH_MAPPINGCHANNEL N
    mesh_animation, // *MESH_ANIMATION
    frame,          // a *MESH in *MESH_ANIMATION
    skip,
    count
};

// One keyword of a block kind. A row reads the keyword's values (read), or
// says what the next "{" opens (opens, with arg for the block), or both.
struct Keyword {
    std::string_view text;
    void (*read)(SceneReader& r, Block& b, int arg) = nullptr;
    Kind opens = Kind::skip;
    int arg = 0;  // for read, or for the block opened: a node's kind, a mesh list, a track
};

// A block kind's rows.
struct KeywordTable {
    const Keyword* rows = nullptr;
    size_t size = 0;
    constexpr KeywordTable() = default;
    template <size_t N>
    constexpr KeywordTable(const Keyword (&table)[N]) : rows(table), size(N) {}
    KeywordTable(const std::vector<Keyword>& table) : rows(table.data()), size(table.size()) {}
    // A short scan: a block kind has a few dozen rows at most, and most keywords
    // differ from a row in their length.
    const Keyword* find(std::string_view t) const {
        for (const Keyword* k = rows; k != rows + size; ++k)
            if (k->text.size() == t.size() && same_short_text(k->text.data(), t.data(), t.size())) return k;
        return nullptr;
    }
};

// What a block's values belong to, for warnings: the innermost object, node
// or material around it.
enum class Owner { none, object, node, material };

// An open block, on the reader's stack.
struct Block {
    Kind kind = Kind::skip;
    int arg = 0;                        // list: its row of kMeshLists; track: its row of kTracks; map: its kind
    KeywordTable keywords;              // what its keywords read
    SceneMaterial* material = nullptr;  // material, map
    int declared = -1;                  // *MATERIAL_COUNT or *NUMSUBMTLS
    int held = 0;                       // materials or sub-materials opened in it; object, node: transforms
    int transform = -1;                     // object, node, node_tm: the transform node it sets
    int node = -1;                      // node, node_tm, camera, light: the index in Scene::nodes
    int anim = -1;                      // tm_animation, track: the index in the reader's animations
    int part = -1;                      // inside a channel or a frame: its index in the reader's parts
    bool record_open = false;           // list: a record was read, which the words after it go on
    int serial = -1;                    // material, map: which material block
    size_t faults = 0;                  // material_list: the reader's faults when it opened
    Owner owner = Owner::none;          // what its values belong to, set when it opens
    int owner_id = -1;                  // the object's transform, the node, the material's serial
};

// What each kind does when its "{" opens it (beside the block it stands in)
// and when its "}" closes it; either may be null.
struct BlockKind {
    KeywordTable keywords;  // mesh, list, tm_animation, track: set by open, from kMeshLists and kTracks
    void (*open)(SceneReader& r, Block& b, Block& parent) = nullptr;
    void (*close)(SceneReader& r, const Block& b) = nullptr;
};
const BlockKind& block_kind(Kind kind);

// ---- the mesh lists (aseSceneLists.cpp) --------------------------------------

// What a chunk of plain lines gives one list: records of its type, each
// with its written index.
struct alignas(kCacheLine) LineRecords {
    std::tuple<std::vector<SceneVec3>, std::vector<SceneVec2>, std::vector<std::array<int, 3>>,
               std::vector<SceneFace>>
        items;
    std::vector<int> ids;
    const char* last_keyword = nullptr;  // the last keyword of its lines when not the record's, for warnings
    bool loose_faces = false;            // a face line whose corners the exact reader reads otherwise
    template <class T>
    std::vector<T>& of() {
        return std::get<std::vector<T>>(items);
    }
    void clear() {
        std::apply([](auto&... v) { (v.clear(), ...); }, items);
        ids.clear();
        last_keyword = nullptr;
        loose_faces = false;
    }
};

// The typed work on one list of an object, made by list_of (aseSceneLists.cpp)
// from its SceneObject member, its line parser and its token reader.
struct ListAccess {
    size_t (*held)(const SceneObject& o);
    void (*reserve)(SceneObject& o, size_t records);
    // Plain lines [first, last) into r: how many bytes it took (up to the
    // first line that is not plain). limit: where the lines given end.
    size_t (*parse)(std::string_view record, const char* first, const char* last, const char* limit, LineRecords& r);
    void (*take)(SceneObject& o, LineRecords& r);
    // One record, token by token, after its keyword.
    void (*read)(SceneReader& r, std::vector<int>& ids);
    // Puts the records at their written indices (see place_by_index).
    bool (*place)(SceneObject& o, const std::vector<int>& ids);
    void (*release)(SceneObject& o);
};

// A mesh list: a row each in kMeshLists.
struct MeshList {
    const char* block;   // the keyword in *MESH that opens it
    const char* record;  // the keyword of each of its records
    const char* count;   // the keyword in *MESH that says how many records it holds; null: none
    const char* name;    // in warnings
    ListAccess access;   // its SceneObject member, its line parser, its token reader
    // Keywords that go on the last record (a face's smoothing groups and
    // material), and what the list's other tokens are (a face's corners).
    KeywordTable words = {};
    void (*label)(SceneReader& r, Block& b, std::string_view token) = nullptr;
};
constexpr size_t kMeshListCount = 7;
// The row of *MESH_NORMALS, whose face and corner lines share one list.
constexpr int kNormalList = 6;
// A face normal's number among the normal list's ids: below zero, where
// corners' vertex numbers are not; a negative number stays outside.
constexpr int face_normal_id(int face) { return face >= 0 ? ~face : ~0x7fffffff; }
extern const MeshList kMeshLists[kMeshListCount];

// What the reader learns of an object besides its data: per mesh list (in
// kMeshLists' order) the written index of each record and the count the file
// declares.
struct ObjectNotes {
    struct List {
        std::vector<int> ids;
        int declared = -1;
    };
    List lists[kMeshListCount];
};

// ---- the exact reader's facts (exactWatch.cpp) -------------------------------

// Follows the exact reader's scans over the tokens the scene reader reads
// (every token of the file but those of the lists read as plain lines, which
// hold no keyword those scans look for but the lists' own), and says, at the
// end, whether it can vouch for what it gathered (exactFacts.h).
class ExactWatch {
public:
    explicit ExactWatch(ExactFacts& facts) : f_(facts) {}
    void token(std::string_view t);
    // Texture faces read as plain lines, each one *MESH_TFACE token.
    void tface_lines(size_t n) { f_.tfaces_in_file += static_cast<int>(n); }
    // The first reason not to vouch is kept.
    void decline(const char* why) {
        if (!f_.declined.empty()) return;
        f_.declined = why;
        if (f_.when_declined) f_.when_declined();
    }
    // One of object 1's lists 0..3 opens, its own or one of a mapping
    // channel or mesh frame (part): the exact reader reads the first in the
    // file, which must be its own.
    void list_opened(int list, bool part) {
        if (part) {
            if (opened_[list] == 0) decline("a list of a mapping channel or mesh frame before object 1's own");
        } else if (++opened_[list] > 1) {
            decline("a list of object 1 is written twice");
        }
    }
    // Object 1's texture face list closes: the exact reader reads on from
    // the token after it when the file holds more texture faces.
    void tfaces_closed() { after_tfaces_ = true; }
    // Object 1's lists, before its records are placed or dropped.
    void first_object(const SceneObject& o);
    void finish(const Scene& scene, bool regular, bool utf16);

private:
    ExactFacts& f_;
    int opened_[4] = {0, 0, 0, 0};
    enum class Section { before, in, after };
    Section section_ = Section::before;
    int material_floats_ = 0;     // values still to read after a material keyword
    bool material_text_ = false;  // a *BITMAP or *MATERIAL_NAME value to read
    int* count_ = nullptr;        // the count keyword read last, whose value comes next
    bool ref_next_ = false;       // the *MATERIAL_REF value comes next
    bool after_tfaces_ = false;   // the next token follows object 1's texture face list
    // That token is a keyword or a brace, which ends the exact reader's
    // reads of the texture faces past the list with a failed read.
    bool tfaces_end_ = false;
};

inline std::string_view Tokens::read() {
    const std::string_view t = s_.next_token();
    if (watch_) watch_->token(t);
    return t;
}

// ---- the reader (aseScene.cpp) -----------------------------------------------

// A mapping channel or a mesh frame while it is read: its lists go into an
// object of its own, which finish_object takes into the object it belongs to.
struct ObjectPart {
    enum Kind { channel, frame };
    Kind kind = channel;
    int owner = 0;   // its object's index in Scene::objects
    int number = 0;  // a channel's number, a frame's tick
    SceneObject lists;
    ObjectNotes notes;
};

// A *TM_ANIMATION block: its tracks wait for the end of the file, where the
// node it names is looked up.
struct Animation {
    std::string node;
    int owner = -1;  // the transform node of the block it stands in
    std::vector<SceneTrack> tracks;
};

class SceneReader {
public:
    SceneReader(AseStream& s, Scene& scene);
    void run();

    // For the keyword functions: what they read from and write to.
    Scene& scene;
    Tokens tok;
    // Set by read_scene when aseinfo asks for the exact reader's facts.
    ExactWatch* exact = nullptr;
    std::vector<Animation> animations;

    // A value after a keyword; a missing or malformed one leaves the default
    // and is counted, and a keyword standing in its place is left to be read.
    bool number(float& value);
    bool integer(int& value, bool allow_colon = false);
    std::string text();
    void smoothing(unsigned& mask);
    void bad_value();

    void warn(std::string text) { scene.warnings.push_back(std::move(text)); }
    // Warnings and bad values so far: what a block compares to say it was read whole.
    size_t faults() const { return scene.warnings.size() + bad_value_count_; }
    int new_material_serial() { return material_serials_++; }
    // A material block closes: its name, for the bad values found in it.
    void material_named(int serial, const std::string& name);
    // *MATERIAL_COUNT one more than a sound list holds: a note, unless an
    // object names the material it leaves out (decided at the end of the file).
    void count_one_high(std::string text, int held) {
        counts_one_high_.push_back({scene.warnings.size(), std::move(text), held});
    }
    void add_object() {
        scene.objects.emplace_back();
        notes_.emplace_back();
    }
    // What the mesh lists read into: the last object, or the channel or
    // frame of it being read.
    SceneObject& object() { return part_ ? part_->lists : scene.objects.back(); }
    ObjectNotes& notes() { return part_ ? part_->notes : notes_.back(); }
    int add_part(ObjectPart::Kind kind, int number) {
        parts_.emplace_back();
        parts_.back().kind = kind;
        parts_.back().owner = static_cast<int>(scene.objects.size()) - 1;
        parts_.back().number = number;
        return static_cast<int>(parts_.size()) - 1;
    }
    ObjectPart& part(int i) { return parts_[i]; }
    int pending_number = 0;  // the value of the keyword that opens the next block (a channel's number)
    int new_transform() {
        scene.transforms.emplace_back();
        return static_cast<int>(scene.transforms.size()) - 1;
    }
    // No list can hold more records than the file has room for, whatever
    // count it declares: the shortest record ("*MESH_TVERT 0 0 0\n") takes 18 bytes.
    size_t capped(int declared) const {
        return std::min(static_cast<size_t>(std::max(declared, 0)), file_bytes_ / 18);
    }

private:
    void open_block();
    void close_block();
    void keyword(std::string_view t);
    void read_plain_lines(int list);                        // aseSceneLists.cpp
    void take_lines(int list, LineRecords& r);              // aseSceneLists.cpp
    void set_part();
    // aseSceneChecks.cpp
    void finish_object(int index);
    void place_and_count(SceneObject& o, ObjectNotes& n, const std::string& who, const size_t* lists, size_t count);
    void finish_lists(SceneObject& o, ObjectNotes& n, const std::string& who, bool frame);
    void take_normals(SceneObject& o, const std::vector<int>& ids, const std::string& who);
    void finish_animation();                                // aseSceneChecks.cpp

    std::vector<LineRecords> chunks_;  // reused from list to list
    std::vector<Block> stack_;
    std::vector<ObjectNotes> notes_;
    std::deque<ObjectPart> parts_;  // a deque: part_ stays where it points
    ObjectPart* part_ = nullptr;
    size_t next_part_ = 0;  // the first part finish_object has not come to
    // The block the next "{" opens, set by the keyword before it.
    Kind pending_ = Kind::skip;
    int pending_arg_ = 0;
    std::string keyword_;  // the last keyword, for warnings
    size_t file_bytes_;
    // Values missing or not a number, counted per object, node or material
    // they are in (or none), for one warning each.
    struct BadValues {
        Owner owner = Owner::none;
        int id = -1;       // as Block::owner_id
        std::string name;  // a material's, known when its block closes
        int count = 0;
        std::string first_after;  // the keyword the first follows
    };
    std::vector<BadValues> bad_values_;
    std::map<std::pair<Owner, int>, size_t> bad_values_of_;  // their places in bad_values_
    size_t bad_value_count_ = 0;
    int material_serials_ = 0;
    struct CountOneHigh {
        size_t at;  // where its warning goes among the warnings, if it is one
        std::string text;
        int held;
    };
    std::vector<CountOneHigh> counts_one_high_;
    void settle_counts_one_high();
    bool stray_brace_ = false;
};

}  // namespace scene_reader

#endif
