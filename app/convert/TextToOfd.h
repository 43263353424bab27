// Plain text into an OFD document: the bytes' encoding guessed, the lines
// laid out on A4 pages in the default face at 16 points, 34 line slots a
// page (slot s's text object at top s x 8 + 3 mm), lines longer than 20
// characters wrapped at 190 mm, and the package written beside its target.
//
// The layout is a widget-free engine over a width function (the measuring
// font's advances in pixels, scaled by 25.4 / 72 to millimetres of the
// 16-point font), so its rules are tested with widths of their own.
// Any thread; one conversion per call, nothing shared.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

class IQD_UIProgress;

// What DecodeText found.
enum class TextEncoding { kUtf8, kUtf8Bom, kUtf16Le, kUtf16Be, kGb18030 };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::kUtf8;
    // Bytes (or, in UTF-16, code units) that did not decode and became
    // U+FFFD.
    int replaced = 0;
};

// Whether every byte is well-formed UTF-8 (a zero byte included; the text
// after it is examined too). True for no bytes.
bool IsUtf8Text(const QByteArray& bytes);

// The text of a file's bytes: a UTF-8 byte-order mark, a UTF-16 one
// (FF FE little-endian, FE FF big-endian), else UTF-8 when IsUtf8Text,
// else GB18030. Bytes that do not decode become U+FFFD; carriage returns
// are removed after decoding; a Ctrl-Z (0x1A) does not end the text.
DecodedText DecodeText(const QByteArray& bytes);

// The page and line geometry, in millimetres.
inline constexpr float kTextPageWidth = 210.0f;
inline constexpr float kTextPageHeight = 297.0f;
inline constexpr int kTextSlotsPerPage = 34;
inline constexpr float kTextSlotHeight = 8.0f;
inline constexpr float kTextWrapWidth = 190.0f;
inline constexpr int kTextUnwrappedPrefix = 20;
inline constexpr float kTextFontPoints = 16.0f;

// The width of a text, in millimetres as the layout counts them.
using TextWidthFn = std::function<double(QStringView text)>;

// One placed line of the layout.
struct PlacedTextLine {
    int page = 0;  // 0-based
    int slot = 0;  // 0..33, or 34 for an empty line met at slot 33
    QString text;  // tabs as they are in the source
};

// Lays the lines of text out (split at line feeds, empty parts kept, so an
// empty text is one empty line). place is called with each line in order,
// pages ascending; the layout stops, answering false, when canceled
// answers true (polled before each line and before each character after a
// line's 20th). done reports the source lines finished and, inside a line
// of more than 1000 characters, progress within it as a fraction.
struct TextLayoutCallbacks {
    std::function<void(const PlacedTextLine& line)> place;
    std::function<bool()> canceled;
    std::function<void(int linesDone, int lineCount, double withinLine)> progress;
};
bool LayOutText(const QString& text, const TextWidthFn& width, const TextLayoutCallbacks& callbacks);

// Where a layout fed in parts goes on: the page and slot of the next line.
struct TextLayoutState {
    int page = 0;
    int slot = 0;
};
// The same for one part of a longer text whose parts join at line feeds:
// the layout goes on from state and leaves it for the next part; moreAfter
// says whether another part follows, so that the last line of this one
// moves to a new page when it fills the current one, as it would inside
// one text. The parts laid out one after the other place what their text
// joined with line feeds places.
bool LayOutText(const QString& text, const TextWidthFn& width, const TextLayoutCallbacks& callbacks,
                TextLayoutState& state, bool moreAfter);

// The measuring font of the conversion: family at 1152 / dpi points
// (integer division), normal weight, on a device of dpi dots per inch.
// Its widths are in millimetres of the 16-point OFD font (pixels x 25.4 /
// 72). Usable on any thread.
class TextMeasure {
public:
    TextMeasure(const QString& family, int dpi);
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;
    double Width(QStringView text) const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// Why a text conversion gave no file; empty after success.
struct TextConversionResult {
    bool ok = false;
    bool canceled = false;
    QString error;
    int pages = 0;
};

// source (a text file) into an OFD package at target, written beside it
// and renamed only when whole. progress may be null; with showProgress its
// value follows the lines done. A cancel on the window leaves no file.
// family is the face of the text and of the measuring font; dpi the
// screen's logical dots per inch.
// A file larger than one part the library reads into memory
// (XK::kMaxPartBytes) is read and laid out a megabyte at a time, cut at
// line feeds, so that only the part being laid out is held beside the
// document; its encoding is told from its first megabyte, and a line
// longer than kTextStreamLineLimit is refused.
TextConversionResult ConvertTextFile(const QString& source, const QString& target, IQD_UIProgress* progress,
                                     bool showProgress, const QString& family, int dpi);

inline constexpr qint64 kTextStreamLineLimit = qint64{64} << 20;
// Tests: the size above which a file is read in parts, and the size of a
// part (0, 0: the defaults).
void SetTextStreamingForTesting(qint64 wholeReadLimit, qint64 partBytes);
