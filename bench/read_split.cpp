// Read-and-split: block reads into a reused buffer, one pass that counts where
// a token starts. No token is looked at.
#include "read_split.h"

#include <cstdio>
#include <vector>

namespace {

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

SplitCount read_and_split(const std::string& path) {
    SplitCount count;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return count;
    count.opened = true;
    std::vector<char> buffer(size_t(1) << 20);
    // Carried over blocks: whether the last byte seen was whitespace, so that
    // a token cut by a block's end is counted once.
    bool after_space = true;
    size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
        count.bytes += static_cast<long long>(got);
        const char* p = buffer.data();
        const char* const end = p + got;
        for (; p < end; ++p) {
            const bool space = is_space(*p);
            count.tokens += after_space && !space;
            after_space = space;
        }
    }
    std::fclose(f);
    return count;
}
