// Fuzz target of the exact reader: aseObject loads the input as a file, with
// its normals; a count mismatch is its documented exit, anything else that
// stops the process is a finding.
#include <cstddef>
#include <cstdint>

#include "aseObject.h"
#include "aseStream.h"
#include "harness.h"
#include "parallel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet_stdout();
    const std::string path = fuzz_input_path(data, size);
    // Lists read as lines in chunks of 1 to 64 bytes on two threads: every
    // short list crosses chunks. (The differential test holds it to the oracle.)
    set_parse_threads(2);
    set_parse_chunk_bytes(1 + size % 64);
    // One input in three read from a mapping of the file, as aseinfo reads.
    set_mapped_reads(size % 3 == 0);
    fuzz_catch_exit([&] { aseObject model(path.c_str()); });
    return 0;
}
