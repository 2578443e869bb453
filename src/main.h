// The viewer application: window, projection, light, texture, frame loop and
// the drawing of the mesh. Declared here for the entry file and the tests.
#ifndef MAIN_H
#define MAIN_H

#include <GL/gl.h>
#include "SDL.h"

#include <string>

#include "aseObject.h"

extern float lpos[4];
extern float ldif[4];
extern float lamb[4];
extern float lspe[4];
extern bool has_light;
extern int MODE_RENDU;
extern SDL_Surface* surface;
extern aseObject* laseobject;
extern GLuint lasetexture;
extern SDL_Surface* sdlasetexture;

SDL_Surface* InitSDL();                       // 800 x 600
SDL_Surface* InitSDL(int width, int height);
void redimensionner(int w, int h);
void ViewPerspective();                       // for 800 x 600
void ViewPerspective(int width, int height);
void ViewOrtho();
void drawGL_ase(int mode);
void drawGL_Repere();
void InitTexture(Material material);           // from ./media/
void LoadTexture(const std::string& path);
// LoadTexture's steps and report for any image: its texture name, 0 when
// the image does not load.
GLuint load_texture(const std::string& path);
// Where the texture `bitmap` of a model is: ./media/ for the default model
// (an empty model_path); for a model named on the command line, media/
// beside it, else beside it when only that file exists.
std::string texture_path(const std::string& model_path, const std::string& bitmap);

// The viewer's main function; the entry file calls it once SDL's tick
// counter runs. `aseviewer [OPTIONS] [MODEL]`: see usage_text(). Returns the
// process exit status.
int SDL_main(int argc, char** argv);

#endif
