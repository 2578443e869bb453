// Preloaded into the viewer by the window tests: each buffer swap waits until
// a frame's time has passed since the last one. The viewer draws as fast as
// it can, and under a virtual display every frame is drawn on the CPU, so a
// dozen viewers side by side would otherwise take the cores from the rest of
// the suite. ASEVIEWER_TEST_FRAME_MS sets the frame's time (16 by default).
#include <dlfcn.h>
#include <time.h>

#include <cstdlib>

namespace {

using Swap = void (*)();

long long now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

long long frame_ns() {
    const char* ms = std::getenv("ASEVIEWER_TEST_FRAME_MS");
    const long value = ms ? std::strtol(ms, nullptr, 10) : 16;
    return (value > 0 ? value : 0) * 1000000LL;
}

}  // namespace

extern "C" void SDL_GL_SwapBuffers() {
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers"));
    static const long long frame = frame_ns();
    static long long last = 0;
    const long long wait = last + frame - now_ns();
    if (last != 0 && wait > 0) {
        const timespec t{static_cast<time_t>(wait / 1000000000LL), static_cast<long>(wait % 1000000000LL)};
        nanosleep(&t, nullptr);
    }
    last = now_ns();
    if (real) real();
}
