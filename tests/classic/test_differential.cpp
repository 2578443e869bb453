// Differential test of the ASE reader: aseObject against the plain stream
// reader of tests/oracle, on every fixture, the sample statue and seeded random
// mutations of the fixtures. The exit statuses and the whole output, report
// lines and a dump of everything a load leaves behind, must be the same bytes.
// Loads run in this process, but for aseObject's where the oracle ended on its
// count check: aseObject then ends its process, so it loads in a child.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "aseObject.h"
#include "aseScene.h"
#include "exactFacts.h"
#include "exactLoad.h"
#include "oracle/streamAse.h"
#include "parallel.h"
#include "sceneDump.h"
#include "sceneMesh.h"

namespace fs = std::filesystem;

namespace {

// Mutated files are spread over this many tests so that ctest -j can share them out.
constexpr int kShards = 8;
constexpr int kDefaultCases = 10000;

#if defined(__SANITIZE_ADDRESS__)
// A small quarantine keeps each fork cheap and still holds what one load
// frees. The leak check at the end covers the loads made in this process; the
// children skip theirs (see load_in_child). ASAN_OPTIONS given by the caller
// still take precedence.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
#endif

// ---- the dump ---------------------------------------------------------------

// A float by its bits, so that -0 and every NaN compare exactly; the value follows for the reader.
std::string bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%08x(%.9g)", static_cast<unsigned>(u), static_cast<double>(f));
    return buf;
}

// Bytes as C-like text: control bytes, quotes and bytes past 0x7E escaped, one line kept one line.
std::string escaped(const std::string& s, bool keep_newlines = false) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '\n' && keep_newlines) {
            out += "\\n\n";
        } else if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c > 0x7E) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Reaches what each reader keeps to itself and writes everything a load leaves
// observable, to standard output after the reader's own report.
template <class Reader>
class Probe : public Reader {
public:
    using Reader::Reader;

    void dump() {
        std::ostringstream o;
        o << "## tables, in walk order\n";
        for (const auto& e : this->vertices)
            o << "vertex " << e.first << " " << bits(e.second.x) << " " << bits(e.second.y) << " " << bits(e.second.z) << "\n";
        for (const auto& e : this->faces) o << "face " << e.first << " " << e.second.a << " " << e.second.b << " " << e.second.c << "\n";
        for (const auto& e : this->tvertices) o << "tvertex " << e.first << " " << bits(e.second.u) << " " << bits(e.second.v) << "\n";
        for (const auto& e : this->tfaces) o << "tface " << e.first << " " << e.second.a << " " << e.second.b << " " << e.second.c << "\n";
        for (const auto& e : this->materials) {
            const Material& m = e.second;
            o << "material " << e.first << " name \"" << escaped(m.name) << "\" bitmap \"" << escaped(m.bitmap) << "\" tiling "
              << bits(m.u_tiling) << " " << bits(m.v_tiling) << " diffuse " << bits(m.diffuse_r) << " " << bits(m.diffuse_g)
              << " " << bits(m.diffuse_b) << "\n";
        }
        for (const auto& e : this->nvertices)
            o << "nvertex " << e.first << " " << bits(e.second.x) << " " << bits(e.second.y) << " " << bits(e.second.z) << "\n";
        for (const auto& e : this->nfaces)
            o << "nface " << e.first << " " << e.second.a << " " << e.second.b << " " << e.second.c << " " << bits(e.second.x) << " "
              << bits(e.second.y) << " " << bits(e.second.z) << "\n";

        o << "## counters and sizes\n";
        o << "next vertex " << this->next_vertex << " face " << this->next_face << " tvertex " << this->next_tvertex << " tface "
          << this->next_tface << " material " << this->next_material << " nvertex " << this->next_nvertex << " nface "
          << this->next_nface << "\n";
        o << "sizes vertices " << this->get_nb_vertices() << " faces " << this->get_nb_faces() << " tvertices "
          << this->get_nb_tvertices() << " tfaces " << this->get_nb_tfaces() << " materials " << this->get_nb_materials()
          << " nvertices " << this->get_nb_nvertices() << " nfaces " << this->get_nb_nfaces() << "\n";
        o << "has_texture " << this->get_has_texture() << "\n";
        o << "declared objects " << this->num_objects << " materials " << this->num_materials << " vertex " << this->num_vertex
          << " faces " << this->num_faces << " tvertex " << this->num_tvertex << " tfaces " << this->num_tfaces
          << " material_ref " << this->material_ref << "\n";
        std::cout << o.str();

        // The scanner after the load: where the last scan left it, whether the
        // stream failed, and a few fresh scans. Each result is taken before it
        // is printed, so any report line of the call comes first.
        std::cout << "## scanner after the load\n";
        step("readString", quoted(this->readString()));
        step("readFloat", bits(this->readFloat()));
        // A whole-file count clears the stream, so each placement below starts sound.
        step("count *MESH_VERTEX", std::to_string(this->rechercher_nb_occurences("*MESH_VERTEX")));
        this->moveToObject(1);
        step("moveToObject(1) readString", quoted(this->readString()));
        step("readString", quoted(this->readString()));
        step("readFloat", bits(this->readFloat()));
        step("count *MATERIAL", std::to_string(this->rechercher_nb_occurences("*MATERIAL")));
        this->moveToMaterial(2);
        step("moveToMaterial(2) readString", quoted(this->readString()));
        step("count *GEOMOBJECT", std::to_string(this->rechercher_nb_occurences("*GEOMOBJECT")));
        this->rechercher_occurence("*MESH_NUMVERTEX");
        step("rechercher_occurence(*MESH_NUMVERTEX) readFloat", bits(this->readFloat()));
        step("count *MESH_TFACE", std::to_string(this->rechercher_nb_occurences("*MESH_TFACE")));
        step("readString at the end", quoted(this->readString()));
    }

private:
    static std::string quoted(const std::string& s) { return "\"" + escaped(s) + "\""; }
    static void step(const char* what, const std::string& result) { std::cout << what << ": " << result << "\n"; }
};

// ---- loading ------------------------------------------------------------------
//
// The oracle loads in this process: its count check throws (status 1). Where it
// loaded (status 0), aseObject loads in this process too, the same way. Where
// it ended on its count check, aseObject is expected to end its process with
// exit(1), which only a child process can show: it loads in a child, as every
// load once did. A fork costs more than a load, and under AddressSanitizer
// several times more: most mutations load, so most comparisons need none; and
// of the mutants that end so, one in eight loads in a child, the rest here with
// the reader told to stop instead of exiting (the same output up to its stop).

struct Outcome {
    std::string out;     // everything the load wrote to standard output
    std::string status;  // "exit N", "signal N", "exception ...", or how the child could not be run
};

// One comparison, for failure messages and for the guard below.
struct Case {
    std::string path;                      // the file both readers load
    std::string header;                    // what a failure message starts with: the seed and how to rerun it
    const std::string* text = nullptr;     // a mutant's bytes, kept at kept_path when it fails
    std::string kept_dir, kept_path;
    size_t chunk_bytes = 0;                // aseObject's line chunks: 0 the programs' size, else this many bytes
    bool mapped = false;                   // aseObject reads the file mapped (set_mapped_reads)
    bool exit_in_child = true;             // where the oracle ends on its counts: aseObject's exit(1) seen in a child
};

void write_bytes(const std::string& path, const std::string& bytes);

// The header, the mutated file kept and shown, then the difference.
std::string failure_message(const Case& c, const std::string& diff) {
    std::ostringstream m;
    m << c.header << diff;
    if (c.text) {
        fs::create_directories(c.kept_dir);
        write_bytes(c.kept_path, *c.text);
        m << "---- mutated file, " << c.text->size() << " bytes ----\n" << escaped(*c.text, true) << "\n---- end ----";
    }
    return m.str();
}

std::string difference(const Outcome& fast, const Outcome& ref);

// A load in this process that ends the process instead of returning (aseObject
// calls exit where the oracle loaded, a crash, a sanitizer's abort, a hang cut
// by the alarm) must still name its case: these say which it was on standard
// error before the process ends.
struct Guard {
    volatile sig_atomic_t loading = 0;
    const char* reader = "";
    const Case* now = nullptr;
    const std::stringbuf* out = nullptr;  // what the reader has written so far
    const Outcome* ref = nullptr;         // the oracle's load, while aseObject runs
    struct sigaction previous[NSIG];
};
Guard guard;

const int kFatalSignals[] = {SIGALRM, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void write_all(const char* p, size_t n) {
    while (n > 0) {
        const ssize_t k = write(STDERR_FILENO, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return;
        p += k;
        n -= static_cast<size_t>(k);
    }
}
void write_str(const char* s) { write_all(s, std::strlen(s)); }

// Only what a signal handler may call: write, mkdir, open, close.
void on_fatal_signal(int sig, siginfo_t* info, void*) {
    if (guard.loading) {
        guard.loading = 0;
        write_str("\ndifferential_tests: ");
        write_str(guard.reader);
        write_str(sig == SIGALRM ? " took too long (the alarm rang)" : sig == SIGABRT ? " aborted" : " crashed");
        write_str(" loading in this process: ");
        write_all(guard.now->header.data(), guard.now->header.size());
        if (guard.now->text) {
            mkdir(guard.now->kept_dir.c_str(), 0777);
            const int fd = open(guard.now->kept_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (fd >= 0) {
                const std::string& t = *guard.now->text;
                for (size_t done = 0; done < t.size();) {
                    const ssize_t k = write(fd, t.data() + done, t.size() - done);
                    if (k <= 0) break;
                    done += static_cast<size_t>(k);
                }
                close(fd);
            }
        }
    }
    // Then the signal ends the process as it would have: the handler from
    // before (the sanitizer's, which reports a fault) or the default. A fault
    // comes back when the instruction runs again; a sent signal is sent again.
    sigaction(sig, &guard.previous[sig], nullptr);
    if (sig == SIGALRM || sig == SIGABRT || info->si_code <= 0) raise(sig);
}

void on_exit_during_load(int status, void*) {
    if (!guard.loading) return;
    guard.loading = 0;
    alarm(0);
    // The load's output so far, as a child's would have been.
    const Outcome fast{guard.out->str(), "exit " + std::to_string(status)};
    const Outcome none{"", "(no load)"};
    std::fprintf(stderr, "\ndifferential_tests: %s ended the process with exit(%d) loading in this process: %s\n",
                 guard.reader, status, failure_message(*guard.now, difference(fast, guard.ref ? *guard.ref : none)).c_str());
    std::fflush(stderr);
    _exit(status == 0 ? 1 : status);
}

void install_guard() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int sig : kFatalSignals) {
        struct sigaction a = {};
        a.sa_sigaction = on_fatal_signal;
        a.sa_flags = SA_SIGINFO;
        sigemptyset(&a.sa_mask);
        sigaction(sig, &a, &guard.previous[sig]);
    }
    on_exit(on_exit_during_load, nullptr);
}

// Standard output into a string for one load, with cout's format as it was
// before it, so that each load starts as in a fresh process.
class CapturedCout {
public:
    CapturedCout() : format_(nullptr), state_(std::cout.rdstate()) {
        std::cout.flush();
        format_.copyfmt(std::cout);
        previous_ = std::cout.rdbuf(&text_);
    }
    ~CapturedCout() {
        std::cout.rdbuf(previous_);
        std::cout.copyfmt(format_);
        std::cout.clear(state_);
    }
    CapturedCout(const CapturedCout&) = delete;
    CapturedCout& operator=(const CapturedCout&) = delete;
    const std::stringbuf& buf() const { return text_; }

private:
    std::stringbuf text_;
    std::ios format_;
    std::ios::iostate state_;
    std::streambuf* previous_ = nullptr;
};

// Loads c.path with Reader in this process, then dumps. ref: the oracle's
// outcome, when aseObject loads. stop: aseObject stops on a count that does
// not match, its status then "exit 1" as its exit would have been, and no dump.
template <class Reader>
Outcome load_here(const Case& c, unsigned timeout_seconds, const Outcome* ref, bool stop = false) {
    install_guard();
    Outcome r;
    {
        CapturedCout captured;
        guard.reader = std::is_same_v<Reader, aseObject> ? "aseObject" : "the oracle";
        guard.now = &c;
        guard.out = &captured.buf();
        guard.ref = ref;
        guard.loading = 1;
        alarm(timeout_seconds);
        try {
            if constexpr (std::is_same_v<Reader, aseObject>) {
                Probe<Reader> mesh(c.path.c_str(), stop ? aseOnMismatch::stop_reading : aseOnMismatch::exit_process);
                const bool went_through = mesh.stopped().block == aseStop::none;
                if (went_through) mesh.dump();
                r.status = went_through ? "exit 0" : "exit 1";
            } else {
                Probe<Reader> mesh(c.path.c_str());
                mesh.dump();
                r.status = "exit 0";
            }
        } catch (const streamAse::CountMismatch&) {
            r.status = "exit 1";
        } catch (const std::exception& e) {
            // A child would have ended on it (std::terminate): a difference, with the seed.
            r.status = std::string("exception ") + e.what();
        }
        alarm(0);
        guard.loading = 0;
        r.out = captured.buf().str();
    }
    return r;
}

// Loads path with Reader in a child whose standard output is a pipe, then dumps.
// alarm() ends a child that hangs: a reader loop that never ends shows as signal 14.
template <class Reader>
Outcome load_in_child(const std::string& path, unsigned timeout_seconds) {
    Outcome r;
    std::cout.flush();
    std::fflush(nullptr);  // nothing buffered before the fork is written twice
    int fds[2];
    if (pipe(fds) != 0) {
        r.status = std::string("pipe failed: ") + std::strerror(errno);
        return r;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        r.status = std::string("fork failed: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return r;
    }
    if (pid == 0) {
        // The child's end is its status: no guard, the signal handlers from
        // before it (the sanitizer's, or none).
        guard.loading = 0;
        for (int sig : kFatalSignals) sigaction(sig, &guard.previous[sig], nullptr);
        close(fds[0]);
        if (dup2(fds[1], STDOUT_FILENO) < 0) _exit(99);
        close(fds[1]);
        // Line by line, so that a child that aborts still shows how far it got.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        // The loader's exit(1) ends the child here, before the handlers
        // registered earlier: a leak check, with the mesh still on the stack,
        // would find nothing and cost milliseconds a child.
        on_exit([](int status, void*) {
            std::fflush(stdout);
            _exit(status);
        }, nullptr);
        alarm(timeout_seconds);
        {
            Probe<Reader> mesh(path.c_str());
            mesh.dump();
        }
        std::cout.flush();
        std::fflush(stdout);
        _exit(0);
    }
    close(fds[1]);
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n > 0) {
            r.out.append(chunk, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(fds[0]);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(st)) {
        r.status = "exit " + std::to_string(WEXITSTATUS(st));
    } else if (WIFSIGNALED(st)) {
        r.status = "signal " + std::to_string(WTERMSIG(st));
    } else {
        r.status = "wait status " + std::to_string(st);
    }
    return r;
}

std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> lines;
    std::string::size_type b = 0;
    while (b < s.size()) {
        std::string::size_type e = s.find('\n', b);
        if (e == std::string::npos) e = s.size();
        lines.push_back(s.substr(b, e - b));
        b = e + 1;
    }
    return lines;
}

// Empty when both readers agree; otherwise the statuses and the first line
// where the two outputs part, with the line before it for its place.
std::string difference(const Outcome& fast, const Outcome& ref) {
    if (fast.status == ref.status && fast.out == ref.out) return "";
    std::ostringstream d;
    d << "aseObject " << fast.status << ", oracle " << ref.status << "\n";
    if (fast.out == ref.out) {
        d << "outputs are the same (" << fast.out.size() << " bytes)\n";
        return d.str();
    }
    const std::vector<std::string> a = lines_of(fast.out), b = lines_of(ref.out);
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    auto line = [](const std::vector<std::string>& v, size_t k) {
        return k < v.size() ? "\"" + escaped(v[k]) + "\"" : std::string("<end of output>");
    };
    d << "first difference at output line " << i + 1 << "\n";
    if (i > 0) d << "  both:      " << line(a, i - 1) << "\n";
    d << "  aseObject: " << line(a, i) << "\n";
    d << "  oracle:    " << line(b, i) << "\n";
    // Same lines but one output ends without its last newline.
    if (a.size() == b.size() && i == a.size()) d << "  (the outputs differ only in their last newline)\n";
    return d.str();
}

struct Verdict {
    std::string diff;    // empty when the readers agree
    std::string status;  // the oracle's
};

// A reference that crashes, hangs or throws is a fault too, even when the fast reader does the same.
Verdict compare_loads(const Case& c, unsigned timeout_seconds) {
    const Outcome ref = load_here<streamAse>(c, timeout_seconds, nullptr);
    // Small chunks on two threads cut the lists of the small files too.
    set_parse_chunk_bytes(c.chunk_bytes);
    set_parse_threads(c.chunk_bytes == 0 ? 0 : 2);
    set_mapped_reads(c.mapped);
    const Outcome fast = ref.status == "exit 0"  ? load_here<aseObject>(c, timeout_seconds, &ref)
                         : c.exit_in_child ? load_in_child<aseObject>(c.path, timeout_seconds)
                                           : load_here<aseObject>(c, timeout_seconds, &ref, true);
    set_parse_chunk_bytes(0);
    set_parse_threads(0);
    set_mapped_reads(false);
    std::string diff = difference(fast, ref);
    if (ref.status != "exit 0" && ref.status != "exit 1") diff += "the oracle did not finish: " + ref.status + "\n";
    return Verdict{diff, ref.status};
}

// ---- aseinfo's one pass ---------------------------------------------------------
//
// Where the scene reader's pass vouches for the exact reader's facts
// (exactFacts.h), aseinfo prints the exact report from them: it must be the
// bytes the exact reader writes, and the load the same, on every case.

std::string load_text(const ExactLoad& e) {
    std::ostringstream o;
    o << "## load\ndeclared " << e.declared_vertices << " " << e.declared_faces << " " << e.declared_tvertices
      << "\nread " << e.vertices << " " << e.faces << " " << e.tvertices << "\nbad corners " << e.bad_corners
      << " texture corners " << e.bad_tcorners << "\nmaterial ref " << e.material_ref << "\nbox " << e.box.count
      << " finite " << e.box.finite << " " << bits(e.box.lo.x) << " " << bits(e.box.lo.y) << " " << bits(e.box.lo.z)
      << " to " << bits(e.box.hi.x) << " " << bits(e.box.hi.y) << " " << bits(e.box.hi.z) << "\nstop " << e.stop.block
      << " " << e.stop.declared << " " << e.stop.found << "\n";
    return o.str();
}

struct FastPath {
    bool vouched = false;
    std::string declined;  // why not, when not vouched
    std::string diff;      // empty when the report and load are the exact reader's
};

// The scene reader reads with the case's line chunks and mapping.
FastPath compare_fast_path(const Case& c) {
    FastPath r;
    set_parse_chunk_bytes(c.chunk_bytes);
    set_parse_threads(c.chunk_bytes == 0 ? 0 : 2);
    set_mapped_reads(c.mapped);
    ExactFacts facts;
    read_scene(c.path.c_str(), &facts);
    set_parse_chunk_bytes(0);
    set_parse_threads(0);
    set_mapped_reads(false);
    r.vouched = facts.vouched;
    r.declined = facts.declined;
    if (!facts.vouched) return r;
    std::ostringstream fast_report;
    const ExactLoad fast = exact_from_facts(c.path.c_str(), facts, fast_report);
    Outcome by_facts{fast_report.str() + load_text(fast), "vouched"}, by_reader;
    {
        CapturedCout captured;
        const ExactLoad exact = load_exactly(c.path.c_str());
        by_reader.out = captured.buf().str() + load_text(exact);
    }
    by_reader.status = "vouched";
    const std::string d = difference(by_facts, by_reader);
    if (!d.empty())
        r.diff =
            "aseinfo's report from the scene reader's facts (\"aseObject\" below) is not the exact reader's "
            "(\"oracle\" below)\n" +
            d;
    return r;
}

// A fixture or the sample, as it is.
Case file_case(const std::string& path) {
    Case c;
    c.path = path;
    c.header = "file " + path + "\n";
    return c;
}

// ---- files ----------------------------------------------------------------------

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> fixture_names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(TEST_DATA_DIR))
        if (e.is_regular_file() && e.path().extension() == ".ase") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each fixture's bytes, in the order of fixture_names(): what is mutated.
std::vector<std::string> fixture_sources(const std::vector<std::string>& names) {
    std::vector<std::string> sources;
    for (const auto& name : names) sources.push_back(read_bytes(std::string(TEST_DATA_DIR) + "/" + name));
    return sources;
}

// A fresh directory for one test's mutated files, removed with it.
class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (fs::temp_directory_path() / "difftest-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// ---- mutations ------------------------------------------------------------------

// A file as tokens and the whitespace runs around them: gaps[i] stands before
// tokens[i], and the last gap after the last token.
struct Doc {
    std::vector<std::string> tokens;
    std::vector<std::string> gaps;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

Doc split(const std::string& text) {
    Doc d;
    size_t i = 0;
    for (;;) {
        size_t b = i;
        while (i < text.size() && is_space(text[i])) ++i;
        d.gaps.push_back(text.substr(b, i - b));
        if (i == text.size()) break;
        b = i;
        while (i < text.size() && !is_space(text[i])) ++i;
        d.tokens.push_back(text.substr(b, i - b));
    }
    return d;
}

std::string join(const Doc& d) {
    std::string s;
    for (size_t i = 0; i < d.tokens.size(); ++i) s += d.gaps[i] + d.tokens[i];
    return s + d.gaps.back();
}

// Numbers where stream extraction has its own ideas: partial numbers, out of
// range, signs alone, hex, and decimal strings that only exact rounding gets right.
const char* const kOddNumbers[] = {
    "1.5x", "-", "+", "1e", "1e999", "-1e999", "1e-999", "nan", "0x10", "99999999999", "-2147483649", "2147483647",
    "-2147483648", "2147483648", "3.", ".5", "--1", "1.2.3", "-0", "-0.0", "+5", "1e5", "1E+2", "inf", "0x1p3", "007",
    "1e-45", "1e-40", "3.4028235e38", "3.4028236e38", "1.000000059604644775390625001", "1.00000017881393432617187499",
    "0.1000000000000000055511151231257827", "00000000000000000000001", "1,5", ".", "e5", "-.5", "5-", "1e+", "1e-",
};

const char* const kKeywords[] = {
    "*MESH_FACE", "*MESH_VERTEX", "*MESH_TVERT", "*MESH_TFACE", "*GEOMOBJECT", "*MATERIAL", "*MATERIAL_REF",
    "*MESH_NUMVERTEX", "*MESH_NUMFACES", "*MESH_NUMTVERTEX", "A:", "B:", "C:", "}", "{", "*BITMAP", "*MATERIAL_NAME",
    "*MATERIAL_DIFFUSE", "*UVW_U_TILING", "*UVW_V_TILING", "\"\"", "\"", "x",
};

const char* const kCounts[] = {"-1", "0", "1", "2", "3", "7", "40", "2147483647", "-2147483648", "99999999999", "abc", "1e3", "3.5"};

const char* const kGaps[] = {"\t", "\f", "\v", "\r", "\r\n", "  ", " \t\f\v\r\n "};

template <size_t N>
std::string pick(std::mt19937_64& rng, const char* const (&list)[N]) {
    return list[rng() % N];
}

bool looks_numeric(const std::string& t) {
    return !t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-' || t[0] == '.' || t[0] == '+');
}

bool is_count_keyword(const std::string& t) {
    return t == "*MESH_NUMVERTEX" || t == "*MESH_NUMFACES" || t == "*MESH_NUMTVERTEX" || t == "*MATERIAL_REF";
}

// An index of a token for which pred holds, or a random one when none does.
template <class Pred>
size_t find_token(std::mt19937_64& rng, const Doc& d, Pred pred) {
    std::vector<size_t> hits;
    for (size_t i = 0; i < d.tokens.size(); ++i)
        if (pred(d.tokens[i])) hits.push_back(i);
    if (hits.empty()) return rng() % d.tokens.size();
    return hits[rng() % hits.size()];
}

struct Mutant {
    std::string text;
    std::string steps;  // what was done, for the failure message
};

// One to four token edits, then perhaps a whole-file change and a cut; all drawn from seed.
Mutant mutate(const std::string& source, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    Doc d = split(source);
    std::ostringstream steps;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < edits && !d.tokens.empty(); ++k) {
        const size_t i = rng() % d.tokens.size();
        switch (rng() % 10) {
            case 0:
                steps << "drop token " << i << "; ";
                d.tokens.erase(d.tokens.begin() + static_cast<long>(i));
                d.gaps.erase(d.gaps.begin() + static_cast<long>(i) + 1);
                break;
            case 1:
                steps << "duplicate token " << i << "; ";
                d.tokens.insert(d.tokens.begin() + static_cast<long>(i), d.tokens[i]);
                d.gaps.insert(d.gaps.begin() + static_cast<long>(i) + 1, " ");
                break;
            case 2: {
                const size_t j = (rng() % 2) ? (i + 1) % d.tokens.size() : rng() % d.tokens.size();
                steps << "swap tokens " << i << " " << j << "; ";
                std::swap(d.tokens[i], d.tokens[j]);
                break;
            }
            case 3:
            case 4: {
                const size_t n = find_token(rng, d, looks_numeric);
                d.tokens[n] = pick(rng, kOddNumbers);
                steps << "number " << n << " -> " << escaped(d.tokens[n]) << "; ";
                break;
            }
            case 5: {
                const size_t n = find_token(rng, d, [](const std::string& t) { return t.size() > 1 && (t[0] == '*' || t.back() == ':'); });
                std::string& t = d.tokens[n];
                switch (rng() % 4) {
                    case 0: std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); }); break;
                    case 1: t += (rng() % 2) ? ":" : "_LIST"; break;
                    case 2: t.pop_back(); break;
                    default: t.insert(t.begin() + static_cast<long>(rng() % t.size()), static_cast<char>((rng() % 2) ? '\0' : '\xE0')); break;
                }
                steps << "keyword " << n << " -> " << escaped(t) << "; ";
                break;
            }
            case 6: {
                const size_t n = find_token(rng, d, [](const std::string& t) { return t == "}" || t == "{"; });
                steps << "drop brace-ish token " << n << "; ";
                d.tokens.erase(d.tokens.begin() + static_cast<long>(n));
                d.gaps.erase(d.gaps.begin() + static_cast<long>(n) + 1);
                break;
            }
            case 7: {
                const std::string kw = pick(rng, kKeywords);
                steps << "insert " << escaped(kw) << " at " << i << "; ";
                d.tokens.insert(d.tokens.begin() + static_cast<long>(i), kw);
                d.gaps.insert(d.gaps.begin() + static_cast<long>(i) + 1, " ");
                break;
            }
            case 8: {
                const size_t n = find_token(rng, d, is_count_keyword);
                if (n + 1 < d.tokens.size()) {
                    d.tokens[n + 1] = pick(rng, kCounts);
                    steps << "value after " << escaped(d.tokens[n]) << " -> " << d.tokens[n + 1] << "; ";
                }
                break;
            }
            default: {
                const size_t g = rng() % d.gaps.size();
                d.gaps[g] = pick(rng, kGaps);
                steps << "gap " << g << " -> \"" << escaped(d.gaps[g]) << "\"; ";
                break;
            }
        }
    }
    std::string text = join(d);
    if (rng() % 8 == 0) {
        steps << "CR LF; ";
        std::string crlf;
        for (char c : text) crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
        text = crlf;
    }
    if (rng() % 10 == 0) {
        steps << "tabs and form feeds for spaces; ";
        for (char& c : text)
            if (c == ' ') c = (rng() % 2) ? '\t' : '\f';
    }
    if (rng() % 8 == 0 && !text.empty() && text.back() == '\n') {
        steps << "no last newline; ";
        text.pop_back();
    }
    if (rng() % 5 == 0) {
        const size_t at = rng() % (text.size() + 1);
        steps << "cut at byte " << at << "; ";
        text.resize(at);
    }
    return Mutant{text, steps.str()};
}

int env_int(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// ---- tests ------------------------------------------------------------------------

// aseObject's lists are read in chunks of lines: the programs' size (one
// chunk for any fixture), a line or so, a few lines.
const size_t kChunkSizes[] = {0, 1, 100};

// Every fixture as it is, a path that names no file, and a directory; with
// the programs' chunks also from the file mapped.
TEST(Differential, FixturesAndOddPaths) {
    std::vector<std::string> paths;
    for (const auto& name : fixture_names()) paths.push_back(std::string(TEST_DATA_DIR) + "/" + name);
    ASSERT_GT(paths.size(), 20u) << "fixtures not found in " << TEST_DATA_DIR;
    paths.push_back(std::string(TEST_DATA_DIR) + "/no-such-file.ase");
    paths.push_back(TEST_DATA_DIR);
    for (const auto& path : paths) {
        for (size_t chunk : kChunkSizes) {
            SCOPED_TRACE(path + ", chunks of " + std::to_string(chunk) + " bytes");
            Case c = file_case(path);
            c.chunk_bytes = chunk;
            EXPECT_EQ(compare_loads(c, 60).diff, "");
            EXPECT_EQ(compare_fast_path(c).diff, "");
        }
        SCOPED_TRACE(path + ", mapped");
        Case c = file_case(path);
        c.mapped = true;
        EXPECT_EQ(compare_loads(c, 60).diff, "");
        EXPECT_EQ(compare_fast_path(c).diff, "");
    }
}

// The sample: a real exporter's shape and size, thousands of faces.
TEST(Differential, SampleStatue) {
    for (size_t chunk : kChunkSizes) {
        SCOPED_TRACE("chunks of " + std::to_string(chunk) + " bytes");
        Case c = file_case(SAMPLE_STATUE);
        c.chunk_bytes = chunk;
        const Verdict v = compare_loads(c, 300);
        EXPECT_EQ(v.diff, "");
        EXPECT_EQ(v.status, "exit 0");
        const FastPath fast = compare_fast_path(c);
        EXPECT_TRUE(fast.vouched) << fast.declined;
        EXPECT_EQ(fast.diff, "");
    }
}

// How often aseinfo's one pass vouches: for the plain files always (a
// fixture written as exporters write, one with a lightmap's channel, one of
// many objects, the statue, the benchmark's torus in small), never for what
// the exact reader reads otherwise. The share over
// all fixtures is printed.
TEST(Differential, OnePassVouchesForPlainFiles) {
    auto vouch = [](const std::string& path) {
        Case c = file_case(path);
        const FastPath fast = compare_fast_path(c);
        EXPECT_EQ(fast.diff, "") << path;
        return fast;
    };
    int vouched = 0;
    const std::vector<std::string> names = fixture_names();
    for (const auto& name : names) {
        const FastPath fast = vouch(std::string(TEST_DATA_DIR) + "/" + name);
        vouched += fast.vouched;
        if (!fast.vouched) std::cout << "declined: " << name << ": " << fast.declined << "\n";
    }
    std::cout << vouched << " of " << names.size() << " fixtures vouched for\n";

    for (const std::string& plain : {std::string(TEST_DATA_DIR) + "/example.ase", std::string(SAMPLE_STATUE),
                                     std::string(TEST_DATA_DIR) + "/unreal-lightmap-second-channel.ase",
                                     std::string(TEST_DATA_DIR) + "/twelve-objects.ase"}) {
        const FastPath fast = vouch(plain);
        EXPECT_TRUE(fast.vouched) << plain << ": " << fast.declined;
    }
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string make = std::string(MAKE_TORUS) + " " + scratch.path() + "/torus-12x8.ase 12 8 > /dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const FastPath torus = vouch(scratch.path() + "/torus-12x8.ase");
    EXPECT_TRUE(torus.vouched) << torus.declined;

    // Fewer texture vertices declared than listed: the exact reader reads
    // the first ones, and its report and load come from the facts still.
    for (const char* fewer : {"*MESH_NUMTVERTEX 2", "*MESH_NUMTVERTEX 0"}) {
        std::string text = read_bytes(std::string(TEST_DATA_DIR) + "/textured-quad.ase");
        const size_t at = text.find("*MESH_NUMTVERTEX 4");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(fewer), fewer);
        write_bytes(scratch.path() + "/fewer.ase", text);
        const FastPath fast = vouch(scratch.path() + "/fewer.ase");
        EXPECT_TRUE(fast.vouched) << fewer << ": " << fast.declined;
    }

    // What the exact reader reads otherwise, each declined for its reason.
    const struct {
        const char* fixture;
        const char* why;
    } kDeclined[] = {
        {"example-utf16le.ase", "UTF-16"},
        {"face-count-mismatch.ase", "face count"},
        {"face-corner-order.ase", "corners"},
        {"vertex-extra-value.ase", "read as a token"},
        {"krximpexp-morph-frames-only.ase", "mesh frame before object 1's own"},
        {"su2ase-material-ref-empty.ase", "*MATERIAL_REF"},
        {"last-token-keyword.ase", "*GEOMOBJECT"},
    };
    for (const auto& d : kDeclined) {
        const FastPath fast = vouch(std::string(TEST_DATA_DIR) + "/" + d.fixture);
        EXPECT_FALSE(fast.vouched) << d.fixture;
        EXPECT_NE(fast.declined.find(d.why), std::string::npos) << d.fixture << ": " << fast.declined;
    }
}

// Seeded mutations of the fixtures; this shard takes its share of the seeds.
// DIFFTEST_CASES changes how many there are in all, DIFFTEST_SEED runs one seed alone.
class MutatedFixtures : public testing::TestWithParam<int> {};

TEST_P(MutatedFixtures, SameAsOracle) {
    const int shard = GetParam();
    const int cases = env_int("DIFFTEST_CASES", kDefaultCases);
    const int only = env_int("DIFFTEST_SEED", -1);
    const std::vector<std::string> names = fixture_names();
    const std::vector<std::string> sources = fixture_sources(names);
    ASSERT_FALSE(sources.empty());
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty()) << "no temporary directory";
    // A failing mutant is kept beside the test's working directory, and shown.
    const std::string kept_dir = fs::absolute("difftest-failures").string();

    int failures = 0, loaded = 0, ended = 0, vouched = 0;
    for (int seed = shard * cases / kShards; seed < (shard + 1) * cases / kShards; ++seed) {
        if (only >= 0 && seed != only) continue;
        const size_t from = static_cast<size_t>(seed) % sources.size();
        const Mutant m = mutate(sources[from], static_cast<std::uint64_t>(seed));
        Case c;
        c.path = scratch.path() + "/mutant.ase";
        c.text = &m.text;
        c.kept_dir = kept_dir;
        c.kept_path = kept_dir + "/seed-" + std::to_string(seed) + ".ase";
        // Every other mutant has its lists read in chunks of 1 to 64 bytes;
        // one in three is read from the file mapped.
        c.chunk_bytes = seed % 2 ? 1 + static_cast<size_t>(seed / 2) % 64 : 0;
        c.mapped = seed % 3 == 0;
        c.exit_in_child = seed % 8 == 0;
        c.header = "seed " + std::to_string(seed) + " (rerun alone: DIFFTEST_SEED=" + std::to_string(seed) +
                   " differential_tests --gtest_filter='Seeds/*'), mutation of " + names[from] + ": " + m.steps +
                   (c.chunk_bytes ? "lines in chunks of " + std::to_string(c.chunk_bytes) + " bytes; " : "") +
                   (c.mapped ? "mapped; " : "") +
                   "\nkept as " + c.kept_path + "\n";
        write_bytes(c.path, m.text);
        Verdict v = compare_loads(c, 20);
        loaded += v.status == "exit 0";
        ended += v.status == "exit 1";
        const FastPath fast = compare_fast_path(c);
        vouched += fast.vouched;
        v.diff += fast.diff;
        if (v.diff.empty()) continue;

        ADD_FAILURE() << failure_message(c, v.diff);
        if (++failures == 5) {
            ADD_FAILURE() << "stopping this shard after 5 differences";
            break;
        }
    }
    // Mutations that only ever hit the count check would test little: show the mix.
    std::cout << "shard " << shard << ": " << loaded << " mutants loaded, " << ended << " ended on a count mismatch, "
              << vouched << " vouched for by the scene reader's pass\n";
    if (failures == 0 && only < 0 && cases >= 1000) {
        EXPECT_GT(loaded, cases / kShards / 10) << "the mutations break nearly every file";
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MutatedFixtures, testing::Range(0, kShards));

// The scene reader has no oracle of its own: its lists read as plain lines,
// in chunks of 1 to 64 bytes on two threads, must give what reading them
// token by token gives (one in three read from the file mapped), and the
// mesh built on two threads by ranges of 1 to 4 faces what one thread
// builds. On the same mutations of the fixtures,
// DIFFTEST_CASES and DIFFTEST_SEED as above.
constexpr int kSceneShards = 4;

class MutatedScenes : public testing::TestWithParam<int> {};

TEST_P(MutatedScenes, LinesAsTokensTwoThreadsAsOne) {
    const int shard = GetParam();
    const int cases = env_int("DIFFTEST_CASES", kDefaultCases);
    const int only = env_int("DIFFTEST_SEED", -1);
    const std::vector<std::string> names = fixture_names();
    const std::vector<std::string> sources = fixture_sources(names);
    ASSERT_FALSE(sources.empty());
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty()) << "no temporary directory";
    const std::string path = scratch.path() + "/mutant.ase";
    struct Restore {
        ~Restore() {
            set_line_parsing(true);
            set_parse_chunk_bytes(0);
            set_parse_threads(0);
            set_mesh_chunk_faces(0);
            set_mapped_reads(false);
        }
    } restore;

    int failures = 0;
    for (int seed = shard * cases / kSceneShards; seed < (shard + 1) * cases / kSceneShards; ++seed) {
        if (only >= 0 && seed != only) continue;
        const size_t from = static_cast<size_t>(seed) % sources.size();
        const Mutant m = mutate(sources[from], static_cast<std::uint64_t>(seed));
        write_bytes(path, m.text);
        const size_t chunk = 1 + static_cast<size_t>(seed) % 64;
        const size_t faces = 1 + static_cast<size_t>(seed) % 4;

        set_line_parsing(false);
        set_parse_threads(1);
        const Scene tokens = read_scene(path.c_str());
        const std::string mesh_one = dump_mesh(build_scene_mesh(tokens));
        set_line_parsing(true);
        set_parse_chunk_bytes(chunk);
        set_parse_threads(2);
        set_mesh_chunk_faces(faces);
        const bool mapped = seed % 3 == 0;
        set_mapped_reads(mapped);
        const Scene lines = read_scene(path.c_str());
        set_mapped_reads(false);
        const std::string mesh_two = dump_mesh(build_scene_mesh(lines));

        const std::string a = dump_scene(tokens), b = dump_scene(lines);
        if (a == b && mesh_one == mesh_two) continue;
        const Outcome by_tokens{a + mesh_one, "read"}, by_lines{b + mesh_two, "read"};
        ADD_FAILURE() << "seed " << seed << " (rerun alone: DIFFTEST_SEED=" << seed
                      << " differential_tests --gtest_filter='SceneSeeds/*'), mutation of " << names[from] << ": "
                      << m.steps << "lines in chunks of " << chunk << " bytes" << (mapped ? ", mapped" : "")
                      << ", mesh ranges of " << faces << " faces\n"
                      << "(\"aseObject\" below is the line reading on two threads, \"oracle\" the token reading on one)\n"
                      << difference(by_lines, by_tokens) << "---- mutated file ----\n" << escaped(m.text, true);
        if (++failures == 5) {
            ADD_FAILURE() << "stopping this shard after 5 differences";
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SceneSeeds, MutatedScenes, testing::Range(0, kSceneShards));

}  // namespace
