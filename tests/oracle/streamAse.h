// The reference ASE reader: the plain std::ifstream reader, step by step, kept
// in the tests as the oracle that the differential test holds aseObject to.
// Same public members and protected counts as aseObject; change both together.
#ifndef TESTS_ORACLE_STREAMASE_H
#define TESTS_ORACLE_STREAMASE_H

#include <fstream>
#include <string>

#include "undeformableObject.h"

class streamAse : public undeformableObject {
public:
    // Where aseObject ends the process on a count mismatch (its error line, then
    // exit(1)), the oracle prints the same line and throws this: the
    // differential test loads it in its own process and takes it as status 1.
    struct CountMismatch {};

    explicit streamAse(const char* path);
    ~streamAse();

    streamAse(const streamAse&) = delete;
    streamAse& operator=(const streamAse&) = delete;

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
    std::ifstream file;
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
};

#endif
