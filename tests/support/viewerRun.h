// Running the viewer against the recording fakes: the fixture every viewer
// test starts from, SDL_main run with a command line in a folder, the shared
// statue, and readers of the recorded calls that several suites share.
// Built once, in viewerRun.cpp: the test files see only the declarations.
#ifndef TESTS_VIEWERRUN_H
#define TESTS_VIEWERRUN_H

#include <gtest/gtest.h>

#include "SDL.h"

#include <filesystem>
#include <string>
#include <vector>

#include "main.h"
#include "recorder.h"
#include "testSupport.h"

// Every test starts from a fresh process's globals and an empty fake.
// A display is named for every test (the fakes open nothing); the test of
// a run without one takes it away. Both variables come back as they were.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The fake emptied and the viewer's globals as a fresh process has them.
    static void reset();

private:
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    Saved env_[2] = {{"DISPLAY", false, ""}, {"SDL_VIDEODRIVER", false, ""}};
};

// Runs in `dir` for the life of the object: the viewer opens ./statue.ase.
class WorkingDir {
public:
    explicit WorkingDir(const std::filesystem::path& dir);
    ~WorkingDir();
    WorkingDir(const WorkingDir&) = delete;
    WorkingDir& operator=(const WorkingDir&) = delete;

private:
    std::filesystem::path old_;
};

// Calls as the fake's log writes them, one a line.
std::string lines(const std::vector<std::string>& calls);

// 3 x 2 pixels: a 24-bit row is 9 bytes and pads to 12. Every channel is
// exact in 5-6-5 so the 16-bit image converts back to the same bytes.
extern const std::vector<fake::Rgb> kImage;

// Calls many a recorded list holds.
extern const std::string kLightOn, kLightOff, kWhite, kEnd, kQuit;
// The window asked for at 800 x 600 with `flags`.
std::string video_mode(Uint32 flags);

// One triangle facing +z after the reader's axis swap (file Y = -1 becomes
// z = 1): the geometry both statues below share.
extern const std::string kTriangle;
// The triangle with a tiled texture: U tiling 2.
extern const std::string kStatue;
// No material block and no texture vertices.
extern const std::string kPlainStatue;

struct ArgsRun {
    int status;
    std::string out, err;
};

// Runs SDL_main with `args` in `dir` (events and ticks scripted beforehand);
// a 2 x 2 image is decoded unless the test scripted its own answer.
ArgsRun run_args(const TempDir& dir, const std::vector<std::string>& args);

// Where each frame puts the model: its translations, turns and scales, one
// string a frame.
std::vector<std::string> placements();

// A folder, and the folders it is in, inside `dir`.
void make_dirs(const TempDir& dir, const std::string& sub);

// The texture kStatue names, where a model in the working folder finds it.
void give_texture(const TempDir& dir);

// A frame's camera, unframed and level: `distance` in front, turned by `yaw`.
std::string at(double yaw, double distance = 15);

// Each frame as "<mode><L or ->": the render mode its drawing shows and
// whether lighting was switched on for it.
std::string frames_drawn();

// What the status line said, frame by frame (the texts rendered that are not help lines).
std::vector<std::string> status_texts();

#endif
