// aseinfo's summary of what `aseviewer FILE` shows, then every warning and
// note, then the verdict.
#ifndef ASEINFO_REPORT_H
#define ASEINFO_REPORT_H

#include <string>

struct ExactLoad;
struct Scene;

// Writes the report of the file at path to standard output: the scene as
// the scene reader read it, with the exact reader's load of the same file
// for the run without arguments. Returns the number of warnings; notes do
// not count.
int print_report(const std::string& path, const Scene& scene, const ExactLoad& exact);

#endif
