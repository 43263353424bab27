/*
 * Tests the text helpers around seals: JSON parsing, Base64 in both directions, the signing time
 * text and the messages for verification result codes. Most tests walk a table of inputs and then
 * probe limits such as null pointers, short buffers and unknown codes. The time tests depend on
 * process-wide state, the TZ variable and the library's clock, and set both back afterwards. The
 * message test relies on a two-step use: ask for the room with a null buffer, then fill a buffer
 * of at least that size.
 */
#include "ofd/seal/Oes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "ofd/package/DateText.h"

namespace XK {
namespace {

TEST(OesText, JsonByTable) {
    struct Case {
        const char* json;
        std::string text;  // the string member "k"
    };
    const Case cases[] = {
        {R"({"k":"\uD83D\uDE00"})", "\xF0\x9F\x98\x80"},
        {R"({"k":"\uD840\uDC00"})", "\xF0\xA0\x80\x80"},
        {R"({"k":"a\uDC00b"})", "ab"},
        {R"({"k":"a\uD83Db"})", "ab"},
        {R"({"k":"a\u0000b"})", "ab"},
        {R"({"k":"\u4e2d\n\t\"\/"})", "\xE4\xB8\xAD\n\t\"/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::unique_ptr<JsonNode> root = ParseJson(c.json);
        ASSERT_NE(root, nullptr);
        // The member is "k", so finding it as "K" shows that the lookup ignores case.
        const JsonNode* k = GetJsonItem(root.get(), "K");
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->type, JsonNode::kString);
        EXPECT_EQ(k->text, c.text);
    }

    std::unique_ptr<JsonNode> root =
        ParseJson(" { \"n\" : 012, \"m\": -2.5e1, \"a\": [true, false, null, \"x\"] } trailing");
    ASSERT_NE(root, nullptr);
    const JsonNode* n = GetJsonItem(root.get(), "n");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->type, JsonNode::kInteger);
    EXPECT_EQ(n->integer, 12);
    const JsonNode* m = GetJsonItem(root.get(), "M");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type, JsonNode::kNumber);
    EXPECT_DOUBLE_EQ(m->number, -25.0);
    // A number with a fraction or exponent also gets its integer field filled, here -2.5e1 as -25.
    EXPECT_EQ(m->integer, -25);
    EXPECT_EQ(GetJsonArraySize(GetJsonItem(root.get(), "a")), 4);
    EXPECT_EQ(GetJsonItem(root.get(), "missing"), nullptr);
    FreeJson(root);
    // FreeJson takes the owning pointer itself and leaves it null, so the item pointers found
    // above must not be used from here on.
    EXPECT_EQ(root, nullptr);

    size_t position = 0;
    EXPECT_EQ(ParseJson("{\"a\": [1, 2 x]}", &position), nullptr);
    // The position is that of the offending character: counting from 0, the x in {"a": [1, 2 x]}
    // is at index 12.
    EXPECT_EQ(position, 12u);
    EXPECT_EQ(ParseJson("{\"a\" 1}"), nullptr);
    EXPECT_EQ(ParseJson("nope"), nullptr);
    EXPECT_EQ(ParseJson(nullptr), nullptr);
    // Very deep nesting must end in a null result and not in an exhausted stack.
    EXPECT_EQ(ParseJson(std::string(10000, '[').c_str()), nullptr);
}

TEST(OesText, Base64ByTable) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<uint8_t> bytes;
    };
    // An unfinished last group yields bytes only when it is padded: "QQ==" gives A, "QQ" gives
    // nothing, and "QUJDRA" loses its last two symbols. Characters outside the alphabet are passed
    // over and do not count towards a group of four.
    const Case cases[] = {
        {"two symbols and two pads", "QQ==", {'A'}},
        {"two symbols without pads", "QQ", {}},
        {"a line break skipped", "QU\r\nJD", {'A', 'B', 'C'}},
        {"one pad", "QUI=", {'A', 'B'}},
        {"foreign bytes skipped", "Q*U$J D", {'A', 'B', 'C'}},
        {"trailing symbols dropped", "QUJDRA", {'A', 'B', 'C'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t out[16] = {};
        const int n = Base64DecodeBuffer(c.text.data(), static_cast<int>(c.text.size()), out, 16);
        EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.bytes);
        // The length is the room on entry and the decoded size on return, so it has to be set
        // again before each call.
        int length = 16;
        ASSERT_TRUE(Base64DecodeFromString(c.text, out, length));
        EXPECT_EQ(std::vector<uint8_t>(out, out + length), c.bytes);
    }
    uint8_t small[2];
    // "QUJD" decodes to three bytes and there is room for two. One function reports that as 0
    // bytes, the other as false.
    EXPECT_EQ(Base64DecodeBuffer("QUJD", 4, small, 2), 0);
    int length = 2;
    EXPECT_FALSE(Base64DecodeFromString("QUJD", small, length));
    EXPECT_TRUE(Base64DecodeFromString("QUJDRA==", nullptr, length));
    // With a null buffer the call only tells how much room to provide. It answers 12 for text that
    // decodes to four bytes, so the figure must not be taken for the decoded size.
    EXPECT_EQ(length, 12);

    char encoded[8] = {};
    const uint8_t one = 'A';
    EXPECT_EQ(Base64EncodeBuffer(&one, 1, encoded), 4);
    // Exactly four characters are compared, so the test does not depend on a terminating zero.
    EXPECT_EQ(std::string(encoded, 4), "QQ==");
    std::string text;
    const uint8_t abcd[] = {'a', 'b', 'c', 'd'};
    EXPECT_TRUE(Base64EncodeToString(4, abcd, text));
    EXPECT_EQ(text, "YWJjZA==");
    EXPECT_FALSE(Base64EncodeToString(0, abcd, text));
}

// Runs with TZ set to zone, restoring the zone after.
class CZone {
public:
    // The old value is copied into a string before setenv, because the pointer from getenv may not
    // outlive the change. tzset then makes the C library read the new zone. The setting holds for
    // the whole process, not just this thread.
    explicit CZone(const char* zone) {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (old) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~CZone() {
        if (m_had) setenv("TZ", m_old.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    // Tells a TZ that was not set from one that was set but empty; the destructor removes the
    // variable in the first case and does not write an empty one.
    bool m_had = false;
    std::string m_old;
};

TEST(OesText, SignTimeTextNamesTheLocalInstant) {
    struct Case {
        const char* zone;
        const char* suffix;
        long offsetSeconds;
    };
    // New York's suffix depends on the season: either offset is accepted.
    for (const Case& c : {Case{"Asia/Shanghai", "+0800", 8 * 3600},
                          Case{"America/New_York", "-0500", -5 * 3600}}) {
        SCOPED_TRACE(c.zone);
        CZone zone(c.zone);
        char text[32];
        // Filling with a visible byte means the length of 19 is found only if the function writes
        // its own terminator: 14 digits of date and time and 5 characters of offset.
        std::memset(text, 'x', sizeof text);
        const std::time_t before = std::time(nullptr);
        ASSERT_EQ(MakeSignTimeText(text), 0);
        ASSERT_EQ(std::strlen(text), 19u);
        const std::string suffix(text + 14, 5);
        if (std::string(c.zone) == "America/New_York")
            EXPECT_TRUE(suffix == "-0500" || suffix == "-0400") << suffix;
        else
            EXPECT_EQ(suffix, c.suffix);
        // The digits are local time: taken back through the offset they
        // give the instant of the call.
        std::tm fields{};
        ASSERT_NE(strptime(std::string(text, 14).c_str(), "%Y%m%d%H%M%S", &fields), nullptr);
        // "+0800" gives 8 * 3600 = 28800 seconds, "-0500" gives -18000. The sign is applied to
        // hours and minutes together.
        const long offset = (suffix[0] == '-' ? -1 : 1) *
                            (std::stol(suffix.substr(1, 2)) * 3600 + std::stol(suffix.substr(3, 2)) * 60);
        // timegm reads the local digits as if they were UTC, so taking the offset away gives the
        // true instant. The two seconds allowed below cover the clock moving on between the calls.
        const std::time_t instant = timegm(&fields) - offset;
        EXPECT_LE(std::labs(instant - before), 2);
    }
}

std::time_t FixedClock() { return 1700000000; }  // 2023-11-14 22:13:20 UTC

// The signing time comes from the library's clock, so that a signed save
// under a fixed clock is repeatable.
TEST(OesText, SignTimeTextFollowsTheLibraryClock) {
    CZone zone("Asia/Shanghai");
    SetClock(FixedClock);
    char text[32] = {};
    ASSERT_EQ(MakeSignTimeText(text), 0);
    // Null returns the library to the real clock; without it, later tests would go on seeing the
    // fixed time.
    SetClock(nullptr);
    // 22:13:20 UTC plus eight hours passes midnight, so the date moves on to the 15th as well.
    EXPECT_STREQ(text, "20231115061320+0800");
}

TEST(OesText, ResultTextsByTable) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {1, "签章有效。\n\n-本签章应用后，文档未被修改。\n\n"},
        {2, "参数异常。\n\n"},
        {6, "签章验证失败。\n\n-电子印章数据格式不合规，验证失败。\n\n"},
        {7, "签章验证失败。\n\n-摘要算法错误。\n\n"},
        {8, "签章验证失败。\n\n-不支持的摘要算法。\n\n"},
        {9, "签章验证失败。\n\n-制章者签名证书证书链验证失败。\n\n"},
        {16, "签章验证失败。\n\n-签章者签名证书证书链验证失败。\n\n"},
        {17, "签章验证失败。\n\n-原文数据杂凑值验证失败。\n\n"},
        {18, "签章验证失败。\n\n-原文属性信息验证失败。\n\n"},
        {19, "签章验证失败。\n\n-电子签章数据格式不合规，验证失败。\n\n"},
        {20, "签章验证失败。\n\n-签名算法错误。\n\n"},
        {21, "签章失败。\n\n-参数异常。\n\n"},
        {22, "签章无效。\n\n-本签章应用以后，文档被修改。\n\n"},
        {24, "-制章者证书不是由税局发票根证书颁发。\n\n"},
        {25, "-签章者证书不是由税局发票根证书颁发。\n\n"},
        {32, "签章验证失败。\n\n-电子印章已过期。\n\n"},
        {33, "签章验证失败。\n\n-签章者证书已过期。\n\n"},
        {34, "签章验证失败。\n\n-签章时间不在签章者证书有效期内。\n\n"},
        {35, "签章验证失败。\n\n-电子印章已过期，且签章时间不在电子印章有效期内。\n\n"},
        {36, "签章验证失败。\n\n-签章者证书已过期，且签章时间不在签章者证书有效期内。\n\n"},
        {37, "签章验证失败。\n\n-签章者证书不在电子印章签章者证书列表中。\n\n"},
        {39, "签名无效。\n\n-本签名应用后，文档被修改。\n\n"},
        {40, "签名验证失败。\n\n-电子签名数据格式不合规，验证失败。\n\n"},
        {41, "签名失败。\n\n-参数异常。\n\n"},
        {48, "签名验证失败。\n\n-签名者证书证书链验证失败。\n\n"},
        {49, "签名验证失败。\n\n-原文数据杂凑值验证失败。\n\n"},
        {50, "签名有效。\n\n-本签名应用后，文档未被修改。\n\n"},
        {51, "签名验证失败。\n\n-签名者证书已过期。\n\n"},
        {52, "签名验证失败。\n\n-无效参数。\n\n"},
        {53, "签名验证失败。\n\n-无效的签名值数据。\n\n"},
        {54, "签名无效。\n\n-本签名应用后，文档被修改。\n\n"},
    };
    // Guards the table itself: a row lost or added in an edit shows up here.
    EXPECT_EQ(sizeof cases / sizeof cases[0], 31u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        int size = 0;
        ASSERT_EQ(GetVerifyResultText(c.code, nullptr, &size), 0);
        char buffer[500] = {};
        int room = 500;
        ASSERT_EQ(GetVerifyResultText(c.code, buffer, &room), 0);
        EXPECT_STREQ(buffer, c.text);
        // A filling call also rewrites the size, and to one more than the query gave, so the two
        // figures are not interchangeable.
        EXPECT_EQ(room, size + 1);
        // The text ends in the buffer itself: a buffer that held other bytes
        // reads as the text alone.
        char used[500];
        std::memset(used, 'A', sizeof used);
        int usedRoom = 500;
        ASSERT_EQ(GetVerifyResultText(c.code, used, &usedRoom), 0);
        EXPECT_STREQ(used, c.text);
        EXPECT_GE(size, static_cast<int>(std::strlen(c.text)) + 1);
    }
    // The room is three bytes per UTF-16 unit and one more: "参数异常。\n\n"
    // has 7 units.
    int size = 0;
    ASSERT_EQ(GetVerifyResultText(2, nullptr, &size), 0);
    // 7 * 3 + 1 = 22, although the text needs only 5 * 3 + 2 = 17 bytes and its terminator. The
    // query therefore gives an upper bound.
    EXPECT_EQ(size, 22);
    char buffer[500] = {};
    // One byte below the stated room is refused, even though the text itself would fit, and the
    // buffer stays as it was.
    int shortSize = 21;
    EXPECT_EQ(GetVerifyResultText(2, buffer, &shortSize), 2);
    EXPECT_EQ(buffer[0], 0);
    for (int code : {0, 3, 55, -1}) {
        SCOPED_TRACE(code);
        int room = 500;
        EXPECT_EQ(GetVerifyResultText(code, buffer, &room), 2);
        EXPECT_EQ(buffer[0], 0);
    }
    EXPECT_EQ(GetVerifyResultText(1, buffer, nullptr), 2);
}

}  // namespace
}  // namespace XK
