// Textures: an image file decoded with SDL_image, brought to 24-bit RGB rows
// and handed to OpenGL as a mipmapped texture. Used for the model's first
// material at start-up and for every bitmap of a scene.
#ifndef TEXTURE_H
#define TEXTURE_H

#include <GL/gl.h>
#include "SDL.h"

#include <string>
#include "mapImage.h"

// Reports "Texture file: PATH", decodes it into `decoded` (which holds the
// image only while it is being uploaded, then null again), uploads it and
// reports " OK". Returns the texture's name, or 0 with the reason reported
// when the image does not load or convert.
GLuint load_texture(const std::string& path, SDL_Surface*& decoded);

// The same, for an image nobody else needs to see decoded.
GLuint load_texture(const std::string& path);

// An image file's pixels as R, G, B, A bytes, rows from the top; false with
// SDL_image's reason in `why`. Nothing reported.
bool decode_image(const std::string& path, MapImage& image, std::string& why);

// A texture of RGBA pixels (an opacity map packed in), uploaded as
// load_texture uploads; `alpha_only`: their alpha alone.
GLuint upload_rgba(const MapImage& image, bool alpha_only = false);

#endif
