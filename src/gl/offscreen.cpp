// The surfaceless platform needs no device node and no display: llvmpipe
// draws into memory, as it draws for Xvfb.
#include "offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

namespace {

std::string egl_error(const char* step) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", unsigned(eglGetError()));
    return std::string(step) + " failed (EGL error " + code + ")";
}

}  // namespace

bool Offscreen::open(int width, int height, std::string* why) {
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions == nullptr || std::string(extensions).find("EGL_MESA_platform_surfaceless") == std::string::npos)
        return fail("EGL has no surfaceless platform (Mesa's libegl-mesa0)");
    auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_display == nullptr) return fail("EGL has no eglGetPlatformDisplayEXT");
    EGLDisplay display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return fail(egl_error("eglGetPlatformDisplayEXT"));
    display_ = display;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        display_ = nullptr;
        return fail(egl_error("eglInitialize"));
    }
    if (!eglBindAPI(EGL_OPENGL_API)) return fail(egl_error("eglBindAPI(OpenGL)"));
    // As the window asks of GLX through SDL: 8 bits a colour, a depth buffer.
    // Attribute and value pairs.
    // clang-format off
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                             EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                             EGL_DEPTH_SIZE, 24,
                             EGL_NONE};
    // clang-format on
    EGLConfig config = nullptr;
    EGLint found = 0;
    if (!eglChooseConfig(display, wanted, &config, 1, &found) || found < 1)
        return fail(found < 1 ? "EGL offers no RGB pbuffer with a depth buffer" : egl_error("eglChooseConfig"));
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface_ = eglCreatePbufferSurface(display, config, size);
    if (surface_ == EGL_NO_SURFACE) return fail(egl_error("eglCreatePbufferSurface"));
    // No version asked: the compatibility profile, where OpenGL 1.1 is.
    context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context_ == EGL_NO_CONTEXT) return fail(egl_error("eglCreateContext"));
    if (!eglMakeCurrent(display, surface_, surface_, context_)) return fail(egl_error("eglMakeCurrent"));
    return true;
}

Offscreen::~Offscreen() {
    if (display_ == nullptr) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != nullptr && context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    if (surface_ != nullptr && surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    // The display is not terminated: that unloads the driver, and memory it
    // keeps for the process (as GLX's does) would then be reported by the
    // leak check with no name to suppress it by. The process ends next.
    eglReleaseThread();
}
