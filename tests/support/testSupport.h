// Test helpers every suite shares: a temporary folder, files read whole,
// standard output and error captured, a program run for its output.
#ifndef TESTS_TESTSUPPORT_H
#define TESTS_TESTSUPPORT_H

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

// A fresh folder under the system's temporary directory, removed with all it
// holds afterwards.
struct TempDir {
    TempDir() : path(make()) {}
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The path of `name` in the folder; dir / name says the same.
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::string operator/(const std::string& name) const { return file(name); }

    // Writes `text` (a placeholder byte if none is given) as `name`, whose
    // folder must be there, and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& text = "x") const {
        std::ofstream(path / name, std::ios::binary) << text;
        return path / name;
    }

    const std::filesystem::path path;

private:
    static std::filesystem::path make() {
        std::string pattern = (std::filesystem::temp_directory_path() / "aseviewer-test-XXXXXX").string();
        if (mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("cannot make a folder like " + pattern);
        return pattern;
    }
};

// A file's bytes, or "" if it cannot be read.
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Redirects a stream into a string for the life of the object.
class StreamCapture {
public:
    explicit StreamCapture(std::ostream& stream) : stream_(stream), old_(stream.rdbuf(buf_.rdbuf())) {}
    ~StreamCapture() { stream_.rdbuf(old_); }
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    std::string str() const { return buf_.str(); }

private:
    std::ostringstream buf_;  // before old_: the constructor hands it over
    std::ostream& stream_;
    std::streambuf* old_;
};

struct CoutCapture : StreamCapture {
    CoutCapture() : StreamCapture(std::cout) {}
};

struct CerrCapture : StreamCapture {
    CerrCapture() : StreamCapture(std::cerr) {}
};

struct RunResult {
    std::string out;  // standard output only
    int status;       // exit status, or -1 if it did not exit normally
};

// Runs a shell command line and collects its standard output and exit status.
inline RunResult run_command(const std::string& cmd) {
    RunResult r{"", -1};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, p)) > 0) r.out.append(chunk, n);
    int st = pclose(p);
    if (st != -1 && WIFEXITED(st)) r.status = WEXITSTATUS(st);
    return r;
}

// The test programs that read fixtures are given the folder of tests/data.
#ifdef TEST_DATA_DIR
// The path of a fixture in tests/data.
inline std::string data_path(const std::string& name) { return std::string(TEST_DATA_DIR) + "/" + name; }

// A fixture's bytes.
inline std::string fixture_text(const std::string& name) { return read_file(data_path(name)); }
#endif

#endif
