// The scene reader's keywords: a table per block kind, each row a keyword and
// the small function that reads its values, or the block its "{" opens. A
// keyword no row names is passed over with its values (and its block).
#include <cmath>
#include <iterator>

#include "aseSceneReader.h"

namespace scene_reader {

namespace {

// A *TM_ANIMATION track kind: the keyword of its block, that of its keys,
// and how many values each key has.
struct TrackKeyword {
    const char* block;
    const char* key;
    SceneTrack::Channel channel;
    SceneTrack::Kind kind;
    int values;
};
const TrackKeyword kTracks[] = {
    {"*CONTROL_POS_TRACK", "*CONTROL_POS_SAMPLE", SceneTrack::position, SceneTrack::sample, 3},
    {"*CONTROL_ROT_TRACK", "*CONTROL_ROT_SAMPLE", SceneTrack::rotation, SceneTrack::sample, 4},
    {"*CONTROL_SCALE_TRACK", "*CONTROL_SCALE_SAMPLE", SceneTrack::scale, SceneTrack::sample, 7},
    {"*CONTROL_POS_LINEAR", "*CONTROL_POS_KEY", SceneTrack::position, SceneTrack::linear, 3},
    {"*CONTROL_ROT_LINEAR", "*CONTROL_ROT_KEY", SceneTrack::rotation, SceneTrack::linear, 4},
    {"*CONTROL_SCALE_LINEAR", "*CONTROL_SCALE_KEY", SceneTrack::scale, SceneTrack::linear, 7},
    {"*CONTROL_POS_BEZIER", "*CONTROL_BEZIER_POS_KEY", SceneTrack::position, SceneTrack::bezier, 3},
    {"*CONTROL_ROT_BEZIER", "*CONTROL_BEZIER_ROT_KEY", SceneTrack::rotation, SceneTrack::bezier, 4},
    {"*CONTROL_SCALE_BEZIER", "*CONTROL_BEZIER_SCALE_KEY", SceneTrack::scale, SceneTrack::bezier, 7},
    {"*CONTROL_POS_TCB", "*CONTROL_TCB_POS_KEY", SceneTrack::position, SceneTrack::tcb, 3},
    {"*CONTROL_ROT_TCB", "*CONTROL_TCB_ROT_KEY", SceneTrack::rotation, SceneTrack::tcb, 4},
    {"*CONTROL_SCALE_TCB", "*CONTROL_TCB_SCALE_KEY", SceneTrack::scale, SceneTrack::tcb, 7},
};

constexpr size_t kTrackCount = std::size(kTracks);

// The tables whose rows come from kMeshLists and kTracks, built at the first read.
struct Derived {
    std::vector<Keyword> mesh, channel, frame, tm_animation, light_node;
    std::vector<Keyword> lists[kMeshListCount];
    std::vector<Keyword> tracks[kTrackCount];
    Derived();
};
const Derived& derived() {
    static const Derived tables;
    return tables;
}

// ---- the file, or a *GROUP ---------------------------------------------------

const Keyword kTopKeywords[] = {
    {"*3DSMAX_ASCIIEXPORT", nullptr},  // read for what it says: this is a model
    {"*MATERIAL_LIST", nullptr, Kind::material_list},
    {"*GROUP", nullptr, Kind::top},  // a group holds objects as the top level does
    {"*SCENE", nullptr, Kind::scene},
    {"*GEOMOBJECT", nullptr, Kind::object},
    {"*HELPEROBJECT", nullptr, Kind::node, SceneNode::helper},
    {"*CAMERAOBJECT", nullptr, Kind::node, SceneNode::camera},
    {"*LIGHTOBJECT", nullptr, Kind::node, SceneNode::light},
    {"*SHAPEOBJECT", nullptr, Kind::node, SceneNode::shape},
};

// ---- *SCENE ------------------------------------------------------------------

void first_frame(SceneReader& r, Block&, int) { r.integer(r.scene.timing.first_frame); }
void last_frame(SceneReader& r, Block&, int) { r.integer(r.scene.timing.last_frame); }
void frame_speed(SceneReader& r, Block&, int) {
    float speed = 0.0f;
    // A speed of nothing (or not a number) would stop the clock: the default stays.
    if (r.number(speed) && speed > 0 && std::isfinite(speed)) r.scene.timing.frame_speed = speed;
}
void ticks_per_frame(SceneReader& r, Block&, int) {
    int ticks = 0;
    if (r.integer(ticks) && ticks <= 0) {
        r.warn("*SCENE_TICKSPERFRAME " + std::to_string(ticks) + " is not a number of ticks; taken as 160");
    } else if (ticks > 0) {
        r.scene.timing.ticks_per_frame = ticks;
    }
}
template <float (SceneEnvironment::*Member)[3]>
void scene_colour(SceneReader& r, Block&, int) {
    for (float& c : r.scene.environment.*Member) r.number(c);
}
const Keyword kSceneKeywords[] = {
    {"*SCENE_FIRSTFRAME", first_frame},
    {"*SCENE_LASTFRAME", last_frame},
    {"*SCENE_FRAMESPEED", frame_speed},
    {"*SCENE_TICKSPERFRAME", ticks_per_frame},
    {"*SCENE_BACKGROUND_STATIC", scene_colour<&SceneEnvironment::background>},
    {"*SCENE_AMBIENT_STATIC", scene_colour<&SceneEnvironment::ambient>},
};

// ---- *MATERIAL_LIST, *MATERIAL, its maps ------------------------------------

// *MATERIAL_COUNT, *NUMSUBMTLS: checked when the block closes.
void declared_count(SceneReader& r, Block& b, int) { r.integer(b.declared); }

const Keyword kMaterialListKeywords[] = {
    {"*MATERIAL", nullptr, Kind::material},
    {"*MATERIAL_COUNT", declared_count},
};

void material_name(SceneReader& r, Block& b, int) { b.material->name = r.text(); }
template <float (SceneMaterial::*Member)[3]>
void material_colour(SceneReader& r, Block& b, int) {
    for (float& c : b.material->*Member) r.number(c);
}
template <float SceneMaterial::*Member>
void material_number(SceneReader& r, Block& b, int) {
    r.number(b.material->*Member);
}
// The shading keywords also mark the material as written in full.
template <float SceneMaterial::*Member>
void shading_number(SceneReader& r, Block& b, int) {
    b.material->shading_written = true;
    r.number(b.material->*Member);
}
template <float (SceneMaterial::*Member)[3]>
void shading_colour(SceneReader& r, Block& b, int) {
    b.material->shading_written = true;
    for (float& c : b.material->*Member) r.number(c);
}
// A flag: no value follows.
void two_sided(SceneReader&, Block& b, int) { b.material->shading_written = b.material->two_sided = true; }
void shading(SceneReader& r, Block& b, int) {
    SceneMaterial& m = *b.material;
    m.shading_written = true;
    m.shading_name = r.text();
    if (m.shading_name.empty()) return;  // no value: the default stays
    static const char* const kNames[] = {"Constant", "Phong", "Blinn", "Metal"};
    m.shading = SceneMaterial::other;
    for (int i = 0; i < 4; ++i)
        if (m.shading_name == kNames[i]) m.shading = static_cast<SceneMaterial::Shading>(i);
}
void falloff(SceneReader& r, Block& b, int) {
    b.material->shading_written = true;
    b.material->falloff_out = r.text() == "Out";
}
void xp_type(SceneReader& r, Block& b, int) {
    b.material->shading_written = true;
    const std::string type = r.text();
    b.material->xp_type = type == "Filter"        ? SceneMaterial::filter
                          : type == "Subtractive" ? SceneMaterial::subtractive
                          : type == "Additive"    ? SceneMaterial::additive
                                                  : SceneMaterial::other_type;
}
// The one table of the maps' keywords: each row opens a map block of its kind (arg).
const Keyword kMaterialKeywords[] = {
    {"*MATERIAL_NAME", material_name},
    {"*MATERIAL_DIFFUSE", material_colour<&SceneMaterial::diffuse>},
    {"*MATERIAL_TRANSPARENCY", material_number<&SceneMaterial::transparency>},
    {"*MATERIAL_AMBIENT", shading_colour<&SceneMaterial::ambient>},
    {"*MATERIAL_SPECULAR", shading_colour<&SceneMaterial::specular>},
    {"*MATERIAL_SHINE", shading_number<&SceneMaterial::shine>},
    {"*MATERIAL_SHINESTRENGTH", shading_number<&SceneMaterial::shine_strength>},
    {"*MATERIAL_SELFILLUM", shading_number<&SceneMaterial::self_illum>},
    {"*MATERIAL_TWOSIDED", two_sided},
    {"*MATERIAL_SHADING", shading},
    {"*MATERIAL_FALLOFF", falloff},
    {"*MATERIAL_XP_FALLOFF", shading_number<&SceneMaterial::xp_falloff>},
    {"*MATERIAL_XP_TYPE", xp_type},
    {"*MAP_DIFFUSE", nullptr, Kind::map, SceneMap::diffuse},
    {"*MAP_AMBIENT", nullptr, Kind::map, SceneMap::ambient},
    {"*MAP_SPECULAR", nullptr, Kind::map, SceneMap::specular},
    {"*MAP_SHINE", nullptr, Kind::map, SceneMap::shine},
    {"*MAP_SHINESTRENGTH", nullptr, Kind::map, SceneMap::shine_strength},
    {"*MAP_SELFILLUM", nullptr, Kind::map, SceneMap::self_illum},
    {"*MAP_OPACITY", nullptr, Kind::map, SceneMap::opacity},
    {"*MAP_FILTERCOLOR", nullptr, Kind::map, SceneMap::filter_colour},
    {"*MAP_BUMP", nullptr, Kind::map, SceneMap::bump},
    {"*MAP_REFLECT", nullptr, Kind::map, SceneMap::reflect},
    {"*MAP_REFRACT", nullptr, Kind::map, SceneMap::refract},
    {"*SUBMATERIAL", nullptr, Kind::material},
    {"*NUMSUBMTLS", declared_count},
};

void open_material_list(SceneReader& r, Block& b, Block&) { b.faults = r.faults(); }

void open_material(SceneReader& r, Block& b, Block& parent) {
    // Pointers into a material vector stay valid: only the innermost open
    // material's list ever grows.
    if (parent.kind == Kind::material_list) {
        r.scene.materials.emplace_back();
        b.material = &r.scene.materials.back();
    } else {
        parent.material->submaterials.emplace_back();
        b.material = &parent.material->submaterials.back();
    }
    ++parent.held;
    b.serial = r.new_material_serial();
}
void close_material_list(SceneReader& r, const Block& b) {
    if (b.declared < 0 || b.declared == b.held) return;
    std::string text = "*MATERIAL_COUNT says " + std::to_string(b.declared) + ", the material list holds " +
                       std::to_string(b.held);
    // Cinema 4D counts a null object as a material: one more than a list
    // read without a fault is its habit, not a material gone.
    if (b.declared == b.held + 1 && r.faults() == b.faults)
        r.count_one_high(std::move(text), b.held);
    else
        r.warn(std::move(text));
}
void close_material(SceneReader& r, const Block& b) {
    r.material_named(b.serial, b.material->name);
    if (b.declared >= 0 && b.declared != b.held)
        r.warn(quoted_name("material", b.material->name) + ": *NUMSUBMTLS says " + std::to_string(b.declared) +
               ", it holds " + std::to_string(b.held));
}

// A map block's arg is its kind: its values go to the material's map of that kind.
void bitmap(SceneReader& r, Block& b, int) { b.material->maps[b.arg].bitmap = r.text(); }
template <float SceneMap::*Member>
void map_number(SceneReader& r, Block& b, int) {
    r.number(b.material->maps[b.arg].*Member);
}
const Keyword kMapKeywords[] = {
    {"*BITMAP", bitmap},
    {"*MAP_AMOUNT", map_number<&SceneMap::amount>},
    {"*UVW_U_OFFSET", map_number<&SceneMap::u_offset>},
    {"*UVW_V_OFFSET", map_number<&SceneMap::v_offset>},
    {"*UVW_U_TILING", map_number<&SceneMap::u_tiling>},
    {"*UVW_V_TILING", map_number<&SceneMap::v_tiling>},
    {"*UVW_ANGLE", map_number<&SceneMap::angle>},
};

void open_map(SceneReader&, Block& b, Block& parent) {
    b.material = parent.material;
    b.serial = parent.serial;
    b.material->maps[b.arg].present = true;
}
// The drawing reads the diffuse map from the material's own fields.
void close_map(SceneReader&, const Block& b) {
    if (b.arg != SceneMap::diffuse) return;
    SceneMaterial& m = *b.material;
    const SceneMap& map = m.maps[SceneMap::diffuse];
    m.bitmap = map.bitmap;
    m.u_offset = map.u_offset, m.v_offset = map.v_offset;
    m.u_tiling = map.u_tiling, m.v_tiling = map.v_tiling;
    m.angle = map.angle;
}

// ---- *GEOMOBJECT and the nodes ------------------------------------------------

// What every object and node block holds besides its own data: its parent,
// its transform, its animation.
void node_parent(SceneReader& r, Block& b, int) { r.scene.transforms[b.transform].parent = r.text(); }

void object_name(SceneReader& r, Block& b, int) {
    r.object().name = r.text();
    r.scene.transforms[b.transform].name = r.object().name;
}
void material_ref(SceneReader& r, Block&, int) { r.integer(r.object().material_ref); }
void wireframe_colour(SceneReader& r, Block&, int) {
    for (float& c : r.object().wireframe) r.number(c);
}
const Keyword kObjectKeywords[] = {
    {"*NODE_PARENT", node_parent},
    {"*NODE_TM", nullptr, Kind::node_tm},
    {"*TM_ANIMATION", nullptr, Kind::tm_animation},
    {"*NODE_NAME", object_name},
    {"*MESH", nullptr, Kind::mesh},
    {"*MESH_ANIMATION", nullptr, Kind::mesh_animation},
    {"*MATERIAL_REF", material_ref},
    {"*WIREFRAME_COLOR", wireframe_colour},
};

void open_object(SceneReader& r, Block& b, Block&) {
    r.add_object();
    b.transform = r.object().transform = r.new_transform();
}

// A light's keywords, in *LIGHTOBJECT or its *LIGHT_SETTINGS; another node's are passed over.
SceneLight* light_of(SceneReader& r, const Block& b) {
    if (b.node < 0 || r.scene.nodes[b.node].kind != SceneNode::light) return nullptr;
    return &r.scene.nodes[b.node].light_settings;
}
void light_type(SceneReader& r, Block& b, int) {
    SceneLight* light = light_of(r, b);
    if (!light) return;
    light->type_name = r.text();
    if (light->type_name.empty()) return;  // no value: the default stays
    static const char* const kNames[] = {"Omni", "Target", "Directional", "Free"};
    light->type = SceneLight::other;
    for (int i = 0; i < 4; ++i)
        if (light->type_name == kNames[i]) light->type = static_cast<SceneLight::Type>(i);
}
void light_on(SceneReader& r, Block& b, int) {
    int on = 1;
    if (SceneLight* light = light_of(r, b); light && r.integer(on)) light->on = on != 0;
}
void light_colour(SceneReader& r, Block& b, int) {
    if (SceneLight* light = light_of(r, b))
        for (float& c : light->colour) r.number(c);
}
template <float SceneLight::*Member>
void light_number(SceneReader& r, Block& b, int) {
    if (SceneLight* light = light_of(r, b)) r.number(light->*Member);
}
// Written only when the light's attenuation is on (see SceneLight).
template <float SceneLight::*Member>
void light_attenuation(SceneReader& r, Block& b, int) {
    if (SceneLight* light = light_of(r, b)) {
        light->attenuation = true;
        r.number(light->*Member);
    }
}
// A light's settings: in *LIGHT_SETTINGS, and in *LIGHTOBJECT beside the node's own rows.
const Keyword kLightKeywords[] = {
    {"*LIGHT_TYPE", light_type},
    {"*LIGHT_USELIGHT", light_on},
    {"*LIGHT_COLOR", light_colour},
    {"*LIGHT_INTENS", light_number<&SceneLight::intensity>},
    {"*LIGHT_HOTSPOT", light_number<&SceneLight::hotspot>},
    {"*LIGHT_FALLOFF", light_number<&SceneLight::falloff>},
    {"*LIGHT_ATTNSTART", light_attenuation<&SceneLight::attn_start>},
    {"*LIGHT_ATTNEND", light_attenuation<&SceneLight::attn_end>},
};

void node_name(SceneReader& r, Block& b, int) {
    r.scene.nodes[b.node].name = r.text();
    r.scene.transforms[b.transform].name = r.scene.nodes[b.node].name;
}
const Keyword kNodeKeywords[] = {
    {"*NODE_PARENT", node_parent},
    {"*NODE_TM", nullptr, Kind::node_tm},
    {"*TM_ANIMATION", nullptr, Kind::tm_animation},
    {"*NODE_NAME", node_name},
    {"*CAMERA_SETTINGS", nullptr, Kind::camera},
    {"*LIGHT_SETTINGS", nullptr, Kind::light},
};

// arg: the node's kind.
void open_node(SceneReader& r, Block& b, Block&) {
    SceneNode node;
    node.kind = static_cast<SceneNode::Kind>(b.arg);
    b.transform = node.transform = r.new_transform();
    if (node.kind == SceneNode::light) b.keywords = derived().light_node;
    r.scene.nodes.push_back(node);
    b.node = static_cast<int>(r.scene.nodes.size()) - 1;
}

// ---- *NODE_TM ----------------------------------------------------------------

void tm_name(SceneReader& r, Block& b, int) {
    const std::string name = r.text();
    SceneTransform& x = r.scene.transforms[b.transform];
    if (x.name.empty()) x.name = name;
}
// arg: the row.
void tm_row(SceneReader& r, Block& b, int arg) {
    SceneTransform& x = r.scene.transforms[b.transform];
    double* row = x.tm[arg];
    for (int k = 0; k < 3; ++k) {
        float c = static_cast<float>(row[k]);
        if (r.number(c)) row[k] = c;
    }
    x.has_tm = true;
}
const Keyword kNodeTmKeywords[] = {
    {"*NODE_NAME", tm_name},
    {"*TM_ROW0", tm_row, Kind::skip, 0},
    {"*TM_ROW", tm_row, Kind::skip, 0},  // Cinema 4D's name for row 0
    {"*TM_ROW1", tm_row, Kind::skip, 1},
    {"*TM_ROW2", tm_row, Kind::skip, 2},
    {"*TM_ROW3", tm_row, Kind::skip, 3},
};

void open_node_tm(SceneReader& r, Block& b, Block& parent) {
    b.transform = parent.transform;
    b.node = parent.node;
    // A second transform in a camera or a light is its target's.
    if (++parent.held == 2 && parent.node >= 0) {
        b.transform = r.new_transform();
        r.scene.nodes[parent.node].target = b.transform;
    }
}

// ---- *CAMERA_SETTINGS, *LIGHT_SETTINGS ---------------------------------------

template <float SceneCamera::*Member>
void camera_number(SceneReader& r, Block& b, int) {
    if (b.node >= 0) r.number(r.scene.nodes[b.node].settings.*Member);
}
const Keyword kCameraKeywords[] = {
    {"*CAMERA_NEAR", camera_number<&SceneCamera::near_clip>},
    {"*CAMERA_FAR", camera_number<&SceneCamera::far_clip>},
    {"*CAMERA_FOV", camera_number<&SceneCamera::fov>},
    {"*CAMERA_TDIST", camera_number<&SceneCamera::target_distance>},
};

void open_settings(SceneReader&, Block& b, Block& parent) {
    b.transform = parent.transform;
    b.node = parent.node;
}

// ---- *MESH and its lists ------------------------------------------------------

// arg: the list. Room for its declared records and their written indices.
void list_count(SceneReader& r, Block&, int arg) {
    ObjectNotes::List& n = r.notes().lists[arg];
    if (!r.integer(n.declared)) return;
    kMeshLists[arg].access.reserve(r.object(), r.capped(n.declared));
    n.ids.reserve(r.capped(n.declared));
}
// arg: the list.
void list_record(SceneReader& r, Block& b, int arg) {
    b.record_open = true;
    kMeshLists[arg].access.read(r, r.notes().lists[arg].ids);
}

void open_mesh(SceneReader&, Block& b, Block&) { b.keywords = derived().mesh; }
void open_list(SceneReader&, Block& b, Block&) { b.keywords = derived().lists[b.arg]; }

// *MESH_MAPPINGCHANNEL N: the number, then its block of texture lists.
void channel_number(SceneReader& r, Block&, int) {
    r.pending_number = 2;
    r.integer(r.pending_number);
}
void open_channel(SceneReader& r, Block& b, Block& parent) {
    // A frame's channels are passed over: a frame keeps what moves.
    if (parent.kind != Kind::mesh || parent.part >= 0 || r.scene.objects.empty()) return;
    b.keywords = derived().channel;
    b.part = r.add_part(ObjectPart::channel, r.pending_number);
}

// *MESH_ANIMATION: a *MESH per frame, each with its *TIMEVALUE.
const Keyword kMeshAnimationKeywords[] = {
    {"*MESH", nullptr, Kind::frame},
};
void frame_time(SceneReader& r, Block& b, int) {
    if (b.part >= 0) r.integer(r.part(b.part).number);
}
void open_frame(SceneReader& r, Block& b, Block& parent) {
    b.keywords = derived().frame;
    if (parent.part < 0 && !r.scene.objects.empty()) b.part = r.add_part(ObjectPart::frame, 0);
}

// ---- *TM_ANIMATION and its tracks --------------------------------------------

void animation_node(SceneReader& r, Block& b, int) { r.animations[b.anim].node = r.text(); }
// Then a row per track kind of kTracks, opening its block.
const Keyword kTmAnimationKeywords[] = {
    {"*NODE_NAME", animation_node},
};

void open_tm_animation(SceneReader& r, Block& b, Block& parent) {
    b.keywords = derived().tm_animation;
    r.animations.emplace_back();
    r.animations.back().owner = parent.transform;
    b.anim = static_cast<int>(r.animations.size()) - 1;
}

void track_key(SceneReader& r, Block& b, int) {
    SceneKey key;
    r.integer(key.tick);
    for (int i = 0; i < kTracks[b.arg].values; ++i) r.number(key.v[i]);
    r.animations[b.anim].tracks.back().keys.push_back(key);
}

// arg: the track's row of kTracks.
void open_track(SceneReader& r, Block& b, Block& parent) {
    b.keywords = derived().tracks[b.arg];
    b.anim = parent.anim;
    SceneTrack track;
    track.channel = kTracks[b.arg].channel;
    track.kind = kTracks[b.arg].kind;
    r.animations[b.anim].tracks.push_back(track);
}

Derived::Derived() {
    // The mesh's keywords are its lists' and their counts', and a block or two.
    for (size_t i = 0; i < kMeshListCount; ++i) {
        const int list = static_cast<int>(i);
        mesh.push_back({kMeshLists[i].block, nullptr, Kind::list, list});
        if (kMeshLists[i].count) mesh.push_back({kMeshLists[i].count, list_count, Kind::skip, list});
        // A channel holds texture lists (rows 2 and 3) as the mesh does.
        if (i == 2 || i == 3) {
            channel.push_back(mesh[mesh.size() - 2]);
            channel.push_back(mesh.back());
        }
        lists[i].push_back({kMeshLists[i].record, list_record, Kind::skip, list});
        const KeywordTable& words = kMeshLists[i].words;
        lists[i].insert(lists[i].end(), words.rows, words.rows + words.size);
    }
    frame = mesh;
    frame.push_back({"*TIMEVALUE", frame_time});
    mesh.push_back({"*MESH_MAPPINGCHANNEL", channel_number, Kind::channel});
    mesh.push_back({"*MESH_ANIMATION", nullptr, Kind::mesh_animation});
    tm_animation.assign(std::begin(kTmAnimationKeywords), std::end(kTmAnimationKeywords));
    light_node.assign(std::begin(kNodeKeywords), std::end(kNodeKeywords));
    light_node.insert(light_node.end(), std::begin(kLightKeywords), std::end(kLightKeywords));
    for (size_t i = 0; i < kTrackCount; ++i) {
        tm_animation.push_back({kTracks[i].block, nullptr, Kind::track, static_cast<int>(i)});
        tracks[i].push_back({kTracks[i].key, track_key});
    }
}

// ---- the kinds ------------------------------------------------------------------

struct KindRow {
    Kind kind;
    BlockKind is;
};
constexpr KindRow kKinds[] = {
    {Kind::top, {kTopKeywords}},
    {Kind::scene, {kSceneKeywords}},
    {Kind::material_list, {kMaterialListKeywords, open_material_list, close_material_list}},
    {Kind::material, {kMaterialKeywords, open_material, close_material}},
    {Kind::map, {kMapKeywords, open_map, close_map}},
    {Kind::object, {kObjectKeywords, open_object}},
    {Kind::mesh, {{}, open_mesh}},
    {Kind::list, {{}, open_list}},
    {Kind::node, {kNodeKeywords, open_node}},
    {Kind::node_tm, {kNodeTmKeywords, open_node_tm}},
    {Kind::camera, {kCameraKeywords, open_settings}},
    {Kind::light, {kLightKeywords, open_settings}},
    {Kind::tm_animation, {{}, open_tm_animation}},
    {Kind::track, {{}, open_track}},
    {Kind::channel, {{}, open_channel}},
    {Kind::mesh_animation, {kMeshAnimationKeywords}},
    {Kind::frame, {{}, open_frame}},
    {Kind::skip, {}},
};

constexpr bool in_kind_order() {
    for (size_t i = 0; i < std::size(kKinds); ++i)
        if (kKinds[i].kind != static_cast<Kind>(i)) return false;
    return std::size(kKinds) == static_cast<size_t>(Kind::count);
}
static_assert(in_kind_order(), "kKinds has a row per Kind, in the enum's order");

}  // namespace

const BlockKind& block_kind(Kind kind) { return kKinds[static_cast<size_t>(kind)].is; }

}  // namespace scene_reader
