// Large arrays on huge pages. A freshly allocated array costs a page fault at
// the first touch of each 4 KB page, and on a virtual machine a fault costs
// more than filling the page: the 1M-face model's tables took some 40,000 of
// them. Where the kernel gives huge pages on request (transparent huge pages
// in "madvise" mode, Debian's default), one fault maps 2 MB.
#ifndef BIGPAGES_H
#define BIGPAGES_H

#include <cstddef>

// Blocks from this size on are worth the advice: smaller ones seldom hold a
// whole huge page, and the heap reuses them.
constexpr size_t kBigBlockBytes = size_t(4) << 20;
constexpr size_t kHugePageBytes = size_t(2) << 20;

// Asks for huge pages over the whole 2 MB pages inside [data, data + bytes),
// before they are first touched; nothing for a block under kBigBlockBytes.
// Advice only: where the kernel has none to give, nothing changes.
void advise_huge_pages(const void* data, size_t bytes);

#endif
