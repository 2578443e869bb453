// ASE to glTF 2.0. The meshes are the viewer's own per-corner arrays (normals
// by smoothing groups around positions, texture coordinates through the
// material's UVW transform, vertex colours), moved into each object's own
// frame; the nodes keep the hierarchy and the transforms at export; the
// tracks become one animation.
#include "convert.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <tiny_gltf.h>

#include "animation.h"
#include "aseScene.h"
#include "sceneMesh.h"
#include "textureLookup.h"

namespace {

const double kPi = 3.14159265358979323846;
// The viewer's window: a camera's field of view is across the width.
const double kCameraAspect = 800.0 / 600.0;

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string extension_of(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return lower(path.substr(dot + 1));
}

// Why a path cannot be read as a model, or "".
std::string cannot_read(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "is a directory";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (!std::ifstream(path)) return std::strerror(errno ? errno : EACCES);
    return "";
}

bool read_bytes(const std::string& path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// One buffer for the whole file, views and accessors appended to it.
class Writer {
public:
    explicit Writer(tinygltf::Model& model) : m_(model) { m_.buffers.emplace_back(); }

    int view(const void* data, size_t bytes, int target = 0) {
        std::vector<unsigned char>& b = m_.buffers[0].data;
        while (b.size() % 4 != 0) b.push_back(0);
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = b.size();
        v.byteLength = bytes;
        v.target = target;
        const unsigned char* p = static_cast<const unsigned char*>(data);
        b.insert(b.end(), p, p + bytes);
        m_.bufferViews.push_back(v);
        return static_cast<int>(m_.bufferViews.size()) - 1;
    }

    // Floats, `width` a vertex (1 scalar, 2, 3 or 4 a vector), with their
    // bounds where glTF asks for them.
    int floats(const std::vector<float>& values, int width, bool bounds, int target = TINYGLTF_TARGET_ARRAY_BUFFER) {
        tinygltf::Accessor a;
        a.bufferView = view(values.data(), values.size() * sizeof(float), target);
        a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        a.count = values.size() / width;
        a.type = width == 1 ? TINYGLTF_TYPE_SCALAR
                 : width == 2 ? TINYGLTF_TYPE_VEC2
                 : width == 3 ? TINYGLTF_TYPE_VEC3
                              : TINYGLTF_TYPE_VEC4;
        if (bounds && a.count > 0) {
            a.minValues.assign(width, INFINITY);
            a.maxValues.assign(width, -INFINITY);
            for (size_t i = 0; i < values.size(); ++i) {
                a.minValues[i % width] = std::min<double>(a.minValues[i % width], values[i]);
                a.maxValues[i % width] = std::max<double>(a.maxValues[i % width], values[i]);
            }
        }
        m_.accessors.push_back(a);
        return static_cast<int>(m_.accessors.size()) - 1;
    }

private:
    tinygltf::Model& m_;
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

// The modelling tool's colours are as the screen shows them (sRGB); glTF's
// colour factors and vertex colours are linear.
float linear(float c) {
    c = std::min(1.0f, std::max(0.0f, c));
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

class Converter {
public:
    // `images_beside`: the stem of the files a .gltf's images are written to
    // (NAME_1.png, ...) beside it; empty for a .glb, which holds them.
    Converter(const std::string& in, const Scene& scene, Conversion& result, std::string images_beside)
        : in_(in), scene_(scene), result_(result), writer_(model_), images_beside_(std::move(images_beside)) {}

    void run();
    tinygltf::Model& model() { return model_; }

private:
    int material_for(const MeshSlot& slot, bool textured_slot);
    int texture_for(const std::string& bitmap);
    void meshes();
    void nodes();
    void cameras();
    void animation();

    const std::string& in_;
    const Scene& scene_;
    Conversion& result_;
    tinygltf::Model model_;
    Writer writer_;
    std::vector<int> node_of_xform_;
    std::map<std::string, int> textures_;  // by bitmap; -1: none loads
    std::map<std::pair<std::string, int>, int> materials_;
    std::string images_beside_;
};

int Converter::texture_for(const std::string& bitmap) {
    const auto known = textures_.find(bitmap);
    if (known != textures_.end()) return known->second;
    const TextureFiles search = find_texture_files(in_, "", bitmap);
    int texture = -1;
    for (const std::string& file : search.files) {
        std::vector<unsigned char> bytes;
        std::string mime;
        if (!image_for_gltf(file, bytes, mime)) continue;
        tinygltf::Image image;
        image.name = bitmap;
        if (images_beside_.empty()) {
            image.bufferView = writer_.view(bytes.data(), bytes.size());
            image.mimeType = mime;
        } else {
            const std::string file = images_beside_ + "_" + std::to_string(model_.images.size() + 1) +
                                     (mime == "image/png" ? ".png" : ".jpg");
            std::ofstream beside(file, std::ios::binary);
            beside.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!beside) {
                result_.warnings.push_back("cannot write " + file + "; the material keeps its colour");
                break;
            }
            const size_t slash = file.rfind('/');
            image.uri = file.substr(slash == std::string::npos ? 0 : slash + 1);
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
        texture = static_cast<int>(model_.textures.size()) - 1;
        break;
    }
    if (texture < 0) {
        result_.warnings.push_back(search.files.empty() ? texture_not_found(bitmap, search) + "; the material keeps its colour"
                                                        : "texture \"" + bitmap + "\": no file of it decodes; the material keeps its colour");
    }
    textures_[bitmap] = texture;
    return texture;
}

int Converter::material_for(const MeshSlot& slot, bool coloured) {
    const int texture = slot.bitmap.empty() ? -1 : texture_for(slot.bitmap);
    // One glTF material per slot kind: the same material, sub-material or
    // colour, textured or not, with or without vertex colours.
    std::string key = std::to_string(slot.material) + "/" + std::to_string(slot.submaterial) + "/" +
                      std::to_string(slot.object) + "/" + std::to_string(coloured);
    const auto known = materials_.find({key, texture});
    if (known != materials_.end()) return known->second;

    tinygltf::Material m;
    if (slot.material >= 0) {
        const SceneMaterial& base = scene_.materials[slot.material];
        m.name = slot.submaterial >= 0 ? base.submaterials[slot.submaterial].name : base.name;
    } else {
        m.name = "wireframe colour of " + scene_.objects[slot.object].name;
    }
    // A texture, or vertex colours, take the place of the diffuse colour, as in the viewer.
    const bool white = texture >= 0 || coloured;
    m.pbrMetallicRoughness.baseColorFactor = {white ? 1.0 : linear(slot.colour[0]), white ? 1.0 : linear(slot.colour[1]),
                                              white ? 1.0 : linear(slot.colour[2]), slot.opacity};
    m.pbrMetallicRoughness.metallicFactor = 0.0;
    m.pbrMetallicRoughness.roughnessFactor = 1.0;
    if (texture >= 0) m.pbrMetallicRoughness.baseColorTexture.index = texture;
    if (slot.opacity < 1.0f) m.alphaMode = "BLEND";
    model_.materials.push_back(m);
    const int index = static_cast<int>(model_.materials.size()) - 1;
    materials_[{key, texture}] = index;
    return index;
}

void Converter::meshes() {
    for (size_t i = 0; i < scene_.objects.size(); ++i) {
        const SceneObject& o = scene_.objects[i];
        if (o.faces.empty()) {
            result_.warnings.push_back("object \"" + o.name + "\" has no faces; written as a node without a mesh");
            continue;
        }
        const SceneMesh mesh = build_scene_mesh(scene_, static_cast<int>(i));
        const SceneXform& x = scene_.xforms[o.xform];
        // From the viewer's axes to the object's own frame: the file's axes,
        // then the inverse of its transform at export.
        const Mat4 tm = node_tm(x);
        const Mat4 to_local = affine_inverse(tm);
        tinygltf::Mesh gm;
        gm.name = o.name;
        for (const MeshSlot& slot : mesh.slots) {
            if (slot.count == 0) continue;
            std::vector<float> pos, nor, uv, col;
            pos.reserve(3 * slot.count);
            nor.reserve(3 * slot.count);
            for (size_t c = slot.first; c < slot.first + slot.count; ++c) {
                const float* p = &mesh.positions[3 * c];
                const float* n = &mesh.normals[3 * c];
                // Viewer (x, y, z) is file (x, -z, y).
                const SceneVec3 local = transform_point(to_local, SceneVec3{p[0], -p[2], p[1]});
                pos.insert(pos.end(), {local.x, local.y, local.z});
                // Normals go by the transposed transform, the inverse's inverse transpose.
                const double fn[3] = {n[0], -n[2], n[1]};
                double ln[3], len = 0;
                for (int r = 0; r < 3; ++r) {
                    ln[r] = tm.at(0, r) * fn[0] + tm.at(1, r) * fn[1] + tm.at(2, r) * fn[2];
                    len += ln[r] * ln[r];
                }
                len = std::sqrt(len);
                for (double& v : ln) v = len > 0 ? v / len : 0;
                if (!(len > 0)) ln[2] = 1;
                nor.insert(nor.end(), {float(ln[0]), float(ln[1]), float(ln[2])});
                // The mesh holds OpenGL's t (0 at the image's top row): glTF's v.
                uv.insert(uv.end(), {mesh.texcoords[2 * c], mesh.texcoords[2 * c + 1]});
                if (slot.vertex_colours) {
                    const float* rgba = &mesh.colours[4 * c];
                    const bool own = rgba[3] != 0.0f;
                    const bool textured = !slot.bitmap.empty();
                    for (int k = 0; k < 3; ++k)
                        col.push_back(linear(own ? rgba[k] : textured ? 1.0f : slot.colour[k]));
                }
            }
            tinygltf::Primitive prim;
            prim.mode = TINYGLTF_MODE_TRIANGLES;
            prim.attributes["POSITION"] = writer_.floats(pos, 3, true);
            prim.attributes["NORMAL"] = writer_.floats(nor, 3, false);
            const int material = material_for(slot, slot.vertex_colours);
            if (model_.materials[material].pbrMetallicRoughness.baseColorTexture.index >= 0)
                prim.attributes["TEXCOORD_0"] = writer_.floats(uv, 2, false);
            if (slot.vertex_colours) prim.attributes["COLOR_0"] = writer_.floats(col, 3, false);
            prim.material = material;
            gm.primitives.push_back(prim);
            result_.faces += static_cast<long long>(slot.count / 3);
        }
        model_.meshes.push_back(gm);
        model_.nodes[node_of_xform_[o.xform]].mesh = static_cast<int>(model_.meshes.size()) - 1;
        ++result_.objects;
    }
}

void Converter::nodes() {
    // The root turns the modelling tool's Z up into glTF's Y up: -90 degrees about X.
    tinygltf::Node root;
    root.name = "Z up to Y up";
    root.rotation = {-std::sqrt(0.5), 0.0, 0.0, std::sqrt(0.5)};
    model_.nodes.push_back(root);
    const size_t n = scene_.xforms.size();
    node_of_xform_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const SceneXform& x = scene_.xforms[i];
        tinygltf::Node node;
        // Never empty: tinygltf writes a node with nothing in it as null.
        node.name = x.name.empty() ? "node " + std::to_string(i + 1) : x.name;
        // Its transform in its parent's frame at export.
        const Mat4 tm = node_tm(x);
        const Mat4 local = x.parent_index >= 0 ? affine_inverse(node_tm(scene_.xforms[x.parent_index])) * tm : tm;
        SceneVec3 t, s;
        Quat r;
        decompose(local, t, r, s);
        if (t.x != 0 || t.y != 0 || t.z != 0) node.translation = {t.x, t.y, t.z};
        if (r.w != 1) node.rotation = quat_values(r);
        if (s.x != 1 || s.y != 1 || s.z != 1) node.scale = {s.x, s.y, s.z};
        model_.nodes.push_back(node);
        node_of_xform_[i] = static_cast<int>(model_.nodes.size()) - 1;
    }
    for (size_t i = 0; i < n; ++i) {
        const int parent = scene_.xforms[i].parent_index;
        model_.nodes[parent >= 0 ? node_of_xform_[parent] : 0].children.push_back(node_of_xform_[i]);
    }
    tinygltf::Scene s;
    s.nodes = {0};
    model_.scenes.push_back(s);
    model_.defaultScene = 0;
}

void Converter::cameras() {
    for (const SceneNode& node : scene_.nodes) {
        if (node.kind != SceneNode::camera || node.xform < 0) continue;
        tinygltf::Camera c;
        c.name = node.name;
        c.type = "perspective";
        double fov = node.settings.fov;
        if (!(fov > 0.01 && fov < 3.1)) fov = kPi / 4;
        c.perspective.yfov = 2 * std::atan(std::tan(fov / 2) / kCameraAspect);
        c.perspective.aspectRatio = kCameraAspect;
        c.perspective.znear = node.settings.near_clip > 0 ? node.settings.near_clip : 0.1;
        if (node.settings.far_clip > c.perspective.znear) c.perspective.zfar = node.settings.far_clip;
        model_.cameras.push_back(c);
        // The modelling tool's camera looks down its -Z with its Y up, as glTF's does.
        model_.nodes[node_of_xform_[node.xform]].camera = static_cast<int>(model_.cameras.size()) - 1;
    }
}

void Converter::animation() {
    const SceneTiming& timing = scene_.timing;
    const double seconds_per_tick = 1.0 / (timing.ticks_per_frame * timing.frame_speed);
    tinygltf::Animation anim;
    anim.name = "Take 001";
    bool scale_frames = false;
    for (size_t i = 0; i < scene_.xforms.size(); ++i) {
        for (const SceneTrack& track : scene_.xforms[i].tracks) {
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
                    if (track.channel == SceneTrack::scale && k.v[6] != 0) scale_frames = true;
                }
            }
            std::vector<float> times;
            for (double t : ticks) times.push_back(static_cast<float>(t * seconds_per_tick));
            // Times that round to one float would make the sampler invalid.
            bool increasing = true;
            for (size_t k = 1; k < times.size(); ++k) increasing = increasing && times[k] > times[k - 1];
            if (times.empty() || !increasing) continue;
            tinygltf::AnimationSampler sampler;
            sampler.input = writer_.floats(times, 1, true, 0);
            sampler.output = writer_.floats(values, width, false, 0);
            sampler.interpolation = "LINEAR";
            anim.samplers.push_back(sampler);
            tinygltf::AnimationChannel channel;
            channel.sampler = static_cast<int>(anim.samplers.size()) - 1;
            channel.target_node = node_of_xform_[i];
            channel.target_path = track.channel == SceneTrack::position   ? "translation"
                                  : track.channel == SceneTrack::rotation ? "rotation"
                                                                          : "scale";
            anim.channels.push_back(channel);
        }
    }
    if (scale_frames)
        result_.warnings.push_back("a scale track turns the frame it scales in; glTF scales along the node's axes only");
    if (!anim.channels.empty()) model_.animations.push_back(anim);
}

void Converter::run() {
    model_.asset.version = "2.0";
    model_.asset.generator = "aseconvert";
    nodes();
    meshes();
    cameras();
    animation();
}

}  // namespace

Conversion convert_file(const std::string& in, const std::string& out) {
    Conversion result;
    const std::string why = cannot_read(in);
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
    long long faces = 0;
    for (const SceneObject& o : scene.objects) faces += static_cast<long long>(o.faces.size());
    if (faces == 0) {
        result.status = 1;
        result.error = in + ": nothing to convert: " +
                       (scene.objects.empty() ? std::string("no object") : std::string("no object has a face"));
        return result;
    }
    for (const std::string& w : scene.warnings) result.warnings.push_back(w);

    const bool binary = ext == "glb";
    Converter converter(in, scene, result, binary ? std::string() : out.substr(0, out.size() - 5));
    converter.run();
    tinygltf::Model& model = converter.model();
    if (!binary) {
        const size_t slash = out.rfind('/');
        const std::string base = out.substr(slash == std::string::npos ? 0 : slash + 1);
        model.buffers[0].uri = base.substr(0, base.size() - 5) + ".bin";
    }
    // tinygltf does not say when a file could not be made: try first.
    {
        errno = 0;
        std::ofstream probe(out, std::ios::binary | std::ios::trunc);
        if (!probe) {
            result.status = 2;
            result.error = "cannot write " + out + ": " + std::strerror(errno ? errno : EACCES);
            return result;
        }
    }
    tinygltf::TinyGLTF gltf;
    // The images are written already: tinygltf is to name them, not encode them again.
    gltf.SetImageWriter(nullptr, nullptr);
    struct stat st;
    if (!gltf.WriteGltfSceneToFile(&model, out, false, binary, !binary, binary) || stat(out.c_str(), &st) != 0 ||
        st.st_size == 0) {
        result.status = 2;
        result.error = "cannot write " + out + ": " + std::strerror(errno ? errno : EIO);
    }
    return result;
}
