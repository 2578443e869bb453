// The ASE reader: a mesh that fills itself from an ASE text file by scanning
// its whitespace-separated tokens.
#include "aseObject.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sys/stat.h>
#include <vector>

#include "lineCursor.h"
#include "numbers.h"
#include "parallel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

aseObject::aseObject(const char* path) : aseObject(path, aseOnMismatch::exit_process) {}

aseObject::aseObject(const char* path, aseOnMismatch on_mismatch)
    : num_objects(0),
      num_vertex(0),
      num_faces(0),
      num_tvertex(0),
      num_tfaces(0),
      material_ref(0),
      file_bytes(0),
      on_mismatch(on_mismatch) {
    std::cout << "*** Init mesh from ASE file " << path << "\n";
    file.open(path, std::ios::in);
    if (!file.is_open()) {
        std::cout << "!!! Erreur \xE0 l'ouverture du fichier " << path << "\n";
    }
    num_objects = 0;
    num_materials = 0;
    num_vertex = 0;
    num_faces = 0;
    num_tvertex = 0;
    num_tfaces = 0;

    struct stat st;
    if (stat(path, &st) == 0 && S_ISREG(st.st_mode)) file_bytes = st.st_size;

    fgetNumObjects();
    fgetNumMaterials();
    readMaterial(1);
    readObject(1);
    // A load stopped on a count ends here, as the viewer's run ends there.
    if (stop.block == aseStop::none) compute_normals();
}

aseObject::~aseObject() { file.close(); }

aseCounts aseObject::counts() const {
    aseCounts c;
    c.objects = num_objects;
    c.materials = num_materials;
    c.declared_vertices = num_vertex;
    c.declared_faces = num_faces;
    c.declared_tvertices = num_tvertex;
    c.declared_tfaces = num_tfaces;
    c.vertices = next_vertex;
    c.faces = next_face;
    c.tvertices = next_tvertex;
    c.tfaces = next_tface;
    c.material_ref = material_ref;
    return c;
}

// ---- token scanner -------------------------------------------------------

void aseObject::rewind() {
    // A failed stream is not cleared first: it stays failed and says so.
    file.seekg(0, std::ios::beg);
    if (file.fail()) std::cout << "!!! flux non repositionnable!\n";
}

void aseObject::clear_if_eof() {
    if (file.eof()) file.clear();
}

int aseObject::rechercher_nb_occurences(const char* keyword) {
    rewind();
    // Every token to the end of the file, as a loop of >> reads them.
    const int count = file.count_to_end(keyword);
    file.clear();
    return count;
}

void aseObject::rechercher_occurence(const char* keyword) {
    // Ends at the end of the file, or on a failed stream, when the keyword is absent.
    file.scan_to(std::string_view(keyword));
    clear_if_eof();
}

std::string aseObject::readString() {
    std::string s;
    file >> s;
    return s;
}

float aseObject::readFloat() {
    float f = 0.0f;
    file >> f;
    return f;
}

void aseObject::fgetNumObjects() {
    num_objects = rechercher_nb_occurences("*GEOMOBJECT");
    std::cout << "* " << num_objects << "objets " << "*GEOMOBJECT" << " dans le fichier\n";
}

void aseObject::fgetNumMaterials() {
    num_materials = rechercher_nb_occurences("*MATERIAL");
    std::cout << "* " << num_materials << " objets " << "*MATERIAL" << " dans le fichier\n";
}

void aseObject::moveToObject(int n) {
    rewind();
    for (int i = 0; i < n; ++i) rechercher_occurence("*GEOMOBJECT");
}

void aseObject::moveToMaterial(int n) {
    rewind();
    for (int i = 0; i < n; ++i) rechercher_occurence("*MATERIAL");
}

void aseObject::test() {}

// ---- material reader -----------------------------------------------------

namespace {
// A quoted value less its first and last byte (normally the quotes).
std::string unquote(std::string_view token) {
    return token.size() <= 2 ? std::string() : std::string(token.substr(1, token.size() - 2));
}
}  // namespace

void aseObject::readMaterial(int n) {
    std::cout << "Lecture du material " << n << "\n";
    moveToMaterial(n);

    Material m;
    const AseKeywordSet wanted = kw_bit(kw_MATERIAL_DIFFUSE) | kw_bit(kw_BITMAP) | kw_bit(kw_MATERIAL_NAME) |
                                 kw_bit(kw_UVW_U_TILING) | kw_bit(kw_UVW_V_TILING) | kw_bit(kw_MATERIAL);
    // The section ends on the next *MATERIAL token, also when it is read as a
    // quoted value, or at the end of the file.
    bool in_section = true;
    while (in_section && file.good()) {
        const int keyword = file.scan_to(wanted);
        switch (keyword) {
            case kw_MATERIAL_DIFFUSE:
                std::cout << "\tcheck " << ase_keyword_text(keyword);
                file >> m.diffuse_r >> m.diffuse_g >> m.diffuse_b;
                std::cout << ": " << m.diffuse_r << "/" << m.diffuse_g << "/" << m.diffuse_b << "\n";
                break;
            case kw_BITMAP:
            case kw_MATERIAL_NAME: {
                std::cout << "\tcheck " << ase_keyword_text(keyword);
                const std::string_view value = file.next_token();
                std::string& field = keyword == kw_BITMAP ? m.bitmap : m.name;
                field = unquote(value);
                std::cout << ": " << field << "\n";
                in_section = value != "*MATERIAL";
                break;
            }
            case kw_UVW_U_TILING:
            case kw_UVW_V_TILING: {
                std::cout << "\tcheck " << ase_keyword_text(keyword);
                float& tiling = keyword == kw_UVW_U_TILING ? m.u_tiling : m.v_tiling;
                file >> tiling;
                std::cout << ": " << tiling << "\n";
                break;
            }
            default:  // *MATERIAL, or the end of the file
                in_section = false;
        }
    }
    add_material(m);
    clear_if_eof();
}

// ---- plain lines -------------------------------------------------------------
//
// The record lists read a line at a time, in chunks on two threads, while
// the lines have the plain shape an exporter writes, each value one that the
// stream's quick path reads whole: then a line reads to the same values
// whichever way it is read, and leaves the stream in the same state. The
// first line of any other shape hands the list back to the token reads,
// which take it from there.

namespace {

// An int that >> reads whole on its quick path: an optional '-' and one to
// nine digits.
inline bool quick_int(std::string_view t, int& value) {
    const char* const e = t.data() + t.size();
    const char* stop = nullptr;
    int v = 0;
    if (!ase_quick_int(t.data(), e, stop, v) || stop != e) return false;
    value = v;
    return true;
}

// A float that >> reads whole on its quick path: fixed decimals in the pass
// that finds the token's end, any other through ase_plain_float.
inline bool quick_float(LineCursor& line, float& value) {
    if (line.quick_float(value)) return true;
    const std::string_view t = line.token();
    return !t.empty() && ase_plain_float(t.data(), t.data() + t.size(), value);
}

// The whole lines before the first that holds a closing brace (no plain
// line does), and whether there was one.
std::string_view before_brace(std::string_view lines, bool& brace) {
    brace = false;
    if (lines.empty()) return lines;
    const void* at = std::memchr(lines.data(), '}', lines.size());
    brace = at != nullptr;
    if (!brace) return lines;
    size_t n = static_cast<size_t>(static_cast<const char*>(at) - lines.data());
    while (n > 0 && lines[n - 1] != '\n') --n;
    return lines.substr(0, n);
}

// The lines of a counted list: per line its values, and where its keyword
// ends (the end of the record before it).
template <class T>
struct alignas(kCacheLine) CountedLines {
    std::vector<T> items;
    std::vector<uint32_t> keyword_end;  // from the window's first byte; 0 for its first line
    void clear() {
        items.clear();
        keyword_end.clear();
    }
};

// Up to `most` records of a counted list, read from plain lines with the
// stream standing just after a record's keyword. A record is the values of
// one line and the keyword that starts the next, which is read as a string:
// values(tokens, item) reads a line's values, all of them, and add(item)
// adds a record. Returns how many it added; the stream then stands after the
// keyword of the next record, as the token reads would leave it.
template <class T, size_t N, class Values, class Add>
int counted_lines(AseStream& file, const char (&keyword)[N], int most, Values values, Add add) {
    int done = 0;
    std::vector<CountedLines<T>> chunks;
    while (done < most) {
        const std::string_view view = file.whole_lines(parse_window_bytes());
        bool brace = false;
        const std::string_view lines = before_brace(view, brace);
        if (lines.empty()) break;
        const char* const begin = lines.data();
        auto parse = [begin, &keyword, &values](const char* first, const char* last, size_t chunk, CountedLines<T>& r) {
            r.clear();
            const char* p = first;
            // The window opens after a keyword: its first line holds values only.
            bool keyed = chunk > 0;
            while (p < last) {
                LineCursor line(p, last);
                uint32_t keyword_end = 0;
                if (keyed) {
                    if (!line.is(keyword)) break;
                    keyword_end = static_cast<uint32_t>(line.at() - begin);
                }
                keyed = true;
                T item;
                if (!values(line, item) || !line.at_line_end()) break;
                r.items.push_back(item);
                r.keyword_end.push_back(keyword_end);
                p = line.after_line();
            }
            return static_cast<size_t>(p - first);
        };
        // A line's record is whole once the next line's keyword is there:
        // each waits for it, and the stream goes to just after that keyword.
        T waiting{};
        bool have_waiting = false;
        int added = 0;
        uint32_t resume = 0;
        const size_t taken = parse_lines(begin, begin + lines.size(), chunks, parse, [&](CountedLines<T>& r) {
            for (size_t k = 0; k < r.items.size(); ++k) {
                if (have_waiting && done + added < most) {
                    add(waiting);
                    ++added;
                    resume = r.keyword_end[k];
                }
                waiting = r.items[k];
                have_waiting = true;
            }
        });
        if (added == 0) break;
        file.skip(resume);
        done += added;
        if (taken < lines.size() || brace || done == most) break;
    }
    return done;
}

// Face lines as the face block's token loop reads them: "A:", "B:" and
// "C:", in that order, each followed on the line by a quick int, and no
// other "A:", "B:" or "C:" (any other token is passed over); or a line with
// none of them. The chunk holds no "}" (the lines stop before the first).
// Only the colons are looked at, sixteen bytes at a time, as the face
// block's own scan does. Returns the bytes of the lines taken.
size_t face_lines(const char* first, const char* last, std::vector<Face>& faces) {
    const char* line = first;
    const char* p = first;
    int seen = 0;  // corners read on this line
    Face face{0, 0, 0};
    int* const corner[3] = {&face.a, &face.b, &face.c};
    while (p < last) {
#if defined(__SSE2__)
        // To the next line end or whole corner label, sixteen bytes at a
        // time: the other colons of a face line ("0:", "AB:") need no stop.
        // Where the bytes around a block are not all in the chunk, a byte
        // at a time below.
        while (p - first >= 2 && p + 17 <= last) {
            auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
            auto space = [](__m128i b) {
                const __m128i t = _mm_sub_epi8(b, _mm_set1_epi8('\t'));
                return _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(' ')),
                                    _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(4)), t));
            };
            const __m128i block = load(p);
            const __m128i label = _mm_sub_epi8(load(p - 1), _mm_set1_epi8('A'));
            const __m128i whole = _mm_and_si128(
                _mm_and_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(':')),
                              _mm_cmpeq_epi8(_mm_min_epu8(label, _mm_set1_epi8(2)), label)),
                _mm_and_si128(space(load(p - 2)), space(load(p + 1))));
            const int hits = _mm_movemask_epi8(_mm_or_si128(whole, _mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
            if (hits != 0) {
                p += __builtin_ctz(static_cast<unsigned>(hits));
                break;
            }
            p += 16;
        }
        if (p >= last) break;
#endif
        const char c = *p;
        if (c == '\n') {
            if (seen == 3) faces.push_back(face);
            else if (seen != 0) return static_cast<size_t>(line - first);
            seen = 0;
            line = ++p;
            continue;
        }
        if (c != ':') {
            ++p;
            continue;
        }
        // A corner label is a whole token: "A:" with whitespace (or the
        // chunk's start, which follows a token's end) before it, and after.
        const char label = p > first ? p[-1] : 0;
        const bool whole = label >= 'A' && label <= 'C' && (p - 1 == first || ase_is_space(p[-2])) && p + 1 < last &&
                           ase_is_space(p[1]);
        ++p;
        if (!whole) continue;
        if (label - 'A' != seen) return static_cast<size_t>(line - first);
        while (p < last && *p != '\n' && ase_is_space(*p)) ++p;
        const char* t = p;
        while (p < last && !ase_is_space(*p)) ++p;
        if (!quick_int(std::string_view(t, static_cast<size_t>(p - t)), *corner[seen])) return static_cast<size_t>(line - first);
        ++seen;
    }
    return static_cast<size_t>(line - first);
}

struct alignas(kCacheLine) FaceLines {
    std::vector<Face> faces;
    void clear() { faces.clear(); }
};

}  // namespace

// ---- geometry reader -----------------------------------------------------

void aseObject::readObject(int n) {
    std::cout << "\nLecture de l'objet " << n << "\n";
    moveToObject(n);

    const AseKeywordSet counts = kw_bit(kw_MESH_NUMVERTEX) | kw_bit(kw_MESH_NUMFACES) |
                                 kw_bit(kw_MESH_NUMTVERTEX) | kw_bit(kw_GEOMOBJECT);
    bool in_object = true;
    while (in_object && file.good()) {
        switch (file.scan_to(counts)) {
            case kw_MESH_NUMVERTEX: file >> num_vertex; break;
            case kw_MESH_NUMFACES: file >> num_faces; break;
            case kw_MESH_NUMTVERTEX: file >> num_tvertex; break;
            default: in_object = false;  // the next object, or the end of the file
        }
    }
    clear_if_eof();

    // Counted over the whole file, every object's texture faces included.
    num_tfaces = rechercher_nb_occurences("*MESH_TFACE");

    std::cout << "\tNombre de Vertices: " << num_vertex << "\n";
    std::cout << "\tNombre de Faces: " << num_faces << "\n";
    std::cout << "\tNombre de TVertices: " << num_tvertex << "\n";
    std::cout << "\tNombre de TFaces: " << num_tfaces << "\n";
    clear_if_eof();

    readData("*MATERIAL_REF", n);
    readData("*MESH_VERTEX", n);
    readData("*MESH_FACE", n);
    readData("*MESH_TVERT", n);
    readData("*MESH_TFACE", n);
}

void aseObject::readData(const std::string& key, int n) {
    if (stop.block != aseStop::none) return;  // a stopped load reads no further
    moveToObject(n);
    const int keyword = ase_keyword(key);
    if (keyword < 0 || keyword == kw_GEOMOBJECT) {
        // Not one of the reader's keys: find it, or the next object, and do nothing.
        while (file.good()) {
            const std::string_view token = file.next_token();
            if (token == "*GEOMOBJECT" || (!file.fail() && token == key)) return;
        }
        clear_if_eof();
        return;
    }
    if (!file.good()) {
        clear_if_eof();
        return;
    }
    const int found = file.scan_to(kw_bit(keyword) | kw_bit(kw_GEOMOBJECT));
    if (found == kw_GEOMOBJECT) return;
    if (found < 0) {
        clear_if_eof();
        return;
    }
    switch (keyword) {
        case kw_MATERIAL_REF:
            file >> material_ref;
            std::cout << "\tMaterial ref: " << material_ref << "\n";
            break;
        case kw_MESH_VERTEX: readVertices(); break;
        case kw_MESH_FACE: readFaces(); break;
        case kw_MESH_TVERT: readTVertices(); break;
        case kw_MESH_TFACE: readTFaces(); break;
        default: break;
    }
}

// A declared count beyond the file's size in bytes cannot be backed by records:
// reading it would only pad the table with zeros until memory runs out.
bool aseObject::plausible_count(int declared) const { return declared <= file_bytes; }

void aseObject::count_mismatch(aseStop::Block block, int declared, int found) {
    std::cout << "!!! Erreur dans le fichier\n";
    if (on_mismatch == aseOnMismatch::exit_process) std::exit(1);
    stop = aseStop{block, declared, found};
}

template <class ReadLines, class ReadRecord>
void aseObject::read_counted(aseStop::Block block, int declared, ReadLines read_lines, ReadRecord read_record,
                             int (Object::*table_size)(), const char* added) {
    const bool plausible = plausible_count(declared);
    const int records = plausible ? declared : 0;
    // Plain lines first, the last record always by the token reads (it ends
    // on whatever follows the list).
    int i = records > 1 && line_parsing() ? read_lines(records - 1) : 0;
    // Records are read and added whatever the reads give: a failed stream
    // stores zeros for each record left.
    for (; i < records; ++i) read_record();
    std::cout << "\tAdded " << (this->*table_size)() << added;
    if (!plausible || (this->*table_size)() != declared) count_mismatch(block, declared, (this->*table_size)());
    clear_if_eof();
}

void aseObject::readVertices() {
    if (num_vertex > 0 && plausible_count(num_vertex)) vertices.reserve(vertices.size() + num_vertex);
    read_counted(
        aseStop::vertices, num_vertex,
        [this](int most) {
            return counted_lines<Vertex>(
                file, "*MESH_VERTEX", most,
                [](LineCursor& line, Vertex& v) {
                    int index;
                    return line.quick_int(index) && quick_float(line, v.x) && quick_float(line, v.y) &&
                           quick_float(line, v.z);
                },
                [this](const Vertex& v) { add_vertex(v.x, v.z, -v.y); });
        },
        [this] {
            int index = 0;
            float x = 0.0f, y = 0.0f, z = 0.0f;
            file >> index >> x >> y >> z;
            file.next_token();
            add_vertex(x, z, -y);
        },
        &Object::get_nb_vertices, " Vertices\n");
}

void aseObject::readFaces() {
    // Room for the declared faces, when the file is large enough to hold them
    // (a face line takes at least four bytes).
    if (num_faces > 0 && num_faces <= file_bytes / 4) faces.reserve(faces.size() + num_faces);
    int a = 0, b = 0, c = 0;
    if (line_parsing()) read_face_lines(a, b, c);
    while (true) {
        // Only "}", "A:", "B:" and "C:" matter here: the rest may be passed over.
        const std::string_view token = file.next_face_token();
        if (token.size() == 1 && token[0] == '}') break;
        if (token.size() == 2 && token[1] == ':') {
            if (token[0] == 'A') {
                file >> a;
            } else if (token[0] == 'B') {
                file >> b;
            } else if (token[0] == 'C') {
                file >> c;
                add_face(a, b, c);
            }
        }
        // A block cut by the end of the file, or a failed read, ends it too.
        if (!file.good()) break;
    }
    std::cout << "\tAdded " << get_nb_faces() << " Nb Faces\n";
    if (get_nb_faces() != num_faces) count_mismatch(aseStop::faces, num_faces, get_nb_faces());
    clear_if_eof();
}

// The face block's plain lines, each face added; a, b and c are left as the
// last face's, as the token loop would leave them.
void aseObject::read_face_lines(int& a, int& b, int& c) {
    std::vector<FaceLines> chunks;
    while (true) {
        const std::string_view view = file.whole_lines(parse_window_bytes());
        bool brace = false;
        const std::string_view lines = before_brace(view, brace);
        if (lines.empty()) return;
        auto parse = [](const char* first, const char* last, size_t, FaceLines& r) {
            r.clear();
            return face_lines(first, last, r.faces);
        };
        const size_t taken = parse_lines(lines.data(), lines.data() + lines.size(), chunks, parse, [&](FaceLines& r) {
            for (const Face& f : r.faces) {
                add_face(f.a, f.b, f.c);
                a = f.a, b = f.b, c = f.c;
            }
        });
        file.skip(taken);
        if (taken < lines.size() || brace) return;
    }
}

void aseObject::readTVertices() {
    if (!get_has_texture()) toggleTexture();
    const Material m = get_material(material_ref);
    if (num_tvertex > 0 && plausible_count(num_tvertex)) tvertices.reserve(tvertices.size() + num_tvertex);
    read_counted(
        aseStop::tvertices, num_tvertex,
        [this, &m](int most) {
            return counted_lines<TVertex>(
                file, "*MESH_TVERT", most,
                [](LineCursor& line, TVertex& t) {
                    // The w is read as a string, whatever it is.
                    int index;
                    return line.quick_int(index) && quick_float(line, t.u) && quick_float(line, t.v) &&
                           !line.token().empty();
                },
                [this, &m](const TVertex& t) { add_tvertex(t.u * m.u_tiling, t.v * m.v_tiling); });
        },
        [this, &m] {
            int index = 0;
            float u = 0.0f, v = 0.0f;
            file >> index >> u >> v;
            file.next_token();
            file.next_token();
            add_tvertex(u * m.u_tiling, v * m.v_tiling);
        },
        &Object::get_nb_tvertices, " TVertices\n");
}

void aseObject::readTFaces() {
    if (num_tfaces > 0 && plausible_count(num_tfaces)) tfaces.reserve(tfaces.size() + num_tfaces);
    read_counted(
        aseStop::tfaces, num_tfaces,
        [this](int most) {
            return counted_lines<TFace>(
                file, "*MESH_TFACE", most,
                [](LineCursor& line, TFace& t) {
                    int index;
                    return line.quick_int(index) && line.quick_int(t.a) && line.quick_int(t.b) && line.quick_int(t.c);
                },
                [this](const TFace& t) { add_tface(t.a, t.b, t.c); });
        },
        [this] {
            int index = 0, a = 0, b = 0, c = 0;
            file >> index >> a >> b >> c;
            file.next_token();
            add_tface(a, b, c);
        },
        &Object::get_nb_tfaces, " TFace\n");
}
