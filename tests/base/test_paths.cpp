// The path helpers every program shares, and the one check of a model's file
// with each reason it gives.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "paths.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "paths-test-XXXXXX").string();
        path = mkdtemp(&pattern[0]);
    }
    ~TempDir() {
        std::error_code ignored;
        fs::permissions(path, fs::perms::owner_all, ignored);
        fs::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    fs::path path;
};

TEST(Paths, PiecesOfAPath) {
    struct Row {
        const char* path;
        const char* name;
        const char* stem;
        const char* folder;
    };
    const Row rows[] = {
        {"statue.ase", "statue.ase", "statue", "."},
        {"models/Cube.v2.ASE", "Cube.v2.ASE", "Cube.v2", "models"},
        {"/statue.ase", "statue.ase", "statue", "/"},
        {"/srv/models/bust", "bust", "bust", "/srv/models"},
        {"a.b/model", "model", "model", "a.b"},    // a dot in a folder is no extension
        {"models/.ase", ".ase", ".ase", "models"},  // a leading dot starts the name
        {"models/", "", "", "models"},
        {"", "", "", "."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(row.name, file_name(row.path));
        EXPECT_EQ(row.stem, file_stem(row.path));
        EXPECT_EQ(row.folder, folder_of(row.path));
    }
    EXPECT_EQ("m.ase", join_path("", "m.ase"));
    EXPECT_EQ("models/m.ase", join_path("models", "m.ase"));
    EXPECT_EQ("models/m.ase", join_path("models/", "m.ase"));
    EXPECT_EQ("/m.ase", join_path("/", "m.ase"));
    // ASCII only, bytes above it untouched: no locale decides a file's name.
    EXPECT_EQ("model.ase \xc3\x89t\xc3\xa9", lower("MoDeL.AsE \xc3\x89T\xc3\xa9"));
}

// Each reason a model's file cannot be read, as the viewer and both tools
// print it after "cannot open PATH: ".
// Inputs mirrored under an output folder: each below the deepest folder that
// holds them all, so that two files of one name in two folders stay two.
TEST(Paths, MirroredBelowTheDeepestCommonFolder) {
    const std::string here = fs::current_path().string();
    struct Row {
        std::vector<std::string> in, out;
    } rows[] = {
        {{"m.ase"}, {"m.ase"}},
        {{"models/a.ase", "models/b.ase"}, {"a.ase", "b.ase"}},
        {{"a/m.ase", "b/m.ase"}, {"a/m.ase", "b/m.ase"}},
        {{"models/x.ase", "models/sub/y.ase", "models/./sub/../z.ase"}, {"x.ase", "sub/y.ase", "z.ase"}},
        {{"m.ase", here + "/deep/m.ase"}, {"m.ase", "deep/m.ase"}},
        {{"/m.ase", "/usr/m.ase"}, {"m.ase", "usr/m.ase"}},
        {{}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.in));
        EXPECT_EQ(r.out, mirrored_names(r.in));
    }
}

TEST(Paths, WhyAFileCannotBeOpened) {
    TempDir dir;
    std::ofstream(dir / "model.ase") << "*3DSMAX_ASCIIEXPORT 200\n";
    fs::create_directory(dir / "folder.ase");
    ASSERT_EQ(0, mkfifo((dir / "fifo.ase").c_str(), 0600));
    std::ofstream(dir / "locked.ase") << "x";
    fs::permissions(dir / "locked.ase", fs::perms::none);
    fs::create_symlink("model.ase", dir / "link.ase");
    struct Row {
        std::string path;
        const char* why;
        bool folder;
    };
    const Row rows[] = {
        {dir / "model.ase", "", false},
        {dir / "link.ase", "", false},  // a link stands for what it names
        {dir / "missing.ase", "No such file or directory", false},
        {dir / "nowhere/model.ase", "No such file or directory", false},
        {dir / "folder.ase", "is a directory", true},
        {dir / "fifo.ase", "not a regular file", false},  // refused before an open that would block
        {"/dev/null", "not a regular file", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(row.why, cannot_open(row.path));
        EXPECT_EQ(row.folder, is_folder(row.path));
    }
    // The superuser reads any file.
    if (geteuid() != 0) {
        EXPECT_EQ("Permission denied", cannot_open(dir / "locked.ase"));
    }
}

}  // namespace
