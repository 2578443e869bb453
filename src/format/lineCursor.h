// A cursor over the tokens of one line of an ASE file, for the readers' line
// parsers: tokens as the stream splits them, and the plain numbers an
// exporter writes read in the same pass that finds their end.
#ifndef LINECURSOR_H
#define LINECURSOR_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "aseStream.h"
#include "numbers.h"

// Whether n bytes at a and at b are the same, for short text such as a
// keyword: eight bytes at a time (the last eight overlapping), with no call.
inline bool same_short_text(const char* a, const char* b, size_t n) {
    if (n < 8) {
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    auto word = [](const char* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    };
    for (size_t i = 0; i + 8 < n; i += 8)
        if (word(a + i) != word(b + i)) return false;
    return word(a + n - 8) == word(b + n - 8);
}

class LineCursor {
public:
    // From a byte that is not inside a token, in bytes that end with a line end.
    LineCursor(const char* p, const char* e) : p_(p), e_(e) {}

    // The next token of the line; empty at its end.
    std::string_view token() {
        blanks();
        const char* t = p_;
        while (p_ < e_ && !ase_is_space(*p_)) ++p_;
        return std::string_view(t, static_cast<size_t>(p_ - t));
    }
    bool at_line_end() {
        blanks();
        return p_ == e_ || *p_ == '\n';
    }
    // Where the cursor stands, and past the line end once at_line_end().
    const char* at() const { return p_; }
    const char* after_line() const { return p_ < e_ ? p_ + 1 : e_; }

    // The next token when it is text.
    template <size_t N>
    bool is(const char (&text)[N]) {
        blanks();
        // The usual case at once: the text, then whitespace.
        if (static_cast<size_t>(e_ - p_) > N - 1 && std::memcmp(p_, text, N - 1) == 0 && ase_is_space(p_[N - 1])) {
            p_ += N - 1;
            return true;
        }
        const std::string_view t = token();
        return t.size() == N - 1 && std::memcmp(t.data(), text, N - 1) == 0;
    }
    // The same for text known only when the program runs (a table's keyword).
    bool is(std::string_view text) {
        blanks();
        const size_t n = text.size();
        if (static_cast<size_t>(e_ - p_) > n && same_short_text(p_, text.data(), n) && ase_is_space(p_[n])) {
            p_ += n;
            return true;
        }
        const std::string_view t = token();
        return t == text;
    }

    // The next token when it is an optional '-' and one to nine digits
    // (ase_quick_int); nothing read otherwise.
    bool quick_int(int& value) {
        blanks();
        const char* stop;
        int v;
        if (!ase_quick_int(p_, e_, stop, v) || (stop < e_ && !ase_is_space(*stop))) return false;
        value = v;
        p_ = stop;
        return true;
    }

    // The next token when it is fixed decimals (ase_fixed_decimal); nothing
    // read otherwise.
    bool quick_float(float& value) {
        blanks();
        const char* stop;
        float f;
        if (!ase_fixed_decimal(p_, e_, stop, f) || (stop < e_ && !ase_is_space(*stop))) return false;
        value = f;
        p_ = stop;
        return true;
    }

private:
    // Up to the next token or the line end.
    void blanks() {
        while (p_ < e_ && *p_ != '\n' && ase_is_space(*p_)) ++p_;
    }

    const char* p_;
    const char* e_;
};

#endif
