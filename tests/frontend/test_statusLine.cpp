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
    f.message = "skipped models/x.ase: no object or face found";
    EXPECT_EQ("bust.ase (3/5)  |  skipped models/x.ase: no object or face found  |  12 objects, 1,234,567 faces  |  "
              "wireframe, unlit  |  frame 30 (0-100)  |  59.9 fps",
              status_line(f));
}

}  // namespace
