/*
 * Tests the free functions that turn numbers, lists, colours and package paths into text and back.
 * A typical test holds a table of inputs and wanted results, loops over it and puts the input into
 * the failure text with SCOPED_TRACE. Tests built on NumberTextLocale run in two locales, while
 * the plain TEST ones run once. The tables also tie functions together: the rounding of
 * FloatToWString returns in points, boxes, matrices and delta lists, and the component parsing of
 * ParseColorValue returns in GetPaletteColor.
 */
#include "ofd/package/NumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "support/Locale.h"

namespace XK {
namespace {

// Copies each wide character into a single char, which keeps ASCII but mangles the rest, such as
// the full-width digit U+FF13. The result goes into SCOPED_TRACE labels and nowhere else, so no
// check depends on the lost characters.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Every number test runs twice: in the locale the binary started with, and
// in one whose decimal separator is a comma. Both runs must agree.
class NumberTextLocale : public ::testing::TestWithParam<bool> {
protected:
    // With a false parameter the locale stays untouched. With a true one m_restore is filled
    // before the switch to the comma locale, so the object exists by the time the locale changes.
    // GTEST_SKIP in SetUp keeps the test body from running, so a machine without such a locale
    // reports a skip and not a failure.
    void SetUp() override {
        if (!GetParam()) return;
        m_restore.emplace();
        if (!UseDecimalCommaLocale()) GTEST_SKIP() << "no decimal comma locale installed";
    }

private:
    // Optional because the start-locale run has nothing to undo. googletest builds a new fixture
    // object for each test, so this member is destroyed after every test, before the next one
    // starts.
    std::optional<CScopedLocale> m_restore;
};

// Bool() yields false and true, and the lambda turns them into the name suffixes StartLocale and
// DecimalComma, which makes a failure in one locale easy to tell from a failure in both.
INSTANTIATE_TEST_SUITE_P(NumberText, NumberTextLocale, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "DecimalComma" : "StartLocale";
                         });

// The wanted texts follow one path: scale by 10^decimals, round half away from zero, then trim
// trailing zeros and a bare '.'. For example 2.5 with 3 decimals becomes 2500, then "2.500", then
// "2.5". A result of zero loses its sign, and infinities and NaN are written as "0" because the
// text format has no form for them.
TEST_P(NumberTextLocale, FloatToWString) {
    struct Case {
        int decimals;
        float value;
        const wchar_t* want;
    };
    // Whether the scaled value fits 32 bits picks the rounding rule. 20000.123 * 10^5 is about
    // 2.0e9 and fits, so the coarse float result is kept. 21474.83647 * 10^5 becomes 2^31 as a
    // float, one past the largest signed value, so the exact value 21474.8359375 is rounded to
    // 21474.83594 instead.
    const Case kCases[] = {
        {3, 2.5f, L"2.5"},
        {2, 0.004f, L"0"},
        {0, -2.5f, L"-3"},
        {0, 2.5f, L"3"},
        {0, -0.4f, L"0"},
        {-1, 2.25f, L"2.25"},  // six decimals, trimmed
        {9, 1.5f, L"1.5"},
        {6, 0.1f, L"0.1"},
        {5, 0.000004f, L"0"},
        {2, -0.0f, L"0"},
        {0, -0.0f, L"0"},
        {2, -0.001f, L"0"},
        {-1, -1e-7f, L"0"},  // "-0.000000" trims to "-0", written as "0"
        {1, 100.0f, L"100"},  // zeros left of the '.' stay
        {-1, 1000.0f, L"1000"},
        {2, 0.125f, L"0.13"},  // half away from zero
        {2, -0.015f, L"-0.02"},
        // The scaled value is stored as a float before rounding: 1.005f is
        // 1.00499999..., but 100.49999... as a float is 100.5.
        {2, 1.005f, L"1.01"},
        {5, 20000.123f, L"20000.12288"},  // float spacing 128 at 2e9
        // x * 10^d no longer fits 32 bits: the exact value is rounded.
        {5, 21474.83647f, L"21474.83594"},
        // -2^31 still fits, so the float rule applies on the negative side.
        {5, -21474.83647f, L"-21474.83648"},
        {5, 30000.5f, L"30000.5"},
        {5, 30000.015625f, L"30000.01563"},  // an exact tie, away from zero
        {5, 1e6f, L"1000000"},
        {2, -1e9f, L"-1000000000"},
        {0, 3e9f, L"3000000000"},
        {5, FLT_MAX, L"340282346638528859811704183484516925440"},
        {1, -FLT_MAX, L"-340282346638528859811704183484516925440"},
        {2, std::numeric_limits<float>::infinity(), L"0"},
        {-1, -std::numeric_limits<float>::infinity(), L"0"},
        {3, std::numeric_limits<float>::quiet_NaN(), L"0"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.decimals << " decimals of " << c.value);
        EXPECT_EQ(FloatToWString(c.decimals, c.value), c.want);
    }
}

// Leading blanks are skipped, the longest valid number is read and the rest of the text is
// ignored. An exponent counts only if it has digits, so "1e+" reads as 1. Text without a number
// gives 0, overflow gives a signed infinity and underflow gives 0; nothing here reports an error,
// so a caller can't tell "abc" from "0" by the result.
TEST_P(NumberTextLocale, WStringToFloat) {
    const float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const wchar_t* text;
        float want;
    };
    const Case kCases[] = {
        {L"1.5", 1.5f},
        {L"  -2.25e1xyz", -22.5f},
        {L"\t\n3", 3.0f},
        {L"+.5", 0.5f},
        {L"5.", 5.0f},
        {L"00012.50", 12.5f},
        {L"0.1", 0.1f},
        {L"1e", 1.0f},
        {L"1e+", 1.0f},
        {L"2E-1", 0.2f},
        {L"1,5", 1.0f},  // a comma is never a decimal separator
        {L"2\uFF13", 2.0f},  // a full-width digit ends the number
        {L"abc", 0.0f},
        {L"", 0.0f},
        {L".", 0.0f},
        {L"-", 0.0f},
        {L"0x10", 0.0f},  // no hexadecimal floats
        {L"inf", 0.0f},
        {L"nan", 0.0f},
        {L"3.4028235e38", FLT_MAX},
        {L"1e39", kInf},
        {L"-1e39", -kInf},
        {L"1e400", kInf},
        {L"1e99999999999999999999", kInf},
        {L"1e-50", 0.0f},
        {L"1e-400", 0.0f},
        {L"0e999999", 0.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(WStringToFloat(c.text), c.want);
    }
    // Overflow has to be noticed from plain digits too, with no exponent present.
    EXPECT_EQ(WStringToFloat(std::wstring(400, L'9')), kInf);
    EXPECT_EQ(WStringToFloat(L"0." + std::wstring(400, L'0') + L"1"), 0.0f);
    // The digit 1 stands at decimal place 4 + 400 + 1 = 405, so 1e405 brings it back to exactly 1.
    // This fails if the leading zeros underflow, or the exponent is clamped, before the two are
    // added together.
    EXPECT_EQ(WStringToFloat(L"0.0000" + std::wstring(400, L'0') + L"1e405"), 1e0f);
    // EXPECT_EQ treats -0.0f and 0.0f as equal, so the sign has to be tested by itself.
    EXPECT_TRUE(std::signbit(WStringToFloat(L"-0")));
}

// One table, every kind of number over the same inputs. A cell is what the
// reader finds: no number (found false), or its value, whether it
// saturated, and how far it read.
TEST_P(NumberTextLocale, EveryKindOverTheSameInputs) {
    struct Cell {
        bool found;
        double value;
        bool saturated;
        size_t end;
    };
    // A miss reports end 0 even if blanks were skipped on the way: "   " gives 0, not 3.
    constexpr Cell kNone{false, 0, false, 0};
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const wchar_t* text;
        Cell id, signedInt, floating, hex;
    };
    // The end counts from the start of the text, skipped blanks included: " \t\n17 " ends at 5,
    // after three blanks and two digits, and the trailing blank is not read. Saturation depends on
    // the kind: "4294967295" is the largest ID, but as hexadecimal its ten digits need more than
    // 32 bits, so the same value comes back marked as saturated. A float that underflows, as in
    // "1e-999", gives 0 and does not count as saturated.
    const Row kRows[] = {
        {L"", kNone, kNone, kNone, kNone},
        {L"   ", kNone, kNone, kNone, kNone},
        {L"42", {true, 42, false, 2}, {true, 42, false, 2}, {true, 42, false, 2}, {true, 0x42, false, 2}},
        {L" \t\n17 ", {true, 17, false, 5}, {true, 17, false, 5}, {true, 17, false, 5}, {true, 0x17, false, 5}},
        {L"+7", {true, 7, false, 2}, {true, 7, false, 2}, {true, 7, false, 2}, kNone},
        {L"-7", kNone, {true, -7, false, 2}, {true, -7, false, 2}, kNone},
        {L"--7", kNone, kNone, kNone, kNone},
        {L"12.9", {true, 12, false, 2}, {true, 12, false, 2}, {true, 12.9, false, 4}, {true, 0x12, false, 2}},
        {L"1e3", {true, 1, false, 1}, {true, 1, false, 1}, {true, 1000, false, 3}, {true, 0x1E3, false, 3}},
        {L"1e", {true, 1, false, 1}, {true, 1, false, 1}, {true, 1, false, 1}, {true, 0x1E, false, 2}},
        {L".5", kNone, kNone, {true, 0.5, false, 2}, kNone},
        {L"7px", {true, 7, false, 1}, {true, 7, false, 1}, {true, 7, false, 1}, {true, 7, false, 1}},
        {L"4294967295", {true, 4294967295.0, false, 10}, {true, 2147483647, true, 10},
         {true, 4294967295.0, false, 10}, {true, 4294967295.0, true, 10}},
        {L"4294967296", {true, 4294967295.0, true, 10}, {true, 2147483647, true, 10},
         {true, 4294967296.0, false, 10}, {true, 4294967295.0, true, 10}},
        {L"-2147483648", kNone, {true, -2147483648.0, false, 11}, {true, -2147483648.0, false, 11}, kNone},
        {L"-2147483649", kNone, {true, -2147483648.0, true, 11}, {true, -2147483649.0, false, 11}, kNone},
        {L"99999999999999999999", {true, 4294967295.0, true, 20}, {true, 2147483647, true, 20},
         {true, 1e20, false, 20}, {true, 4294967295.0, true, 20}},
        {L"1e999", {true, 1, false, 1}, {true, 1, false, 1}, {true, inf, true, 5}, {true, 0x1E999, false, 5}},
        {L"-1e999", kNone, {true, -1, false, 2}, {true, -inf, true, 6}, kNone},
        {L"1e-999", {true, 1, false, 1}, {true, 1, false, 1}, {true, 0, false, 6}, {true, 0x1E, false, 2}},
        {L"nan", kNone, kNone, kNone, kNone},
        {L"inf", kNone, kNone, kNone, kNone},
        {L"1,5", {true, 1, false, 1}, {true, 1, false, 1}, {true, 1, false, 1}, {true, 1, false, 1}},
        {L"0x1F", {true, 0, false, 1}, {true, 0, false, 1}, {true, 0, false, 1}, {true, 0x1F, false, 4}},
        {L"ff", kNone, kNone, kNone, {true, 255, false, 2}},
        {L"\x0661", kNone, kNone, kNone, kNone},  // an Arabic-Indic digit is no digit here
    };
    // The order here must match the order of kNames and of the cells array below, since one index
    // k is used for the three of them.
    const NumberKind kKinds[] = {NumberKind::kDecimalId, NumberKind::kSignedInt, NumberKind::kFloat,
                                 NumberKind::kHex};
    const char* kNames[] = {"id", "signed", "float", "hex"};
    for (const Row& row : kRows) {
        const Cell cells[] = {row.id, row.signedInt, row.floating, row.hex};
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(Narrow(row.text) + " as " + kNames[k]);
            const NumberReading got = ReadNumber(row.text, kKinds[k]);
            EXPECT_EQ(got.found, cells[k].found);
            // A double holds every 32-bit integer exactly, so this one comparison works for the
            // integer kinds as well as for floats, and infinity equals itself.
            EXPECT_EQ(got.value, cells[k].value);
            EXPECT_EQ(got.saturated, cells[k].saturated);
            EXPECT_EQ(got.end, cells[k].end);
        }
    }
    // The readers of each kind, and what no number gives.
    EXPECT_EQ(ReadDecimalId(L"1e3"), 1u);
    EXPECT_EQ(ReadDecimalId(L"4294967296"), 0u);  // beyond 32 bits: no ID
    EXPECT_EQ(ReadDecimalId(L"-1"), 0u);
    // The signed and hexadecimal readers hand back the clamped limit when a number is too large,
    // while ReadDecimalId turns the same situation into 0. An ID clamped to the limit would point
    // at a different object.
    EXPECT_EQ(ReadSignedInt(L"-99999999999"), INT32_MIN);
    EXPECT_EQ(ReadSignedInt(L"x"), 0);
    EXPECT_EQ(ReadFloat(L"2.5e1"), 25.0);
    EXPECT_TRUE(std::signbit(ReadFloat(L"-0")));
    EXPECT_EQ(ReadHex(L"FFFFFFFFF"), 0xFFFFFFFFu);  // saturates, never wraps
    EXPECT_EQ(ReadHex(L"zz"), 0u);
}

// Two values are near when they differ by less than 10^-digits, with digits held between 0 and 6.
// 1.0 and 1.05 differ by 0.05, which is inside 0.1 for one digit but outside 0.01 for two. NaN is
// near nothing, and the gap between FLT_MAX and -FLT_MAX must not pass as small even though it
// overflows a float.
TEST_P(NumberTextLocale, IsNearlyEqual) {
    struct Case {
        float a;
        float b;
        int digits;
        bool want;
    };
    const Case kCases[] = {
        {1.0f, 1.05f, 1, true},
        {1.0f, 1.05f, 2, false},
        {1.0f, 1.0000005f, 9, true},  // 9 digits compare as 6
        {1.0f, 1.000002f, 9, false},
        {1.0f, 1.9f, -3, true},  // negative digits compare as 0: tolerance 1
        {1.0f, 2.5f, -3, false},
        {-3.0f, -3.0f, 6, true},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0, false},
        {FLT_MAX, -FLT_MAX, 0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b << " at " << c.digits);
        EXPECT_EQ(IsNearlyEqual(c.a, c.b, c.digits), c.want);
    }
}

// The composite writers join their numbers with single spaces and follow the rounding and trimming
// of FloatToWString: 297.004 with 2 decimals becomes "297", and 1.25 with 1 decimal becomes 12.5,
// then 13, then "1.3". INT_MIN is included because its magnitude doesn't fit an int, so negating
// it first would overflow. Empty lists give an empty text.
TEST_P(NumberTextLocale, ListsAndGeometryFormatting) {
    EXPECT_EQ(IntToWString(0), L"0");
    EXPECT_EQ(IntToWString(INT_MIN), L"-2147483648");
    EXPECT_EQ(IntToWString(INT_MAX), L"2147483647");
    EXPECT_EQ(PointToWString(1.5f, -2.0f, 3), L"1.5 -2");
    EXPECT_EQ(BoxToWString(0.0f, 0.0f, 210.0f, 297.004f, 2), L"0 0 210 297");
    EXPECT_EQ(BoxToWString(OfdBox{1.25f, 2.0f, 3.0f, 4.0f}, 1), L"1.3 2 3 4");
    EXPECT_EQ(MatrixToWString(1.0f, 0.0f, 0.0f, 1.0f, 10.5f, -20.25f, 3), L"1 0 0 1 10.5 -20.25");
    EXPECT_EQ(MatrixToWString(OfdMatrix{0.5f, 0, 0, 0.5f, 0, 0}, 2), L"0.5 0 0 0.5 0 0");
    EXPECT_EQ(FloatArrayToWString({}, 2), L"");
    EXPECT_EQ(FloatArrayToWString({0.5f, 1.0f, 100000.0f}, 5), L"0.5 1 100000");
    EXPECT_EQ(IntArrayToWString({}), L"");
    EXPECT_EQ(IntArrayToWString({3, -1, 0}), L"3 -1 0");
}

// A run of near values is written as "g count value" and a lone value as itself. In the first case
// 1.04 and 1.08 both lie within 0.1 of 1.0, giving a run of three. In the second 1.12 is 0.12 away
// from the run's first value, so a new run starts, although it is just 0.06 from its neighbour.
// Comparing neighbours would let a slow drift collapse into one value.
TEST_P(NumberTextLocale, DeltaListToWString) {
    struct Case {
        std::vector<float> values;
        int decimals;
        const wchar_t* want;
    };
    // The last case guards the negative decimals: IsNearlyEqual treats -1 as 0 digits with a
    // tolerance of 1, which would merge 1 and 1.5 if the number were passed on unchanged.
    const Case kCases[] = {
        {{1.0f, 1.04f, 1.08f}, 1, L"g 3 1"},  // each compared with the first of its run
        {{1.0f, 1.06f, 1.12f}, 1, L"g 2 1 1.1"},
        {{2.0f, 2.0f}, 3, L"g 2 2"},
        {{5.0f}, 3, L"5"},
        {{1.2f, 1.2f, 1.2f, 3.0f, 3.5f}, 1, L"g 3 1.2 3 3.5"},
        {{3.0f, 1.0f, 1.0f}, 2, L"3 g 2 1"},
        {{}, 2, L""},
        // Values written apart with six decimals are not merged.
        {{1.0f, 1.5f}, -1, L"1 1.5"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(Narrow(c.want));
        EXPECT_EQ(DeltaListToWString(c.values, c.decimals), c.want);
    }
}

// Both parsers append one entry per space-separated token and leave existing entries alone, so a
// caller that wants a fresh list clears it first. In "1,5 3" the token "1,5" reads as 1 and the
// remainder up to the next space is dropped, so 5 does not become a value of its own.
TEST_P(NumberTextLocale, ParseFloatAndIntArrays) {
    std::vector<float> floats = {9.0f};
    ParseFloatArray(L"1  2.5 -3e1 ", floats);
    EXPECT_EQ(floats, (std::vector<float>{9.0f, 1.0f, 2.5f, -30.0f}));
    floats.clear();
    ParseFloatArray(L"1,5 3", floats);  // only spaces separate
    EXPECT_EQ(floats, (std::vector<float>{1.0f, 3.0f}));
    ParseFloatArray(L"", floats);
    EXPECT_EQ(floats.size(), 2u);

    struct Case {
        const wchar_t* text;
        std::vector<int> want;
    };
    // A token without a readable number still yields a 0, which keeps the positions of later
    // entries, and a '+' is not accepted as a sign. A digit is added as long as the value so far
    // is at most 214748363: 214748363 * 10 + 9 gives 2147483639. For "2147483647" the first nine
    // digits give 214748364, which is already past that limit, so the tenth digit is left out. The
    // rule keeps the int from overflowing.
    const Case kCases[] = {
        {L"12 -7 abc 3.9", {12, -7, 0, 3}},
        {L"- +5", {0, 0}},
        {L"2147483639", {2147483639}},  // the largest value the rule builds
        {L"2147483647", {214748364}},    // digits stop past 214748363
        {L"-2147483648", {-214748364}},
        {L"99999999999999999999", {999999999}},
        {L"", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(Narrow(c.text));
        std::vector<int> ints;
        ParseIntArray(c.text, ints);
        EXPECT_EQ(ints, c.want);
    }
}

// The count is the capacity on the way in and the number of values read on the way out. The return
// value is the offset just past the last number read: with room for three, "1 2 3 4" ends at 5,
// and "  7  " ends at 3 because trailing blanks are not taken. If nothing is read, both are 0.
TEST_P(NumberTextLocale, ParseFloatValues) {
    struct Case {
        const wchar_t* text;
        size_t length;
        size_t count;
        size_t wantCount;
        size_t wantEnd;
        std::vector<float> want;
    };
    const Case kCases[] = {
        {L"1 2 3 4", 7, 3, 3, 5, {1, 2, 3}},
        {L"1 2", 3, 10, 2, 3, {1, 2}},
        {L"  7  ", 5, 4, 1, 3, {7}},
        {L"12 34", 4, 4, 2, 4, {12, 3}},  // the length cuts the text
        {L"", 0, 4, 0, 0, {}},
        {L"   ", 3, 4, 0, 0, {}},
        {L"1 2", 3, 0, 0, 0, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(Narrow(c.text));
        // Ten slots match the largest capacity in the table, so the parser can't write past the
        // array as long as it respects the count.
        float values[10] = {};
        size_t count = c.count;
        EXPECT_EQ(ParseFloatValues(c.text, c.length, values, count), c.wantEnd);
        // This has to stop the test on a mismatch, because the next line uses count to build a
        // range over the array.
        ASSERT_EQ(count, c.wantCount);
        EXPECT_EQ(std::vector<float>(values, values + count), c.want);
    }
    // A null text gives no values and resets the count, even though a nonzero length was passed.
    size_t count = 3;
    EXPECT_EQ(ParseFloatValues(nullptr, 5, nullptr, count), 0u);
    EXPECT_EQ(count, 0u);
}

TEST_P(NumberTextLocale, PointsPairsBoxesAndMatrices) {
    float x = 9, y = 9;
    // The result is a success flag, not a count: two numbers give 1. With fewer, the flag is 0 but
    // both outputs are still written, a missing coordinate becoming 0.
    EXPECT_EQ(ParsePoint(L"3.5 -4", x, y), 1);
    EXPECT_EQ(x, 3.5f);
    EXPECT_EQ(y, -4.0f);
    EXPECT_EQ(ParsePoint(L"3", x, y), 0);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(ParsePoint(L"", x, y), 0);
    EXPECT_EQ(x, 0.0f);

    float first = 9, second = 9;
    // Here the result is the number of values found, up to two. A single value is used for both
    // outputs, so "7" gives 7 and 7, unlike ParsePoint, which fills the second with 0.
    EXPECT_EQ(ParseNumberPair(L"2 5 8", first, second), 2);
    EXPECT_EQ(second, 5.0f);
    EXPECT_EQ(ParseNumberPair(L"7", first, second), 1);
    EXPECT_EQ(first, 7.0f);
    EXPECT_EQ(second, 7.0f);
    EXPECT_EQ(ParseNumberPair(L" ", first, second), 0);
    EXPECT_EQ(first, 0.0f);
    EXPECT_EQ(second, 0.0f);

    // A box needs four numbers and is left as it was when they are not there, so a default set
    // beforehand survives. Numbers after the fourth are ignored.
    const OfdBox kBefore{1, 2, 3, 4};
    OfdBox box = kBefore;
    EXPECT_FALSE(ParseBox(L"0 0 210", box));
    EXPECT_EQ(box.width, kBefore.width);
    EXPECT_EQ(box.height, kBefore.height);
    EXPECT_TRUE(ParseBox(L"0 0.5 210 297 99", box));
    EXPECT_EQ(box.x, 0.0f);
    EXPECT_EQ(box.y, 0.5f);
    EXPECT_EQ(box.width, 210.0f);
    EXPECT_EQ(box.height, 297.0f);

    // The sevens show which fields get written: an empty text leaves them, while four numbers set
    // a to d and also reset e and f to 0. A matrix without a translation must not keep an old one.
    OfdMatrix matrix{7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(ParseMatrix(L"", matrix));
    EXPECT_EQ(matrix.e, 7.0f);
    EXPECT_TRUE(ParseMatrix(L"1 0 0 1", matrix));
    EXPECT_EQ(matrix.a, 1.0f);
    EXPECT_EQ(matrix.b, 0.0f);
    EXPECT_EQ(matrix.c, 0.0f);
    EXPECT_EQ(matrix.d, 1.0f);
    EXPECT_EQ(matrix.e, 0.0f);
    EXPECT_EQ(matrix.f, 0.0f);
    EXPECT_TRUE(ParseMatrix(L"2 0 0 2 10.5 -3 99", matrix));
    EXPECT_EQ(matrix.e, 10.5f);
    EXPECT_EQ(matrix.f, -3.0f);
}

// "g count value" expands to count copies, and other tokens are single values. A count of zero or
// less adds nothing but still consumes its value, so "g 0 5 1" gives just 1 and the repeat flag is
// set all the same. A group cut short at the end is dropped, leaves the flag alone and still
// counts as success.
TEST_P(NumberTextLocale, ParseDeltaList) {
    struct Case {
        const wchar_t* text;
        std::vector<float> want;
        bool wantRepeat;
    };
    const Case kCases[] = {
        {L"g 3 1.5 2", {1.5f, 1.5f, 1.5f, 2.0f}, true},
        {L"1  2.5", {1.0f, 2.5f}, false},
        {L"4 g 2 0.5", {4.0f, 0.5f, 0.5f}, true},
        {L"g 0 5 1", {1.0f}, true},
        {L"g -2 5 1", {1.0f}, true},
        {L"g3 1", {1.0f, 1.0f, 1.0f}, true},  // count written right after the g
        {L"1 g", {1.0f}, false},    // a trailing 'g' ends the parsing
        {L"1 g 2", {1.0f}, false},  // so does a group without its value
        {L"", {}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(Narrow(c.text));
        std::vector<float> values;
        // Starts as the opposite of the wanted flag, so the check fails if the parser doesn't
        // write it.
        bool repeat = !c.wantRepeat;
        EXPECT_TRUE(ParseDeltaList(c.text, values, repeat));
        EXPECT_EQ(values, c.want);
        EXPECT_EQ(repeat, c.wantRepeat);
    }

    std::vector<float> values = {9.0f};
    bool repeat = false;
    EXPECT_TRUE(ParseDeltaList(L"1", values, repeat));
    EXPECT_EQ(values, (std::vector<float>{9.0f, 1.0f}));  // appended, not replaced
}

// "g <count> <value>" would let a few bytes allocate gigabytes.
TEST_P(NumberTextLocale, ParseDeltaListCapsTheExpansion) {
    std::vector<float> values;
    bool repeat = false;
    // The list is filled up to the cap and then the call fails, so after a false result the values
    // are a truncated list and not an untouched one.
    EXPECT_FALSE(ParseDeltaList(L"g 200000000 1", values, repeat));
    EXPECT_EQ(values.size(), kMaxDeltaListSize);

    values.clear();
    // Exactly the cap is still allowed. The next call shows that the limit counts what the vector
    // already holds: one more value is refused and the size stays put.
    const std::wstring full = L"g " + std::to_wstring(kMaxDeltaListSize) + L" 1";
    EXPECT_TRUE(ParseDeltaList(full, values, repeat));
    EXPECT_EQ(values.size(), kMaxDeltaListSize);
    EXPECT_FALSE(ParseDeltaList(L"2", values, repeat));
    EXPECT_EQ(values.size(), kMaxDeltaListSize);
}

// Components are scaled to 8 bits and packed with the first in the highest byte, so two 1-bit
// components "1 0" give 0xFF00. Scaling maps the full range and rounds down: 32768 of 65535 is
// 32768 * 255 / 65535 = 127.5, stored as 0x7F, where a plain shift by eight would give 0x80. One
// to four components and 1 to 16 bits are accepted. A component below 0 or beyond the range for
// its bits fails the whole colour.
TEST_P(NumberTextLocale, ParseColorValue) {
    struct Case {
        const wchar_t* text;
        int components;
        int bits;
        bool ok;
        uint32_t want;
    };
    const Case kCases[] = {
        {L"#FF #00 #FF", 3, 8, true, 0xFF00FFu},
        {L"255 0 0", 3, 8, true, 0xFF0000u},
        {L"#FF 0 #10", 3, 8, true, 0xFF0010u},
        {L"#ff 0 0", 3, 8, true, 0xFF0000u},
        {L"#0xFF 0 0", 3, 8, true, 0xFF0000u},  // like "%x"
        {L"65535 0 0", 3, 16, true, 0xFF0000u},
        {L"32768 0 65535", 3, 16, true, 0x7F00FFu},
        {L"1 0", 2, 1, true, 0xFF00u},
        {L"128", 1, 8, true, 0x80u},
        {L"0 0 0 255", 4, 8, true, 0xFFu},
        {L"  255   0 0", 3, 8, true, 0xFF0000u},
        {L"255 0 0 ", 3, 8, true, 0xFF0000u},
        {L"255 0 0  ", 3, 8, false, 0u},  // two trailing blanks count as a component
        {L"   ", 3, 8, true, 0u},  // spaces only: success, nothing set
        {L"", 3, 8, false, 0u},
        {L"0 0 0 0", 3, 8, false, 0u},  // one component too many
        {L"255 0 0 -5", 3, 8, false, 0u},
        {L"255 0", 3, 8, false, 0u},
        {L"256 0 0", 3, 8, false, 0u},
        {L"#100 0 0", 3, 8, false, 0u},
        {L"-1 0 0", 3, 8, false, 0u},
        {L"#-1 0 0", 3, 8, false, 0u},
        {L"# 0 0", 3, 8, false, 0u},
        {L"#G0 0 0", 3, 8, false, 0u},
        {L"#FFFFFFFFFFFFFFFFFFFF 0 0", 3, 8, false, 0u},
        {L"255 0 0", 0, 8, false, 0u},
        {L"255 0 0 0 0", 5, 8, false, 0u},
        {L"1 0 0", 3, 0, false, 0u},
        {L"1 0 0", 3, 17, false, 0u},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << Narrow(c.text) << " as " << c.components << " x "
                                        << c.bits << " bits");
        uint32_t color = 0;
        EXPECT_EQ(ParseColorValue(c.text, c.components, c.bits, color), c.ok);
        EXPECT_EQ(color, c.want);
    }

    // The high byte stands for something the caller stored earlier, such as an alpha value. A
    // caller that wants just the parsed colour has to pass in 0.
    uint32_t color = 0x01000000u;
    EXPECT_TRUE(ParseColorValue(L"0 0 255", 3, 8, color));
    EXPECT_EQ(color, 0x010000FFu);  // ORed into what was there
    color = 0x01000000u;
    EXPECT_FALSE(ParseColorValue(L"255 255", 3, 8, color));
    EXPECT_EQ(color, 0x01000000u);  // a failure sets nothing
}

// The kind sets how many components an entry must have: one for gray, four for CMYK, and three for
// RGB or an unknown kind. That is why entry 3, "128", works as gray but fails as RGB. An index
// outside the palette fails before an entry is read.
TEST_P(NumberTextLocale, GetPaletteColor) {
    const std::vector<std::wstring> palette = {L"#ff #00 #80", L"", L"0 0 0 255", L"128"};
    struct Case {
        int kind;
        int index;
        bool ok;
        uint32_t want;
    };
    const Case kCases[] = {
        {kColorKindRgb, 0, true, 0xFF0080u},  // the entry is upper-cased first
        {kColorKindCmyk, 2, true, 0x000000FFu},
        {kColorKindGray, 3, true, 0x80u},
        {0, 0, true, 0xFF0080u},  // unknown kinds read three components
        {kColorKindRgb, 3, false, 0u},
        {kColorKindRgb, 1, false, 0u},  // empty entry
        {kColorKindRgb, -1, false, 0u},
        {kColorKindRgb, 4, false, 0u},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " index " << c.index);
        // A garbage start value proves that the output is cleared first. ParseColorValue ORs into
        // its output, so without the clearing old bits would mix into the colour, and failures
        // would not give 0.
        uint32_t color = 0xDEADBEEFu;
        EXPECT_EQ(GetPaletteColor(c.kind, 8, palette, c.index, color), c.ok);
        EXPECT_EQ(color, c.want);
    }
    uint32_t color = 0xDEADBEEFu;
    EXPECT_FALSE(GetPaletteColor(kColorKindRgb, 8, {}, 0, color));
    EXPECT_EQ(color, 0u);
    EXPECT_TRUE(GetPaletteColor(kColorKindRgb, 16, {L"65535 0 0"}, 0, color));
    EXPECT_EQ(color, 0xFF0000u);
}

// Bytes above those the kind needs are ignored: gray takes the lowest byte, so 0x12345680 gives
// 128, and RGB drops the top one. Unknown kinds give an empty text here, whereas the parsing side
// reads them as three components.
TEST(NumberText, ColorToWString) {
    struct Case {
        int kind;
        uint32_t color;
        const wchar_t* want;
    };
    const Case kCases[] = {
        {kColorKindGray, 0x12345680u, L"128"},
        {kColorKindRgb, 0xFF8001u, L"255 128 1"},
        {kColorKindRgb, 0xAA010203u, L"1 2 3"},
        {kColorKindCmyk, 0x01020304u, L"1 2 3 4"},
        {0, 0xFFu, L""},
        {4, 0xFFu, L""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(Narrow(c.want));
        EXPECT_EQ(ColorToWString(c.kind, c.color), c.want);
    }
}

TEST(NumberText, ColorConversions) {
    struct Pair {
        uint32_t in;
        uint32_t want;
    };
    // The results fit integer weights of 30, 59 and 11 over 100, rounded down: red gives 255 * 30
    // / 100 = 76.5, so 76. The last pair shows that the top byte plays no part.
    for (const Pair& p : {Pair{0xFFFFFFu, 255}, Pair{0xFF0000u, 76}, Pair{0x00FF00u, 150},
                          Pair{0x0000FFu, 28}, Pair{0xAB000000u, 0}}) {
        EXPECT_EQ(RgbToGray(p.in), p.want) << std::hex << p.in;
    }
    for (const Pair& p : {Pair{0u, 255}, Pair{0x000000FFu, 0}, Pair{0xFF000000u, 178},
                          Pair{0xFFFFFF00u, 0}, Pair{0x00000080u, 127}}) {
        EXPECT_EQ(CmykToGray(p.in), p.want) << std::hex << p.in;
    }
    // Each ink is 255 minus its colour, and black is the smallest of the three without being taken
    // out of them: 0x336699 gives CC, 99 and 66, with black 66. Pure black therefore sets four
    // full inks.
    for (const Pair& p : {Pair{0xFFFFFFu, 0u}, Pair{0u, 0xFFFFFFFFu}, Pair{0xFF0000u, 0x00FFFF00u},
                          Pair{0x336699u, 0xCC996666u}}) {
        EXPECT_EQ(RgbToCmyk(p.in), p.want) << std::hex << p.in;
    }
    EXPECT_EQ(CmykToArgb(0xFF, 0u), 0xFFFFFFFFu);
    EXPECT_EQ(CmykToArgb(0x80, 0x000000FFu), 0x80000000u);
    EXPECT_EQ(CmykToArgb(0x00, 0xFF000000u), 0x0000FFFFu);
    // Cyan 0x80 plus black 0x80 is 256, capped to 255, so red is 0. Green and blue lose just the
    // black: 255 - 128 = 127. Without the cap red would go negative and spill into the other
    // bytes.
    EXPECT_EQ(CmykToArgb(0xFF, 0x80000080u), 0xFF007F7Fu);  // C + K capped at 255

    EXPECT_EQ(PackColorComponents(kColorKindRgb, 1, 2, 3), 0x010203u);
    EXPECT_EQ(PackColorComponents(0, 1, 2, 3), 0x010203u);
    EXPECT_EQ(PackColorComponents(kColorKindGray, 255, 255, 255), 255u);
    EXPECT_EQ(PackColorComponents(kColorKindCmyk, 255, 0, 0), 0x00FFFF00u);
    // Clamping comes before packing, so 300 counts as 255 and -5 as 0 and neither disturbs a
    // neighbouring byte.
    EXPECT_EQ(PackColorComponents(kColorKindRgb, 300, -5, 128), 0xFF0080u);  // clamped
}

// An empty text is not a number, so it gives false even though it holds no character that breaks
// the rule.
TEST(NumberText, IsAllDigits) {
    EXPECT_TRUE(IsAllDigits(L"0123"));
    EXPECT_FALSE(IsAllDigits(L""));
    EXPECT_FALSE(IsAllDigits(L"12a"));
    EXPECT_FALSE(IsAllDigits(L"-1"));
    EXPECT_FALSE(IsAllDigits(L"\uFF11"));  // full-width one
}

TEST(NumberText, CaseMappingTouchesAsciiOnly) {
    EXPECT_EQ(ToUpperW(L"abc-z_\u00E9\u4E2D"), L"ABC-Z_\u00E9\u4E2D");
    EXPECT_EQ(ToLowerW(L"ABC-Z_\u00C9\u4E2D"), L"abc-z_\u00C9\u4E2D");
    EXPECT_EQ(ToLowerA("Doc_0/IMAGE.PNG\xC3\x89"), "doc_0/image.png\xC3\x89");
}

// The extension starts after the last dot, so "a.b.c" gives 4. "dot." gives 4 as well, which is
// the length of the text: a valid start with an empty extension, kept apart from -1 for no dot.
// Stripping and trimming remove the whole run of the character at one end and leave the other end
// alone.
TEST(NumberText, PathPieces) {
    EXPECT_EQ(FindExtensionStart(L"Res/a.png"), 6);
    EXPECT_EQ(FindExtensionStart(L"a.b.c"), 4);
    EXPECT_EQ(FindExtensionStart(L"dot."), 4);
    EXPECT_EQ(FindExtensionStart(L"noext"), -1);
    EXPECT_EQ(FindExtensionStart(L""), -1);

    std::wstring path = L"Doc_0\\Res\\a.png";
    NormalizeSlashes(path);
    EXPECT_EQ(path, L"Doc_0/Res/a.png");

    EXPECT_EQ(StripLeadingChar(L"//Doc_0/a.xml", L'/'), L"Doc_0/a.xml");
    EXPECT_EQ(StripLeadingChar(L"///", L'/'), L"");
    EXPECT_EQ(StripLeadingChar(L"a/", L'/'), L"a/");
    EXPECT_EQ(TrimTrailingChar(L"Doc_0//", L'/'), L"Doc_0");
    EXPECT_EQ(TrimTrailingChar(L"//", L'/'), L"");
    EXPECT_EQ(TrimTrailingChar(L"/a", L'/'), L"/a");

    struct Case {
        const wchar_t* path;
        const wchar_t* want;
    };
    // The path is cut at its last '/', '\\' or ':', and the separator goes too. A trailing slash
    // counts as that last separator, so "a/b/" gives "a/b" and not "a".
    const Case kCases[] = {
        {L"/Pages", L""},
        {L"C:file", L"C"},
        {L"Doc_0/Pages/Page_0", L"Doc_0/Pages"},
        {L"a\\b", L"a"},
        {L"a/b/", L"a/b"},
        {L"name", L""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(Narrow(c.path));
        EXPECT_EQ(ParentPath(c.path), c.want);
    }
}

// Leading "." and ".." segments of the relative path are worked off against the base: two ".."
// take Page_0 and Pages off "Doc_0/Pages/Page_0" before "Res/Image_1.png" is added. Resolution
// ends at the first ordinary name, so a later ".." stays in the text. A trailing slash is dropped
// from the joined result, but an empty relative path returns the base with its slash.
TEST(NumberText, JoinPackagePath) {
    struct Case {
        const wchar_t* base;
        const wchar_t* relative;
        const wchar_t* want;
    };
    const Case kCases[] = {
        {L"Doc_0/Pages/Page_0", L"../../Res/Image_1.png", L"Doc_0/Res/Image_1.png"},
        {L"Doc_0", L"./Pages/Page_0/Content.xml", L"Doc_0/Pages/Page_0/Content.xml"},
        {L"", L"Res", L"Res"},
        {L"Doc_0/Res", L"../../x.xml", L"x.xml"},
        {L"Doc_0", L"/Doc_1/x.xml", L"/Doc_1/x.xml"},  // absolute in the package
        {L"Doc_0/", L"", L"Doc_0/"},                   // empty relative: the base as it is
        {L"Doc_0/Res/", L"a.png", L"Doc_0/Res/a.png"},
        {L"Doc_0", L"Res/", L"Doc_0/Res"},
        {L"Doc_0/Res", L"./", L"Doc_0/Res"},
        {L"Doc_0/Res", L".", L"Doc_0/Res"},
        {L"Doc_0/Res", L"..", L"Doc_0"},
        {L"Doc_0/Res", L"../", L"Doc_0"},
        {L"/Doc_0/Res", L"../x.xml", L"/Doc_0/x.xml"},
        {L"/Doc_0", L"../x.xml", L"/x.xml"},  // an absolute base stays absolute
        {L"/", L"x.xml", L"/x.xml"},
        // Only leading segments are resolved.
        {L"Doc_0", L"Res/../x.xml", L"Doc_0/Res/../x.xml"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(Narrow(c.base) + " + " + Narrow(c.relative));
        EXPECT_EQ(JoinPackagePath(c.base, c.relative), c.want);
    }
}

// Package paths live inside the zip: extra "../" segments are dropped at the
// root instead of escaping it.
TEST(NumberText, JoinPackagePathNeverClimbsAboveTheRoot) {
    EXPECT_EQ(JoinPackagePath(L"", L"../../x.xml"), L"x.xml");
    // Doc_0 uses up one of the four "..", and the other three have nothing left to remove.
    EXPECT_EQ(JoinPackagePath(L"Doc_0", L"../../../../Res/x.xml"), L"Res/x.xml");
    EXPECT_EQ(JoinPackagePath(L"/Doc_0", L"../../x.xml"), L"/x.xml");
    EXPECT_EQ(JoinPackagePath(L"Doc_0", L".."), L"");
}

// JoinPackagePath splits on '/' only: a raw "..\" is an ordinary name, and
// callers that may hold backslashes normalise first.
TEST(NumberText, JoinPackagePathTreatsRawBackslashAsPartOfTheName) {
    EXPECT_EQ(JoinPackagePath(L"Doc_0/Res", L"..\\x.xml"), L"Doc_0/Res/..\\x.xml");

    // Once both sides are normalised, the same kind of input resolves its ".." segments.
    // Normalising just the base would leave the relative path as one long name.
    std::wstring base = L"Doc_0\\Pages\\Page_0";
    std::wstring relative = L"..\\..\\Res\\x.png";
    NormalizeSlashes(base);
    NormalizeSlashes(relative);
    EXPECT_EQ(JoinPackagePath(base, relative), L"Doc_0/Res/x.png");
}

}  // namespace
}  // namespace XK
