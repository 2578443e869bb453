// ASE to glTF 2.0. The meshes are the viewer's own per-corner arrays (normals
// by smoothing groups around positions, texture coordinates through the
// material's UVW transform, vertex colours), moved into each object's own
// frame; the nodes keep the hierarchy and the transforms at export; the
// tracks become one animation.
#include "convert.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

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

// The modelling tool's colours are as the screen shows them (sRGB); glTF's
// colour factors and vertex colours are linear.
float linear(float c) {
    c = std::min(1.0f, std::max(0.0f, c));
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Runs fn(0), fn(1), ... fn(n - 1) on up to `threads` threads, each taking
// the next one that no thread has taken.
template <class F>
void parallel_for(size_t n, unsigned threads, F fn) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < n;) fn(i);
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < std::min<size_t>(threads, n); ++t) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();
}

// One primitive's vertices, in the object's own frame.
struct Vertices {
    std::vector<float> positions, normals, texcoords, colours;
    size_t count() const { return positions.size() / 3; }
};

// A vertex made by the welding, chained to the one made before at its
// position: a corner looks only at the few made at its own.
struct Welded {
    uint32_t key[8];  // bits of the viewer's normal, the texture coordinate, the colour as the file gives it
    int slot;
    int position;     // its position's id
    int next;         // the one made before at the same position; -1: none
    uint32_t index;   // in its slot's vertices
    bool alike(const Welded& w) const {
        bool same = slot == w.slot;
        for (int k = 0; k < 8; ++k) same = same && key[k] == w.key[k];
        return same;
    }
};

// The vertices welded from one range of an object's faces.
struct Part {
    size_t first_face = 0, end_face = 0;
    std::vector<Vertices> slots;
    std::vector<Welded> welded;
    std::vector<int> last;  // per position, the last vertex made at it; -1: none
};

// What is built of one object: its faces by the slot they are drawn with
// (the slots in the order of their first face, as the viewer's mesh builder
// makes them), the viewer's normals, and each slot's primitive.
struct ObjectMesh {
    std::vector<MeshSlot> slots;         // count: its corners, three a face
    std::vector<const SceneMaterial*> slot_material;  // null: the wireframe colour
    std::vector<int> material;           // per slot, in the model's materials
    std::vector<bool> with_texcoords;    // per slot: its texture coordinates are written (its texture loads)
    std::vector<int> face_slot;          // per face, an index into slots
    std::vector<uint32_t> first_corner;  // per face, the place of its first corner in its slot's indices
    std::vector<SceneVec3> normals;      // per corner, as the viewer draws it
    std::vector<int> position;           // per vertex, position_ids
    std::vector<std::vector<uint32_t>> indices;  // per slot
    std::vector<Part> parts;
};

// A large object is welded in two halves of its faces, side by side, then
// the second half's vertices that the first has too are dropped. The halves
// go by the object's size alone, so that the file is the same whatever the
// number of cores.
const size_t kFacesToSplit = size_t(1) << 16;

void find_slots(const Scene& scene, int object, ObjectMesh& out) {
    const SceneObject& o = scene.objects[object];
    out.face_slot.resize(o.faces.size());
    out.first_corner.resize(o.faces.size());
    std::vector<int> by_submaterial;  // 0 for a material without sub-materials
    if (o.material_ref >= 0 && o.material_ref < static_cast<int>(scene.materials.size()))
        by_submaterial.assign(std::max<size_t>(1, scene.materials[o.material_ref].submaterials.size()), -1);
    int own = -1;  // without a material: the object's wireframe colour
    for (size_t f = 0; f < o.faces.size(); ++f) {
        int sub = -1;
        const SceneMaterial* m = face_material(scene, o, o.faces[f], &sub);
        int& slot = m ? by_submaterial[sub < 0 ? 0 : sub] : own;
        if (slot < 0) {
            MeshSlot s;
            if (m) {
                s.material = o.material_ref;
                s.submaterial = sub;
                std::copy(m->diffuse, m->diffuse + 3, s.colour);
                s.bitmap = m->bitmap;
                const float opacity = 1.0f - m->transparency;
                s.opacity = opacity < 0.0f ? 0.0f : opacity < 1.0f ? opacity : 1.0f;
            } else {
                s.object = object;
                std::copy(o.wireframe, o.wireframe + 3, s.colour);
            }
            slot = static_cast<int>(out.slots.size());
            out.slots.push_back(s);
            out.slot_material.push_back(m);
        }
        out.face_slot[f] = slot;
        out.first_corner[f] = static_cast<uint32_t>(out.slots[slot].count);
        out.slots[slot].count += 3;
        if (f < o.cfaces.size()) out.slots[slot].vertex_colours = true;
    }
}

uint32_t bits_of(float f) {
    f += 0.0f;  // -0 becomes 0
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float float_of(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// One range of the object's faces, their corners as the viewer draws them,
// each slot a primitive in which the corners at one position alike in all
// that is written of them (normal, texture coordinate where the texture
// loads, colour) are one vertex: a smooth mesh has about one vertex a
// position instead of six corners, and a vertex the exporter split at a
// texture seam is one again where the texture is not written. Alike by
// value: -0 is 0.
void weld_part(const Scene& scene, int object, ObjectMesh& mesh, Part& part) {
    const SceneObject& o = scene.objects[object];
    // From the viewer's axes to the object's own frame: the file's axes,
    // then the inverse of its transform at export.
    const Mat4 tm = node_tm(scene.xforms[o.xform]);
    const Mat4 to_local = affine_inverse(tm);
    part.slots.assign(mesh.slots.size(), Vertices());
    part.last.assign(o.vertices.size(), -1);
    // Room for about a vertex every two faces, as a smooth mesh has, seams
    // and all: the arrays seldom grow, copying and touching new memory.
    std::vector<size_t> faces(mesh.slots.size());
    for (size_t f = part.first_face; f < part.end_face; ++f) ++faces[mesh.face_slot[f]];
    size_t room = 0;
    for (size_t s = 0; s < mesh.slots.size(); ++s) {
        const size_t n = faces[s] / 2 + faces[s] / 8 + 3;
        room += n;
        Vertices& v = part.slots[s];
        v.positions.reserve(3 * n);
        v.normals.reserve(3 * n);
        if (mesh.with_texcoords[s]) v.texcoords.reserve(2 * n);
        if (mesh.slots[s].vertex_colours) v.colours.reserve(3 * n);
    }
    part.welded.reserve(room);
    for (size_t f = part.first_face; f < part.end_face; ++f) {
        const SceneFace& face = o.faces[f];
        const int s = mesh.face_slot[f];
        const MeshSlot& slot = mesh.slots[s];
        const SceneMaterial* m = mesh.slot_material[s];
        const bool with_texcoords = mesh.with_texcoords[s];
        const bool mapped = with_texcoords && f < o.tfaces.size();
        const bool coloured = f < o.cfaces.size();
        Vertices& vertices = part.slots[s];
        uint32_t* indices = &mesh.indices[s][mesh.first_corner[f]];
        for (int k = 0; k < 3; ++k) {
            Welded w;
            const SceneVec3& n = mesh.normals[3 * f + k];
            SceneVec2 uv{0.0f, 0.0f};
            if (mapped) {
                uv = o.tvertices[o.tfaces[f][k]];
                if (m) uv = map_uv(*m, uv);
            }
            SceneVec3 colour{0.0f, 0.0f, 0.0f};
            if (slot.vertex_colours) {
                // A corner without a colour of its own shows the texture, or the diffuse colour.
                colour = coloured              ? o.cvertices[o.cfaces[f][k]]
                         : slot.bitmap.empty() ? SceneVec3{slot.colour[0], slot.colour[1], slot.colour[2]}
                                               : SceneVec3{1.0f, 1.0f, 1.0f};
            }
            // The mesh holds OpenGL's t (0 at the image's top row): glTF's v.
            const float key[8] = {n.x, n.y, n.z, uv.u, 1.0f - uv.v, colour.x, colour.y, colour.z};
            for (int c = 0; c < 8; ++c) w.key[c] = bits_of(key[c]);
            w.slot = s;
            const int v = face.v[k];
            const int at = mesh.position[v];
            int found = part.last[at];
            while (found >= 0 && !part.welded[found].alike(w)) found = part.welded[found].next;
            if (found >= 0) {
                indices[k] = part.welded[found].index;
                continue;
            }
            w.position = at;
            w.next = part.last[at];
            w.index = static_cast<uint32_t>(vertices.count());
            part.last[at] = static_cast<int>(part.welded.size());
            part.welded.push_back(w);
            indices[k] = w.index;

            // Viewer (x, y, z) is file (x, -z, y).
            const SceneVec3& p = o.vertices[v];
            const SceneVec3 local = transform_point(to_local, SceneVec3{p.x, -p.z, p.y});
            vertices.positions.push_back(local.x);
            vertices.positions.push_back(local.y);
            vertices.positions.push_back(local.z);
            // Normals go by the transposed transform, the inverse's inverse transpose.
            const double fn[3] = {n.x, -n.z, n.y};
            double ln[3], len = 0;
            for (int r = 0; r < 3; ++r) {
                ln[r] = tm.at(0, r) * fn[0] + tm.at(1, r) * fn[1] + tm.at(2, r) * fn[2];
                len += ln[r] * ln[r];
            }
            len = std::sqrt(len);
            for (double& c : ln) c = len > 0 ? c / len : 0;
            if (!(len > 0)) ln[2] = 1;
            for (double c : ln) vertices.normals.push_back(static_cast<float>(c));
            if (with_texcoords) {
                vertices.texcoords.push_back(float_of(w.key[3]));
                vertices.texcoords.push_back(float_of(w.key[4]));
            }
            if (slot.vertex_colours)
                for (int c = 5; c < 8; ++c) vertices.colours.push_back(linear(float_of(w.key[c])));
        }
    }
}

// The halves as one: each vertex of the second that the first has too
// becomes the first's; the others follow the first's, in their order.
void join_halves(ObjectMesh& mesh) {
    if (mesh.parts.size() < 2) return;
    Part& first = mesh.parts[0];
    Part& second = mesh.parts[1];
    std::vector<std::vector<uint32_t>> to(mesh.slots.size());
    for (size_t s = 0; s < mesh.slots.size(); ++s) to[s].resize(second.slots[s].count());
    std::vector<uint32_t> next(mesh.slots.size());
    for (size_t s = 0; s < mesh.slots.size(); ++s) next[s] = static_cast<uint32_t>(first.slots[s].count());
    for (size_t w = 0; w < second.welded.size(); ++w) {
        const Welded& v = second.welded[w];
        int found = first.last[v.position];
        while (found >= 0 && !first.welded[found].alike(v)) found = first.welded[found].next;
        if (found >= 0) {
            to[v.slot][v.index] = first.welded[found].index;
            continue;
        }
        to[v.slot][v.index] = next[v.slot]++;
        const Vertices& from = second.slots[v.slot];
        Vertices& into = first.slots[v.slot];
        auto copy = [&](std::vector<float>& dst, const std::vector<float>& src, size_t width) {
            dst.insert(dst.end(), src.begin() + v.index * width, src.begin() + (v.index + 1) * width);
        };
        copy(into.positions, from.positions, 3);
        copy(into.normals, from.normals, 3);
        if (!from.texcoords.empty()) copy(into.texcoords, from.texcoords, 2);
        if (!from.colours.empty()) copy(into.colours, from.colours, 3);
    }
    for (size_t f = second.first_face; f < second.end_face; ++f) {
        const int s = mesh.face_slot[f];
        uint32_t* indices = &mesh.indices[s][mesh.first_corner[f]];
        for (int k = 0; k < 3; ++k) indices[k] = to[s][indices[k]];
    }
    mesh.parts.resize(1);
}

class Converter {
public:
    // `images_beside`: the stem of the files a .gltf's images are written to
    // (NAME_1.png, ...) beside it; empty for a .glb, which holds them.
    // `threads`: how many build the meshes.
    Converter(const std::string& in, const Scene& scene, Conversion& result, std::string images_beside,
              unsigned threads)
        : in_(in), scene_(scene), result_(result), writer_(model_), images_beside_(std::move(images_beside)),
          threads_(std::max(1u, threads)) {}

    void run();
    // The file's JSON, naming the buffer: at `uri`, or (empty) the .glb's own.
    std::string document(const std::string& uri, bool pretty) const;
    const Writer& buffer() const { return writer_; }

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
    unsigned threads_;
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
            image.bufferView = writer_.view(std::move(bytes));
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
    const size_t n = scene_.objects.size();
    std::vector<ObjectMesh> built(n);
    std::vector<int> todo;  // the objects with faces
    for (size_t i = 0; i < n; ++i)
        if (!scene_.objects[i].faces.empty()) todo.push_back(static_cast<int>(i));

    // First each object's normals and positions, on the helper threads, and
    // meanwhile, on whichever takes it first, the slots and materials of all:
    // in the objects' order, as the warnings and materials have it.
    parallel_for(1 + 2 * todo.size(), threads_, [&](size_t task) {
        if (task == 0) {
            for (size_t i = 0; i < n; ++i) {
                const SceneObject& o = scene_.objects[i];
                if (o.faces.empty()) {
                    result_.warnings.push_back("object \"" + o.name + "\" has no faces; written as a node without a mesh");
                    continue;
                }
                find_slots(scene_, static_cast<int>(i), built[i]);
                for (const MeshSlot& slot : built[i].slots) {
                    const int material = material_for(slot, slot.vertex_colours);
                    built[i].material.push_back(material);
                    built[i].with_texcoords.push_back(model_.materials[material].pbrMetallicRoughness.baseColorTexture.index >= 0);
                }
            }
            return;
        }
        const int i = todo[(task - 1) / 2];
        if (task % 2 == 1)
            built[i].normals = corner_normals(scene_.objects[i]);
        else
            built[i].position = position_ids(scene_.objects[i]);
    });

    // Then the welding, a large object in two halves side by side.
    std::vector<std::pair<int, size_t>> parts;
    for (int i : todo) {
        ObjectMesh& mesh = built[i];
        const size_t faces = scene_.objects[i].faces.size();
        mesh.parts.resize(faces >= kFacesToSplit ? 2 : 1);
        for (size_t p = 0; p < mesh.parts.size(); ++p) {
            mesh.parts[p].first_face = faces * p / mesh.parts.size();
            mesh.parts[p].end_face = faces * (p + 1) / mesh.parts.size();
            parts.emplace_back(i, p);
        }
        mesh.indices.resize(mesh.slots.size());
        for (size_t s = 0; s < mesh.slots.size(); ++s) mesh.indices[s].resize(mesh.slots[s].count);
    }
    parallel_for(parts.size(), threads_, [&](size_t k) {
        ObjectMesh& mesh = built[parts[k].first];
        weld_part(scene_, parts[k].first, mesh, mesh.parts[parts[k].second]);
    });

    for (int i : todo) {
        const SceneObject& o = scene_.objects[i];
        ObjectMesh& mesh = built[i];
        join_halves(mesh);
        tinygltf::Mesh gm;
        gm.name = o.name;
        for (size_t s = 0; s < mesh.slots.size(); ++s) {
            const MeshSlot& slot = mesh.slots[s];
            Vertices& vertices = mesh.parts[0].slots[s];
            tinygltf::Primitive prim;
            prim.mode = TINYGLTF_MODE_TRIANGLES;
            prim.attributes["POSITION"] = writer_.floats(std::move(vertices.positions), 3, true);
            prim.attributes["NORMAL"] = writer_.floats(std::move(vertices.normals), 3, false);
            if (mesh.with_texcoords[s]) prim.attributes["TEXCOORD_0"] = writer_.floats(std::move(vertices.texcoords), 2, false);
            if (slot.vertex_colours) prim.attributes["COLOR_0"] = writer_.floats(std::move(vertices.colours), 3, false);
            prim.indices = writer_.indices(std::move(mesh.indices[s]));
            prim.material = mesh.material[s];
            gm.primitives.push_back(prim);
            result_.faces += static_cast<long long>(slot.count / 3);
        }
        model_.meshes.push_back(gm);
        model_.nodes[node_of_xform_[o.xform]].mesh = static_cast<int>(model_.meshes.size()) - 1;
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
            sampler.input = writer_.floats(std::move(times), 1, true, 0);
            sampler.output = writer_.floats(std::move(values), width, false, 0);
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
    const uint64_t total = 12 + 8 + json.size() + 8 + buffer.bytes();
    if (total > UINT32_MAX) return "too large for a .glb (4 GiB at most)";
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

Conversion convert_file(const std::string& in, const std::string& out, unsigned threads) {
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
    const std::string stem = out.substr(0, out.size() - ext.size() - 1);
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    Converter converter(in, scene, result, binary ? std::string() : stem, threads);
    converter.run();
    std::string written = out, failed;
    if (binary) {
        failed = write_glb(out, converter.document("", false), converter.buffer());
    } else {
        // The buffer beside the .gltf, named relative to it.
        const size_t slash = stem.rfind('/');
        const std::string bin = stem + ".bin";
        failed = write_text(out, converter.document(bin.substr(slash == std::string::npos ? 0 : slash + 1), true) + "\n");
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
