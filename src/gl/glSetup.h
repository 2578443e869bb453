// The fixed-function state the viewer draws with, set once after the window
// opens. The viewer and the drawing benchmark share it, so that frames are
// timed under the state they are shown with.
#ifndef GLSETUP_H
#define GLSETUP_H

// Depth test (less or equal), normals renormalised, back faces culled
// (counter-clockwise triangles face the viewer), texturing on; light 1 with
// the given colours and position, given while the model-view matrix is the
// identity, so fixed in eye space. Lighting itself stays off: the drawing
// switches it on for the time of a frame.
void init_gl_state(const float diffuse[4], const float ambient[4], const float specular[4], const float position[4]);

// Light 1 as init_gl_state set it, after the scene's own lights took its
// place for a frame (its position is set again before each frame).
void restore_headlight();

#endif
