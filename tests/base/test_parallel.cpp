// The two-thread runner: every item once, in order where it promises order,
// a call from inside another's items, and items that wait for earlier ones.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "parallel.h"

namespace {

TEST(Parallel, EveryItemOnce) {
    for (unsigned threads : {1u, 2u, 5u})
        for (size_t n : {0, 1, 2, 3, 1000}) {
            SCOPED_TRACE(std::to_string(n) + " items on " + std::to_string(threads) + " threads");
            std::vector<std::atomic<int>> runs(n);
            for_each_parallel(n, threads, [&](size_t i) { ++runs[i]; });
            for (size_t i = 0; i < n; ++i) EXPECT_EQ(1, runs[i].load()) << i;
        }
}

// One thread, or one item: in order, on the calling thread.
TEST(Parallel, OneThreadRunsInOrderHere) {
    for (size_t n : {1, 50}) {
        std::vector<size_t> order;
        bool here = true;
        const std::thread::id me = std::this_thread::get_id();
        for_each_parallel(n, n == 1 ? 2u : 1u, [&](size_t i) {
            order.push_back(i);
            here = here && std::this_thread::get_id() == me;
        });
        ASSERT_EQ(n, order.size());
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(i, order[i]);
        EXPECT_TRUE(here);
    }
}

// The converter's items build meshes whose normal pass shares its work out
// too: a call from inside an item runs its items in order on that item's
// thread, whichever thread that is.
TEST(Parallel, ACallInsideAnItemRunsItsItemsThere) {
    const size_t outer = 64, inner = 20;
    std::vector<std::vector<size_t>> order(outer);
    std::vector<char> same_thread(outer, 0);
    for_each_parallel(outer, 2, [&](size_t i) {
        const std::thread::id mine = std::this_thread::get_id();
        bool here = true;
        for_each_parallel(inner, 2, [&](size_t k) {
            order[i].push_back(k);
            here = here && std::this_thread::get_id() == mine;
        });
        same_thread[i] = here;
    });
    for (size_t i = 0; i < outer; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(inner, order[i].size());
        for (size_t k = 0; k < inner; ++k) EXPECT_EQ(k, order[i][k]);
        EXPECT_TRUE(same_thread[i]);
    }
    // Afterwards the runner shares work out again.
    std::vector<std::atomic<int>> runs(100);
    for_each_parallel(runs.size(), 2, [&](size_t i) { ++runs[i]; });
    for (auto& r : runs) EXPECT_EQ(1, r.load());
}

// Items are taken in order, so an item may wait for an earlier one: item 0
// makes what the others wait for, one piece at a time, as the converter's
// slots are found before its corners are grouped.
TEST(Parallel, AnItemMayWaitForAnEarlierOne) {
    for (int round = 0; round < 20; ++round) {
        const size_t n = 40;
        std::mutex m;
        std::condition_variable made;
        size_t pieces = 0;
        std::vector<size_t> seen(n, 0);
        for_each_parallel(n, 2, [&](size_t i) {
            if (i == 0) {
                for (size_t p = 1; p < n; ++p) {
                    std::this_thread::yield();
                    {
                        std::lock_guard<std::mutex> lock(m);
                        ++pieces;
                    }
                    made.notify_all();
                }
                return;
            }
            std::unique_lock<std::mutex> lock(m);
            made.wait(lock, [&] { return pieces >= i; });
            seen[i] = pieces;
        });
        for (size_t i = 1; i < n; ++i) EXPECT_GE(seen[i], i);
    }
}

}  // namespace
