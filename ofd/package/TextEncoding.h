// Text encodings, base64 and GUID texts.
//
// In memory the library keeps texts as std::wstring (UTF-32 here); XML parts
// and zip entry names are UTF-8; bytes from documents, packages and peers
// made on Windows are GB18030 (a superset of GBK and GB2312). Code-page
// conversions go through iconv and are safe to call from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace XK {

// UTF-8 up to its first NUL, decoded; each malformed byte becomes U+FFFD.
std::wstring Utf8ToWide(const std::string& utf8);
std::wstring Utf8ToWide(const char* utf8, size_t length);
// Wide text up to its first NUL as UTF-8; a value that is no Unicode scalar
// becomes U+FFFD.
std::string WideToUtf8(const std::wstring& wide);

// Whether the NUL-terminated bytes decode as UTF-8 without replacement, by
// the decoder of Utf8ToWide: no overlong form, surrogate, code point above
// U+10FFFF, stray continuation byte, cut sequence, 0xC0, 0xC1 or 0xF5-0xFF.
// False for null, true for an empty string.
bool IsUtf8(const char* bytes);

// The one UTF-8 decoder: decodes the character at bytes[i] (i < length) and
// moves i past it. False for a sequence that is no well-formed character (a
// stray continuation byte, 0xC0, 0xC1, 0xF5 to 0xFF, a cut sequence, an
// overlong form, a surrogate, a code point above U+10FFFF); i then moves past
// the bad lead byte, or past the cut sequence. NUL decodes as U+0000.
bool DecodeUtf8Char(const unsigned char* bytes, size_t length, size_t& i, char32_t& c);

// GB18030 to UTF-8; empty when the bytes do not convert.
std::string Gb18030ToUtf8(const std::string& gb18030);
// UTF-8 to GB18030; false, and out untouched, when the text does not convert.
bool Utf8ToGb18030(const char* utf8, size_t length, std::string& out);
// Wide text to GB18030 (the code page of names written by Windows tools);
// empty when it does not convert.
std::string WideToGb18030(const std::wstring& wide);
// GB2312 to wide text; empty when the bytes do not convert.
std::wstring Gb2312ToWide(const std::string& gb2312);

// The leading hexadecimal number (ReadHex of NumberText.h: blanks and a "0x"
// prefix allowed, saturated at 0xFFFFFFFF); 0 when there is none.
uint32_t HexWStringToInt(const std::wstring& text);

// Standard base64 with '=' padding and no line breaks; false for no bytes.
bool Base64EncodeString(const uint8_t* data, size_t length, std::string& out);
bool Base64EncodeWString(const uint8_t* data, size_t length, std::wstring& out);
// Decodes base64 (RFC 4648, standard alphabet, '=' fill required). Blanks
// and line breaks between the characters are skipped. False, with out
// empty, for any other character outside the alphabet, an incomplete last
// group, or '=' that is not the fill of the last group. An empty text is
// valid and decodes to nothing.
bool Base64DecodeString(const std::string& text, std::vector<uint8_t>& out);
bool Base64DecodeWString(const std::wstring& text, std::vector<uint8_t>& out);

// A new random GUID as 32 lower-case hexadecimal digits; empty when the OS
// random source fails.
std::string NewGuidString();
std::wstring NewGuidStringW();

// Fills the buffer from the OS random source; false when it cannot.
bool FillRandomBytes(void* buffer, size_t size);

}  // namespace XK
