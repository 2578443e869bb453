// A whole scene drawn (sceneView.h) against the recording GL fakes: slot by
// slot in each render mode, see-through slots last, vertex colours, indexed
// meshes; and the colours and opacity the mesh brings from a file.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "aseScene.h"
#include "sceneMesh.h"
#include "sceneView.h"
#include "viewerRun.h"

namespace {

namespace fs = std::filesystem;
using fake::call;

using SceneViewTest = ViewerTest;

// Two slots of one triangle each: a textured one (texture 5) and one in a
// colour. Corner i has position (i, 10 + i, 20 + i), normal (0, 0, 1 + i)
// and texture coordinate (i / 2, 1 - i / 4): exact in binary.
SceneView two_slot_view() {
    SceneView view;
    SceneMesh& m = view.mesh;
    for (int i = 0; i < 6; ++i) {
        m.positions.insert(m.positions.end(), {float(i), 10.0f + i, 20.0f + i});
        m.normals.insert(m.normals.end(), {0.0f, 0.0f, 1.0f + i});
        m.texcoords.insert(m.texcoords.end(), {i / 2.0f, 1.0f - i / 4.0f});
    }
    MeshSlot textured;
    textured.bitmap = "stone.bmp";
    textured.first = 0;
    textured.count = 3;
    MeshSlot coloured;
    coloured.colour[0] = 0.5f, coloured.colour[1] = 0.25f, coloured.colour[2] = 1.0f;
    coloured.first = 3;
    coloured.count = 3;
    MeshSlot empty;  // no corners: nothing of it reaches OpenGL
    empty.first = 6;
    m.slots = {textured, coloured, empty};
    view.textures = {5, 0, 0};
    return view;
}

std::string SV(int i) { return call("glVertex3f", {double(i), 10.0 + i, 20.0 + i}); }
std::string SN(int i) { return call("glNormal3f", {0, 0, 1.0 + i}); }
std::string ST(int i) { return call("glTexCoord2f", {i / 2.0, 1 - i / 4.0}); }

TEST_F(SceneViewTest, SlotBySlot) {
    const std::string tex_on = call("glEnable", {GL_TEXTURE_2D}), tex_off = call("glDisable", {GL_TEXTURE_2D});
    const std::string track = call("glColorMaterial", {GL_FRONT_AND_BACK, GL_DIFFUSE});
    const std::string track_on = call("glEnable", {GL_COLOR_MATERIAL});
    const std::string track_off = call("glDisable", {GL_COLOR_MATERIAL});
    const float lit_white = 0.8f;  // OpenGL's default diffuse, as the default run lights its model
    const std::string coloured = call("glColor4f", {0.5, 0.25, 1, 1});
    const struct {
        const char* name;
        int mode;
        bool light;
        std::vector<std::string> expected;
    } cases[] = {
        {"textured, lit: the material follows each slot's colour, then gets its default back", 0, true,
         {kLightOn, tex_on, track, track_on,
          call("glBindTexture", {GL_TEXTURE_2D, 5}), call("glColor4f", {lit_white, lit_white, lit_white, 1}),
          call("glBegin", {GL_TRIANGLES}), SN(0), ST(0), SV(0), SN(1), ST(1), SV(1), SN(2), ST(2), SV(2), kEnd,
          // Texture 0 holds no image: the colour slot draws untextured, with no coordinates.
          call("glBindTexture", {GL_TEXTURE_2D, 0}), coloured,
          call("glBegin", {GL_TRIANGLES}), SN(3), SV(3), SN(4), SV(4), SN(5), SV(5), kEnd,
          call("glColor4f", {lit_white, lit_white, lit_white, 1}), track_off, tex_off, kLightOff}},
        {"textured, unlit: the texture as it is, the colour as it is", 0, false,
         {tex_on, call("glBindTexture", {GL_TEXTURE_2D, 5}), call("glColor4f", {1, 1, 1, 1}),
          call("glBegin", {GL_TRIANGLES}), SN(0), ST(0), SV(0), SN(1), ST(1), SV(1), SN(2), ST(2), SV(2), kEnd,
          call("glBindTexture", {GL_TEXTURE_2D, 0}), coloured,
          call("glBegin", {GL_TRIANGLES}), SN(3), SV(3), SN(4), SV(4), SN(5), SV(5), kEnd, tex_off}},
        {"wireframe: white segments a-b, b-c, c-a of every triangle, slot by slot", 1, false,
         {kWhite, call("glBegin", {GL_LINES}), SN(0), SV(0), SN(1), SV(1), SN(1), SV(1), SN(2), SV(2), SN(2), SV(2),
          SN(0), SV(0), kEnd, call("glBegin", {GL_LINES}), SN(3), SV(3), SN(4), SV(4), SN(4), SV(4), SN(5), SV(5),
          SN(5), SV(5), SN(3), SV(3), kEnd}},
        {"plain white, lit: no texture, no colour of the scene's", 2, true,
         {kLightOn, kWhite, call("glBegin", {GL_TRIANGLES}), SN(0), SV(0), SN(1), SV(1), SN(2), SV(2), kEnd,
          call("glBegin", {GL_TRIANGLES}), SN(3), SV(3), SN(4), SV(4), SN(5), SV(5), kEnd, kLightOff}},
        {"an unknown mode draws nothing and only switches the light", 3, true, {kLightOn, kLightOff}},
    };
    const SceneView view = two_slot_view();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        fake::reset();
        has_light = !row.light;  // the parameter decides, not the global
        drawGL_scene(view, row.mode, row.light);
        EXPECT_EQ(lines(row.expected), fake::log());
    }
}

// A see-through slot is drawn after every opaque one, blended, without
// writing depth, whatever its place among the slots; a slot with vertex
// colours gives each corner its colour (modulating the texture), and the
// slot's own colour to a corner without one.
TEST_F(SceneViewTest, SeeThroughLastAndVertexColours) {
    SceneView view = two_slot_view();
    SceneMesh& m = view.mesh;
    m.slots[0].opacity = 0.25f;  // the textured slot, first in the list
    m.slots[1].vertex_colours = true;
    m.colours.assign(4 * 6, 0.0f);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    std::copy(red, red + 4, &m.colours[4 * 3]);
    std::copy(green, green + 4, &m.colours[4 * 5]);  // corner 4 has none

    fake::reset();
    drawGL_scene(view, 0, false);
    EXPECT_EQ(lines({call("glEnable", {GL_TEXTURE_2D}),
                     // Opaque first: the coloured slot, a colour per corner.
                     call("glBindTexture", {GL_TEXTURE_2D, 0}), call("glColor4f", {0.5, 0.25, 1, 1}),
                     call("glBegin", {GL_TRIANGLES}), call("glColor4f", {1, 0, 0, 1}), SN(3), SV(3),
                     call("glColor4f", {0.5, 0.25, 1, 1}), SN(4), SV(4), call("glColor4f", {0, 1, 0, 1}), SN(5),
                     SV(5), kEnd,
                     // Then the see-through one, blended over them.
                     call("glEnable", {GL_BLEND}), call("glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}),
                     call("glDepthMask", {0}), call("glBindTexture", {GL_TEXTURE_2D, 5}),
                     call("glColor4f", {1, 1, 1, 0.25}), call("glBegin", {GL_TRIANGLES}), SN(0), ST(0), SV(0), SN(1),
                     ST(1), SV(1), SN(2), ST(2), SV(2), kEnd, call("glDepthMask", {1}), call("glDisable", {GL_BLEND}),
                     call("glDisable", {GL_TEXTURE_2D})}),
              fake::log());

    // The other modes draw every slot white and opaque, in order.
    fake::reset();
    drawGL_scene(view, 2, false);
    EXPECT_EQ(lines({kWhite, call("glBegin", {GL_TRIANGLES}), SN(0), SV(0), SN(1), SV(1), SN(2), SV(2), kEnd,
                     call("glBegin", {GL_TRIANGLES}), SN(3), SV(3), SN(4), SV(4), SN(5), SV(5), kEnd}),
              fake::log());
}

// An indexed mesh sends each corner's values as the mesh of a vertex per
// corner does, in every mode: here its six vertices stored backwards.
TEST_F(SceneViewTest, IndexedAsEveryCorner) {
    SceneView flat = two_slot_view();
    flat.mesh.slots[0].opacity = 0.25f;
    flat.mesh.slots[1].vertex_colours = true;
    flat.mesh.colours.assign(4 * 6, 0.0f);
    for (int i = 3; i < 6; i += 2) flat.mesh.colours[4 * i + i % 3] = flat.mesh.colours[4 * i + 3] = 1.0f;
    SceneView indexed = flat;
    SceneMesh& m = indexed.mesh;
    auto backwards = [](std::vector<float>& values, size_t n) {
        std::vector<float> out;
        for (size_t v = 0; v < 6; ++v) out.insert(out.end(), &values[n * (5 - v)], &values[n * (5 - v)] + n);
        values = out;
    };
    backwards(m.positions, 3), backwards(m.normals, 3), backwards(m.texcoords, 2), backwards(m.colours, 4);
    m.indices = {5, 4, 3, 2, 1, 0};
    for (int mode = 0; mode < 3; ++mode)
        for (bool lit : {false, true}) {
            SCOPED_TRACE(std::to_string(mode) + (lit ? ", lit" : ""));
            fake::reset();
            drawGL_scene(flat, mode, lit);
            const std::string expected = fake::log();
            fake::reset();
            drawGL_scene(indexed, mode, lit);
            EXPECT_EQ(expected, fake::log());
        }
}

// A collision hull's slot is left out unless asked; asked, it comes last, as
// green unlit lines whatever the mode, indexed or not, and the colour the
// drawing leaves is the one it leaves without hulls.
TEST_F(SceneViewTest, CollisionHullsLastAsLinesWhenAsked) {
    SceneView view = two_slot_view();
    view.mesh.slots[1].collision = true;  // the coloured slot is the hull
    const std::string green = call("glColor3f", {0.3f, 1.0f, 0.4f});
    const std::vector<std::string> hull_lines = {green, call("glBegin", {GL_LINES}), SN(3), SV(3), SN(4), SV(4),
                                                 SN(4), SV(4), SN(5), SV(5), SN(5), SV(5), SN(3), SV(3), kEnd};
    const float lit_white = 0.8f;
    const struct {
        const char* name;
        int mode;
        bool lit;
        std::vector<std::string> model;  // the drawing without hulls
        std::string after;               // the colour left after the hulls
    } cases[] = {
        {"textured, lit", 0, true,
         {kLightOn, call("glEnable", {GL_TEXTURE_2D}), call("glColorMaterial", {GL_FRONT_AND_BACK, GL_DIFFUSE}),
          call("glEnable", {GL_COLOR_MATERIAL}), call("glBindTexture", {GL_TEXTURE_2D, 5}),
          call("glColor4f", {lit_white, lit_white, lit_white, 1}), call("glBegin", {GL_TRIANGLES}), SN(0), ST(0),
          SV(0), SN(1), ST(1), SV(1), SN(2), ST(2), SV(2), kEnd, call("glColor4f", {lit_white, lit_white, lit_white, 1}),
          call("glDisable", {GL_COLOR_MATERIAL}), call("glDisable", {GL_TEXTURE_2D}), kLightOff},
         call("glColor4f", {lit_white, lit_white, lit_white, 1})},
        {"wireframe", 1, false,
         {kWhite, call("glBegin", {GL_LINES}), SN(0), SV(0), SN(1), SV(1), SN(1), SV(1), SN(2), SV(2), SN(2), SV(2),
          SN(0), SV(0), kEnd},
         call("glColor4f", {1, 1, 1, 1})},
    };
    SceneView indexed = view;
    indexed.mesh.indices = {0, 1, 2, 3, 4, 5};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const SceneView* v : {static_cast<const SceneView*>(&view), static_cast<const SceneView*>(&indexed)}) {
            fake::reset();
            drawGL_scene(*v, c.mode, c.lit);
            EXPECT_EQ(lines(c.model), fake::log());
            fake::reset();
            drawGL_scene(*v, c.mode, c.lit, true);
            std::vector<std::string> with = c.model;
            with.insert(with.end(), hull_lines.begin(), hull_lines.end());
            with.push_back(c.after);
            EXPECT_EQ(lines(with), fake::log());
        }
    }
    // Asked for, but none in the mesh: nothing more is drawn.
    fake::reset();
    drawGL_scene(two_slot_view(), 1, false, true);
    const std::string without = fake::log();
    fake::reset();
    drawGL_scene(two_slot_view(), 1, false);
    EXPECT_EQ(without, fake::log());
}

}  // namespace
