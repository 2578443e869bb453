// Where a model's texture is looked for, from tables: the model's path, the
// --textures folder, the material's bitmap, what exists on a made-up file
// system, and the files found in the order they are tried.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "textureLookup.h"

namespace {

TEST(TextureLookup, DefaultRunAlwaysUsesMedia) {
    EXPECT_EQ("./media/stone.bmp", texture_path("stone.bmp"));
    EXPECT_EQ("./media/maps/stone.bmp", texture_path("maps\\stone.bmp"));
    EXPECT_EQ("./media/", texture_path(""));
}

// A made-up file system: paths of files (or of folders, marked Other).
struct FakeFiles {
    std::map<std::string, PathKind> entries;

    PathKind probe(const std::string& path) const {
        const auto it = entries.find(path);
        return it == entries.end() ? PathKind::Missing : it->second;
    }
    std::vector<std::string> list(const std::string& folder) const {
        std::vector<std::string> names;
        const std::string prefix = folder.empty() ? "" : (folder.back() == '/' ? folder : folder + "/");
        for (const auto& e : entries)
            if (e.first.compare(0, prefix.size(), prefix) == 0 && e.first.find('/', prefix.size()) == std::string::npos)
                names.push_back(e.first.substr(prefix.size()));
        return names;
    }
    TextureFiles find(const std::string& model, const std::string& dir, const std::string& bitmap) const {
        return find_texture_files(
            model, dir, bitmap, [this](const std::string& p) { return probe(p); },
            [this](const std::string& f) { return list(f); });
    }
};

TEST(TextureLookup, RulesInOrder) {
    const PathKind F = PathKind::File, D = PathKind::Other;
    const struct {
        const char* name;
        std::string model, dir, bitmap;
        std::map<std::string, PathKind> files;
        std::vector<std::string> found;  // in the order they are tried
    } cases[] = {
        {"--textures first, with the path as written", "m/a.ase", "tex", "maps\\t.png",
         {{"tex/maps/t.png", F}, {"m/maps/t.png", F}, {"m/media/maps/t.png", F}},
         {"tex/maps/t.png", "m/maps/t.png", "m/media/maps/t.png"}},
        {"relative to the model's folder before media/", "m/a.ase", "", "t.png",
         {{"m/t.png", F}, {"m/media/t.png", F}}, {"m/t.png", "m/media/t.png"}},
        {"an exporter's folders above the model", "m/a.ase", "", "..\\..\\3DS\\maps\\img.png",
         {{"m/../../3DS/maps/img.png", F}, {"m/img.png", F}}, {"m/../../3DS/maps/img.png", "m/img.png"}},
        {"an absolute path as written", "m/a.ase", "", "/srv/maps/t.png", {{"/srv/maps/t.png", F}},
         {"/srv/maps/t.png"}},
        {"another machine's path: its base name in --textures, media/, beside", "m/a.ase", "tex",
         "C:\\Documents and Settings\\me\\gun_01.jpg",
         {{"tex/gun_01.jpg", F}, {"m/media/gun_01.jpg", F}, {"m/gun_01.jpg", F}},
         {"tex/gun_01.jpg", "m/media/gun_01.jpg", "m/gun_01.jpg"}},
        {"a model in the working folder", "a.ase", "", "C:\\x\\gun_01.jpg", {{"./media/gun_01.jpg", F}},
         {"./media/gun_01.jpg"}},
        {"any letter case, after every exact name", "m/a.ase", "", "C:\\x\\Gun_01.JPG",
         {{"m/media/gun_01.jpg", F}, {"m/Gun_01.JPG", F}}, {"m/Gun_01.JPG", "m/media/gun_01.jpg"}},
        {"another image extension last, in any case", "m/a.ase", "", "gun.tga",
         {{"m/GUN.PNG", F}, {"m/gun.txt", F}, {"m/media/Gun.Tga", F}, {"m/gun", F}},
         {"m/media/Gun.Tga", "m/GUN.PNG"}},
        {"folders are not textures", "m/a.ase", "", "t.png", {{"m/t.png", D}, {"m/media/T.PNG", D}}, {}},
        {"the same folder twice is looked in once", "m/a.ase", "m", "t.png", {{"m/t.png", F}}, {"m/t.png"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const FakeFiles fs{row.files};
        EXPECT_EQ(row.found, fs.find(row.model, row.dir, row.bitmap).files);
    }
}

// A miss names the bitmap and every place looked, each once, in order.
TEST(TextureLookup, MissNamesEveryPlace) {
    const FakeFiles fs;
    const TextureFiles search = fs.find("m/a.ase", "tex", "maps\\t.png");
    EXPECT_TRUE(search.files.empty());
    EXPECT_EQ(texture_not_found("maps\\t.png", search),
              "texture \"maps\\t.png\" not found; looked for tex/maps/t.png, m/maps/t.png, m/media/maps/t.png, "
              "tex/t.png, m/media/t.png, m/t.png, tex/t.png in any letter case, m/media/t.png in any letter case, "
              "m/t.png in any letter case, tex/t.* with another image extension, m/media/t.* with another image "
              "extension, m/t.* with another image extension");
}

}  // namespace
