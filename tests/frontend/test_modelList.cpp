// The model list: a folder's model files in name order, and paging round
// the list past models that fail to load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modelList.h"
#include "testSupport.h"

namespace fs = std::filesystem;

namespace {

// .ase files, and the .asc and .ask some writers give theirs, any letter case.
TEST(ModelList, AFolderIsItsAseFilesInNameOrder) {
    TempDir dir;
    for (const char* name : {"b.ase", "A.ASE", "c.Ase", "notes.txt", ".ase", "d.ase.bak", "e.asc", "F.ASK", "g.ascii",
                             ".asc", "h.ask.bak"})
        dir.write(name);
    fs::create_directory(dir.path / "sub.ase");  // a folder, not a model
    fs::create_directory(dir.path / "empty");
    std::vector<std::string> problems;
    const std::string d = dir.path.string();
    ModelList list({"first.ase", d, d + "/empty", d + "/missing"}, &problems);
    // A file named on its own is kept as it is, there or not: it fails when it is loaded.
    std::vector<std::string> files;
    for (size_t i = 0; i < list.size(); ++i) files.push_back(list.file(i));
    EXPECT_EQ((std::vector<std::string>{"first.ase", d + "/A.ASE", d + "/b.ase", d + "/c.Ase", d + "/e.asc", d + "/F.ASK",
                                        d + "/missing"}),
              files);
    EXPECT_EQ((std::vector<std::string>{d + "/empty: a folder with no model file (.ase, .asc or .ask)"}), problems);
}

// With recursion: a folder's own files first, then each sub-folder's in name
// order, depth first; a link to a folder is not followed (it could lead back
// up), and a sub-folder that cannot be read is named among the problems.
TEST(ModelList, SubFoldersWhenRecursive) {
    TempDir dir;
    for (const char* sub : {"b", "A", "A/deep", "locked"}) fs::create_directory(dir.path / sub);
    for (const char* name : {"z.ase", "b/m.ase", "A/m.ase", "A/deep/x.ase", "locked/hidden.ase"}) dir.write(name);
    fs::create_directory_symlink(dir.path, dir.path / "loop");
    fs::permissions(dir.path / "locked", fs::perms::none);
    const bool can_lock = !std::ifstream(dir.path / "locked/hidden.ase");  // root reads anything
    const std::string d = dir.path.string();

    std::vector<std::string> problems;
    ModelList flat({d}, &problems);
    ASSERT_EQ(1u, flat.size());
    EXPECT_EQ(d + "/z.ase", flat.file(0));

    ModelList deep({d}, &problems, true);
    std::vector<std::string> files;
    for (size_t i = 0; i < deep.size(); ++i) files.push_back(deep.file(i).substr(d.size() + 1));
    std::vector<std::string> want = {"z.ase", "A/m.ase", "A/deep/x.ase", "b/m.ase"};
    if (!can_lock) want.push_back("locked/hidden.ase");
    EXPECT_EQ(want, files);
    if (can_lock) {
        EXPECT_EQ((std::vector<std::string>{d + "/locked: Permission denied"}), problems);
    }
    fs::permissions(dir.path / "locked", fs::perms::owner_all);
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

}  // namespace
