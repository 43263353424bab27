#include "app/helpers/TextHelpers.h"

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

QString Base64Encode(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

QString ToBinaryString(qint64 n) { return n <= 0 ? QStringLiteral("0") : QString::number(n, 2); }

QByteArray ToPaddedBinaryBytes(qint64 n, int width) {
    return ToBinaryString(n).rightJustified(width, QLatin1Char('0')).toUtf8();
}
