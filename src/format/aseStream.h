// The ASE reader's input: a file read in pieces through one reused buffer, with
// the extraction semantics of std::ifstream (>> into a string, an int, a float;
// good/eof/fail; rewinding) and an index of where each keyword token stands.
//
// The reader was written against an ifstream, and what it stores for a
// malformed file follows from the stream's rules (which read fails, what a
// failed read stores, where the position is left). This class keeps those rules
// to the byte while making the well-formed case cheap: tokens are views into the
// buffer, plain numbers go through std::from_chars, and a scan for a keyword
// jumps through the index instead of reading every token on the way.
#ifndef ASESTREAM_H
#define ASESTREAM_H

#include <cstddef>
#include <cstdint>
#include <ios>
#include <string>
#include <string_view>
#include <vector>

// The keywords whose token positions are indexed when the file is opened.
enum AseKeyword {
    kw_GEOMOBJECT,
    kw_MATERIAL,
    kw_MATERIAL_NAME,
    kw_MATERIAL_DIFFUSE,
    kw_BITMAP,
    kw_UVW_U_TILING,
    kw_UVW_V_TILING,
    kw_MESH_NUMVERTEX,
    kw_MESH_NUMFACES,
    kw_MESH_NUMTVERTEX,
    kw_MATERIAL_REF,
    kw_MESH_VERTEX,
    kw_MESH_FACE,
    kw_MESH_TVERT,
    kw_MESH_TFACE,
    kw_count
};

// The bytes that separate tokens: space, \t, \n, \v, \f, \r.
inline bool ase_is_space(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') <= 4; }

// A whole token [p, e) that from_chars takes as a float, read to the float the
// stream's >> gives for it; false for anything else (a '+', "inf", "nan", a
// token only partly a number, out of range).
bool ase_plain_float(const char* p, const char* e, float& value);

// The quick path of ase_plain_float. Exporters write fixed decimals
// ("-12.3456"): with a mantissa below 2^24 and at most ten decimals, both it
// and the power of ten are exact floats, so one division rounds once, to the
// float strtof would give. Reads an optional '-', digits and one point from
// p, stopping before e at the first byte that is none of them; true, with
// the value and that byte in stop, when they make such a number.
extern const float ase_pow10[11];
inline bool ase_fixed_decimal(const char* p, const char* e, const char*& stop, float& value) {
    const bool negative = p < e && *p == '-';
    const char* const first = p + negative;
    const char* q = first;
    uint32_t m = 0;
    int decimals = -1;
    for (; q < e; ++q) {
        const unsigned d = static_cast<unsigned>(*q - '0');
        if (d < 10) {
            m = m * 10 + d;
            if (decimals >= 0) ++decimals;
            if (m >= (1u << 24) || decimals > 10) return false;
        } else if (*q == '.' && decimals < 0) {
            decimals = 0;
        } else {
            break;
        }
    }
    // At least one digit.
    if (q - first <= (decimals >= 0 ? 1 : 0)) return false;
    stop = q;
    const float f = static_cast<float>(m) / ase_pow10[decimals < 0 ? 0 : decimals];
    value = negative ? -f : f;
    return true;
}

// The keyword a token is, or -1.
int ase_keyword(std::string_view token);
// The text of a keyword, e.g. "*GEOMOBJECT".
const char* ase_keyword_text(int keyword);

// Off (the default): a stream reads its file through its buffer, so that a
// large file is never held whole. On: a regular file opened from then on is
// mapped and read in place, with no copy; for a program that reads one file
// with both readers at once, which then share the page cache's copy. The
// file must not shrink while it is read. Set before an open.
void set_mapped_reads(bool on);
bool mapped_reads();

// A set of keywords, as bits 1 << keyword.
using AseKeywordSet = unsigned;
constexpr AseKeywordSet kw_bit(int keyword) { return 1u << keyword; }

class AseStream {
public:
    // The buffer holds up to buffer_bytes (at least 64) of the file, less for a
    // smaller file, and grows beyond that only for a token longer than it.
    // Without the index, scans read every token.
    explicit AseStream(size_t buffer_bytes = size_t(1) << 20, bool index = true);
    ~AseStream();
    AseStream(const AseStream&) = delete;
    AseStream& operator=(const AseStream&) = delete;

    // As std::ifstream: a failed open leaves the stream failed. Anything but a
    // regular file (a directory, a FIFO, a device) fails to open, as a missing
    // file does.
    void open(const char* path, std::ios_base::openmode mode = std::ios_base::in);
    void open(const std::string& path, std::ios_base::openmode mode = std::ios_base::in) { open(path.c_str(), mode); }
    bool is_open() const { return fd_ >= 0; }
    // The file was UTF-16, decoded when opened.
    bool decoded_utf16() const { return from_memory_; }
    void close();
    // How a UTF-16 file's text comes out: Latin-1 with '?' for what it cannot
    // hold (the default, as the exact reader reads), or UTF-8. Set before open.
    void set_utf16_as_utf8(bool utf8) { utf8_ = utf8; }

    bool good() const { return state_ == 0; }
    bool eof() const { return (state_ & eofbit) != 0; }
    bool fail() const { return (state_ & (failbit | badbit)) != 0; }
    explicit operator bool() const { return !fail(); }
    bool operator!() const { return fail(); }
    void clear() { state_ = 0; }

    // Only absolute positions from the beginning are supported; clears eof
    // first, fails (and stays failed) like istream::seekg.
    AseStream& seekg(std::streamoff offset, std::ios_base::seekdir dir);

    AseStream& operator>>(std::string& token);
    // A plain number whose token is already in the buffer takes the inline path;
    // everything else goes through the general one.
    AseStream& operator>>(int& value) {
        const char *p, *e;
        if (buffered_token(p, e)) {
            const char* q = p + (*p == '-');
            int r = 0;
            // Up to nine digits cannot leave the int range.
            if (e > q && e - q <= 9) {
                for (; q < e && static_cast<unsigned>(*q - '0') < 10u; ++q) r = r * 10 + (*q - '0');
                if (q == e) {
                    value = *p == '-' ? -r : r;
                    consume(e);
                    return *this;
                }
            }
        }
        return read_int(value);
    }
    AseStream& operator>>(float& value) {
        const char *p, *e;
        if (buffered_token(p, e) && ase_plain_float(p, e, value)) {
            consume(e);
            return *this;
        }
        return read_float(value);
    }

    // One token as >> into a string would read it, as a view valid until the
    // next operation; empty when the read fails.
    std::string_view next_token() {
        const char *p, *e;
        if (buffered_token(p, e)) {
            consume(e);
            return std::string_view(p, static_cast<size_t>(e - p));
        }
        return read_token();
    }

    // For the face block: the next token as next_token() reads it, except that
    // tokens other than "}", "A:", "B:" and "C:" may be passed over unseen
    // where reading them could not change the stream's state.
    std::string_view next_face_token();

    // Reads tokens, as a loop of >> would while the stream is good, until one of
    // the keywords in `wanted` has been read; returns it, or -1 when the input
    // ended first (the stream is then at its end with eof set). Jumps through
    // the index where the stream is good and the file was indexed.
    int scan_to(AseKeywordSet wanted);

    // Reads every token to the end, as a loop of >> would while the stream is
    // good, and returns how many equal `token`.
    int count_to_end(std::string_view token);

    // Reads tokens until one equal to `token` has been read; false when the
    // input ended first.
    bool scan_to(std::string_view token);

    // Size of the file in bytes, or -1 when it is not a regular file.
    long long size() const { return regular_ ? static_cast<long long>(size_) : -1; }

    // For a reader's line parsers: the whole lines from the cursor on (the
    // first one may be the rest of a line), as a view valid until the next
    // operation. What the buffer holds when that is at least half of `want`
    // bytes; else it reads up to `want` bytes first, where the file has them.
    // Empty when the stream is not good, stands inside a token, or has no
    // line end left.
    std::string_view whole_lines(size_t want);
    // Passes over the first `bytes` of what whole_lines gave, as reading their
    // tokens would; they must end at the end of a token or at whitespace.
    void skip(size_t bytes) {
        cur_ += bytes;
        mid_token_ = false;
    }

private:
    enum : unsigned { eofbit = 1, failbit = 2, badbit = 4 };

    // On a good stream, the next token when it and the whitespace after it are
    // already in the buffer: then reading it cannot meet the end of the file.
    bool buffered_token(const char*& p, const char*& e) const {
        if (state_ != 0) return false;
        const char* q = data_ + cur_;
        const char* const limit = data_ + end_;
        while (q < limit && ase_is_space(*q)) ++q;
        const char* t = q;
        while (t < limit && !ase_is_space(*t)) ++t;
        if (t == limit) return false;
        p = q;
        e = t;
        return true;
    }
    void consume(const char* token_end) {
        cur_ = static_cast<size_t>(token_end - data_);
        mid_token_ = false;
    }
    std::string_view read_token();
    AseStream& read_int(int& value);
    AseStream& read_float(float& value);

    // Skips whitespace from the cursor; false when the input has no more bytes.
    bool skip_ws();
    // With the cursor on a token byte: loads the rest of the token into the
    // buffer and returns the buffer index just past it.
    size_t token_end();
    // Moves the unread bytes from `keep` on to the front and reads more;
    // false when no byte could be added.
    bool fill(size_t keep);
    // The buffer holds nothing more and the file has nothing more.
    bool at_end(size_t index) const { return index == end_ && source_done_; }
    void read_error() { state_ |= badbit; source_done_ = true; }

    // Places the cursor at a byte offset of the file.
    void move_to(uint64_t offset);
    uint64_t offset() const { return window_ + cur_; }
    // The reads of every remaining token, done without looking at them.
    void skip_to_end();
    bool indexed() const { return index_ready_; }
    void build_index();
    void index_tokens(const char* buf, size_t settled, size_t have, bool done, uint64_t base, bool before_ws);
    void decode_utf16(bool little_endian);
    // Reads at a file offset (sequentially, for a stream that cannot seek).
    long read_at(char* dst, size_t n, uint64_t offset);

    int fd_ = -1;
    bool regular_ = false;
    uint64_t size_ = 0;
    unsigned state_ = 0;

    size_t buffer_bytes_;
    bool want_index_;
    std::vector<char> buf_;
    // The bytes read from: buf_'s, or the whole mapped file.
    const char* data_ = nullptr;
    uint64_t window_ = 0;  // file offset of data_[0]
    size_t cur_ = 0;       // cursor in data_
    size_t end_ = 0;       // bytes held in data_
    bool source_done_ = false;
    // The cursor stands inside a token: a number read stopped before its end.
    bool mid_token_ = false;

    // Token start offsets of each keyword, ascending.
    bool index_ready_ = false;
    std::vector<uint32_t> index_[kw_count];
    bool last_byte_ws_ = true;  // the file ends in whitespace (or is empty)

    // A mapped file: data_ is all of it, and source_done_ stays set.
    char* map_ = nullptr;
    size_t map_bytes_ = 0;
    bool map_file();
    void unmap();
    void grow(size_t bytes) {
        buf_.resize(bytes);
        data_ = buf_.data();
    }

    // A UTF-16 file, decoded to Latin-1 (or UTF-8) when opened.
    bool utf8_ = false;
    bool from_memory_ = false;
    std::vector<char> decoded_;
};

#endif
