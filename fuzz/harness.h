// What both fuzz targets share: the input as a file the readers can open by
// path, the reader's report sent nowhere or kept, and the viewer's loader's
// exit(1) on a count mismatch turned into an exception the target catches.
#ifndef FUZZ_HARNESS_H
#define FUZZ_HARNESS_H

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

// Thrown by the wrapped exit() while an input is being read: unwinding
// destroys the half-built model, so nothing leaks and its file is closed.
struct LoaderExit {
    int status;
};

// Silences standard output (the readers' reports) once per process.
void fuzz_quiet_stdout();

// Keeps what std::cout is given, from construction to stop() (or the end of
// its life), for a report to be compared with another.
class FuzzStdout {
public:
    FuzzStdout() : shown_(std::cout.rdbuf(kept_.rdbuf())) {}
    ~FuzzStdout() { stop(); }
    FuzzStdout(const FuzzStdout&) = delete;
    FuzzStdout& operator=(const FuzzStdout&) = delete;

    void stop() {
        if (shown_ != nullptr) std::cout.rdbuf(shown_);
        shown_ = nullptr;
    }
    std::string str() const { return kept_.str(); }

private:
    std::ostringstream kept_;
    std::streambuf* shown_;
};

// Writes the input to a memory-backed file and returns a path that opens it
// (a regular file, as the readers require).
std::string fuzz_input_path(const uint8_t* data, size_t size);

// Runs body with exit() turned into LoaderExit; returns the exit status it
// caught, or -1 when body returned normally.
template <class Body>
int fuzz_catch_exit(Body body);

// With FUZZ_REPORT_EXITS set, says on standard error which inputs ended in
// the loader's exit: how tools/fuzz.sh checks that the wrap unwinds.
void fuzz_note_exit(int status);

// Set while an input runs: only then does the wrapped exit() throw, so that
// libFuzzer's own exits (end of the run, a finding) stay real exits.
extern bool fuzz_in_input;

template <class Body>
int fuzz_catch_exit(Body body) {
    fuzz_in_input = true;
    int status = -1;
    try {
        body();
    } catch (const LoaderExit& e) {
        status = e.status;
    }
    fuzz_in_input = false;
    fuzz_note_exit(status);
    return status;
}

#endif
