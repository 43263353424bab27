/*
 * Converts a text file into A4 pages of positioned text objects. The bytes are decoded to UTF-16,
 * split into lines and wrapped by LayOutText, whose callbacks append pages and place each segment
 * with widths from TextMeasure. A file up to the read limit is handled as one string; a longer one
 * comes from TextParts in pieces cut at line feeds, with TextLayoutState carrying page and slot
 * from piece to piece so that both ways share one layout. The package is written last, after the
 * whole text has been placed, so a cancel or a failed line leaves the target alone.
 */
#include "app/convert/TextToOfd.h"

#include <cmath>
#include <memory>

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>

#include "app/SafeFileWriter.h"
#include "app/convert/ConvertSource.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/DocHelpers.h"
#include "app/helpers/TextHelpers.h"
#include "app/ui/IQD_UIProgress.h"
#include "ofd/convert/OfdPackageOutput.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CWriteCreator.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CContent.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"

namespace {

// Turns measured pixels into page millimetres at 72 pixels to the inch: 72 pixels make 25.4 mm.
constexpr double kMmPerPixel = 25.4 / 72.0;

// Characters an XML text cannot hold (controls other than tab and line
// feed, U+FFFE, U+FFFF) and lone surrogates become U+FFFD.
int ReplaceUnwritable(QString& text) {
    int count = 0;
    const qsizetype n = text.size();
    QChar* data = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        bool bad = (c < 0x20 && c != u'\t' && c != u'\n') || c == 0xFFFE || c == 0xFFFF;
        if (QChar::isHighSurrogate(c)) {
            // A proper pair is kept and both halves are skipped. Without the extra step the low
            // half would be met alone on the next turn and replaced.
            if (i + 1 < n && QChar::isLowSurrogate(data[i + 1].unicode())) {
                ++i;
                continue;
            }
            bad = true;
        } else if (QChar::isLowSurrogate(c)) {
            bad = true;
        }
        if (bad) {
            data[i] = QChar::ReplacementCharacter;
            ++count;
        }
    }
    return count;
}

QString DecodeUtf8(const QByteArray& bytes, qsizetype from, int& replaced) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t size = static_cast<size_t>(bytes.size());
    QString text;
    // Enough for any input, since a UTF-8 character never takes more UTF-16 units than it has
    // bytes: four bytes give two units.
    text.reserve(bytes.size() - from);
    size_t i = static_cast<size_t>(from);
    while (i < size) {
        char32_t c = 0;
        if (data[i] < 0x80) {
            text.append(QChar(static_cast<char16_t>(data[i++])));
            continue;
        }
        // The loop relies on this call moving i forward, on failure as well as on success. Each
        // failure adds one U+FFFD and one to the count.
        if (!XK::DecodeUtf8Char(data, size, i, c)) {
            text.append(QChar::ReplacementCharacter);
            ++replaced;
            continue;
        }
        text.append(QString::fromUcs4(&c, 1));
    }
    return text;
}

// The default start of 2 skips the byte order mark. TextParts passes its own start, which is 0
// after the first part.
QString DecodeUtf16(const QByteArray& bytes, bool littleEndian, int& replaced, qsizetype from = 2) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype units = (bytes.size() - from) / 2;
    QString text(units, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype k = 0; k < units; ++k) {
        const unsigned char a = data[from + 2 * k], b = data[from + 1 + 2 * k];
        // The bytes 41 00 in little-endian order and 00 41 in big-endian order both give U+0041.
        out[k] = QChar(static_cast<char16_t>(littleEndian ? (a | b << 8) : (a << 8 | b)));
    }
    // An odd byte at the end is half a unit; it becomes one U+FFFD and is counted, so the loss
    // shows in the log.
    if ((bytes.size() - from) % 2 != 0) {
        text.append(QChar::ReplacementCharacter);
        ++replaced;
    }
    return text;
}

// The first characters of line up to position `count` (UTF-16 units),
// moved past a surrogate pair that would be cut.
qsizetype PrefixEnd(const QString& line, qsizetype count) {
    if (count < line.size() && count > 0 && line[count - 1].isHighSurrogate() && line[count].isLowSurrogate())
        return count + 1;
    return count;
}

// The length of the character at i (2 for a surrogate pair).
qsizetype CharLength(const QString& line, qsizetype i) {
    return i + 1 < line.size() && line[i].isHighSurrogate() && line[i + 1].isLowSurrogate() ? 2 : 1;
}

}  // namespace

// Stops at the first sequence that does not decode. Empty input and plain ASCII both count as
// UTF-8.
bool IsUtf8Text(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t size = static_cast<size_t>(bytes.size());
    size_t i = 0;
    while (i < size) {
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t c = 0;
        if (!XK::DecodeUtf8Char(data, size, i, c)) return false;
    }
    return true;
}

DecodedText DecodeText(const QByteArray& bytes) {
    DecodedText out;
    const auto byte = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    // Byte order marks are tested first because they settle the encoding. Strict UTF-8 comes next,
    // and GB18030 is the fallback for bytes that fail it; were it tried first, UTF-8 text could be
    // taken for Chinese characters.
    if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        out.encoding = TextEncoding::kUtf8Bom;
        out.text = DecodeUtf8(bytes, 3, out.replaced);
    } else if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        out.encoding = TextEncoding::kUtf16Le;
        out.text = DecodeUtf16(bytes, true, out.replaced);
    } else if (bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
        out.encoding = TextEncoding::kUtf16Be;
        out.text = DecodeUtf16(bytes, false, out.replaced);
    } else if (IsUtf8Text(bytes)) {
        out.encoding = TextEncoding::kUtf8;
        out.text = DecodeUtf8(bytes, 0, out.replaced);
    } else {
        out.encoding = TextEncoding::kGb18030;
        int bad = 0;
        out.text = AnsiToQStringReplacing(bytes, &bad);
        out.replaced += bad;
    }
    // Must come before ReplaceUnwritable, which would turn each carriage return into U+FFFD. Line
    // feeds stay, as they separate the lines for the layout.
    out.text.remove(QLatin1Char('\r'));
    out.replaced += ReplaceUnwritable(out.text);
    return out;
}

// Lays out a complete text: the state starts fresh and nothing follows, so no page is opened after
// its last line.
bool LayOutText(const QString& text, const TextWidthFn& width, const TextLayoutCallbacks& callbacks) {
    TextLayoutState state;
    return LayOutText(text, width, callbacks, state, false);
}

// Splits at line feeds, gives each line or wrapped segment a page and a slot, and returns false
// only on a cancel. The state is updated in place, so a further call with the same state goes on
// where this one stopped. moreAfter tells it that another part follows and that a full page must
// therefore be turned even after this text's last line.
bool LayOutText(const QString& text, const TextWidthFn& width, const TextLayoutCallbacks& callbacks,
                TextLayoutState& state, bool moreAfter) {
    // A text ending in a line feed has an empty last line: "a\n" gives "a" and "". An empty text
    // still gives one empty line.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int total = static_cast<int>(lines.size());
    int& page = state.page;
    int& slot = state.slot;
    const auto canceled = [&callbacks] { return callbacks.canceled && callbacks.canceled(); };
    const auto place = [&](QString segment) {
        if (callbacks.place) callbacks.place(PlacedTextLine{page, slot, std::move(segment)});
    };
    // The next slot; a new page when the current one is full and more
    // is to come.
    const auto advance = [&](bool more) {
        ++slot;
        // The test is "at least" and not "equal" because an empty line takes two slots and can
        // step past the limit. Without more to come the slot stays beyond the end and no blank
        // page is opened.
        if (slot >= kTextSlotsPerPage && more) {
            ++page;
            slot = 0;
        }
    };
    for (int index = 0; index < total; ++index) {
        if (canceled()) return false;
        const QString& line = lines[index];
        const bool moreLines = index + 1 < total || moreAfter;
        const qsizetype n = line.size();
        // For the lines "a", "" and "b" starting at slot 0, "a" takes slot 0, the empty line slot
        // 2 and "b" slot 3.
        if (n == 0) ++slot;  // an empty line leaves a slot free before its own
        qsizetype end = n <= kTextUnwrappedPrefix ? n : PrefixEnd(line, kTextUnwrappedPrefix);
        // A line no longer than the prefix is placed whole and never measured, whatever its width.
        if (end >= n) {
            place(line);
            advance(moreLines);
        } else {
            // Wrapping: the first segment starts with the unmeasured prefix
            // as one run; later characters are measured one by one.
            qsizetype start = 0;
            double segmentWidth = width(QStringView(line).left(end));
            qsizetype i = end;
            while (i < n) {
                // Asked for each character too, so that a cancel takes effect inside one very long
                // line.
                if (canceled()) return false;
                const qsizetype length = CharLength(line, i);
                const double charWidth = width(QStringView(line).mid(i, length));
                segmentWidth += charWidth;
                end = i + length;
                const bool last = end >= n;
                // A segment is closed at the end of the line or once it reaches the wrap width.
                // One that meets the width exactly keeps its last character.
                if (last || segmentWidth >= kTextWrapWidth) {
                    // Past the width: the character opens the next segment,
                    // unless it is the segment's only one.
                    if (segmentWidth > kTextWrapWidth && i > start) end = i;
                    place(line.mid(start, end - start));
                    // Within lines of more than 1000 units the share of the line already placed is
                    // passed on; shorter ones report 0 until they are done.
                    if (callbacks.progress)
                        callbacks.progress(index, total, n > 1000 ? static_cast<double>(end) / n : 0.0);
                    start = end;
                    segmentWidth = 0;
                    // A new page is also needed when only the rest of this same line is still to
                    // come.
                    advance(moreLines || end < n);
                }
                i = end;
            }
        }
        if (callbacks.progress) callbacks.progress(index + 1, total, 0.0);
    }
    return true;
}

struct TextMeasure::Parts {
    QImage device;
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
};

// Builds metrics that depend on the given resolution and not on a real screen, so the same family
// and dpi do not need a window to be measured.
TextMeasure::TextMeasure(const QString& family, int dpi) : m_parts(std::make_unique<Parts>()) {
    const int resolution = dpi > 0 ? dpi : 96;
    // The one-pixel image is never drawn on; it only carries the resolution for the metrics.
    m_parts->device = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    // Qt stores dots per metre: 96 dpi / 0.0254 gives 3779.5, rounded to 3780.
    const int perMetre = static_cast<int>(std::lround(resolution / 0.0254));
    m_parts->device.setDotsPerMeterX(perMetre);
    m_parts->device.setDotsPerMeterY(perMetre);
    m_parts->font = QFont(family);
    // Keeps the font near 16 pixels at any resolution, as 1152 is 16 x 72: 96 dpi gives 12 points
    // and 144 dpi gives 8. The division is whole, so 120 dpi gives 9 points, which is 15 pixels.
    // The floor of 1 covers resolutions above 1152.
    m_parts->font.setPointSize(std::max(1, 1152 / resolution));
    m_parts->font.setWeight(QFont::Normal);
    m_parts->font.setItalic(false);
    m_parts->metrics = std::make_unique<QFontMetricsF>(m_parts->font, &m_parts->device);
}

// Defined here because the unique_ptr needs the complete Parts type to delete it.
TextMeasure::~TextMeasure() = default;

double TextMeasure::Width(QStringView text) const {
    // A single unit uses the character overload. Surrogate pairs have size 2 and go with the
    // longer runs through the string overload.
    if (text.size() == 1) return m_parts->metrics->horizontalAdvance(text[0]) * kMmPerPixel;
    return m_parts->metrics->horizontalAdvance(text.toString()) * kMmPerPixel;
}

namespace {

const XK::CFX_RectF kA4{0, 0, kTextPageWidth, kTextPageHeight};

// A new page at the end of the document with the A4 box and one layer.
XK::CLayer* AppendPage(XK::CDocument* document) {
    // The page count used as index puts the page after the last one.
    XK::CPage* page = document->InsertPage(document->GetPageCount());
    if (!page) return nullptr;
    page->SetBox(0, kA4);
    page->SetBox(4, kA4);
    // Content that the page already has is kept; new content is made only when there is none.
    XK::CContent* content = page->GetContent();
    if (!content) content = page->CreateContent();
    return content ? content->AddLayer(-1) : nullptr;
}

// One text object for a placed line: black, the font resource, DeltaX
// from the measured width of each character but the last (a tab keeps its
// own width; its text is a space).
bool AddTextLine(XK::CLayer* layer, const PlacedTextLine& line, uint32_t fontId, uint32_t colorSpace,
                 const TextMeasure& measure) {
    XK::CGraphicObject* added = layer ? layer->AddObject(XK::kObjectText, -1) : nullptr;
    // The kind is checked before the static_cast, which tests nothing itself.
    if (!added || added->GetObjectKind() != XK::kObjectText) return false;
    auto* object = static_cast<XK::CTextObject*>(added);
    if (XK::CColor* fill = object->CreateFillColor(XK::kColorPlain)) {
        fill->SetColorSpace(colorSpace);
        fill->SetRGB(0, 0, 0);
        fill->SetAlpha(255);
    }
    object->SetFill(true);
    // Slots are counted from the top of the page, so the offset depends only on the slot and not
    // on what was placed before.
    const float top = line.slot * kTextSlotHeight;
    // The box starts 10 mm from the left edge and 3 mm below the top of the slot. With the code's
    // Y of 7 inside it, the text sits 10 mm below the top of the slot.
    object->SetBoundary(XK::OfdBox{10.0f, top + 3.0f, 200.0f, 10.0f});
    object->SetCTM(XK::OfdMatrix{1, 0, 0, 1, 0, 0});
    object->SetFontID(fontId);
    object->SetSize(kTextFontPoints * 25.4f / 72.0f);
    XK::CTextCodeGroup* group = object->InsertTextCodeGroup(-1);
    XK::CTextCode* code = group ? group->CreateTextCode() : nullptr;
    if (!code) return false;
    QString shown = line.text;
    // One unit replaces one unit, so the shown text and line.text keep the same indexes and the
    // distances below fit both.
    shown.replace(QLatin1Char('\t'), QLatin1Char(' '));
    code->SetText(shown.toStdWString());
    code->SetX(0);
    code->SetY(7);
    const qsizetype n = line.text.size();
    std::vector<float> deltas;
    for (qsizetype i = 0; i < n;) {
        const qsizetype length = CharLength(line.text, i);
        // The last character has nothing after it to position: "abc" gives two distances, the
        // widths of a and b. A surrogate pair counts as one character and gives one distance.
        if (i + length >= n) break;
        deltas.push_back(static_cast<float>(measure.Width(QStringView(line.text).mid(i, length))));
        i += length;
    }
    // Left out for an empty line and for a single character, neither of which has a distance.
    if (!deltas.empty()) code->SetDeltaXList(std::move(deltas));
    return true;
}

}  // namespace

namespace {

qint64 g_wholeReadLimit = 0;  // 0: one part the library reads into memory
qint64 g_partBytes = 0;       // 0: a megabyte

qint64 WholeReadLimit() { return g_wholeReadLimit > 0 ? g_wholeReadLimit : static_cast<qint64>(XK::kMaxPartBytes); }
qint64 PartBytes() { return g_partBytes > 0 ? g_partBytes : qint64{1} << 20; }

// Whether bytes are UTF-8 but for a character cut at their end.
bool IsUtf8Start(const QByteArray& bytes) {
    // A UTF-8 character has at most four bytes, so at most three can be left over at a cut. A head
    // ending in E4 BD, the start of E4 BD A0, fails with 0 and 1 bytes removed and passes with 2.
    for (int cut = 0; cut <= 3 && cut <= bytes.size(); ++cut)
        if (IsUtf8Text(bytes.first(bytes.size() - cut))) return true;
    return false;
}

// Reads a text file in parts cut after line feeds, decodes each as the
// file's first part says, and hands it on; false with error (or canceled)
// when it could not go to the end.
class TextParts {
public:
    // Keeps references to both: the file must be open and, like the counter, outlive this object.
    // The counter is added to and not reset.
    TextParts(QFile& file, int& replaced) : m_file(file), m_replaced(replaced) {}

    // The next part's text and whether more follows; false at the end
    // (the last part has been given) or with error set.
    bool Next(QString& text, bool& more, QString& error) {
        if (m_done) return false;
        // Starts with the bytes left behind the last cut. They hold no line feed, since the cut
        // was made at the last one.
        QByteArray data = std::move(m_carry);
        m_carry.clear();
        bool atEnd = false;
        qsizetype cut = -1;
        // Read until a part holds a line feed, or the file ends.
        while (true) {
            // Only the bytes just read are searched for a line feed.
            const qsizetype searched = data.size();
            const QByteArray read = m_file.read(PartBytes());
            // Tested before the end of the file, because a failed read also returns no bytes and
            // would otherwise pass for a normal end.
            if (m_file.error() != QFileDevice::NoError) {
                error = QStringLiteral("%1: cannot be read").arg(m_file.fileName());
                return false;
            }
            data.append(read);
            atEnd = read.isEmpty() || m_file.atEnd();
            // The encoding is settled once, on the first read, and before any search, because
            // LastLineFeed and the length limit depend on it and on m_from.
            if (m_first) {
                TellEncoding(data);
                m_first = false;
            }
            // The last part needs no line feed; all that is left belongs to it.
            if (atEnd) break;
            cut = LastLineFeed(data, searched);
            if (cut >= 0) break;
            // Bounds the memory held when no line feed turns up. A byte order mark is not counted.
            if (data.size() - m_from > kTextStreamLineLimit) {
                error = QStringLiteral("%1: a line longer than %2 bytes, which this converter does not read")
                            .arg(m_file.fileName())
                            .arg(kTextStreamLineLimit);
                return false;
            }
        }
        if (atEnd) {
            m_done = true;
            cut = data.size();
        } else {
            // The line feed itself goes into neither piece, since the end of a part already ends a
            // line in the layout. From "ab\ncd\nef" the part is "ab\ncd" and the carry is "ef".
            m_carry = data.mid(cut + FeedBytes());
            data.truncate(cut);
        }
        text = Decode(data);
        // Reset only after decoding, which still needs it; the mark stands at the start of the
        // file alone, so later parts begin at 0.
        m_from = 0;
        // The same order as in DecodeText: carriage returns go before the unwritable characters
        // are replaced.
        text.remove(QLatin1Char('\r'));
        m_replaced += ReplaceUnwritable(text);
        more = !m_done;
        return true;
    }

private:
    void TellEncoding(const QByteArray& head) {
        const auto byte = [&head](qsizetype i) { return static_cast<unsigned char>(head[i]); };
        if (head.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
            m_encoding = TextEncoding::kUtf8Bom;
            m_from = 3;
        } else if (head.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
            m_encoding = TextEncoding::kUtf16Le;
            m_from = 2;
        } else if (head.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
            m_encoding = TextEncoding::kUtf16Be;
            m_from = 2;
        } else {
            // The head may end inside a character, so the test allows for a cut there. The choice
            // holds for the rest of the file; bytes further on that do not fit it are replaced and
            // counted.
            m_encoding = IsUtf8Start(head) ? TextEncoding::kUtf8 : TextEncoding::kGb18030;
        }
    }
    bool Utf16() const { return m_encoding == TextEncoding::kUtf16Le || m_encoding == TextEncoding::kUtf16Be; }
    qsizetype FeedBytes() const { return Utf16() ? 2 : 1; }
    // The offset of the last line feed in data (a whole unit of UTF-16;
    // in UTF-8 and GB18030 the byte never stands inside a character), or
    // -1.
    qsizetype LastLineFeed(const QByteArray& data, qsizetype searched) const {
        if (!Utf16()) {
            const qsizetype at = QByteArrayView(data).sliced(searched).lastIndexOf('\n');
            return at >= 0 ? searched + at : -1;
        }
        const bool le = m_encoding == TextEncoding::kUtf16Le;
        // Starts one byte early, because a unit may have its first byte in the old data and its
        // second in the new. With 5 old bytes and m_from 0, the unit at 4 is such a one.
        const qsizetype first = std::max(m_from, searched - 1);
        // Begins at the last whole unit and keeps in step with m_from: 7 bytes with m_from 2 hold
        // units at 2 and 4, and the odd byte at 6 waits for the next read.
        for (qsizetype at = m_from + (data.size() - m_from) / 2 * 2 - 2; at >= first; at -= 2) {
            const char a = data[at], b = data[at + 1];
            if ((le && a == '\n' && b == 0) || (!le && a == 0 && b == '\n')) return at;
        }
        return -1;
    }
    QString Decode(const QByteArray& data) {
        switch (m_encoding) {
            case TextEncoding::kUtf16Le: return DecodeUtf16(data, true, m_replaced, m_from);
            case TextEncoding::kUtf16Be: return DecodeUtf16(data, false, m_replaced, m_from);
            case TextEncoding::kUtf8:
            case TextEncoding::kUtf8Bom: return DecodeUtf8(data, m_from, m_replaced);
            // GB18030 is the case left over. It has no mark to skip, so m_from plays no part.
            default: {
                int bad = 0;
                QString text = AnsiToQStringReplacing(data, &bad);
                m_replaced += bad;
                return text;
            }
        }
    }

    QFile& m_file;
    int& m_replaced;
    QByteArray m_carry;
    TextEncoding m_encoding = TextEncoding::kUtf8;
    qsizetype m_from = 0;  // bytes of a byte order mark before the next part's text
    bool m_first = true;
    bool m_done = false;
};

}  // namespace

// Lowers the limits so that short files also go through TextParts. Zero for either value brings
// its default back.
void SetTextStreamingForTesting(qint64 wholeReadLimit, qint64 partBytes) {
    g_wholeReadLimit = wholeReadLimit;
    g_partBytes = partBytes;
}

TextConversionResult ConvertTextFile(const QString& source, const QString& target, IQD_UIProgress* progress,
                                     bool showProgress, const QString& family, int dpi) {
    TextConversionResult result;
    if (source.isEmpty() || target.isEmpty()) {
        result.error = QStringLiteral("no source or target");
        return result;
    }
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("%1: cannot be read").arg(source);
        return result;
    }
    // A file of one part is read whole; a longer one in parts.
    const qint64 size = file.size();
    // The size alone picks the way; text and layout rules are the same for both.
    const bool inParts = size > WholeReadLimit();
    int replaced = 0;
    QString wholeText;
    if (!inParts) {
        // Closed because ReadConversionSource opens the file again by its path.
        file.close();
        QByteArray bytes;
        if (!ReadConversionSource(source, QStringLiteral("a text"), bytes, result.error)) return result;
        DecodedText decoded = DecodeText(bytes);
        replaced = decoded.replaced;
        wholeText = std::move(decoded.text);
    }

    std::unique_ptr<XK::CWriteCreator> creator(XK::CreateWriteCreator());
    XK::CDocument* document = creator ? creator->NewDocument(-1) : nullptr;
    if (!document) {
        result.error = QStringLiteral("no document could be made");
        return result;
    }
    TouchDocInfoDates(document);
    document->SetPageArea(0, XK::OfdBox{0, 0, kTextPageWidth, kTextPageHeight});
    // The first page is made before any text is laid out, so an empty file also gives a document
    // of one page.
    XK::CLayer* layer = AppendPage(document);
    XK::CResources* resources = document->GetResources();
    const uint32_t fontId = GetFontResourceId(resources, family);
    const uint32_t colorSpace = GetRgbColorSpaceId(resources);
    // An id of 0 means that the resource could not be had; lines placed without font or colour
    // space would refer to nothing.
    if (!layer || !fontId || !colorSpace) {
        result.error = QStringLiteral("no page could be made");
        return result;
    }

    const TextMeasure measure(family, dpi);
    const bool report = progress && showProgress;
    if (report) progress->SetValue(0);
    int page = 0;
    bool placed = true;
    TextLayoutCallbacks callbacks;
    callbacks.place = [&](const PlacedTextLine& line) {
        // Appends pages until the line's page exists and then moves layer to the newest one. Lines
        // must therefore arrive in page order, as LayOutText gives them.
        while (placed && page < line.page) {
            layer = AppendPage(document);
            placed = layer != nullptr;
            ++page;
        }
        placed = placed && AddTextLine(layer, line, fontId, colorSpace, measure);
    };
    // A line that could not be placed stops the layout by the same way as a cancel; placed tells
    // the two apart afterwards.
    callbacks.canceled = [&] { return !placed || (progress && progress->IsCanceled()); };
    // The value only ever rises, and a window that already stands at 100 is left alone. It uses
    // progress without a test, so it may be called only when report is true.
    const auto raise = [progress](int percent) {
        percent = std::min(100, percent);
        const int current = progress->GetValue();
        if (current < 100 && current < percent) progress->SetValue(percent);
    };
    const TextWidthFn width = [&measure](QStringView text) { return measure.Width(text); };
    bool whole = true;
    if (!inParts) {
        if (report)
            callbacks.progress = [raise](int done, int total, double within) {
                // With 1 of 4 lines done and half of the next one placed this is 25 + 12.5, cut to
                // 37.
                raise(static_cast<int>(static_cast<double>(done) / total * 100.0 + 100.0 / total * within));
            };
        whole = LayOutText(wholeText, width, callbacks);
        // Gives the decoded text back before the package is written, when it is no longer needed.
        wholeText.clear();
    } else {
        // The share of the file read so far is the progress.
        TextParts parts(file, replaced);
        TextLayoutState state;
        QString text;
        bool more = false;
        // Next returns false at the end and on a read error alike; the error text, tested after
        // the loop, tells which it was.
        while (whole && parts.Next(text, more, result.error)) {
            whole = LayOutText(text, width, callbacks, state, more);
            if (report && size > 0) raise(static_cast<int>(static_cast<double>(file.pos()) / size * 100.0));
            if (!more) break;
        }
        if (!result.error.isEmpty()) return result;
    }
    // Logged before the outcome is looked at, so a cancelled conversion also reports what was
    // replaced up to then.
    if (replaced > 0)
        WriteLog(QStringLiteral("ConvertTextFile %1: %2 characters that did not decode became U+FFFD")
                     .arg(source)
                     .arg(replaced),
                 QStringLiteral("OFD_General"));
    // Tested before whole, because a failed line also makes the layout return false and would
    // otherwise be reported as a cancel.
    if (!placed) {
        result.error = QStringLiteral("a line could not be placed");
        return result;
    }
    if (!whole) {
        result.canceled = true;
        return result;
    }
    result.pages = document->GetPageCount();
    QString error;
    result.ok = WriteStreamSafely(
        target, TargetRule::kReplace, [&creator](XK::IFileStream* output) { return XK::WriteOfdPackage(*creator, output); },
        &error);
    if (!result.ok) result.error = error;
    return result;
}
