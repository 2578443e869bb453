// Text over the frame: the status line along the bottom of the window and
// the help panel, drawn with OpenGL 1.1 in a flat pass after the scene
// (depth test off, blended), from a TrueType font through SDL_ttf.
#ifndef OVERLAY_H
#define OVERLAY_H

#include <map>
#include <string>
#include <vector>

#include "SDL_ttf.h"

class Overlay {
public:
    Overlay() = default;
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // The font at `path` in `points`. False, with why, when it cannot be
    // opened: then nothing is drawn, and the viewer goes on without text.
    bool open(const std::string& path, int points, std::string* why);

    // Over the frame in the back buffer, in a window of width x height.
    void draw_status(const std::string& line, int width, int height);
    void draw_help(const std::vector<std::string>& lines, int width, int height);

private:
    struct Text {
        int w = 0, h = 0;
        std::vector<unsigned char> rgba;  // rows bottom up, as glDrawPixels reads them
    };
    const Text& text(const std::string& s);
    void begin(int width, int height);
    void end();

    TTF_Font* font_ = nullptr;
    int line_height_ = 0;
    std::map<std::string, Text> cache_;
};

#endif
