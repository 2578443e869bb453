// Where a model's texture is looked for, from a table: the model's path, the
// material's bitmap, what exists on a made-up file system, the path chosen
// and the paths probed on the way.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "textureLookup.h"

namespace {

TEST(TextureLookup, RulesFromATable) {
    const PathKind F = PathKind::File, D = PathKind::Other;
    const struct {
        const char* name;
        std::string model, bitmap;
        std::map<std::string, PathKind> files;
        std::string chosen;
        std::vector<std::string> probed;
    } cases[] = {
        // The default run: always ./media/, nothing probed, whatever exists.
        {"no model named: ./media/", "", "stone.bmp", {}, "./media/stone.bmp", {}},
        {"no model named: backslashes become slashes", "", "maps\\stone.bmp", {}, "./media/maps/stone.bmp", {}},
        {"no model named: an empty bitmap is the folder", "", "", {}, "./media/", {}},

        // A model named on the command line: media/ beside it first.
        {"media/ beside the model", "models/m.ase", "t.bmp", {{"models/media/t.bmp", F}}, "models/media/t.bmp",
         {"models/media/t.bmp"}},
        {"media/ wins over a file beside the model", "models/m.ase", "t.bmp",
         {{"models/media/t.bmp", F}, {"models/t.bmp", F}}, "models/media/t.bmp", {"models/media/t.bmp"}},
        {"only beside the model", "models/m.ase", "t.bmp", {{"models/t.bmp", F}}, "models/t.bmp",
         {"models/media/t.bmp", "models/t.bmp"}},
        {"nowhere: media/ is named in the report", "models/m.ase", "t.bmp", {}, "models/media/t.bmp",
         {"models/media/t.bmp", "models/t.bmp"}},
        {"a folder beside the model is not a texture", "models/m.ase", "t.bmp", {{"models/t.bmp", D}},
         "models/media/t.bmp", {"models/media/t.bmp", "models/t.bmp"}},
        {"anything at media/ stops the search there", "models/m.ase", "t.bmp",
         {{"models/media/t.bmp", D}, {"models/t.bmp", F}}, "models/media/t.bmp", {"models/media/t.bmp"}},
        {"a model in the working directory", "m.ase", "t.bmp", {{"./t.bmp", F}}, "./t.bmp",
         {"./media/t.bmp", "./t.bmp"}},
        {"a model at the root", "/m.ase", "t.bmp", {}, "/media/t.bmp", {"/media/t.bmp", "/t.bmp"}},
        {"an exporter's subfolder, with backslashes", "models/m.ase", "maps\\t.bmp", {{"models/maps/t.bmp", F}},
         "models/maps/t.bmp", {"models/media/maps/t.bmp", "models/maps/t.bmp"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> probed;
        const PathProbe probe = [&](const std::string& path) {
            probed.push_back(path);
            const auto it = row.files.find(path);
            return it == row.files.end() ? PathKind::Missing : it->second;
        };
        EXPECT_EQ(row.chosen, texture_path(row.model, row.bitmap, probe));
        EXPECT_EQ(row.probed, probed);
    }
}

}  // namespace
