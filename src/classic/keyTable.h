// KeyTable: an int-keyed table that behaves like std::map<int, T> as the mesh
// uses it, but keeps the densely filled keys 0..n-1 in one vector.
//
// A mesh adds its records under 0, 1, 2, ... and reads them back by key, so
// nearly every key lives in the dense part and a lookup is a bounds check and
// an index. Keys that only malformed input makes (negative ones, or keys past
// a gap) take a std::map on the side. The side map never holds a key in
// [0, n]: when the dense part reaches a key the side map holds, that entry
// moves over. A walk therefore visits side keys below 0, the dense part, then
// side keys above n, which is ascending signed order, as std::map walks.
//
// What it promises, as std::map does: operator[] adds a value-initialised
// record for a missing key; size() counts entries; begin()/end() walk in
// ascending key order yielding std::pair<const int, T>&; lower_bound(key).
// What it does not: references and iterators stay valid only while the table
// is not changed (an added key may move the dense part's storage), and there
// is no erase.
#ifndef KEYTABLE_H
#define KEYTABLE_H

#include <cstddef>
#include <iterator>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

template <class T>
class KeyTable {
public:
    using key_type = int;
    using mapped_type = T;
    using value_type = std::pair<const int, T>;
    using size_type = std::size_t;

private:
    using Side = std::map<int, T>;
    // Same entry type in both parts, so one iterator can hand out either.
    static_assert(std::is_same<typename Side::value_type, value_type>::value, "side entries must match dense ones");

    template <bool Const>
    class Cursor {
        using Table = typename std::conditional<Const, const KeyTable, KeyTable>::type;
        using SideIt = typename std::conditional<Const, typename Side::const_iterator, typename Side::iterator>::type;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = KeyTable::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = typename std::conditional<Const, const value_type&, value_type&>::type;
        using pointer = typename std::conditional<Const, const value_type*, value_type*>::type;

        Cursor() : table_(nullptr), side_(), index_(0) {}
        // A walk may always be read through a const cursor.
        template <bool C = Const, class = typename std::enable_if<C>::type>
        Cursor(const Cursor<false>& other) : table_(other.table_), side_(other.side_), index_(other.index_) {}

        reference operator*() const { return on_side() ? *side_ : table_->dense_[index_]; }
        pointer operator->() const { return &**this; }

        Cursor& operator++() {
            if (on_side())
                ++side_;
            else
                ++index_;
            return *this;
        }
        Cursor operator++(int) {
            Cursor before = *this;
            ++*this;
            return before;
        }

        friend bool operator==(const Cursor& l, const Cursor& r) { return l.index_ == r.index_ && l.side_ == r.side_; }
        friend bool operator!=(const Cursor& l, const Cursor& r) { return !(l == r); }

    private:
        friend class KeyTable;
        friend class Cursor<true>;

        // One position is (side_, index_): side_ is the next side entry not yet
        // passed, index_ the next dense slot. Side keys below 0 come before
        // the dense part, the others after it.
        Cursor(Table* table, SideIt side, std::size_t index) : table_(table), side_(side), index_(index) {}

        bool on_side() const {
            return side_ != table_->side_.end() && (side_->first < 0 || index_ == table_->dense_.size());
        }

        Table* table_;
        SideIt side_;
        std::size_t index_;
    };

public:
    using iterator = Cursor<false>;
    using const_iterator = Cursor<true>;

    KeyTable() = default;
    KeyTable(const KeyTable&) = default;
    KeyTable(KeyTable&&) = default;
    KeyTable& operator=(KeyTable&&) = default;
    // The dense entries have a const key, so they can be copied but not
    // assigned one by one: copy the whole table, then take its storage.
    KeyTable& operator=(const KeyTable& other) {
        KeyTable copy(other);
        dense_.swap(copy.dense_);
        side_.swap(copy.side_);
        return *this;
    }

    // The lookup that adds: a missing key gets a value-initialised record
    // (all zeros for a plain struct), as std::map::operator[] does.
    T& operator[](int key) {
        if (static_cast<std::size_t>(static_cast<unsigned>(key)) < dense_.size()) return dense_[key].second;
        return add_or_find_on_side(key);
    }

    size_type size() const { return dense_.size() + side_.size(); }
    bool empty() const { return dense_.empty() && side_.empty(); }

    // Room for n dense entries; no other effect.
    void reserve(size_type n) { dense_.reserve(n); }

    iterator begin() { return iterator(this, side_.begin(), 0); }
    iterator end() { return iterator(this, side_.end(), dense_.size()); }
    const_iterator begin() const { return const_iterator(this, side_.begin(), 0); }
    const_iterator end() const { return const_iterator(this, side_.end(), dense_.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // First entry whose key is not less than key.
    iterator lower_bound(int key) { return iterator(this, side_.lower_bound(key), dense_slot(key)); }
    const_iterator lower_bound(int key) const {
        return const_iterator(this, side_.lower_bound(key), dense_slot(key));
    }

private:
    T& add_or_find_on_side(int key) {
        const std::size_t n = dense_.size();
        if (key < 0 || static_cast<std::size_t>(key) > n) return side_[key];

        // key == n: the dense part grows by one, then takes over the side
        // keys that are now contiguous with it.
        dense_.emplace_back(key, T());
        while (!side_.empty() && side_.rbegin()->first >= 0) {
            auto next = side_.find(static_cast<int>(dense_.size()));
            if (next == side_.end()) break;
            dense_.emplace_back(next->first, std::move(next->second));
            side_.erase(next);
        }
        return dense_[n].second;
    }

    // Where a walk starting at key stands in the dense part.
    std::size_t dense_slot(int key) const {
        if (key <= 0) return 0;
        const std::size_t k = static_cast<std::size_t>(key);
        return k < dense_.size() ? k : dense_.size();
    }

    std::vector<value_type> dense_;  // the entry of key k at index k, k = 0..n-1
    Side side_;                      // every other key: below 0, or above n
};

#endif
