// The scene reader: one pass over the tokens with a stack of open blocks. The
// keyword that opened a block says what the block is, and the block's kind
// says what its keywords read (aseSceneKeywords.cpp); a block it does not know
// is passed over by brace depth. The stack lives on the heap, so nesting depth
// costs memory in proportion to the file, never the call stack.
#include "aseScene.h"

#include "aseSceneReader.h"

namespace scene_reader {

SceneReader::SceneReader(AseStream& s, Scene& scene) : scene(scene), tok(s) {
    const long long bytes = s.size();
    file_bytes_ = bytes >= 0 ? static_cast<size_t>(bytes) : size_t(1) << 20;
    Block top;
    top.kind = Kind::top;
    top.keywords = block_kind(Kind::top).keywords;
    stack_.push_back(top);
}

void SceneReader::run() {
    while (true) {
        const std::string_view t = tok.take();
        if (t.empty()) break;
        // Object 1's lists are vouched for when read as plain lines alone:
        // any token but their closing brace was read otherwise.
        if (exact && stack_.back().kind == Kind::list && stack_.back().arg < 4 && stack_.back().part < 0 &&
            scene.objects.size() == 1 && !(t.size() == 1 && t[0] == '}'))
            exact->decline("a list of object 1 is not all plain lines");
        if (t.size() == 1 && t[0] == '{') {
            open_block();
            continue;
        }
        if (t.size() == 1 && t[0] == '}') {
            close_block();
            continue;
        }
        Block& b = stack_.back();
        if (b.kind == Kind::skip) continue;
        if (t[0] == '*') {
            keyword_.assign(t);
            pending_ = Kind::skip;
            keyword(keyword_);
        } else if (b.kind == Kind::list && kMeshLists[b.arg].label) {
            kMeshLists[b.arg].label(*this, b, t);
        }
        // Any other token is the value of a keyword this reader passes over.
    }

    if (stack_.size() > 1) {
        warn("the file ends inside " + std::to_string(stack_.size() - 1) + " open block" +
             (stack_.size() == 2 ? "" : "s"));
        while (stack_.size() > 1) close_block();
    }
    if (stray_brace_) warn("a closing brace matches no open block");
    std::vector<int> object_of(bad_values_.empty() ? 0 : scene.transforms.size(), -1);
    for (size_t i = 0; i < scene.objects.size() && !object_of.empty(); ++i)
        object_of[scene.objects[i].transform] = static_cast<int>(i);
    for (const BadValues& v : bad_values_) {
        std::string who;
        if (v.owner == Owner::object) {
            who = quoted_name("object", scene.objects[object_of[v.id]].name) + ": ";
        } else if (v.owner == Owner::node) {
            who = quoted_name("node", scene.nodes[v.id].name) + ": ";
        } else if (v.owner == Owner::material) {
            who = quoted_name("material", v.name) + ": ";
        }
        warn(who + std::to_string(v.count) + " value" + (v.count == 1 ? " is" : "s are") +
             " missing or not a number (the first after " + v.first_after + ")");
    }
    settle_counts_one_high();
    for (size_t i = 0; i < scene.objects.size(); ++i) finish_object(static_cast<int>(i));
    finish_animation();
}

// Before finish_object drops the references that name no material.
void SceneReader::settle_counts_one_high() {
    size_t inserted = 0;
    for (const CountOneHigh& c : counts_one_high_) {
        bool named = false;  // an object is drawn with the material the list leaves out
        for (const SceneObject& o : scene.objects) named = named || o.material_ref == c.held;
        if (named) {
            scene.warnings.insert(scene.warnings.begin() + static_cast<std::ptrdiff_t>(c.at + inserted++), c.text);
        } else {
            scene.notes.push_back(c.text + "; its materials are whole, and one more is what a writer that counts a "
                                           "null object among them (Cinema 4D) writes");
        }
    }
}

void SceneReader::keyword(std::string_view t) {
    Block& b = stack_.back();
    const Keyword* row = b.keywords.find(t);
    if (!row) return;
    scene.ase = true;
    if (row->read) row->read(*this, b, row->arg);
    if (row->opens != Kind::skip) {
        pending_ = row->opens;
        pending_arg_ = row->arg;
    }
}

void SceneReader::open_block() {
    const BlockKind& kind = block_kind(pending_);
    Block b;
    b.kind = pending_;
    b.arg = pending_arg_;
    b.keywords = kind.keywords;
    b.part = stack_.back().part;
    if (kind.open) kind.open(*this, b, stack_.back());
    if (b.kind == Kind::object) {
        b.owner = Owner::object, b.owner_id = b.transform;
    } else if (b.kind == Kind::node) {
        b.owner = Owner::node, b.owner_id = b.node;
    } else if (b.kind == Kind::material || b.kind == Kind::map) {
        b.owner = Owner::material, b.owner_id = b.serial;
    } else {
        b.owner = stack_.back().owner, b.owner_id = stack_.back().owner_id;
    }
    stack_.push_back(b);
    set_part();
    pending_ = Kind::skip;
    if (exact && b.kind == Kind::list && b.arg < 4 && scene.objects.size() == 1) exact->list_opened(b.arg, b.part >= 0);
    if (b.kind == Kind::list && line_parsing() && !tok.holding()) read_plain_lines(b.arg);
}

void SceneReader::set_part() { part_ = stack_.back().part >= 0 ? &parts_[stack_.back().part] : nullptr; }

void SceneReader::close_block() {
    if (stack_.size() == 1) {
        stray_brace_ = true;
        return;
    }
    const Block b = stack_.back();
    stack_.pop_back();
    set_part();
    pending_ = Kind::skip;
    const BlockKind& kind = block_kind(b.kind);
    if (kind.close) kind.close(*this, b);
    if (exact && b.kind == Kind::list && b.arg == 3 && b.part < 0 && scene.objects.size() == 1) exact->tfaces_closed();
}

}  // namespace scene_reader

Scene read_scene(const char* path) { return read_scene(path, nullptr); }

Scene read_scene(const char* path, ExactFacts* exact) {
    Scene scene;
    // One pass from the start: no keyword index to build.
    AseStream s(size_t(1) << 20, false);
    s.set_utf16_as_utf8(true);
    s.open(path);
    if (exact) {
        ExactFacts fresh;
        fresh.when_declined = std::move(exact->when_declined);
        *exact = std::move(fresh);
    }
    if (!s.is_open()) {
        scene.warnings.push_back(std::string("cannot open ") + path);
        if (exact) scene_reader::ExactWatch(*exact).decline("the file cannot be opened");
        return scene;
    }
    scene.opened = true;
    scene_reader::SceneReader reader(s, scene);
    if (!exact) {
        reader.run();
        return scene;
    }
    scene_reader::ExactWatch watch(*exact);
    reader.exact = &watch;
    reader.tok.watch(&watch);
    reader.run();
    watch.finish(scene, s.size() >= 0, s.decoded_utf16());
    return scene;
}

const char* map_kind_name(SceneMap::Kind kind) {
    static const char* const kNames[SceneMap::count] = {
        "diffuse", "ambient", "specular", "shine", "shine strength", "self-illumination",
        "opacity", "filter colour", "bump", "reflection", "refraction"};
    return kind >= 0 && kind < SceneMap::count ? kNames[kind] : "";
}

std::string not_ase_reason(const Scene& scene) {
    if (!scene.opened || scene.ase) return "";
    return "not an ASE file: no *3DSMAX_ASCIIEXPORT header and no keyword of a model";
}

void release_geometry(Scene& scene) {
    for (SceneObject& o : scene.objects) {
        for (const scene_reader::MeshList& list : scene_reader::kMeshLists) list.access.release(o);
        std::vector<SceneChannel>().swap(o.channels);
        std::vector<SceneMeshFrame>().swap(o.frames);
    }
}

bool face_direction(const SceneObject& o, size_t f, double n[3]) {
    for (const int v : o.faces[f].v)
        if (v < 0 || static_cast<size_t>(v) >= o.vertices.size()) return false;
    const SceneVec3& a = o.vertices[o.faces[f].v[0]];
    const SceneVec3& b = o.vertices[o.faces[f].v[1]];
    const SceneVec3& c = o.vertices[o.faces[f].v[2]];
    const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double v[3] = {double(c.x) - b.x, double(c.y) - b.y, double(c.z) - b.z};
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    return true;
}

const SceneMaterial* face_material(const Scene& scene, const SceneObject& object, const SceneFace& face,
                                   int* submaterial) {
    if (submaterial) *submaterial = -1;
    if (object.material_ref < 0 || object.material_ref >= static_cast<int>(scene.materials.size())) return nullptr;
    const SceneMaterial& m = scene.materials[object.material_ref];
    const int n = static_cast<int>(m.submaterials.size());
    if (n == 0) return &m;
    const int k = ((face.mtlid % n) + n) % n;
    if (submaterial) *submaterial = k;
    return &m.submaterials[k];
}
