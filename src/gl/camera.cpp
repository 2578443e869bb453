// Placing the camera from the view state: the only OpenGL of the view.
#include "camera.h"

#include <GL/gl.h>

#include "fitting.h"
#include "view.h"

void place_camera(const ViewState& view, const Fit* framing) {
    glTranslatef(0.0f, 0.0f, -view.distance);
    // No tilt, no call: the default run makes exactly its translation and its turn.
    if (view.elevation != 0.0f) glRotatef(view.elevation, 1.0f, 0.0f, 0.0f);
    glRotatef(view.angle, 0.0f, 1.0f, 0.0f);
    if (framing != nullptr) {
        glScalef(framing->scale, framing->scale, framing->scale);
        glTranslatef(-framing->centre.x, -framing->centre.y, -framing->centre.z);
    }
}
