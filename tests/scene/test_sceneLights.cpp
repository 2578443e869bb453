// The scene's lights as fixed-function lighting takes them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "aseScene.h"
#include "sceneLights.h"
#include "testSupport.h"

namespace {

// A light block: its type, where it stands (file axes), colour, multiplier;
// a spot aims at the origin through its target.
std::string light(const char* name, const char* type, float x, float y, float z, const char* colour, float intensity,
                  bool on = true, const char* more = "") {
    char text[2048];
    const bool target = std::string(type) == "Target";
    std::snprintf(text, sizeof text,
                  "*LIGHTOBJECT {\n*NODE_NAME \"%s\"\n*LIGHT_TYPE %s\n"
                  "*NODE_TM {\n*NODE_NAME \"%s\"\n*TM_ROW0 1 0 0\n*TM_ROW1 0 1 "
                  "0\n*TM_ROW2 0 0 1\n*TM_ROW3 %g %g %g\n}\n"
                  "%s*LIGHT_USELIGHT %d\n*LIGHT_SETTINGS {\n*TIMEVALUE "
                  "0\n*LIGHT_COLOR %s\n*LIGHT_INTENS %g\n%s}\n}\n",
                  name, type, name, x, y, z,
                  target ? ("*NODE_TM {\n*NODE_NAME \"" + std::string(name) +
                            ".Target\"\n*TM_ROW0 1 0 0\n*TM_ROW1 0 1 0\n*TM_ROW2 "
                            "0 0 1\n*TM_ROW3 0 0 0\n}\n")
                               .c_str()
                         : "",
                  on ? 1 : 0, colour, intensity, more);
    return text;
}

Scene scene_of(const std::string& lights) {
    TempDir dir;
    return read_scene(dir.write("lights.ase", "*3DSMAX_ASCIIEXPORT 200\n" + lights).c_str());
}

// Where each kind of light stands and aims, in the viewer's axes (file
// (x, y, z) is (x, z, -y)); its colour times its multiplier; a spot's cone
// from its falloff and hotspot; the far attenuation at half strength
// half-way.
TEST(SceneLights, PlacedAsTheFileHasThem) {
    const Scene scene = scene_of(light("Red", "Omni", 0, -10, 5, "1 0 0", 2.0f) +
                                 light("Spot", "Target", 0, 0, 10, "0 0 1", 1.0f, true,
                                       "*LIGHT_HOTSPOT 30\n*LIGHT_FALLOFF 40\n*LIGHT_ATTNSTART "
                                       "10\n*LIGHT_ATTNEND 30\n") +
                                 light("Sun", "Directional", 0, 0, 50, "1 1 1", 0.5f));
    int on = 0;
    const std::vector<int> chosen = choose_lights(scene, SceneVec3{0, 0, 0}, on);
    ASSERT_EQ(3, on);
    ASSERT_EQ(3u, chosen.size());
    std::vector<PlacedLight> placed = place_lights(scene, chosen);
    auto by_name = [&](const std::string& name) {
        for (const PlacedLight& p : placed)
            if (scene.nodes[p.node].name == name) return p;
        ADD_FAILURE() << name;
        return PlacedLight{};
    };
    const PlacedLight red = by_name("Red"), spot = by_name("Spot"), sun = by_name("Sun");
    EXPECT_EQ((std::vector<float>{0, 5, 10, 1}), std::vector<float>(red.position, red.position + 4));
    EXPECT_EQ((std::vector<float>{2, 0, 0}), std::vector<float>(red.colour, red.colour + 3));
    EXPECT_EQ(180.0f, red.cutoff);
    EXPECT_EQ(0.0f, red.attenuation[2]);

    EXPECT_EQ((std::vector<float>{0, 10, 0, 1}), std::vector<float>(spot.position, spot.position + 4));
    EXPECT_NEAR(-1.0f, spot.direction[1], 1e-6);  // down at its target
    EXPECT_FLOAT_EQ(20.0f, spot.cutoff);
    EXPECT_NEAR(0.9, std::pow(std::cos(15.0 * M_PI / 180), spot.exponent), 1e-4);
    EXPECT_FLOAT_EQ(1.0f / 400.0f, spot.attenuation[2]);

    // A directional light: the way towards it (down its -Z: from above).
    EXPECT_EQ((std::vector<float>{0, 1, 0, 0}), std::vector<float>(sun.position, sun.position + 4));
    EXPECT_EQ((std::vector<float>{0.5f, 0.5f, 0.5f}), std::vector<float>(sun.colour, sun.colour + 3));
}

// More than GL's eight: the brightest at the model's centre, lights that
// are off left out, and the count of those on kept for the warning.
TEST(SceneLights, TheBrightestEightAtTheCentre) {
    std::string lights;
    for (int i = 0; i < 10; ++i)
        lights += light(("Omni" + std::to_string(i)).c_str(), "Omni", 10.0f * (i + 1), 0, 0, "1 1 1", 1.0f, true,
                        "*LIGHT_ATTNSTART 1\n*LIGHT_ATTNEND 10\n");
    lights += light("Off", "Omni", 1, 0, 0, "1 1 1", 5.0f, false);
    const Scene scene = scene_of(lights);
    int on = 0;
    const std::vector<int> chosen = choose_lights(scene, SceneVec3{0, 0, 0}, on);
    EXPECT_EQ(10, on);
    ASSERT_EQ(8u, chosen.size());
    for (size_t k = 0; k < chosen.size(); ++k) EXPECT_EQ("Omni" + std::to_string(k), scene.nodes[chosen[k]].name);
}

TEST(SceneLights, SpotExponents) {
    EXPECT_EQ(0.0f, spot_exponent(0.0f, 45.0f));  // no hotspot: as even as GL's cone goes
    EXPECT_NEAR(0.9, std::pow(std::cos(21.5 * M_PI / 180), spot_exponent(43.0f, 45.0f)), 1e-4);
    EXPECT_NEAR(0.9, std::pow(std::cos(10.0 * M_PI / 180), spot_exponent(20.0f, 60.0f)), 1e-4);
    EXPECT_EQ(spot_exponent(45.0f, 45.0f), spot_exponent(90.0f, 45.0f));  // a hotspot past the falloff
    EXPECT_LE(spot_exponent(0.001f, 45.0f), 128.0f);
}

}  // namespace
