#include "ofd/package/TextEncoding.h"

#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "ofd/package/DateText.h"
#include "ofd/package/XmlLayer.h"

namespace XK {
namespace {

// IsUtf8 answers whether the bytes decode without replacement; the zip
// layer picks UTF-8 or GB18030 names on it.
TEST(TextEncoding, IsUtf8MeansDecodesWithoutReplacement) {
    struct Case {
        const char* bytes;
        bool want;
    };
    const Case kCases[] = {
        {"", true},
        {"plain ascii", true},
        {"\xE4\xB8\xAD", true},          // 中
        {"\xF0\x9F\x98\x80", true},      // U+1F600
        {"\xC2\x80", true},              // U+0080, the lowest two-byte form
        {"\xEF\xBF\xBD", true},          // U+FFFD written as such is valid
        {"\xED\x9F\xBF", true},          // U+D7FF, below the surrogates
        {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF, the highest
        {"\xE4\xB8", false},             // cut sequence
        {"\xE4\x41\xAD", false},         // continuation byte missing
        {"\x80", false},                 // lone continuation byte
        {"\xC0\x80", false},             // overlong NUL
        {"\xC1\xBF", false},             // overlong two-byte form
        {"\xE0\x80\xAF", false},         // overlong three-byte form
        {"\xF0\x8F\xBF\xBF", false},     // overlong four-byte form
        {"\xED\xA0\x80", false},         // U+D800, a surrogate
        {"\xF4\x90\x80\x80", false},     // U+110000, above the range
        {"\xF8\x88\x80\x80\x80", false}, // old five-byte form
        {"\xFE", false},
        {"\xFF", false},
        {"\xD6\xD0\xCE\xC4", false},     // 中文 in GB18030
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(IsUtf8(c.bytes), c.want);
        // One decoder: what IsUtf8 accepts converts without replacement.
        const std::wstring wide = Utf8ToWide(c.bytes);
        const bool replaced = wide.find(L'\uFFFD') != std::wstring::npos &&
                              std::string(c.bytes).find("\xEF\xBF\xBD") == std::string::npos;
        EXPECT_EQ(!replaced, c.want);
        // The XML repair replaces exactly what the decoder refuses.
        size_t repairs = 0;
        const std::string repaired = ReplaceInvalidUtf8(c.bytes, repairs);
        EXPECT_EQ(repairs == 0, c.want);
        EXPECT_TRUE(IsUtf8(repaired.c_str()));
        if (c.want) {
            EXPECT_EQ(repaired, c.bytes);
        }
    }
    EXPECT_FALSE(IsUtf8(nullptr));
}

TEST(TextEncoding, Utf8WideRoundTrip) {
    const std::wstring text = L"\u4E2D\u6587 OFD \U0001F600";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    EXPECT_EQ(WideToUtf8(L"\u4E2D"), "\xE4\xB8\xAD");
    EXPECT_EQ(Utf8ToWide(std::string("ab\0cd", 5)), L"ab");  // stops at NUL
    EXPECT_EQ(Utf8ToWide("a\x80" "b"), L"a\uFFFDb");
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}

TEST(TextEncoding, Gb18030AndGb2312) {
    const std::string gb = "\xD6\xD0\xCE\xC4";  // 中文 in GB2312/GB18030
    EXPECT_EQ(Gb18030ToUtf8(gb), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(Gb2312ToWide("\xD6\xD0"), L"\u4E2D");
    EXPECT_EQ(Gb2312ToWide("\xD6\xD0").size(), 1u);
    EXPECT_EQ(WideToGb18030(L"\u4E2D\u6587"), gb);
    EXPECT_TRUE(Gb18030ToUtf8("\xD6").empty());  // cut double-byte character
}

// Two-byte UTF-8 characters (U+0080-U+07FF) become four GB18030 bytes, so
// the output is longer than the input.
TEST(TextEncoding, Utf8ToGb18030GrowsPastItsInput) {
    const std::string utf8 = "\xC3\x9F\xC3\x9F\xC3\x9F";  // ßßß, outside GBK
    std::string out;
    ASSERT_TRUE(Utf8ToGb18030(utf8.data(), utf8.size(), out));
    EXPECT_EQ(out.size(), 12u);
    EXPECT_EQ(Gb18030ToUtf8(out), utf8);
    std::string untouched = "keep";
    EXPECT_FALSE(Utf8ToGb18030("\xFF", 1, untouched));
    EXPECT_EQ(untouched, "keep");
}

TEST(TextEncoding, HexWStringToInt) {
    EXPECT_EQ(HexWStringToInt(L"ff"), 255u);
    EXPECT_EQ(HexWStringToInt(L" 0x1A zz"), 26u);
    EXPECT_EQ(HexWStringToInt(L"zz"), 0u);
}

TEST(TextEncoding, Base64) {
    std::string text;
    const uint8_t one[] = {0x4D};
    ASSERT_TRUE(Base64EncodeString(one, 1, text));
    EXPECT_EQ(text, "TQ==");
    const uint8_t three[] = {'M', 'a', 'n'};
    ASSERT_TRUE(Base64EncodeString(three, 3, text));
    EXPECT_EQ(text, "TWFu");
    EXPECT_FALSE(Base64EncodeString(three, 0, text));

    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    std::string encoded;
    ASSERT_TRUE(Base64EncodeString(bytes.data(), bytes.size(), encoded));
    std::string broken;
    for (size_t i = 0; i < encoded.size(); ++i) {
        broken += encoded[i];
        if (i % 76 == 75) broken += "\r\n";
        if (i % 9 == 4) broken += ' ';
    }
    std::vector<uint8_t> back;
    ASSERT_TRUE(Base64DecodeString(broken, back));
    EXPECT_EQ(back, bytes);

    std::wstring wide;
    ASSERT_TRUE(Base64EncodeWString(one, 1, wide));
    EXPECT_EQ(wide, L"TQ==");
    ASSERT_TRUE(Base64DecodeWString(L"TQ==", back));
    EXPECT_EQ(back, std::vector<uint8_t>({0x4D}));
}

// Decoding is strict: blanks and line breaks are all it skips.
TEST(TextEncoding, Base64DecodingRefusesWhatIsNoBase64) {
    struct Case {
        const char* text;
        bool valid;
        std::vector<uint8_t> bytes;
    };
    const Case kCases[] = {
        {"", true, {}},
        {" \r\n", true, {}},
        {"TWFu", true, {'M', 'a', 'n'}},
        {"TWE=", true, {'M', 'a'}},
        {"TQ==", true, {'M'}},
        {"TQ==\r\n", true, {'M'}},            // blanks after the fill
        {"TW Fu\n TQ ==", true, {'M', 'a', 'n', 'M'}},
        {"+/+/", true, {0xFB, 0xFF, 0xBF}},
        {"TWFu TW", false, {}},                  // the last group incomplete
        {"TQ", false, {}},                       // fill missing
        {"T", false, {}},
        {"TQ=", false, {}},
        {"T===", false, {}},                     // fill in the second place
        {"====", false, {}},
        {"TQ=A", false, {}},                     // a symbol after fill
        {"TQ==TWFu", false, {}},                 // data after the fill
        {"TWFu!", false, {}},                    // a character outside the alphabet
        {"TW-u", false, {}},                     // the URL-safe alphabet is another one
        {"TW\tFu\x01", false, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        std::vector<uint8_t> out{1, 2, 3};
        EXPECT_EQ(Base64DecodeString(c.text, out), c.valid);
        EXPECT_EQ(out, c.bytes);
    }
    std::vector<uint8_t> out;
    EXPECT_FALSE(Base64DecodeWString(L"T\u4E2DQ==", out));  // no character above U+007F belongs
    EXPECT_TRUE(out.empty());
    // A wide character whose low byte is an alphabet letter is not one.
    EXPECT_FALSE(Base64DecodeWString(std::wstring(L"TQ=") + static_cast<wchar_t>(0x013D), out));
}

TEST(TextEncoding, GuidText) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::string g = NewGuidString();
        ASSERT_EQ(g.size(), 32u);
        EXPECT_EQ(g.find_first_not_of("0123456789abcdef"), std::string::npos) << g;
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_EQ(NewGuidStringW().size(), 32u);
}

}  // namespace
}  // namespace XK

namespace XK {
namespace {

std::time_t FixedClock() { return 1700000000; }  // 2023-11-14 22:13:20 UTC

// The dates the library writes come from one clock; under a fixed clock
// they are the same on every save.
TEST(DateText, FormatsTheClocksTimeInLocalTime) {
    SetClock(FixedClock);
    const std::time_t fixed = FixedClock();
    std::tm local{};
    ASSERT_TRUE(localtime_r(&fixed, &local));
    char want[64];
    std::strftime(want, sizeof want, "%Y-%m-%d %H:%M:%S", &local);
    EXPECT_EQ(FormatLocalTime("%Y-%m-%d %H:%M:%S"), Utf8ToWide(want));
    EXPECT_EQ(FormatLocalTime("%Y%m%d %H:%M"), FormatLocalTime("%Y%m%d %H:%M"));
    EXPECT_EQ(FormatLocalTime(nullptr), L"");
    EXPECT_EQ(FormatLocalTime(""), L"");
    SetClock(nullptr);
    EXPECT_GT(CurrentTime(), fixed);
}

}  // namespace
}  // namespace XK
