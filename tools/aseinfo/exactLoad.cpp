// aseinfo and the exact reader.
#include "exactLoad.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <utility>

#include "aseScene.h"

namespace {

// The counted blocks as the exact reader's report names them, in the order
// it reads them.
struct Block {
    const char* declared;  // the report's line of the declared count
    const char* added;     // the end of its "\tAdded N" line
    const char* list;
    const char* one;
    const char* many;
};
const Block kBlocks[] = {
    {"\tNombre de Vertices: ", " Vertices", "vertex list", "vertex", "vertices"},
    {"\tNombre de Faces: ", " Nb Faces", "face list", "face", "faces"},
    {"\tNombre de TVertices: ", " TVertices", "texture vertex list", "texture vertex", "texture vertices"},
    {"\tNombre de TFaces: ", " TFace", "texture face list", "texture face", "texture faces"},
};
const int kBlockCount = sizeof kBlocks / sizeof kBlocks[0];

bool starts_with(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// Passes the exact reader's report through untouched and keeps the lines
// that tell which block a count mismatch stopped in: the declared counts,
// the last "Added" line, and the error line.
class ReportWatch : public std::streambuf {
public:
    explicit ReportWatch(std::streambuf* out) : out_(out) {}

    long long declared[kBlockCount] = {0, 0, 0, 0};
    int last_block = -1;
    long long last_added = 0;
    bool stopped = false;

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        see(&ch, 1);
        return out_->sputc(ch);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        see(s, n);
        return out_->sputn(s, n);
    }
    int sync() override { return out_->pubsync(); }

private:
    // The lines looked for are short; a longer one (a name of megabytes) is not kept.
    static const size_t kLongest = 64;
    std::streambuf* out_;
    std::string line_;
    bool long_ = false;

    void see(const char* s, std::streamsize n) {
        const char* end = s + n;
        while (s < end) {
            const char* nl = static_cast<const char*>(std::memchr(s, '\n', end - s));
            const char* stop = nl ? nl : end;
            if (!long_ && line_.size() + (stop - s) <= kLongest)
                line_.append(s, stop);
            else
                long_ = true;
            if (!nl) return;
            if (!long_) take(line_);
            line_.clear();
            long_ = false;
            s = nl + 1;
        }
    }

    void take(const std::string& line) {
        if (line == "!!! Erreur dans le fichier") stopped = true;
        for (int b = 0; b < kBlockCount; ++b) {
            if (starts_with(line, kBlocks[b].declared)) {
                declared[b] = std::strtoll(line.c_str() + std::strlen(kBlocks[b].declared), nullptr, 10);
            } else if (starts_with(line, "\tAdded ")) {
                char* rest = nullptr;
                const long long n = std::strtoll(line.c_str() + 7, &rest, 10);
                if (std::strcmp(rest, kBlocks[b].added) == 0) {
                    last_block = b;
                    last_added = n;
                }
            }
        }
    }
};

ReportWatch* g_watch = nullptr;
std::streambuf* g_stdout = nullptr;
const char* g_path = nullptr;
MismatchTeller g_tell = nullptr;
SceneSource g_scene;

std::string count_of(long long n, const Block& b) { return std::to_string(n) + " " + (n == 1 ? b.one : b.many); }

// Runs at the exact reader's std::exit(1). The reader checks its counts
// inside its constructor and ends the process there, and its source is not
// aseinfo's to change; an exit handler armed for the load alone speaks
// after it, in the same stream (or through the teller, which --json gives
// to write the file's document), with the status left as it is. The found
// count of a vertex list is the scene reader's: the exact reader reads none
// of a list whose count is negative or larger than the file.
void tell_count_mismatch() {
    ReportWatch* watch = g_watch;
    if (watch == nullptr) return;
    g_watch = nullptr;
    std::cout.rdbuf(g_stdout);
    std::string why;
    if (watch->stopped && watch->last_block >= 0) {
        const int b = watch->last_block;
        long long found = watch->last_added;
        if (b == 0 || b == 2) {
            try {
                const Scene scene = g_scene ? g_scene() : read_scene(g_path);
                if (!scene.objects.empty())
                    found = static_cast<long long>(b == 0 ? scene.objects[0].vertices.size()
                                                          : scene.objects[0].tvertices.size());
            } catch (...) {
                // Out of memory: the reader's own count stands.
            }
        }
        why = std::string("the ") + kBlocks[b].list + " of object 1 declares " +
              count_of(watch->declared[b], kBlocks[b]) + " but holds " + std::to_string(found);
    }
    if (g_tell != nullptr) {
        // The reader stops only after a block's "Added" line; said in general all the same.
        g_tell(g_path, why.empty() ? "a block of the file does not hold the count it declares" : why);
    } else if (!why.empty()) {
        std::cout << "aseinfo: " << why << "\n" << std::flush;
    }
}

}  // namespace

ExactLoad InspectedModel::facts() {
    ExactLoad f;
    f.declared_vertices = num_vertex;
    f.declared_faces = num_faces;
    f.declared_tvertices = num_tvertex;
    f.vertices = next_vertex;
    f.faces = next_face;
    f.tvertices = next_tvertex;
    for (const auto& entry : faces) f.bad_corners += outside(entry.second.a, entry.second.b, entry.second.c, next_vertex);
    for (const auto& entry : tfaces)
        f.bad_tcorners += outside(entry.second.a, entry.second.b, entry.second.c, next_tvertex);
    f.material_ref = material_ref;
    for (int k = 0; k < next_vertex; ++k) {
        const Vertex v = get_vertex(k);
        f.box.add(Point3{v.x, v.y, v.z});
    }
    return f;
}

int InspectedModel::outside(int a, int b, int c, int count) {
    auto off = [count](int k) { return (k < 0 || k >= count) ? 1 : 0; };
    return off(a) + off(b) + off(c);
}

ExactLoad load_exactly(const char* path, MismatchTeller tell, SceneSource scene) {
    static bool registered = false;
    if (!registered) registered = std::atexit(tell_count_mismatch) == 0;
    std::cout.flush();
    // On the stack: a std::exit during the load leaves this frame in place.
    ReportWatch watch(std::cout.rdbuf());
    struct Armed {
        explicit Armed(ReportWatch* w) {
            g_stdout = std::cout.rdbuf(w);
            g_watch = w;
        }
        ~Armed() { disarm(); }
        static void disarm() {
            if (g_watch == nullptr) return;
            g_watch = nullptr;
            std::cout.rdbuf(g_stdout);
        }
    } armed(&watch);
    g_path = path;
    g_tell = tell;
    g_scene = std::move(scene);
    InspectedModel model(path);
    Armed::disarm();
    return model.facts();
}
