// A mesh that loads itself from an ASE text file in its constructor.
#ifndef ASEOBJECT_H
#define ASEOBJECT_H

#include <string>

#include "aseStream.h"
#include "undeformableObject.h"

class aseObject : public undeformableObject {
public:
    explicit aseObject(const char* path);
    ~aseObject();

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
    void rewind();
    void clear_if_eof();
    bool plausible_count(int declared) const;
    void count_mismatch();
    // The steps the three counted blocks share: a record per declared count
    // (plain lines first), the "Added" line, the count check.
    template <class ReadLines, class ReadRecord>
    void read_counted(int declared, ReadLines read_lines, ReadRecord read_record, int (Object::*table_size)(),
                      const char* added);
    void read_face_lines(int& a, int& b, int& c);
};

#endif
