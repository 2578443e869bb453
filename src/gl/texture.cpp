// Decode, convert, upload. OpenGL reads the pixels as GL_RGB rows on its
// default 4-byte alignment, which SDL 1.2's 24-bit surfaces match.
#include "texture.h"

#include <GL/glu.h>
#include "SDL_image.h"

#include <algorithm>
#include <iostream>

namespace {

// Masks of 3 bytes a pixel in red, green, blue order, as SDL reads a pixel.
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
const Uint32 kRmask = 0x0000FF, kGmask = 0x00FF00, kBmask = 0xFF0000;
const Uint8 kRshift = 0, kBshift = 16;
#else
const Uint32 kRmask = 0xFF0000, kGmask = 0x00FF00, kBmask = 0x0000FF;
const Uint8 kRshift = 16, kBshift = 0;
#endif

// True when OpenGL can read the pixels as GL_RGB rows on its default 4-byte
// alignment.
bool is_packed_rgb(const SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    return f->BitsPerPixel == 24 && f->BytesPerPixel == 3 && f->palette == nullptr && f->Rmask == kRmask &&
           f->Gmask == kGmask && f->Bmask == kBmask && s->pitch == ((s->w * 3 + 3) & ~3);
}

// A 24-bit red-green-blue copy of any surface SDL_image decodes (palette,
// 16-bit, 32-bit with alpha, blue-green-red BMP), or null.
SDL_Surface* to_packed_rgb(SDL_Surface* s) {
    SDL_PixelFormat rgb = {};
    rgb.BitsPerPixel = 24;
    rgb.BytesPerPixel = 3;
    rgb.Rmask = kRmask;
    rgb.Gmask = kGmask;
    rgb.Bmask = kBmask;
    rgb.Rshift = kRshift;
    rgb.Gshift = 8;
    rgb.Bshift = kBshift;
    rgb.alpha = 255;
    return SDL_ConvertSurface(s, &rgb, SDL_SWSURFACE);
}

// The texture object: a full mipmap chain, linear filters, modulated by the
// fragment's colour, repeating (OpenGL's default wrap).
GLuint upload(const SDL_Surface* pixels) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, pixels->w, pixels->h, GL_RGB, GL_UNSIGNED_BYTE, pixels->pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    return name;
}

}  // namespace

GLuint load_texture(const std::string& path, SDL_Surface*& decoded) {
    std::cout << "Texture file: " << path << "\n";

    decoded = IMG_Load(path.c_str());
    if (decoded == nullptr) {
        std::cout << "Couldn't load texture " << path << ": " << IMG_GetError() << "\n\n";
        return 0;
    }

    SDL_Surface* pixels = decoded;
    if (!is_packed_rgb(decoded)) {
        pixels = to_packed_rgb(decoded);
        if (pixels == nullptr) {
            std::cout << "Couldn't convert texture " << path << " to RGB: " << SDL_GetError() << "\n\n";
            SDL_FreeSurface(decoded);
            decoded = nullptr;
            return 0;
        }
    }

    const GLuint name = upload(pixels);
    if (pixels != decoded) SDL_FreeSurface(pixels);
    SDL_FreeSurface(decoded);
    decoded = nullptr;
    std::cout << " OK\n\n";
    return name;
}

bool decode_image(const std::string& path, MapImage& image, std::string& why) {
    SDL_Surface* decoded = IMG_Load(path.c_str());
    if (decoded == nullptr) {
        why = IMG_GetError();
        return false;
    }
    // SDL's own 32-bit surface with R, G, B, A in byte order.
    SDL_PixelFormat rgba = {};
    rgba.BitsPerPixel = 32;
    rgba.BytesPerPixel = 4;
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    rgba.Rmask = 0x000000FF, rgba.Gmask = 0x0000FF00, rgba.Bmask = 0x00FF0000, rgba.Amask = 0xFF000000;
    rgba.Rshift = 0, rgba.Gshift = 8, rgba.Bshift = 16, rgba.Ashift = 24;
#else
    rgba.Rmask = 0xFF000000, rgba.Gmask = 0x00FF0000, rgba.Bmask = 0x0000FF00, rgba.Amask = 0x000000FF;
    rgba.Rshift = 24, rgba.Gshift = 16, rgba.Bshift = 8, rgba.Ashift = 0;
#endif
    rgba.alpha = 255;
    SDL_Surface* pixels = SDL_ConvertSurface(decoded, &rgba, SDL_SWSURFACE);
    SDL_FreeSurface(decoded);
    if (pixels == nullptr || pixels->w <= 0 || pixels->h <= 0) {
        why = SDL_GetError();
        if (pixels != nullptr) SDL_FreeSurface(pixels);
        return false;
    }
    image.width = pixels->w;
    image.height = pixels->h;
    image.rgba.resize(4 * static_cast<size_t>(pixels->w) * pixels->h);
    const unsigned char* rows = static_cast<const unsigned char*>(pixels->pixels);
    for (int y = 0; y < pixels->h; ++y)
        std::copy(rows + static_cast<size_t>(y) * pixels->pitch,
                  rows + static_cast<size_t>(y) * pixels->pitch + 4 * pixels->w,
                  image.rgba.begin() + 4 * static_cast<size_t>(y) * pixels->w);
    SDL_FreeSurface(pixels);
    return true;
}

GLuint upload_rgba(const MapImage& image, bool alpha_only) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    gluBuild2DMipmaps(GL_TEXTURE_2D, alpha_only ? GL_ALPHA : 4, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                      image.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    return name;
}

GLuint load_texture(const std::string& path) {
    SDL_Surface* decoded = nullptr;
    return load_texture(path, decoded);
}
