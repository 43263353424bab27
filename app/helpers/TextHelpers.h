// Text conversions of the application. "ANSI" is GB18030, the code page of
// the Chinese producers whose narrow texts the reader meets; paths and the
// library's narrow texts stay UTF-8; wchar_t is UTF-32.
#pragma once

#include <string>

#include <QByteArray>
#include <QString>

// Text to GB18030 bytes and back (GB18030 covers all of Unicode). Bytes
// that are not GB18030 give an empty text.
QByteArray QStringToAnsi(const QString& text);
std::string WStringToAnsi(const std::wstring& text);
std::wstring AnsiToWString(const std::string& bytes);
QString AnsiToQString(const QByteArray& bytes);
// GB18030 bytes to text where every byte that does not start a valid
// sequence (and a sequence cut off at the end) becomes U+FFFD; zero bytes
// are kept as U+0000. replaced, when given, receives the number of U+FFFD
// put in.
QString AnsiToQStringReplacing(const QByteArray& bytes, int* replaced = nullptr);

// Base64 of RFC 4648 with "=" padding.
QString Base64Encode(const QByteArray& bytes);

// n in base 2, most significant digit first, "0" for 0 (and for a
// negative n, which has no such form).
QString ToBinaryString(qint64 n);
// ToBinaryString(n) padded on the left with "0" to width, as UTF-8 bytes.
QByteArray ToPaddedBinaryBytes(qint64 n, int width);
