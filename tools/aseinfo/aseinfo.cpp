// aseinfo: loads a model file with the viewer's exact reader, which prints
// its report, then reads it with the scene reader and says what `aseviewer
// FILE` shows, what is wrong with the file (and what the run without
// arguments, with the file as ./statue.ase, shows otherwise), and one verdict;
// with --json, all that as one JSON document per file.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#include "aseScene.h"
#include "aseStream.h"
#include "exactLoad.h"
#include "paths.h"
#include "report.h"

namespace {

const char* const kUsage =
    "usage: aseinfo [--strict] [--brief] [--json] FILE...\n"
    "       aseinfo --help | --version\n"
    "Checks an ASE model file: the viewer's reader's report, a summary of what\n"
    "`aseviewer FILE` shows, one line per warning, and a verdict.\n"
    "  --strict  exit with status 4 when there is any warning\n"
    "  --brief   one line per file: its name, status, objects, faces and warnings\n"
    "  --json    one JSON document per file, each on one line, and nothing else\n"
    "            on standard output (with --brief: file, status, error, counts\n"
    "            and warnings only); see docs/aseinfo-json.md\n"
    "  --help    print this help and exit\n"
    "  --version print the version and exit\n"
    "Several files are reported in turn; the exit status is the worst of them.\n"
    "Exit status:\n"
    "  0  loaded, with or without warnings\n"
    "  1  a block does not hold the count it declares (the reader stops)\n"
    "  2  FILE cannot be opened, or bad usage\n"
    "  4  --strict and at least one warning\n";

const int kMismatch = 1;  // the exact reader stops on a count
const int kCannotOpen = 2;
const int kStrictWarnings = 4;

int bad_usage(const std::string& why) {
    std::cerr << "aseinfo: " << why << "\n" << kUsage;
    return kCannotOpen;
}

struct Mode {
    bool strict = false;
    bool brief = false;
    bool json = false;
};

// --json: standard output carries each file's document and nothing else.
void print_document(const Json& doc) {
    const std::string line = json_line(doc);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// The scene read on a thread of its own while the exact reader runs: the
// two reports come from one wait instead of two.
class SceneAlongside {
public:
    explicit SceneAlongside(const char* path) : thread_([this, path] {
        try {
            scene_ = read_scene(path);
        } catch (...) {
            failure_ = std::current_exception();
        }
    }) {}
    ~SceneAlongside() { wait(); }
    SceneAlongside(const SceneAlongside&) = delete;
    SceneAlongside& operator=(const SceneAlongside&) = delete;

    Scene take() {
        wait();
        if (failure_) std::rethrow_exception(failure_);
        return std::move(scene_);
    }

private:
    Scene scene_;
    std::exception_ptr failure_;
    std::thread thread_;  // last: it starts once the members it fills exist

    void wait() {
        if (thread_.joinable()) thread_.join();
    }
};

// Why the exact load stopped, with the count found in the scene where the
// reader read none.
std::string why_stopped(const ExactLoad& exact, SceneAlongside& reading) {
    try {
        const Scene scene = reading.take();
        return mismatch_reason(exact.stop, &scene);
    } catch (...) {
        // Out of memory: the reader's own count stands.
        return mismatch_reason(exact.stop, nullptr);
    }
}

// The file being checked, for the bus-error handler.
const char* volatile g_checking = nullptr;

// A mapped file that shrinks under the readers ends the process with a bus
// error on the first page gone. Say which file it was, then let the signal
// end the process as it would have: the status and a parent's report of a
// killed check stay what they are.
void say_file_shrank(int signal_number) {
    const char* path = g_checking;
    const char lead[] = "aseinfo: ";
    const char tail[] = " shrank while it was read\n";
    if (path != nullptr) {
        ssize_t ignored = write(STDERR_FILENO, lead, sizeof lead - 1);
        ignored = write(STDERR_FILENO, path, std::strlen(path));
        ignored = write(STDERR_FILENO, tail, sizeof tail - 1);
        (void)ignored;
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// What --brief keeps of a document.
Json brief_document(const Json& doc) {
    Json brief;
    for (const char* key : {"file", "status", "error", "counts", "warnings"}) brief[key] = doc.at(key);
    return brief;
}

// One file's report, and its status. With `brief` or `json`, the reader's
// report goes nowhere: one line says what it found, or one document.
int inspect(const char* path, const Mode& mode) {
    g_checking = path;
    const std::string why = cannot_open(path);
    if (!why.empty()) {
        std::cerr << "aseinfo: cannot open " << path << ": " << why << "\n";
        if (mode.json)
            print_document(failed_document(path, kCannotOpen, std::string("cannot open ") + path + ": " + why));
        else if (mode.brief)
            std::cout << path << ": status " << kCannotOpen << ", cannot open\n";
        return kCannotOpen;
    }
    std::streambuf* shown = std::cout.rdbuf();
    std::ofstream nowhere;
    if (mode.brief || mode.json) {
        nowhere.open("/dev/null");
        std::cout.rdbuf(nowhere.rdbuf());
    }
    SceneAlongside reading(path);
    const ExactLoad exact = load_exactly(path);
    if (exact.stop.block != aseStop::none) {
        // One line after the reader's error line (nowhere with --brief, as
        // the report), or the file's document.
        const std::string why = why_stopped(exact, reading);
        if (mode.json)
            print_document(failed_document(path, kMismatch, why));
        else
            std::cout << "aseinfo: " << why << "\n" << std::flush;
        std::cout.rdbuf(shown);
        return kMismatch;
    }
    const Scene scene = reading.take();
    if (mode.json) {
        std::cout.rdbuf(shown);
        Json doc = json_report(path, scene, exact);
        const int status = mode.strict && !doc["warnings"].empty() ? kStrictWarnings : 0;
        doc["status"] = status;
        print_document(mode.brief ? brief_document(doc) : doc);
        return status;
    }
    const int warnings = print_report(path, scene, exact);
    const int status = mode.strict && warnings > 0 ? kStrictWarnings : 0;
    if (mode.brief) {
        std::cout.flush();
        std::cout.rdbuf(shown);
        long long faces = 0;
        for (const SceneObject& o : scene.objects) faces += static_cast<long long>(o.faces.size());
        std::cout << path << ": status " << status << ", " << scene.objects.size()
                  << (scene.objects.size() == 1 ? " object, " : " objects, ") << faces
                  << (faces == 1 ? " face, " : " faces, ") << warnings << (warnings == 1 ? " warning\n" : " warnings\n");
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // A report piped to a file or a program shows each line as it is written.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Both readers read the file at once: from one mapping of it, with no copy.
    set_mapped_reads(true);
    std::signal(SIGBUS, say_file_shrank);
    Mode mode;
    std::vector<const char*> paths;
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!options_done && (arg == "--help" || arg == "--version")) {
            std::cout << (arg == "--help" ? kUsage : "aseinfo " ASEVIEWER_VERSION "\n");
            return 0;
        }
        if (!options_done && arg == "--strict") {
            mode.strict = true;
        } else if (!options_done && arg == "--brief") {
            mode.brief = true;
        } else if (!options_done && arg == "--json") {
            mode.json = true;
        } else if (!options_done && arg == "--") {
            options_done = true;
        } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
            return bad_usage("unknown option " + arg);
        } else {
            paths.push_back(argv[i]);
        }
    }
    if (paths.empty()) return bad_usage("no FILE given");
    if (paths.size() == 1 && !mode.brief) return inspect(paths[0], mode);

    // Several files: each in a process of its own, so that a check killed
    // (a file that shrinks as it is read) costs its own report alone; the
    // worst status at the end.
    int worst = 0;
    for (const char* path : paths) {
        std::cout.flush();
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const int status = inspect(path, mode);
            std::cout.flush();
            std::_Exit(status);
        }
        int status = kCannotOpen;
        int raw = 0;
        const bool waited = child > 0 && waitpid(child, &raw, 0) == child;
        if (waited) status = WIFEXITED(raw) ? WEXITSTATUS(raw) : kCannotOpen;
        // A child that exits has written its document; one that did not
        // run, or was killed, has not.
        if (mode.json && !(waited && WIFEXITED(raw)))
            print_document(failed_document(path, status,
                                           waited ? std::string("its check was killed: ") + strsignal(WTERMSIG(raw))
                                                  : std::string("cannot run its check: ") + std::strerror(errno)));
        if (mode.brief && !mode.json && status == kMismatch)
            std::cout << path << ": status " << kMismatch << ", a block does not hold the count it declares\n";
        worst = std::max(worst, status);
    }
    return worst;
}
