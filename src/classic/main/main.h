// The viewer application: its globals, window, projection, the drawing of the
// mesh, its texture and SDL_main, which reads as the steps of a run; the
// texture upload, GL state, view and camera live in units of their own.
// Declared here for the entry file, the tests and the drawing benchmark.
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
SDL_Surface* InitSDL(int width, int height, Uint32 extra_flags);  // SDL_RESIZABLE, say
// The window at another size, with the flags it was opened with.
SDL_Surface* ResizeSDL(int width, int height);
void redimensionner(int w, int h);
void ViewPerspective();                       // for 800 x 600
void ViewPerspective(int width, int height);
void ViewOrtho();
void drawGL_ase(int mode);
void drawGL_Repere();
void InitTexture(Material material);           // from ./media/
// The texture at `path` into lasetexture (left as it was when the image
// does not load), decoded through sdlasetexture.
void LoadTexture(const std::string& path);

// The viewer's main function; the entry file calls it once SDL's tick
// counter runs. `aseviewer [OPTIONS] [MODEL]`: see usage_text(). Returns the
// process exit status.
int SDL_main(int argc, char** argv);

#endif
