// aseinfo's report: the whole scene (counts, box, materials with their
// shading and maps), per object its parent, counts, material, bitmaps,
// smoothing groups and box, the nodes that are not drawn (cameras and lights
// with their settings), the scene's colours, the animation; then
// warnings, notes and one verdict line; as text or as one JSON document.
#include "report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "aseScene.h"
#include "collision.h"
#include "exactLoad.h"
#include "fitting.h"
#include "groupZero.h"
#include "sceneMesh.h"
#include "textureLookup.h"

namespace {

// Every line about the run without arguments starts so.
const char* const kNoArguments = "run without arguments (`aseviewer` with this file as ./statue.ase), ";

// Findings gathers every warning and note for one file before any output, so the text report and
// the JSON document are built from the same lists.
struct Findings {
    std::vector<std::string> warnings;  // count towards the verdict and --strict
    // The reader's notes (a writer's habit read as meant), then what the run
    // without arguments leaves out of a sound file.
    std::vector<std::string> notes;
    // Each distinct bitmap drawn, in the order the objects first draw it, and where the viewer looks for it.
    std::vector<std::pair<std::string, TextureFiles>> textures;
};

// Picks the singular when n is 1 and the plural otherwise; for example count_of(1, "warning",
// "warnings") gives "1 warning", while 0 or 2 give "0 warnings" or "2 warnings".
std::string count_of(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Wraps names and bitmaps in double quotes and escapes nothing, so a name that holds a quote is
// printed as it stands.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// + 0.0f shows the -0 that the axis swap makes of a zero as 0.
void print_box(const char* label, const SceneBox& box) {
    std::cout << label;
    // An empty box carries no meaningful corners, so its line says so and prints no coordinates.
    if (box.empty) {
        std::cout << "none, no vertices\n";
        return;
    }
    std::cout << "(" << box.lo.x + 0.0f << ", " << box.lo.y + 0.0f << ", " << box.lo.z + 0.0f << ") to ("
              << box.hi.x + 0.0f << ", " << box.hi.y + 0.0f << ", " << box.hi.z + 0.0f << ")\n";
}

// Three values, as the text writes a colour.
std::string triple(const float* v) {
    std::ostringstream out;
    out << v[0] << " " << v[1] << " " << v[2];
    return out.str();
}

// The shading as written, or the modelling tool's default when it is not.
std::string shading_of(const SceneMaterial& m) { return m.shading_name.empty() ? "Blinn" : m.shading_name; }

// The name is looked up by the type's value, so this table's order must follow the order of
// SceneMaterial::XpType.
const char* xp_type_name(SceneMaterial::XpType type) {
    static const char* const kNames[] = {"Filter", "Subtractive", "Additive", "Other"};
    return kNames[type];
}

// A material is listed in full when it writes the shading keywords (a full
// export) or holds a map besides the diffuse one; otherwise its one line says all.
bool listed_in_full(const SceneMaterial& m) {
    // Writing the shading keywords is enough on its own to list the material in full, even when it
    // holds only a diffuse map or no map at all.
    if (m.shading_written) return true;
    // The diffuse map is skipped because the material's one-line summary already shows its bitmap.
    for (int k = 0; k < SceneMap::count; ++k)
        if (k != SceneMap::diffuse && m.maps[k].present) return true;
    return false;
}

// The viewer draws a material's diffuse map alone; the others (bump,
// reflection and refraction among them) are read and reported.
// The maps the viewer draws: the diffuse map, the opacity map in its alpha,
// and the glow and specular level in passes of their own.
bool map_drawn(int kind) {
    return kind == SceneMap::diffuse || kind == SceneMap::opacity || kind == SceneMap::self_illum ||
           kind == SceneMap::shine_strength;
}

// Exact comparisons with the defaults (no offset, tiling 1, no angle); a map that matches them all
// leaves out the offset, tiling and angle part of its line.
bool identity_transform(const SceneMap& map) {
    return map.u_offset == 0.0f && map.v_offset == 0.0f && map.u_tiling == 1.0f && map.v_tiling == 1.0f &&
           map.angle == 0.0f;
}

// Where a file is looked for, as the diffuse map's is.
struct Lookup {
    // Lookup holds references, not copies, so it must not outlive the path and root list it was
    // built from; print_report and json_report build it inside the call.
    const std::string& path;
    const std::vector<std::string>& roots;
    TextureFiles find(const std::string& bitmap) const { return find_texture_files(path, roots, bitmap); }
};

void print_material(const Lookup& lookup, const std::string& indent, const char* what, size_t index,
                    const SceneMaterial& m) {
    // The header line adds the bitmap and transparency only when they are set; a transparency of 0
    // or below is left out.
    std::cout << indent << what << " " << index << " " << quoted(m.name);
    if (!m.bitmap.empty()) std::cout << ", bitmap " << quoted(m.bitmap);
    if (m.transparency > 0.0f) std::cout << ", transparency " << m.transparency;
    std::cout << "\n";
    // Materials that fail listed_in_full stop after the header line but still print their
    // sub-materials below.
    if (listed_in_full(m)) {
        const std::string detail = indent + "  ";
        if (m.shading_written) {
            std::cout << detail << "Shading: " << shading_of(m) << ", ambient " << triple(m.ambient) << ", specular "
                      << triple(m.specular) << ", shine " << m.shine << ", shine strength " << m.shine_strength
                      << ", self-illumination " << m.self_illum << (m.two_sided ? ", two-sided" : "");
            // The falloff part is printed only when it differs from the default of "in", amount 0
            // and type Filter; any one difference brings in all three.
            if (m.falloff_out || m.xp_falloff != 0.0f || m.xp_type != SceneMaterial::filter)
                std::cout << ", transparency falloff " << (m.falloff_out ? "out " : "in ") << m.xp_falloff << " "
                          << xp_type_name(m.xp_type);
            std::cout << "\n";
        }
        for (int k = 0; k < SceneMap::count; ++k) {
            const SceneMap& map = m.maps[k];
            if (!map.present) continue;
            std::cout << detail << "Map " << map_kind_name(static_cast<SceneMap::Kind>(k)) << ": ";
            // A map can be present with no bitmap name; it is then reported without a file search.
            if (map.bitmap.empty())
                std::cout << "no bitmap";
            else
                std::cout << quoted(map.bitmap) << (lookup.find(map.bitmap).files.empty() ? ", not found" : ", found");
            std::cout << ", amount " << map.amount;
            // When the map keeps the identity transform, this part is left out entirely.
            if (!identity_transform(map))
                std::cout << ", offset " << map.u_offset << " " << map.v_offset << ", tiling " << map.u_tiling << " "
                          << map.v_tiling << ", angle " << map.angle;
            // Maps outside map_drawn's four kinds are marked ", not drawn", so the reader can tell
            // reported-only maps from those that affect the picture.
            std::cout << (map_drawn(k) ? "" : ", not drawn") << "\n";
        }
    }
    // Sub-materials are numbered from 0 within their parent and printed with the same four-space
    // indent at any depth, after all of the parent's map lines.
    for (size_t s = 0; s < m.submaterials.size(); ++s)
        print_material(lookup, "    ", "Sub-material", s, m.submaterials[s]);
}

void print_nodes(const Scene& scene, const char* label, SceneNode::Kind kind) {
    // The label is followed by the matching nodes' quoted names, comma-separated, or by "none"
    // when no node has this kind.
    std::cout << label;
    int n = 0;
    for (const SceneNode& node : scene.nodes)
        if (node.kind == kind) std::cout << (n++ ? ", " : "") << quoted(node.name);
    std::cout << (n ? "\n" : "none\n");
}

// A node moves when it or any of its parents has a track.
bool moves(const Scene& scene, int transform) {
    // Walks up from the node through parent_index until the index goes negative; the first
    // transform on the chain that has a track makes the node count as moving, even when its own
    // transform has none.
    for (int at = transform; at >= 0; at = scene.transforms[at].parent_index)
        if (!scene.transforms[at].tracks.empty()) return true;
    return false;
}

// Whether a camera or a light is animated: it moves, or its target does.
std::string motion_of(const Scene& scene, const SceneNode& node) {
    // A negative transform or target index means there is none, and that side counts as still.
    const bool self = node.transform >= 0 && moves(scene, node.transform);
    const bool target = node.target >= 0 && moves(scene, node.target);
    if (self && target) return "animated: it and its target move";
    if (self) return "animated: it moves";
    if (target) return "animated: its target moves";
    return "still";
}

// A light's type as written, or the default's.
std::string light_type_of(const SceneLight& l) { return l.type_name.empty() ? "Omni" : l.type_name; }

// Only target and free lights are spots, so only they print hotspot and falloff.
bool is_spot(const SceneLight& l) { return l.type == SceneLight::target || l.type == SceneLight::free; }

// Cameras and lights one a line: a camera's or a light's settings, the
// target, whether it moves.
void print_cameras_and_lights(const Scene& scene, const char* label, SceneNode::Kind kind) {
    std::cout << label;
    int n = 0;
    for (const SceneNode& node : scene.nodes) {
        if (node.kind != kind) continue;
        std::cout << (n++ ? "" : ":\n") << "  " << quoted(node.name) << ": ";
        if (kind == SceneNode::camera) {
            const SceneCamera& c = node.settings;
            std::ostringstream degrees;
            degrees.precision(4);  // 0.7854 radians reads as 45
            degrees << c.fov * 180.0 / 3.14159265358979323846;
            std::cout << "field of view " << degrees.str() << " degrees, near " << c.near_clip << ", far "
                      << c.far_clip << ", target distance " << c.target_distance << ", ";
        } else if (kind == SceneNode::light) {
            const SceneLight& l = node.light_settings;
            std::cout << light_type_of(l) << ", " << (l.on ? "on" : "off") << ", colour " << triple(l.colour)
                      << ", intensity " << l.intensity << ", ";
            // Hotspot and falloff are printed in degrees as stored, with no conversion, unlike the
            // camera's field of view.
            if (is_spot(l)) std::cout << "hotspot " << l.hotspot << " degrees, falloff " << l.falloff << " degrees, ";
            if (l.attenuation)
                std::cout << "attenuation " << l.attn_start << " to " << l.attn_end << ", ";
            else
                std::cout << "no attenuation, ";
        }
        // The target is named by its transform's name, and each line ends with motion_of's
        // verdict.
        if (node.target >= 0) std::cout << "target " << quoted(scene.transforms[node.target].name) << ", ";
        std::cout << motion_of(scene, node) << "\n";
    }
    // With no camera or light of this kind, the label is completed on one line, for example
    // "Lights: none".
    if (n == 0) std::cout << ": none\n";
}

bool is_black(const float* c) { return c[0] == 0.0f && c[1] == 0.0f && c[2] == 0.0f; }

// The scene's background and ambient light, said when either is not black.
void print_environment(const SceneEnvironment& e) {
    // Only exact zeros count as black, so even a tiny non-zero channel in either colour prints the
    // line.
    if (is_black(e.background) && is_black(e.ambient)) return;
    std::cout << "Environment: background " << triple(e.background) << ", ambient " << triple(e.ambient) << "\n";
}

// The frame range, then one line per track of every node that has one. A
// still scene has no such part.
// Whether any node has a track or any object mesh frames.
bool is_animated(const Scene& scene) {
    for (const SceneTransform& x : scene.transforms)
        if (!x.tracks.empty()) return true;
    for (const SceneObject& o : scene.objects)
        if (!o.frames.empty()) return true;
    return false;
}

void print_animation(const Scene& scene) {
    // A scene with no track and no mesh frame prints nothing here, not even the frame range.
    const bool animated = is_animated(scene);
    if (!animated) return;
    const SceneTiming& t = scene.timing;
    std::cout << "Animation: frames " << t.first_frame << " to " << t.last_frame << " at " << t.frame_speed
              << " per second (" << t.ticks_per_frame << (t.ticks_per_frame == 1 ? " tick" : " ticks")
              << " a frame)\n";
    // The reader keeps the tick count positive.
    auto time = [&](int tick) {
        std::ostringstream out;
        // Ticks become frames as a double, so a key at tick 4800 with 160 ticks a frame prints as
        // "30", and an in-between tick prints as a fraction.
        out << static_cast<double>(tick) / t.ticks_per_frame;
        return out.str();
    };
    // Both tables are indexed by the track's channel and kind values, so their order must follow
    // SceneTrack's enumerators.
    static const char* const kChannel[] = {"position", "rotation", "scale"};
    static const char* const kKind[][2] = {
        {"sample", "samples"}, {"linear key", "linear keys"}, {"Bezier key", "Bezier keys"}, {"TCB key", "TCB keys"}};
    // Tracks are grouped per transform, in the scene's transform order, and the inner loops rescan
    // that transform's tracks once for each channel.
    for (const SceneTransform& x : scene.transforms) {
        // Position, rotation, scale, whatever order the file wrote them in.
        for (int channel = SceneTrack::position; channel <= SceneTrack::scale; ++channel) {
            for (const SceneTrack& track : x.tracks) {
                if (track.channel != channel) continue;
                // For a single key, the first and last key are the same, so that case prints one
                // frame instead of a range.
                const size_t keys = track.keys.size();
                std::cout << "  Track " << quoted(x.name) << " " << kChannel[channel] << ": "
                          << count_of(keys, kKind[track.kind][0], kKind[track.kind][1]) << ", ";
                // The reader keeps no empty track; a Scene built otherwise may hold one.
                if (keys == 0)
                    std::cout << "no time\n";
                else if (keys == 1)
                    std::cout << "frame " << time(track.keys.front().tick) << "\n";
                else
                    std::cout << "frames " << time(track.keys.front().tick) << " to " << time(track.keys.back().tick)
                              << "\n";
            }
        }
    }
}

// What an object's faces use, in the order they first use it.
struct ObjectUse {
    std::vector<int> submaterials;
    std::vector<std::string> bitmaps;
    unsigned smoothing = 0;
};

ObjectUse use_of(const Scene& scene, const SceneObject& o) {
    // One pass over the faces collects everything that print_object and object_json need about the
    // object, so neither has to walk the faces again.
    ObjectUse use;
    for (const SceneFace& f : o.faces) {
        // Smoothing bits are gathered before the material check, so faces without a material still
        // contribute their groups.
        use.smoothing |= f.smoothing;
        int sub = -1;
        const SceneMaterial* m = face_material(scene, o, f, &sub);
        if (m == nullptr) continue;
        // sub keeps -1 unless face_material sets it; only non-negative indices are recorded, each
        // once, in order of first use.
        if (sub >= 0 && std::find(use.submaterials.begin(), use.submaterials.end(), sub) == use.submaterials.end())
            use.submaterials.push_back(sub);
        if (!m->bitmap.empty() && std::find(use.bitmaps.begin(), use.bitmaps.end(), m->bitmap) == use.bitmaps.end())
            use.bitmaps.push_back(m->bitmap);
    }
    return use;
}

void print_object(const Scene& scene, size_t i, const ObjectUse& use) {
    const SceneObject& o = scene.objects[i];
    // The object number shown is 1-based, while scene.objects is 0-based, so the first object
    // prints as "Object 1".
    std::cout << "Object " << i + 1 << " " << quoted(o.name) << (is_collision_name(o.name) ? ", collision hull" : "")
              << "\n";
    // The parent is printed only when the object has a transform and that transform has a parent.
    if (o.transform >= 0 && scene.transforms[o.transform].parent_index >= 0)
        std::cout << "  Parent: " << quoted(scene.transforms[scene.transforms[o.transform].parent_index].name) << "\n";
    std::cout << "  Vertices: " << o.vertices.size() << "\n";
    std::cout << "  Faces: " << o.faces.size() << "\n";
    std::cout << "  Texture vertices: " << o.tvertices.size() << "\n";
    std::cout << "  Texture faces: " << o.tfaces.size() << "\n";
    std::cout << "  Material: ";
    if (o.material_ref < 0) {
        std::cout << "none, wireframe colour " << o.wireframe[0] << " " << o.wireframe[1] << " " << o.wireframe[2]
                  << "\n";
    } else {
        const SceneMaterial& m = scene.materials[o.material_ref];
        std::cout << o.material_ref << " " << quoted(m.name);
        // Each used sub-material index is looked up in the object's top-level material, so the
        // list reads ", sub-materials used: 0 "a", 2 "b"".
        for (size_t k = 0; k < use.submaterials.size(); ++k)
            std::cout << (k ? ", " : ", sub-materials used: ") << use.submaterials[k] << " "
                      << quoted(m.submaterials[use.submaterials[k]].name);
        std::cout << "\n";
    }
    std::cout << "  Bitmaps: ";
    if (use.bitmaps.empty()) std::cout << "none";
    for (size_t k = 0; k < use.bitmaps.size(); ++k) std::cout << (k ? ", " : "") << quoted(use.bitmaps[k]);
    std::cout << "\n  Smoothing groups: ";
    if (use.smoothing == 0) std::cout << "none";
    // Group g is bit g-1 of the gathered mask; for example, a mask of 0b101 prints "1, 3". Groups
    // above 32 cannot be represented.
    for (int g = 1, n = 0; g <= 32; ++g)
        if (use.smoothing & (1u << (g - 1))) std::cout << (n++ ? ", " : "") << g;
    std::cout << "\n";
    // What other writers put in a mesh, said only where the file has it.
    if (!o.normals.empty())
        std::cout << "  Normals: " << (o.normals_agree ? "written (*MESH_NORMALS)" : "smoothing groups; the written ones "
                                                                                      "face against the faces' winding")
                  << "\n";
    // Each extra mapping channel prints its own counts; channel 1 data stays in tvertices and
    // tfaces above.
    for (const SceneChannel& c : o.channels)
        std::cout << "  Mapping channel " << c.number << ": " << c.tvertices.size() << " texture vertices, "
                  << c.tfaces.size() << " texture faces\n";
    if (!o.frames.empty()) {
        // Taken as a double so that the tick division is not integer division.
        const double per = scene.timing.ticks_per_frame;
        std::cout << "  Mesh frames: " << o.frames.size() << ", frames " << o.frames.front().tick / per << " to "
                  << o.frames.back().tick / per << "\n";
    }
    print_box("  Bounding box: ", object_bounds(o));
}

}  // namespace

bool looks_like_utf16_without_bom(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[4096];
    in.read(head, sizeof head);
    const size_t n = static_cast<size_t>(in.gcount());
    // Fewer than 4 bytes is too little evidence, so such files are treated as not UTF-16.
    if (n < 4) return false;
    const unsigned char b0 = head[0], b1 = head[1];
    // A file that starts with a byte order mark, little- or big-endian, is UTF-16 that announces
    // itself, so it does not count as being without one.
    if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) return false;
    size_t nul[2] = {0, 0};
    // Counts NULs separately at even and odd offsets, looking only at the first 4096 bytes; when n
    // is odd, the last byte is left out.
    for (size_t i = 0; i + 1 < n; i += 2) {
        nul[0] += head[i] == '\0';
        nul[1] += head[i + 1] == '\0';
    }
    // Most pairs with a NUL on one side, almost none on the other.
    const size_t pairs = n / 2;
    // For example, ASCII text saved as UTF-16LE has a NUL in every odd byte and none in even ones:
    // with 2048 pairs, nul[1] is 2048 (at least 1536 is needed) and nul[0] is 0 (fewer than 256 is
    // needed), so the result is true.
    return (nul[0] * 4 >= pairs * 3 && nul[1] * 8 < pairs) || (nul[1] * 4 >= pairs * 3 && nul[0] * 8 < pairs);
}

namespace {

// What `aseviewer FILE` shows wrong or not at all.
void check_scene(const std::string& path, const Scene& scene, const std::vector<ObjectUse>& uses, const Bounds& box,
                 size_t faces, const std::vector<std::string>& roots, Findings& out) {
    // Assigning, not appending: this replaces whatever the findings held, so it must run before
    // anything else adds to them.
    out.warnings = scene.warnings;
    out.notes = scene.notes;
    // With no faces, one of two warnings is given, depending on whether any objects exist at all.
    if (faces == 0) {
        if (scene.objects.empty())
            out.warnings.push_back("no object or face found, so the viewer has nothing to show");
        else
            out.warnings.push_back("no object has a face, so the viewer has nothing to show");
    }

    std::vector<std::string> bitmaps;
    for (size_t i = 0; i < scene.objects.size(); ++i) {
        const SceneObject& o = scene.objects[i];
        const ObjectUse& use = uses[i];
        // Without texture faces every corner gets texture coordinate (0, 0).
        if (!use.bitmaps.empty() && o.tfaces.empty()) {
            // Builds a comma-separated, quoted list of the bitmaps for the warning text, choosing
            // singular or plural to match their count.
            std::string names;
            for (size_t k = 0; k < use.bitmaps.size(); ++k) names += (k ? ", " : "") + quoted(use.bitmaps[k]);
            out.warnings.push_back("object " + quoted(o.name) + " is drawn with " +
                                   (use.bitmaps.size() == 1 ? "bitmap " : "bitmaps ") + names +
                                   " but has no texture coordinates; each face takes the texture's colour at (0, 0)");
        }
        // Gathers each distinct bitmap across all objects, in order of first use, so each one is
        // searched for and warned about once.
        for (const std::string& b : use.bitmaps)
            if (std::find(bitmaps.begin(), bitmaps.end(), b) == bitmaps.end()) bitmaps.push_back(b);
    }
    // Where the viewer looks. aseinfo decodes no image: an existing file counts as found.
    for (const std::string& b : bitmaps) {
        // The search result is kept in out.textures in the same order, and the JSON "bitmaps" list
        // is built from it.
        out.textures.emplace_back(b, find_texture_files(path, roots, b));
        const TextureFiles& search = out.textures.back().second;
        if (search.files.empty())
            out.warnings.push_back(texture_not_found(b, search) + "; drawn in its material's colour");
    }

    // With no face drawn there is no view to choose.
    if (faces > 0 && flat_to_level_view(box))
        out.warnings.push_back("the model is flat in the vertical, edge-on to a level view: `aseviewer " + path +
                               "` shows it from above (--elevation DEG chooses another view)");
}

// What the run without arguments, the exact reader's load of object 1,
// shows otherwise than `aseviewer FILE`.
void check_run_without_arguments(const std::string& path, const Scene& scene, const ExactLoad& exact,
                                 Findings& out) {
    // A count the exact reader stops on ends that run: nothing else of it is shown.
    if (exact.stop.block != aseStop::none) {
        // A stopped load produces only this warning; the return skips every other no-argument
        // warning and note, because that run shows nothing further.
        out.warnings.push_back(std::string(kNoArguments) + "the viewer stops with an error: " +
                               mismatch_reason(exact.stop, &scene));
        return;
    }
    // Without objects, read_short compares only against the declared count, and its text leaves
    // out what the list holds.
    const SceneObject* first = scene.objects.empty() ? nullptr : &scene.objects[0];
    // A count the exact reader did not read as declared; when it read what
    // the list holds, the scene reader's own warning says it all.
    auto read_short = [&](int declared, int read, size_t held, const char* keyword, const char* many,
                          const char* list) {
        // For example, if *MESH_NUMVERTEX says 100, the reader read 80 and the list holds 90, this
        // warns "reads 80 of object 1's vertices (*MESH_NUMVERTEX says 100, the vertex list holds
        // 90)"; if it had read 90, nothing would be added here.
        if (declared == read || (first != nullptr && static_cast<size_t>(read) == held)) return;
        std::string text = std::string(kNoArguments) + "the viewer reads " + std::to_string(read) + " of object 1's " +
                           many + " (" + keyword + " says " + std::to_string(declared);
        if (first != nullptr) text += std::string(", the ") + list + " holds " + std::to_string(held);
        out.warnings.push_back(text + ")");
    };
    // Texture faces are not checked here; only the three counts that ExactLoad records against a
    // declaration are checked.
    read_short(exact.declared_vertices, exact.vertices, first ? first->vertices.size() : 0, "*MESH_NUMVERTEX",
               "vertices", "vertex list");
    read_short(exact.declared_faces, exact.faces, first ? first->faces.size() : 0, "*MESH_NUMFACES", "faces",
               "face list");
    read_short(exact.declared_tvertices, exact.tvertices, first ? first->tvertices.size() : 0, "*MESH_NUMTVERTEX",
               "texture vertices", "texture vertex list");
    // The verb follows the count, so the text reads "1 face corner of object 1 names no vertex" or
    // "3 face corners of object 1 name no vertex".
    if (exact.bad_corners > 0)
        out.warnings.push_back(std::string(kNoArguments) + count_of(exact.bad_corners, "face corner", "face corners") +
                               " of object 1" + (exact.bad_corners == 1 ? " names" : " name") + " no vertex");
    if (exact.bad_tcorners > 0)
        out.warnings.push_back(std::string(kNoArguments) +
                               count_of(exact.bad_tcorners, "texture face corner", "texture face corners") +
                               " of object 1" + (exact.bad_tcorners == 1 ? " names" : " name") + " no texture vertex");

    // Objects after the first are only a note, because `aseviewer FILE` still shows them.
    if (scene.objects.size() > 1)
        out.notes.push_back(std::string(kNoArguments) + "the viewer shows only the first of " +
                            std::to_string(scene.objects.size()) + " objects; `aseviewer " + path +
                            "` shows them all");
    // It reads material 0 alone; a reference outside the file is the scene reader's warning.
    if (exact.material_ref > 0 && static_cast<size_t>(exact.material_ref) < scene.materials.size())
        out.notes.push_back(std::string(kNoArguments) + "the viewer takes object 1's texture from material 0 " +
                            quoted(scene.materials[0].name) + ", though its *MATERIAL_REF names material " +
                            std::to_string(exact.material_ref) + " " +
                            quoted(scene.materials[exact.material_ref].name));
    // Without framing the viewer shows the model in its own units, 15 units away.
    std::ostringstream radius;
    // The radius is formatted once and used by both notes below; any other result from
    // default_view adds no note.
    radius << exact.box.radius();
    switch (default_view(exact.box)) {
        case DefaultView::TooLarge:
            out.notes.push_back(std::string(kNoArguments) + "the model's bounding sphere (radius " + radius.str() +
                                ") leaves the default view at distance 15; `aseviewer " + path + "` frames it");
            break;
        case DefaultView::TooSmall:
            out.notes.push_back(std::string(kNoArguments) + "the model's bounding sphere (radius " + radius.str() +
                                ") is a few pixels across in the default view; `aseviewer " + path +
                                "` frames it");
            break;
        default:
            break;
    }
}

// What the report says, worked out once for the text and the JSON.
struct Summary {
    // uses holds one entry per scene object, in the same order, so print_object and object_json
    // can index it with the object's number.
    std::vector<ObjectUse> uses;  // per object
    size_t vertices = 0, faces = 0, tvertices = 0, tfaces = 0;
    SceneBox box;
    Findings found;
};

Summary summarise(const std::string& path, const Scene& scene, const ExactLoad& exact,
                  const std::vector<std::string>& roots) {
    Summary s;
    s.uses.reserve(scene.objects.size());
    Bounds box;
    for (const SceneObject& o : scene.objects) {
        s.uses.push_back(use_of(scene, o));
        s.vertices += o.vertices.size();
        s.faces += o.faces.size();
        s.tvertices += o.tvertices.size();
        s.tfaces += o.tfaces.size();
        for (const SceneVec3& p : o.vertices) box.add(Point3{p.x, p.y, p.z});
    }
    // An empty Bounds marks the box as empty, and the copied corners are then ignored by print_box
    // and box_json.
    s.box.empty = box.count == 0;
    s.box.lo = SceneVec3{box.lo.x, box.lo.y, box.lo.z};
    s.box.hi = SceneVec3{box.hi.x, box.hi.y, box.hi.z};
    // The order matters: check_scene overwrites the warning and note lists, and the two steps
    // after it only append, so the scene reader's findings come first.
    check_scene(path, scene, s.uses, box, s.faces, roots, s.found);
    check_run_without_arguments(path, scene, exact, s.found);
    const std::string zero = group_zero_note(scene);
    if (!zero.empty()) s.found.notes.push_back(zero);
    return s;
}

std::string verdict_of(const Findings& found) {
    const size_t n = found.warnings.size();
    // Only warnings decide the verdict; notes never do, so a file with notes alone is still "No
    // problems found".
    return n == 0 ? "No problems found" : count_of(n, "warning", "warnings");
}

// The JSON document's parts. A float goes in as the shortest decimal that
// reads back as it (0.1f as 0.1, not 0.100000001490116), -0 as 0; one that
// is not finite as null.
Json number(float f) {
    // JSON has no NaN or infinity, so a value that is not finite becomes null.
    if (!std::isfinite(f)) return nullptr;
    char text[32];
    // The 32-byte buffer holds any float's shortest form, and adding 0.0f turns -0 into 0 before
    // it is written.
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, f + 0.0f);
    double d = 0.0;
    // Parsing that shortest text as a double yields the decimal's own value, not the float widened
    // bit for bit, so the document prints 0.1.
    std::from_chars(text, end.ptr, d);
    return d;
}

Json point(const SceneVec3& p) { return Json::array({number(p.x), number(p.y), number(p.z)}); }

// Gives null for an empty box, matching the text report's "none".
Json box_json(const SceneBox& box) {
    if (box.empty) return nullptr;
    return Json{{"min", point(box.lo)}, {"max", point(box.hi)}};
}

// An empty string becomes null, so a missing bitmap is told apart from a named one.
Json text_or_null(const std::string& s) { return s.empty() ? Json(nullptr) : Json(s); }

Json colour_json(const float* c) { return Json::array({number(c[0]), number(c[1]), number(c[2])}); }

Json material_json(const Lookup& lookup, size_t number_in_list, const SceneMaterial& m) {
    Json subs = Json::array();
    // Sub-materials are built recursively and numbered from 0 within their parent, as in the text.
    for (size_t k = 0; k < m.submaterials.size(); ++k) subs.push_back(material_json(lookup, k, m.submaterials[k]));
    Json maps = Json::array();
    for (int k = 0; k < SceneMap::count; ++k) {
        const SceneMap& map = m.maps[k];
        if (!map.present) continue;
        // The path is the first file the search found, or null when there is no bitmap name or
        // nothing was found.
        Json found = nullptr;
        if (!map.bitmap.empty()) {
            const TextureFiles files = lookup.find(map.bitmap);
            if (!files.files.empty()) found = files.files.front();
        }
        maps.push_back(Json{{"kind", map_kind_name(static_cast<SceneMap::Kind>(k))},
                            {"bitmap", text_or_null(map.bitmap)},
                            {"path", found},
                            {"amount", number(map.amount)},
                            {"u_offset", number(map.u_offset)},
                            {"v_offset", number(map.v_offset)},
                            {"u_tiling", number(map.u_tiling)},
                            {"v_tiling", number(map.v_tiling)},
                            {"angle", number(map.angle)},
                            {"drawn", map_drawn(k)}});
    }
    // Unlike the text, every shading field is written, whether or not the file wrote it;
    // shading_written says whether it did.
    return Json{{"number", number_in_list},
                {"name", m.name},
                {"bitmap", text_or_null(m.bitmap)},
                {"transparency", number(m.transparency)},
                {"diffuse", colour_json(m.diffuse)},
                {"ambient", colour_json(m.ambient)},
                {"specular", colour_json(m.specular)},
                {"shine", number(m.shine)},
                {"shine_strength", number(m.shine_strength)},
                {"self_illumination", number(m.self_illum)},
                {"two_sided", m.two_sided},
                {"shading", shading_of(m)},
                {"shading_written", m.shading_written},
                {"transparency_falloff",
                 {{"direction", m.falloff_out ? "out" : "in"},
                  {"amount", number(m.xp_falloff)},
                  {"type", xp_type_name(m.xp_type)}}},
                {"maps", maps},
                {"submaterials", subs}};
}

Json object_json(const Scene& scene, size_t i, const ObjectUse& use) {
    const SceneObject& o = scene.objects[i];
    // material, submaterials_used and their names stay null or empty for an object with no
    // material reference.
    Json material = nullptr, used = Json::array(), groups = Json::array();
    if (o.material_ref >= 0) {
        const SceneMaterial& m = scene.materials[o.material_ref];
        material = Json{{"number", o.material_ref}, {"name", m.name}};
        for (const int sub : use.submaterials) used.push_back(Json{{"number", sub}, {"name", m.submaterials[sub].name}});
    }
    // The same bit-to-group mapping as in the text: bit g-1 means group g.
    for (int g = 1; g <= 32; ++g)
        if (use.smoothing & (1u << (g - 1))) groups.push_back(g);
    // The parent is found through the object's transform; -1 stands for both "no transform" and
    // "no parent".
    const int parent = o.transform >= 0 ? scene.transforms[o.transform].parent_index : -1;
    Json channels = Json::array(), frames = Json::array();
    for (const SceneChannel& c : o.channels)
        channels.push_back(
            Json{{"number", c.number}, {"texture_vertices", c.tvertices.size()}, {"texture_faces", c.tfaces.size()}});
    // Frame times are written as tick divided by ticks per frame, so they can be fractional.
    for (const SceneMeshFrame& f : o.frames)
        frames.push_back(static_cast<double>(f.tick) / scene.timing.ticks_per_frame);
    // The number is 1-based, matching "Object N" in the text and the "object 1" in the warnings.
    return Json{{"number", i + 1},
                {"name", o.name},
                {"collision", is_collision_name(o.name)},
                {"parent", parent >= 0 ? Json(scene.transforms[parent].name) : Json(nullptr)},
                {"counts",
                 {{"vertices", o.vertices.size()},
                  {"faces", o.faces.size()},
                  {"texture_vertices", o.tvertices.size()},
                  {"texture_faces", o.tfaces.size()}}},
                {"material", material},
                {"submaterials_used", used},
                {"wireframe_colour", {number(o.wireframe[0]), number(o.wireframe[1]), number(o.wireframe[2])}},
                {"bitmaps", use.bitmaps},
                {"smoothing_groups", groups},
                {"normals", o.normals_agree && !o.normals.empty() ? "file" : "groups"},
                {"written_normals", o.normals.empty() ? "none" : o.normals_agree ? "agree" : "against_winding"},
                {"mapping_channels", channels},
                {"mesh_frames", frames},
                {"bounding_box", box_json(object_bounds(o))}};
}

Json names_of(const Scene& scene, SceneNode::Kind kind) {
    Json names = Json::array();
    for (const SceneNode& node : scene.nodes)
        if (node.kind == kind) names.push_back(node.name);
    return names;
}

Json cameras_or_lights(const Scene& scene, SceneNode::Kind kind) {
    Json list = Json::array();
    for (const SceneNode& node : scene.nodes) {
        if (node.kind != kind) continue;
        // Each entry starts with the name; the kind-specific fields are added below, then the
        // target and motion fields that all entries share.
        Json entry{{"name", node.name}};
        if (kind == SceneNode::camera) {
            const SceneCamera& c = node.settings;
            // The text's 4 significant digits: 0.7854 radians is 45 degrees.
            std::ostringstream degrees;
            degrees.precision(4);
            degrees << c.fov * 180.0 / 3.14159265358979323846;
            // Parsing the 4-digit text gives the same number the text report prints, for example
            // 45 instead of 45.0001 for 0.7854 radians.
            entry["fov_degrees"] = std::stod(degrees.str());
            entry["fov_radians"] = number(c.fov);
            entry["near"] = number(c.near_clip);
            entry["far"] = number(c.far_clip);
            entry["target_distance"] = number(c.target_distance);
        } else if (kind == SceneNode::light) {
            const SceneLight& l = node.light_settings;
            entry["type"] = light_type_of(l);
            entry["on"] = l.on;
            entry["colour"] = colour_json(l.colour);
            entry["intensity"] = number(l.intensity);
            // Hotspot and falloff are written for every light; "spot" says whether they apply.
            entry["spot"] = is_spot(l);
            entry["hotspot"] = number(l.hotspot);
            entry["falloff"] = number(l.falloff);
            entry["attenuation"] =
                Json{{"used", l.attenuation}, {"start", number(l.attn_start)}, {"end", number(l.attn_end)}};
        }
        // moves and target_moves are split into two booleans here, where the text report merges
        // them into one phrase.
        entry["target"] = node.target >= 0 ? Json(scene.transforms[node.target].name) : Json(nullptr);
        entry["moves"] = node.transform >= 0 && moves(scene, node.transform);
        entry["target_moves"] = node.target >= 0 && moves(scene, node.target);
        list.push_back(entry);
    }
    return list;
}

Json animation_json(const Scene& scene) {
    // null for a still scene, where the text prints no animation part at all.
    const bool animated = is_animated(scene);
    if (!animated) return nullptr;
    const SceneTiming& t = scene.timing;
    static const char* const kChannel[] = {"position", "rotation", "scale"};
    static const char* const kKind[] = {"sample", "linear", "bezier", "tcb"};
    // Converts ticks to frames as a double; for example, tick 320 at 160 ticks a frame is frame 2.
    auto frame = [&](int tick) { return static_cast<double>(tick) / t.ticks_per_frame; };
    Json tracks = Json::array();
    for (const SceneTransform& x : scene.transforms) {
        for (int channel = SceneTrack::position; channel <= SceneTrack::scale; ++channel) {
            for (const SceneTrack& track : x.tracks) {
                if (track.channel != channel) continue;
                // An empty track still gets an entry, with null first and last frames.
                const bool keys = !track.keys.empty();
                tracks.push_back(Json{{"node", x.name},
                                      {"channel", kChannel[channel]},
                                      {"kind", kKind[track.kind]},
                                      {"keys", track.keys.size()},
                                      {"first_frame", keys ? Json(frame(track.keys.front().tick)) : Json(nullptr)},
                                      {"last_frame", keys ? Json(frame(track.keys.back().tick)) : Json(nullptr)}});
            }
        }
    }
    // The timing values are written as the scene holds them, with no conversion.
    return Json{{"first_frame", t.first_frame},
                {"last_frame", t.last_frame},
                {"frame_speed", t.frame_speed},
                {"ticks_per_frame", t.ticks_per_frame},
                {"tracks", tracks}};
}

}  // namespace

int print_report(const std::string& path, const Scene& scene, const ExactLoad& exact,
                 const std::vector<std::string>& texture_roots) {
    // All checks run before any output, so the per-object lines and the warnings come from the
    // same Summary.
    const Summary s = summarise(path, scene, exact, texture_roots);
    std::cout << "\n== aseinfo summary\n";
    std::cout << "Objects: " << scene.objects.size() << "\n";
    std::cout << "Vertices: " << s.vertices << "\n";
    std::cout << "Faces: " << s.faces << "\n";
    std::cout << "Texture vertices: " << s.tvertices << "\n";
    std::cout << "Texture faces: " << s.tfaces << "\n";
    print_box("Bounding box: ", s.box);
    std::cout << "Materials: " << scene.materials.size() << "\n";
    const Lookup lookup{path, texture_roots};
    for (size_t m = 0; m < scene.materials.size(); ++m)
        print_material(lookup, "  ", "Material", m, scene.materials[m]);
    for (size_t i = 0; i < scene.objects.size(); ++i) print_object(scene, i, s.uses[i]);
    print_nodes(scene, "Helpers: ", SceneNode::helper);
    print_cameras_and_lights(scene, "Cameras", SceneNode::camera);
    print_cameras_and_lights(scene, "Lights", SceneNode::light);
    print_environment(scene.environment);
    print_nodes(scene, "Shapes: ", SceneNode::shape);
    print_animation(scene);

    // A blank line separates the scene description from the warnings, notes and verdict that
    // follow.
    std::cout << "\n";
    for (const std::string& w : s.found.warnings) std::cout << "Warning: " << w << "\n";
    for (const std::string& n : s.found.notes) std::cout << "Note: " << n << "\n";
    std::cout << verdict_of(s.found) << "\n";
    // The caller gets the warning count, the same number the verdict line states.
    return static_cast<int>(s.found.warnings.size());
}

Json json_report(const std::string& path, const Scene& scene, const ExactLoad& exact,
                 const std::vector<std::string>& texture_roots) {
    const Summary s = summarise(path, scene, exact, texture_roots);
    // status 0 and a null error mark a successful report; failed_document uses the same three
    // keys, so every document can be checked in the same way.
    Json doc{{"file", path}, {"status", 0}, {"error", nullptr}};
    doc["counts"] = Json{{"objects", scene.objects.size()},
                         {"vertices", s.vertices},
                         {"faces", s.faces},
                         {"texture_vertices", s.tvertices},
                         {"texture_faces", s.tfaces}};
    doc["bounding_box"] = box_json(s.box);
    // The reference points into doc, so the pushes below fill the document's own array in place.
    Json& materials = doc["materials"] = Json::array();
    const Lookup lookup{path, texture_roots};
    for (size_t m = 0; m < scene.materials.size(); ++m)
        materials.push_back(material_json(lookup, m, scene.materials[m]));
    Json& objects = doc["objects"] = Json::array();
    for (size_t i = 0; i < scene.objects.size(); ++i) objects.push_back(object_json(scene, i, s.uses[i]));
    // One entry per distinct drawn bitmap, in check_scene's order, with the first file found (or
    // null) and the places that were searched.
    Json& bitmaps = doc["bitmaps"] = Json::array();
    for (const auto& [name, search] : s.found.textures)
        bitmaps.push_back(Json{{"name", name},
                               {"path", search.files.empty() ? Json(nullptr) : Json(search.files.front())},
                               {"places", search.places}});
    doc["helpers"] = names_of(scene, SceneNode::helper);
    doc["cameras"] = cameras_or_lights(scene, SceneNode::camera);
    doc["lights"] = cameras_or_lights(scene, SceneNode::light);
    doc["environment"] = Json{{"background", colour_json(scene.environment.background)},
                              {"ambient", colour_json(scene.environment.ambient)}};
    doc["shapes"] = names_of(scene, SceneNode::shape);
    doc["animation"] = animation_json(scene);
    doc["warnings"] = s.found.warnings;
    doc["notes"] = s.found.notes;
    doc["verdict"] = verdict_of(s.found);
    return doc;
}

// The short form for a file that could not be reported: the same three keys as a full document,
// with the caller's status and reason.
Json failed_document(const std::string& path, int status, const std::string& why) {
    return Json{{"file", path}, {"status", status}, {"error", why}};
}

// An indent of -1 writes the whole document on one line, and false leaves non-ASCII text as UTF-8
// instead of escaping it; the added newline ends that line.
std::string json_line(const Json& doc) {
    // A path from the command line need not be UTF-8, and the scene reader
    // lets through sequences JSON refuses (surrogates, past U+10FFFF): each
    // bad byte becomes U+FFFD rather than an exception or invalid JSON.
    return doc.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}
