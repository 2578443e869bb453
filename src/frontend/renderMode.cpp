// The render modes' names.
#include "renderMode.h"

// Any number outside the list, negative ones included, reads as index 0, so the pointer returned
// always comes from kRenderModes.
const char* mode_name(int mode) { return kRenderModes[mode >= 0 && mode < kRenderModeCount ? mode : 0]; }

// On no match *mode is left as it was.
bool mode_from_name(const std::string& name, int* mode) {
    for (int i = 0; i < kRenderModeCount; ++i)
        if (name == kRenderModes[i]) {
            *mode = i;
            return true;
        }
    return false;
}

std::string mode_names(const char* between, const char* last) {
    std::string names;
    for (int i = 0; i < kRenderModeCount; ++i) {
        // Only the gap before the final name takes `last`: with three names, i == 1 adds `between`
        // and i == 2 adds `last`.
        if (i > 0) names += i + 1 == kRenderModeCount ? last : between;
        names += kRenderModes[i];
    }
    return names;
}
