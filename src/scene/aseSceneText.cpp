// The scene reader's values: the numbers and text after a keyword, smoothing
// groups, names and paths as UTF-8.
#include "aseSceneReader.h"

namespace scene_reader {

namespace {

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

}  // namespace

// Kept when it already is UTF-8 (a UTF-16 file, decoded so, or a newer
// exporter), otherwise read as Latin-1, as older exporters write it.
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

bool SceneReader::number(float& value) {
    const std::string_view t = tok.peek();
    float v;
    if (ase_parse_float(t, v)) {
        value = v;
        tok.drop();
        return true;
    }
    if (!is_structure(t)) tok.drop();  // a malformed number, not the next keyword
    bad_value();
    return false;
}

bool SceneReader::integer(int& value, bool allow_colon) {
    std::string_view t = tok.peek();
    if (allow_colon && !t.empty() && t.back() == ':') t.remove_suffix(1);
    int v;
    if (ase_parse_int(t, v)) {
        value = v;
        tok.drop();
        return true;
    }
    if (!is_structure(t)) tok.drop();
    bad_value();
    return false;
}

void SceneReader::bad_value() {
    // At the end of the input the open blocks say enough.
    if (tok.peek().empty()) return;
    ++bad_value_count_;
    // Counted against the innermost object, node or material it is in.
    const Block& b = stack_.back();
    const auto at = bad_values_of_.emplace(std::make_pair(b.owner, b.owner_id), bad_values_.size());
    if (!at.second) {
        ++bad_values_[at.first->second].count;
        return;
    }
    BadValues v;
    v.owner = b.owner;
    v.id = b.owner_id;
    v.count = 1;
    v.first_after = keyword_;
    bad_values_.push_back(std::move(v));
}

void SceneReader::material_named(int serial, const std::string& name) {
    const auto at = bad_values_of_.find(std::make_pair(Owner::material, serial));
    if (at != bad_values_of_.end()) bad_values_[at->second].name = name;
}

// A quoted value; the quotes of a name with spaces fall in two tokens, and
// the whitespace between its words comes back as one space.
std::string SceneReader::text() {
    const std::string_view first = tok.peek();
    if (is_structure(first)) {
        bad_value();
        return std::string();
    }
    std::string s(first);
    tok.drop();
    if (s[0] != '"') return as_utf8(s);
    if (s.size() >= 2 && s.back() == '"') return as_utf8(s.substr(1, s.size() - 2));
    std::string out = s.substr(1);
    while (true) {
        const std::string_view t = tok.peek();
        // An unclosed quote ends before the next keyword rather than eat it.
        if (t.empty() || t[0] == '*') break;
        if (!out.empty()) out += ' ';
        out.append(t);
        tok.drop();
        if (out.back() == '"') {
            out.pop_back();
            break;
        }
    }
    return as_utf8(out);
}

// "*MESH_SMOOTHING 1,2,5", or "1, 2", or nothing at all before the next keyword.
void SceneReader::smoothing(unsigned& mask) {
    while (is_smoothing_value(tok.peek())) {
        add_smoothing_groups(tok.peek(), mask);
        tok.drop();
    }
}

}  // namespace scene_reader
