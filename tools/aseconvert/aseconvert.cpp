// aseconvert: ASE models to glTF 2.0, one file or many.
//
//   aseconvert IN.ase OUT.glb|OUT.gltf
//   aseconvert [-j N] -o DIR FILE...
//
// Exit status: 0 written; 1 an input holds nothing to convert; 2 an input
// cannot be read or an output cannot be written, or bad usage. In a batch,
// the worst of its files.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "convert.h"
#include "paths.h"

namespace {

const char kUsage[] =
    "usage: aseconvert IN.ase OUT.glb|OUT.gltf\n"
    "       aseconvert [-j N] -o DIR FILE...\n"
    "       aseconvert --help | --version\n"
    "Converts ASE models to glTF 2.0: every object with its hierarchy and transform,\n"
    "its materials, textures and vertex colours, the scene cameras and the animation.\n"
    "A .glb holds everything; a .gltf has its buffer (NAME.bin) and its images\n"
    "(NAME_1.png, ...) beside it.\n"
    "With -o, each FILE goes to DIR/NAME.glb, N at a time (default: the number of cores),\n"
    "one line per file, then a summary.\n"
    "Exit status: 0 written; 1 an input holds nothing to convert; 2 an input cannot be\n"
    "read, an output cannot be written, or bad usage; in a batch, the worst of them.\n";

void report(const std::string& in, const Conversion& c) {
    for (const std::string& w : c.warnings) std::cerr << "aseconvert: " << in << ": warning: " << w << "\n";
    if (c.status != 0) std::cerr << "aseconvert: " << c.error << "\n";
}

int batch(const std::string& dir, const std::vector<std::string>& files, unsigned jobs) {
    struct Done {
        Conversion c;
        double seconds = 0;
        bool finished = false;
    };
    std::vector<Done> done(files.size());
    std::atomic<size_t> next{0};
    std::mutex out;
    size_t finished = 0;
    const bool terminal = isatty(STDERR_FILENO);
    const unsigned running = std::max(1u, std::min<unsigned>(jobs, files.size()));
    // The cores left to each conversion for its meshes.
    const unsigned inner = std::max(1u, std::thread::hardware_concurrency() / running);
    auto work = [&] {
        for (size_t i; (i = next++) < files.size();) {
            const auto start = std::chrono::steady_clock::now();
            Conversion c = convert_file(files[i], dir + "/" + file_stem(files[i]) + ".glb", inner);
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::lock_guard<std::mutex> lock(out);
            done[i].c = std::move(c);
            done[i].seconds = s;
            ++finished;
            if (terminal) std::cerr << "\r" << finished << " of " << files.size() << " converted" << std::flush;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < running; ++j) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
    if (terminal) std::cerr << "\r\033[K";

    int worst = 0, written = 0;
    long long faces = 0;
    double seconds = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const Conversion& c = done[i].c;
        report(files[i], c);
        char line[64];
        std::snprintf(line, sizeof line, "%.3f s", done[i].seconds);
        std::cout << files[i] << ": status " << c.status << ", " << c.objects << (c.objects == 1 ? " object, " : " objects, ")
                  << c.faces << (c.faces == 1 ? " face, " : " faces, ") << line << "\n";
        worst = std::max(worst, c.status);
        written += c.status == 0;
        faces += c.faces;
        seconds += done[i].seconds;
    }
    char total[64];
    std::snprintf(total, sizeof total, "%.3f s", seconds);
    std::cout << written << " of " << files.size() << " files written to " << dir << ", " << faces << " faces, "
              << total << " of conversion on " << std::max(1u, std::min<unsigned>(jobs, files.size()))
              << " threads\n";
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "--version")) {
        std::cout << (args[0] == "--version" ? "aseconvert " ASEVIEWER_VERSION "\n" : kUsage);
        return 0;
    }
    std::string dir;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::string> files;
    bool many = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) {
            dir = args[++i];
            many = true;
        } else if (args[i] == "-j" && i + 1 < args.size()) {
            char* end = nullptr;
            const long n = std::strtol(args[i + 1].c_str(), &end, 10);
            if (*end != '\0' || n < 1 || n > 256) {
                std::cerr << "aseconvert: -j: not a number of jobs from 1 to 256: " << args[i + 1] << "\n" << kUsage;
                return 2;
            }
            jobs = static_cast<unsigned>(n);
            ++i;
        } else if (!args[i].empty() && args[i][0] == '-' && args[i] != "-") {
            std::cerr << "aseconvert: unknown option " << args[i] << "\n" << kUsage;
            return 2;
        } else {
            files.push_back(args[i]);
        }
    }
    if (many) {
        if (files.empty()) {
            std::cerr << "aseconvert: -o needs at least one FILE\n" << kUsage;
            return 2;
        }
        return batch(dir, files, jobs);
    }
    if (files.size() != 2) {
        std::cerr << kUsage;
        return 2;
    }
    const Conversion c = convert_file(files[0], files[1]);
    report(files[0], c);
    return c.status;
}
