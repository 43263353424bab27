/*
 * Converts between GB18030 and Unicode texts, mostly through the library's XK functions with UTF-8
 * as the step between. AnsiToQStringReplacing drives iconv itself, so that it can go on after bad
 * bytes and count them. The Base64 and binary digit helpers stand apart from this.
 */
#include "app/helpers/TextHelpers.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

#include "ofd/package/TextEncoding.h"

QByteArray QStringToAnsi(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::string out;
    if (!XK::Utf8ToGb18030(utf8.constData(), static_cast<size_t>(utf8.size()), out)) return QByteArray();
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

std::string WStringToAnsi(const std::wstring& text) { return XK::WideToGb18030(text); }

std::wstring AnsiToWString(const std::string& bytes) { return XK::Utf8ToWide(XK::Gb18030ToUtf8(bytes)); }

QString AnsiToQString(const QByteArray& bytes) {
    return QString::fromStdString(XK::Gb18030ToUtf8(bytes.toStdString()));
}

QString AnsiToQStringReplacing(const QByteArray& bytes, int* replaced) {
    int bad = 0;
    QString text;
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // Without a converter each input byte becomes one U+FFFD, so the count equals the byte
        // count.
        if (replaced) *replaced = static_cast<int>(bytes.size());
        return QString(bytes.size(), QChar::ReplacementCharacter);
    }
    text.reserve(bytes.size());
    // Converted in blocks; a byte that starts no valid sequence is skipped
    // with a U+FFFD in its place.
    std::vector<char> out(64 * 1024);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    while (inLeft > 0) {
        char* to = out.data();
        size_t outLeft = out.size();
        const size_t result = iconv(cd, &in, &inLeft, &to, &outLeft);
        const int error = result == static_cast<size_t>(-1) ? errno : 0;
        // Output made before an error is appended first, which keeps the replacement character in
        // its right place.
        text.append(QString::fromUtf8(out.data(), static_cast<qsizetype>(to - out.data())));
        // E2BIG only means that the block is full; iconv has already advanced in and inLeft, so
        // the next round continues from there.
        if (error == E2BIG || error == 0) continue;
        // EILSEQ: an invalid sequence; EINVAL: one cut off at the end.
        text.append(QChar::ReplacementCharacter);
        ++bad;
        // A cut-off sequence gets one mark however many bytes it has: "A" followed by a lone 0x81
        // gives "A" and one U+FFFD.
        if (error == EINVAL) break;
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    if (replaced) *replaced = bad;
    return text;
}

QString Base64Encode(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

QString ToBinaryString(qint64 n) { return n <= 0 ? QStringLiteral("0") : QString::number(n, 2); }

QByteArray ToPaddedBinaryBytes(qint64 n, int width) {
    // A width too small cuts nothing off: 5 gives "00000101" at width 8 and "101" at width 2.
    return ToBinaryString(n).rightJustified(width, QLatin1Char('0')).toUtf8();
}
