// The file watch: a change is reported once the file settles, and each
// change starts the settle time again.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fileWatch.h"
#include "testSupport.h"

namespace fs = std::filesystem;

namespace {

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

}  // namespace
