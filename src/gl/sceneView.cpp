// Drawing a whole scene: per slot its texture or colour, then its corners in
// immediate mode straight from the mesh's arrays, in order.
#include "sceneView.h"

#include <algorithm>
#include <cstdint>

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

void load_scene_textures(SceneView& view, const std::string& model_path, const std::vector<std::string>& roots,
                         std::map<std::string, GLuint>& loaded, const TextureWarning& warn) {
    view.textures.assign(view.mesh.slots.size(), 0);
    for (size_t s = 0; s < view.mesh.slots.size(); ++s) {
        const std::string& bitmap = view.mesh.slots[s].bitmap;
        if (bitmap.empty()) continue;
        auto known = loaded.find(bitmap);
        if (known == loaded.end()) {
            const TextureFiles search = find_texture_files(model_path, roots, bitmap);
            GLuint name = 0;
            for (size_t i = 0; i < search.files.size() && name == 0; ++i) {
                name = load_texture(search.files[i]);
                if (name != 0) view.texture_files.push_back(search.files[i]);
            }
            if (name == 0 && search.files.empty()) {
                warn(texture_not_found(bitmap, search) + "; drawn in its material's colour");
            } else if (name == 0) {
                std::string files;
                for (size_t i = 0; i < search.files.size(); ++i) files += (i ? ", " : "") + search.files[i];
                warn("texture \"" + bitmap + "\": no file of it loads (" + files + "); drawn in its material's colour");
            }
            known = loaded.emplace(bitmap, name).first;
        }
        view.textures[s] = known->second;
    }
}

const std::vector<float>& drawn_texcoords(const SceneView& view) {
    const std::vector<int>& channels = view.mesh.channels;
    const auto at = std::find(channels.begin(), channels.end(), view.uv_channel);
    return at == channels.end() ? view.mesh.texcoords : view.mesh.channel_texcoords[at - channels.begin()];
}

namespace {

bool any(const float (&v)[3]) { return v[0] != 0.0f || v[1] != 0.0f || v[2] != 0.0f; }

// What the slot's material adds to today's drawing, set before its faces
// and taken back after them; a slot with none of it makes no call.
void shade_slot(const MeshSlot& slot, int mode, bool lit, bool on) {
    if (slot.two_sided) {
        if (on) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
        }
        if (lit) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? GL_TRUE : GL_FALSE);
    }
    if (!lit || mode == 1) return;
    if (slot.flat) glShadeModel(on ? GL_FLAT : GL_SMOOTH);
    if (any(slot.specular)) {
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

void drawGL_scene(const SceneView& view, int mode, bool lit, bool hulls) {
    if (lit) glEnable(GL_LIGHTING);
    if (mode < 0 || mode > 2) {
        if (lit) glDisable(GL_LIGHTING);
        return;
    }

    const SceneMesh& mesh = view.mesh;
    const std::vector<float>& texcoords = drawn_texcoords(view);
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
            const bool blended = mode == 0 && slot.opacity < 1.0f;
            see_through = see_through || blended;
            if (blended != (pass == 1)) continue;
            const GLuint texture = mode == 0 && s < view.textures.size() ? view.textures[s] : 0;
            float base[4] = {slot.colour[0], slot.colour[1], slot.colour[2], slot.opacity};
            if (mode == 0) {
                // Texture 0 holds no image: OpenGL draws untextured while it is bound.
                glBindTexture(GL_TEXTURE_2D, texture);
                if (texture != 0) base[0] = base[1] = base[2] = tracked ? kDefaultDiffuse : 1.0f;
                glColor4f(base[0], base[1], base[2], base[3]);
            }
            shade_slot(slot, mode, lit, true);
            for (size_t done = 0; done < slot.count; done += kFlushCorners) {
                const size_t count = std::min(kFlushCorners, slot.count - done);
                if (done > 0) glFlush();
                const size_t at = slot.first + done;
                // Indexed, the chunk's corners name vertices anywhere in the arrays.
                const size_t v = mesh.indices.empty() ? at : 0;
                const bool coloured = mode == 0 && slot.vertex_colours;
                const Corners k{&mesh.positions[3 * v], &mesh.normals[3 * v],
                                texture != 0 ? &texcoords[2 * v] : nullptr,
                                coloured ? &mesh.colours[4 * v] : nullptr,
                                mesh.indices.empty() ? nullptr : &mesh.indices[at]};
                if (mode == 1) {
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
            shade_slot(slot, mode, lit, false);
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
