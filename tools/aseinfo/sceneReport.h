// aseinfo's scene report: what the scene reader makes of a model file.
#ifndef ASEINFO_SCENEREPORT_H
#define ASEINFO_SCENEREPORT_H

struct Scene;

// Reads the file with the scene reader and writes the report to standard output.
void print_scene_report(const char* path);
// The report of a scene already read.
void print_scene_report(const Scene& scene);

#endif
