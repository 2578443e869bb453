// Where a model's texture is looked for, from tables: the model's path, the
// --textures folders, the material's bitmap, what exists on a made-up file
// system, and the files found in the order they are tried.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "textureLookup.h"

namespace {

// The default run takes only the bitmap name: backslashes become slashes and "./media/" goes in
// front, so an empty name gives the media folder itself, trailing slash included.
TEST(TextureLookup, DefaultRunAlwaysUsesMedia) {
    EXPECT_EQ("./media/stone.bmp", texture_path("stone.bmp"));
    EXPECT_EQ("./media/maps/stone.bmp", texture_path("maps\\stone.bmp"));
    EXPECT_EQ("./media/", texture_path(""));
}

// A made-up file system: paths of files (or of folders, marked Other); the
// folders on the way to them are there too.
struct FakeFiles {
    // Only the listed paths are stored; a folder on the way to one of them exists only through
    // what probe and list work out from these keys.
    std::map<std::string, PathKind> entries;

    // An exact key returns its own kind. Otherwise a path counts as a folder when some key starts
    // with it plus a slash: with only "m/t.png" stored, probe("m") is Other, probe("m/t") is
    // Missing because "m/t.png" does not start with "m/t/", and anything else is Missing.
    PathKind probe(const std::string& path) const {
        const auto it = entries.find(path);
        if (it != entries.end()) return it->second;
        for (const auto& e : entries)
            if (e.first.compare(0, path.size() + 1, path + "/") == 0) return PathKind::Other;
        return PathKind::Missing;
    }
    // Returns the first path piece below `folder` for each key under it, each name once, in the
    // map's sorted key order. An empty folder lists the top level, and a trailing slash is not
    // doubled. When no slash follows, find gives npos and substr takes the rest of the key. With
    // "m/media/t.png" and "m/t.png", list("m") gives "media" then "t.png".
    std::vector<std::string> list(const std::string& folder) const {
        std::vector<std::string> names;
        const std::string prefix = folder.empty() ? "" : (folder.back() == '/' ? folder : folder + "/");
        for (const auto& e : entries) {
            if (e.first.compare(0, prefix.size(), prefix) != 0) continue;
            const std::string name = e.first.substr(prefix.size(), e.first.find('/', prefix.size()) - prefix.size());
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
        return names;
    }
    // The lookup reaches the fake file system only through these two callbacks, which capture this
    // object, so every path it tries shows up in probe and list.
    TextureFiles find(const std::string& model, const std::vector<std::string>& roots, const std::string& bitmap) const {
        return find_texture_files(
            model, roots, bitmap, [this](const std::string& p) { return probe(p); },
            [this](const std::string& f) { return list(f); });
    }
};

// Each row is a rule of the lookup, checked by the exact list of files found. A file that the rule
// must skip is put beside one it must find.
TEST(TextureLookup, RulesInOrder) {
    // D marks a folder, so a row can check that a folder bearing a texture's name is never
    // returned as a file.
    const PathKind F = PathKind::File, D = PathKind::Other;
    const struct {
        const char* name;
        std::string model;
        std::vector<std::string> roots;
        std::string bitmap;
        std::map<std::string, PathKind> files;
        std::vector<std::string> found;  // in the order they are tried
    } cases[] = {
        {"--textures first, with the path as written", "m/a.ase", {"tex"}, "maps\\t.png",
         {{"tex/maps/t.png", F}, {"m/maps/t.png", F}, {"m/media/maps/t.png", F}},
         {"tex/maps/t.png", "m/maps/t.png", "m/media/maps/t.png"}},
        {"relative to the model's folder before media/", "m/a.ase", {}, "t.png",
         {{"m/t.png", F}, {"m/media/t.png", F}}, {"m/t.png", "m/media/t.png"}},
        {"an exporter's folders above the model", "m/a.ase", {}, "..\\..\\3DS\\maps\\img.png",
         {{"m/../../3DS/maps/img.png", F}, {"m/img.png", F}}, {"m/../../3DS/maps/img.png", "m/img.png"}},
        {"an absolute path as written", "m/a.ase", {}, "/srv/maps/t.png", {{"/srv/maps/t.png", F}},
         {"/srv/maps/t.png"}},
        {"another machine's path: its base name in --textures, media/, beside", "m/a.ase", {"tex"},
         "C:\\Documents and Settings\\me\\gun_01.jpg",
         {{"tex/gun_01.jpg", F}, {"m/media/gun_01.jpg", F}, {"m/gun_01.jpg", F}},
         {"tex/gun_01.jpg", "m/media/gun_01.jpg", "m/gun_01.jpg"}},
        {"a model in the working folder", "a.ase", {}, "C:\\x\\gun_01.jpg", {{"./media/gun_01.jpg", F}},
         {"./media/gun_01.jpg"}},
        {"any letter case, after every exact name", "m/a.ase", {}, "C:\\x\\Gun_01.JPG",
         {{"m/media/gun_01.jpg", F}, {"m/Gun_01.JPG", F}}, {"m/Gun_01.JPG", "m/media/gun_01.jpg"}},
        {"another image extension last, in any case", "m/a.ase", {}, "gun.tga",
         {{"m/GUN.PNG", F}, {"m/gun.txt", F}, {"m/media/Gun.Tga", F}, {"m/gun", F}},
         {"m/media/Gun.Tga", "m/GUN.PNG"}},
        {"folders are not textures", "m/a.ase", {}, "t.png", {{"m/t.png", D}, {"m/media/T.PNG", D}}, {}},
        {"the same folder twice is looked in once", "m/a.ase", {"m"}, "t.png", {{"m/t.png", F}}, {"m/t.png"}},
        // Game roots: paths below a game's base folder, as editors and map compilers write them.
        {"a game editor's path below its base folder, no extension", "models/m.ase", {"game"},
         "\\\\base\\textures\\darkmod\\stone\\wall", {{"game/textures/darkmod/stone/wall.tga", F}},
         {"game/textures/darkmod/stone/wall.tga"}},
        {"a map compiler's shader name: .tga, .png, .jpg, .bmp in turn", "models/m.ase", {"q3"},
         "textures/base_wall/concrete",
         {{"q3/textures/base_wall/concrete.jpg", F}, {"q3/textures/base_wall/concrete.tga", F},
          {"q3/textures/base_wall/concrete.bmp", F}},
         {"q3/textures/base_wall/concrete.tga", "q3/textures/base_wall/concrete.jpg",
          "q3/textures/base_wall/concrete.bmp"}},
        {"every piece in any letter case", "m.ase", {"game"}, "\\\\base\\Textures\\DarkMod\\Stone\\Wall",
         {{"game/textures/darkmod/stone/wall.TGA", F}, {"game/TEXTURES/darkmod/stone/Wall.png", F}},
         {"game/textures/darkmod/stone/wall.TGA", "game/TEXTURES/darkmod/stone/Wall.png"}},
        {"a drive letter, then base/ in any case, taken off", "m.ase", {"game"}, "D:\\BASE\\textures\\x\\rock.tga",
         {{"game/textures/x/rock.tga", F}}, {"game/textures/x/rock.tga"}},
        {"leading slashes and base/ taken off", "m.ase", {"game"}, "/base/textures/rock.png",
         {{"game/textures/rock.png", F}}, {"game/textures/rock.png"}},
        {"a relative base/ path as written first, then without base/", "m.ase", {"game"}, "base/textures/rock.png",
         {{"game/textures/rock.png", F}, {"game/base/textures/rock.png", F}},
         {"game/base/textures/rock.png", "game/textures/rock.png"}},
        {"a named image that is missing: another extension", "m.ase", {"q3"}, "textures/x/rock.tga",
         {{"q3/textures/x/rock.jpg", F}}, {"q3/textures/x/rock.jpg"}},
        {"a named image that is there: no other extension below the root", "m.ase", {"q3"}, "textures/x/rock.tga",
         {{"q3/textures/x/rock.tga", F}, {"q3/textures/x/rock.jpg", F}}, {"q3/textures/x/rock.tga"}},
        {"a dot that names no image stays in the name", "m.ase", {"q3"}, "textures/sfx/flame1.side",
         {{"q3/textures/sfx/flame1.side.tga", F}, {"q3/textures/sfx/flame1.tga", F}},
         {"q3/textures/sfx/flame1.side.tga"}},
        {"each root in the order given, then today's rules", "m/a.ase", {"mod", "game"}, "textures/x/rock",
         {{"game/textures/x/rock.tga", F}, {"mod/textures/x/rock.png", F}, {"m/media/rock.tga", F}},
         {"mod/textures/x/rock.png", "game/textures/x/rock.tga", "m/media/rock.tga"}},
        {"a folder named like the image is not one", "m.ase", {"game"}, "textures/wall",
         {{"game/textures/wall.tga", D}, {"game/textures/wall.jpg", F}}, {"game/textures/wall.jpg"}},
        {"without a root a game path falls to the base name", "m/a.ase", {}, "\\\\base\\textures\\stone\\wall",
         {{"m/wall.tga", F}}, {"m/wall.tga"}},
    };
    // Each row gets its own fake file system built from its files, so no row sees another row's
    // entries.
    for (const auto& row : cases) {
        // Names the row in any failure, since the rows share one loop.
        SCOPED_TRACE(row.name);
        const FakeFiles fs{row.files};
        // Vector equality checks both order and count, so the right files in the wrong order fail,
        // and so does a file found twice.
        EXPECT_EQ(row.found, fs.find(row.model, row.roots, row.bitmap).files);
    }
}

// A miss names the bitmap, the roots and every place looked, each once, in order.
TEST(TextureLookup, MissNamesEveryPlace) {
    // An empty file system: every probe misses, so the lookup goes through every place it knows
    // and the message must name them all.
    const FakeFiles fs;
    // With one root and a bitmap that has a folder part, the root is tried with the path as
    // written before the model's folder. The base name is then tried in the root, media/ and
    // beside the model.
    const TextureFiles search = fs.find("m/a.ase", {"tex"}, "maps\\t.png");
    EXPECT_TRUE(search.files.empty());
    // The places follow in the order they are tried: exact names first, then the same places in
    // any letter case, then with another image extension. A root appears again in each later pass,
    // and the exact "tex/t.png" is listed once even though both the folder-part and base-name
    // steps reach it.
    EXPECT_EQ(texture_not_found("maps\\t.png", search),
              "texture \"maps\\t.png\" not found (roots tried: tex); looked for tex/maps/t.png, tex/maps/t.png in "
              "any letter case, tex/maps/t.tga, .png, .jpg or .bmp in any letter case, m/maps/t.png, "
              "m/media/maps/t.png, tex/t.png, m/media/t.png, m/t.png, tex/t.png in any letter case, m/media/t.png in "
              "any letter case, m/t.png in any letter case, tex/t.* with another image extension, m/media/t.* with "
              "another image extension, m/t.* with another image extension");

    // A game path under two roots (one given twice), then as written and by its base name.
    const TextureFiles game = fs.find("m/a.ase", {"mod", "game", "mod"}, "\\\\base\\textures\\wall");
    // "mod" was given twice but is named once among the roots and once in each pass. The game path
    // is tried below each root with the "\\base\\" start taken off and the extensions in turn. It
    // is then tried as written with slashes, and last by its base name "wall".
    EXPECT_EQ(texture_not_found("\\\\base\\textures\\wall", game),
              "texture \"\\\\base\\textures\\wall\" not found (roots tried: mod, game); looked for mod/textures/wall, "
              "mod/textures/wall in any letter case, mod/textures/wall.tga, .png, .jpg or .bmp in any letter case, "
              "game/textures/wall, game/textures/wall in any letter case, game/textures/wall.tga, .png, .jpg or .bmp "
              "in any letter case, //base/textures/wall, mod/wall, game/wall, m/media/wall, m/wall, mod/wall in any "
              "letter case, game/wall in any letter case, m/media/wall in any letter case, m/wall in any letter case, "
              "mod/wall.* with another image extension, game/wall.* with another image extension, m/media/wall.* "
              "with another image extension, m/wall.* with another image extension");

    // Without roots the message is what it has always been.
    EXPECT_EQ(texture_not_found("t.png", fs.find("m/a.ase", {}, "t.png")),
              "texture \"t.png\" not found; looked for m/t.png, m/media/t.png, m/media/t.png in any letter case, "
              "m/t.png in any letter case, m/media/t.* with another image extension, m/t.* with another image "
              "extension");
}

}  // namespace
