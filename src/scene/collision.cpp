// The collision prefixes and the test of a name.
#include "collision.h"

const std::vector<std::string>& collision_prefixes() {
    // Built once, on the first call, and shared by every later call.
    static const std::vector<std::string> prefixes = {"UCX_", "UBX_", "USP_", "UCP_", "MCDCX_", "MCDBX_", "MCDSP_"};
    return prefixes;
}

bool is_collision_name(const std::string& name) {
    for (const std::string& prefix : collision_prefixes()) {
        // Skipping a shorter name keeps name[i] within its end.
        if (name.size() < prefix.size()) continue;
        bool same = true;
        for (size_t i = 0; i < prefix.size() && same; ++i) {
            const char c = name[i];
            // Raises ASCII a..z only, so "ucx_Barrel" matches "UCX_"; the prefixes hold no
            // lower-case letters.
            same = (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) == prefix[i];
        }
        if (same) return true;
    }
    return false;
}
