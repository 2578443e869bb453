// The reference ASE reader: fills the mesh by scanning the file's
// whitespace-separated tokens with std::ifstream and >>, one pass per question.
// Slow and plain on purpose: it is what the fast reader must agree with.
#include "streamAse.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A UTF-16 file (by its byte-order mark) is read as its Latin-1 text: written
// out to a temporary file, which the stream then opens. A character beyond
// Latin-1 becomes '?', a surrogate pair one '?'. Plain and separate from the
// fast reader's decoding on purpose.
std::string latin1_copy(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return "";
    std::ifstream in(path, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (raw.size() < 2) return "";
    const bool le = raw[0] == '\xFF' && raw[1] == '\xFE';
    const bool be = raw[0] == '\xFE' && raw[1] == '\xFF';
    if (!le && !be) return "";
    std::string text;
    for (size_t i = 2; i + 1 < raw.size(); i += 2) {
        const unsigned a = static_cast<unsigned char>(raw[i]), b = static_cast<unsigned char>(raw[i + 1]);
        const unsigned unit = le ? (b << 8) + a : (a << 8) + b;
        if (unit >= 0xDC00 && unit <= 0xDFFF) continue;
        text += unit < 0x100 ? static_cast<char>(unit) : '?';
    }
    static int copies = 0;
    const std::string copy = "/tmp/streamAse-" + std::to_string(getpid()) + "-" + std::to_string(++copies) + ".ase";
    std::ofstream(copy, std::ios::binary) << text;
    return copy;
}

}  // namespace

streamAse::streamAse(const char* path)
    : num_objects(0),
      num_vertex(0),
      num_faces(0),
      num_tvertex(0),
      num_tfaces(0),
      material_ref(0),
      file_bytes(0) {
    std::cout << "*** Init mesh from ASE file " << path << "\n";
    const std::string copy = latin1_copy(path);
    // Only a regular file is opened: one that cannot be rewound is no model.
    struct stat kind;
    if (stat(path, &kind) == 0 && S_ISREG(kind.st_mode)) file.open(copy.empty() ? path : copy.c_str(), std::ios::in);
    // Open files stay readable once unlinked.
    if (!copy.empty()) std::remove(copy.c_str());
    if (!file.is_open()) {
        std::cout << "!!! Erreur \xE0 l'ouverture du fichier " << path << "\n";
    }
    num_objects = 0;
    num_materials = 0;
    num_vertex = 0;
    num_faces = 0;
    num_tvertex = 0;
    num_tfaces = 0;

    struct stat st;
    if (stat(path, &st) == 0 && S_ISREG(st.st_mode)) file_bytes = st.st_size;

    fgetNumObjects();
    fgetNumMaterials();
    readMaterial(1);
    readObject(1);
    compute_normals();
}

streamAse::~streamAse() { file.close(); }

// ---- token scanner -------------------------------------------------------

void streamAse::rewind() {
    // A failed stream is not cleared first: it stays failed and says so.
    file.seekg(0, std::ios::beg);
    if (file.fail()) std::cout << "!!! flux non repositionnable!\n";
}

void streamAse::clear_if_eof() {
    if (file.eof()) file.clear();
}

int streamAse::rechercher_nb_occurences(const char* keyword) {
    int count = 0;
    const std::string key(keyword);
    std::string token;
    rewind();
    while (file.good()) {
        if (file >> token && token == key) ++count;
    }
    file.clear();
    return count;
}

void streamAse::rechercher_occurence(const char* keyword) {
    const std::string key(keyword);
    std::string token;
    // Ends at the end of the file, or on a failed stream, when the keyword is absent.
    while (file.good()) {
        if (file >> token && token == key) break;
    }
    clear_if_eof();
}

std::string streamAse::readString() {
    std::string s;
    file >> s;
    return s;
}

float streamAse::readFloat() {
    float f = 0.0f;
    file >> f;
    return f;
}

void streamAse::fgetNumObjects() {
    num_objects = rechercher_nb_occurences("*GEOMOBJECT");
    std::cout << "* " << num_objects << "objets " << "*GEOMOBJECT" << " dans le fichier\n";
}

void streamAse::fgetNumMaterials() {
    num_materials = rechercher_nb_occurences("*MATERIAL");
    std::cout << "* " << num_materials << " objets " << "*MATERIAL" << " dans le fichier\n";
}

void streamAse::moveToObject(int n) {
    rewind();
    for (int i = 0; i < n; ++i) rechercher_occurence("*GEOMOBJECT");
}

void streamAse::moveToMaterial(int n) {
    rewind();
    for (int i = 0; i < n; ++i) rechercher_occurence("*MATERIAL");
}

void streamAse::test() {}

// ---- material reader -----------------------------------------------------

namespace {
// A quoted value less its first and last byte (normally the quotes).
std::string unquote(const std::string& token) {
    return token.size() <= 2 ? std::string() : token.substr(1, token.size() - 2);
}
}  // namespace

void streamAse::readMaterial(int n) {
    std::cout << "Lecture du material " << n << "\n";
    moveToMaterial(n);

    Material m;
    std::string last;
    while (file.good() && last != "*MATERIAL") {
        last = readString();
        if (last == "*MATERIAL_DIFFUSE") {
            std::cout << "\tcheck " << last;
            file >> m.diffuse_r >> m.diffuse_g >> m.diffuse_b;
            std::cout << ": " << m.diffuse_r << "/" << m.diffuse_g << "/" << m.diffuse_b << "\n";
        } else if (last == "*BITMAP") {
            std::cout << "\tcheck " << last;
            last = readString();
            m.bitmap = unquote(last);
            std::cout << ": " << m.bitmap << "\n";
        } else if (last == "*MATERIAL_NAME") {
            std::cout << "\tcheck " << last;
            last = readString();
            m.name = unquote(last);
            std::cout << ": " << m.name << "\n";
        } else if (last == "*UVW_U_TILING") {
            std::cout << "\tcheck " << last;
            file >> m.u_tiling;
            std::cout << ": " << m.u_tiling << "\n";
        } else if (last == "*UVW_V_TILING") {
            std::cout << "\tcheck " << last;
            file >> m.v_tiling;
            std::cout << ": " << m.v_tiling << "\n";
        }
    }
    add_material(m);
    clear_if_eof();
}

// ---- geometry reader -----------------------------------------------------

void streamAse::readObject(int n) {
    std::cout << "\nLecture de l'objet " << n << "\n";
    moveToObject(n);

    while (file.good()) {
        std::string token = readString();
        if (token == "*MESH_NUMVERTEX") {
            file >> num_vertex;
        } else if (token == "*MESH_NUMFACES") {
            file >> num_faces;
        } else if (token == "*MESH_NUMTVERTEX") {
            file >> num_tvertex;
        } else if (token == "*GEOMOBJECT") {
            break;
        }
    }
    clear_if_eof();

    // Counted over the whole file, every object's texture faces included.
    num_tfaces = rechercher_nb_occurences("*MESH_TFACE");

    std::cout << "\tNombre de Vertices: " << num_vertex << "\n";
    std::cout << "\tNombre de Faces: " << num_faces << "\n";
    std::cout << "\tNombre de TVertices: " << num_tvertex << "\n";
    std::cout << "\tNombre de TFaces: " << num_tfaces << "\n";
    clear_if_eof();

    readData("*MATERIAL_REF", n);
    readData("*MESH_VERTEX", n);
    readData("*MESH_FACE", n);
    readData("*MESH_TVERT", n);
    readData("*MESH_TFACE", n);
}

void streamAse::readData(const std::string& key, int n) {
    moveToObject(n);
    while (file.good()) {
        std::string token = readString();
        if (token == "*GEOMOBJECT") return;
        if (token != key) continue;
        if (key == "*MATERIAL_REF") {
            file >> material_ref;
            std::cout << "\tMaterial ref: " << material_ref << "\n";
        } else if (key == "*MESH_VERTEX") {
            readVertices();
        } else if (key == "*MESH_FACE") {
            readFaces();
        } else if (key == "*MESH_TVERT") {
            readTVertices();
        } else if (key == "*MESH_TFACE") {
            readTFaces();
        }
        return;
    }
    clear_if_eof();
}

// A declared count beyond the file's size in bytes cannot be backed by records:
// reading it would only pad the table with zeros until memory runs out.
bool streamAse::plausible_count(int declared) const { return declared <= file_bytes; }

void streamAse::count_mismatch() {
    std::cout << "!!! Erreur dans le fichier\n";
    throw CountMismatch{};
}

void streamAse::readVertices() {
    const bool plausible = plausible_count(num_vertex);
    const int records = plausible ? num_vertex : 0;
    for (int i = 0; i < records; ++i) {
        int index = 0;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        file >> index >> x >> y >> z;
        readString();
        add_vertex(x, z, -y);
    }
    std::cout << "\tAdded " << get_nb_vertices() << " Vertices\n";
    if (!plausible || get_nb_vertices() != num_vertex) count_mismatch();
    clear_if_eof();
}

void streamAse::readFaces() {
    int a = 0, b = 0, c = 0;
    while (true) {
        std::string token = readString();
        if (token == "}") break;
        if (token == "A:") {
            file >> a;
        } else if (token == "B:") {
            file >> b;
        } else if (token == "C:") {
            file >> c;
            add_face(a, b, c);
        }
        // A block cut by the end of the file, or a failed read, ends it too.
        if (!file.good()) break;
    }
    std::cout << "\tAdded " << get_nb_faces() << " Nb Faces\n";
    if (get_nb_faces() != num_faces) count_mismatch();
    clear_if_eof();
}

void streamAse::readTVertices() {
    if (!get_has_texture()) toggleTexture();
    Material m = get_material(material_ref);
    const bool plausible = plausible_count(num_tvertex);
    const int records = plausible ? num_tvertex : 0;
    for (int i = 0; i < records; ++i) {
        int index = 0;
        float u = 0.0f, v = 0.0f;
        file >> index >> u >> v;
        readString();
        readString();
        add_tvertex(u * m.u_tiling, v * m.v_tiling);
    }
    std::cout << "\tAdded " << get_nb_tvertices() << " TVertices\n";
    if (!plausible || get_nb_tvertices() != num_tvertex) count_mismatch();
    clear_if_eof();
}

void streamAse::readTFaces() {
    const bool plausible = plausible_count(num_tfaces);
    const int records = plausible ? num_tfaces : 0;
    for (int i = 0; i < records; ++i) {
        int index = 0, a = 0, b = 0, c = 0;
        file >> index >> a >> b >> c;
        readString();
        add_tface(a, b, c);
    }
    std::cout << "\tAdded " << get_nb_tfaces() << " TFace\n";
    if (!plausible || get_nb_tfaces() != num_tfaces) count_mismatch();
    clear_if_eof();
}
