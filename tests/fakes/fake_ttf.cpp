// Recording fakes of the SDL_ttf calls the overlay makes: each text rendered
// is recorded with the text, so tests read what the status line and the
// help panel say; the image is a small blank surface the fake owns.
#include "SDL_ttf.h"

#include "recorder.h"

namespace {

int initialised = 0;
// Any address will do: the fake never reads through it.
int the_font = 0;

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
    return reinterpret_cast<TTF_Font*>(&the_font);
}

void SDLCALL TTF_CloseFont(TTF_Font*) { fake::record("TTF_CloseFont", {}); }

int SDLCALL TTF_FontLineSkip(const TTF_Font*) { return 16; }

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
