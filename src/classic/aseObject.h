// A mesh that loads itself from an ASE text file in its constructor.
#ifndef ASEOBJECT_H
#define ASEOBJECT_H

#include <string>

#include "aseStream.h"
#include "undeformableObject.h"

// What the reader does on a count mismatch, once its error line is out: end
// the process with status 1, as the viewer's run needs, or stop reading and
// return, for a caller that goes on and asks where it stopped.
enum class aseOnMismatch { exit_process, stop_reading };

// The counted block a load stopped in, its declared count and the records
// its table then held (the figure of its "Added" line). block none: the load
// went through.
struct aseStop {
    enum Block { none, vertices, faces, tvertices, tfaces };
    Block block = none;
    int declared = 0;
    int found = 0;
};

// What a load leaves: the counts the file declared (texture faces are every
// *MESH_TFACE of the file) and the records read into each table, which
// lookups of missing keys never raise, as they raise the table sizes.
struct aseCounts {
    int objects = 0, materials = 0;
    int declared_vertices = 0, declared_faces = 0, declared_tvertices = 0, declared_tfaces = 0;
    int vertices = 0, faces = 0, tvertices = 0, tfaces = 0;
    int material_ref = 0;
};

class aseObject : public undeformableObject {
public:
    explicit aseObject(const char* path);
    aseObject(const char* path, aseOnMismatch on_mismatch);
    ~aseObject();

    // Where the load stopped, and what it read.
    const aseStop& stopped() const { return stop; }
    aseCounts counts() const;

    aseObject(const aseObject&) = delete;
    aseObject& operator=(const aseObject&) = delete;

    // Token scanner.
    int rechercher_nb_occurences(const char* keyword);
    void rechercher_occurence(const char* keyword);
    std::string readString();
    float readFloat();
    void fgetNumObjects();
    void fgetNumMaterials();
    void moveToObject(int n);
    void moveToMaterial(int n);
    void test();

    // Material reader.
    void readMaterial(int n);

    // Geometry reader.
    void readObject(int n);
    void readData(const std::string& key, int n);
    void readVertices();
    void readFaces();
    void readTVertices();
    void readTFaces();

protected:
    AseStream file;
    int num_objects;
    int num_materials;
    int num_vertex;
    int num_faces;
    int num_tvertex;
    int num_tfaces;
    int material_ref;
    // Size of the file in bytes, the most records a block can really hold.
    long long file_bytes;

private:
    aseOnMismatch on_mismatch;
    aseStop stop;

    void rewind();
    void clear_if_eof();
    bool plausible_count(int declared) const;
    void count_mismatch(aseStop::Block block, int declared, int found);
    // The steps the three counted blocks share: a record per declared count
    // (plain lines first), the "Added" line, the count check.
    template <class ReadLines, class ReadRecord>
    void read_counted(aseStop::Block block, int declared, ReadLines read_lines, ReadRecord read_record,
                      int (Object::*table_size)(), const char* added);
    void read_face_lines(int& a, int& b, int& c);
};

#endif
