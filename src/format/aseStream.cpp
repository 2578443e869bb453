// The ASE reader's input stream: buffered reads, ifstream extraction rules, and
// the keyword index.
#include "aseStream.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::string_view kKeywordText[kw_count] = {
    "*GEOMOBJECT",     "*MATERIAL",      "*MATERIAL_NAME",  "*MATERIAL_DIFFUSE", "*BITMAP",
    "*UVW_U_TILING",   "*UVW_V_TILING",  "*MESH_NUMVERTEX", "*MESH_NUMFACES",    "*MESH_NUMTVERTEX",
    "*MATERIAL_REF",   "*MESH_VERTEX",   "*MESH_FACE",      "*MESH_TVERT",       "*MESH_TFACE",
};
// The longest keyword: a token longer than this is none.
const size_t kLongestKeyword = 17;

inline bool is_ws(char c) { return ase_is_space(c); }
inline bool is_digit(char c) { return static_cast<unsigned>(c - '0') < 10u; }

bool g_mapped_reads = false;

// The file mapped last, while a stream reads it: aseinfo's two readers open
// the same file at once, and the second shares the first's mapping rather
// than set up every page of the file again.
struct SharedMap {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime = {};
    char* data = nullptr;
    int users = 0;
};
std::mutex g_shared_lock;
SharedMap g_shared;

bool same_file(const SharedMap& m, const struct stat& st) {
    return m.users > 0 && m.dev == st.st_dev && m.ino == st.st_ino && m.size == st.st_size &&
           m.mtime.tv_sec == st.st_mtim.tv_sec && m.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

#if defined(__SSE2__)
// Of the 64 bytes at p: which are '*', and which are whitespace.
inline void masks64(const char* p, uint64_t& stars, uint64_t& spaces) {
    const __m128i star = _mm_set1_epi8('*'), space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t'), four = _mm_set1_epi8(4);
    stars = spaces = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        // \t, \n, \v, \f and \r are 0 to 4 above a tab.
        const __m128i t = _mm_sub_epi8(b, tab);
        const __m128i ws = _mm_or_si128(_mm_cmpeq_epi8(b, space), _mm_cmpeq_epi8(_mm_min_epu8(t, four), t));
        stars |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, star)))) << (16 * k);
        spaces |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(ws))) << (16 * k);
    }
}
#endif

}  // namespace

void set_mapped_reads(bool on) { g_mapped_reads = on; }
bool mapped_reads() { return g_mapped_reads; }

int ase_keyword(std::string_view token) {
    // Called for every '*' token of a file: compare by length first, then with
    // fixed-size compares the compiler turns into a few loads.
    const char* t = token.data();
    auto is = [t](const char* text, size_t n) { return std::memcmp(t, text, n) == 0; };
    if (token.empty() || t[0] != '*') return -1;
    switch (token.size()) {
        case 7: return is("*BITMAP", 7) ? kw_BITMAP : -1;
        case 9: return is("*MATERIAL", 9) ? kw_MATERIAL : -1;
        case 10: return is("*MESH_FACE", 10) ? kw_MESH_FACE : -1;
        case 11:
            if (is("*MESH_TFACE", 11)) return kw_MESH_TFACE;
            if (is("*MESH_TVERT", 11)) return kw_MESH_TVERT;
            return is("*GEOMOBJECT", 11) ? kw_GEOMOBJECT : -1;
        case 12: return is("*MESH_VERTEX", 12) ? kw_MESH_VERTEX : -1;
        case 13:
            if (is("*MATERIAL_REF", 13)) return kw_MATERIAL_REF;
            if (is("*UVW_U_TILING", 13)) return kw_UVW_U_TILING;
            return is("*UVW_V_TILING", 13) ? kw_UVW_V_TILING : -1;
        case 14:
            if (is("*MATERIAL_NAME", 14)) return kw_MATERIAL_NAME;
            return is("*MESH_NUMFACES", 14) ? kw_MESH_NUMFACES : -1;
        case 15: return is("*MESH_NUMVERTEX", 15) ? kw_MESH_NUMVERTEX : -1;
        case 16: return is("*MESH_NUMTVERTEX", 16) ? kw_MESH_NUMTVERTEX : -1;
        case 17: return is("*MATERIAL_DIFFUSE", 17) ? kw_MATERIAL_DIFFUSE : -1;
        default: return -1;
    }
}

const char* ase_keyword_text(int keyword) { return kKeywordText[keyword].data(); }

AseStream::AseStream(size_t buffer_bytes, bool index)
    : buffer_bytes_(std::max<size_t>(buffer_bytes, 64)), want_index_(index) {}

AseStream::~AseStream() {
    unmap();
    if (fd_ >= 0) ::close(fd_);
}

void AseStream::open(const char* path, std::ios_base::openmode) {
    if (fd_ >= 0) {
        state_ |= failbit;
        return;
    }
    // Only a regular file opens: the reader rewinds it again and again, which a
    // FIFO or a device cannot do (and /dev/zero never ends). O_NONBLOCK keeps a
    // FIFO with no writer from blocking the open itself.
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    if (fd_ >= 0 && (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) {
        state_ |= failbit;
        return;
    }
    state_ = 0;
    regular_ = true;
    size_ = static_cast<uint64_t>(st.st_size);
    window_ = 0;
    cur_ = end_ = 0;
    source_done_ = false;
    mid_token_ = false;
    decoded_.clear();
    from_memory_ = false;

    // The buffer fits the file: all of a small one, with a byte over to meet
    // its end in the same read, up to the configured size (an open of a 200-byte
    // file need not clear a megabyte). A later open of a bigger file grows it.
    const size_t fit = std::max<size_t>(64, static_cast<size_t>(std::min<uint64_t>(size_ + 1, buffer_bytes_)));
    if (buf_.size() < fit) buf_.resize(fit);
    data_ = buf_.data();
    // The first two bytes tell UTF-16 from 8-bit text. Kept in the buffer, so a
    // pipe loses nothing by the look.
    while (end_ < 2 && fill(0)) {
    }
    const unsigned char b0 = end_ > 0 ? static_cast<unsigned char>(buf_[0]) : 0;
    const unsigned char b1 = end_ > 1 ? static_cast<unsigned char>(buf_[1]) : 0;
    if (state_ & badbit) {
        // A read error (an I/O fault): the reads that the stream makes will
        // meet it again, where ifstream would.
        state_ = 0;
        source_done_ = false;
        cur_ = end_ = 0;
    } else if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
        decode_utf16(b0 == 0xFF);
    } else if (regular_) {
        // Read again by offset from now on; the index pass uses the buffer.
        cur_ = end_ = 0;
        source_done_ = false;
        if (g_mapped_reads) map_file();
    }
    // Offsets are kept in 32 bits; a larger file is read without the index.
    if (want_index_ && regular_ && size_ <= UINT32_MAX) build_index();
}

// The whole file as Latin-1 text (a character beyond it becomes '?') or as
// UTF-8; the byte-order mark goes. The reads then come from memory.
void AseStream::decode_utf16(bool little_endian) {
    std::vector<char> raw(buf_.begin() + 2, buf_.begin() + static_cast<std::ptrdiff_t>(end_));
    for (;;) {
        char chunk[65536];
        const ssize_t n = regular_ ? pread(fd_, chunk, sizeof chunk, static_cast<off_t>(raw.size() + 2))
                                   : read(fd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        raw.insert(raw.end(), chunk, chunk + n);
    }
    decoded_.clear();
    decoded_.reserve(raw.size() / 2);
    auto unit_at = [&raw, little_endian](size_t i) {
        const unsigned lo = static_cast<unsigned char>(raw[i]), hi = static_cast<unsigned char>(raw[i + 1]);
        return little_endian ? (hi << 8 | lo) : (lo << 8 | hi);
    };
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
        unsigned unit = unit_at(i);
        if (!utf8_) {
            if (unit >= 0xDC00 && unit <= 0xDFFF) continue;  // the second half of a pair: its '?' is out
            decoded_.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < raw.size()) {
            const unsigned low = unit_at(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;  // half a pair alone
        if (unit < 0x80) {
            decoded_.push_back(static_cast<char>(unit));
        } else if (unit < 0x800) {
            decoded_.push_back(static_cast<char>(0xC0 | unit >> 6));
            decoded_.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        } else if (unit < 0x10000) {
            decoded_.push_back(static_cast<char>(0xE0 | unit >> 12));
            decoded_.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
            decoded_.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        } else {
            decoded_.push_back(static_cast<char>(0xF0 | unit >> 18));
            decoded_.push_back(static_cast<char>(0x80 | ((unit >> 12) & 0x3F)));
            decoded_.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
            decoded_.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
    }
    from_memory_ = true;
    regular_ = true;
    size_ = decoded_.size();
    window_ = 0;
    cur_ = end_ = 0;
    source_done_ = false;
}

// The whole file in place of the buffer; false, reading through the buffer,
// where it cannot be mapped (an empty file cannot).
bool AseStream::map_file() {
    struct stat st;
    if (size_ == 0 || size_ > SIZE_MAX || fstat(fd_, &st) != 0 || static_cast<uint64_t>(st.st_size) != size_)
        return false;
    {
        std::lock_guard<std::mutex> lock(g_shared_lock);
        if (same_file(g_shared, st)) {
            ++g_shared.users;
            map_ = g_shared.data;
        } else {
            void* map = mmap(nullptr, static_cast<size_t>(size_), PROT_READ, MAP_PRIVATE, fd_, 0);
            if (map == MAP_FAILED) return false;
            map_ = static_cast<char*>(map);
            if (g_shared.users == 0) {
                g_shared.dev = st.st_dev;
                g_shared.ino = st.st_ino;
                g_shared.size = st.st_size;
                g_shared.mtime = st.st_mtim;
                g_shared.data = map_;
                g_shared.users = 1;
            }
        }
    }
    map_bytes_ = static_cast<size_t>(size_);
    data_ = map_;
    window_ = 0;
    cur_ = 0;
    end_ = map_bytes_;
    source_done_ = true;
    return true;
}

void AseStream::unmap() {
    if (map_ == nullptr) return;
    bool last = true;
    {
        std::lock_guard<std::mutex> lock(g_shared_lock);
        if (g_shared.users > 0 && map_ == g_shared.data) last = --g_shared.users == 0;
    }
    if (last) munmap(map_, map_bytes_);
    map_ = nullptr;
    map_bytes_ = 0;
    data_ = buf_.data();
}

long AseStream::read_at(char* dst, size_t n, uint64_t offset) {
    if (from_memory_) {
        if (offset >= decoded_.size()) return 0;
        const size_t k = std::min<uint64_t>(n, decoded_.size() - offset);
        std::memcpy(dst, decoded_.data() + offset, k);
        return static_cast<ssize_t>(k);
    }
    return regular_ ? pread(fd_, dst, n, static_cast<off_t>(offset)) : read(fd_, dst, n);
}

void AseStream::close() {
    if (fd_ < 0) {
        state_ |= failbit;
        return;
    }
    unmap();
    ::close(fd_);
    fd_ = -1;
    regular_ = false;
    size_ = 0;
    window_ = 0;
    cur_ = end_ = 0;
    source_done_ = false;
    mid_token_ = false;
    index_ready_ = false;
    for (auto& positions : index_) std::vector<uint32_t>().swap(positions);
    std::vector<char>().swap(decoded_);
    from_memory_ = false;
}

// ---- buffer ----------------------------------------------------------------

bool AseStream::fill(size_t keep) {
    if (source_done_) return false;
    if (keep > 0) {
        std::memmove(buf_.data(), buf_.data() + keep, end_ - keep);
        window_ += keep;
        end_ -= keep;
        cur_ -= keep;
    }
    if (buf_.empty()) grow(buffer_bytes_);
    // A token as long as the whole buffer: make room for the rest of it.
    if (end_ == buf_.size()) grow(buf_.size() * 2);
    for (;;) {
        const ssize_t n = read_at(buf_.data() + end_, buf_.size() - end_, window_ + end_);
        if (n > 0) {
            end_ += static_cast<size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            read_error();
        else
            source_done_ = true;
        return false;
    }
}

bool AseStream::skip_ws() {
    for (;;) {
        while (cur_ < end_ && is_ws(data_[cur_])) ++cur_;
        if (cur_ < end_) return true;
        if (!fill(cur_)) return false;
    }
}

size_t AseStream::token_end() {
    size_t e = cur_;
    for (;;) {
        while (e < end_ && !is_ws(data_[e])) ++e;
        if (e < end_ || source_done_) return e;
        const size_t read_so_far = e - cur_;
        const bool more = fill(cur_);
        e = cur_ + read_so_far;
        if (!more) return e;
    }
}

void AseStream::move_to(uint64_t offset) {
    mid_token_ = false;
    if (map_ != nullptr) {
        // Past the end reads nothing, as from the end.
        cur_ = static_cast<size_t>(std::min<uint64_t>(offset, end_));
        return;
    }
    if (offset >= window_ && offset <= window_ + end_) {
        cur_ = static_cast<size_t>(offset - window_);
        return;
    }
    window_ = offset;
    cur_ = end_ = 0;
    source_done_ = false;
}

// ---- extraction --------------------------------------------------------------

// Every extraction starts as istream's sentry does: a stream that is not good
// fails again; whitespace up to the end of the input fails with eof.
#define ASE_SENTRY(result)                                              \
    if (!good()) {                                                      \
        state_ |= failbit;                                              \
        return result;                                                  \
    }                                                                   \
    if (!skip_ws()) {                                                   \
        state_ |= (state_ & badbit) ? failbit : (eofbit | failbit);     \
        return result;                                                  \
    }

std::string_view AseStream::read_token() {
    ASE_SENTRY(std::string_view())
    const size_t e = token_end();
    std::string_view token(data_ + cur_, e - cur_);
    cur_ = e;
    mid_token_ = false;
    if (at_end(e)) state_ |= eofbit;
    return token;
}

AseStream& AseStream::operator>>(std::string& token) {
    std::string_view t = next_token();
    if (!fail()) token.assign(t.data(), t.size());
    return *this;
}

// As num_get reads a long in base 10, then narrowed to int as istream does:
// out of range gives the nearest bound and fails; no digit gives 0 and fails.
AseStream& AseStream::read_int(int& value) {
    ASE_SENTRY(*this)
    const size_t e = token_end();
    const char* p = data_ + cur_;
    const char* const end = data_ + e;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    const unsigned long long limit = negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull;
    unsigned long long r = 0;
    bool digits = false, overflow = false;
    for (; p < end && is_digit(*p); ++p) {
        const unsigned d = static_cast<unsigned>(*p - '0');
        digits = true;
        if (overflow) continue;
        if (r > (limit - d) / 10)
            overflow = true;
        else
            r = r * 10 + d;
    }
    unsigned err = 0;
    long l;
    if (!digits) {
        l = 0;
        err |= failbit;
    } else if (overflow) {
        l = negative ? LONG_MIN : LONG_MAX;
        err |= failbit;
    } else {
        l = negative ? static_cast<long>(0ull - r) : static_cast<long>(r);
    }
    if (p == end && at_end(e)) err |= eofbit;
    cur_ = static_cast<size_t>(p - data_);
    mid_token_ = p < end;
    if (l < INT_MIN) {
        value = INT_MIN;
        err |= failbit;
    } else if (l > INT_MAX) {
        value = INT_MAX;
        err |= failbit;
    } else {
        value = static_cast<int>(l);
    }
    state_ |= err;
    return *this;
}

// As num_get reads a float: it takes the longest run that fits sign, digits, one
// point and an exponent, then converts the whole run or fails with 0; beyond the
// float range it gives the largest float and fails.
AseStream& AseStream::read_float(float& value) {
    ASE_SENTRY(*this)
    const size_t e = token_end();
    const char* const start = data_ + cur_;
    const char* const end = data_ + e;
    const char* p = start;
    if (*p == '-' || *p == '+') ++p;
    bool mantissa = false, point = false, exponent = false;
    while (p < end) {
        const char c = *p;
        if (is_digit(c)) {
            mantissa = true;
            ++p;
        } else if (c == '.' && !point && !exponent) {
            point = true;
            ++p;
        } else if ((c == 'e' || c == 'E') && !exponent && mantissa) {
            exponent = true;
            ++p;
            if (p < end && (*p == '+' || *p == '-')) ++p;
        } else {
            break;
        }
    }
    unsigned err = 0;
    float f = 0.0f;
    bool converted = ase_plain_float(start, p, f);
    if (!converted) {
        const std::string run(start, p);
        char* stop = nullptr;
        f = std::strtof(run.c_str(), &stop);
        if (stop == run.c_str() || *stop != '\0') {
            f = 0.0f;
            err |= failbit;
        } else if (f == HUGE_VALF) {
            f = FLT_MAX;
            err |= failbit;
        } else if (f == -HUGE_VALF) {
            f = -FLT_MAX;
            err |= failbit;
        }
    }
    if (p == end && at_end(e)) err |= eofbit;
    cur_ = static_cast<size_t>(p - data_);
    mid_token_ = p < end;
    value = f;
    state_ |= err;
    return *this;
}

#undef ASE_SENTRY

const float ase_pow10[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// from_chars also reads "inf" and "nan", which the stream does not, and no '+';
// what it takes whole otherwise is what the stream takes, to the same float.
bool ase_plain_float(const char* p, const char* e, float& value) {
    if (p == e) return false;
    const char* first = *p == '-' ? p + 1 : p;
    if (first == e || !(is_digit(*first) || *first == '.')) return false;
    const char* stop;
    float f;
    if (ase_fixed_decimal(p, e, stop, f) && stop == e) {
        value = f;
        return true;
    }
    const auto r = std::from_chars(p, e, f);
    if (r.ec != std::errc() || r.ptr != e) return false;
    value = f;
    return true;
}

AseStream& AseStream::seekg(std::streamoff offset, std::ios_base::seekdir dir) {
    state_ &= ~eofbit;
    if (state_ != 0 || fd_ < 0 || dir != std::ios_base::beg || offset < 0) {
        state_ |= failbit;
        return *this;
    }
    if (regular_) {
        move_to(static_cast<uint64_t>(offset));
        return *this;
    }
    // A pipe cannot go back; a device may.
    if (lseek(fd_, offset, SEEK_SET) < 0) {
        state_ |= failbit;
        return *this;
    }
    window_ = static_cast<uint64_t>(offset);
    cur_ = end_ = 0;
    source_done_ = false;
    mid_token_ = false;
    return *this;
}

// ---- line parsing ----------------------------------------------------------

std::string_view AseStream::whole_lines(size_t want) {
    if (state_ != 0 || mid_token_) return std::string_view();
    // No more room than the rest of the file needs (a byte over meets its end).
    if (regular_ && offset() <= size_) want = static_cast<size_t>(std::min<uint64_t>(want, size_ - offset() + 1));
    // Half of what is asked, already there, is handed out as it is: a scene of
    // many small objects opens a list every few hundred bytes, and moving the
    // rest of the buffer to its front for each cost more than the lists.
    if (map_ == nullptr && end_ - cur_ < want / 2) {
        if (buf_.size() < want) grow(want);
        while (end_ - cur_ < want && !source_done_)
            if (!fill(cur_)) break;
    }
    if (state_ != 0) {
        // A read error is for the token reads to meet, where they would.
        state_ = 0;
        source_done_ = false;
        return std::string_view();
    }
    const char* const first = data_ + cur_;
    // A mapped file holds all of its lines: hand out what was asked.
    size_t n = map_ != nullptr ? std::min(end_ - cur_, want) : end_ - cur_;
    while (n > 0 && first[n - 1] != '\n') --n;
    return std::string_view(first, n);
}

// ---- scans -----------------------------------------------------------------

std::string_view AseStream::next_face_token() {
    if (state_ != 0 || mid_token_ || cur_ >= end_) return next_token();
    const char* const base = data_;
    const size_t from = cur_;
    // The byte after a candidate must be in the buffer too, to see it is whitespace.
    const size_t limit = end_ - 1;
    auto starts_token = [&](size_t i) { return i == from || is_ws(base[i - 1]); };
    for (size_t i = from; i < limit; ++i) {
#if defined(__SSE2__)
        // Sixteen bytes at a time to the next ':' or '}'.
        while (i + 16 <= limit) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
            const int hits = _mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(':')), _mm_cmpeq_epi8(block, _mm_set1_epi8('}'))));
            if (hits != 0) {
                i += static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
                break;
            }
            i += 16;
        }
        if (i >= limit) break;
#endif
        const char c = base[i];
        if (c == '}') {
            if (starts_token(i) && is_ws(base[i + 1])) {
                cur_ = i + 1;
                return std::string_view(base + i, 1);
            }
        } else if (c == ':' && i > from) {
            const char corner = base[i - 1];
            if ((corner == 'A' || corner == 'B' || corner == 'C') && starts_token(i - 1) && is_ws(base[i + 1])) {
                cur_ = i + 1;
                return std::string_view(base + i - 1, 2);
            }
        }
    }
    // Nothing decided in the buffer: every whole token in it is one the face
    // block passes over, so go past them all at once (rescanning them for each
    // token made a long block without a corner or a brace quadratic: a hang).
    // The last token may run past the buffer: it is read the ordinary way,
    // which refills.
    size_t last = end_;
    while (last > from && !is_ws(base[last - 1])) --last;
    cur_ = last;
    return next_token();
}

void AseStream::skip_to_end() {
    // The last read either took a final token that runs into the end of the
    // file (eof), or found nothing more (eof and fail).
    const bool token_left = offset() < size_ && !last_byte_ws_;
    move_to(size_);
    state_ |= token_left ? eofbit : (eofbit | failbit);
}

int AseStream::scan_to(AseKeywordSet wanted) {
    if (!good()) return -1;
    // The rest of a token a number read stopped inside is a token of its own,
    // and no index entry: look at it first.
    if (mid_token_) {
        const std::string_view t = next_token();
        if (fail()) return -1;
        const int k = ase_keyword(t);
        if (k >= 0 && (wanted & kw_bit(k))) return k;
        if (!good()) return -1;
    }
    if (indexed()) {
        const uint64_t here = offset();
        uint64_t best = UINT64_MAX;
        int which = -1;
        for (int k = 0; k < kw_count; ++k) {
            if (!(wanted & kw_bit(k))) continue;
            const auto& positions = index_[k];
            auto it = std::lower_bound(positions.begin(), positions.end(), here);
            if (it != positions.end() && *it < best) {
                best = *it;
                which = k;
            }
        }
        if (which < 0) {
            skip_to_end();
            return -1;
        }
        move_to(best);
        next_token();
        return which;
    }
    while (good()) {
        const std::string_view t = next_token();
        if (fail()) break;
        const int k = ase_keyword(t);
        if (k >= 0 && (wanted & kw_bit(k))) return k;
    }
    return -1;
}

bool AseStream::scan_to(std::string_view token) {
    const int k = ase_keyword(token);
    if (k >= 0) return scan_to(kw_bit(k)) == k;
    while (good()) {
        const std::string_view t = next_token();
        if (!fail() && t == token) return true;
    }
    return false;
}

int AseStream::count_to_end(std::string_view token) {
    int count = 0;
    if (!good()) return 0;
    const int k = ase_keyword(token);
    if (k >= 0 && indexed()) {
        if (mid_token_) {
            const std::string_view t = next_token();
            if (!fail() && t == token) ++count;
            if (!good()) return count;
        }
        const auto& positions = index_[k];
        count += static_cast<int>(positions.end() - std::lower_bound(positions.begin(), positions.end(), offset()));
        skip_to_end();
        return count;
    }
    while (good()) {
        const std::string_view t = next_token();
        if (!fail() && t == token) ++count;
    }
    return count;
}

// ---- keyword index ---------------------------------------------------------

// Every '*' in buf[0, settled) that starts a token and ends as a keyword:
// buf holds `have` bytes from file offset `base`, the file's last when `done`;
// before_ws tells whether the byte before buf[0] is whitespace (or none).
void AseStream::index_tokens(const char* buf, size_t settled, size_t have, bool done, uint64_t base,
                             bool before_ws) {
    // The token [at, e), if it is a keyword.
    auto add = [&](size_t at, size_t e) {
        const int k = ase_keyword(std::string_view(buf + at, e - at));
        if (k >= 0) index_[k].push_back(static_cast<uint32_t>(base + at));
    };
    auto consider = [&](size_t at) {
        if (!(at == 0 ? before_ws : is_ws(buf[at - 1]))) return;
        const size_t stop = std::min(have, at + kLongestKeyword + 1);
        size_t e = at + 1;
        while (e < stop && !is_ws(buf[e])) ++e;
        if (e < have ? !is_ws(buf[e]) : !done) return;
        add(at, e);
    };
    size_t i = 0;
#if defined(__SSE2__)
    // Nearly every line of a large file starts with a keyword: 64 bytes at a
    // time, the '*'s after whitespace and the whitespace that ends their
    // tokens come from two masks, with no call or byte loop for each.
    if (settled >= 64) {
        uint64_t stars, spaces;
        masks64(buf, stars, spaces);
        bool space_before = before_ws;
        for (; i + 64 <= settled; i += 64) {
            // The next block's masks, where the buffer holds it: a token may end in it.
            uint64_t next_stars = 0, next_spaces = 0;
            const bool next = i + 128 <= have;
            if (next) masks64(buf + i + 64, next_stars, next_spaces);
            uint64_t starts = stars & (spaces << 1 | (space_before ? 1u : 0u));
            space_before = (spaces >> 63) != 0;
            for (; starts != 0; starts &= starts - 1) {
                const unsigned off = static_cast<unsigned>(__builtin_ctzll(starts));
                const uint64_t after = spaces & (~uint64_t(0) << off);  // bit off is the '*'
                size_t e;
                if (after != 0) {
                    e = i + static_cast<size_t>(__builtin_ctzll(after));
                } else if (next_spaces != 0) {
                    e = i + 64 + static_cast<size_t>(__builtin_ctzll(next_spaces));
                } else {
                    consider(i + off);
                    continue;
                }
                if (e - (i + off) <= kLongestKeyword) add(i + off, e);
            }
            stars = next_stars;
            spaces = next_spaces;
        }
    }
#endif
    for (; i < settled; ++i)
        if (buf[i] == '*') consider(i);
}

// One pass over the file: every keyword token's offset.
void AseStream::build_index() {
    for (auto& positions : index_) positions.clear();
    // Room for a list line every 32 bytes (an export's are longer): the
    // positions are not copied as they grow, and what a reserve leaves
    // untouched costs no memory.
    for (int k : {kw_MESH_VERTEX, kw_MESH_FACE, kw_MESH_TVERT, kw_MESH_TFACE}) index_[k].reserve(size_ / 32);
    if (map_ != nullptr) {
        index_tokens(map_, end_, end_, true, 0, true);
        last_byte_ws_ = is_ws(map_[end_ - 1]);
        index_ready_ = true;
        return;
    }
    char* const buf = buf_.data();
    const size_t capacity = buf_.size();
    uint64_t base = 0;    // file offset of buf[0]
    size_t have = 0;      // bytes in buf
    bool before_ws = true;  // the byte before buf[0] is whitespace, or there is none
    bool done = false;
    while (!done) {
        const ssize_t n = read_at(buf + have, capacity - have, base + have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;  // read without the index; the reads will meet the error
        if (n == 0) done = true;
        have += static_cast<size_t>(n);
        if (base + have > UINT32_MAX) return;
        // A '*' this far from the end can be told from its token's end.
        const size_t settled = done ? have : (have > kLongestKeyword + 1 ? have - kLongestKeyword - 1 : 0);
        index_tokens(buf, settled, have, done, base, before_ws);
        if (done) {
            last_byte_ws_ = have == 0 ? before_ws : is_ws(buf[have - 1]);
            size_ = base + have;
            break;
        }
        if (settled > 0) {
            before_ws = is_ws(buf[settled - 1]);
            std::memmove(buf, buf + settled, have - settled);
            base += settled;
            have -= settled;
        }
    }
    index_ready_ = true;
}
