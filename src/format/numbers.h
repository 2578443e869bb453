// The numbers of an ASE file as the readers take them: the quick int that a
// line parser reads in the pass that finds its end, and whole tokens read as
// an int or a float.
#ifndef NUMBERS_H
#define NUMBERS_H

#include <charconv>
#include <string_view>
#include <system_error>

#include "aseStream.h"

// An optional '-' and one to nine digits from p (no such number leaves the
// int range), stopping before e at the first byte that is not a digit; true,
// with the value and that byte in stop, when they make such a number. A
// tenth digit, a '+' or no digit at all: false, and value is left alone.
inline bool ase_quick_int(const char* p, const char* e, const char*& stop, int& value) {
    const bool negative = p < e && *p == '-';
    const char* const digits = p + negative;
    const char* q = digits;
    unsigned r = 0;  // a tenth digit may wrap it: the number is refused then
    for (; q < e && q - digits < 10; ++q) {
        const unsigned d = static_cast<unsigned>(*q - '0');
        if (d > 9) break;
        r = r * 10 + d;
    }
    if (q == digits || q - digits > 9) return false;
    stop = q;
    value = negative ? -static_cast<int>(r) : static_cast<int>(r);
    return true;
}

// A whole token as a decimal int with an optional sign, of any length as long
// as its value fits; false (value left alone) when it is not one.
inline bool ase_parse_long_int(std::string_view t, int& value) {
    size_t i = 0;
    const bool negative = !t.empty() && t[0] == '-';
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) i = 1;
    if (i == t.size()) return false;
    long long r = 0;
    for (; i < t.size(); ++i) {
        const unsigned d = static_cast<unsigned>(t[i] - '0');
        if (d > 9) return false;
        r = r * 10 + d;
        if (r > 2147483648LL) return false;
    }
    if (negative) r = -r;
    if (r > 2147483647LL) return false;
    value = static_cast<int>(r);
    return true;
}

// The same, with the common case (a '-' and up to nine digits) at once.
inline bool ase_parse_int(std::string_view t, int& value) {
    const char* const e = t.data() + t.size();
    const char* stop;
    int v;
    if (ase_quick_int(t.data(), e, stop, v) && stop == e) {
        value = v;
        return true;
    }
    return ase_parse_long_int(t, value);
}

// A whole token as a float, with an optional '+'; "inf" and "nan" too, which
// the stream's >> does not take. False when it is not one.
inline bool ase_parse_float(std::string_view t, float& value) {
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    if (t.empty()) return false;
    if (ase_plain_float(t.data(), t.data() + t.size(), value)) return true;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

#endif
