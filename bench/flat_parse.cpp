// One-pass parse of an ASE file into flat arrays: block reads into a reused
// buffer, a cursor over whitespace-separated tokens, std::from_chars.
#include "flat_parse.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

enum class Record { none, vertex, face_index, corner, tvert, tface };

struct Parser {
    FlatMesh& mesh;
    Record record = Record::none;
    int pending = 0;  // numbers still owed to the current record
    int field = 0;    // position of the next number in the record

    template <typename T>
    static T number(std::string_view t) {
        T value{};
        std::from_chars(t.data(), t.data() + t.size(), value);
        return value;
    }

    void token(std::string_view t) {
        if (pending > 0) {
            --pending;
            const int at = field++;
            switch (record) {
                case Record::vertex:  // index x y z
                    if (at == 0) number<int>(t); else mesh.positions.push_back(number<float>(t));
                    break;
                case Record::face_index:  // "12:" stops the conversion at the colon
                    number<int>(t);
                    break;
                case Record::corner:
                    mesh.faces.push_back(number<int>(t));
                    break;
                case Record::tvert:  // index u v w
                    if (at == 0) number<int>(t);
                    else if (at == 3) number<float>(t);
                    else mesh.tex.push_back(number<float>(t));
                    break;
                case Record::tface:  // index a b c
                    if (at == 0) number<int>(t); else mesh.tfaces.push_back(number<int>(t));
                    break;
                case Record::none:
                    break;
            }
            return;
        }
        field = 0;
        if (t == "A:" || t == "B:" || t == "C:") {
            record = Record::corner, pending = 1;
        } else if (t.size() > 5 && t[0] == '*') {
            if (t == "*MESH_VERTEX") record = Record::vertex, pending = 4;
            else if (t == "*MESH_FACE") record = Record::face_index, pending = 1;
            else if (t == "*MESH_TVERT") record = Record::tvert, pending = 4;
            else if (t == "*MESH_TFACE") record = Record::tface, pending = 4;
        }
    }
};

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

FlatMesh flat_parse(const std::string& path) {
    FlatMesh mesh;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return mesh;
    mesh.opened = true;
    Parser parser{mesh};

    // A token cut by the end of a block moves to the front of the buffer and
    // the next block is read behind it; no token comes near the block size.
    const size_t kBlock = 1 << 20;
    std::vector<char> buffer(kBlock);
    size_t carried = 0;
    while (true) {
        const size_t got = std::fread(buffer.data() + carried, 1, kBlock - carried, f);
        mesh.bytes += static_cast<long long>(got);
        const bool last = got == 0;
        const char* p = buffer.data();
        const char* end = p + carried + got;
        while (true) {
            while (p < end && is_space(*p)) ++p;
            const char* start = p;
            while (p < end && !is_space(*p)) ++p;
            if (p == end && !last) {  // maybe cut: keep it for the next block
                carried = static_cast<size_t>(end - start);
                std::memmove(buffer.data(), start, carried);
                break;
            }
            if (start == p) {
                carried = 0;
                break;
            }
            parser.token(std::string_view(start, static_cast<size_t>(p - start)));
        }
        if (last) break;
        if (carried == kBlock) carried = 0;  // one 1 MB token: not ASE, drop it
    }
    std::fclose(f);
    return mesh;
}
