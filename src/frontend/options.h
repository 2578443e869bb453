// The viewer's command line, `aseviewer [OPTIONS] [MODEL]`, read into a plain
// struct. No SDL or OpenGL here: start-up acts on the result.
#ifndef OPTIONS_H
#define OPTIONS_H

#include <string>
#include <vector>

struct Options {
    std::string model;   // empty: ./statue.ase and ./media/, as without arguments; else the first named
    // Every file or folder named, in order; a folder stands for its model files.
    std::vector<std::string> models;
    bool recursive = false;  // -r: a folder's sub-folders too
    bool watch = false;   // --watch: reload the model when its file changes
    bool status = false;  // --status: pictures carry the status line
    bool fit = false;    // centre and scale the model for the view; on by default with a model
    int mode = 0;        // 0 textured, 1 wireframe, 2 plain white
    bool lit = true;
    int width = 800;
    int height = 600;
    std::string output;  // a PNG to write instead of running the frame loop
    // --output DIR/ or NAME%n.png: a picture of each model named, each named
    // after its model (under DIR, or for %n), folders mirrored.
    bool output_each = false;
    float angle = 0.0f;  // the model's first turn about the vertical axis, in degrees
    int object = 0;      // 1-based: draw that object of the scene alone; 0: the whole scene
    float elevation = 0.0f;   // degrees above the model the camera looks from, -90..90
    bool elevation_given = false;  // --elevation: the edge-on check leaves the view alone
    // --textures, once or more: the roots searched first for the model's
    // textures (a game's base folder, a folder of images), in order.
    std::vector<std::string> textures;
    double frame = 0;         // --frame: the animation's frame to start at (or to draw)
    bool frame_given = false;
    std::string camera;       // --camera: look through the scene camera of this name
    // --normals file|groups: shade by the written normals wherever every
    // corner has one, or by the smoothing groups; empty: the written ones
    // where they agree with their faces.
    std::string normals;
    int uv_channel = 1;       // --uv-channel: the mapping channel the texture is drawn through
    bool collision = false;   // --collision: the collision hulls shown from the start (C turns them)
    bool zero_is_group = false;  // --smoothing zero-is-group: faces in no smoothing group smooth together
    bool smoothing_given = false;
    bool scene_lights = false;  // --lights scene: lit by the file's lights (Shift+L turns back to the camera's)
    bool lights_given = false;
    // --background file|R,G,B: behind the model, the file's background
    // colour or the one given (0..1 each); none: black, as always.
    bool background_given = false;
    bool background_file = false;
    float background[3] = {0.0f, 0.0f, 0.0f};
    // --lod off|auto: while the view moves, draw a simplified mesh of a
    // large model (auto, D turns it) or always the full one (off).
    bool lod = true;
    bool lod_given = false;
    // --frames A:B[:STEP]: one picture per frame, to the --output pattern.
    bool frames_given = false;
    double frames_first = 0, frames_last = 0, frames_step = 1;
};

struct ParsedOptions {
    enum Status { Run, Help, Version, Error };
    Status status = Run;
    Options options;
    std::string error;  // for Error: one line, without the program's name
};

// `args` leaves out the program name.
ParsedOptions parse_options(const std::vector<std::string>& args);

// The --help text.
const char* usage_text();

// The picture of each model for --output DIR/ or a %n pattern: the model's
// place below the folders named (mirrored_names) with .png for .ase (.asc,
// .ask), under
// DIR or in the place of %n.
std::vector<std::string> picture_names(const std::string& output, const std::vector<std::string>& models);

#endif
