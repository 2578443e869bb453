// The viewer's OpenGL state, in the order it has always been set.
#include "glSetup.h"

#include <GL/gl.h>

namespace {

// The headlight's colours, kept for restore_headlight.
float headlight[3][4];

}  // namespace

void init_gl_state(const float diffuse[4], const float ambient[4], const float specular[4], const float position[4]) {
    // Only the three colours are kept for restore_headlight, so the caller's arrays need not
    // outlive this call; the position is not kept.
    for (int k = 0; k < 4; ++k)
        headlight[0][k] = diffuse[k], headlight[1][k] = ambient[k], headlight[2][k] = specular[k];
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_NORMALIZE);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);

    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
    // GL transforms the position by the model-view matrix current at this call.
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    glEnable(GL_LIGHT1);
}

void restore_headlight() {
    glLightfv(GL_LIGHT1, GL_DIFFUSE, headlight[0]);
    glLightfv(GL_LIGHT1, GL_AMBIENT, headlight[1]);
    glLightfv(GL_LIGHT1, GL_SPECULAR, headlight[2]);
    // A cutoff of 180 makes light 1 a plain point light again, and a quadratic factor of 0 clears
    // any fall-off left by a scene light; the position is left for the next frame to set.
    glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 180.0f);
    glLightf(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, 0.0f);
    glEnable(GL_LIGHT1);
}
