// The whole scene on screen: the per-corner mesh of sceneMesh with one
// OpenGL texture per slot, drawn slot by slot from its flat arrays in the
// render modes of drawGL_ase. Used when a model is named on the command line.
#ifndef SCENEVIEW_H
#define SCENEVIEW_H

#include <GL/gl.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fitting.h"
#include "mapImage.h"
#include "sceneLights.h"
#include "sceneMesh.h"

struct SceneView {
    SceneMesh mesh;
    std::vector<GLuint> textures;  // one per slot of mesh; 0: the slot is drawn in its colour
    std::vector<std::string> texture_files;  // the image files the textures came from, each once
    // The mapping channel textures are drawn through: 1, or one of mesh.channels.
    int uv_channel = 1;
    // Per slot, what its texture's alpha asks of the drawing: an opacity map
    // packed in cuts holes (binary) or blends (graded); opaque otherwise.
    std::vector<Coverage> coverage;
    std::vector<char> masked;  // per slot: its texture's alpha holds its opacity
    // Per slot: its texture is white (a mask with no colour map), so the
    // slot's colour shows.
    std::vector<char> white;
    std::vector<GLuint> alpha_textures;  // per slot cut by its mask: that alpha alone, for the plain mode
    // Per slot: its self-illumination map's and its specular-level map's
    // textures (0: none), each drawn in a pass of its own.
    std::vector<GLuint> glow_textures, level_textures;
    // The scene's own lights (the brightest eight) at the pose shown, and
    // its ambient light: what --lights scene draws with.
    std::vector<PlacedLight> lights;
    float ambient[3] = {0.0f, 0.0f, 0.0f};
};

// The texture coordinates of the view's channel: the first channel's when
// the mesh has not the one asked for.
const std::vector<float>& drawn_texcoords(const SceneView& view);

// What went wrong with a bitmap, in one line for the user without the
// program's name: handed over as soon as it is known, so that the caller
// can say it between the report lines of the files tried.
using TextureWarning = std::function<void(const std::string& warning)>;

// The textures of every slot's bitmap, each bitmap looked for once (under
// the --textures roots first, see find_texture_files): `loaded`
// maps a bitmap to its texture (0: none of its places held an image that
// loads) and gains every bitmap looked for here. Each file tried is reported
// as load_texture does; a bitmap with no texture gets one warning, naming
// every place looked or every file that failed. A slot without a bitmap is
// never looked up.
void load_scene_textures(SceneView& view, const std::string& model_path, const std::vector<std::string>& roots,
                         std::map<std::string, GLuint>& loaded, const TextureWarning& warn);

// One frame of the scene in mode 0 (textured, or the slot's colour), 1
// (white wireframe) or 2 (plain white); lighting switched on for the time of
// the drawing when `lit`, as drawGL_ase does. The collision hulls' slots
// only when `hulls`: last, as unlit lines in a colour of their own, in
// every mode. `scene_lights`: lit by view.lights and the scene's ambient
// light, with each material's ambient colour, in place of the camera's
// light (which stays when the scene has no light on); their positions are
// taken in the model-view matrix current at the call. `shown`: a mesh drawn
// in place of view.mesh with the same slots (its simplified mesh, lod.h).
void drawGL_scene(const SceneView& view, int mode, bool lit, bool hulls = false, bool scene_lights = false,
                  const SceneMesh* shown = nullptr);

#endif
