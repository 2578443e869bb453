// Writes a benchmark model: a textured torus grid in the shape modelling
// tools export (indexed vertex and texture records, face lines with edge
// flags, smoothing group and material id, one texture face per face).
//
//     make_torus OUT.ase RING TUBE      2*RING*TUBE faces, (RING+1)*(TUBE+1) vertices
//
// scripts/bench.sh makes torus-100k (250 200), torus-1m (1000 500) and
// torus-10m (2500 2000, about 2.2 GB) with it when they are missing. The bytes
// are the same on every run, so a figure taken on one is comparable with a
// figure taken on another. The files are generated, never committed.
//
// The torus turns around the file's Y axis, which the reader makes the view
// axis, so the viewer looks through its hole. Its triangles are
// counter-clockwise seen from outside, so back-face culling leaves a closed,
// lit surface. The grid repeats its seam vertices so that every vertex has its
// own texture coordinate: the viewer takes a face's texture corners by its
// vertex keys.
//
// Compiled rather than scripted: the 10M-face model is written in seconds,
// streamed through one buffer, whatever its size.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const double kMajor = 3.0;  // ring radius
const double kMinor = 1.2;  // tube radius: the whole fits within radius 4.2

const char kHeader[] =
    "*3DSMAX_ASCIIEXPORT\t200\n"
    "*COMMENT \"AsciiExport Version  2.00 - generated benchmark model\"\n"
    "*SCENE {\n"
    "\t*SCENE_FILENAME \"torus.max\"\n"
    "\t*SCENE_FIRSTFRAME 0\n"
    "\t*SCENE_LASTFRAME 100\n"
    "\t*SCENE_FRAMESPEED 30\n"
    "\t*SCENE_TICKSPERFRAME 160\n"
    "\t*SCENE_BACKGROUND_STATIC 0.0000\t0.0000\t0.0000\n"
    "\t*SCENE_AMBIENT_STATIC 0.0000\t0.0000\t0.0000\n"
    "}\n"
    "*MATERIAL_LIST {\n"
    "\t*MATERIAL_COUNT 1\n"
    "\t*MATERIAL 0 {\n"
    "\t\t*MATERIAL_NAME \"Stone\"\n"
    "\t\t*MATERIAL_CLASS \"Standard\"\n"
    "\t\t*MATERIAL_AMBIENT 0.5882\t0.5882\t0.5882\n"
    "\t\t*MATERIAL_DIFFUSE 0.5882\t0.5882\t0.5882\n"
    "\t\t*MATERIAL_SPECULAR 0.9000\t0.9000\t0.9000\n"
    "\t\t*MATERIAL_SHINE 0.1000\n"
    "\t\t*MATERIAL_SHINESTRENGTH 0.0000\n"
    "\t\t*MATERIAL_TRANSPARENCY 0.0000\n"
    "\t\t*MATERIAL_WIRESIZE 1.0000\n"
    "\t\t*MATERIAL_SHADING Blinn\n"
    "\t\t*MAP_DIFFUSE {\n"
    "\t\t\t*MAP_NAME \"Map #1\"\n"
    "\t\t\t*MAP_CLASS \"Bitmap\"\n"
    "\t\t\t*MAP_SUBNO 1\n"
    "\t\t\t*MAP_AMOUNT 1.0000\n"
    "\t\t\t*BITMAP \"stone.bmp\"\n"
    "\t\t\t*MAP_TYPE Screen\n"
    "\t\t\t*UVW_U_OFFSET 0.0000\n"
    "\t\t\t*UVW_V_OFFSET 0.0000\n"
    "\t\t\t*UVW_U_TILING 1.0000\n"
    "\t\t\t*UVW_V_TILING 1.0000\n"
    "\t\t\t*UVW_ANGLE 0.0000\n"
    "\t\t\t*BITMAP_FILTER Pyramidal\n"
    "\t\t}\n"
    "\t}\n"
    "}\n"
    "*GEOMOBJECT {\n"
    "\t*NODE_NAME \"Torus01\"\n"
    "\t*NODE_TM {\n"
    "\t\t*NODE_NAME \"Torus01\"\n"
    "\t\t*INHERIT_POS 0 0 0\n"
    "\t\t*INHERIT_ROT 0 0 0\n"
    "\t\t*INHERIT_SCL 0 0 0\n"
    "\t\t*TM_ROW0 1.0000\t0.0000\t0.0000\n"
    "\t\t*TM_ROW1 0.0000\t1.0000\t0.0000\n"
    "\t\t*TM_ROW2 0.0000\t0.0000\t1.0000\n"
    "\t\t*TM_ROW3 0.0000\t0.0000\t0.0000\n"
    "\t\t*TM_POS 0.0000\t0.0000\t0.0000\n"
    "\t\t*TM_ROTAXIS 0.0000\t0.0000\t0.0000\n"
    "\t\t*TM_ROTANGLE 0.0000\n"
    "\t\t*TM_SCALE 1.0000\t1.0000\t1.0000\n"
    "\t\t*TM_SCALEAXIS 0.0000\t0.0000\t0.0000\n"
    "\t\t*TM_SCALEAXISANG 0.0000\n"
    "\t}\n"
    "\t*MESH {\n"
    "\t\t*TIMEVALUE 0\n";

const char kFooter[] =
    "\t}\n"
    "\t*PROP_MOTIONBLUR 0\n"
    "\t*PROP_CASTSHADOW 1\n"
    "\t*PROP_RECVSHADOW 1\n"
    "\t*MATERIAL_REF 0\n"
    "}\n";

// Output through one buffer, written out whenever it holds a few megabytes.
class Out {
public:
    explicit Out(std::FILE* f) : f_(f) { buf_.reserve(kFlush + 4096); }
    bool close() {
        flush();
        return std::fclose(f_) == 0 && ok_;
    }
    void text(const char* s) { buf_ += s; }
    void text(const char* s, size_t n) { buf_.append(s, n); }
    // An integer as printf's %Nd writes it.
    void integer(long long v, int width = 0) {
        char digits[24];
        int n = 0;
        const bool negative = v < 0;
        unsigned long long u =
            negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        if (negative) digits[n++] = '-';
        for (int pad = width - n; pad > 0; --pad) buf_ += ' ';
        while (n) buf_ += digits[--n];
    }
    // Four decimals like the exporter; never "-0.0000", which it does not write.
    void f4(double x) {
        char s[32];
        const int n = std::snprintf(s, sizeof s, "%.4f", x);
        if (std::strcmp(s, "-0.0000") == 0) {
            buf_ += "0.0000";
        } else {
            buf_.append(s, static_cast<size_t>(n));
        }
    }
    void line_done() {
        if (buf_.size() >= kFlush) flush();
    }

private:
    static constexpr size_t kFlush = size_t(8) << 20;
    void flush() {
        if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) ok_ = false;
        buf_.clear();
    }
    std::FILE* f_;
    std::string buf_;
    bool ok_ = true;
};

// Each grid cell (i, j) is walked tube-first, which is counter-clockwise from
// outside: (i, j), (i, j+1), (i+1, j+1), then (i, j), (i+1, j+1), (i+1, j).
template <class Face>
void each_face(long long ring, long long tube, Face face) {
    long long n = 0;
    auto key = [tube](long long i, long long j) { return i * (tube + 1) + j; };
    for (long long i = 0; i < ring; ++i)
        for (long long j = 0; j < tube; ++j) {
            const long long a = key(i, j), b = key(i, j + 1), c = key(i + 1, j + 1), d = key(i + 1, j);
            face(n++, a, b, c);
            face(n++, a, c, d);
        }
}

void write_model(Out& out, long long ring, long long tube) {
    const double pi = 3.141592653589793;
    const long long vertices = (ring + 1) * (tube + 1), faces = 2 * ring * tube;
    out.text(kHeader);
    out.text("\t\t*MESH_NUMVERTEX ");
    out.integer(vertices);
    out.text("\n\t\t*MESH_NUMFACES ");
    out.integer(faces);
    out.text("\n\t\t*MESH_VERTEX_LIST {\n");
    for (long long i = 0; i <= ring; ++i) {
        // As written: 2*pi*i/ring, left to right, in doubles.
        const double theta = 2.0 * pi * static_cast<double>(i) / static_cast<double>(ring);
        for (long long j = 0; j <= tube; ++j) {
            const double phi = 2.0 * pi * static_cast<double>(j) / static_cast<double>(tube);
            const double d = kMajor + kMinor * std::cos(phi);
            out.text("\t\t\t*MESH_VERTEX ");
            out.integer(i * (tube + 1) + j, 5);
            out.text("\t");
            out.f4(d * std::cos(theta));
            out.text("\t");
            out.f4(kMinor * std::sin(phi));
            out.text("\t");
            out.f4(d * std::sin(theta));
            out.text("\n");
            out.line_done();
        }
    }
    out.text("\t\t}\n\t\t*MESH_FACE_LIST {\n");
    each_face(ring, tube, [&out](long long n, long long a, long long b, long long c) {
        out.text("\t\t\t*MESH_FACE ");
        out.integer(n, 6);
        out.text(":    A: ");
        out.integer(a, 6);
        out.text(" B: ");
        out.integer(b, 6);
        out.text(" C: ");
        out.integer(c, 6);
        out.text(" AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0\n");
        out.line_done();
    });
    out.text("\t\t}\n\t\t*MESH_NUMTVERTEX ");
    out.integer(vertices);
    out.text("\n\t\t*MESH_TVERTLIST {\n");
    for (long long i = 0; i <= ring; ++i)
        for (long long j = 0; j <= tube; ++j) {
            out.text("\t\t\t*MESH_TVERT ");
            out.integer(i * (tube + 1) + j, 5);
            out.text("\t");
            out.f4(static_cast<double>(i) / static_cast<double>(ring));
            out.text("\t");
            out.f4(static_cast<double>(j) / static_cast<double>(tube));
            out.text("\t0.0000\n");
            out.line_done();
        }
    out.text("\t\t}\n\t\t*MESH_NUMTVFACES ");
    out.integer(faces);
    out.text("\n\t\t*MESH_TFACELIST {\n");
    each_face(ring, tube, [&out](long long n, long long a, long long b, long long c) {
        out.text("\t\t\t*MESH_TFACE ");
        out.integer(n);
        out.text("\t");
        out.integer(a);
        out.text("\t");
        out.integer(b);
        out.text("\t");
        out.integer(c);
        out.text("\n");
        out.line_done();
    });
    out.text("\t\t}\n");
    out.text(kFooter);
}

}  // namespace

int main(int argc, char** argv) {
    const long long ring = argc == 4 ? std::atoll(argv[2]) : 0, tube = argc == 4 ? std::atoll(argv[3]) : 0;
    if (ring < 1 || tube < 1) {
        std::fprintf(stderr, "usage: make_torus OUT.ase RING TUBE (2*RING*TUBE faces)\n");
        return 2;
    }
    // Written under a temporary name so that an interrupted run leaves no
    // half model for the next run to take as present.
    const std::string path = argv[1], part = path + ".part";
    std::FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) {
        std::perror(part.c_str());
        return 1;
    }
    Out out(f);
    write_model(out, ring, tube);
    if (!out.close() || std::rename(part.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        std::remove(part.c_str());
        return 1;
    }
    std::printf("%s: %lld faces, %lld vertices\n", path.c_str(), 2 * ring * tube, (ring + 1) * (tube + 1));
    return 0;
}
