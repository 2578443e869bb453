// The parts of a named model's window that need no window: the list of
// models a folder gives, the watch that reloads a file, the status line.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileWatch.h"
#include "modelList.h"
#include "statusLine.h"
#include "testSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(ModelList, AFolderIsItsAseFilesInNameOrder) {
    TempDir dir;
    for (const char* name : {"b.ase", "A.ASE", "c.Ase", "notes.txt", ".ase", "d.ase.bak"}) dir.write(name);
    fs::create_directory(dir.path / "sub.ase");  // a folder, not a model
    fs::create_directory(dir.path / "empty");
    std::vector<std::string> problems;
    const std::string d = dir.path.string();
    ModelList list({"first.ase", d, d + "/empty", d + "/missing"}, &problems);
    // A file named on its own is kept as it is, there or not: it fails when it is loaded.
    std::vector<std::string> files;
    for (size_t i = 0; i < list.size(); ++i) files.push_back(list.file(i));
    EXPECT_EQ((std::vector<std::string>{"first.ase", d + "/A.ASE", d + "/b.ase", d + "/c.Ase", d + "/missing"}), files);
    EXPECT_EQ((std::vector<std::string>{d + "/empty: a folder with no .ase file"}), problems);
}

TEST(ModelList, WalksRoundTheListLeavingOutWhatFailed) {
    ModelList list({"a", "b", "c", "d"});
    list.set_current(1);
    EXPECT_EQ((std::vector<size_t>{2, 3, 0}), list.walk(1));
    EXPECT_EQ((std::vector<size_t>{0, 3, 2}), list.walk(-1));
    list.skip(3, "c: cannot open");
    EXPECT_TRUE(list.skipped(3));
    EXPECT_EQ("c: cannot open", list.why(3));
    EXPECT_EQ((std::vector<size_t>{2, 0}), list.walk(1));
    EXPECT_EQ((std::vector<size_t>{0, 2}), list.walk(-1));
    EXPECT_TRUE(ModelList({"only"}).walk(1).empty());
}

// Written, replaced by a rename, removed: each seen once it has settled; a
// file beside it that is not watched is not.
TEST(FileWatch, ChangesAreReportedOnceTheySettle) {
    TempDir dir;
    dir.write("m.ase", "one");
    FileWatch watch(100);
    std::string why;
    ASSERT_TRUE(watch.watch({dir.file("m.ase")}, &why)) << why;
    EXPECT_FALSE(watch.poll(1000));

    dir.write("other.ase", "not watched");
    EXPECT_FALSE(watch.poll(1000));
    EXPECT_FALSE(watch.poll(5000));

    const struct {
        const char* name;
        void (*change)(const TempDir&);
    } changes[] = {
        {"written in place", [](const TempDir& d) { d.write("m.ase", "two"); }},
        {"renamed over", [](const TempDir& d) {
             d.write("m.tmp", "three");
             fs::rename(d.path / "m.tmp", d.path / "m.ase");
         }},
        {"removed", [](const TempDir& d) { fs::remove(d.path / "m.ase"); }},
        {"written again", [](const TempDir& d) { d.write("m.ase", "four"); }},
    };
    unsigned now = 10000;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.change(dir);
        EXPECT_FALSE(watch.poll(now)) << "not before it settles";
        EXPECT_FALSE(watch.poll(now + 99));
        EXPECT_TRUE(watch.poll(now + 100));
        EXPECT_FALSE(watch.poll(now + 1000)) << "once";
        now += 10000;
    }
}

// A change while it settles starts the wait again: a long export is read once, at its end.
TEST(FileWatch, EachChangeRestartsTheSettleTime) {
    TempDir dir;
    dir.write("m.ase");
    FileWatch watch(100);
    ASSERT_TRUE(watch.watch({dir.file("m.ase")}));
    dir.write("m.ase", "part");
    EXPECT_FALSE(watch.poll(0));
    dir.write("m.ase", "part and more");
    EXPECT_FALSE(watch.poll(80));
    EXPECT_FALSE(watch.poll(170));
    EXPECT_TRUE(watch.poll(180));
    EXPECT_FALSE(FileWatch().watch({dir.file("missing-folder/m.ase")}));
}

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
