// aseinfo: loads a model file with the viewer's own reader, prints the
// reader's report, then a summary of what the viewer will get and of the
// troubles worth fixing before the file is dropped in as statue.ase.
//
// Exit status: 0 loaded, 1 the reader stopped on a count mismatch (it exits
// by itself), 2 the file cannot be opened (missing, unreadable, a directory,
// or not a regular file).
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sys/stat.h>

#include "sceneReport.h"
#include "summary.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: aseinfo FILE\n";
        return 2;
    }
    const char* path = argv[1];
    struct stat st;
    if (stat(path, &st) != 0) {
        std::cerr << "aseinfo: cannot open " << path << ": " << std::strerror(errno) << "\n";
        return 2;
    }
    if (S_ISDIR(st.st_mode)) {
        std::cerr << "aseinfo: cannot open " << path << ": is a directory\n";
        return 2;
    }
    // A FIFO or a device cannot be rewound, which the reader does, and opening
    // a FIFO could block: refused before any open.
    if (!S_ISREG(st.st_mode)) {
        std::cerr << "aseinfo: cannot open " << path << ": not a regular file\n";
        return 2;
    }
    if (!std::ifstream(path)) {
        std::cerr << "aseinfo: cannot open " << path << ": " << std::strerror(errno) << "\n";
        return 2;
    }

    {
        InspectedModel model(path);
        model.summary();
    }
    // The exact reader's tables are gone before the scene is read: one mesh in memory at a time.
    print_scene_report(path);
    return 0;
}
