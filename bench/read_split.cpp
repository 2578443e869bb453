// Read-and-split: block reads into a reused buffer, one pass that counts where
// a token starts. No token is looked at.
#include "read_split.h"

#include <cstdio>
#include <vector>

namespace {

// 1 for the whitespace bytes, 0 for the rest: one load a byte.
struct SpaceTable {
    unsigned char is_space[256] = {};
    SpaceTable() {
        for (unsigned char c : {' ', '\t', '\n', '\r', '\v', '\f'}) is_space[c] = 1;
    }
};
const SpaceTable kSpaces;

}  // namespace

SplitCount read_and_split(const std::string& path) {
    SplitCount count;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return count;
    count.opened = true;
    std::vector<char> buffer(size_t(1) << 20);
    // Carried over blocks: whether the last byte seen was whitespace, so that
    // a token cut by a block's end is counted once.
    unsigned after_space = 1;
    size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
        count.bytes += static_cast<long long>(got);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(buffer.data());
        const unsigned char* const end = p + got;
        long long tokens = 0;
        for (; p < end; ++p) {
            const unsigned space = kSpaces.is_space[*p];
            tokens += after_space & (space ^ 1);
            after_space = space;
        }
        count.tokens += tokens;
    }
    std::fclose(f);
    return count;
}
