// A GL context with no window and no display, for pictures (--output) where
// there is no X server: Mesa's EGL on its surfaceless platform, drawing into
// a pbuffer of the picture's size. The GL calls made through libGL reach it
// as they reach a window's context (libglvnd dispatches to whichever is
// current), so the drawing code is the window's.
#ifndef OFFSCREEN_H
#define OFFSCREEN_H

#include <string>

class Offscreen {
public:
    Offscreen() = default;
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    // A current context drawing into width x height pixels, RGB and a
    // 24-bit depth buffer, double-buffered as the window is (glReadPixels
    // reads the back buffer). False, with why, where EGL offers none.
    bool open(int width, int height, std::string* why);

private:
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
};

#endif
