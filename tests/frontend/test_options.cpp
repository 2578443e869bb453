// The command line read into Options: every option, its defaults, and the
// mistakes that must stop the viewer before it opens a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

namespace {

// Options as one line, so a whole result compares at once.
std::string show(const Options& o) {
    // Each field becomes text so a whole Options compares as one string. std::to_string turns the
    // bool fields fit and lit into 0 or 1, and prints the float angle with six decimals, so -37.5
    // reads -37.500000 and 720 reads 720.000000. The mode is its number: as the rows below show, 0
    // is textured, 1 wireframe and 2 plain.
    return "model=" + o.model + " fit=" + std::to_string(o.fit) + " mode=" + std::to_string(o.mode) +
           " lit=" + std::to_string(o.lit) + " size=" + std::to_string(o.width) + "x" + std::to_string(o.height) +
           " output=" + o.output + " angle=" + std::to_string(o.angle);
}

// What parse_options gives with no arguments: no model and so no framing, lighting on, an 800 by
// 600 window, no output file and angle 0. Rows that set only what is already the default, such as
// --mode textured or a lone --no-fit, expect this same string.
const std::string kDefaults = "model= fit=0 mode=0 lit=1 size=800x600 output= angle=0.000000";

// Each row must parse to Run. Its Options are then compared through show, so one mismatch prints
// every field at once instead of stopping at the first field that differs.
TEST(Options, ValidCommandLines) {
    const struct {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{}, kDefaults},
        // A model is framed unless --no-fit says otherwise, wherever it stands.
        {{"m.ase"}, "model=m.ase fit=1 mode=0 lit=1 size=800x600 output= angle=0.000000"},
        {{"--no-fit", "m.ase"}, "model=m.ase fit=0 mode=0 lit=1 size=800x600 output= angle=0.000000"},
        {{"m.ase", "--no-fit"}, "model=m.ase fit=0 mode=0 lit=1 size=800x600 output= angle=0.000000"},
        {{"--no-fit"}, kDefaults},
        {{"--mode", "wireframe", "--unlit"}, "model= fit=0 mode=1 lit=0 size=800x600 output= angle=0.000000"},
        {{"--mode=plain"}, "model= fit=0 mode=2 lit=1 size=800x600 output= angle=0.000000"},
        {{"--mode", "textured"}, kDefaults},
        {{"--size", "1x16384"}, "model= fit=0 mode=0 lit=1 size=1x16384 output= angle=0.000000"},
        {{"--size=320x200"}, "model= fit=0 mode=0 lit=1 size=320x200 output= angle=0.000000"},
        {{"--output", "a b.png", "--angle", "-37.5", "dir/m.ase"},
         "model=dir/m.ase fit=1 mode=0 lit=1 size=800x600 output=a b.png angle=-37.500000"},
        {{"--angle=720"}, "model= fit=0 mode=0 lit=1 size=800x600 output= angle=720.000000"},
        // After --, a name that looks like an option is the model.
        {{"--", "--odd.ase"}, "model=--odd.ase fit=1 mode=0 lit=1 size=800x600 output= angle=0.000000"},
        {{"-"}, "model=- fit=1 mode=0 lit=1 size=800x600 output= angle=0.000000"},
    };
    // The row's name puts each argument in brackets, so an empty argument or one with a space
    // stays visible in the trace: {"--output", "a b.png"} traces as [--output][a b.png].
    for (const auto& row : cases) {
        std::string name;
        for (const std::string& a : row.args) name += "[" + a + "]";
        SCOPED_TRACE(name);
        const ParsedOptions p = parse_options(row.args);
        // ASSERT ends the whole test at the first line that is refused, printing parse_options'
        // error, because a refused line leaves no Options worth comparing.
        ASSERT_EQ(ParsedOptions::Run, p.status) << p.error;
        EXPECT_EQ(row.expected, show(p.options));
    }
}

// The view from above and the texture roots (each --textures one more, in
// order), both for a named model only.
TEST(Options, ElevationAndTextureFolder) {
    // Both spellings of a valued option are used, --textures=maps and --textures game. Each
    // --textures adds a root after the ones before it rather than replacing them, so the order on
    // the line is the order kept.
    const ParsedOptions top = parse_options({"m.ase", "--elevation", "90", "--textures=maps", "--textures", "game"});
    ASSERT_EQ(ParsedOptions::Run, top.status) << top.error;
    EXPECT_EQ(90.0f, top.options.elevation);
    // elevation alone cannot tell a requested 0 from the default, since both are 0, as the level
    // case below shows; the given flag is what separates them.
    EXPECT_TRUE(top.options.elevation_given);
    EXPECT_EQ((std::vector<std::string>{"maps", "game"}), top.options.textures);
    const ParsedOptions level = parse_options({"m.ase"});
    EXPECT_EQ(0.0f, level.options.elevation);
    EXPECT_FALSE(level.options.elevation_given);
    EXPECT_TRUE(level.options.textures.empty());
    // The low end of the range, -90, is accepted, here written in the --elevation=-90 form.
    EXPECT_EQ(-90.0f, parse_options({"m.ase", "--elevation=-90"}).options.elevation);

    // The refusals: a value past 90, a word, no value at all, and either option without a model.
    // An empty --textures= counts as no folder.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } mistakes[] = {
        {{"m.ase", "--elevation", "91"}, "--elevation: not a number of degrees from -90 to 90: 91"},
        {{"m.ase", "--elevation", "up"}, "--elevation: not a number of degrees from -90 to 90: up"},
        {{"m.ase", "--elevation"}, "--elevation needs a value in degrees, from -90 to 90"},
        {{"--elevation", "45"}, "--elevation needs a MODEL"},
        {{"m.ase", "--textures="}, "--textures needs a folder"},
        {{"--textures", "maps"}, "--textures needs a MODEL"},
    };
    for (const auto& row : mistakes) {
        SCOPED_TRACE(row.error);
        // Each refusal must come back as Error with exactly the row's message, word for word.
        const ParsedOptions p = parse_options(row.args);
        EXPECT_EQ(ParsedOptions::Error, p.status);
        EXPECT_EQ(row.error, p.error);
    }
}

// Frames and cameras of an animated model: what they take and what they refuse.
TEST(Options, FramesAndCameras) {
    // A frame may be fractional, and the = form lets a camera name contain a space.
    const ParsedOptions one = parse_options({"m.ase", "--frame", "12.5", "--camera=Camera 01"});
    ASSERT_EQ(ParsedOptions::Run, one.status) << one.error;
    EXPECT_TRUE(one.options.frame_given);
    // An exact comparison holds here because 12.5 is a binary fraction and is stored without
    // rounding.
    EXPECT_EQ(12.5, one.options.frame);
    EXPECT_EQ("Camera 01", one.options.camera);

    // A:B:STEP gives the first frame, the last frame and the step as whole numbers. The sequence
    // needs an --output that names each picture by its frame number, here with %04d.
    const ParsedOptions seq = parse_options({"m.ase", "--frames", "0:30:10", "--output", "out/shot-%04d.png"});
    ASSERT_EQ(ParsedOptions::Run, seq.status) << seq.error;
    EXPECT_TRUE(seq.options.frames_given);
    EXPECT_EQ(0, seq.options.frames_first);
    EXPECT_EQ(30, seq.options.frames_last);
    EXPECT_EQ(10, seq.options.frames_step);
    // With only A:B, the step is 1.
    EXPECT_EQ(1, parse_options({"m.ase", "--frames=5:5", "--output=%d.png"}).options.frames_step);
    // %% is a literal percent sign, not a frame number, so 100%%-%3d.png still holds exactly one
    // number. A width such as %3d is also accepted.
    EXPECT_EQ(ParsedOptions::Run, parse_options({"m.ase", "--frames=1:2", "--output=100%%-%3d.png"}).status);

    // One message serves every sequence whose --output does not carry exactly one integer frame
    // number: an output that is missing, a plain name, two numbers, or %s.
    const std::string pattern = "--frames needs --output with one frame number in its name, such as shot-%04d.png";
    // Besides the output rules, these rows refuse a reversed range, a zero step, a dash in place
    // of the colon, a fractional step, --frame with --frames, and --frames without a model.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } mistakes[] = {
        {{"m.ase", "--frame", "x"}, "--frame: not a frame number: x"},
        {{"--frame", "3"}, "--frame needs a MODEL"},
        {{"m.ase", "--camera="}, "--camera needs a camera's name"},
        {{"--camera", "C"}, "--camera needs a MODEL"},
        {{"m.ase", "--frames", "30:0", "--output", "%d.png"},
         "--frames: not A:B or A:B:STEP in whole frames with A <= B and STEP > 0: 30:0"},
        {{"m.ase", "--frames", "0:30:0", "--output", "%d.png"},
         "--frames: not A:B or A:B:STEP in whole frames with A <= B and STEP > 0: 0:30:0"},
        {{"m.ase", "--frames", "0-30", "--output", "%d.png"},
         "--frames: not A:B or A:B:STEP in whole frames with A <= B and STEP > 0: 0-30"},
        // Two pictures would take one name: frames 1 and 1.5 are both number 1.
        {{"m.ase", "--frames", "0:2:0.5", "--output", "%d.png"},
         "--frames: not A:B or A:B:STEP in whole frames with A <= B and STEP > 0: 0:2:0.5"},
        {{"m.ase", "--frames", "0:3"}, pattern},
        {{"m.ase", "--frames", "0:3", "--output", "shot.png"}, pattern},
        {{"m.ase", "--frames", "0:3", "--output", "%d-%d.png"}, pattern},
        {{"m.ase", "--frames", "0:3", "--output", "%s.png"}, pattern},
        {{"m.ase", "--frames", "0:3", "--frame", "1", "--output", "%d.png"}, "--frame and --frames do not go together"},
        {{"--frames", "0:3", "--output", "%d.png"}, "--frames needs a MODEL"},
    };
    for (const auto& row : mistakes) {
        SCOPED_TRACE(row.error);
        const ParsedOptions p = parse_options(row.args);
        EXPECT_EQ(ParsedOptions::Error, p.status);
        EXPECT_EQ(row.error, p.error);
    }
}

// How another writer's model is drawn: its written normals or its groups,
// a mapping channel other than the first.
TEST(Options, NormalsAndMappingChannel) {
    // The value form and the = form again: groups for the normals and channel 2 for the texture
    // mapping.
    const ParsedOptions p = parse_options({"m.ase", "--normals", "groups", "--uv-channel=2"});
    ASSERT_EQ(ParsedOptions::Run, p.status) << p.error;
    EXPECT_EQ("groups", p.options.normals);
    EXPECT_EQ(2, p.options.uv_channel);
    // Without these options, normals stays an empty string and the channel is 1. Channels count
    // from 1, which is why --uv-channel 0 is refused below.
    EXPECT_EQ("", parse_options({"m.ase"}).options.normals);
    EXPECT_EQ(1, parse_options({"m.ase"}).options.uv_channel);
    const struct {
        std::vector<std::string> args;
        std::string error;
    } mistakes[] = {
        {{"m.ase", "--normals", "smooth"}, "--normals: not file or groups: smooth"},
        {{"m.ase", "--normals"}, "--normals needs a value: file or groups"},
        {{"--normals", "file"}, "--normals needs a MODEL"},
        {{"m.ase", "--uv-channel", "0"}, "--uv-channel: not a number from 1: 0"},
        {{"--uv-channel", "2"}, "--uv-channel needs a MODEL"},
    };
    for (const auto& row : mistakes) {
        SCOPED_TRACE(row.error);
        const ParsedOptions q = parse_options(row.args);
        EXPECT_EQ(ParsedOptions::Error, q.status);
        EXPECT_EQ(row.error, q.error);
    }
}

TEST(Options, VersionAndPngNames) {
    // --version wins even with a model named before it.
    EXPECT_EQ(ParsedOptions::Version, parse_options({"--version"}).status);
    EXPECT_EQ(ParsedOptions::Version, parse_options({"m.ase", "--version"}).status);
    // The output name is kept exactly as typed, upper case included.
    EXPECT_EQ("SHOT.PNG", parse_options({"--output", "SHOT.PNG"}).options.output);
    const std::string usage = usage_text();
    // --help must list the four exit statuses, each found by its number and first words.
    for (const char* status : {"0 quit", "1 (without MODEL) a block", "2 no window", "3 picture"})
        EXPECT_NE(std::string::npos, usage.find(status)) << status;
}

TEST(Options, HelpWinsWhereverItStands) {
    // --help and -h win over everything else on the line, even a model and a valid --mode given
    // before them.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"m.ase", "--mode", "plain", "--help"}}) {
        SCOPED_TRACE(args.back());
        EXPECT_EQ(ParsedOptions::Help, parse_options(args).status);
    }
    const std::string usage = usage_text();
    // The usage text starts with its synopsis line, at position 0.
    EXPECT_EQ(0u, usage.find("usage: aseviewer [OPTIONS] [MODEL|FOLDER]...\n"));
    // Every option, and the key names H or F1, Page Down and F12, must appear somewhere in --help.
    // Only their presence is checked, not where they stand.
    for (const char* option :
         {"--mode", "--unlit", "--size", "--no-fit", "--output", "--status", "--watch", "--angle", "--elevation",
          "--textures", "--frame", "--frames", "--camera", "--normals", "--uv-channel", "--help", "--version", "H or F1",
          "Page Down", "F12"})
        EXPECT_NE(std::string::npos, usage.find(option)) << option;
}

// Each message names the option and, where a value was wrong, repeats that value after a colon.
// Flags that take no value refuse an = value. A side too large for an int, nan, 1e30 and an empty
// --angle each get the same message as any other bad value.
TEST(Options, MistakesAreErrorsThatSayWhat) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"--unlit=yes"}, "--unlit takes no value"},
        {{"--help=1"}, "--help takes no value"},
        {{"--mode"}, "--mode needs a value: textured, wireframe or plain"},
        {{"--mode", "solid"}, "--mode: not textured, wireframe or plain: solid"},
        {{"--mode", "Textured"}, "--mode: not textured, wireframe or plain: Textured"},
        {{"--size"}, "--size needs a value WxH, such as 800x600"},
        {{"--size", "800"}, "--size: not WxH with sides from 1 to 16384: 800"},
        {{"--size", "0x600"}, "--size: not WxH with sides from 1 to 16384: 0x600"},
        {{"--size", "-8x600"}, "--size: not WxH with sides from 1 to 16384: -8x600"},
        {{"--size", "800x"}, "--size: not WxH with sides from 1 to 16384: 800x"},
        {{"--size", "800x600x2"}, "--size: not WxH with sides from 1 to 16384: 800x600x2"},
        {{"--size", "16385x1"}, "--size: not WxH with sides from 1 to 16384: 16385x1"},
        {{"--size", "99999999999x1"}, "--size: not WxH with sides from 1 to 16384: 99999999999x1"},
        {{"--output"}, "--output needs a file name"},
        {{"--output", "shot.jpg"}, "--output: the picture is a PNG, its name must end in .png (or in / for a folder of them): shot.jpg"},
        {{"--output", ".png"}, "--output: the picture is a PNG, its name must end in .png (or in / for a folder of them): .png"},
        {{"--version=2"}, "--version takes no value"},
        {{"--output="}, "--output needs a file name"},
        {{"--angle", "ten"}, "--angle: not a number of degrees: ten"},
        {{"--angle", "nan"}, "--angle: not a number of degrees: nan"},
        {{"--angle", "1e30"}, "--angle: not a number of degrees: 1e30"},
        {{"--angle", ""}, "--angle: not a number of degrees: "},
        {{"--output", "x.png", "a.ase", "b"},
         "--output FILE.png draws one model: name one file or folder, not 2 (--output DIR/ draws each)"},
        {{"--output", "thumbs/"}, "--output thumbs/ needs a MODEL or FOLDER"},
        {{"--output", "t/%n.png", "m.ase", "--frames", "0:3"}, "--frames draws one model: not with --output t/%n.png"},
        {{"-r"}, "-r needs a FOLDER"},
        {{"--recursive=yes", "m"}, "--recursive takes no value"},
        {{"--watch"}, "--watch needs a MODEL"},
        {{"--status"}, "--status needs a MODEL"},
        {{"--watch=1", "m.ase"}, "--watch takes no value"},
        {{"--collision"}, "--collision needs a MODEL"},
        {{"--collision=yes", "m.ase"}, "--collision takes no value"},
        {{"--smoothing", "zero-is-group"}, "--smoothing needs a MODEL"},
        {{"m.ase", "--smoothing"}, "--smoothing needs zero-is-group or zero-is-flat"},
        {{"m.ase", "--smoothing", "zero"}, "--smoothing: not zero-is-group or zero-is-flat: zero"},
        {{""}, "empty model path"},
    };
    // These rows are checked with EXPECT, not ASSERT, so every wrong message in the table is
    // reported, not only the first.
    for (const auto& row : cases) {
        std::string name;
        for (const std::string& a : row.args) name += "[" + a + "]";
        SCOPED_TRACE(name);
        const ParsedOptions p = parse_options(row.args);
        EXPECT_EQ(ParsedOptions::Error, p.status);
        EXPECT_EQ(row.error, p.error);
    }
}

// --object picks one object of the model's scene; the range is checked once
// the scene is read, so here only the number's form and the model's presence.
TEST(Options, ObjectNumber) {
    // object is compared only for accepted rows. With a model and no --object it is 0, a value
    // --object itself can never give, since numbers start at 1. 2147483647, the largest int, is
    // taken; one more is refused with the same message as 2x.
    const struct {
        std::vector<std::string> args;
        int object;         // when accepted
        std::string error;  // empty: accepted
    } cases[] = {
        {{"m.ase"}, 0, ""},
        {{"m.ase", "--object", "1"}, 1, ""},
        {{"--object=12", "m.ase"}, 12, ""},
        {{"m.ase", "--object", "2147483647"}, 2147483647, ""},
        {{"m.ase", "--object"}, 0, "--object needs a number, 1 for the first object"},
        {{"m.ase", "--object", "0"}, 0, "--object: not a number from 1: 0"},
        {{"m.ase", "--object", "-1"}, 0, "--object: not a number from 1: -1"},
        {{"m.ase", "--object", "2x"}, 0, "--object: not a number from 1: 2x"},
        {{"m.ase", "--object", "2147483648"}, 0, "--object: not a number from 1: 2147483648"},
        // The default run shows the exact reader's one object: nothing to pick from.
        {{"--object", "1"}, 0, "--object needs a MODEL"},
    };
    for (const auto& row : cases) {
        std::string name;
        for (const std::string& a : row.args) name += "[" + a + "]";
        SCOPED_TRACE(name);
        const ParsedOptions p = parse_options(row.args);
        // An empty error marks a row that must parse; for the other rows only the status and the
        // message are checked.
        if (row.error.empty()) {
            ASSERT_EQ(ParsedOptions::Run, p.status) << p.error;
            EXPECT_EQ(row.object, p.options.object);
        } else {
            EXPECT_EQ(ParsedOptions::Error, p.status);
            EXPECT_EQ(row.error, p.error);
        }
    }
    // The usage must document the option together with its N argument.
    EXPECT_NE(std::string::npos, std::string(usage_text()).find("--object N"));
}

}  // namespace

// Several files or folders: all kept in order, the first one is `model`.
TEST(Options, SeveralModelsWatchAndStatus) {
    // -- ends the options, so -b.ase is a model. --watch and --status take no value, so dir, which
    // follows --watch, becomes the second model rather than a value. models keeps all three in
    // order, model is the first of them, and framing is on because a model is named.
    const ParsedOptions p = parse_options({"a.ase", "--watch", "dir", "--status", "--", "-b.ase"});
    ASSERT_EQ(ParsedOptions::Run, p.status) << p.error;
    EXPECT_EQ("a.ase", p.options.model);
    EXPECT_EQ((std::vector<std::string>{"a.ase", "dir", "-b.ase"}), p.options.models);
    EXPECT_TRUE(p.options.watch);
    EXPECT_TRUE(p.options.status);
    EXPECT_TRUE(p.options.fit);
    // With nothing given, the list of models is empty and each of these flags is off.
    const ParsedOptions plain = parse_options({});
    EXPECT_TRUE(plain.options.models.empty());
    EXPECT_FALSE(plain.options.watch || plain.options.status);
    EXPECT_FALSE(plain.options.collision || plain.options.zero_is_group);
}

// The collision hulls from the start, and group 0 as a group; the last
// --smoothing counts.
TEST(Options, CollisionAndSmoothing) {
    // --collision takes no value, so --smoothing after it is read as the next option, and
    // zero-is-group sets zero_is_group.
    const ParsedOptions p = parse_options({"m.ase", "--collision", "--smoothing", "zero-is-group"});
    ASSERT_EQ(ParsedOptions::Run, p.status) << p.error;
    EXPECT_TRUE(p.options.collision);
    EXPECT_TRUE(p.options.zero_is_group);
    // The later --smoothing=zero-is-flat undoes the earlier zero-is-group, and collision stays off
    // without its flag.
    const ParsedOptions back = parse_options({"m.ase", "--smoothing=zero-is-group", "--smoothing=zero-is-flat"});
    ASSERT_EQ(ParsedOptions::Run, back.status) << back.error;
    EXPECT_FALSE(back.options.zero_is_group);
    EXPECT_FALSE(back.options.collision);
}

// The simplified mesh while the view moves: on unless --lod off; the last
// --lod counts; a value other than off or auto, or no model, is refused.
TEST(Options, SimplifiedWhileMoving) {
    // lod is checked only in rows with an empty error; in refused rows it is never compared.
    const struct {
        std::vector<std::string> args;
        bool lod;
        std::string error;  // "" when the line is taken
    } cases[] = {
        {{"m.ase"}, true, ""},
        {{"m.ase", "--lod", "off"}, false, ""},
        {{"m.ase", "--lod=off", "--lod=auto"}, true, ""},
        {{"--lod", "off", "m.ase"}, false, ""},
        {{"m.ase", "--lod", "on"}, true, "--lod: not off or auto: on"},
        {{"m.ase", "--lod"}, true, "--lod needs a value: off or auto"},
        {{"--lod", "off"}, true, "--lod needs a MODEL"},
    };
    for (const auto& row : cases) {
        // The trace shows the message for a refused row and the last argument for an accepted one.
        SCOPED_TRACE(row.error.empty() ? row.args.back() : row.error);
        const ParsedOptions p = parse_options(row.args);
        if (!row.error.empty()) {
            EXPECT_EQ(ParsedOptions::Error, p.status);
            EXPECT_EQ(row.error, p.error);
            // continue skips the lod check, because a refused line has no Options to compare.
            continue;
        }
        ASSERT_EQ(ParsedOptions::Run, p.status) << p.error;
        EXPECT_EQ(row.lod, p.options.lod);
    }
    // The usage must hold the --lod off|auto line with its leading spaces and the gap after it, so
    // the column layout is checked as well as the words.
    EXPECT_NE(std::string::npos, std::string(usage_text()).find("  --lod off|auto   "));
}

// --output DIR/ or a %n pattern: each model's picture after its name (a
// model's extension, .ase, .asc or .ask, taken off), the folders below those
// named mirrored.
TEST(Options, APictureNameForEachModel) {
    // The models mix letter cases in their extensions and include one file with no extension.
    // f.ascii's extension is not one of .ase, .asc or .ask, so it stays part of the name.
    const std::vector<std::string> models = {"models/a.ase", "models/sub/b.ASE", "models/c", "models/d.asc",
                                             "models/e.Ask", "models/f.ascii"};
    // With a folder output, the leading models/ is dropped and sub/ is kept, then .png is added:
    // models/sub/b.ASE becomes thumbs/sub/b.png, and models/f.ascii becomes thumbs/f.ascii.png.
    EXPECT_EQ((std::vector<std::string>{"thumbs/a.png", "thumbs/sub/b.png", "thumbs/c.png", "thumbs/d.png",
                                        "thumbs/e.png", "thumbs/f.ascii.png"}),
              picture_names("thumbs/", models));
    // %n stands for that same relative name without its extension, so t/%n-0.png gives
    // t/sub/b-0.png, with the sub-folder carried into the place of %n.
    EXPECT_EQ((std::vector<std::string>{"t/a-0.png", "t/sub/b-0.png", "t/c-0.png", "t/d-0.png", "t/e-0.png",
                                        "t/f.ascii-0.png"}),
              picture_names("t/%n-0.png", models));
    // A folder output with two models is a valid run that draws each model. By contrast, x.png
    // with two models is refused among the mistakes above.
    const ParsedOptions p = parse_options({"--output", "t/", "a.ase", "b.ase"});
    EXPECT_EQ(ParsedOptions::Run, p.status) << p.error;
    EXPECT_TRUE(p.options.output_each);
}
