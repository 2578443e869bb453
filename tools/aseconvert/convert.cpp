// ASE to glTF 2.0. The meshes are the viewer's own per-corner arrays (normals
// by smoothing groups around positions, texture coordinates through the
// material's UVW transform, vertex colours), moved into each object's own
// frame; the nodes keep the hierarchy and the transforms at export; the
// tracks become one animation over the scene's frame range.
#include "convert.h"

#include <algorithm>
#include <condition_variable>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <tiny_gltf.h>

#include "animation.h"
#include "aseScene.h"
#include "collision.h"
#include "fieldOfView.h"
#include "mapImage.h"
#include "maps.h"
#include "meshes.h"
#include "parallel.h"
#include "paths.h"
#include "sceneCamera.h"
#include "sceneMesh.h"
#include "shading.h"
#include "textureLookup.h"

namespace {

// The viewer's window: a camera's field of view is across the width.
const double kCameraAspect = 800.0 / 600.0;

// The output's kind: what follows the last dot of its file name, even a
// leading one (".glb" is a .glb).
std::string extension_of(const std::string& path) {
    const std::string name = file_name(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : lower(name.substr(dot + 1));
}

bool read_bytes(const std::string& path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The binary buffer as the arrays it is made of, each kept as it was built
// and written in turn with the padding between them: nothing is copied into
// one big buffer.
class Writer {
public:
    explicit Writer(tinygltf::Model& model) : m_(model) {}

    template <class T>
    int view(std::vector<T>&& data, int target = 0) {
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = bytes_;
        v.byteLength = data.size() * sizeof(T);
        v.target = target;
        // Every view starts on 4 bytes, as floats and indices need.
        bytes_ += (v.byteLength + 3) / 4 * 4;
        blocks_.push_back(std::make_unique<Owned<T>>(std::move(data)));
        m_.bufferViews.push_back(v);
        return static_cast<int>(m_.bufferViews.size()) - 1;
    }

    // Floats, `width` a vertex (1 scalar, 2, 3 or 4 a vector), with their
    // bounds where glTF asks for them.
    int floats(std::vector<float>&& values, int width, bool bounds, int target = TINYGLTF_TARGET_ARRAY_BUFFER) {
        tinygltf::Accessor a;
        a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        a.count = values.size() / width;
        a.type = width == 1 ? TINYGLTF_TYPE_SCALAR
                 : width == 2 ? TINYGLTF_TYPE_VEC2
                 : width == 3 ? TINYGLTF_TYPE_VEC3
                              : TINYGLTF_TYPE_VEC4;
        if (bounds && a.count > 0) {
            a.minValues.assign(width, INFINITY);
            a.maxValues.assign(width, -INFINITY);
            for (size_t i = 0; i < values.size(); i += width)
                for (int k = 0; k < width; ++k) {
                    a.minValues[k] = std::min<double>(a.minValues[k], values[i + k]);
                    a.maxValues[k] = std::max<double>(a.maxValues[k], values[i + k]);
                }
        }
        a.bufferView = view(std::move(values), target);
        m_.accessors.push_back(a);
        return static_cast<int>(m_.accessors.size()) - 1;
    }

    int indices(std::vector<uint32_t>&& values) {
        tinygltf::Accessor a;
        a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        a.count = values.size();
        a.type = TINYGLTF_TYPE_SCALAR;
        a.bufferView = view(std::move(values), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        m_.accessors.push_back(a);
        return static_cast<int>(m_.accessors.size()) - 1;
    }

    size_t bytes() const { return bytes_; }

    // The whole buffer, padding included; false when a write fails.
    bool write(std::FILE* f) const {
        static const char zeros[4] = {0, 0, 0, 0};
        for (const auto& b : blocks_) {
            const size_t n = b->bytes();
            if (n > 0 && std::fwrite(b->data(), 1, n, f) != n) return false;
            if (n % 4 != 0 && std::fwrite(zeros, 1, 4 - n % 4, f) != 4 - n % 4) return false;
        }
        return true;
    }

private:
    struct Block {
        virtual ~Block() = default;
        virtual const void* data() const = 0;
        virtual size_t bytes() const = 0;
    };
    template <class T>
    struct Owned : Block {
        explicit Owned(std::vector<T>&& d) : v(std::move(d)) {}
        const void* data() const override { return v.data(); }
        size_t bytes() const override { return v.size() * sizeof(T); }
        std::vector<T> v;
    };

    tinygltf::Model& m_;
    std::vector<std::unique_ptr<Block>> blocks_;
    size_t bytes_ = 0;
};

void png_to_vector(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const unsigned char* p = static_cast<const unsigned char*>(data);
    out->insert(out->end(), p, p + size);
}

// A texture file as glTF takes it: PNG and JPEG as they are, anything else
// SDL_image would read (BMP, TGA, ...) decoded and written as PNG. False when
// the file does not decode.
bool image_for_gltf(const std::string& path, std::vector<unsigned char>& bytes, std::string& mime) {
    std::vector<unsigned char> file;
    if (!read_bytes(path, file) || file.empty()) return false;
    int w = 0, h = 0, channels = 0;
    const bool png = file.size() > 8 && std::memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
    const bool jpeg = file.size() > 3 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF;
    if (!stbi_info_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &channels)) return false;
    if (png || jpeg) {
        bytes.swap(file);
        mime = png ? "image/png" : "image/jpeg";
        return true;
    }
    unsigned char* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &channels, 0);
    if (pixels == nullptr) return false;
    bytes.clear();
    const int ok = stbi_write_png_to_func(png_to_vector, &bytes, w, h, channels, pixels, w * channels);
    stbi_image_free(pixels);
    mime = "image/png";
    return ok != 0;
}

std::vector<double> quat_values(const Quat& q) { return {q.x, q.y, q.z, q.w}; }

// The transform a glTF node holds, from its values as written.
Mat4 node_matrix(const tinygltf::Node& n) {
    Mat4 t, s;
    if (n.translation.size() == 3)
        for (int k = 0; k < 3; ++k) t.at(k, 3) = n.translation[k];
    if (n.scale.size() == 3)
        for (int k = 0; k < 3; ++k) s.at(k, k) = n.scale[k];
    const Mat4 r = n.rotation.size() == 4 ? rotation_matrix(Quat{n.rotation[3], n.rotation[0], n.rotation[1], n.rotation[2]})
                                          : Mat4{};
    return t * r * s;
}

// A track's value at `tick`, `width` floats a key: held before the first
// key and after the last, linear between keys, or spherical for rotations
// (width 4, x y z w), as the viewer plays them.
std::vector<float> value_at(const std::vector<double>& ticks, const std::vector<float>& values, int width,
                            double tick) {
    const size_t n = ticks.size();
    size_t k = 0;
    while (k + 1 < n && ticks[k + 1] <= tick) ++k;
    const auto key = [&](size_t i) { return std::vector<float>(values.begin() + i * width, values.begin() + (i + 1) * width); };
    if (k + 1 >= n || tick <= ticks[k]) return key(k);
    const double t = (tick - ticks[k]) / (ticks[k + 1] - ticks[k]);
    const float* a = &values[k * width];
    const float* b = &values[(k + 1) * width];
    std::vector<float> out(width);
    if (width == 4) {
        const Quat q = slerp(Quat{a[3], a[0], a[1], a[2]}, Quat{b[3], b[0], b[1], b[2]}, t);
        for (int c = 0; c < 4; ++c) out[c] = static_cast<float>(quat_values(q)[c]);
    } else {
        for (int c = 0; c < width; ++c) out[c] = static_cast<float>(a[c] + (b[c] - a[c]) * t);
    }
    return out;
}

// A track over exactly the frame range [start, end] in ticks: a key at each
// end with the value there (the first or last key held where the track
// stops short, the value between keys where it runs past), and the keys in
// between. A glTF player loops a clip from its first time to its last, so
// every channel spans the range the viewer loops.
void span_range(std::vector<double>& ticks, std::vector<float>& values, int width, double start, double end) {
    std::vector<double> t = {start};
    std::vector<float> v = value_at(ticks, values, width, start);
    for (size_t k = 0; k < ticks.size(); ++k)
        if (ticks[k] > start && ticks[k] < end) {
            t.push_back(ticks[k]);
            v.insert(v.end(), values.begin() + k * width, values.begin() + (k + 1) * width);
        }
    if (end > start) {
        t.push_back(end);
        const std::vector<float> last = value_at(ticks, values, width, end);
        v.insert(v.end(), last.begin(), last.end());
    }
    ticks.swap(t);
    values.swap(v);
}

class Converter {
public:
    // `images_beside`: the stem of the files a .gltf's images are written to
    // (NAME_1.png, ...) beside it; empty for a .glb, which holds them.
    // `threads`: how many build the meshes.
    // `textures`: the roots searched first for the images.
    Converter(const std::string& in, const Scene& scene, Conversion& result, std::string images_beside,
              unsigned threads, const std::vector<std::string>& textures, const ConvertChoices& choices)
        : in_(in), scene_(scene), result_(result), writer_(model_), images_beside_(std::move(images_beside)),
          threads_(std::max(1u, threads)), texture_roots_(textures), choices_(choices) {}

    void run();
    // The file's JSON, naming the buffer: at `uri`, or (empty) the .glb's own.
    std::string document(const std::string& uri, bool pretty) const;
    const Writer& buffer() const { return writer_; }

private:
    int material_for(const MeshSlot& slot, bool coloured, bool mapped);
    bool texture_found(const std::string& bitmap, const char* lost = "the material keeps its colour");
    int texture_for(const std::string& bitmap, const char* lost = "the material keeps its colour");
    int add_texture(const std::string& name, std::vector<unsigned char>&& bytes, const std::string& mime,
                    const char* lost);
    int made_texture(const std::string& key, const std::string& name, const std::function<MapImage()>& make,
                     int channels, const char* lost);
    const MapImage* decoded(const std::string& bitmap, const char* lost);
    void shading_of(const SceneMaterial& own, const MeshSlot& slot, bool textured, tinygltf::Material& m);
    void opacity_of(const SceneMaterial& own, const MeshSlot& slot, bool textured, tinygltf::Material& m);
    void maps_of(const SceneMaterial& own, tinygltf::Material& m);
    void highlight(const SceneMaterial& own, double level, int texture, tinygltf::Material& m);
    void uses(const std::string& extension);
    void lights();
    void meshes();
    void nodes();
    void cameras();
    void animation();

    const std::string& in_;
    const Scene& scene_;
    Conversion& result_;
    tinygltf::Model model_;
    Writer writer_;
    std::vector<int> node_of_transform_;
    // Per transform, its node's world transform as glTF composes it from the
    // values written (file axes, under the root): the frame its mesh is
    // placed in, so that what a node's translation, rotation and scale
    // cannot hold of NODE_TM (shear, axes not square) goes into the vertices.
    std::vector<Mat4> node_world_;
    struct Texture {
        bool found = false;  // a file of it decodes
        int index = -1;      // its glTF texture once used
        std::vector<unsigned char> bytes;  // until then, what is embedded
        std::string mime;
    };
    std::map<std::string, Texture> textures_;  // by bitmap
    // Decoded maps by bitmap (empty: none decodes), once each whatever
    // their uses; and the textures made from them, by what they are made of.
    std::map<std::string, MapImage> decoded_;
    std::map<std::string, int> made_;
    std::map<std::string, std::pair<int, Coverage>> packed_;  // base colour textures with an opacity map's alpha
    std::map<std::pair<std::string, bool>, int> materials_;
    std::string images_beside_;
    unsigned threads_;
    std::vector<std::string> texture_roots_;
    ConvertChoices choices_;
    std::vector<char> hull_;  // per transform: a collision hull's
    std::vector<int> mesh_node_;  // per transform: the node its object's mesh goes on
};

// Whether the object's mesh is written: a collision hull's only when asked.
bool converts_mesh(const SceneObject& o, const ConvertChoices& choices) {
    return choices.collision || !is_collision_name(o.name);
}

int Converter::add_texture(const std::string& name, std::vector<unsigned char>&& bytes, const std::string& mime,
                           const char* lost) {
    tinygltf::Image image;
    image.name = name;
    if (images_beside_.empty()) {
        image.bufferView = writer_.view(std::move(bytes));
        image.mimeType = mime;
    } else {
        const std::string file = images_beside_ + "_" + std::to_string(model_.images.size() + 1) +
                                 (mime == "image/png" ? ".png" : ".jpg");
        std::ofstream beside(file, std::ios::binary);
        beside.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!beside) {
            result_.warnings.push_back("cannot write " + file + "; " + lost);
            return -1;
        }
        image.uri = file_name(file);
    }
    model_.images.push_back(image);
    if (model_.samplers.empty()) {
        tinygltf::Sampler s;
        s.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
        s.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST;
        model_.samplers.push_back(s);
    }
    tinygltf::Texture t;
    t.source = static_cast<int>(model_.images.size()) - 1;
    t.sampler = 0;
    model_.textures.push_back(t);
    return static_cast<int>(model_.textures.size()) - 1;
}

// Whether the bitmap is found and decodes (a warning saying what is `lost`
// when not); its bytes are kept for texture_for, which embeds them only
// when a material uses them.
bool Converter::texture_found(const std::string& bitmap, const char* lost) {
    auto known = textures_.find(bitmap);
    if (known != textures_.end()) return known->second.found;
    Texture t;
    const TextureFiles search = find_texture_files(in_, texture_roots_, bitmap);
    for (const std::string& file : search.files)
        if (image_for_gltf(file, t.bytes, t.mime)) {
            t.found = true;
            break;
        }
    if (!t.found)
        result_.warnings.push_back((search.files.empty() ? texture_not_found(bitmap, search)
                                                         : "texture \"" + bitmap + "\": no file of it decodes") +
                                   "; " + lost);
    return textures_.emplace(bitmap, std::move(t)).first->second.found;
}

// The bitmap's texture, embedded on first use; -1 when it is not found or
// cannot be written.
int Converter::texture_for(const std::string& bitmap, const char* lost) {
    if (!texture_found(bitmap, lost)) return -1;
    Texture& t = textures_[bitmap];
    if (t.index < 0 && !t.bytes.empty()) {
        t.index = add_texture(bitmap, std::move(t.bytes), t.mime, lost);
        t.bytes = {};
    }
    return t.index;
}

// The map's pixels, found as the viewer finds a texture; null, with a
// warning saying what is `lost`, when no file of it decodes.
const MapImage* Converter::decoded(const std::string& bitmap, const char* lost) {
    auto known = decoded_.find(bitmap);
    if (known == decoded_.end()) {
        const TextureFiles search = find_texture_files(in_, texture_roots_, bitmap);
        MapImage image;
        for (const std::string& file : search.files)
            if (decode_rgba(file, image)) break;
        if (image.empty())
            result_.warnings.push_back((search.files.empty() ? texture_not_found(bitmap, search)
                                                             : "texture \"" + bitmap + "\": no file of it decodes") +
                                       "; " + lost);
        known = decoded_.emplace(bitmap, std::move(image)).first;
    }
    return known->second.empty() ? nullptr : &known->second;
}

// An image made here, as a PNG texture: one for each `key`, which holds
// all it is made of.
int Converter::made_texture(const std::string& key, const std::string& name, const std::function<MapImage()>& make,
                            int channels, const char* lost) {
    const auto known = made_.find(key);
    if (known != made_.end()) return known->second;
    std::vector<unsigned char> png;
    int texture = -1;
    if (encode_png(make(), channels, png))
        texture = add_texture(name, std::move(png), "image/png", lost);
    else
        result_.warnings.push_back("cannot encode \"" + name + "\" as PNG; " + lost);
    made_[key] = texture;
    return texture;
}

// `mapped`: the slot's faces have texture coordinates. Faces without them
// show no map (glTF allows no texture without them): the material's colour.
int Converter::material_for(const MeshSlot& slot, bool coloured, bool mapped) {
    const bool textured = mapped && !slot.bitmap.empty() && texture_found(slot.bitmap);
    // One glTF material per slot kind: the same material, sub-material or
    // colour, textured or not, with or without vertex colours and maps.
    std::string key = std::to_string(slot.material) + "/" + std::to_string(slot.submaterial) + "/" +
                      std::to_string(slot.object) + "/" + std::to_string(coloured) + "/" + std::to_string(mapped);
    const auto known = materials_.find({key, textured});
    if (known != materials_.end()) return known->second;

    tinygltf::Material m;
    const SceneMaterial* own = nullptr;
    if (slot.material >= 0) {
        const SceneMaterial& base = scene_.materials[slot.material];
        own = slot.submaterial >= 0 ? &base.submaterials[slot.submaterial] : &base;
        m.name = own->name;
    } else {
        m.name = "wireframe colour of " + scene_.objects[slot.object].name;
    }
    // A texture, or vertex colours, take the place of the diffuse colour, as in the viewer.
    const bool white = textured || coloured;
    m.pbrMetallicRoughness.baseColorFactor = {white ? 1.0 : to_linear(slot.colour[0]),
                                              white ? 1.0 : to_linear(slot.colour[1]),
                                              white ? 1.0 : to_linear(slot.colour[2]), slot.opacity};
    m.pbrMetallicRoughness.metallicFactor = 0.0;
    m.pbrMetallicRoughness.roughnessFactor = 1.0;
    if (slot.opacity < 1.0f) m.alphaMode = "BLEND";
    // The maps first: what they set, the plain diffuse texture and the
    // material's own glow and highlight do not. (A texture is embedded when
    // first used: the base colour's comes first.)
    if (own != nullptr && mapped) opacity_of(*own, slot, textured, m);
    if (textured && m.pbrMetallicRoughness.baseColorTexture.index < 0)
        m.pbrMetallicRoughness.baseColorTexture.index = texture_for(slot.bitmap);
    if (own != nullptr) {
        if (mapped) maps_of(*own, m);
        shading_of(*own, slot, textured, m);
    }
    model_.materials.push_back(m);
    const int index = static_cast<int>(model_.materials.size()) - 1;
    materials_[{key, textured}] = index;
    return index;
}

double unit(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0; }

void Converter::shading_of(const SceneMaterial& own, const MeshSlot& slot, bool textured, tinygltf::Material& m) {
    m.doubleSided = own.two_sided;
    // Self-illumination glows the diffuse colour (the texture where there is
    // one): fully self-illuminated, the material shows its colour unlit.
    // A self-illumination map glows in its place (maps_of).
    const double glow = unit(own.self_illum);
    if (glow > 0.0 && m.emissiveTexture.index < 0) {
        const int texture = textured ? texture_for(slot.bitmap) : -1;
        if (texture >= 0) {
            m.emissiveTexture.index = texture;
            m.emissiveFactor = {glow, glow, glow};
        } else {
            m.emissiveFactor = {glow * to_linear(own.diffuse[0]), glow * to_linear(own.diffuse[1]),
                                glow * to_linear(own.diffuse[2])};
        }
    }
    // A specular level of 0 (what real exports write) has no highlight: the
    // roughest glTF material, as before. Otherwise the level and colour of
    // the highlight, and its size from the glossiness.
    // A specular level map has written the highlight (maps_of).
    const double level = unit(own.shine_strength);
    if (level <= 0.0 || m.extensions.count("KHR_materials_specular")) return;
    highlight(own, level, -1, m);
}

// The highlight: its level (times the texture's alpha, if any), its colour,
// and its size from the glossiness.
void Converter::highlight(const SceneMaterial& own, double level, int texture, tinygltf::Material& m) {
    m.pbrMetallicRoughness.roughnessFactor = shine_roughness(own.shine);
    tinygltf::Value::Object specular;
    specular["specularFactor"] = tinygltf::Value(level);
    if (texture >= 0) {
        tinygltf::Value::Object info;
        info["index"] = tinygltf::Value(texture);
        specular["specularTexture"] = tinygltf::Value(info);
    }
    specular["specularColorFactor"] = tinygltf::Value(tinygltf::Value::Array{
        tinygltf::Value(static_cast<double>(to_linear(own.specular[0]))),
        tinygltf::Value(static_cast<double>(to_linear(own.specular[1]))),
        tinygltf::Value(static_cast<double>(to_linear(own.specular[2])))});
    m.extensions["KHR_materials_specular"] = tinygltf::Value(specular);
    uses("KHR_materials_specular");
}

namespace {

// A map's transform (and amount) exactly, for the keys that tell made images apart.
std::string figures(const SceneMap& map, bool amount) {
    char text[200];
    std::snprintf(text, sizeof text, " (%a %a %a %a %a", map.u_offset, map.v_offset, map.u_tiling, map.v_tiling,
                  map.angle);
    std::string out = text;
    if (amount) {
        std::snprintf(text, sizeof text, " x %a", map.amount);
        out += text;
    }
    return out + ")";
}

// A white image as large as `map` read through `own` is made in the drawn
// space: what pack_opacity puts an alpha into where there is no colour map,
// made here, not by pack_opacity, so that it keeps the drawn coordinates'
// transform (the diffuse map's, named though not found).
MapImage white_for(const MapImage& map, const SceneMap& own, const SceneMap& drawn) {
    MapImage white;
    drawn_size(map, own, drawn, white.width, white.height);
    white.rgba.assign(4 * static_cast<size_t>(white.width) * white.height, 255);
    return white;
}

bool has_bitmap(const SceneMap& map) { return map.present && !map.bitmap.empty(); }

// A float read from the file as the shortest decimal that reads back as it
// (0.3, not 0.30000001192092896).
double shortest(double v) {
    const float f = static_cast<float>(v);
    for (int digits = 6; digits < 9; ++digits) {
        char text[40];
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        const double d = std::strtod(text, nullptr);
        if (static_cast<float>(d) == f) return d;
    }
    return v;
}

}  // namespace

// The maps glTF has a place for are each read through its own transform
// into the drawn coordinates' space. The opacity map: the base colour's
// alpha, cut (MASK) where it is black and white, blended where graded.
void Converter::opacity_of(const SceneMaterial& own, const MeshSlot& slot, bool textured, tinygltf::Material& m) {
    const SceneMap drawn = sane_transform(drawn_transform(own));
    const std::string space = " in" + figures(drawn, false);

    const SceneMap opacity = sane_transform(own.maps[SceneMap::opacity]);
    if (has_bitmap(opacity)) {
        const char* lost = "the opacity map is left out";
        char base[40];
        std::snprintf(base, sizeof base, " over %a", slot.opacity);
        const std::string over = textured ? slot.bitmap : "white";
        const std::string key = over + " with " + opacity.bitmap + figures(opacity, true) + base + space;
        auto known = packed_.find(key);
        if (known == packed_.end()) {
            std::pair<int, Coverage> made{-1, Coverage::opaque};
            if (const MapImage* mask = decoded(opacity.bitmap, lost)) {
                const MapImage* colour = textured ? decoded(slot.bitmap, "its opacity map goes over white") : nullptr;
                const MapImage packed = pack_opacity(colour ? *colour : white_for(*mask, opacity, drawn), drawn, *mask,
                                                     opacity, slot.opacity);
                // Told from the map's own texels, mixed as packed: resampled
                // to another size or turned, a black and white mask gains a
                // grey fringe that would count it graded, yet cuts at the
                // half-way test as its own texels do.
                SceneMap untransformed;
                untransformed.amount = opacity.amount;
                made.second = classify_alpha(pack_opacity(MapImage(), untransformed, *mask, untransformed, slot.opacity));
                // All opaque: the plain texture, or none, draws the same.
                if (made.second != Coverage::opaque)
                    made.first = made_texture(key, over + " with " + opacity.bitmap + " as alpha",
                                              [&] { return packed; }, 4, lost);
            }
            known = packed_.emplace(key, made).first;
        }
        if (known->second.first >= 0) {
            m.pbrMetallicRoughness.baseColorTexture.index = known->second.first;
            // The material's own opacity is mixed into the alpha already.
            m.pbrMetallicRoughness.baseColorFactor[3] = 1.0;
            if (known->second.second == Coverage::binary) {
                m.alphaMode = "MASK";
                m.alphaCutoff = 0.5;
            } else {
                m.alphaMode = "BLEND";
            }
        }
    }
}

// The bump map as a normal map, the self-illumination map as the emissive
// texture, the specular level map as KHR_materials_specular's texture.
void Converter::maps_of(const SceneMaterial& own, tinygltf::Material& m) {
    const SceneMap drawn = sane_transform(drawn_transform(own));
    const std::string space = " in" + figures(drawn, false);

    // The bump amount scales the normals' lean as normalTexture.scale does:
    // one image for every amount, at full precision.
    const SceneMap bump = sane_transform(own.maps[SceneMap::bump]);
    const double strength = std::isfinite(bump.amount) ? bump.amount : 1.0;
    if (has_bitmap(bump) && strength != 0.0) {
        const char* lost = "the bump map is left out";
        if (const MapImage* heights = decoded(bump.bitmap, lost)) {
            const bool same = same_transform(bump, drawn);
            const int normals = made_texture(
                "normals of " + bump.bitmap + figures(bump, false) + (same ? "" : space), bump.bitmap + " as normals",
                [&] {
                    if (same) return normal_map(*heights);
                    int w = 0, h = 0;
                    drawn_size(*heights, bump, drawn, w, h);
                    return normal_map(in_drawn_space(*heights, bump, drawn, w, h));
                },
                3, lost);
            if (normals >= 0) {
                m.normalTexture.index = normals;
                m.normalTexture.scale = shortest(strength);
            }
        }
    }

    // The self-illumination map glows as it is, at its amount, in place of
    // the diffuse colour or map that shading_of glows.
    const SceneMap glow = sane_transform(own.maps[SceneMap::self_illum]);
    const double level = unit(glow.amount);
    if (has_bitmap(glow) && level > 0.0) {
        const char* lost = "the self-illumination map is left out";
        int emissive = -1;
        if (same_transform(glow, drawn)) {
            emissive = texture_for(glow.bitmap, lost);
        } else if (const MapImage* image = decoded(glow.bitmap, lost)) {
            emissive = made_texture(
                "glow of " + glow.bitmap + figures(glow, false) + space,
                glow.bitmap + " in the diffuse map's coordinates",
                [&] {
                    int w = 0, h = 0;
                    drawn_size(*image, glow, drawn, w, h);
                    return in_drawn_space(*image, glow, drawn, w, h);
                },
                3, lost);
        }
        if (emissive >= 0) {
            m.emissiveTexture.index = emissive;
            m.emissiveFactor = {shortest(level), shortest(level), shortest(level)};
        }
    }

    // The specular level map: its grey level mixed with the material's level
    // by its amount, as pack_opacity mixes opacity, in the alpha that
    // KHR_materials_specular reads its level from.
    const SceneMap level_map = sane_transform(own.maps[SceneMap::shine_strength]);
    if (has_bitmap(level_map)) {
        const char* lost = "the specular level map is left out";
        if (const MapImage* image = decoded(level_map.bitmap, lost)) {
            const float base = static_cast<float>(unit(own.shine_strength));
            char over[40];
            std::snprintf(over, sizeof over, " over %a", base);
            const int levels = made_texture(
                "level of " + level_map.bitmap + figures(level_map, true) + over + space,
                level_map.bitmap + " as the specular level",
                [&] { return pack_opacity(white_for(*image, level_map, drawn), drawn, *image, level_map, base); }, 4,
                lost);
            // The material's level is in the alpha already.
            if (levels >= 0) highlight(own, 1.0, levels, m);
        }
    }
}

void Converter::uses(const std::string& extension) {
    if (std::find(model_.extensionsUsed.begin(), model_.extensionsUsed.end(), extension) == model_.extensionsUsed.end())
        model_.extensionsUsed.push_back(extension);
}

void Converter::meshes() {
    const size_t n = scene_.objects.size();
    std::vector<ObjectMesh> built(n);
    std::vector<std::vector<int>> materials(n);  // per object, per slot
    std::vector<int> todo;  // the objects with faces
    for (size_t i = 0; i < n; ++i)
        if (!scene_.objects[i].faces.empty() && converts_mesh(scene_.objects[i], choices_)) todo.push_back(static_cast<int>(i));

    // First, side by side: each object's normals; its corners grouped, once
    // its slots are found; and, in the objects' order, as the warnings and
    // materials have it, the slots and materials of all. That is task 0,
    // which every other task comes after and the grouping waits on.
    std::mutex mutex;
    std::condition_variable found;
    size_t slots_found = 0;  // of the objects in todo
    for_each_parallel(1 + 2 * todo.size(), threads_, [&](size_t task) {
        if (task == 0) {
            for (size_t i = 0; i < n; ++i) {
                const SceneObject& o = scene_.objects[i];
                if (!converts_mesh(o, choices_)) continue;
                if (o.faces.empty()) {
                    result_.warnings.push_back("object \"" + o.name + "\" has no faces; written as a node without a mesh");
                    continue;
                }
                find_slots(scene_, static_cast<int>(i), built[i]);
                built[i].zero = choices_.zero_is_group ? ZeroSmoothing::group : ZeroSmoothing::flat;
                built[i].normals_from = choices_.normals;
                built[i].frame = node_world_[o.transform];
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    ++slots_found;
                }
                found.notify_all();
                for (const MeshSlot& slot : built[i].slots) {
                    // Whether or not the image is found: it may be found later, beside the .glb.
                    // TEXCOORD_0 too where only other channels are: their sets count from 0.
                    const bool mapped = !o.tfaces.empty() || !o.channels.empty();
                    materials[i].push_back(material_for(slot, slot.vertex_colours, mapped));
                    built[i].with_texcoords.push_back(mapped);
                }
            }
            return;
        }
        const size_t k = (task - 1) / 2;
        const int i = todo[k];
        if (task % 2 == 1) {
            find_normals(scene_, i, built[i]);
        } else {
            std::unique_lock<std::mutex> lock(mutex);
            found.wait(lock, [&] { return slots_found > k; });
            lock.unlock();
            group_corners(scene_, i, built[i]);
        }
    });
    // Then each object's welding, the threads left over sharing an object's vertices.
    const unsigned inner = std::max<unsigned>(1, threads_ / std::max<size_t>(1, todo.size()));
    for_each_parallel(todo.size(), threads_, [&](size_t k) {
        weld(scene_, todo[k], built[todo[k]], inner);
        morph_targets(scene_, todo[k], built[todo[k]]);
    });

    for (int i : todo) {
        const SceneObject& o = scene_.objects[i];
        ObjectMesh& mesh = built[i];
        tinygltf::Mesh gm;
        gm.name = o.name;
        for (size_t s = 0; s < mesh.slots.size(); ++s) {
            const MeshSlot& slot = mesh.slots[s];
            Vertices& vertices = mesh.vertices[s];
            tinygltf::Primitive prim;
            prim.mode = TINYGLTF_MODE_TRIANGLES;
            // A normal map needs tangents; written, every reader bends the
            // normals alike, not by a tangent space of its own making.
            if (mesh.with_texcoords[s] && model_.materials[materials[i][s]].normalTexture.index >= 0)
                prim.attributes["TANGENT"] = writer_.floats(tangents(vertices, mesh.indices[s]), 4, false);
            prim.attributes["POSITION"] = writer_.floats(std::move(vertices.positions), 3, true);
            prim.attributes["NORMAL"] = writer_.floats(std::move(vertices.normals), 3, false);
            if (mesh.with_texcoords[s]) prim.attributes["TEXCOORD_0"] = writer_.floats(std::move(vertices.texcoords), 2, false);
            if (slot.vertex_colours) prim.attributes["COLOR_0"] = writer_.floats(std::move(vertices.colours), 3, false);
            // The other mapping channels, in the file's order: a lightmap's coordinates, say.
            for (size_t c = 0; c < vertices.channel_texcoords.size(); ++c)
                prim.attributes["TEXCOORD_" + std::to_string(c + 1)] =
                    writer_.floats(std::move(vertices.channel_texcoords[c]), 2, false);
            // Each mesh frame a morph target, weighted in turn by the animation.
            for (Vertices& moved : mesh.targets[s])
                prim.targets.push_back({{"POSITION", writer_.floats(std::move(moved.positions), 3, true)},
                                        {"NORMAL", writer_.floats(std::move(moved.normals), 3, false)}});
            prim.indices = writer_.indices(std::move(mesh.indices[s]));
            prim.material = materials[i][s];
            gm.primitives.push_back(prim);
            result_.faces += static_cast<long long>(slot.count / 3);
        }
        if (!o.frames.empty()) gm.weights.assign(o.frames.size(), 0.0);
        model_.meshes.push_back(gm);
        model_.nodes[mesh_node_[o.transform]].mesh = static_cast<int>(model_.meshes.size()) - 1;
        ++result_.objects;
        // Done with: the normals and the tables, before the next object's arrays are handed over.
        mesh = ObjectMesh();
    }
}

void Converter::nodes() {
    // The root turns the modelling tool's Z up into glTF's Y up: -90 degrees about X.
    tinygltf::Node root;
    root.name = "Z up to Y up";
    root.rotation = {-std::sqrt(0.5), 0.0, 0.0, std::sqrt(0.5)};
    model_.nodes.push_back(root);
    const size_t n = scene_.transforms.size();
    // A collision hull's node is left out with its mesh, unless a child
    // needs it (it then stays, without a mesh). With --collision its mesh
    // hangs under a root of its own that the scene does not list: glTF has
    // no hidden flag, and a node outside the scene is one no viewer draws,
    // yet its mesh and name are in the file. A hull without children moves
    // there whole; one with children leaves them its node in the scene, and
    // its mesh goes on a twin of that node under the hulls' root.
    hull_.assign(n, 0);
    for (const SceneObject& o : scene_.objects)
        if (o.transform >= 0 && is_collision_name(o.name)) hull_[o.transform] = 1;
    std::vector<char> parent_of_some(n, 0);
    for (const SceneTransform& x : scene_.transforms)
        if (x.parent_index >= 0) parent_of_some[x.parent_index] = 1;
    const bool apart = choices_.collision && std::find(hull_.begin(), hull_.end(), 1) != hull_.end();
    const int hull_root = apart ? static_cast<int>(model_.nodes.size()) : -1;
    if (apart) {
        root.name = "collision hulls, not in the scene";
        model_.nodes.push_back(root);
    }
    auto moved = [&](size_t i) { return apart && hull_[i] && !parent_of_some[i]; };
    auto parent_of = [&](size_t i) { return moved(i) ? -1 : scene_.transforms[i].parent_index; };
    node_of_transform_.assign(n, -1);
    for (size_t i = 0; i < n; ++i) {
        if (hull_[i] && !choices_.collision && !parent_of_some[i]) continue;
        const SceneTransform& x = scene_.transforms[i];
        tinygltf::Node node;
        // Never empty: tinygltf writes a node with nothing in it as null.
        node.name = x.name.empty() ? "node " + std::to_string(i + 1) : x.name;
        // Its transform in its parent's frame at export.
        const Mat4 tm = node_tm(x);
        const int parent = parent_of(i);
        const Mat4 local = parent >= 0 ? affine_inverse(node_tm(scene_.transforms[parent])) * tm : tm;
        SceneVec3 t, s;
        Quat r;
        decompose(local, t, r, s);
        if (t.x != 0 || t.y != 0 || t.z != 0) node.translation = {t.x, t.y, t.z};
        if (r.w != 1) node.rotation = quat_values(r);
        if (s.x != 1 || s.y != 1 || s.z != 1) node.scale = {s.x, s.y, s.z};
        model_.nodes.push_back(node);
        node_of_transform_[i] = static_cast<int>(model_.nodes.size()) - 1;
    }
    for (size_t i = 0; i < n; ++i) {
        if (node_of_transform_[i] < 0) continue;
        const int parent = parent_of(i);
        const int holder = parent >= 0 ? node_of_transform_[parent] : moved(i) ? hull_root : 0;
        model_.nodes[holder].children.push_back(node_of_transform_[i]);
    }
    // Parents before children: the reader never makes a cycle. A node left
    // out is no one's parent.
    node_world_.assign(n, Mat4{});
    std::vector<char> done(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (node_of_transform_[i] < 0) continue;
        std::vector<int> chain;
        for (int at = static_cast<int>(i); at >= 0 && !done[at]; at = parent_of(at)) chain.push_back(at);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const int parent = parent_of(*it);
            const Mat4 local = node_matrix(model_.nodes[node_of_transform_[*it]]);
            node_world_[*it] = parent >= 0 ? node_world_[parent] * local : local;
            done[*it] = 1;
        }
    }
    mesh_node_ = node_of_transform_;
    for (size_t i = 0; i < n; ++i) {
        if (!apart || !hull_[i] || moved(i)) continue;
        tinygltf::Node twin;
        twin.name = model_.nodes[node_of_transform_[i]].name;
        SceneVec3 t, s;
        Quat r;
        decompose(node_world_[i], t, r, s);
        if (t.x != 0 || t.y != 0 || t.z != 0) twin.translation = {t.x, t.y, t.z};
        if (r.w != 1) twin.rotation = quat_values(r);
        if (s.x != 1 || s.y != 1 || s.z != 1) twin.scale = {s.x, s.y, s.z};
        // The mesh is written in the frame the twin really gives.
        node_world_[i] = node_matrix(twin);
        model_.nodes.push_back(twin);
        mesh_node_[i] = static_cast<int>(model_.nodes.size()) - 1;
        model_.nodes[hull_root].children.push_back(mesh_node_[i]);
    }
    tinygltf::Scene s;
    s.nodes = {0};
    model_.scenes.push_back(s);
    model_.defaultScene = 0;
}

void Converter::cameras() {
    for (const SceneNode& node : scene_.nodes) {
        if (node.kind != SceneNode::camera || node.transform < 0 || node_of_transform_[node.transform] < 0) continue;
        tinygltf::Camera c;
        c.name = node.name;
        c.type = "perspective";
        c.perspective.yfov = vertical_fov(camera_fov(node), kCameraAspect);
        c.perspective.aspectRatio = kCameraAspect;
        c.perspective.znear = node.settings.near_clip > 0 ? node.settings.near_clip : 0.1;
        if (node.settings.far_clip > c.perspective.znear) c.perspective.zfar = node.settings.far_clip;
        model_.cameras.push_back(c);
        // The modelling tool's camera looks down its -Z with its Y up, as glTF's does.
        model_.nodes[node_of_transform_[node.transform]].camera = static_cast<int>(model_.cameras.size()) - 1;
    }
}

void Converter::lights() {
    const double pi = 3.14159265358979323846;
    for (const SceneNode& node : scene_.nodes) {
        if (node.kind != SceneNode::light || node.transform < 0 || node_of_transform_[node.transform] < 0) continue;
        const SceneLight& l = node.light_settings;
        // A light switched off lights nothing: glTF has no switch, so it is left out.
        if (!l.on) continue;
        tinygltf::Light g;
        g.name = node.name;
        g.color = {to_linear(l.colour[0]), to_linear(l.colour[1]), to_linear(l.colour[2])};
        // The multiplier as it is: candela for a point or spot, lux for the sun.
        g.intensity = std::max(0.0f, l.intensity);
        if (l.type == SceneLight::directional) {
            g.type = "directional";
        } else {
            g.type = l.type == SceneLight::target || l.type == SceneLight::free ? "spot" : "point";
            if (l.attenuation && l.attn_end > 0) g.range = l.attn_end;
        }
        if (g.type == "spot") {
            // Cones across, in degrees, to half-angles in radians; glTF wants
            // 0 <= inner < outer <= pi/2.
            const double outer = std::fmin(std::fmax(l.falloff, 0.02) * pi / 360.0, pi / 2);
            g.spot.outerConeAngle = outer;
            g.spot.innerConeAngle = std::fmin(std::fmax(l.hotspot, 0.0) * pi / 360.0, outer * 0.999);
        }
        model_.lights.push_back(g);
        // The modelling tool's light shines down its -Z, as glTF's does.
        tinygltf::Value::Object ext;
        ext["light"] = tinygltf::Value(static_cast<int>(model_.lights.size()) - 1);
        model_.nodes[node_of_transform_[node.transform]].extensions["KHR_lights_punctual"] = tinygltf::Value(ext);
    }
}

void Converter::animation() {
    const SceneTiming& timing = scene_.timing;
    const double seconds_per_tick = 1.0 / (timing.ticks_per_frame * timing.frame_speed);
    // The clip starts at the first frame: time 0 is *SCENE_FIRSTFRAME.
    const double start = frame_to_tick(timing, timing.first_frame);
    const double end = std::max(start, frame_to_tick(timing, timing.last_frame));
    tinygltf::Animation anim;
    anim.name = "Take 001";
    // A channel of the node over the clip's range, its keys `width` values
    // each, written as accessors of `written` components.
    auto add_channel = [&](std::vector<double>& ticks, std::vector<float>& values, int width, int node,
                           const char* path, int written = 0) {
        span_range(ticks, values, width, start, end);
        std::vector<float> times;
        for (double t : ticks) times.push_back(static_cast<float>((t - start) * seconds_per_tick));
        // Times that round to one float would make the sampler invalid.
        bool increasing = true;
        for (size_t k = 1; k < times.size(); ++k) increasing = increasing && times[k] > times[k - 1];
        if (times.empty() || !increasing) return;
        tinygltf::AnimationSampler sampler;
        sampler.input = writer_.floats(std::move(times), 1, true, 0);
        sampler.output = writer_.floats(std::move(values), written ? written : width, false, 0);
        sampler.interpolation = "LINEAR";
        anim.samplers.push_back(sampler);
        tinygltf::AnimationChannel channel;
        channel.sampler = static_cast<int>(anim.samplers.size()) - 1;
        channel.target_node = node;
        channel.target_path = path;
        anim.channels.push_back(channel);
    };
    for (size_t i = 0; i < scene_.transforms.size(); ++i) {
        if (node_of_transform_[i] < 0) continue;
        bool scale_frame = false;
        for (const SceneTrack& track : scene_.transforms[i].tracks) {
            std::vector<double> ticks;
            std::vector<float> values;
            int width = 3;
            if (track.channel == SceneTrack::rotation) {
                std::vector<Quat> turns;
                accumulated_turns(timing, track, ticks, turns);
                width = 4;
                for (const Quat& q : turns)
                    for (double v : quat_values(q)) values.push_back(static_cast<float>(v));
            } else {
                for (const SceneKey& k : track.keys) {
                    ticks.push_back(k.tick);
                    values.insert(values.end(), {k.v[0], k.v[1], k.v[2]});
                    if (track.channel == SceneTrack::scale && k.v[6] != 0) scale_frame = true;
                }
            }
            if (ticks.empty()) continue;
            add_channel(ticks, values, width, node_of_transform_[i],
                        track.channel == SceneTrack::position   ? "translation"
                        : track.channel == SceneTrack::rotation ? "rotation"
                                                                : "scale");
        }
        if (scale_frame)
            result_.warnings.push_back("node \"" + scene_.transforms[i].name +
                                       "\": its scale track turns the frame it scales in; glTF scales along the node's "
                                       "axes only");
    }
    // Mesh frames: frame k's target fully in at its time, the two around a
    // time blended between, as the viewer plays them.
    for (const SceneObject& o : scene_.objects) {
        if (o.frames.empty() || o.faces.empty() || !converts_mesh(o, choices_)) continue;
        const size_t n = o.frames.size();
        std::vector<double> ticks;
        std::vector<float> values;
        for (size_t k = 0; k < n; ++k) {
            ticks.push_back(o.frames[k].tick);
            for (size_t j = 0; j < n; ++j) values.push_back(j == k ? 1.0f : 0.0f);
        }
        // The weights are scalars: n of them a key.
        add_channel(ticks, values, static_cast<int>(n), mesh_node_[o.transform], "weights", 1);
    }
    if (!anim.channels.empty()) model_.animations.push_back(anim);
}

void Converter::run() {
    model_.asset.version = "2.0";
    model_.asset.generator = "aseconvert";
    nodes();
    meshes();
    cameras();
    lights();
    animation();
}

std::string Converter::document(const std::string& uri, bool pretty) const {
    // tinygltf writes the model, which has no buffer of its own: the one
    // buffer is ours, named here with its length.
    std::ostringstream text;
    tinygltf::TinyGLTF gltf;
    // The images are written already: tinygltf is to name them, not encode them again.
    gltf.SetImageWriter(nullptr, nullptr);
    gltf.WriteGltfSceneToStream(&model_, text, false, false);
    nlohmann::json doc = nlohmann::json::parse(text.str());
    nlohmann::json buffer = {{"byteLength", writer_.bytes()}};
    if (!uri.empty()) buffer["uri"] = uri;
    doc["buffers"] = nlohmann::json::array({buffer});
    return doc.dump(pretty ? 2 : -1);
}

// Closes f; false, with errno set, when anything written to it failed.
bool close_written(std::FILE* f, bool written) {
    const int saved = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written) errno = saved ? saved : EIO;
    return written && closed;
}

void put_u32(std::FILE* f, uint32_t v, bool& ok) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    ok = ok && std::fwrite(b, 1, 4, f) == 4;
}

// A .glb: its header, the JSON chunk (padded with spaces), the binary chunk.
// Why not, or "".
std::string write_glb(const std::string& path, std::string json, const Writer& buffer) {
    while (json.size() % 4 != 0) json.push_back(' ');
    const std::string too_large = buffer_size_problem(json.size(), buffer.bytes(), true);
    if (!too_large.empty()) return too_large;
    const uint64_t total = 12 + 8 + json.size() + 8 + buffer.bytes();
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return std::strerror(errno ? errno : EACCES);
    bool ok = std::fwrite("glTF", 1, 4, f) == 4;
    put_u32(f, 2, ok);
    put_u32(f, static_cast<uint32_t>(total), ok);
    put_u32(f, static_cast<uint32_t>(json.size()), ok);
    ok = ok && std::fwrite("JSON", 1, 4, f) == 4;
    ok = ok && std::fwrite(json.data(), 1, json.size(), f) == json.size();
    put_u32(f, static_cast<uint32_t>(buffer.bytes()), ok);
    ok = ok && std::fwrite("BIN", 1, 4, f) == 4;  // with its terminating zero, as the chunk type has it
    ok = ok && buffer.write(f);
    return close_written(f, ok) ? "" : std::strerror(errno ? errno : EIO);
}

// Text to a file; why not, or "".
std::string write_text(const std::string& path, const std::string& text) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return std::strerror(errno ? errno : EACCES);
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return close_written(f, ok) ? "" : std::strerror(errno ? errno : EIO);
}

std::string write_buffer(const std::string& path, const Writer& buffer) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return std::strerror(errno ? errno : EACCES);
    return close_written(f, buffer.write(f)) ? "" : std::strerror(errno ? errno : EIO);
}

}  // namespace

std::string buffer_size_problem(uint64_t json_bytes, uint64_t buffer_bytes, bool binary) {
    if (binary) {
        // The header, the JSON chunk padded to 4 bytes, the binary chunk's header.
        const uint64_t total = 12 + 8 + (json_bytes + 3) / 4 * 4 + 8 + buffer_bytes;
        return total > UINT32_MAX ? "too large for a .glb (4 GiB at most)" : "";
    }
    return buffer_bytes > UINT32_MAX ? "its buffer passes 4 GiB, which glTF readers address in 32 bits" : "";
}

Conversion convert_file(const std::string& in, const std::string& out, unsigned threads,
                        const std::vector<std::string>& textures, const ConvertChoices& choices) {
    Conversion result;
    const std::string why = cannot_open(in);
    if (!why.empty()) {
        result.status = 2;
        result.error = "cannot open " + in + ": " + why;
        return result;
    }
    const std::string ext = extension_of(out);
    if (ext != "glb" && ext != "gltf") {
        result.status = 2;
        result.error = "cannot write " + out + ": the name must end in .glb or .gltf";
        return result;
    }
    const Scene scene = read_scene(in.c_str());
    if (!scene.opened) {
        result.status = 2;
        result.error = "cannot open " + in;
        return result;
    }
    const std::string not_ase = not_ase_reason(scene);
    if (!not_ase.empty()) {
        result.status = 2;
        result.error = in + ": " + not_ase;
        return result;
    }
    // The reader's warnings first: a file cut short says so, converted or not.
    for (const std::string& w : scene.warnings) result.warnings.push_back(w);
    long long faces = 0, hull_faces = 0;
    for (const SceneObject& o : scene.objects)
        (converts_mesh(o, choices) ? faces : hull_faces) += static_cast<long long>(o.faces.size());
    if (faces == 0) {
        result.status = 1;
        result.error = in + ": nothing to convert: " +
                       (scene.objects.empty() ? std::string("no object")
                        : hull_faces > 0     ? std::string("only collision hulls have faces (--collision writes them)")
                                             : std::string("no object has a face"));
        return result;
    }

    const std::string too_large = mesh_size_problem(scene);
    if (!too_large.empty()) {
        result.status = 2;
        result.error = in + ": too large to convert: " + too_large;
        return result;
    }

    const bool binary = ext == "glb";
    const std::string stem = out.substr(0, out.size() - ext.size() - 1);
    if (threads == 0) threads = parse_threads();
    Converter converter(in, scene, result, binary ? std::string() : stem, threads, textures, choices);
    converter.run();
    std::string written = out, failed;
    if (binary) {
        failed = write_glb(out, converter.document("", false), converter.buffer());
    } else {
        // The buffer beside the .gltf, named relative to it.
        const std::string bin = stem + ".bin";
        // Nothing written when the buffer cannot be.
        failed = buffer_size_problem(0, converter.buffer().bytes(), false);
        if (failed.empty()) failed = write_text(out, converter.document(file_name(bin), true) + "\n");
        if (failed.empty()) {
            written = bin;
            failed = write_buffer(bin, converter.buffer());
        }
    }
    if (!failed.empty()) {
        result.status = 2;
        result.error = "cannot write " + written + ": " + failed;
    }
    return result;
}

namespace {

// One file, however its path is written: absolute, "." and ".." gone, links
// followed as far as the path exists.
std::string same_file(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    if (ec) p = fs::absolute(fs::path(path), ec).lexically_normal();
    return p.generic_string();
}

// The stem of the .gltf whose image `path` would be (STEM_N.png or
// STEM_N.jpg, N a number), or "" when it is no such name.
std::string image_stem(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (path.compare(dot, 4, ".png") != 0 && path.compare(dot, 4, ".jpg") != 0) ||
        dot + 4 != path.size())
        return "";
    size_t digits = dot;
    while (digits > 0 && path[digits - 1] >= '0' && path[digits - 1] <= '9') --digits;
    if (digits == dot || digits == 0 || path[digits - 1] != '_') return "";
    return path.substr(0, digits - 1);
}

}  // namespace

std::string find_clash(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
    // Every file an output writes, by the input it is from: the output, and a
    // .gltf's buffer beside it. Its images share its stem, so two of them
    // clash only where their .gltf files do.
    std::map<std::string, std::pair<size_t, std::string>> written;  // file: input, the path as named
    std::map<std::string, size_t> gltf_stems;  // a .gltf's path without its extension: its input
    for (size_t i = 0; i < outputs.size(); ++i) {
        std::vector<std::string> files = {outputs[i]};
        if (extension_of(outputs[i]) == "gltf") {
            const std::string stem = outputs[i].substr(0, outputs[i].size() - 5);
            files.push_back(stem + ".bin");
            gltf_stems.emplace(same_file(stem), i);
        }
        for (const std::string& f : files) {
            const auto at = written.emplace(same_file(f), std::make_pair(i, f));
            if (!at.second)
                return inputs[at.first->second.first] + " and " + inputs[i] + " would both be written to " + f;
        }
    }
    for (size_t k = 0; k < inputs.size(); ++k) {
        const std::string in = same_file(inputs[k]);
        const auto at = written.find(in);
        if (at != written.end())
            return inputs[at->second.first] + " would be written over the input " + inputs[k];
        const auto image_of = gltf_stems.find(image_stem(in));
        if (image_of != gltf_stems.end())
            return inputs[image_of->second] + " would have an image written over the input " + inputs[k];
    }
    return "";
}

BatchPlan plan_batch(const std::string& dir, const std::vector<std::string>& inputs, const std::string& format) {
    BatchPlan plan;
    for (const std::string& name : mirrored_names(inputs)) {
        const size_t slash = name.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
        plan.outputs.push_back(join_path(dir, folder + file_stem(name) + "." + format));
    }
    plan.clash = find_clash(inputs, plan.outputs);
    return plan;
}
