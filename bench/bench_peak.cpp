// Whole-process figures: wall time and peak resident memory of one load in a
// fresh process, either the flat parse here or any command (aseinfo).
//
//     bench_peak flat MODEL.ase           parse in this process
//     bench_peak run LOG COMMAND [ARG...]  run COMMAND, its standard output to LOG
//
// Prints one line: seconds=S peak_kib=K status=N
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "flat_parse.h"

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

void print(double seconds, long peak_kib, int status) {
    std::printf("seconds=%.3f peak_kib=%ld status=%d\n", seconds, peak_kib, status);
}

int flat(const char* path) {
    const auto start = std::chrono::steady_clock::now();
    const FlatMesh mesh = flat_parse(path);
    const double seconds = seconds_since(start);
    if (!mesh.opened) {
        std::fprintf(stderr, "bench_peak: cannot open %s\n", path);
        return 2;
    }
    print(seconds, peak_kib_of_self(), 0);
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
    // ru_maxrss is the child's own peak, in KiB on Linux.
    print(seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "flat") == 0) return flat(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "run") == 0) return run(argv[2], argv + 3);
    std::cerr << "usage: bench_peak flat MODEL.ase | bench_peak run LOG COMMAND [ARG...]\n";
    return 2;
}
