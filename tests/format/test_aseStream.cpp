// Unit tests of the reader's input stream: every operation against std::ifstream
// on the same bytes, the keyword index against a plain token count.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "aseStream.h"

namespace {

std::string temp_path(const std::string& tag) {
    return (std::filesystem::temp_directory_path() / ("ase-stream-" + tag + "-" + std::to_string(getpid()))).string();
}

void write_file(const std::string& path, const std::string& bytes) {
    // A new file each time: ext4 flushes a file rewritten in place to disk on close.
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary) << bytes;
}

uint32_t float_bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

std::string state(const std::ifstream& s) {
    return std::string(s.good() ? "good" : "") + (s.eof() ? " eof" : "") + (s.fail() ? " fail" : "");
}
std::string state(const AseStream& s) {
    return std::string(s.good() ? "good" : "") + (s.eof() ? " eof" : "") + (s.fail() ? " fail" : "");
}

// The loops the reader writes with >>, as the references of the scans.
int reference_scan(std::ifstream& f, AseKeywordSet wanted) {
    std::string t;
    while (f.good()) {
        if (f >> t) {
            const int k = ase_keyword(t);
            if (k >= 0 && (wanted & kw_bit(k))) return k;
        }
    }
    return -1;
}

int reference_count(std::ifstream& f, const std::string& token) {
    int count = 0;
    std::string t;
    while (f.good())
        if (f >> t && t == token) ++count;
    return count;
}

bool reference_scan_token(std::ifstream& f, const std::string& token) {
    std::string t;
    while (f.good())
        if (f >> t && t == token) return true;
    return false;
}

// Pieces that well-formed and broken files are made of: keywords and near
// misses, numbers plain and malformed, and every kind of separator.
const std::vector<std::string> kPieces = {
    "*GEOMOBJECT", "*MATERIAL", "*MATERIAL_REF", "*MATERIAL_LIST", "*MESH_VERTEX", "*MESH_VERTEX_LIST", "*MESH_FACE",
    "*MESH_TFACE", "*MESH_TVERT", "*MESH_NUMVERTEX", "*BITMAP", "*mesh_vertex", "*UVW_U_TILING", "*MATERIAL_NAME",
    "{", "}", "A:", "B:", "C:", "AB:", "\"stone\"", "abc", "0", "7", "-1", "+2", "007", "1.5", "-.5", ".5", "3.", "1e5",
    "1E-3", "1e", "1e+", "1e5.5", "1.2.3", "--1", "-", "+", ".", "1e999", "-1e999", "1e-999", "1e-40", "nan", "inf",
    "0x10", "99999999999", "-2147483649", "2147483647", "-2147483648", "9223372036854775808", "12abc",
    "1*MATERIAL", "0.8*GEOMOBJECT", "5*MESH_FACE", "0.0000001", "123456789012345678901234567890",
    "A:", "B:", "C:", "}", "0:", "A:5", "xA:", "}}", "B:}", ":", "C::", "{}",
};
const std::vector<std::string> kSeparators = {" ", " ", "\n", "\t", "\r\n", "\f", "\v", "  \n  "};

std::string random_text(std::mt19937& rng) {
    std::string text;
    const int pieces = static_cast<int>(rng() % 40);
    for (int i = 0; i < pieces; ++i) {
        if (i > 0 || rng() % 4 == 0) text += kSeparators[rng() % kSeparators.size()];
        text += kPieces[rng() % kPieces.size()];
    }
    if (rng() % 2) text += kSeparators[rng() % kSeparators.size()];
    return text;
}

}  // namespace

// Random operation sequences on random files: after each, the value read and
// the eof/fail state agree with std::ifstream, which the reader was written for.
// Every third file is mapped rather than read through the buffer.
TEST(AseStream, BehavesAsIfstreamOnRandomFiles) {
    std::mt19937 rng(20261212);
    const std::string path = temp_path("random");
    const AseKeywordSet masks[] = {
        kw_bit(kw_GEOMOBJECT),
        kw_bit(kw_MESH_VERTEX) | kw_bit(kw_GEOMOBJECT),
        kw_bit(kw_MATERIAL) | kw_bit(kw_BITMAP) | kw_bit(kw_MATERIAL_NAME) | kw_bit(kw_UVW_U_TILING),
        kw_bit(kw_MESH_FACE) | kw_bit(kw_MESH_TFACE) | kw_bit(kw_MATERIAL_REF) | kw_bit(kw_MESH_NUMVERTEX),
    };
    const std::string words[] = {"*MATERIAL", "*MESH_FACE", "}", "abc", "*GEOMOBJECT"};
    for (int round = 0; round < 20000; ++round) {
        const std::string text = random_text(rng);
        write_file(path, text);
        // A small buffer makes tokens and the index pass cross refills.
        AseStream fast(round % 2 ? 64 : round % 16 == 0 ? size_t(1) << 20 : 4096);
        set_mapped_reads(round % 3 == 0);
        fast.open(path.c_str());
        set_mapped_reads(false);
        std::ifstream slow(path);
        std::string log;
        const int ops = 1 + static_cast<int>(rng() % 30);
        for (int i = 0; i < ops; ++i) {
            const int op = static_cast<int>(rng() % 10);
            log += std::to_string(op) + " ";
            SCOPED_TRACE("file <" + text + ">" + (round % 3 == 0 ? " mapped" : "") + " ops " + log);
            switch (op) {
                case 0: {
                    std::string a = "x", b = "x";
                    fast >> a;
                    slow >> b;
                    ASSERT_EQ(a, b);
                    break;
                }
                case 1: {
                    int a = 42, b = 42;
                    fast >> a;
                    slow >> b;
                    ASSERT_EQ(a, b);
                    break;
                }
                case 2: {
                    float a = 42.0f, b = 42.0f;
                    fast >> a;
                    slow >> b;
                    ASSERT_EQ(float_bits(a), float_bits(b)) << a << " vs " << b;
                    break;
                }
                case 3:
                    fast.seekg(0, std::ios::beg);
                    slow.seekg(0, std::ios::beg);
                    break;
                case 4:
                    fast.clear();
                    slow.clear();
                    break;
                case 5: {
                    const AseKeywordSet mask = masks[rng() % 4];
                    ASSERT_EQ(fast.scan_to(mask), reference_scan(slow, mask));
                    break;
                }
                case 6: {
                    const std::string& w = words[rng() % 5];
                    ASSERT_EQ(fast.count_to_end(w), reference_count(slow, w));
                    break;
                }
                case 7: {
                    const std::string& w = words[rng() % 5];
                    ASSERT_EQ(fast.scan_to(std::string_view(w)), reference_scan_token(slow, w));
                    break;
                }
                case 8: {
                    std::string b;
                    const std::string_view a = fast.next_token();
                    slow >> b;
                    ASSERT_EQ(std::string(a), slow.fail() ? std::string() : b);
                    break;
                }
                case 9: {
                    // The face block's read: the next "}", "A:", "B:" or "C:", whatever it passes over.
                    auto wanted = [](const std::string& t) { return t == "}" || t == "A:" || t == "B:" || t == "C:"; };
                    std::string a, b;
                    do a = std::string(fast.next_face_token());
                    while (fast.good() && !wanted(a));
                    do {
                        b.clear();
                        slow >> b;
                    } while (slow.good() && !wanted(b));
                    ASSERT_EQ(a, b);
                    break;
                }
            }
            ASSERT_EQ(state(fast), state(slow));
        }
    }
    std::filesystem::remove(path);
}

// Streams that cannot be read as files: no file, a directory, a FIFO with no
// writer (whose open must not block) and an endless device all fail to open.
TEST(AseStream, OnlyRegularFilesOpen) {
    const std::string dir = temp_path("dir");
    std::filesystem::create_directory(dir);
    const std::string fifo = temp_path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {std::string("no/such/file.ase"), dir, fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        AseStream s;
        s.open(path.c_str());
        EXPECT_FALSE(s.is_open());
        EXPECT_TRUE(s.fail());
        s.seekg(0, std::ios::beg);
        EXPECT_TRUE(s.fail());
        std::string token;
        s >> token;
        EXPECT_TRUE(s.fail());
        EXPECT_EQ(token, "");
    }
    std::filesystem::remove(dir);
    std::filesystem::remove(fifo);
}

// A token far longer than the buffer is read whole, and the index still finds
// the keywords around it.
TEST(AseStream, TokenLongerThanTheBuffer) {
    const std::string path = temp_path("long");
    const std::string big(100000, 'x');
    write_file(path, "*GEOMOBJECT " + big + " *GEOMOBJECT 5");
    AseStream s(64);
    s.open(path.c_str());
    EXPECT_EQ(s.count_to_end("*GEOMOBJECT"), 2);
    s.clear();
    s.seekg(0, std::ios::beg);
    EXPECT_EQ(s.next_token(), "*GEOMOBJECT");
    EXPECT_EQ(s.next_token().size(), big.size());
    EXPECT_EQ(s.scan_to(kw_bit(kw_GEOMOBJECT)), kw_GEOMOBJECT);
    int five = 0;
    s >> five;
    EXPECT_EQ(five, 5);
    EXPECT_TRUE(s.eof());
    std::filesystem::remove(path);
}

// One stream opened on file after file, each smaller or larger than the one
// before and than the buffer: each reads as std::ifstream reads it, with
// nothing of an earlier file left in the buffer or the index.
TEST(AseStream, ReopenedOnSmallerAndLargerFiles) {
    std::mt19937 rng(5);
    const std::string path = temp_path("reopen");
    for (const size_t buffer : {size_t(64), size_t(4096), size_t(1) << 20}) {
        AseStream fast(buffer);
        for (const size_t size : {size_t(20), size_t(6000), size_t(0), size_t(150), size_t(70000), size_t(3000)}) {
            SCOPED_TRACE("buffer " + std::to_string(buffer) + ", file of about " + std::to_string(size) + " bytes");
            std::string text;
            while (text.size() < size) text += random_text(rng) + "\n";
            write_file(path, text);
            fast.open(path.c_str());
            ASSERT_TRUE(fast.is_open());
            std::ifstream slow(path);
            for (const char* word : {"*MESH_FACE", "}"}) {
                EXPECT_EQ(fast.count_to_end(word), reference_count(slow, word)) << word;
                fast.clear();
                slow.clear();
                fast.seekg(0, std::ios::beg);
                slow.seekg(0, std::ios::beg);
            }
            std::string a, b;
            size_t tokens = 0;
            while (slow >> b) {
                fast >> a;
                ASSERT_EQ(a, b) << "token " << tokens;
                ++tokens;
            }
            fast >> a;
            EXPECT_EQ(state(fast), state(slow));
            fast.close();
        }
    }
    std::filesystem::remove(path);
}

// Mapped, two streams open on one file at once share one mapping of it: the
// second reads on after the first has closed. A file put in its place
// between two opens is read anew.
TEST(AseStream, MappedStreamsShareAFileOnlyWhileItIsTheSame) {
    const std::string path = temp_path("shared");
    write_file(path, "*MESH_FACE 1 *MESH_FACE 2\n");
    set_mapped_reads(true);
    AseStream first, second, third;
    first.open(path.c_str());
    second.open(path.c_str());
    write_file(path, "*GEOMOBJECT *MESH_FACE\n");
    third.open(path.c_str());
    set_mapped_reads(false);
    ASSERT_TRUE(first.is_open() && second.is_open() && third.is_open());
    EXPECT_EQ(first.count_to_end("*MESH_FACE"), 2);
    first.close();
    std::string token;
    int value = 0;
    second >> token >> value;
    EXPECT_EQ(token + " " + std::to_string(value), "*MESH_FACE 1");
    EXPECT_EQ(second.count_to_end("*MESH_FACE"), 1);
    EXPECT_EQ(third.count_to_end("*MESH_FACE"), 1);
    third.clear();
    third.seekg(0, std::ios::beg);
    EXPECT_EQ(third.scan_to(kw_bit(kw_GEOMOBJECT)), kw_GEOMOBJECT);
    std::filesystem::remove(path);
}

// Every keyword is known by its text and nothing else is: no prefix, no case.
TEST(AseStream, KeywordsByExactText) {
    for (int k = 0; k < kw_count; ++k) {
        const std::string text = ase_keyword_text(k);
        SCOPED_TRACE(text);
        EXPECT_EQ(ase_keyword(text), k);
        EXPECT_EQ(ase_keyword(text + "_LIST"), -1);
        EXPECT_EQ(ase_keyword(text.substr(0, text.size() - 1)), -1);
        std::string lower = text;
        lower[1] = static_cast<char>(lower[1] - 'A' + 'a');
        EXPECT_EQ(ase_keyword(lower), -1);
    }
    EXPECT_EQ(ase_keyword("*MESH_MTLID"), -1);
    EXPECT_EQ(ase_keyword(""), -1);
}

// A UTF-16 file (either byte order, by its byte-order mark) reads as its Latin-1
// text; what Latin-1 lacks reads as '?', a surrogate pair as one '?'.
TEST(AseStream, Utf16ReadsAsLatin1) {
    struct Row {
        const char* name;
        std::string bytes;
        std::vector<std::string> tokens;
    };
    auto le = [](const std::u16string& s) {
        std::string out = "\xFF\xFE";
        for (char16_t c : s) out += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        return out;
    };
    auto be = [](const std::u16string& s) {
        std::string out = "\xFE\xFF";
        for (char16_t c : s) out += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
        return out;
    };
    const std::u16string text = u"*MATERIAL_NAME \"p\u00E2te\"\r\n*BITMAP \u20AC\U0001F600x 1.5";
    const std::vector<std::string> want = {"*MATERIAL_NAME", "\"p\xE2te\"", "*BITMAP", "??x", "1.5"};
    const Row rows[] = {
        {"little-endian", le(text), want},
        {"big-endian", be(text), want},
        {"mark alone", "\xFF\xFE", {}},
        {"no mark: 8-bit bytes as they are", "\xE2t\xE9 1", {"\xE2t\xE9", "1"}},
    };
    const std::string path = temp_path("utf16");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        write_file(path, row.bytes);
        AseStream s;
        s.open(path.c_str());
        std::vector<std::string> got;
        for (std::string t; s >> t;) got.push_back(t);
        EXPECT_EQ(got, row.tokens);
        // The index covers the decoded text.
        s.clear();
        s.seekg(0, std::ios::beg);
        EXPECT_EQ(s.count_to_end("*BITMAP"), row.tokens.size() > 2 && row.tokens[2] == "*BITMAP" ? 1 : 0);
    }
    std::filesystem::remove(path);
}

// Decimals as exporters write them, and their near relatives, read to the same
// float bits as the stream reads them.
TEST(AseStream, DecimalsReadToTheStreamsFloat) {
    std::mt19937 rng(7);
    std::string text;
    std::vector<std::string> numbers;
    for (int i = 0; i < 100000; ++i) {
        std::string n = rng() % 3 ? "" : "-";
        const int whole = static_cast<int>(rng() % 9);
        for (int d = 0; d < whole; ++d) n += static_cast<char>('0' + rng() % 10);
        if (rng() % 5) {
            n += '.';
            const int decimals = static_cast<int>(rng() % 13);
            for (int d = 0; d < decimals; ++d) n += static_cast<char>('0' + rng() % 10);
        }
        if (rng() % 10 == 0) n += "e" + std::to_string(static_cast<int>(rng() % 80) - 40);
        numbers.push_back(n);
        text += n + (rng() % 2 ? " " : "\n");
    }
    const std::string path = temp_path("decimals");
    write_file(path, text);
    AseStream fast;
    fast.open(path.c_str());
    std::ifstream slow(path);
    for (const std::string& n : numbers) {
        float a = 42.0f, b = 42.0f;
        fast >> a;
        slow >> b;
        ASSERT_EQ(float_bits(a), float_bits(b)) << n;
        ASSERT_EQ(state(fast), state(slow)) << n;
        if (!slow.good()) {
            // "-" or "." alone: both failed; go on from the next token.
            fast.clear();
            slow.clear();
        }
    }
    std::filesystem::remove(path);
}

// Offsets past 2 GB and past 4 GB, in a sparse file of a little over 4 GB
// (holes take no disk): a seek, tokens, numbers and whole lines on both sides
// of each boundary, as at the start of a file. Its size passes what the
// keyword index holds, so it is read without one.
TEST(AseStream, OffsetsPastTwoAndFourGigabytes) {
    const std::string path = temp_path("sparse");
    std::filesystem::remove(path);
    const uint64_t two_gb = uint64_t(1) << 31, four_gb = uint64_t(1) << 32;
    const std::string vertex = "\n*MESH_VERTEX 7 1.5 2.5 3.5\n";  // its keyword across the 2 GB boundary
    const std::string face = "*MESH_FACE 9: A: 0 B: 1 C: 2\n";    // the file's end, past 4 GB
    const uint64_t vertex_at = two_gb - 8, face_at = four_gb + 16;
    {
        const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        auto put = [fd](const std::string& text, uint64_t at) {
            return pwrite(fd, text.data(), text.size(), static_cast<off_t>(at)) == static_cast<ssize_t>(text.size());
        };
        const bool written = put(vertex, vertex_at) && put(face, face_at);
        ::close(fd);
        if (!written) {
            std::filesystem::remove(path);
            GTEST_SKIP() << "the temporary folder takes no sparse file of 4 GB";
        }
    }
    AseStream s;
    s.open(path.c_str());
    ASSERT_TRUE(s.is_open());
    EXPECT_EQ(s.size(), static_cast<long long>(face_at + face.size()));

    s.seekg(static_cast<std::streamoff>(vertex_at), std::ios::beg);
    const std::string_view lines = s.whole_lines(4096);
    EXPECT_EQ(lines, vertex);
    s.skip(1);
    EXPECT_EQ(s.next_token(), "*MESH_VERTEX");
    int index = 0;
    float x = 0, y = 0, z = 0;
    s >> index >> x >> y >> z;
    EXPECT_TRUE(s.good());
    EXPECT_EQ(index, 7);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(z, 3.5f);

    s.seekg(static_cast<std::streamoff>(face_at), std::ios::beg);
    EXPECT_EQ(s.next_token(), "*MESH_FACE");
    EXPECT_EQ(s.next_token(), "9:");
    int corner = -1;
    EXPECT_EQ(s.next_token(), "A:");
    s >> corner;
    EXPECT_EQ(corner, 0);
    for (const char* t : {"B:", "1", "C:", "2"}) EXPECT_EQ(s.next_token(), t);
    EXPECT_TRUE(s.next_token().empty());
    EXPECT_TRUE(s.eof());
    s.close();
    std::filesystem::remove(path);
}
