// The number reader the scene reader and the line cursor share, against
// plain references: every short token of signs, digits and other bytes, and
// the ends of the int range.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "lineCursor.h"
#include "numbers.h"

namespace {

// Every token of up to four bytes from a small alphabet, and the edges of
// the int range with and without signs and leading zeros.
std::vector<std::string> tokens() {
    const std::string alphabet = "-+019a:.";
    std::vector<std::string> out{""};
    for (size_t from = 0, length = 1; length <= 4; ++length) {
        const size_t to = out.size();
        for (size_t i = from; i < to; ++i)
            for (const char c : alphabet) out.push_back(out[i] + c);
        from = to;
    }
    for (const char* t : {"999999999", "-999999999", "1000000000", "-1000000000", "0000000001", "000000001",
                          "2147483647", "2147483648", "-2147483648", "-2147483649", "+2147483647", "+-1",
                          "99999999999999999999", "-00000000000000000007"})
        out.push_back(t);
    return out;
}

// What the scene reader takes as an int: an optional sign, digits, a value in range.
bool reference_int(std::string t, int& value) {
    if (!t.empty() && t[0] == '+') {
        t.erase(0, 1);
        if (!t.empty() && t[0] == '-') return false;
    }
    if (t.empty()) return false;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// The quick int: an optional '-' and one to nine digits, nothing else.
bool reference_quick(const std::string& t) {
    const size_t digits = t.size() - (!t.empty() && t[0] == '-');
    if (digits < 1 || digits > 9) return false;
    return t.find_first_not_of("0123456789", t.size() - digits) == std::string::npos;
}

TEST(Numbers, ParseIntAgainstItsReference) {
    for (const std::string& t : tokens()) {
        SCOPED_TRACE("token \"" + t + "\"");
        int expected = -7, got = -7;
        const bool ok = reference_int(t, expected);
        ASSERT_EQ(ase_parse_int(t, got), ok);
        // A token that is not an int leaves the value alone.
        EXPECT_EQ(got, ok ? expected : -7);
    }
}

TEST(Numbers, QuickIntTakesOnlyTheShortPlainShape) {
    for (const std::string& t : tokens()) {
        SCOPED_TRACE("token \"" + t + "\"");
        const char* const e = t.data() + t.size();
        const char* stop = nullptr;
        int value = -7;
        const bool whole = ase_quick_int(t.data(), e, stop, value) && stop == e;
        EXPECT_EQ(whole, reference_quick(t));
        if (whole) {
            EXPECT_EQ(value, std::stoi(t));
        }

        // The cursor takes the same tokens, followed by a blank or the line
        // end, and leaves any other where it stood.
        const std::string line = "  " + t + " \n";
        LineCursor cursor(line.data(), line.data() + line.size());
        int read = -7;
        EXPECT_EQ(cursor.quick_int(read), reference_quick(t));
        if (!reference_quick(t)) {
            EXPECT_EQ(read, -7);
            EXPECT_EQ(cursor.token(), t);
        } else {
            EXPECT_EQ(read, std::stoi(t));
            EXPECT_TRUE(cursor.at_line_end());
        }
    }
}

// Where the quick int stops: at the first byte that is not a digit, which
// the caller judges (a blank, a colon, the token's end).
TEST(Numbers, QuickIntStopsAfterItsDigits) {
    const struct {
        const char* text;
        bool ok;
        int value;
        size_t stop;
    } cases[] = {
        {"12:", true, 12, 2},       {"-0 ", true, 0, 2},          {"123456789x", true, 123456789, 9},
        {"1234567890", false, 0, 0}, {"-", false, 0, 0},          {"+5", false, 0, 0},
        {"--5", false, 0, 0},        {"-987654321", true, -987654321, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string t = c.text;
        const char* stop = nullptr;
        int value = -7;
        ASSERT_EQ(ase_quick_int(t.data(), t.data() + t.size(), stop, value), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(static_cast<size_t>(stop - t.data()), c.stop);
    }
}

TEST(Numbers, ParseFloatTakesWhatTheSceneReaderTakes) {
    const struct {
        const char* text;
        bool ok;
        float value;
    } cases[] = {
        {"1.5", true, 1.5f},   {"+1.5", true, 1.5f}, {"-0.25", true, -0.25f}, {".5", true, 0.5f},
        {"1e3", true, 1000.f}, {"inf", true, INFINITY}, {"+", false, 0},      {"", false, 0},
        {"1.5x", false, 0},    {"1e40", false, 0},    {"++1", false, 0},      {"-", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        float value = -7;
        ASSERT_EQ(ase_parse_float(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
    float value = 0;
    ASSERT_TRUE(ase_parse_float("nan", value));
    EXPECT_TRUE(std::isnan(value));
}

}  // namespace
