// The fuzz targets' shared harness: memfd input, quiet stdout, exit() wrapped
// at link time (-Wl,--wrap=exit) so that the loader's count-mismatch exit,
// which is its documented behaviour, is told apart from a finding.
#include "harness.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

bool fuzz_in_input = false;

extern "C" [[noreturn]] void __real_exit(int status);

extern "C" [[noreturn]] void __wrap_exit(int status) {
    if (fuzz_in_input) throw LoaderExit{status};
    __real_exit(status);
}

void fuzz_quiet_stdout() {
    static bool done = false;
    if (done) return;
    done = true;
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, 1);
        close(null);
    }
}

std::string fuzz_input_path(const uint8_t* data, size_t size) {
    // One memfd per process, rewritten for each input: no disk, no temp files.
    static int fd = memfd_create("fuzz-input.ase", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    if (ftruncate(fd, 0) != 0) std::abort();
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

void fuzz_note_exit(int status) {
    static const bool report = std::getenv("FUZZ_REPORT_EXITS") != nullptr;
    if (report && status >= 0) std::fprintf(stderr, "fuzz: loader exit %d caught\n", status);
}
