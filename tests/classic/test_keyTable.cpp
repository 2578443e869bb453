// Tests of KeyTable against std::map<int, T>, the container it stands in for:
// seeded random operation sequences, whole contents compared after each step.
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "keyTable.h"

namespace {

// No member initialisers: a missing key must come out value-initialised (all
// zeros) as it does from std::map, not holding whatever the memory held.
struct Numeric {
    int a;
    float x;
    bool operator==(const Numeric& o) const { return a == o.a && x == o.x; }
};

// Owns storage: moving it when the dense part grows or a side entry moves over
// must keep the string intact. Long enough to live on the heap.
struct Named {
    std::string name;
    int n;
    bool operator==(const Named& o) const { return name == o.name && n == o.n; }
};

Numeric make(Numeric*, int i) { return Numeric{i * 7 + 1, i * 0.5f - 3.0f}; }
Named make(Named*, int i) { return Named{"a record name well past the short-string size #" + std::to_string(i), i}; }

template <class Table>
std::vector<int> keys(const Table& t) {
    std::vector<int> out;
    for (auto it = t.begin(); it != t.end(); ++it) out.push_back(it->first);
    return out;
}

// Same size, same keys in the same order, same records. Walked side by side
// without copies (this runs after every step); the key lists are built only
// to show a difference.
template <class T>
void expect_same(const KeyTable<T>& t, const std::map<int, T>& m) {
    ASSERT_EQ(m.size(), t.size());
    ASSERT_EQ(m.empty(), t.empty());
    auto ti = t.begin();
    auto mi = m.begin();
    bool same_keys = true, same_records = true;
    for (; mi != m.end() && ti != t.end(); ++mi, ++ti) {
        same_keys = same_keys && mi->first == ti->first;
        same_records = same_records && mi->second == ti->second;
    }
    if (!same_keys || mi != m.end() || ti != t.end()) {
        ASSERT_EQ(keys(m), keys(t));
        FAIL() << "the walk and the keys disagree";
    }
    ASSERT_TRUE(same_records) << "same keys, different records";
}

struct Mix {
    const char* name;
    unsigned seed;
    int steps;
    // Weights of: add in key order, lookup of a present key, negative key,
    // key past a gap, key just past the end, lower_bound, write through a walk.
    std::vector<int> weights;
};

const std::vector<Mix> kMixes = {
    {"adds in key order, as a well-formed file gives them", 11u, 600, {50, 30, 0, 0, 0, 5, 1}},
    {"adds with lookups past the end that the adds then fill", 22u, 1500, {40, 20, 0, 10, 10, 10, 1}},
    {"negative keys mixed in", 33u, 1500, {40, 20, 10, 0, 5, 10, 1}},
    {"sparse: everything, gaps and negatives often", 44u, 2500, {20, 20, 15, 25, 10, 15, 2}},
};

template <class T>
void run_mix(const Mix& mix) {
    SCOPED_TRACE(mix.name);
    std::mt19937 rng(mix.seed);
    auto uni = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::discrete_distribution<int> pick(mix.weights.begin(), mix.weights.end());

    KeyTable<T> table;
    std::map<int, T> model;
    int next = 0;  // the next key in order, as Object's counters give them
    for (int step = 0; step < mix.steps; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const int value = uni(0, 1 << 20);
        switch (pick(rng)) {
        case 0: {  // add under the next key, over a record a lookup may have put there
            const T v = make(static_cast<T*>(nullptr), value);
            table[next] = v;
            model[next] = v;
            ++next;
            break;
        }
        case 1: {  // lookup of a present key: same record, nothing added
            if (model.empty()) break;
            auto it = model.begin();
            std::advance(it, uni(0, static_cast<int>(model.size()) - 1));
            ASSERT_TRUE(table[it->first] == it->second);
            break;
        }
        case 2: {  // lookups of missing keys add a default record
            const int key = -uni(1, 40);
            ASSERT_TRUE(table[key] == model[key]);
            break;
        }
        case 3: {
            const int key = next + uni(1, 40);
            ASSERT_TRUE(table[key] == model[key]);
            break;
        }
        case 4: {  // the first key from 0 that is missing, without moving `next`
            int key = 0;
            while (model.count(key)) ++key;
            ASSERT_TRUE(table[key] == model[key]);
            break;
        }
        case 5: {  // lower_bound, and a few steps of walk from there
            const int key = uni(-45, next + 45);
            auto t = table.lower_bound(key);
            auto m = model.lower_bound(key);
            for (int k = 0; k < 4 && m != model.end(); ++k) {
                ASSERT_TRUE(t != table.end()) << "lower_bound(" << key << ") ended early";
                ASSERT_EQ(m->first, t->first);
                ASSERT_TRUE(m->second == t->second);
                m++;
                t++;
            }
            if (m == model.end()) {
                ASSERT_TRUE(t == table.end());
            }
            break;
        }
        case 6: {  // every record rewritten through a walk, as range-for hands them out
            int i = 0;
            for (auto& entry : table) entry.second = make(static_cast<T*>(nullptr), value + i++);
            i = 0;
            for (auto& entry : model) entry.second = make(static_cast<T*>(nullptr), value + i++);
            break;
        }
        }
        if (step % 97 == 0) table.reserve(table.size() + uni(0, 50));  // no effect
        expect_same(table, model);
        if (::testing::Test::HasFailure()) return;  // one failing step is enough to read
    }

    // A copy, and a copy assigned over a table that held other keys, are equal
    // and independent of the original.
    KeyTable<T> copy(table);
    KeyTable<T> assigned;
    assigned[-3] = make(static_cast<T*>(nullptr), 1);
    assigned[0] = make(static_cast<T*>(nullptr), 2);
    assigned = table;
    table[next] = make(static_cast<T*>(nullptr), -1);
    expect_same(copy, model);
    expect_same(assigned, model);
}

TEST(KeyTable, BehavesAsStdMapOnRandomOperations) {
    for (const Mix& mix : kMixes) {
        {
            SCOPED_TRACE("numeric record");
            run_mix<Numeric>(mix);
        }
        {
            SCOPED_TRACE("record with a string");
            run_mix<Named>(mix);
        }
    }
}

// The shapes that decide the walk's seams, each checked against std::map.
TEST(KeyTable, WalkAndLowerBoundAcrossTheSeams) {
    struct Row {
        const char* name;
        std::vector<int> keys;  // looked up in this order
    } rows[] = {
        {"empty", {}},
        {"dense only", {0, 1, 2}},
        {"side only, both signs", {5, -1, 9, -7}},
        {"gap filled: 3 and 4 move over once 2 arrives", {0, 3, 4, 1, 2}},
        {"gap filled partly: 5 stays aside", {0, 2, 5, 1}},
        {"extremes", {-2147483647 - 1, 2147483647, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        KeyTable<Numeric> t;
        std::map<int, Numeric> m;
        for (int k : r.keys) {
            t[k].a = k;
            m[k].a = k;
        }
        expect_same(t, m);
        const KeyTable<Numeric>& ct = t;
        for (int k : {-2147483647 - 1, -8, -7, -1, 0, 1, 2, 3, 4, 5, 6, 9, 10, 2147483647}) {
            SCOPED_TRACE(k);
            auto mi = m.lower_bound(k);
            KeyTable<Numeric>::const_iterator ti = ct.lower_bound(k);
            if (mi == m.end()) {
                EXPECT_TRUE(ti == ct.end());
                EXPECT_TRUE(t.lower_bound(k) == t.end());
            } else {
                ASSERT_TRUE(ti != ct.end());
                EXPECT_EQ(mi->first, ti->first);
                EXPECT_EQ(mi->first, t.lower_bound(k)->first);
            }
        }
    }
}

}  // namespace
