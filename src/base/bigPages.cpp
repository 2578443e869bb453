/*
 * Advises the kernel to back a block's whole 2 MB pages with huge pages, rounding its start up and
 * its end down to page boundaries.
 */
#include "bigPages.h"

#include <sys/mman.h>

#include <cstdint>

void advise_huge_pages(const void* data, size_t bytes) {
    if (data == nullptr || bytes < kBigBlockBytes) return;
    constexpr uintptr_t huge = kHugePageBytes;
    // The mask works because the page size is a power of two: a block at 1 MB of 5 MB gives begin
    // 2 MB, end 6 MB, 4 MB advised.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(huge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
