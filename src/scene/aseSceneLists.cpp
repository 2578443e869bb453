// The scene reader's mesh lists: a row each (kMeshLists), the line parsers
// that read their plain lines in chunks on two threads, and the token
// readers that read a record any other way.
//
// The long lists (vertices, faces, texture and colour vertices and faces) are
// read a line at a time as long as each line has the plain shape an exporter
// writes: its keyword, then exactly the values the token reader takes for it,
// each well formed. Such a line reads the same whichever way it is read, and
// nothing in it depends on the lines around it, so the chunks are
// independent. The first line that is anything else ends the line reading of
// its list: the token reader takes it from its start.
#include "aseSceneReader.h"

namespace scene_reader {

namespace {

// ---- line parsers ------------------------------------------------------------

enum class LineKind { blank, record, other };

// A value as integer() and number() take it: the plain shape in the pass
// that finds its end, anything else through ase_parse_int and ase_parse_float.
[[gnu::always_inline]] inline bool int_value(LineCursor& line, int& value) {
    return line.quick_int(value) || ase_parse_int(line.token(), value);
}
[[gnu::always_inline]] inline bool float_value(LineCursor& line, float& value) {
    return line.quick_float(value) || ase_parse_float(line.token(), value);
}

// "*MESH_VERTEX i x y z" and "*MESH_VERTCOL i r g b".
[[gnu::always_inline]] inline LineKind vec3_line(LineCursor& line, std::string_view record, bool to_viewer_axes,
                                                 LineRecords& out) {
    if (line.at_line_end()) return LineKind::blank;
    int index;
    float v[3];
    if (!line.is(record) || !int_value(line, index) || !float_value(line, v[0]) || !float_value(line, v[1]) ||
        !float_value(line, v[2]) || !line.at_line_end())
        return LineKind::other;
    out.of<SceneVec3>().push_back(to_viewer_axes ? SceneVec3{v[0], v[2], -v[1]} : SceneVec3{v[0], v[1], v[2]});
    out.ids.push_back(index);
    return LineKind::record;
}
LineKind vertex_line(LineCursor& line, std::string_view record, const char*, LineRecords& out) {
    return vec3_line(line, record, true, out);
}
LineKind colour_line(LineCursor& line, std::string_view record, const char*, LineRecords& out) {
    return vec3_line(line, record, false, out);
}

// "*MESH_TVERT i u v w": the w too, which the token reader takes when it is
// a number (and would look for on the next line when it is missing).
LineKind tvert_line(LineCursor& line, std::string_view record, const char*, LineRecords& out) {
    if (line.at_line_end()) return LineKind::blank;
    int index;
    SceneVec2 uv;
    float w;
    if (!line.is(record) || !int_value(line, index) || !float_value(line, uv.u) || !float_value(line, uv.v) ||
        !float_value(line, w) || !line.at_line_end())
        return LineKind::other;
    out.of<SceneVec2>().push_back(uv);
    out.ids.push_back(index);
    return LineKind::record;
}

// "*MESH_TFACE i a b c" and "*MESH_CFACE i a b c".
LineKind corners_line(LineCursor& line, std::string_view record, const char*, LineRecords& out) {
    if (line.at_line_end()) return LineKind::blank;
    int index;
    std::array<int, 3> c;
    if (!line.is(record) || !int_value(line, index) || !int_value(line, c[0]) || !int_value(line, c[1]) ||
        !int_value(line, c[2]) || !line.at_line_end())
        return LineKind::other;
    out.of<std::array<int, 3>>().push_back(c);
    out.ids.push_back(index);
    return LineKind::record;
}

// "*MESH_FACENORMAL f x y z" and "*MESH_VERTEXNORMAL v x y z": one list,
// each face's line then its corners'. A face normal's number is kept as
// face_normal_id(f) among the ids, so that the two tell apart.
LineKind normal_line(LineCursor& line, std::string_view, const char*, LineRecords& out) {
    if (line.at_line_end()) return LineKind::blank;
    LineCursor probe = line;
    bool face = true;
    if (!probe.is("*MESH_FACENORMAL")) {
        probe = line;
        if (!probe.is("*MESH_VERTEXNORMAL")) return LineKind::other;
        face = false;
    }
    int index;
    float v[3];
    if (!int_value(probe, index) || !float_value(probe, v[0]) || !float_value(probe, v[1]) ||
        !float_value(probe, v[2]) || !probe.at_line_end())
        return LineKind::other;
    line = probe;
    out.of<SceneVec3>().push_back(SceneVec3{v[0], v[2], -v[1]});
    out.ids.push_back(face ? face_normal_id(index) : index);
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
LineKind any_face_line(LineCursor& line, std::string_view record, const char* limit, LineRecords& out) {
    if (line.at_line_end()) return LineKind::blank;
    if (!line.is(record)) return LineKind::other;
    SceneFace face;
    face.v[0] = face.v[1] = face.v[2] = -1;
    const char* keyword = nullptr;
    int index;
    std::string_view t = line.token();
    // "0:" (or "0"); the glued "0:A:0" is left to the token reader.
    if (!t.empty() && t.back() == ':') t.remove_suffix(1);
    if (colon_in(t) != std::string_view::npos || !ase_parse_int(t, index)) return LineKind::other;
    bool in_smoothing = false;
    // The corners as "A:", "B:", "C:", each once and in that order: then the
    // exact reader's face loop reads the same face from the line.
    int labels = 0;
    bool in_order = true;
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
            if (!ase_parse_int(rest, value)) return LineKind::other;
        } else if (corner >= 0 || label.size() == 2) {
            if (!int_value(line, value)) return LineKind::other;
        }
        if (corner >= 0) {
            face.v[corner] = value;
            if (rest.empty() && corner == labels)
                ++labels;
            else
                in_order = false;
        }
    }
    if (in_smoothing) {
        const std::string_view after = first_token_from(line.after_line(), limit);
        if (after.empty() || is_smoothing_value(after)) return LineKind::other;
    }
    out.of<SceneFace>().push_back(face);
    out.ids.push_back(index);
    out.last_keyword = keyword;
    if (!in_order || labels != 3) out.loose_faces = true;
    return LineKind::record;
}

// The face line as exporters write it, "*MESH_FACE i: A: a B: b C: c", then
// "AB: x BC: y CA: z", "*MESH_SMOOTHING" with its groups and "*MESH_MTLID m",
// each of the three optional, each number a quick int: read straight through
// to what any_face_line makes of it. False for any other line (or one ending
// in smoothing groups, which may run on into the next), which any_face_line
// then reads from its start.
bool exporter_face_line(LineCursor& line, std::string_view record, LineRecords& out) {
    if (!line.is(record)) return false;
    std::string_view t = line.token();
    int index;
    if (t.size() < 2 || t.back() != ':') return false;
    t.remove_suffix(1);
    if (colon_in(t) != std::string_view::npos || !ase_parse_int(t, index)) return false;
    SceneFace face;
    if (!line.is("A:") || !line.quick_int(face.v[0]) || !line.is("B:") || !line.quick_int(face.v[1]) ||
        !line.is("C:") || !line.quick_int(face.v[2]))
        return false;
    const char* keyword = nullptr;
    t = line.token();
    if (is(t, "AB:")) {
        int edge;
        if (!line.quick_int(edge) || !line.is("BC:") || !line.quick_int(edge) || !line.is("CA:") ||
            !line.quick_int(edge))
            return false;
        t = line.token();
    }
    if (is(t, "*MESH_SMOOTHING")) {
        keyword = "*MESH_SMOOTHING";
        for (t = line.token(); is_smoothing_value(t); t = line.token()) add_smoothing_groups(t, face.smoothing);
        if (t.empty()) return false;
    }
    if (is(t, "*MESH_MTLID")) {
        keyword = "*MESH_MTLID";
        if (!line.quick_int(face.mtlid)) return false;
        t = line.token();
    }
    if (!t.empty()) return false;
    out.of<SceneFace>().push_back(face);
    out.ids.push_back(index);
    out.last_keyword = keyword;
    return true;
}

LineKind face_line(LineCursor& line, std::string_view record, const char* limit, LineRecords& out) {
    LineCursor quick = line;
    if (exporter_face_line(quick, record, out)) {
        line = quick;
        return LineKind::record;
    }
    return any_face_line(line, record, limit, out);
}

// ---- token readers: a record after its keyword --------------------------------

void read_vertex(SceneReader& r, std::vector<SceneVec3>& vertices, std::vector<int>& ids) {
    int index = -1;
    float p[3] = {0.0f, 0.0f, 0.0f};
    r.integer(index);
    for (float& c : p) r.number(c);
    // The viewer's axes: the file's Z is up.
    vertices.push_back(SceneVec3{p[0], p[2], -p[1]});
    ids.push_back(index);
}

void read_colour(SceneReader& r, std::vector<SceneVec3>& colours, std::vector<int>& ids) {
    int index = -1;
    SceneVec3 colour{1.0f, 1.0f, 1.0f};
    r.integer(index);
    r.number(colour.x);
    r.number(colour.y);
    r.number(colour.z);
    colours.push_back(colour);
    ids.push_back(index);
}

void read_tvert(SceneReader& r, std::vector<SceneVec2>& tvertices, std::vector<int>& ids) {
    int index = -1;
    SceneVec2 uv{0.0f, 0.0f};
    r.integer(index);
    r.number(uv.u);
    r.number(uv.v);
    float w;
    if (ase_parse_float(r.tok.peek(), w)) r.tok.drop();
    tvertices.push_back(uv);
    ids.push_back(index);
}

void read_corners(SceneReader& r, std::vector<std::array<int, 3>>& faces, std::vector<int>& ids) {
    int index = -1;
    std::array<int, 3> c{-1, -1, -1};
    r.integer(index);
    for (int& k : c) r.integer(k);
    faces.push_back(c);
    ids.push_back(index);
}

// A face normal or a corner's, after its keyword.
void read_normal(SceneReader& r, std::vector<SceneVec3>& normals, std::vector<int>& ids, bool face) {
    int index = -1;
    float v[3] = {0.0f, 0.0f, 0.0f};
    r.integer(index);
    for (float& c : v) r.number(c);
    normals.push_back(SceneVec3{v[0], v[2], -v[1]});
    ids.push_back(face ? face_normal_id(index) : index);
}
void read_face_normal(SceneReader& r, std::vector<SceneVec3>& normals, std::vector<int>& ids) {
    read_normal(r, normals, ids, true);
}
void corner_normal(SceneReader& r, Block&, int) {
    read_normal(r, r.object().normals, r.notes().lists[kNormalList].ids, false);
}
const Keyword kNormalWords[] = {
    {"*MESH_VERTEXNORMAL", corner_normal},
};

// Inside a face line: "A:" 0 "B:" 1 "C:" 2, edge flags "AB:" 1..., also
// written without the space ("A:0").
void face_corner(SceneReader& r, SceneFace& face, std::string_view t) {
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
        if (!ase_parse_int(rest, value)) r.bad_value();
    } else if (corner >= 0 || label.size() == 2) {
        // Edge flags carry a value too; it is read so that it is not taken
        // for anything else.
        r.integer(value);
    }
    if (corner >= 0) face.v[corner] = value;
}

void read_face(SceneReader& r, std::vector<SceneFace>& faces, std::vector<int>& ids) {
    SceneFace face;
    // A corner the line never gives stays outside every list.
    face.v[0] = face.v[1] = face.v[2] = -1;
    faces.push_back(face);
    // "0:", or "0:A:0" with the first corner glued to it.
    int index = -1;
    const std::string first(r.tok.peek());
    const size_t colon = first.find(':');
    if (colon != std::string::npos && colon + 1 < first.size() &&
        ase_parse_int(std::string_view(first).substr(0, colon), index)) {
        r.tok.drop();
        face_corner(r, faces.back(), std::string_view(first).substr(colon + 1));
    } else {
        r.integer(index, true);
    }
    ids.push_back(index);
}

// What goes on the face last read, once there is one.
void face_label(SceneReader& r, Block& b, std::string_view t) {
    if (b.record_open) face_corner(r, r.object().faces.back(), t);
}
void face_smoothing(SceneReader& r, Block& b, int) {
    if (b.record_open) r.smoothing(r.object().faces.back().smoothing);
}
void face_mtlid(SceneReader& r, Block& b, int) {
    if (b.record_open) r.integer(r.object().faces.back().mtlid);
}
const Keyword kFaceWords[] = {
    {"*MESH_SMOOTHING", face_smoothing},
    {"*MESH_MTLID", face_mtlid},
};

// ---- a list's access, from its member ----------------------------------------

// Puts records at their written index when the indices number them 0..n-1
// in some order, as exporters write them; otherwise they keep file order.
template <class T>
bool place_by_index(std::vector<T>& items, const std::vector<int>& ids) {
    const size_t n = items.size();
    bool in_order = true;
    for (size_t i = 0; i < n && in_order; ++i) in_order = ids[i] >= 0 && static_cast<size_t>(ids[i]) == i;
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

template <class T>
T record_of(std::vector<T> SceneObject::*);

// The work on the list held in Member, with Line parsing its plain lines
// (inlined into the loop over a chunk's lines) and Read its other records.
// A list whose ids are not its records' places (Placed false) keeps file order.
template <auto Member, auto Line, auto Read, bool Placed = true>
constexpr ListAccess list_of() {
    using T = decltype(record_of(Member));
    return ListAccess{
        [](const SceneObject& o) { return (o.*Member).size(); },
        [](SceneObject& o, size_t records) { (o.*Member).reserve(records); },
        [](std::string_view record, const char* first, const char* last, const char* limit, LineRecords& r) {
            r.clear();
            const char* p = first;
            while (p < last) {
                LineCursor line(p, last);
                if (Line(line, record, limit, r) == LineKind::other) break;
                p = line.after_line();
            }
            return static_cast<size_t>(p - first);
        },
        [](SceneObject& o, LineRecords& r) {
            const std::vector<T>& records = r.of<T>();
            (o.*Member).insert((o.*Member).end(), records.begin(), records.end());
        },
        [](SceneReader& r, std::vector<int>& ids) { Read(r, r.object().*Member, ids); },
        [](SceneObject& o, const std::vector<int>& ids) { return !Placed || place_by_index(o.*Member, ids); },
        [](SceneObject& o) { std::vector<T>().swap(o.*Member); },
    };
}

}  // namespace

// A row per list, in the order the count checks warn in: the keyword that
// opens it in *MESH, its records' keyword, the keyword of its count in *MESH,
// its name in warnings; list_of<its SceneObject member, its line parser, its
// token reader>; for the faces, the keywords on a face and its labels.
constexpr MeshList kMeshLists[] = {
    {"*MESH_VERTEX_LIST", "*MESH_VERTEX", "*MESH_NUMVERTEX", "vertex list",
     list_of<&SceneObject::vertices, vertex_line, read_vertex>()},
    {"*MESH_FACE_LIST", "*MESH_FACE", "*MESH_NUMFACES", "face list",
     list_of<&SceneObject::faces, face_line, read_face>(), kFaceWords, face_label},
    {"*MESH_TVERTLIST", "*MESH_TVERT", "*MESH_NUMTVERTEX", "texture vertex list",
     list_of<&SceneObject::tvertices, tvert_line, read_tvert>()},
    {"*MESH_TFACELIST", "*MESH_TFACE", "*MESH_NUMTVFACES", "texture face list",
     list_of<&SceneObject::tfaces, corners_line, read_corners>()},
    {"*MESH_CVERTLIST", "*MESH_VERTCOL", "*MESH_NUMCVERTEX", "colour vertex list",
     list_of<&SceneObject::cvertices, colour_line, read_colour>()},
    {"*MESH_CFACELIST", "*MESH_CFACE", "*MESH_NUMCVFACES", "colour face list",
     list_of<&SceneObject::cfaces, corners_line, read_corners>()},
    // No count: the faces' say how many. Resolved per corner in finish_object.
    {"*MESH_NORMALS", "*MESH_FACENORMAL", nullptr, "normal list",
     list_of<&SceneObject::normals, normal_line, read_face_normal, false>(), kNormalWords},
};
static_assert(std::size(kMeshLists) == kMeshListCount && kMeshLists[kMeshListCount - 1].block,
              "kMeshListCount is the number of rows of kMeshLists");

// The list's plain lines from the stream, a window at a time; the token
// reader goes on from the first line that is not plain, or the closing brace.
void SceneReader::read_plain_lines(int list) {
    const MeshList& l = kMeshLists[list];
    AseStream& s = tok.stream();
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

        const std::string_view record = l.record;
        auto parse = [&l, record, limit](const char* first, const char* last, size_t, LineRecords& r) {
            return l.access.parse(record, first, last, limit, r);
        };
        const size_t taken = parse_lines(begin, end, chunks_, parse, [this, list](LineRecords& r) { take_lines(list, r); });
        s.skip(taken);
        if (begin + taken < end || brace) return;
    }
}

// A chunk's records into the object, as the token reader would have added them.
void SceneReader::take_lines(int list, LineRecords& r) {
    const MeshList& l = kMeshLists[list];
    l.access.take(object(), r);
    if (exact) {
        if (list == 3) exact->tface_lines(r.ids.size());
        if (r.loose_faces && !part_ && scene.objects.size() == 1)
            exact->decline("a face line of object 1 whose corners the exact reader reads otherwise");
    }
    std::vector<int>& ids = notes().lists[list].ids;
    ids.insert(ids.end(), r.ids.begin(), r.ids.end());
    if (!r.ids.empty()) {
        keyword_ = r.last_keyword ? r.last_keyword : l.record;
        stack_.back().record_open = true;
    }
}

}  // namespace scene_reader
