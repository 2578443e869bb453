// The settings of the two-thread work.
#include "parallel.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace {

unsigned default_threads() { return std::thread::hardware_concurrency() >= 2 ? 2 : 1; }

const size_t kChunkBytes = size_t(256) << 10;
const size_t kMeshChunkFaces = 16384;

unsigned g_threads = default_threads();
size_t g_chunk_bytes = kChunkBytes;
size_t g_mesh_chunk_faces = kMeshChunkFaces;
bool g_line_parsing = true;

}  // namespace

void set_parse_threads(unsigned threads) { g_threads = threads == 0 ? default_threads() : threads >= 2 ? 2 : 1; }

unsigned parse_threads() { return g_threads; }

void set_parse_chunk_bytes(size_t bytes) { g_chunk_bytes = bytes == 0 ? kChunkBytes : bytes; }
size_t parse_chunk_bytes() { return g_chunk_bytes; }
size_t parse_window_bytes() { return std::max<size_t>(g_chunk_bytes * 4 * g_threads, 4096); }

void set_mesh_chunk_faces(size_t faces) { g_mesh_chunk_faces = faces == 0 ? kMeshChunkFaces : faces; }
size_t mesh_chunk_faces() { return g_mesh_chunk_faces; }

void set_line_parsing(bool on) { g_line_parsing = on; }
bool line_parsing() { return g_line_parsing; }

// ---- the helper thread -------------------------------------------------------
//
// One thread, started on first use and kept for the life of the process, so
// that a list or a mesh pays no thread start. It waits for a job, takes items
// from the job's counter while there are any, then waits again.

namespace {

struct Helper {
    std::mutex caller;  // one caller's job at a time
    std::mutex m;
    std::condition_variable wake, idle;
    // The job on offer, under m.
    void (*item)(void*, size_t) = nullptr;
    void* context = nullptr;
    std::atomic<size_t>* next = nullptr;
    size_t n = 0;
    uint64_t job = 0;     // counts jobs offered
    bool open = false;    // the job may still be joined
    bool busy = false;    // the helper is in a job's items
};

// Never freed: the helper may still wait on it while the process exits. A
// child forked from the process has no helper thread: it starts its own,
// and keeps the parent's state where it can be reached.
Helper* g_helper = nullptr;
Helper* g_left_by_fork = nullptr;
std::mutex g_start;

// Whether this thread is running a job's items: the helper always, a caller
// for the time of its job. A job asked for then runs on this thread alone.
thread_local bool t_in_items = false;

void helper_loop(Helper* h) {
    t_in_items = true;
    std::unique_lock<std::mutex> lock(h->m);
    uint64_t seen = 0;
    for (;;) {
        h->wake.wait(lock, [h, &seen] { return h->open && h->job != seen; });
        seen = h->job;
        h->busy = true;
        void (*item)(void*, size_t) = h->item;
        void* context = h->context;
        std::atomic<size_t>* next = h->next;
        const size_t n = h->n;
        lock.unlock();
        for (size_t i; (i = next->fetch_add(1, std::memory_order_relaxed)) < n;) item(context, i);
        lock.lock();
        h->busy = false;
        h->idle.notify_all();
    }
}

void before_fork() {
    g_start.lock();
    if (g_helper) g_helper->m.lock();
}
void after_fork_parent() {
    if (g_helper) g_helper->m.unlock();
    g_start.unlock();
}
void after_fork_child() {
    // The helper thread did not come along: the next job starts another.
    if (g_helper) g_helper->m.unlock();
    g_left_by_fork = g_helper;
    g_helper = nullptr;
    g_start.unlock();
}

Helper* helper() {
    std::lock_guard<std::mutex> lock(g_start);
    if (!g_helper) {
        static const bool registered = pthread_atfork(before_fork, after_fork_parent, after_fork_child) == 0;
        (void)registered;
        Helper* h = new Helper;
        std::thread t(helper_loop, h);
        t.detach();
        g_helper = h;
    }
    return g_helper;
}

}  // namespace

void run_on_two_threads(size_t n, void (*item)(void* context, size_t i), void* context) {
    if (t_in_items) {
        // Inside a job's items the helper is this thread or busy with them.
        for (size_t i = 0; i < n; ++i) item(context, i);
        return;
    }
    struct InItems {
        InItems() { t_in_items = true; }
        ~InItems() { t_in_items = false; }
    } in_items;
    std::atomic<size_t> next{0};
    Helper* h = helper();
    std::unique_lock<std::mutex> mine(h->caller, std::try_to_lock);
    if (mine.owns_lock()) {
        std::lock_guard<std::mutex> lock(h->m);
        h->item = item;
        h->context = context;
        h->next = &next;
        h->n = n;
        ++h->job;
        h->open = true;
    }
    if (mine.owns_lock()) h->wake.notify_one();
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < n;) item(context, i);
    if (mine.owns_lock()) {
        // Too late to join now; wait for items the helper is in.
        std::unique_lock<std::mutex> lock(h->m);
        h->open = false;
        h->idle.wait(lock, [h] { return !h->busy; });
    }
}
