#include "ofd/pdfext/PdfNumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

#include "support/Locale.h"

namespace XK {
namespace {

struct NumberCase {
    float value;
    const char* text;
    bool finite;
};

// Worked by hand: scale by ten until the rounded product reaches 100000 or
// the scale is 1000000, then the integer part, the point and the fraction
// without its trailing zeros.
const NumberCase kNumbers[] = {
    {0.0f, "0", true},
    {-0.5f, "-0.5", true},          // 500000 at scale 1000000
    {2.5f, "2.5", true},            // 250000 at scale 100000
    {1e-7f, "0", true},             // 0.1 at scale 1000000 rounds to 0
    {0.000001f, "0.000001", true},  // 1 at scale 1000000
    {123456.789f, "123457", true},  // already 123457 at scale 1
    {841.995f, "841.995", true},    // 841995 at scale 1000 (841.994995... as a float)
    {12.3456789f, "12.3457", true}, // 123457 at scale 10000
    {0.1f, "0.1", true},
    {-0.0f, "0", true},
    {1e12f, "999999995904", true},  // the float nearest 1e12, written whole
    {-3e6f, "-3000000", true},
    {std::numeric_limits<float>::quiet_NaN(), "0", false},
    {std::numeric_limits<float>::infinity(), "0", false},
    {-std::numeric_limits<float>::infinity(), "0", false},
};

void CheckTable() {
    for (const NumberCase& c : kNumbers) {
        SCOPED_TRACE(c.text);
        std::string out = "x";
        EXPECT_EQ(AppendPdfNumber(out, c.value), c.finite);
        EXPECT_EQ(out, std::string("x") + c.text);
        EXPECT_EQ(PdfNumberText(c.value), c.text);
    }
}

TEST(PdfNumberText, HandWorkedTable) { CheckTable(); }

TEST(PdfNumberText, SameTextsUnderDecimalCommaLocale) {
    CScopedLocale restore;
    if (!UseDecimalCommaLocale(LC_ALL)) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    CheckTable();
}

TEST(PdfNumberText, IntegersInDecimal) {
    std::string out;
    AppendPdfInteger(out, -120);
    out.push_back(' ');
    AppendPdfInteger(out, 1234567);
    EXPECT_EQ(out, "-120 1234567");
}

}  // namespace
}  // namespace XK
