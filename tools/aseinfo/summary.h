// aseinfo's summary of a load by the exact reader: counts, bounding box,
// material 0, and one warning line per kind of trouble.
#ifndef ASEINFO_SUMMARY_H
#define ASEINFO_SUMMARY_H

#include <string>

#include "aseObject.h"
#include "framing.h"

// Reads what the loader keeps to itself: the counters (records the file
// gave, as opposed to table sizes, which lookups of missing keys inflate).
class InspectedModel : public aseObject {
public:
    explicit InspectedModel(const char* path) : aseObject(path), path_(path) {}

    // Writes the summary to standard output.
    void summary();

private:
    std::string path_;

    Bounds vertex_bounds();
    static int outside(int a, int b, int c, int count);
    static std::string plural(int n, const std::string& one, const std::string& many = "");
    void bounding_box();
};

#endif
