// Process entry. SDL 1.2 has no entry shim on this platform, so do what it
// does elsewhere: start SDL (and so its tick counter) before SDL_main, which
// counts its first frame-rate interval from that base.
#include <malloc.h>

#include <cstdio>

#include <X11/Xlib.h>

#include "SDL.h"

#include "main.h"

int main(int argc, char** argv) {
    // The GL driver allocates and frees megabytes of binning memory every
    // frame. With glibc's defaults the top of the heap is given back and
    // faulted in again every few frames (millions of page faults a minute on
    // the sample), and the resident size wanders with it. Keep up to 64 MB of
    // free heap; blocks of 4 MB and more (a big model's tables) are still
    // mapped on their own and given back when freed.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    // A report piped to a file or a program shows each line as it is
    // written, the frame rate too; the bytes are the same.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // SDL's X11 driver connects to the display to see that it is there,
    // disconnects, then connects again. An X server started for this run
    // alone (xvfb-run) resets when its last client leaves, and the second
    // connection can come while it does: no window. A connection of ours,
    // held for the whole run, keeps the server from resetting. No display
    // named: nothing to hold.
    Display* held = XOpenDisplay(nullptr);

    SDL_Init(SDL_INIT_NOPARACHUTE);
    const int status = SDL_main(argc, argv);
    if (held != nullptr) XCloseDisplay(held);
    return status;
}
