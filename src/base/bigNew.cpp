// The programs' operator new: malloc's, with large blocks advised onto huge
// pages (bigPages.h) before anything touches them. Linked into the programs
// only (the big_new object library), so that every large table takes its
// pages 2 MB at a time, whichever unit allocates it: the readers' lists, the
// mesh's arrays, the converter's buffers.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "bigPages.h"

namespace {

// A large block starts and ends on a huge page, so that none of it is left
// to 4 KB faults at its edges: the rounding takes address space, and memory
// only where it is touched.
void* allocate(std::size_t bytes) {
    if (bytes < kBigBlockBytes) return std::malloc(bytes == 0 ? 1 : bytes);
    if (bytes > SIZE_MAX - kHugePageBytes) return nullptr;  // no rounding past the end of memory
    const std::size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    void* p = std::aligned_alloc(kHugePageBytes, rounded);
    advise_huge_pages(p, rounded);
    return p;
}

}  // namespace

void* operator new(std::size_t bytes) {
    for (;;) {
        if (void* p = allocate(bytes)) return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(bytes);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
