// The ASE reader: a mesh that fills itself from an ASE text file by scanning
// its whitespace-separated tokens.
#include "aseObject.h"

#include <cstdlib>
#include <iostream>
#include <sys/stat.h>

aseObject::aseObject(const char* path)
    : num_objects(0),
      num_vertex(0),
      num_faces(0),
      num_tvertex(0),
      num_tfaces(0),
      material_ref(0),
      file_bytes(0) {
    std::cout << "*** Init mesh from ASE file " << path << "\n";
    file.open(path, std::ios::in);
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

aseObject::~aseObject() { file.close(); }

// ---- token scanner -------------------------------------------------------

void aseObject::rewind() {
    // A failed stream is not cleared first: it stays failed and says so.
    file.seekg(0, std::ios::beg);
    if (file.fail()) std::cout << "!!! flux non repositionnable!\n";
}

void aseObject::clear_if_eof() {
    if (file.eof()) file.clear();
}

int aseObject::rechercher_nb_occurences(const char* keyword) {
    rewind();
    // Every token to the end of the file, as a loop of >> reads them.
    const int count = file.count_to_end(keyword);
    file.clear();
    return count;
}

void aseObject::rechercher_occurence(const char* keyword) {
    // Ends at the end of the file, or on a failed stream, when the keyword is absent.
    file.scan_to(std::string_view(keyword));
    clear_if_eof();
}

std::string aseObject::readString() {
    std::string s;
    file >> s;
    return s;
}

float aseObject::readFloat() {
    float f = 0.0f;
    file >> f;
    return f;
}

void aseObject::fgetNumObjects() {
    num_objects = rechercher_nb_occurences("*GEOMOBJECT");
    std::cout << "* " << num_objects << "objets " << "*GEOMOBJECT" << " dans le fichier\n";
}

void aseObject::fgetNumMaterials() {
    num_materials = rechercher_nb_occurences("*MATERIAL");
    std::cout << "* " << num_materials << " objets " << "*MATERIAL" << " dans le fichier\n";
}

void aseObject::moveToObject(int n) {
    rewind();
    for (int i = 0; i < n; ++i) rechercher_occurence("*GEOMOBJECT");
}

void aseObject::moveToMaterial(int n) {
    rewind();
    for (int i = 0; i < n; ++i) rechercher_occurence("*MATERIAL");
}

void aseObject::test() {}

// ---- material reader -----------------------------------------------------

namespace {
// A quoted value less its first and last byte (normally the quotes).
std::string unquote(std::string_view token) {
    return token.size() <= 2 ? std::string() : std::string(token.substr(1, token.size() - 2));
}
}  // namespace

void aseObject::readMaterial(int n) {
    std::cout << "Lecture du material " << n << "\n";
    moveToMaterial(n);

    Material m;
    const AseKeywordSet wanted = kw_bit(kw_MATERIAL_DIFFUSE) | kw_bit(kw_BITMAP) | kw_bit(kw_MATERIAL_NAME) |
                                 kw_bit(kw_UVW_U_TILING) | kw_bit(kw_UVW_V_TILING) | kw_bit(kw_MATERIAL);
    // The section ends on the next *MATERIAL token, also when it is read as a
    // quoted value, or at the end of the file.
    bool in_section = true;
    while (in_section && file.good()) {
        const int keyword = file.scan_to(wanted);
        switch (keyword) {
            case kw_MATERIAL_DIFFUSE:
                std::cout << "\tcheck " << ase_keyword_text(keyword);
                file >> m.diffuse_r >> m.diffuse_g >> m.diffuse_b;
                std::cout << ": " << m.diffuse_r << "/" << m.diffuse_g << "/" << m.diffuse_b << "\n";
                break;
            case kw_BITMAP:
            case kw_MATERIAL_NAME: {
                std::cout << "\tcheck " << ase_keyword_text(keyword);
                const std::string_view value = file.next_token();
                std::string& field = keyword == kw_BITMAP ? m.bitmap : m.name;
                field = unquote(value);
                std::cout << ": " << field << "\n";
                in_section = value != "*MATERIAL";
                break;
            }
            case kw_UVW_U_TILING:
            case kw_UVW_V_TILING: {
                std::cout << "\tcheck " << ase_keyword_text(keyword);
                float& tiling = keyword == kw_UVW_U_TILING ? m.u_tiling : m.v_tiling;
                file >> tiling;
                std::cout << ": " << tiling << "\n";
                break;
            }
            default:  // *MATERIAL, or the end of the file
                in_section = false;
        }
    }
    add_material(m);
    clear_if_eof();
}

// ---- geometry reader -----------------------------------------------------

void aseObject::readObject(int n) {
    std::cout << "\nLecture de l'objet " << n << "\n";
    moveToObject(n);

    const AseKeywordSet counts = kw_bit(kw_MESH_NUMVERTEX) | kw_bit(kw_MESH_NUMFACES) |
                                 kw_bit(kw_MESH_NUMTVERTEX) | kw_bit(kw_GEOMOBJECT);
    bool in_object = true;
    while (in_object && file.good()) {
        switch (file.scan_to(counts)) {
            case kw_MESH_NUMVERTEX: file >> num_vertex; break;
            case kw_MESH_NUMFACES: file >> num_faces; break;
            case kw_MESH_NUMTVERTEX: file >> num_tvertex; break;
            default: in_object = false;  // the next object, or the end of the file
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

void aseObject::readData(const std::string& key, int n) {
    moveToObject(n);
    const int keyword = ase_keyword(key);
    if (keyword < 0 || keyword == kw_GEOMOBJECT) {
        // Not one of the reader's keys: find it, or the next object, and do nothing.
        while (file.good()) {
            const std::string_view token = file.next_token();
            if (token == "*GEOMOBJECT" || (!file.fail() && token == key)) return;
        }
        clear_if_eof();
        return;
    }
    if (!file.good()) {
        clear_if_eof();
        return;
    }
    const int found = file.scan_to(kw_bit(keyword) | kw_bit(kw_GEOMOBJECT));
    if (found == kw_GEOMOBJECT) return;
    if (found < 0) {
        clear_if_eof();
        return;
    }
    switch (keyword) {
        case kw_MATERIAL_REF:
            file >> material_ref;
            std::cout << "\tMaterial ref: " << material_ref << "\n";
            break;
        case kw_MESH_VERTEX: readVertices(); break;
        case kw_MESH_FACE: readFaces(); break;
        case kw_MESH_TVERT: readTVertices(); break;
        case kw_MESH_TFACE: readTFaces(); break;
        default: break;
    }
}

// A declared count beyond the file's size in bytes cannot be backed by records:
// reading it would only pad the table with zeros until memory runs out.
bool aseObject::plausible_count(int declared) const { return declared <= file_bytes; }

void aseObject::count_mismatch() {
    std::cout << "!!! Erreur dans le fichier\n";
    std::exit(1);
}

template <class ReadRecord>
void aseObject::read_counted(int declared, ReadRecord read_record, int (Object::*table_size)(), const char* added) {
    const bool plausible = plausible_count(declared);
    const int records = plausible ? declared : 0;
    // Records are read and added whatever the reads give: a failed stream
    // stores zeros for each record left.
    for (int i = 0; i < records; ++i) read_record();
    std::cout << "\tAdded " << (this->*table_size)() << added;
    if (!plausible || (this->*table_size)() != declared) count_mismatch();
    clear_if_eof();
}

void aseObject::readVertices() {
    if (num_vertex > 0 && plausible_count(num_vertex)) vertices.reserve(vertices.size() + num_vertex);
    read_counted(
        num_vertex,
        [this] {
            int index = 0;
            float x = 0.0f, y = 0.0f, z = 0.0f;
            file >> index >> x >> y >> z;
            file.next_token();
            add_vertex(x, z, -y);
        },
        &Object::get_nb_vertices, " Vertices\n");
}

void aseObject::readFaces() {
    // Room for the declared faces, when the file is large enough to hold them
    // (a face line takes at least four bytes).
    if (num_faces > 0 && num_faces <= file_bytes / 4) faces.reserve(faces.size() + num_faces);
    int a = 0, b = 0, c = 0;
    while (true) {
        // Only "}", "A:", "B:" and "C:" matter here: the rest may be passed over.
        const std::string_view token = file.next_face_token();
        if (token.size() == 1 && token[0] == '}') break;
        if (token.size() == 2 && token[1] == ':') {
            if (token[0] == 'A') {
                file >> a;
            } else if (token[0] == 'B') {
                file >> b;
            } else if (token[0] == 'C') {
                file >> c;
                add_face(a, b, c);
            }
        }
        // A block cut by the end of the file, or a failed read, ends it too.
        if (!file.good()) break;
    }
    std::cout << "\tAdded " << get_nb_faces() << " Nb Faces\n";
    if (get_nb_faces() != num_faces) count_mismatch();
    clear_if_eof();
}

void aseObject::readTVertices() {
    if (!get_has_texture()) toggleTexture();
    const Material m = get_material(material_ref);
    if (num_tvertex > 0 && plausible_count(num_tvertex)) tvertices.reserve(tvertices.size() + num_tvertex);
    read_counted(
        num_tvertex,
        [this, &m] {
            int index = 0;
            float u = 0.0f, v = 0.0f;
            file >> index >> u >> v;
            file.next_token();
            file.next_token();
            add_tvertex(u * m.u_tiling, v * m.v_tiling);
        },
        &Object::get_nb_tvertices, " TVertices\n");
}

void aseObject::readTFaces() {
    if (num_tfaces > 0 && plausible_count(num_tfaces)) tfaces.reserve(tfaces.size() + num_tfaces);
    read_counted(
        num_tfaces,
        [this] {
            int index = 0, a = 0, b = 0, c = 0;
            file >> index >> a >> b >> c;
            file.next_token();
            add_tface(a, b, c);
        },
        &Object::get_nb_tfaces, " TFace\n");
}
