// The status line: what is shown, where a narrow window keeps it.
#include <gtest/gtest.h>

#include <string>

#include "statusLine.h"

namespace {

TEST(StatusLine, SaysWhatIsShown) {
    StatusFacts f;
    f.file = "models/bust.ase";
    f.objects = 1;
    f.faces = 1;
    EXPECT_EQ("bust.ase  |  1 object, 1 face  |  textured, lit", status_line(f));

    f.index = 2;
    f.count = 5;
    f.objects = 12;
    f.faces = 1234567;
    f.mode = 1;
    f.lit = false;
    f.animated = true;
    f.frame = 30;
    f.first_frame = 0;
    f.last_frame = 100;
    f.fps = 59.94f;
    f.paused = true;
    f.message = "skipped models/x.ase: no object or face found";
    EXPECT_EQ("bust.ase (3/5)  |  12 objects, 1,234,567 faces  |  frame 30 (0-100)  |  paused  |  wireframe, unlit  |  "
              "59.9 fps",
              status_line(f));
    EXPECT_EQ("skipped models/x.ase: no object or face found", message_line(f));

    // A model with collision hulls says whether they are drawn; one without says nothing of them.
    StatusFacts hulls;
    hulls.file = "barrel.ase";
    hulls.objects = 2;
    hulls.faces = 40;
    hulls.hulls = 1;
    EXPECT_EQ("barrel.ase  |  2 objects, 40 faces  |  1 hull hidden  |  textured, lit", status_line(hulls));
    hulls.hulls = 2;
    hulls.hulls_shown = true;
    EXPECT_EQ("barrel.ase  |  2 objects, 40 faces  |  2 hulls shown  |  textured, lit", status_line(hulls));

    // While the view moves a large model is drawn simplified, and says so
    // beside its own count, which stays; narrowed, the count drawn stays too.
    StatusFacts moving;
    moving.file = "torus-1m.ase";
    moving.objects = 1;
    moving.faces = 1000000;
    moving.simplified = 99998;
    moving.fps = 24.5f;
    EXPECT_EQ("torus-1m.ase  |  1 object, 1,000,000 faces  |  simplified (99,998 faces)  |  textured, lit  |  24.5 fps",
              status_line(moving));
    EXPECT_EQ("torus-1m.ase  |  1 object, 1,000,000 faces  |  simplified (99,998 faces)", status_line(moving, 72));
}

// A window narrower than the line: the fps goes, then the mode, then the
// name gives up its middle; the place in the list, the counts, the frame
// and the pause stay while the window holds them. 800 and 320 pixels hold
// 99 and 39 characters of the status line's font.
TEST(StatusLine, FitsTheWindow) {
    StatusFacts f;
    f.file = "exports/level_07_courtyard_fountain_statue_final_v12.ase";
    f.index = 11;
    f.count = 40;
    f.objects = 3;
    f.faces = 20480;
    f.animated = true;
    f.frame = 1234;
    f.first_frame = 0;
    f.last_frame = 2400;
    f.fps = 732.31f;
    f.message = "reloaded with warnings: the file ends inside 3 open blocks";
    const struct {
        size_t columns;
        std::string line, message;
    } rows[] = {
        {0,
         "level_07_courtyard_fountain_statue_final_v12.ase (12/40)  |  3 objects, 20,480 faces  |  frame 1234 "
         "(0-2400)  |  textured, lit  |  732.3 fps",
         "reloaded with warnings: the file ends inside 3 open blocks"},
        {120,
         "level_07_courtyard_fountain_statue_final_v12.ase (12/40)  |  3 objects, 20,480 faces  |  frame 1234 "
         "(0-2400)",
         "reloaded with warnings: the file ends inside 3 open blocks"},
        {99, "level_07_courtyard...atue_final_v12.ase (12/40)  |  3 objects, 20,480 faces  |  frame 1234 (0-2400)",
         "reloaded with warnings: the file ends inside 3 open blocks"},
        {80, "level_07...l_v12.ase (12/40)  |  3 objects, 20,480 faces  |  frame 1234 (0-2400)",
         "reloaded with warnings: the file ends inside 3 open blocks"},
        // Too narrow for all that matters: the name keeps a few characters each side, the line is cut.
        {39, "lev...ase (12/40)  |  3 objects, 20,480", "reloaded with warn...side 3 open blocks"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.columns);
        const std::string line = status_line(f, r.columns);
        if (r.columns) EXPECT_LE(line.size(), r.columns);
        EXPECT_EQ(r.line, line);
        EXPECT_EQ(r.message, message_line(f, r.columns));
    }
}

TEST(StatusLine, ShortenedInTheMiddleByCharacters) {
    EXPECT_EQ("statue.ase", shortened_middle("statue.ase", 10));
    EXPECT_EQ("sta...ase", shortened_middle("statue.ase", 9));
    EXPECT_EQ("st", shortened_middle("statue.ase", 2));
    // UTF-8: a character is never cut in two.
    std::string e10;
    for (int i = 0; i < 10; ++i) e10 += "\xc3\xa9";
    EXPECT_EQ("x\xc3\xa9\xc3\xa9...\xc3\xa9\xc3\xa9y", shortened_middle("x" + e10 + "y", 9));
    EXPECT_EQ("x" + e10 + "y", shortened_middle("x" + e10 + "y", 12));
}

}  // namespace
