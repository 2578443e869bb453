// Text over the frame: the status line along the bottom of the window and
// the help panel, drawn with OpenGL 1.1 in a flat pass after the scene
// (depth test off, blended), from a TrueType font through SDL_ttf.
#ifndef OVERLAY_H
#define OVERLAY_H

#include <functional>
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

    // The font at `path` in `points`, or where that cannot be opened the
    // monospaced face fontconfig matches. False, with why, when neither
    // opens: then nothing is drawn, and the viewer goes on without text.
    bool open(const std::string& path, int points, std::string* why);
    // The font file open; empty before open() succeeds.
    const std::string& font_file() const { return path_; }

    // The characters a line of text holds across `width` pixels (the font is
    // monospaced); 0 without a font.
    size_t columns(int width) const;

    // Over the frame in the back buffer, in a window of width x height: the
    // status line along the bottom, a message (if any) on a line above it.
    void draw_status(const std::string& line, int width, int height, const std::string& message = "");
    // The help panel, its lines as `lines_for` gives them within so many
    // characters: in the status line's font where the window holds it, else
    // in a smaller one.
    void draw_help(const std::function<std::vector<std::string>(size_t columns)>& lines_for, int width, int height);

private:
    struct Text {
        int w = 0, h = 0;
        std::vector<unsigned char> rgba;  // rows bottom up, as glDrawPixels reads them
    };
    struct Face {
        TTF_Font* font = nullptr;
        int line_height = 0;
        int advance = 0;  // one character's width
        bool open(const std::string& path, int points);
        size_t columns(int width) const;
    };
    const Text& text(const std::string& s, const Face& face);
    void begin(int width, int height);
    void end();

    Face face_, small_;
    std::string path_;
    int points_ = 0;
    bool tried_small_ = false;
    std::map<std::pair<TTF_Font*, std::string>, Text> cache_;
};

#endif
