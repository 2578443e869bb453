// Drawing a whole scene: per slot its texture or colour, then its corners in
// immediate mode straight from the mesh's arrays, in order.
#include "sceneView.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <sstream>

#include "glSetup.h"
#include "shading.h"
#include "texture.h"
#include "textureLookup.h"

namespace {

// OpenGL's default diffuse reflectance. Lit textured faces get it, so that a
// model named on the command line is lit as the default run lights it; a
// colour slot's diffuse colour takes its place.
const float kDefaultDiffuse = 0.8f;

// Triangles sent between two flushes. Mesa's software renderer bins every
// triangle of a frame before it draws any: a million faces held ~65 MB of
// bins. A flush now and then lets it draw and free them as it goes.
const size_t kFlushCorners = 3 * 65536;

// The collision hulls' lines: a green that neither the white wireframe nor
// a usual material is, as game editors show collision.
const float kHullColour[3] = {0.3f, 1.0f, 0.4f};

// Where a chunk of corners finds its values: the arrays, and the vertex of
// each corner (none: vertex i is corner i, the arrays start at the chunk).
struct Corners {
    const float* p;
    const float* n;
    const float* uv;    // null: untextured
    const float* rgba;  // null: no vertex colours
    const uint32_t* index;
    size_t vertex(size_t c) const { return index ? index[c] : c; }
};

void send_lines(const Corners& k, size_t corners) {
    // Each triangle's edges as segments a-b, b-c, c-a, as drawGL_ase sends them.
    static const int kEdges[] = {0, 1, 1, 2, 2, 0};
    for (size_t t = 0; t + 3 <= corners; t += 3)
        for (int e : kEdges) {
            const size_t i = 3 * k.vertex(t + e);
            glNormal3f(k.n[i], k.n[i + 1], k.n[i + 2]);
            glVertex3f(k.p[i], k.p[i + 1], k.p[i + 2]);
        }
}

// Lines given once each, as vertex pairs.
void send_edges(const float* p, const float* n, const uint32_t* ends, size_t count) {
    for (size_t e = 0; e < count; ++e) {
        const size_t i = 3 * size_t(ends[e]);
        glNormal3f(n[i], n[i + 1], n[i + 2]);
        glVertex3f(p[i], p[i + 1], p[i + 2]);
    }
}

void send_triangles(const Corners& k, size_t corners) {
    for (size_t c = 0; c < corners; ++c) {
        const size_t v = k.vertex(c);
        const float* n = k.n + 3 * v;
        const float* p = k.p + 3 * v;
        glNormal3f(n[0], n[1], n[2]);
        if (k.uv) glTexCoord2f(k.uv[2 * v], k.uv[2 * v + 1]);
        glVertex3f(p[0], p[1], p[2]);
    }
}

// The same with a colour per corner: its vertex colour where it has one,
// the slot's colour where it has none.
void send_coloured_triangles(const Corners& k, const float* base, size_t corners) {
    for (size_t c = 0; c < corners; ++c) {
        const size_t v = k.vertex(c);
        const float* rgba = k.rgba + 4 * v;
        if (rgba[3] != 0.0f) {
            glColor4f(rgba[0], rgba[1], rgba[2], base[3]);
        } else {
            glColor4f(base[0], base[1], base[2], base[3]);
        }
        const float* n = k.n + 3 * v;
        const float* p = k.p + 3 * v;
        glNormal3f(n[0], n[1], n[2]);
        if (k.uv) glTexCoord2f(k.uv[2 * v], k.uv[2 * v + 1]);
        glVertex3f(p[0], p[1], p[2]);
    }
}

}  // namespace

namespace {

// The texture of a bitmap, each bitmap looked for once: `loaded` holds the
// name, `files` the image files each bitmap was found in.
GLuint plain_texture(SceneView& view, const std::string& model_path, const std::vector<std::string>& roots,
                     const std::string& bitmap, std::map<std::string, GLuint>& loaded, const TextureWarning& warn,
                     const char* without = "drawn in its material's colour") {
    auto known = loaded.find(bitmap);
    if (known != loaded.end()) return known->second;
    const TextureFiles search = find_texture_files(model_path, roots, bitmap);
    GLuint name = 0;
    for (size_t i = 0; i < search.files.size() && name == 0; ++i) {
        name = load_texture(search.files[i]);
        if (name != 0) view.texture_files.push_back(search.files[i]);
    }
    if (name == 0 && search.files.empty()) {
        warn(texture_not_found(bitmap, search) + "; " + without);
    } else if (name == 0) {
        std::string files;
        for (size_t i = 0; i < search.files.size(); ++i) files += (i ? ", " : "") + search.files[i];
        warn("texture \"" + bitmap + "\": no file of it loads (" + files + "); " + without);
    }
    loaded.emplace(bitmap, name);
    return name;
}

// The first file of `bitmap` that decodes, reported as a texture file is;
// false, with a warning, when none does.
bool decode_map(const std::string& model_path, const std::vector<std::string>& roots, const std::string& bitmap,
                const char* kind, MapImage& image, std::string& file, const TextureWarning& warn) {
    const TextureFiles search = find_texture_files(model_path, roots, bitmap);
    std::string failures;
    for (const std::string& path : search.files) {
        std::cout << "Texture file: " << path << "\n";
        std::string why;
        if (decode_image(path, image, why)) {
            file = path;
            return true;
        }
        std::cout << "Couldn't load texture " << path << ": " << why << "\n\n";
        failures += (failures.empty() ? "" : ", ") + path;
    }
    if (search.files.empty()) {
        warn(std::string(kind) + " " + texture_not_found(bitmap, search));
    } else {
        warn(std::string(kind) + " \"" + bitmap + "\": no file of it loads (" + failures + ")");
    }
    return false;
}

std::string map_key(const SceneMap& m) {
    std::ostringstream key;
    key << m.amount << ' ' << m.u_offset << ' ' << m.v_offset << ' ' << m.u_tiling << ' ' << m.v_tiling << ' '
        << m.angle;
    return key.str();
}

}  // namespace

void load_scene_textures(SceneView& view, const std::string& model_path, const std::vector<std::string>& roots,
                         std::map<std::string, GLuint>& loaded, const TextureWarning& warn) {
    view.textures.assign(view.mesh.slots.size(), 0);
    view.coverage.assign(view.mesh.slots.size(), Coverage::opaque);
    // Packed textures, by what went into them; each with its coverage.
    struct Packed {
        GLuint name = 0;
        Coverage coverage = Coverage::opaque;
        bool masked = false;  // the opacity map is in its alpha
        GLuint alpha = 0;     // that alpha alone, when it cuts
        bool white = false;   // no colour map in it
    };
    std::map<std::string, Packed> packed;
    view.masked.assign(view.mesh.slots.size(), 0);
    view.alpha_textures.assign(view.mesh.slots.size(), 0);
    view.white.assign(view.mesh.slots.size(), 0);
    view.glow_textures.assign(view.mesh.slots.size(), 0);
    view.level_textures.assign(view.mesh.slots.size(), 0);
    for (size_t s = 0; s < view.mesh.slots.size(); ++s) {
        const MeshSlot& slot = view.mesh.slots[s];
        if (!slot.glow_bitmap.empty())
            view.glow_textures[s] = plain_texture(view, model_path, roots, slot.glow_bitmap, loaded, warn,
                                                  "the material glows by its own amount");
        if (!slot.level_bitmap.empty())
            view.level_textures[s] = plain_texture(view, model_path, roots, slot.level_bitmap, loaded, warn,
                                                   "its highlight drawn at its own level");
        if (!slot.opacity_bitmap.empty()) {
            const std::string key = slot.bitmap + '\n' + map_key(slot.colour_map) + '\n' + slot.opacity_bitmap + '\n' +
                                    map_key(slot.opacity_map) + '\n' + std::to_string(slot.opacity);
            auto known = packed.find(key);
            if (known == packed.end()) {
                Packed made;
                MapImage colour, mask;
                std::string colour_file, mask_file;
                const bool coloured =
                    !slot.bitmap.empty() &&
                    decode_map(model_path, roots, slot.bitmap, "texture", colour, colour_file,
                               [&](const std::string& w) { warn(w + "; drawn in its material's colour"); });
                const bool masked = decode_map(model_path, roots, slot.opacity_bitmap, "opacity map", mask, mask_file,
                                               [&](const std::string& w) { warn(w + "; drawn without it"); });
                if (masked) {
                    const MapImage drawn = pack_opacity(coloured ? colour : MapImage{}, slot.colour_map, mask,
                                                        slot.opacity_map, slot.opacity);
                    // Told from the mask's own texels: resampled, a black and
                    // white mask gains a grey fringe along its edges.
                    SceneMap untransformed;
                    untransformed.amount = slot.opacity_map.amount;
                    const Coverage coverage =
                        classify_alpha(pack_opacity(MapImage{}, untransformed, mask, untransformed, slot.opacity));
                    made = {upload_rgba(drawn), coverage, true, 0, !coloured};
                    if (made.coverage == Coverage::binary) made.alpha = upload_rgba(drawn, true);
                    std::cout << " OK\n\n";
                    view.texture_files.push_back(mask_file);
                    if (coloured) view.texture_files.push_back(colour_file);
                } else if (coloured) {
                    made.name = upload_rgba(colour);
                    std::cout << " OK\n\n";
                    view.texture_files.push_back(colour_file);
                }
                known = packed.emplace(key, made).first;
            }
            view.textures[s] = known->second.name;
            view.coverage[s] = known->second.coverage;
            view.masked[s] = known->second.masked;
            view.alpha_textures[s] = known->second.alpha;
            view.white[s] = known->second.white;
            continue;
        }
        if (slot.bitmap.empty()) continue;
        view.textures[s] = plain_texture(view, model_path, roots, slot.bitmap, loaded, warn);
    }
}

namespace {

const std::vector<float>& channel_texcoords(const SceneMesh& mesh, int channel) {
    const std::vector<int>& channels = mesh.channels;
    const auto at = std::find(channels.begin(), channels.end(), channel);
    return at == channels.end() ? mesh.texcoords : mesh.channel_texcoords[at - channels.begin()];
}

}  // namespace

const std::vector<float>& drawn_texcoords(const SceneView& view) {
    return channel_texcoords(view.mesh, view.uv_channel);
}

namespace {

bool any(const float (&v)[3]) { return v[0] != 0.0f || v[1] != 0.0f || v[2] != 0.0f; }

// The scene's lights in place of the camera's, or (`on` false) the camera's
// back. GL's defaults are what a light the scene does not set keeps.
void light_scene(const SceneView& view, bool on) {
    const int count = static_cast<int>(std::min<size_t>(view.lights.size(), kMaxLights));
    if (!on) {
        for (int i = 0; i < count; ++i) glDisable(GL_LIGHT0 + i);
        const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};  // GL's default
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        restore_headlight();
        return;
    }
    glDisable(GL_LIGHT1);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < count; ++i) {
        const PlacedLight& p = view.lights[i];
        const GLenum light = GL_LIGHT0 + i;
        const float colour[4] = {p.colour[0], p.colour[1], p.colour[2], 1.0f};
        const float direction[4] = {p.direction[0], p.direction[1], p.direction[2], 0.0f};
        glLightfv(light, GL_AMBIENT, black);
        glLightfv(light, GL_DIFFUSE, colour);
        glLightfv(light, GL_SPECULAR, colour);
        glLightfv(light, GL_POSITION, p.position);
        glLightfv(light, GL_SPOT_DIRECTION, direction);
        glLightf(light, GL_SPOT_CUTOFF, p.cutoff);
        glLightf(light, GL_SPOT_EXPONENT, p.exponent);
        glLightf(light, GL_CONSTANT_ATTENUATION, p.attenuation[0]);
        glLightf(light, GL_LINEAR_ATTENUATION, p.attenuation[1]);
        glLightf(light, GL_QUADRATIC_ATTENUATION, p.attenuation[2]);
        glEnable(light);
    }
    const float ambient[4] = {view.ambient[0], view.ambient[1], view.ambient[2], 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

// A map drawn as a pass of its own over the faces just drawn: added to
// them, only where they are (depth equal), through the map's transform. The
// glow (self-illumination map) unlit in the material's colour; the
// specular level lit by the highlight alone. `blending`: the see-through
// pass is under way, and its blending stays.
void map_pass(const MeshSlot& slot, GLuint texture, bool glow, bool blending, int mode, bool own_lights,
              const std::function<void()>& faces) {
    const SceneMap& map = glow ? slot.glow_map : slot.level_map;
    float matrix[16];
    map_matrix(slot.colour_map, map, matrix);
    const float amount = map.amount > 0.0f ? std::min(map.amount, 1.0f) : 0.0f;
    if (!blending) glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_EQUAL);
    if (mode != 0) glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(matrix);
    glMatrixMode(GL_MODELVIEW);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (glow) {
        glDisable(GL_LIGHTING);
        glColor4f(slot.colour[0] * amount, slot.colour[1] * amount, slot.colour[2] * amount, 1.0f);
    } else {
        // Diffuse (tracked from the colour), ambient and glow out: the
        // texture scales what is left, the highlight.
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
        const float specular[4] = {slot.level_colour[0] * amount, slot.level_colour[1] * amount,
                                   slot.level_colour[2] * amount, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shine_exponent(slot.shine));
    }
    faces();
    if (glow) {
        glEnable(GL_LIGHTING);
    } else {
        const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};  // GL's default
        const float own[4] = {slot.ambient[0], slot.ambient[1], slot.ambient[2], 1.0f};
        const float diffuse[4] = {kDefaultDiffuse, kDefaultDiffuse, kDefaultDiffuse, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, own_lights ? own : ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    }
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    if (mode != 0) glDisable(GL_TEXTURE_2D);
    glDepthFunc(GL_LEQUAL);
    if (blending) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

// What the slot's material adds to today's drawing, set before its faces
// and taken back after them; a slot with none of it makes no call. Under
// the scene's lights, its ambient colour too.
void shade_slot(const MeshSlot& slot, int mode, bool lit, bool on, bool own_lights = false,
                bool level_map = false) {
    if (slot.two_sided) {
        if (on) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
        }
        if (lit) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? GL_TRUE : GL_FALSE);
    }
    if (!lit || mode == 1) return;
    if (own_lights) {
        const float fallback[4] = {0.2f, 0.2f, 0.2f, 1.0f};  // GL's default
        const float ambient[4] = {slot.ambient[0], slot.ambient[1], slot.ambient[2], 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, on ? ambient : fallback);
    }
    if (slot.flat) glShadeModel(on ? GL_FLAT : GL_SMOOTH);
    // A specular-level map gives the highlight in a pass of its own.
    if (any(slot.specular) && !level_map) {
        const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float specular[4] = {slot.specular[0], slot.specular[1], slot.specular[2], 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, on ? specular : none);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, on ? shine_exponent(slot.shine) : 0.0f);
    }
    if (any(slot.emission)) {
        const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float emission[4] = {slot.emission[0], slot.emission[1], slot.emission[2], 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, on ? emission : none);
    }
}

}  // namespace

void drawGL_scene(const SceneView& view, int mode, bool lit, bool hulls, bool scene_lights, const SceneMesh* shown) {
    if (lit) glEnable(GL_LIGHTING);
    if (mode < 0 || mode > 2) {
        if (lit) glDisable(GL_LIGHTING);
        return;
    }
    const bool own_lights = lit && scene_lights && !view.lights.empty();
    if (own_lights) light_scene(view, true);

    const SceneMesh& mesh = shown != nullptr ? *shown : view.mesh;
    const std::vector<float>& texcoords = channel_texcoords(mesh, view.uv_channel);
    // Only the textured mode shows colours, and only under the light does
    // the material need to follow them.
    const bool tracked = mode == 0 && lit;
    if (mode == 0) {
        glEnable(GL_TEXTURE_2D);
    } else {
        glColor3f(1.0f, 1.0f, 1.0f);
    }
    if (tracked) {
        glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }

    // Opaque slots first; then, in the textured mode, the see-through ones,
    // blended over them without hiding each other.
    bool see_through = false;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            if (!see_through) break;
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        for (size_t s = 0; s < mesh.slots.size(); ++s) {
            const MeshSlot& slot = mesh.slots[s];
            if (slot.count == 0 || slot.collision) continue;
            // An opacity map in the texture's alpha: holes cut, or blended
            // in the textured mode; only the holes in the plain one, which
            // draws transparency opaque.
            const bool masked = mode != 1 && s < view.masked.size() && view.masked[s];
            const Coverage cover = masked ? view.coverage[s] : Coverage::opaque;
            const bool blended = mode == 0 && (masked ? cover == Coverage::graded : slot.opacity < 1.0f);
            const bool cut = cover == Coverage::binary;
            see_through = see_through || blended;
            if (blended != (pass == 1)) continue;
            GLuint texture = mode == 0 && s < view.textures.size() ? view.textures[s] : 0;
            float base[4] = {slot.colour[0], slot.colour[1], slot.colour[2], masked ? 1.0f : slot.opacity};
            if (mode == 0) {
                // Texture 0 holds no image: OpenGL draws untextured while it is bound.
                glBindTexture(GL_TEXTURE_2D, texture);
                if (texture != 0 && !(s < view.white.size() && view.white[s]))
                    base[0] = base[1] = base[2] = tracked ? kDefaultDiffuse : 1.0f;
                glColor4f(base[0], base[1], base[2], base[3]);
            } else if (masked && cut) {
                // White, the holes from the mask's alpha alone.
                texture = view.alpha_textures[s];
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, texture);
            }
            if (cut) {
                glEnable(GL_ALPHA_TEST);
                glAlphaFunc(GL_GREATER, 0.5f);
            }
            const GLuint glow = lit && mode != 1 && s < view.glow_textures.size() ? view.glow_textures[s] : 0;
            const GLuint level = lit && mode != 1 && s < view.level_textures.size() ? view.level_textures[s] : 0;
            shade_slot(slot, mode, lit, true, own_lights, level != 0);
            // The slot's corners, chunk by chunk; `plain`: as triangles
            // textured through the drawn coordinates, for a map's pass.
            auto draw_faces = [&](bool plain) {
                if (!plain && mode == 1 && slot.edge_count > 0) {
                    for (size_t done = 0; done < slot.edge_count; done += kFlushCorners) {
                        if (done > 0) glFlush();
                        glBegin(GL_LINES);
                        send_edges(mesh.positions.data(), mesh.normals.data(), &mesh.edges[slot.edge_first + done],
                                   std::min(kFlushCorners, slot.edge_count - done));
                        glEnd();
                    }
                    return;
                }
                for (size_t done = 0; done < slot.count; done += kFlushCorners) {
                    const size_t count = std::min(kFlushCorners, slot.count - done);
                    if (done > 0) glFlush();
                    const size_t at = slot.first + done;
                    // Indexed, the chunk's corners name vertices anywhere in the arrays.
                    const size_t v = mesh.indices.empty() ? at : 0;
                    const bool coloured = !plain && mode == 0 && slot.vertex_colours;
                    const Corners k{&mesh.positions[3 * v], &mesh.normals[3 * v],
                                    plain || texture != 0 ? &texcoords[2 * v] : nullptr,
                                    coloured ? &mesh.colours[4 * v] : nullptr,
                                    mesh.indices.empty() ? nullptr : &mesh.indices[at]};
                    if (!plain && mode == 1) {
                        glBegin(GL_LINES);
                        send_lines(k, count);
                    } else if (coloured) {
                        glBegin(GL_TRIANGLES);
                        send_coloured_triangles(k, base, count);
                    } else {
                        glBegin(GL_TRIANGLES);
                        send_triangles(k, count);
                    }
                    glEnd();
                }
            };
            draw_faces(false);
            if (!texcoords.empty()) {
                if (glow != 0) map_pass(slot, glow, true, pass == 1, mode, own_lights, [&] { draw_faces(true); });
                if (level != 0) map_pass(slot, level, false, pass == 1, mode, own_lights, [&] { draw_faces(true); });
                if (glow != 0 || level != 0) {
                    // The slot's own texture and colour again for what follows.
                    if (mode == 0) glBindTexture(GL_TEXTURE_2D, texture);
                    if (mode == 0) glColor4f(base[0], base[1], base[2], base[3]);
                }
            }
            shade_slot(slot, mode, lit, false, own_lights, level != 0);
            if (cut) glDisable(GL_ALPHA_TEST);
            if (mode == 2 && masked && cut) glDisable(GL_TEXTURE_2D);
        }
    }
    if (see_through) {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    if (tracked) {
        // Tracking wrote the colours into the material: give it back its default.
        glColor4f(kDefaultDiffuse, kDefaultDiffuse, kDefaultDiffuse, 1.0f);
        glDisable(GL_COLOR_MATERIAL);
    }
    if (mode == 0) glDisable(GL_TEXTURE_2D);
    if (own_lights) light_scene(view, false);
    if (lit) glDisable(GL_LIGHTING);

    // The hulls over the model, its light and texture off already.
    bool any_hull = false;
    for (const MeshSlot& slot : mesh.slots) any_hull = any_hull || (slot.collision && slot.count > 0);
    if (!hulls || !any_hull) return;
    glColor3f(kHullColour[0], kHullColour[1], kHullColour[2]);
    for (const MeshSlot& slot : mesh.slots) {
        if (!slot.collision || slot.count == 0) continue;
        glBegin(GL_LINES);
        const size_t v = mesh.indices.empty() ? slot.first : 0;
        send_lines(Corners{&mesh.positions[3 * v], &mesh.normals[3 * v], nullptr, nullptr,
                           mesh.indices.empty() ? nullptr : &mesh.indices[slot.first]},
                   slot.count);
        glEnd();
    }
    // The colour the drawing leaves otherwise.
    const float after = tracked ? kDefaultDiffuse : 1.0f;
    glColor4f(after, after, after, 1.0f);
}
