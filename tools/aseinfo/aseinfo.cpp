// aseinfo: loads a model file with the viewer's exact reader, which prints
// its report, then reads it with the scene reader and says what `aseviewer
// FILE` shows, what is wrong with the file (and what the run without
// arguments, with the file as ./statue.ase, shows otherwise), and one verdict.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/stat.h>

#include "aseScene.h"
#include "exactLoad.h"
#include "report.h"

namespace {

// Why path cannot be read as a model, or "" if it can.
std::string cannot_open(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "is a directory";
    // A FIFO or a device cannot be rewound, which the reader does, and opening
    // a FIFO could block: refused before any open.
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (!std::ifstream(path)) return std::strerror(errno);
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: aseinfo FILE\n";
        return 2;
    }
    const char* path = argv[1];
    const std::string why = cannot_open(path);
    if (!why.empty()) {
        std::cerr << "aseinfo: cannot open " << path << ": " << why << "\n";
        return 2;
    }

    // A count mismatch ends the process in here, with status 1.
    const ExactLoad exact = load_exactly(path);
    // The exact reader's tables are gone before the scene is read: one mesh in memory at a time.
    const Scene scene = read_scene(path);
    print_report(path, scene, exact);
    return 0;
}
