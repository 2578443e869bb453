// Welding corners into shared vertices, one corner after another: the one
// routine behind the viewer's indexed mesh and the converter's primitives.
// A corner becomes the vertex made before at its place that the caller
// finds alike, or else a new vertex made from it; the vertices come in the
// order of their first corners.
//
// What a place is and what "alike" means are the caller's, since the two
// differ on purpose. The viewer's place is an object's vertex number and
// its corners are alike bit for bit (normal, texture coordinate, colour),
// so that its vertices keep the object's own; the converter's place is a
// position and its corners are alike by value (-0 is 0) in what the file
// keeps of them (no texture coordinate where no texture is written), so
// that the file is as small as it can be.
//
// The vertices made at a place form a chain, newest first, which a mesh's
// neighbouring faces keep in the cache. A place that gathers many (the
// centre of a fan of faces, flat or split by its texture) moves them to a
// hash table, so that no lookup walks far.
#ifndef WELD_H
#define WELD_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class Welder {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Corners at places [0, places). `room`: the vertices to expect.
    explicit Welder(size_t places, size_t room = 0) : last_(places, kNone), count_(places, 0) {
        first_.reserve(room);
        next_.reserve(room);
    }

    // The vertex corner `corner` at `place` welds into. alike(v) says
    // whether vertex v, made before at that place, is the corner's; hash()
    // gives the corner's hash and hash_of(v) a vertex's, over what alike
    // compares: asked for only at a crowded place. hash_of may be asked of
    // the vertex just made, whose first corner is known by then.
    template <class Alike, class Hash, class HashOf>
    uint32_t weld(uint32_t place, uint32_t corner, Alike alike, Hash hash, HashOf hash_of) {
        const uint32_t found = find(place, alike, hash);
        return found != kNone ? found : add(place, corner, hash_of);
    }

    // The vertex at `place` that alike(v) accepts, or kNone.
    template <class Alike, class Hash>
    uint32_t find(uint32_t place, Alike alike, Hash hash) const {
        if (count_[place] <= kChain) {
            for (uint32_t v = last_[place]; v != kNone; v = next_[v])
                if (alike(v)) return v;
            return kNone;
        }
        const auto range = crowded_.equal_range(key(place, hash()));
        for (auto it = range.first; it != range.second; ++it)
            if (alike(it->second)) return it->second;
        return kNone;
    }

    // A new vertex at `place`, made from `corner`: its number. What hash_of
    // reads of it must be there before the call.
    template <class HashOf>
    uint32_t add(uint32_t place, uint32_t corner, HashOf hash_of) {
        const uint32_t v = static_cast<uint32_t>(first_.size());
        first_.push_back(corner);
        next_.push_back(last_[place]);
        last_[place] = v;
        if (count_[place] > kChain) {
            crowded_.emplace(key(place, hash_of(v)), v);
        } else if (++count_[place] > kChain) {
            // Just crowded: the whole chain moves to the table.
            for (uint32_t u = v; u != kNone; u = next_[u]) crowded_.emplace(key(place, hash_of(u)), u);
        }
        return v;
    }

    // Places [0, places) from now on, with no vertex yet: those made before
    // keep their numbers but are never welded into again (the viewer welds
    // each object's run of corners in a slot on its own).
    void restart(size_t places) {
        last_.assign(places, kNone);
        count_.assign(places, 0);
        crowded_.clear();
    }

    // Per vertex, the corner it was made from.
    const std::vector<uint32_t>& first_corners() const { return first_; }
    size_t size() const { return first_.size(); }

    // The same, taken out without a copy once the welding is done: the
    // welder is spent.
    std::vector<uint32_t> take_first_corners() { return std::move(first_); }

private:
    static constexpr uint8_t kChain = 32;  // at most this many walked at a place
    static uint64_t key(uint32_t place, uint32_t hash) { return (uint64_t(place) << 32) | hash; }

    std::vector<uint32_t> first_;  // per vertex: its first corner
    std::vector<uint32_t> next_;   // per vertex: the one made before it at its place
    std::vector<uint32_t> last_;   // per place: its newest vertex
    std::vector<uint8_t> count_;   // per place: its vertices up to kChain + 1, crowded
    std::unordered_multimap<uint64_t, uint32_t> crowded_;
};

// A hash of key words, salted (the converter's slot): for Welder's hashes.
inline uint32_t weld_hash(const uint32_t* words, int n, uint32_t salt) {
    uint64_t h = salt * 0x9E3779B97F4A7C15ull;
    for (int w = 0; w < n; ++w) h = (h ^ (h >> 29) ^ words[w]) * 0xBF58476D1CE4E5B9ull;
    return static_cast<uint32_t>(h ^ (h >> 32));
}

#endif
