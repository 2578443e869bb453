// Recording fakes of the SDL_ttf calls the overlay makes: each text rendered
// is recorded with the text, so tests read what the status line and the
// help panel say; the image is a small blank surface the fake owns.
#include "SDL_ttf.h"

#include "recorder.h"

namespace {

int initialised = 0;
// A font is its size: the fake's metrics follow it. 13 points (the status
// line's) are 8 pixels a character and 16 a line, as DejaVu Sans Mono.
int sizes[64];
int points_of(const TTF_Font* font) { return *reinterpret_cast<const int*>(font); }

}  // namespace

extern "C" {

int SDLCALL TTF_Init(void) {
    fake::record("TTF_Init", {});
    initialised = 1;
    return 0;
}

int SDLCALL TTF_WasInit(void) { return initialised; }

void SDLCALL TTF_Quit(void) {
    fake::record("TTF_Quit", {});
    initialised = 0;
}

TTF_Font* SDLCALL TTF_OpenFont(const char* file, int ptsize) {
    fake::record("TTF_OpenFont", {double(ptsize)}, file);
    int& slot = sizes[ptsize > 0 && ptsize < 64 ? ptsize : 0];
    slot = ptsize;
    return reinterpret_cast<TTF_Font*>(&slot);
}

void SDLCALL TTF_CloseFont(TTF_Font*) { fake::record("TTF_CloseFont", {}); }

int SDLCALL TTF_FontLineSkip(const TTF_Font* font) { return points_of(font) * 16 / 13; }

int SDLCALL TTF_GlyphMetrics(TTF_Font* font, Uint16, int* minx, int* maxx, int* miny, int* maxy, int* advance) {
    *advance = points_of(font) * 8 / 13;
    *minx = 0;
    *maxx = *advance - 1;
    *miny = 0;
    *maxy = points_of(font) * 10 / 13;
    return 0;
}

SDL_Surface* SDLCALL TTF_RenderUTF8_Blended(TTF_Font*, const char* text, SDL_Color) {
    fake::record("TTF_RenderUTF8_Blended", {}, text);
    SDL_PixelFormat f = {};
    f.BitsPerPixel = 32;
    f.BytesPerPixel = 4;
    f.Rmask = 0x00ff0000;
    f.Gmask = 0x0000ff00;
    f.Bmask = 0x000000ff;
    f.Amask = 0xff000000;
    f.Rshift = 16;
    f.Gshift = 8;
    f.Ashift = 24;
    return fake::new_surface(std::string("text ") + text, f, 8, 16);
}

}  // extern "C"
