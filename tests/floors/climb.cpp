// Must not compile: the scene floor reaching up to the drawing's header. The
// floors.climb_does_not_compile test builds it and expects the include to fail.
#include "sceneView.h"
