// Whole-process figures: wall time and peak resident memory of one load in a
// fresh process: the flat parse, the read-and-split or the scene and its mesh
// here, or any command (aseinfo).
//
//     bench_peak flat MODEL.ase           parse in this process
//     bench_peak split MODEL.ase          read and split at whitespace, nothing else
//     bench_peak scene MODEL.ase [1|2|tokens]
//                                         read_scene and build_drawn_mesh, on one
//                                         thread or two (default: the programs'),
//                                         or token by token on one
//     bench_peak run LOG COMMAND [ARG...]  run COMMAND, its standard output to LOG
//
// Prints one line: seconds=S peak_kib=K status=N minflt=F (the scene adds the
// seconds of the read and of the mesh). minflt: the minor page faults, each a
// first touch of a page (a fresh allocation, or the file's pages mapped).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "aseScene.h"
#include "flat_parse.h"
#include "parallel.h"
#include "read_split.h"
#include "sceneMesh.h"

namespace {

// VmHWM: the most this process has held resident.
long peak_kib_of_self() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long minor_faults_of_self() {
    struct rusage usage;
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_minflt : -1;
}

void print(double seconds, long peak_kib, int status, long minflt) {
    std::printf("seconds=%.3f peak_kib=%ld status=%d minflt=%ld\n", seconds, peak_kib, status, minflt);
}

int flat(const char* path) {
    const auto start = std::chrono::steady_clock::now();
    const FlatMesh mesh = flat_parse(path);
    const double seconds = seconds_since(start);
    if (!mesh.opened) {
        std::fprintf(stderr, "bench_peak: cannot open %s\n", path);
        return 2;
    }
    print(seconds, peak_kib_of_self(), 0, minor_faults_of_self());
    return 0;
}

int split(const char* path) {
    const auto start = std::chrono::steady_clock::now();
    const SplitCount count = read_and_split(path);
    const double seconds = seconds_since(start);
    if (!count.opened) {
        std::fprintf(stderr, "bench_peak: cannot open %s\n", path);
        return 2;
    }
    print(seconds, peak_kib_of_self(), 0, minor_faults_of_self());
    return 0;
}

// What the viewer does with a model before its first frame: the scene, the
// mesh drawn from it, the scene's lists freed as it is built.
int scene(const char* path, const char* threads) {
    // The viewer's heap settings (src/entry.cpp): its peak, not another
    // allocator's.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    if (threads && std::strcmp(threads, "tokens") == 0) {
        // As the reader was before it read lines: token by token, one thread.
        set_line_parsing(false);
        set_parse_threads(1);
    } else if (threads) {
        set_parse_threads(static_cast<unsigned>(std::atoi(threads)));
    }
    const auto start = std::chrono::steady_clock::now();
    SceneMesh mesh;
    double read_seconds = 0, mesh_seconds = 0;
    {
        Scene scene = read_scene(path);
        if (!scene.opened) {
            std::fprintf(stderr, "bench_peak: cannot open %s\n", path);
            return 2;
        }
        read_seconds = seconds_since(start);
        mesh = build_drawn_mesh(scene);
        mesh_seconds = seconds_since(start) - read_seconds;
    }
    const double seconds = seconds_since(start);
    std::printf(
        "seconds=%.3f peak_kib=%ld status=0 minflt=%ld read_seconds=%.3f mesh_seconds=%.3f corners=%zu "
        "vertices=%zu threads=%u lines=%d\n",
        seconds, peak_kib_of_self(), minor_faults_of_self(), read_seconds, mesh_seconds, mesh.corners(),
        mesh.vertices(), parse_threads(), line_parsing() ? 1 : 0);
    return 0;
}

int run(const char* log, char** command) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("bench_peak: fork");
        return 2;
    }
    if (child == 0) {
        const int out = open(log, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(127);
        close(out);
        execvp(command[0], command);
        std::perror("bench_peak: exec");
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) < 0) {
        std::perror("bench_peak: wait4");
        return 2;
    }
    const double seconds = seconds_since(start);
    // ru_maxrss is the child's own peak, in KiB on Linux; ru_minflt its own faults.
    print(seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), usage.ru_minflt);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "flat") == 0) return flat(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "split") == 0) return split(argv[2]);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "scene") == 0) return scene(argv[2], argc == 4 ? argv[3] : nullptr);
    if (argc >= 4 && std::strcmp(argv[1], "run") == 0) return run(argv[2], argv + 3);
    std::cerr << "usage: bench_peak flat|split MODEL.ase | bench_peak scene MODEL.ase [1|2|tokens] | bench_peak run LOG COMMAND [ARG...]\n";
    return 2;
}
