// Work split over two threads for the readers, the mesh builder and the
// converter's meshes: whole lines cut into chunks at line ends and parsed
// side by side, then merged in file order; ranges of faces, or objects,
// worked on side by side. The results are those of one thread, whatever
// the split: each chunk or range is independent, and the readers take a
// chunk only as far as its lines have the plain shape.
//
// The settings are for tests and benchmarks; the defaults are the programs'.
// Set them before a read or a build, never during one.
#ifndef PARALLEL_H
#define PARALLEL_H

#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

// Threads that parse and build: 1 or 2 (the default: 2 where the machine has
// two cores). 0 restores the default.
void set_parse_threads(unsigned threads);
unsigned parse_threads();

// Bytes of lines in one chunk (default 256 KB). A tiny size makes every
// short list of a fixture cross chunks. 0 restores the default.
void set_parse_chunk_bytes(size_t bytes);
size_t parse_chunk_bytes();

// Bytes of lines a reader hands to parse_lines at once: four chunks for each
// thread (enough for the two to share them out evenly), at least 4 KB.
size_t parse_window_bytes();

// Faces in one range of the mesh builder (default 16384). 0 restores it.
void set_mesh_chunk_faces(size_t faces);
size_t mesh_chunk_faces();

// Off: the readers take every record token by token, as they do the lines
// a chunk stops at. The reference the line parsers are tested against.
void set_line_parsing(bool on);
bool line_parsing();

// Runs item(context, i) for i in [0, n) on the calling thread and on a
// helper thread, each taking the next item in order. The calling thread
// never waits for the helper to start: what it has not begun when the
// caller runs out of items, it never begins. Alone (the helper busy with
// another caller's items), the caller runs them all; so does a call made
// from inside the items of another, in order on its own thread.
void run_on_two_threads(size_t n, void (*item)(void* context, size_t i), void* context);

// Runs work(i) for i in [0, n) on `threads` threads (more than two count as
// two); with one thread or one item, in order on the calling thread. work
// must touch only what item i owns, or guard what it shares. An item may
// wait for one taken before it (they are taken in order), never for one
// after. Called again from inside work, it runs that call's items in order.
template <class Work>
void for_each_parallel(size_t n, unsigned threads, Work work) {
    if (n <= 1 || threads < 2) {
        for (size_t i = 0; i < n; ++i) work(i);
        return;
    }
    run_on_two_threads(n, [](void* context, size_t i) { (*static_cast<Work*>(context))(i); }, &work);
}

// The same on parse_threads() threads: the readers' and the mesh builder's.
template <class Work>
void for_each_parallel(size_t n, Work work) {
    for_each_parallel(n, parse_threads(), work);
}

// The chunks' results sit side by side in one vector, each written by its
// own thread: each takes whole cache lines, so that two threads filling
// neighbouring results do not fight over one.
constexpr size_t kCacheLine = 64;

// Parses the whole lines [begin, end) in chunks of about parse_chunk_bytes(),
// each ending at a line end. parse(first, last, chunk, result) parses the
// chunk [first, last) into result (one of `results`, reused from call to
// call) and returns how many of its bytes it took: all of them, or the lines
// before the first it does not take. merge(result) then gets the results in
// file order, up to and including the first chunk that stopped short; the
// chunks after it are dropped. Returns the bytes taken in all, a prefix of
// [begin, end) that ends at a line end. chunk is 0 for the chunk at begin.
template <class Result, class Parse, class Merge>
size_t parse_lines(const char* begin, const char* end, std::vector<Result>& results, Parse parse, Merge merge) {
    if (begin == end) return 0;
    const size_t chunk_bytes = parse_chunk_bytes();
    std::vector<const char*> cuts{begin};
    while (cuts.back() != end) {
        const char* at = cuts.back() + chunk_bytes;
        if (at >= end) {
            at = end;
        } else {
            // The chunk ends after the line end at or past its size.
            const void* nl = std::memchr(at - 1, '\n', static_cast<size_t>(end - (at - 1)));
            at = nl ? static_cast<const char*>(nl) + 1 : end;
        }
        cuts.push_back(at);
    }
    const size_t n = cuts.size() - 1;
    if (results.size() < n) results.resize(n);
    std::vector<size_t> taken(n, 0);
    // A chunk past one that stopped short is of no use: skip it.
    std::atomic<size_t> first_short{n};
    for_each_parallel(n, [&](size_t i) {
        if (i > first_short.load(std::memory_order_relaxed)) return;
        taken[i] = parse(cuts[i], cuts[i + 1], i, results[i]);
        if (taken[i] < static_cast<size_t>(cuts[i + 1] - cuts[i])) {
            size_t seen = first_short.load(std::memory_order_relaxed);
            while (i < seen && !first_short.compare_exchange_weak(seen, i, std::memory_order_relaxed)) {
            }
        }
    });
    size_t total = 0;
    for (size_t i = 0; i < n; ++i) {
        merge(results[i]);
        total += taken[i];
        if (taken[i] < static_cast<size_t>(cuts[i + 1] - cuts[i])) break;
    }
    return total;
}

#endif
