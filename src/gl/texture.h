// Textures: an image file decoded with SDL_image, brought to 24-bit RGB rows
// and handed to OpenGL as a mipmapped texture. Used for the model's first
// material at start-up and for every bitmap of a scene.
#ifndef TEXTURE_H
#define TEXTURE_H

#include <GL/gl.h>
#include "SDL.h"

#include <string>

// Reports "Texture file: PATH", decodes it into `decoded` (which holds the
// image only while it is being uploaded, then null again), uploads it and
// reports " OK". Returns the texture's name, or 0 with the reason reported
// when the image does not load or convert.
GLuint load_texture(const std::string& path, SDL_Surface*& decoded);

// The same, for an image nobody else needs to see decoded.
GLuint load_texture(const std::string& path);

#endif
