/*
 * Converts text between UTF-8, wide strings, GB18030 and GB2312, and handles base64, random bytes
 * and GUID texts. UTF-8 and wide text are converted by hand: reading goes through DecodeUtf8Char
 * and writing through AppendUtf8, so both directions agree on what counts as a character.
 * Code-page conversions share the Iconv helper, and wide text reaches GB18030 by way of UTF-8. The
 * two base64 templates serve narrow and wide strings alike through thin public wrappers. Nothing
 * here keeps state between calls.
 */
#include "ofd/package/TextEncoding.h"

#include <iconv.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ofd/package/NumberText.h"

namespace XK {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Surrogates and values above U+10FFFF are replaced first, so the branches below see only
// encodable values. For example, U+4E2D takes the three-byte branch: 0x4E2D >> 12 is 4, giving E4,
// and the two lower groups of six bits give B8 and AD.
void AppendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Converts the whole input with iconv; false on any failure. The output
// grows as needed, so no fixed ratio between the encodings is assumed.
bool Iconv(const char* to, const char* from, const char* in, size_t inLength,
           std::string& out) {
    // A descriptor carries conversion state, so each call opens its own and no two threads share
    // one.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // The extra 16 bytes keep the buffer non-empty for empty input; doubling a size of zero would
    // never make room.
    std::string result(inLength * 2 + 16, '\0');
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = inLength;
    size_t used = 0;
    bool ok = true;
    for (;;) {
        char* outPtr = result.data() + used;
        size_t outLeft = result.size() - used;
        // iconv advances inPtr and inLeft past what it has converted, so a further round resumes
        // there instead of starting again.
        size_t rc = iconv(cd, inLength ? &inPtr : nullptr, &inLeft, &outPtr, &outLeft);
        used = result.size() - outLeft;
        if (rc != static_cast<size_t>(-1)) {
            if (inLeft == 0) {
                // Flush any shift state.
                outPtr = result.data() + used;
                outLeft = result.size() - used;
                if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
                    ok = false;
                used = result.size() - outLeft;
                break;
            }
            continue;
        }
        if (errno == E2BIG) {
            // Resizing may move the buffer. Only the offset in used survives, and the top of the
            // loop computes outPtr again from it.
            result.resize(result.size() * 2);
            continue;
        }
        ok = false;  // EILSEQ or EINVAL: invalid or cut input
        break;
    }
    iconv_close(cd);
    if (!ok) return false;
    result.resize(used);
    out = std::move(result);
    return true;
}

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Clears a decoder's output and answers false.
bool Fail(std::vector<uint8_t>& out) {
    out.clear();
    return false;
}

// Gives 0 to 63 for a symbol, -2 for '=' and -1 for anything else. The wide parameter matters:
// narrowed to a byte, U+0141 would pass for 'A' (0x41).
int Base64Value(char32_t c) {
    if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a') + 26;
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0') + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return -2;
    return -1;
}

// Packs up to three bytes into 24 bits and writes them as four symbols, with '=' where a byte is
// missing. The bytes 4D 61 make 0x4D6100, whose six-bit groups 19, 22 and 4 give "TWE", followed
// by one '='. On false, out keeps its old value.
template <typename Str>
bool Base64Encode(const uint8_t* data, size_t length, Str& out) {
    if (!data || length == 0) return false;
    Str text;
    // Rounds up to whole groups: 4 bytes need 2 groups, so 8 symbols.
    text.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        uint32_t v = static_cast<uint32_t>(data[i]) << 16;
        if (i + 1 < length) v |= static_cast<uint32_t>(data[i + 1]) << 8;
        if (i + 2 < length) v |= data[i + 2];
        text += static_cast<typename Str::value_type>(kAlphabet[(v >> 18) & 63]);
        text += static_cast<typename Str::value_type>(kAlphabet[(v >> 12) & 63]);
        text += static_cast<typename Str::value_type>(i + 1 < length ? kAlphabet[(v >> 6) & 63] : '=');
        text += static_cast<typename Str::value_type>(i + 2 < length ? kAlphabet[v & 63] : '=');
    }
    out = std::move(text);
    return true;
}

bool IsBase64Blank(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Strict RFC 4648 decoding: blanks and line breaks between the characters
// are skipped; any other character outside the alphabet, a group left
// incomplete, and '=' anywhere but as the fill of the last group make the
// text invalid.
template <typename Str>
bool Base64Decode(const Str& text, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t group = 0;
    int filled = 0;  // symbols of the current group, fill included
    int fill = 0;    // '=' in the current group
    bool ended = false;  // a group with fill was written: only blanks may follow
    for (auto ch : text) {
        const auto c = static_cast<char32_t>(ch);
        if (IsBase64Blank(c)) continue;
        if (ended) return Fail(out);
        int v = Base64Value(c);
        if (v == -1) return Fail(out);
        if (v == -2) {
            // Fill stands only in the last two places of a group.
            if (filled < 2) return Fail(out);
            ++fill;
            // Fill counts as six zero bits, so the real symbols still shift to their usual places
            // in the 24-bit group.
            v = 0;
        } else if (fill > 0) {
            return Fail(out);  // a symbol after fill in the same group
        }
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++filled == 4) {
            const uint8_t bytes[3] = {static_cast<uint8_t>(group >> 16),
                                      static_cast<uint8_t>(group >> 8),
                                      static_cast<uint8_t>(group)};
            // Each '=' stands for one byte less. "TWE=" collects 0x4D6100 with fill 1, so only 4D
            // and 61 are written.
            out.insert(out.end(), bytes, bytes + (3 - fill));
            ended = fill > 0;
            group = 0;
            filled = 0;
            fill = 0;
        }
    }
    // Symbols left over mean the last group was cut: "TWE" without its '=' is refused, and the
    // bytes of earlier groups are dropped too.
    if (filled != 0) return Fail(out);
    return true;
}

}  // namespace

bool DecodeUtf8Char(const unsigned char* p, size_t length, size_t& i, char32_t& c) {
    const unsigned char lead = p[i];
    int extra;
    if (lead < 0x80) {
        c = lead;
        ++i;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
    } else {
        ++i;
        return false;
    }
    size_t j = i + 1;
    int got = 0;
    // Stops at the first byte that is no continuation byte and leaves it unread, so a cut sequence
    // never swallows the character after it.
    while (got < extra && j < length && (p[j] & 0xC0) == 0x80) {
        c = (c << 6) | (p[j] & 0x3F);
        ++j;
        ++got;
    }
    // The smallest code point that needs each number of continuation bytes; anything lower is an
    // overlong form.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (got < extra || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        // A cut sequence is skipped up to the byte that broke it: for E4 B8 41, i moves by two and
        // 'A' is decoded next. A complete but forbidden one is skipped whole: E0 80 80 yields 0,
        // below 0x800, and i moves by three. Either way i advances, which the callers' loops rely
        // on to end.
        i = (got < extra) ? j : i + 1 + extra;
        return false;
    }
    i = j;
    return true;
}

std::wstring Utf8ToWide(const char* utf8, size_t length) {
    std::wstring out;
    if (!utf8) return out;
    out.reserve(length);
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    size_t i = 0;
    while (i < length && p[i] != 0) {
        char32_t c = 0;
        // One U+FFFD stands for each failed call, not for each byte: E4 B8 41 becomes U+FFFD and
        // 'A'. No character takes more than one wide unit, so the reserve above is enough.
        out += static_cast<wchar_t>(DecodeUtf8Char(p, length, i, c) ? c : kReplacement);
    }
    return out;
}

std::wstring Utf8ToWide(const std::string& utf8) { return Utf8ToWide(utf8.data(), utf8.size()); }

std::string WideToUtf8(const std::wstring& wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t w : wide) {
        if (w == 0) break;
        AppendUtf8(out, static_cast<char32_t>(w));
    }
    return out;
}

bool IsUtf8(const char* bytes) {
    if (!bytes) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const size_t length = std::strlen(bytes);
    for (size_t i = 0; i < length;) {
        char32_t c = 0;
        if (!DecodeUtf8Char(p, length, i, c)) return false;
    }
    return true;
}

std::string Gb18030ToUtf8(const std::string& gb18030) {
    std::string out;
    if (!Iconv("UTF-8//TRANSLIT", "GB18030", gb18030.data(), gb18030.size(), out)) return {};
    // Cuts the result at its first NUL, as the UTF-8 and wide conversions do.
    out.resize(std::strlen(out.c_str()));
    return out;
}

bool Utf8ToGb18030(const char* utf8, size_t length, std::string& out) {
    if (!utf8) return false;
    return Iconv("GB18030", "UTF-8", utf8, length, out);
}

// WideToUtf8 stops at the first NUL and replaces invalid values, so iconv receives well-formed
// UTF-8. An empty result can mean empty text as well as a failure.
std::string WideToGb18030(const std::wstring& wide) {
    std::string utf8 = WideToUtf8(wide);
    std::string out;
    if (!Utf8ToGb18030(utf8.data(), utf8.size(), out)) return {};
    return out;
}

std::wstring Gb2312ToWide(const std::string& gb2312) {
    std::string bytes;
    if (!Iconv("WCHAR_T", "GB2312", gb2312.data(), gb2312.size(), bytes)) return {};
    // iconv delivers raw bytes in the platform's wchar_t layout. With a four-byte wchar_t, two
    // characters arrive as 8 bytes and give a length of 2.
    std::wstring out(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(wchar_t));
    return out;
}

uint32_t HexWStringToInt(const std::wstring& text) { return ReadHex(text); }

bool Base64EncodeString(const uint8_t* data, size_t length, std::string& out) {
    return Base64Encode(data, length, out);
}

bool Base64EncodeWString(const uint8_t* data, size_t length, std::wstring& out) {
    return Base64Encode(data, length, out);
}

bool Base64DecodeString(const std::string& text, std::vector<uint8_t>& out) {
    return Base64Decode(text, out);
}

bool Base64DecodeWString(const std::wstring& text, std::vector<uint8_t>& out) {
    return Base64Decode(text, out);
}

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
// continues until the buffer is full. After a false return the buffer may be partly filled and
// must not be used.
bool FillRandomBytes(void* buffer, size_t size) {
    auto* p = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        ssize_t got = getrandom(p, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

std::string NewGuidString() {
    uint8_t g[16];
    if (!FillRandomBytes(g, sizeof g)) return {};
    // These two bytes lose some random bits to fixed marks: A7 becomes 47 here, and 3C becomes BC
    // on the next line. The 13th digit of the text is therefore always 4, and the 17th is 8, 9, a
    // or b.
    g[6] = static_cast<uint8_t>((g[6] & 0x0F) | 0x40);  // version 4: random
    g[8] = static_cast<uint8_t>((g[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static const char kHex[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = kHex[g[i] >> 4];
        text[2 * i + 1] = kHex[g[i] & 15];
    }
    return text;
}

std::wstring NewGuidStringW() {
    std::string text = NewGuidString();
    // The digits are plain ASCII, so widening each char gives the right character; an empty text
    // from a failed random source stays empty.
    return std::wstring(text.begin(), text.end());
}

}  // namespace XK
