// The text utilities of the seal unit: a small JSON reader for the root
// certificate configuration, the Base64 codec with its skipping and pad
// rules, the signing-time text and the fixed result texts.
#include "ofd/seal/Oes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <string_view>

#include "ofd/package/DateText.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

namespace {

// ---------------------------------------------------------------------------
// JSON

class CJsonReader {
public:
    explicit CJsonReader(const char* text) : m_text(text), m_p(text) {}

    // Reads one value at the cursor and leaves the cursor just past it; ReadList calls back here
    // for its elements, so nesting is recursion. The root comes in at depth 0, so a value at depth
    // 64 still reads and one at depth 65 fails. A null result has an error position recorded
    // behind it.
    std::unique_ptr<JsonNode> ReadValue(int depth) {
        SkipBlanks();
        if (depth > kMaxDepth) return Fail();
        auto node = std::make_unique<JsonNode>();
        // Only the prefix is compared, so what follows the word is left to the caller: in a list,
        // "nullx" fails at the x, because neither a comma nor the closing character stands there.
        if (Starts("null")) {
            m_p += 4;
            node->type = JsonNode::kNull;
        } else if (Starts("false")) {
            m_p += 5;
            node->type = JsonNode::kFalse;
        } else if (Starts("true")) {
            m_p += 4;
            node->type = JsonNode::kTrue;
        } else if (*m_p == '"') {
            node->type = JsonNode::kString;
            if (!ReadString(node->text)) return Fail();
        } else if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9')) {
            if (!ReadNumber(*node)) return Fail();
        } else if (*m_p == '[') {
            node->type = JsonNode::kArray;
            // ReadList has already recorded a position whenever it returns false, so Fail is not
            // needed here.
            if (!ReadList(*node, ']', depth)) return nullptr;
        } else if (*m_p == '{') {
            node->type = JsonNode::kObject;
            if (!ReadList(*node, '}', depth)) return nullptr;
        } else {
            return Fail();
        }
        return node;
    }

    // Valid only after ReadValue has failed: until then m_error is null and the difference has no
    // meaning.
    size_t ErrorPosition() const { return static_cast<size_t>(m_error - m_text); }

private:
    // Arrays and objects nest at most this deep, so that hostile input
    // cannot exhaust the stack.
    static constexpr int kMaxDepth = 64;

    // Keeps the first position recorded, so callers that unwind after an inner failure cannot move
    // it.
    std::unique_ptr<JsonNode> Fail() {
        if (!m_error) m_error = m_p;
        return nullptr;
    }

    bool Refuse() {
        Fail();
        return false;
    }

    // Bytes from 1 to 32 all count as blank. The cast keeps UTF-8 bytes above 127 from comparing
    // as negative numbers where char is signed, which would skip them.
    void SkipBlanks() {
        while (*m_p != '\0' && static_cast<unsigned char>(*m_p) <= 32) ++m_p;
    }

    // strncmp stops at the terminator, so a text that ends within the word is compared without
    // reading past its end.
    bool Starts(const char* word) const { return std::strncmp(m_p, word, std::strlen(word)) == 0; }

    // Elements separated by ",", up to the closing character; object
    // members are a string key, ":" and a value.
    bool ReadList(JsonNode& node, char close, int depth) {
        ++m_p;
        SkipBlanks();
        // The empty list is settled before the loop, since each turn of the loop demands an
        // element; for the same reason "[1,]" is refused at the closing bracket.
        if (*m_p == close) {
            ++m_p;
            return true;
        }
        for (;;) {
            std::string key;
            if (node.type == JsonNode::kObject) {
                SkipBlanks();
                if (*m_p != '"' || !ReadString(key)) return Refuse();
                SkipBlanks();
                if (*m_p != ':') return Refuse();
                ++m_p;
            }
            std::unique_ptr<JsonNode> child = ReadValue(depth + 1);
            if (!child) return false;
            // The key is set after the child was read, because ReadValue makes a fresh node. Array
            // elements get an empty key; repeated object keys are all kept, in text order.
            child->key = std::move(key);
            node.children.push_back(std::move(child));
            SkipBlanks();
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == close) {
                ++m_p;
                return true;
            }
            return Refuse();
        }
    }

    // Gathers the digits, fraction included, as one number and scales it at the end: "-1.25e2"
    // gives digits 125, two fraction digits and exponent 2, hence -125 * 10^0. Without a fraction
    // or an exponent the value is an integer, clamped rather than wrapped.
    bool ReadNumber(JsonNode& node) {
        node.sign = 1;
        if (*m_p == '-') {
            node.sign = -1;
            ++m_p;
        }
        if (*m_p < '0' || *m_p > '9') return false;
        // One leading zero is passed over; further digits still count.
        if (*m_p == '0') ++m_p;
        double digits = 0;
        uint64_t whole = 0;
        bool wide = false;
        int fractionDigits = 0;
        auto take = [&](char c) {
            digits = digits * 10 + (c - '0');
            // The bound leaves room for one more digit, so whole * 10 + 9 still fits. Once it is
            // passed, whole stops growing and wide stays set for the rest of the number.
            if (whole > (std::numeric_limits<uint64_t>::max() - 9) / 10) wide = true;
            else whole = whole * 10 + static_cast<uint64_t>(c - '0');
        };
        while (*m_p >= '0' && *m_p <= '9') take(*m_p++);
        bool real = false;
        // A point counts only with a digit after it; in "[1.]" it stays unread and ReadList
        // refuses it.
        if (*m_p == '.' && m_p[1] >= '0' && m_p[1] <= '9') {
            real = true;
            ++m_p;
            while (*m_p >= '0' && *m_p <= '9') {
                take(*m_p++);
                ++fractionDigits;
            }
        }
        long exponent = 0;
        if (*m_p == 'e' || *m_p == 'E') {
            real = true;
            ++m_p;
            int exponentSign = 1;
            if (*m_p == '+' || *m_p == '-') exponentSign = *m_p++ == '-' ? -1 : 1;
            while (*m_p >= '0' && *m_p <= '9') {
                // Goes no higher than 999999, so the long cannot overflow however many digits
                // follow. Powers of ten that large are already infinity or zero in a double.
                if (exponent < 100000) exponent = exponent * 10 + (*m_p - '0');
                ++m_p;
            }
            exponent *= exponentSign;
        }
        if (!real) {
            node.type = JsonNode::kInteger;
            const auto limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
            // Clamped before the sign is applied, so the range is symmetric: 99999999999999999999
            // becomes 9223372036854775807 and its negative -9223372036854775807. The double is
            // then taken from the clamped integer, not from digits.
            const int64_t magnitude = wide || whole > limit ? std::numeric_limits<int64_t>::max()
                                                            : static_cast<int64_t>(whole);
            node.integer = node.sign * magnitude;
            node.number = static_cast<double>(node.integer);
            return true;
        }
        node.type = JsonNode::kNumber;
        node.number = node.sign * digits * std::pow(10.0, static_cast<double>(exponent - fractionDigits));
        // As a double the maximum rounds up to 2^63, which does not fit int64_t; the strict
        // comparison below keeps the cast defined. Fractions are cut toward zero, so -2.9 gives
        // the integer -2.
        const double limit = static_cast<double>(std::numeric_limits<int64_t>::max());
        node.integer = std::isfinite(node.number) && std::fabs(node.number) < limit
                           ? static_cast<int64_t>(node.number)
                           : (node.number < 0 ? std::numeric_limits<int64_t>::min()
                                              : std::numeric_limits<int64_t>::max());
        return true;
    }

    static int HexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Four hexadecimal digits after "\u"; -1 when they are not there.
    int ReadHex4() {
        // The cursor moves only after four digits were found, so a failed read leaves it in place.
        // The terminator is no digit, so the loop cannot run past the end of the text.
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexValue(m_p[i]);
            if (digit < 0) return -1;
            value = value * 16 + digit;
        }
        m_p += 4;
        return value;
    }

    // One wchar_t carries the whole code point, so codes above 0xFFFF need a 32-bit wchar_t.
    static void AppendUtf8(uint32_t code, std::string& out) {
        out += WideToUtf8(std::wstring(1, static_cast<wchar_t>(code)));
    }

    // The string at the opening quote, up to the closing one (or the end of
    // the text).
    bool ReadString(std::string& out) {
        ++m_p;
        out.clear();
        while (*m_p != '\0' && *m_p != '"') {
            if (*m_p != '\\') {
                out += *m_p++;
                continue;
            }
            ++m_p;
            const char c = *m_p;
            if (c == '\0') break;
            ++m_p;
            switch (c) {
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    const int unit = ReadHex4();
                    if (unit < 0) return false;
                    uint32_t code = static_cast<uint32_t>(unit);
                    // This break leaves the switch, not the loop: half a pair adds nothing to the
                    // string and reading goes on after it.
                    if (code >= 0xDC00 && code <= 0xDFFF) break;  // lone low surrogate
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        if (m_p[0] != '\\' || m_p[1] != 'u') break;  // unpaired high
                        const char* back = m_p;
                        m_p += 2;
                        const int low = ReadHex4();
                        if (low < 0xDC00 || low > 0xDFFF) {
                            m_p = back;  // not a pair: the next escape stands alone
                            break;
                        }
                        // Each half brings ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) +
                        // 0x200 = 0x1F600.
                        code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
                    }
                    // An escaped zero adds nothing, so keys hold no zero byte and can be compared
                    // by the strlen length that GetJsonItem uses.
                    if (code != 0) AppendUtf8(code, out);
                    break;
                }
                default: out += c; break;
            }
        }
        if (*m_p == '"') ++m_p;
        return true;
    }

    const char* m_text;
    const char* m_p;
    const char* m_error = nullptr;
};

// ---------------------------------------------------------------------------
// Base64

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The pad gets 64, a value no six-bit symbol can have, so the decoders can count it apart. Bytes
// answered -1, such as line breaks, are skipped by them.
int SymbolValue(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return 64;  // pad
    return -1;
}

// ---------------------------------------------------------------------------
// Result texts

struct ResultText {
    int code;
    const char16_t* text;
};

// Looked up by value, not by position, so the order is free and codes may be missing, as 23 and 38
// are. An entry above 54 would also need the bound in GetVerifyResultText raised.
const ResultText kResultTexts[] = {
    {1, u"签章有效。\n\n-本签章应用后，文档未被修改。\n\n"},
    {2, u"参数异常。\n\n"},
    {6, u"签章验证失败。\n\n-电子印章数据格式不合规，验证失败。\n\n"},
    {7, u"签章验证失败。\n\n-摘要算法错误。\n\n"},
    {8, u"签章验证失败。\n\n-不支持的摘要算法。\n\n"},
    {9, u"签章验证失败。\n\n-制章者签名证书证书链验证失败。\n\n"},
    {16, u"签章验证失败。\n\n-签章者签名证书证书链验证失败。\n\n"},
    {17, u"签章验证失败。\n\n-原文数据杂凑值验证失败。\n\n"},
    {18, u"签章验证失败。\n\n-原文属性信息验证失败。\n\n"},
    {19, u"签章验证失败。\n\n-电子签章数据格式不合规，验证失败。\n\n"},
    {20, u"签章验证失败。\n\n-签名算法错误。\n\n"},
    {21, u"签章失败。\n\n-参数异常。\n\n"},
    {22, u"签章无效。\n\n-本签章应用以后，文档被修改。\n\n"},
    {24, u"-制章者证书不是由税局发票根证书颁发。\n\n"},
    {25, u"-签章者证书不是由税局发票根证书颁发。\n\n"},
    {32, u"签章验证失败。\n\n-电子印章已过期。\n\n"},
    {33, u"签章验证失败。\n\n-签章者证书已过期。\n\n"},
    {34, u"签章验证失败。\n\n-签章时间不在签章者证书有效期内。\n\n"},
    {35, u"签章验证失败。\n\n-电子印章已过期，且签章时间不在电子印章有效期内。\n\n"},
    {36, u"签章验证失败。\n\n-签章者证书已过期，且签章时间不在签章者证书有效期内。\n\n"},
    {37, u"签章验证失败。\n\n-签章者证书不在电子印章签章者证书列表中。\n\n"},
    {39, u"签名无效。\n\n-本签名应用后，文档被修改。\n\n"},
    {40, u"签名验证失败。\n\n-电子签名数据格式不合规，验证失败。\n\n"},
    {41, u"签名失败。\n\n-参数异常。\n\n"},
    {48, u"签名验证失败。\n\n-签名者证书证书链验证失败。\n\n"},
    {49, u"签名验证失败。\n\n-原文数据杂凑值验证失败。\n\n"},
    {50, u"签名有效。\n\n-本签名应用后，文档未被修改。\n\n"},
    {51, u"签名验证失败。\n\n-签名者证书已过期。\n\n"},
    {52, u"签名验证失败。\n\n-无效参数。\n\n"},
    {53, u"签名验证失败。\n\n-无效的签名值数据。\n\n"},
    {54, u"签名无效。\n\n-本签名应用后，文档被修改。\n\n"},
};

const char16_t* FindResultText(int code) {
    for (const ResultText& entry : kResultTexts)
        if (entry.code == code) return entry.text;
    return nullptr;
}

}  // namespace

// Reads the first value of the text; whatever follows it is not examined. The error position is a
// byte offset from the start. It is also 0 on success and for a null text, so only the returned
// pointer tells failure.
std::unique_ptr<JsonNode> ParseJson(const char* text, size_t* errorPosition) {
    if (errorPosition) *errorPosition = 0;
    if (!text) return nullptr;
    CJsonReader reader(text);
    std::unique_ptr<JsonNode> root = reader.ReadValue(0);
    if (!root && errorPosition) *errorPosition = reader.ErrorPosition();
    return root;
}

void FreeJson(std::unique_ptr<JsonNode>& node) { node.reset(); }

// Keys match when their lengths are equal and they differ at most in the case of A to Z. When a
// key is repeated, the first one in text order wins. The result still belongs to the tree and must
// not outlive it.
const JsonNode* GetJsonItem(const JsonNode* node, const char* key) {
    if (!node || !key || node->type != JsonNode::kObject) return nullptr;
    const size_t length = std::strlen(key);
    for (const auto& child : node->children) {
        if (child->key.size() != length) continue;
        bool same = true;
        for (size_t i = 0; same && i < length; ++i) {
            auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
            same = lower(child->key[i]) == lower(key[i]);
        }
        if (same) return child.get();
    }
    return nullptr;
}

// Counts the members of an object as well; a null node gives 0.
int GetJsonArraySize(const JsonNode* node) {
    return node ? static_cast<int>(node->children.size()) : 0;
}

// The output needs (length + 2) / 3 * 4 characters and gets no terminator; the count is the return
// value.
int Base64EncodeBuffer(const uint8_t* bytes, int length, char* out) {
    if (!bytes || !out || length <= 0) return 0;
    int n = 0;
    for (int i = 0; i < length; i += 3) {
        const int left = length - i;
        // Missing bytes count as zero bits and their characters become pads: the single byte 0x4D
        // makes the group 0x4D0000 and the text "TQ==".
        const uint32_t group = static_cast<uint32_t>(bytes[i]) << 16 |
                               (left > 1 ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0) |
                               (left > 2 ? bytes[i + 2] : 0);
        out[n++] = kAlphabet[(group >> 18) & 63];
        out[n++] = kAlphabet[(group >> 12) & 63];
        out[n++] = left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out[n++] = left > 2 ? kAlphabet[group & 63] : '=';
    }
    return n;
}

// Bytes outside the alphabet are skipped wherever they stand, and a last group of fewer than four
// symbols is dropped. With too little room the answer is 0, though earlier groups may already have
// been written to the output.
int Base64DecodeBuffer(const char* text, int length, uint8_t* out, int size) {
    if (!text || length <= 0 || !out || size < 0) return 0;
    int symbols[4];
    int count = 0;
    int written = 0;
    for (int i = 0; i < length; ++i) {
        const int value = SymbolValue(static_cast<unsigned char>(text[i]));
        if (value < 0) continue;
        symbols[count++] = value;
        if (count < 4) continue;
        count = 0;
        int pads = 0;
        uint32_t group = 0;
        for (int k = 0; k < 4; ++k) {
            if (symbols[k] == 64) ++pads;
            group = group << 6 | static_cast<uint32_t>(symbols[k] == 64 ? 0 : symbols[k]);
        }
        // "TWE=" has one pad and gives the two bytes 0x4D 0x61; three or four pads give none.
        const int bytes = pads >= 3 ? 0 : 3 - pads;
        if (size - written < bytes) return 0;
        for (int k = 0; k < bytes; ++k) out[written++] = static_cast<uint8_t>(group >> (16 - 8 * k));
    }
    return written;
}

bool Base64EncodeToString(int length, const uint8_t* bytes, std::string& out) {
    out.clear();
    // The limit keeps the encoded size within an int: 1610612730 bytes make 2147483640 characters.
    // Empty input is refused too, with the string left empty.
    if (!bytes || length <= 0 || length > std::numeric_limits<int>::max() / 4 * 3 - 3) return false;
    out.resize(static_cast<size_t>((length + 2) / 3) * 4);
    out.resize(static_cast<size_t>(Base64EncodeBuffer(bytes, length, out.data())));
    return true;
}

// On entry the length is the room in the output, on success the number of bytes written. A null
// output only asks for a size, which is an upper bound taken from the text length and not the
// exact count.
bool Base64DecodeFromString(const std::string& text, uint8_t* out, int& length) {
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 4 * 3 - 3)) return false;
    const int size = static_cast<int>(text.size());
    if (!out) {
        length = (size + 2) / 3 * 4;
        return true;
    }
    // The bytes the groups will give, so that too little room is told
    // apart from text without a whole group.
    int needed = 0;
    // Follows the same skipping and pad rules as Base64DecodeBuffer. The two must change together,
    // or the room check no longer matches what is written.
    int count = 0;
    int pads = 0;
    for (char c : text) {
        const int value = SymbolValue(static_cast<unsigned char>(c));
        if (value < 0) continue;
        pads += value == 64;
        if (++count < 4) continue;
        needed += pads >= 3 ? 0 : 3 - pads;
        count = pads = 0;
    }
    if (length < needed) return false;
    length = needed ? Base64DecodeBuffer(text.data(), size, out, needed) : 0;
    return true;
}

// The buffer must hold 20 characters: 14 digits, the sign, four offset digits and the terminator.
// A null buffer is answered 0 as well, with nothing written.
int MakeSignTimeText(char* buffer) {
    if (!buffer) return 0;
    // The library's clock, so that a fixed clock makes signed saves repeatable.
    const std::time_t now = XK::CurrentTime();
    std::tm local{};
    localtime_r(&now, &local);
    char digits[32];
    std::strftime(digits, sizeof digits, "%Y%m%d%H%M%S", &local);
    // The local digits with their own offset, so that the text names one
    // instant wherever it is read.
    const long offset = local.tm_gmtoff / 60;
    // The sign is taken off first, because division and remainder of a negative offset would give
    // negative parts: 210 minutes west becomes "-0330".
    const long magnitude = offset < 0 ? -offset : offset;
    std::snprintf(buffer, 20, "%.14s%c%02ld%02ld", digits, offset < 0 ? '-' : '+',
                  (magnitude / 60) % 100, magnitude % 60);
    return 0;
}

// A null buffer asks for the room; otherwise the size passed in must be at least that room. Code 0
// passes the range check but has no entry, so it is answered 2 like other unlisted codes.
int GetVerifyResultText(int code, char* buffer, int* size) {
    if (!size || code < 0 || code > 54) return 2;
    const char16_t* text = FindResultText(code);
    if (!text) return 2;
    const std::u16string_view units(text);
    // A UTF-16 unit that is no surrogate takes at most three bytes in UTF-8, and one more is for
    // the terminator. The text of code 2 has 7 units, so 22 is asked for while 17 bytes are text.
    const int room = static_cast<int>(units.size()) * 3 + 1;
    if (!buffer) {
        *size = room;
        return 0;
    }
    if (*size < room) return 2;
    // The table holds no surrogates: each unit is one character.
    const std::string utf8 = WideToUtf8(std::wstring(units.begin(), units.end()));
    std::memcpy(buffer, utf8.data(), utf8.size());
    // Terminated, so a caller that measures the text stops at its end (the
    // room always holds the terminator).
    buffer[utf8.size()] = '\0';
    *size = room + 1;
    return 0;
}

}  // namespace XK
