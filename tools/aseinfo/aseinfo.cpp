// aseinfo: loads a model file with the viewer's exact reader, which prints
// its report, then reads it with the scene reader and says what `aseviewer
// FILE` shows, what is wrong with the file (and what the run without
// arguments, with the file as ./statue.ase, shows otherwise), and one verdict;
// with --json, all that as one JSON document per file. A folder stands for
// its model files (.ase, .asc, .ask).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#include "aseScene.h"
#include "exactFacts.h"
#include "exactLoad.h"
#include "paths.h"
#include "report.h"

namespace {

const char* const kUsage =
    "usage: aseinfo [-r] [--strict] [--brief] [--json] [--textures DIR]... FILE|FOLDER...\n"
    "       aseinfo --help | --version\n"
    "Checks ASE model files: the viewer's reader's report, a summary of what\n"
    "`aseviewer FILE` shows, one line per warning, and a verdict. A FOLDER\n"
    "stands for its model files (.ase, .asc and .ask), in name order.\n"
    "  -r        a FOLDER's sub-folders too, and theirs\n"
    "  --strict  exit with status 4 when there is any warning\n"
    "  --brief   one line per file: its name, status, objects, faces and warnings\n"
    "  --json    one JSON document per file, each on one line, and nothing else\n"
    "            on standard output (with --brief: file, status, error, counts\n"
    "            and warnings only); see docs/aseinfo-json.md\n"
    "  --textures DIR\n"
    "            look for textures under DIR first, as `aseviewer --textures DIR`\n"
    "            does; given again for more roots\n"
    "  --        every argument after it is a FILE or FOLDER\n"
    "  --help    print this help and exit\n"
    "  --version print the version and exit\n"
    "Several files are reported in turn; the exit status is the worst of them.\n"
    "Exit status:\n"
    "  0  loaded, with or without warnings\n"
    "  1  a block does not hold the count it declares: the run without\n"
    "     arguments stops there; the summary of `aseviewer FILE` follows\n"
    "  2  FILE cannot be opened or is not an ASE file, a FOLDER cannot be read\n"
    "     or holds no model file, or bad usage\n"
    "  4  --strict and at least one warning\n";

const int kMismatch = 1;  // the exact reader stops on a count
const int kRefused = 2;   // cannot be opened, or not a model at all
const int kStrictWarnings = 4;

int bad_usage(const std::string& why) {
    std::cerr << "aseinfo: " << why << " (see aseinfo --help)\n";
    return kRefused;
}

struct Mode {
    bool recursive = false;
    bool strict = false;
    bool brief = false;
    bool json = false;
    std::vector<std::string> textures;  // --textures: the roots, in order
};

// --json: standard output carries each file's document and nothing else.
void print_document(const Json& doc) {
    const std::string line = json_line(doc);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// A file or folder with no report: the reason on standard error, and its
// document or --brief line.
int refuse(const std::string& path, const std::string& error, const char* brief_why, const Mode& mode) {
    std::cerr << "aseinfo: " << error << "\n";
    if (mode.json)
        print_document(failed_document(path, kRefused, error));
    else if (mode.brief)
        std::cout << path << ": status " << kRefused << ", " << brief_why << "\n" << std::flush;
    return kRefused;
}

// The exact reader on a thread of its own, started when the scene reader
// declines to vouch for its facts (most often early in the file): the two
// reads then overlap. Its report goes to `report` meanwhile.
class ExactAlongside {
public:
    ExactAlongside(const char* path, std::ostringstream& report) : path_(path), report_(report) {}
    ~ExactAlongside() { wait(); }
    ExactAlongside(const ExactAlongside&) = delete;
    ExactAlongside& operator=(const ExactAlongside&) = delete;

    void start() {
        started_ = true;
        shown_ = std::cout.rdbuf(report_.rdbuf());
        thread_ = std::thread([this] {
            try {
                load_ = load_exactly(path_);
            } catch (...) {
                failure_ = std::current_exception();
            }
        });
    }
    bool started() const { return started_; }
    ExactLoad take() {
        wait();
        if (failure_) std::rethrow_exception(failure_);
        return load_;
    }

private:
    const char* path_;
    std::ostringstream& report_;
    std::streambuf* shown_ = nullptr;
    bool started_ = false;
    ExactLoad load_;
    std::exception_ptr failure_;
    std::thread thread_;

    void wait() {
        if (!thread_.joinable()) return;
        thread_.join();
        std::cout.rdbuf(shown_);
    }
};

// What --brief keeps of a document.
Json brief_document(const Json& doc) {
    Json brief;
    for (const char* key : {"file", "status", "error", "counts", "warnings"}) brief[key] = doc.at(key);
    return brief;
}

// A file read: a count the exact reader stops on outranks --strict.
int status_of(const std::string& stopped, size_t warnings, const Mode& mode) {
    if (!stopped.empty()) return kMismatch;
    return mode.strict && warnings > 0 ? kStrictWarnings : 0;
}

// One file's report, and its status. With `brief` or `json`, the reader's
// report goes nowhere: one line says what it found, or one document.
int inspect(const char* path, const Mode& mode) {
    const std::string why = cannot_open(path);
    if (!why.empty()) return refuse(path, std::string("cannot open ") + path + ": " + why, "cannot open", mode);

    // The exact reader's report is held until the scene reader has said
    // whether the file is a model at all: one that is not gets no report.
    // The scene reader's pass gathers what the exact reader would make of
    // the file; where it cannot vouch for that, the exact reader reads it.
    std::streambuf* shown = std::cout.rdbuf();
    std::ostringstream held;
    ExactAlongside alongside(path, held);
    ExactFacts facts;
    facts.when_declined = [&alongside] { alongside.start(); };
    Scene scene;
    std::exception_ptr failure;
    try {
        scene = read_scene(path, &facts);
    } catch (...) {
        failure = std::current_exception();
    }
    // A file that is not a model gets no report: no exact read either, but
    // for one already started.
    const bool refused = !failure && !not_ase_reason(scene).empty();
    ExactLoad exact;
    if (!failure && facts.vouched) {
        exact = exact_from_facts(path, facts, held);
    } else if (alongside.started() || !refused) {
        if (!alongside.started()) alongside.start();
        exact = alongside.take();
    }
    if (failure) {
        // Out of memory in the scene reader: the exact reader's word alone.
        if (exact.stop.block == aseStop::none) std::rethrow_exception(failure);
        const std::string stopped = mismatch_reason(exact.stop, nullptr);
        if (mode.json)
            print_document(failed_document(path, kMismatch, stopped));
        else if (!mode.brief)
            std::cout << held.str() << "aseinfo: " << stopped << "\n";
        return kMismatch;
    }

    const std::string not_model = not_ase_reason(scene);
    if (!not_model.empty()) {
        const int status = refuse(path, std::string(path) + ": " + not_model, "not an ASE file", mode);
        if (looks_like_utf16_without_bom(path))
            std::cerr << "aseinfo: " << path
                      << ": it looks like UTF-16 without a byte-order mark; save it as 8-bit text or as UTF-16 "
                         "with its byte-order mark\n";
        return status;
    }

    // A count the exact reader stops on is the status; the scene reader's
    // view of the file, which `aseviewer FILE` and aseconvert draw, follows.
    const std::string stopped = mismatch_reason(exact.stop, &scene);
    if (mode.json) {
        Json doc = json_report(path, scene, exact, mode.textures);
        const int status = status_of(stopped, doc["warnings"].size(), mode);
        doc["status"] = status;
        if (!stopped.empty()) doc["error"] = stopped;
        print_document(mode.brief ? brief_document(doc) : doc);
        return status;
    }
    std::ofstream nowhere;
    if (mode.brief) {
        nowhere.open("/dev/null");
        std::cout.rdbuf(nowhere.rdbuf());
    } else {
        std::cout << held.str();
        if (!stopped.empty()) std::cout << "aseinfo: " << stopped << "\n";
    }
    const int warnings = print_report(path, scene, exact, mode.textures);
    const int status = status_of(stopped, warnings, mode);
    if (mode.brief) {
        std::cout.flush();
        std::cout.rdbuf(shown);
        long long faces = 0;
        for (const SceneObject& o : scene.objects) faces += static_cast<long long>(o.faces.size());
        std::cout << path << ": status " << status << ", " << scene.objects.size()
                  << (scene.objects.size() == 1 ? " object, " : " objects, ") << faces
                  << (faces == 1 ? " face, " : " faces, ") << warnings << (warnings == 1 ? " warning" : " warnings")
                  << (stopped.empty() ? "" : "; " + stopped) << "\n";
    }
    return status;
}

// What the command line names, in turn: a file, or a folder that cannot be
// read or holds no model (why says so).
struct Entry {
    std::string path;
    std::string why;
};

void add_entries(const std::string& arg, const Mode& mode, std::vector<Entry>& entries) {
    if (!is_folder(arg)) {
        entries.push_back({arg, ""});
        return;
    }
    std::vector<std::string> files, unread;
    std::string why;
    if (!folder_models(arg, files, why, mode.recursive, &unread)) {
        entries.push_back({arg, why});
        return;
    }
    if (files.empty() && unread.empty()) entries.push_back({arg, kFolderWithoutModels});
    for (const std::string& file : files) entries.push_back({file, ""});
    // Each as "path: reason"; a system's reason holds no ": ".
    for (const std::string& folder : unread) {
        const size_t at = folder.rfind(": ");
        entries.push_back({folder.substr(0, at), at == std::string::npos ? "" : folder.substr(at + 2)});
    }
}

int refuse_folder(const Entry& e, const Mode& mode) {
    return refuse(e.path, "cannot open " + e.path + ": " + e.why, "cannot open", mode);
}

}  // namespace

int main(int argc, char** argv) {
    // A report piped to a file or a program shows each line as it is written.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Mode mode;
    std::vector<std::string> args;
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!options_done && (arg == "--help" || arg == "--version")) {
            std::cout << (arg == "--help" ? kUsage : "aseinfo " ASEVIEWER_VERSION "\n");
            return 0;
        }
        if (!options_done && arg == "-r") {
            mode.recursive = true;
        } else if (!options_done && arg == "--strict") {
            mode.strict = true;
        } else if (!options_done && arg == "--brief") {
            mode.brief = true;
        } else if (!options_done && arg == "--json") {
            mode.json = true;
        } else if (!options_done && (arg == "--textures" || arg.rfind("--textures=", 0) == 0)) {
            std::string dir = arg.size() > 10 ? arg.substr(11) : "";
            if (arg.size() == 10 && i + 1 < argc) dir = argv[++i];
            if (dir.empty()) return bad_usage("--textures needs a folder");
            if (!is_folder(dir)) return bad_usage("--textures: not a folder: " + dir);
            mode.textures.push_back(dir);
        } else if (!options_done && arg == "--") {
            options_done = true;
        } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
            return bad_usage("unknown option " + arg);
        } else {
            args.push_back(arg);
        }
    }
    if (args.empty()) return bad_usage("no FILE given");
    std::vector<Entry> entries;
    for (const std::string& arg : args) add_entries(arg, mode, entries);
    if (entries.size() == 1 && !mode.brief)
        return entries[0].why.empty() ? inspect(entries[0].path.c_str(), mode) : refuse_folder(entries[0], mode);

    // Several files: each in a process of its own, so that a check killed
    // (by the system, out of memory say) costs its own report alone; the
    // worst status at the end.
    int worst = 0;
    for (const Entry& e : entries) {
        if (!e.why.empty()) {
            worst = std::max(worst, refuse_folder(e, mode));
            continue;
        }
        const char* path = e.path.c_str();
        std::cout.flush();
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const int status = inspect(path, mode);
            std::cout.flush();
            std::_Exit(status);
        }
        int status = kRefused;
        int raw = 0;
        const bool waited = child > 0 && waitpid(child, &raw, 0) == child;
        if (waited) status = WIFEXITED(raw) ? WEXITSTATUS(raw) : kRefused;
        // A child that exits has written its document; one that did not
        // run, or was killed, has not.
        if (mode.json && !(waited && WIFEXITED(raw)))
            print_document(failed_document(path, status,
                                           waited ? std::string("its check was killed: ") + strsignal(WTERMSIG(raw))
                                                  : std::string("cannot run its check: ") + std::strerror(errno)));
        worst = std::max(worst, status);
    }
    return worst;
}
