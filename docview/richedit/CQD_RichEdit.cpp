/*
 * Keeps an editable box of styled text in a QTextDocument laid out on a 2540 dpi device, so layout
 * coordinates are hundredths of a millimetre, and edits it through the one text cursor held in
 * Impl. Keys, typed characters, input method events, pointer events and ribbon changes end up as
 * operations on that cursor or document, followed by Invalidate. Positions pass between three
 * spaces: device, edit (millimetres, y upwards from the area's bottom) and layout (y downwards
 * from its top). Formats travel as RichCharFormat and are stored in Qt character formats, with the
 * font name, size and horizontal scale as extra properties. Paint draws the paragraphs from cached
 * pictures, while GetLaidOutChars reports the same layout character by character.
 */
#include "docview/richedit/CQD_RichEdit.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>

#include "docview/richedit/CQD_FontMap.h"
#include "docview/richedit/CQD_SystemHandler.h"

namespace {

// The characters' own properties beside Qt's font and colour.
constexpr int kFontNameProperty = QTextFormat::UserProperty + 1;
// The size in millimetres as it was given, so that ReadCharFormat need not work it back from the
// point size on the layout device.
constexpr int kSizeProperty = QTextFormat::UserProperty + 2;
// The horizontal scale in percent, 100 being unstretched; the exact value is kept here because
// Qt's font stretch takes whole numbers only.
constexpr int kHScaleProperty = QTextFormat::UserProperty + 3;

// The layout device: 2540 dpi, so one pixel is one layout unit (0.01 mm).
constexpr int kLayoutDotsPerMeter = 100000;
constexpr double kLayoutDpi = 2540.0;

// Made on the first call and kept for the whole process: each document's layout holds the bare
// pointer as its paint device, so the image has to outlive them all.
QImage* LayoutDevice() {
    static QImage* device = [] {
        auto* image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        image->setDotsPerMeterX(kLayoutDotsPerMeter);
        image->setDotsPerMeterY(kLayoutDotsPerMeter);
        return image;
    }();
    return device;
}

// A size in millimetres as a point size on the layout device.
double PointSizeOf(float sizeMm) { return sizeMm * CQD_RichEdit::kUnitsPerMm * 72.0 / kLayoutDpi; }

// The selection's colours of the application's editors.
const QColor kSelectionBackground(175, 218, 202);

// Qt's selectedText() parts paragraphs with U+2029 and lines with U+2028; both become newlines
// here, so text handed out has the same breaks as plain text.
QString PlainFromSelection(QString text) {
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

}  // namespace

// Names match with blanks ignored, so "Times New Roman" and "TimesNewRoman" are one run, and
// scales less than 0.001 apart count as equal. The size takes no part in the comparison; a caller
// that minds it has to compare it too.
bool RichCharFormat::SameRun(const RichCharFormat& other) const {
    return CQD_FontMap::CompareForm(fontName) == CQD_FontMap::CompareForm(other.fontName) &&
           color.rgba() == other.color.rgba() && bold == other.bold && italic == other.italic &&
           std::fabs(hScale - other.hScale) < 1e-3f;
}

// The drawn picture of one paragraph, kept while what it shows stays: its
// text and formats (dropped on every change the document reports), where
// it lies, the transform to the painter, its part of the selection and the
// preedit. A keystroke then redraws one paragraph, not the whole box.
struct BlockPicture {
    // Cleared by the contentsChange handler; the members down to preeditAt are the key that
    // PaintText compares before it uses the image again.
    bool valid = false;
    QRectF layoutRect;
    // From layout units to the device, the painter's own shift included, so a moved view makes a
    // new picture.
    QTransform toPainter;
    qreal dpr = 1;
    // The selected part as offsets from the paragraph's start, both -1 when the selection does not
    // touch it.
    int selectionStart = -1;
    int selectionEnd = -1;
    // The preedit text followed by one more character that carries the caret's place in it.
    QString preedit;
    int preeditAt = -1;
    QImage image;
    // The image's top left corner in device coordinates, to be drawn under a reset transform.
    QPoint origin;
};

// The cursor refers to the editor's document, so it has to be made anew after the document is
// cleared and let go before the document is destroyed.
struct CQD_RichEdit::Impl {
    // Indexed by block number and dropped as a whole when the number of paragraphs changes; empty
    // until the first painting.
    std::vector<BlockPicture> pictures;
    QTextCursor cursor;
    // The format typed text takes when the caret has no character to take it from.
    RichCharFormat currentFormat;
    // The preedit's block and its place in it, while a preedit shows.
    QTextBlock preeditBlock;
    // An offset into the preedit string from 0 to its length, not into the document.
    int preeditCursor = 0;
};

// The order of the body matters: the layout gets its device before any format is applied, and the
// cursor must exist before SetCurrentFormat writes through it.
CQD_RichEdit::CQD_RichEdit(IQD_App* app, const RichEditOptions& options)
    : m_system(std::make_unique<CQD_SystemHandler>(app)),
      m_fontMap(std::make_unique<CQD_FontMap>(m_system.get())),
      m_options(options),
      m_document(std::make_unique<QTextDocument>()),
      m_impl(std::make_unique<Impl>()) {
    // Undo stays off whatever the caller's options say.
    m_options.undo = false;
    m_document->setUndoRedoEnabled(false);
    // With no margin the layout's origin is the area's top left corner, as the conversions between
    // edit and layout points assume.
    m_document->setDocumentMargin(0);
    // Without this, point sizes would be resolved at the screen's resolution and the layout would
    // not be in hundredths of a millimetre.
    m_document->documentLayout()->setPaintDevice(LayoutDevice());
    QTextOption option = m_document->defaultTextOption();
    // Lines break between words, and inside a word only when it does not fit on a line by itself.
    option.setWrapMode(m_options.autoReturn ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    m_document->setDefaultTextOption(option);
    m_impl->cursor = QTextCursor(m_document.get());
    // Marks the pictures from the change's first paragraph to its last as stale. Paragraphs
    // further down that merely moved are noticed in PaintText by their changed rectangle.
    QObject::connect(m_document.get(), &QTextDocument::contentsChange, [this](int from, int, int added) {
        std::vector<BlockPicture>& pictures = m_impl->pictures;
        const int first = m_document->findBlock(from).blockNumber();
        QTextBlock lastBlock = m_document->findBlock(from + added);
        // The end of the change can lie beyond the last position, where findBlock returns an
        // invalid block; the last paragraph is taken then.
        const int last = lastBlock.isValid() ? lastBlock.blockNumber() : m_document->blockCount() - 1;
        for (int n = std::max(0, first); n <= last && n < static_cast<int>(pictures.size()); ++n)
            pictures[static_cast<size_t>(n)].valid = false;
    });
    m_blink.setInterval(500);
    QObject::connect(&m_blink, &QTimer::timeout, [this] { StepCaretBlink(); });
    // Gives the empty first paragraph a format of its own, so that GetCurrentFormat has one to
    // read before anything is typed.
    SetCurrentFormat(m_impl->currentFormat);
}

CQD_RichEdit::~CQD_RichEdit() {
    m_blink.stop();
    // Detaches the cursor while the document still exists.
    m_impl->cursor = QTextCursor();
}

// ---- geometry ---------------------------------------------------------------------

void CQD_RichEdit::SetArea(float width, float height) {
    m_areaWidth = std::max(0.0f, width);
    m_areaHeight = std::max(0.0f, height);
    // A width of -1 means no limit for Qt, so without automatic return each paragraph stays on one
    // line, apart from breaks of its own.
    m_document->setTextWidth(m_options.autoReturn ? m_areaWidth * kUnitsPerMm : -1.0);
    Invalidate();
}

QTransform CQD_RichEdit::GetWindowMatrix() const { return {}; }

QTransform CQD_RichEdit::GetDisplayMatrix() const { return {}; }

// Qt applies the left factor first: the window matrix, then the display matrix.
QTransform CQD_RichEdit::GetEditToDevice() const { return GetWindowMatrix() * GetDisplayMatrix(); }

// A matrix that cannot be inverted, such as one with zero scale, leaves the point as it came.
QPointF CQD_RichEdit::DevicePointToEdit(float x, float y) const {
    bool invertible = false;
    const QTransform inverse = GetEditToDevice().inverted(&invertible);
    return invertible ? inverse.map(QPointF(x, y)) : QPointF(x, y);
}

// Turns y over about the area's height. With 100 units per millimetre and an area 50 mm high, edit
// (10, 45) becomes layout (1000, 500).
QPointF CQD_RichEdit::EditPointToLayout(const QPointF& edit) const {
    return {edit.x() * kUnitsPerMm, (m_areaHeight - edit.y()) * kUnitsPerMm};
}

// The inverse of EditPointToLayout; Paint builds the same mapping as a matrix, so a change to one
// has to be made in all three.
QPointF CQD_RichEdit::LayoutPointToEdit(const QPointF& layout) const {
    return {layout.x() / kUnitsPerMm, m_areaHeight - layout.y() / kUnitsPerMm};
}

// Takes a device point and tests it in edit space; the edges count as inside.
bool CQD_RichEdit::IsPointInArea(const QPointF& point) const {
    const QPointF edit = DevicePointToEdit(static_cast<float>(point.x()), static_cast<float>(point.y()));
    return edit.x() >= 0 && edit.x() <= m_areaWidth && edit.y() >= 0 && edit.y() <= m_areaHeight;
}

// ---- formats ----------------------------------------------------------------------

QTextCharFormat CQD_RichEdit::MakeCharFormat(const RichCharFormat& format) const {
    // A name not yet in the map is added on first use. When no face can be had the index stays -1
    // and MakeFont returns a default font, but the wanted name is still stored below.
    int index = m_fontMap->FindFontIndex(format.fontName);
    if (index < 0 && m_fontMap->AddFontByName(format.fontName)) index = m_fontMap->FindFontIndex(format.fontName);
    QTextCharFormat out;
    // FontPropertiesAll writes each font property, also those at their default, so that weight and
    // italic are there for ReadCharFormat to find and a plain format can replace a bold one.
    out.setFont(m_fontMap->MakeFont(index, format.bold, format.italic, PointSizeOf(format.size)),
                QTextCharFormat::FontPropertiesAll);
    // Has to follow setFont, which writes a stretch of its own. Qt gets a whole percent of at
    // least 1: a scale of 87.4 is drawn at 87, while the property below keeps 87.4.
    if (std::fabs(format.hScale - 100.0f) > 1e-3f) out.setFontStretch(std::max(1, qRound(format.hScale)));
    out.setForeground(format.color.isValid() ? format.color : QColor(0, 0, 0));
    out.setProperty(kFontNameProperty, format.fontName);
    out.setProperty(kSizeProperty, static_cast<double>(format.size));
    out.setProperty(kHScaleProperty, static_cast<double>(format.hScale));
    return out;
}

// The reverse of MakeCharFormat. Whatever property the format lacks is filled in from the current
// format, so the result is complete even for text without the editor's own properties.
RichCharFormat CQD_RichEdit::ReadCharFormat(const QTextCharFormat& format) const {
    RichCharFormat out = m_impl->currentFormat;
    if (format.hasProperty(kFontNameProperty)) out.fontName = format.stringProperty(kFontNameProperty);
    if (format.hasProperty(kSizeProperty)) out.size = static_cast<float>(format.doubleProperty(kSizeProperty));
    if (format.hasProperty(kHScaleProperty))
        out.hScale = static_cast<float>(format.doubleProperty(kHScaleProperty));
    if (format.hasProperty(QTextFormat::ForegroundBrush)) out.color = format.foreground().color();
    // Only weights from QFont::Bold upwards read as bold; a semi-bold font reads as regular.
    if (format.hasProperty(QTextFormat::FontWeight)) out.bold = format.fontWeight() >= QFont::Bold;
    if (format.hasProperty(QTextFormat::FontItalic)) out.italic = format.fontItalic();
    return out;
}

RichCharFormat CQD_RichEdit::GetCurrentFormat() const {
    const QTextCursor& cursor = m_impl->cursor;
    // The character before the caret gives its format; at a paragraph's
    // start the paragraph's first character does, and an empty paragraph
    // its own character format.
    QTextCursor probe(cursor);
    // Works on a copy, so the user's selection stays; the copy collapses to the caret's end of it,
    // not to the anchor.
    probe.clearSelection();
    const QTextBlock block = probe.block();
    if (probe.position() == block.position()) {
        // A block's length counts its closing separator, so 1 means an empty paragraph.
        if (block.length() > 1) probe.setPosition(block.position() + 1);
        else return ReadCharFormat(block.charFormat());
    }
    return ReadCharFormat(probe.charFormat());
}

// With a selection this reformats the selected characters; without one it only sets what the next
// typed character gets.
void CQD_RichEdit::SetCurrentFormat(const RichCharFormat& format) {
    m_impl->currentFormat = format;
    const QTextCharFormat made = MakeCharFormat(format);
    m_impl->cursor.setCharFormat(made);
    // In an empty paragraph GetCurrentFormat reads the block's own character format, so without
    // this step the new format would not be seen there.
    if (m_impl->cursor.block().length() <= 1) m_impl->cursor.setBlockCharFormat(made);
}

RichCharFormat CQD_RichEdit::GetCharFormat(int position) const {
    QTextCursor probe(m_document.get());
    // A cursor reports the format of the character before it, hence the step of one: for character
    // 0 the probe stands at 1. Positions beyond the text are brought back to its ends.
    probe.setPosition(std::clamp(position + 1, 0, std::max(0, GetLength() - 1)));
    return ReadCharFormat(probe.charFormat());
}

// Replaces the whole format of the characters from the first position up to, but not including,
// the second. A cursor of its own does the work, so the user's caret and selection stay where they
// are.
void CQD_RichEdit::SetCharFormat(int from, int to, const RichCharFormat& format) {
    // GetLength counts the closing separator: "abc" has length 4, and 3 is the last place a cursor
    // can stand.
    const int last = std::max(0, GetLength() - 1);
    from = std::clamp(from, 0, last);
    to = std::clamp(to, 0, last);
    if (from >= to) return;
    QTextCursor range(m_document.get());
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    range.setCharFormat(MakeCharFormat(format));
    RestartBlink();
    Invalidate();
}

// ---- content ------------------------------------------------------------------------

void CQD_RichEdit::Clear() {
    // Comes before the document is cleared, because it still needs the paragraph that shows the
    // preedit.
    ClearPreedit();
    // Read now, since clearing the document takes the formats with it; it is put back below, so
    // typing goes on in the same style.
    const RichCharFormat format = GetCurrentFormat();
    m_document->clear();
    m_impl->cursor = QTextCursor(m_document.get());
    SetCurrentFormat(format);
    Invalidate();
}

// The format is read while any selection still stands, so replacing text takes the style at the
// caret's end of the selection.
void CQD_RichEdit::InsertText(const QString& text) { InsertText(text, GetCurrentFormat()); }

void CQD_RichEdit::InsertText(const QString& text, const RichCharFormat& format) {
    QString plain = text;
    // Has to come before the lone returns are replaced; otherwise "a\r\nb" would become three
    // paragraphs instead of two.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
    // A single-line box keeps the words of a pasted text apart with blanks where the line breaks
    // were.
    if (!m_options.multiLine) plain.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QTextCharFormat made = MakeCharFormat(format);
    QTextCursor& cursor = m_impl->cursor;
    if (cursor.hasSelection()) cursor.removeSelectedText();
    // Empty parts are kept: "a\n\nb" gives "a", "" and "b", thus two new paragraphs, the first of
    // them empty.
    const QStringList parts = plain.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Passing the character format gives the new paragraph its own, which an empty paragraph
        // needs for later typing.
        if (i > 0) cursor.insertBlock(cursor.blockFormat(), made);
        if (!parts[i].isEmpty()) cursor.insertText(parts[i], made);
    }
    m_impl->currentFormat = format;
    RestartBlink();
    Invalidate();
}

void CQD_RichEdit::InsertReturn() {
    if (!m_options.multiLine) return;
    const QTextCharFormat made = MakeCharFormat(GetCurrentFormat());
    QTextCursor& cursor = m_impl->cursor;
    if (cursor.hasSelection()) cursor.removeSelectedText();
    cursor.insertBlock(cursor.blockFormat(), made);
    RestartBlink();
    Invalidate();
}

QString CQD_RichEdit::GetText() const { return m_document->toPlainText(); }

int CQD_RichEdit::GetParagraphCount() const { return m_document->blockCount(); }

// Counts one separator for each paragraph, the last one included, so an empty box has length 1 and
// cursor positions run from 0 to GetLength() - 1.
int CQD_RichEdit::GetLength() const { return m_document->characterCount(); }

bool CQD_RichEdit::IsEmpty() const { return m_document->characterCount() <= 1; }

// ---- box-wide formats ------------------------------------------------------------------

void CQD_RichEdit::MergeBoxWide(const QTextCharFormat& change) {
    // Merging alters only the properties set in the change and leaves the rest of each character's
    // format; a separate cursor keeps the user's selection as it is.
    QTextCursor all(m_document.get());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(change);
    // Each paragraph's own format too, so that an empty paragraph types in it.
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        QTextCursor blockCursor(block);
        blockCursor.mergeBlockCharFormat(change);
    }
    // Qt keeps the first paragraph's own format before the text, at
    // position -1, and reports that change to nobody: the paragraph's lines
    // are cleared and never laid out again, so its characters would vanish
    // from the layout (and from the text objects written from it). The
    // whole text is laid out anew.
    m_document->markContentsDirty(0, m_document->characterCount());
}

void CQD_RichEdit::SetFontSize(float size) {
    // Written this way round so that a size that is not a number is refused together with zero and
    // negative ones.
    if (!(size > 0)) return;
    QTextCharFormat change;
    // The point size is what Qt draws with and the property is what GetFontSize reads back; they
    // have to change together.
    change.setFontPointSize(PointSizeOf(size));
    change.setProperty(kSizeProperty, static_cast<double>(size));
    MergeBoxWide(change);
    m_impl->currentFormat.size = size;
    // Without a selection the cursor carries a format of its own for the next character, which the
    // merge over the text does not reach.
    m_impl->cursor.mergeCharFormat(change);
    RestartBlink();
    Invalidate();
}

float CQD_RichEdit::GetFontSize() const { return GetCurrentFormat().size; }

void CQD_RichEdit::SetTextColor(const QColor& color) {
    if (!color.isValid()) return;
    QTextCharFormat change;
    change.setForeground(color);
    MergeBoxWide(change);
    m_impl->currentFormat.color = color;
    m_impl->cursor.mergeCharFormat(change);
    Invalidate();
}

QColor CQD_RichEdit::GetTextColor() const { return GetCurrentFormat().color; }

// The remembered ribbon values start out equal to the format, so a ribbon that merely repeats what
// it already shows changes nothing in the ribbon setters below.
void CQD_RichEdit::StartWithFormat(const RichCharFormat& format, const QColor& strokeColor) {
    m_fontMap->AddFontByName(format.fontName);
    m_fontMap->SetCurrentIndex(m_fontMap->FindFontIndex(format.fontName));
    SetCurrentFormat(format);
    m_ribbonFontName = format.fontName;
    m_ribbonFontSize = format.size;
    m_ribbonColor = format.color;
    if (strokeColor.isValid()) SetTextStrokeColor(strokeColor);
}

// ---- the ribbon's changes -------------------------------------------------------------------------

namespace {

// The ribbon had the focus: the display widget takes it back first.
void FocusWidget(QWidget* widget) {
    if (!widget) return;
    widget->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void CQD_RichEdit::SetTextColorQ(const QColor& color) {
    // A repeated colour returns before the focus is moved.
    if (!color.isValid() || color == GetCurrentTextColor()) return;
    FocusWidget(m_system->GetWidget());
    m_ribbonColor = color;
    SetTextColor(color);
    SetFocus();
}

// Unlike the ribbon's colour and size, which change the whole box, a font name goes to the
// selected characters only.
void CQD_RichEdit::SetFontName(const QString& name) {
    if (name.isEmpty() || name == m_ribbonFontName) return;
    FocusWidget(m_system->GetWidget());
    m_ribbonFontName = name;
    SetFontNameOnSelection(name);
    SetFocus();
}

void CQD_RichEdit::SetFontSizeQ(float size) {
    // The comparison allows for rounding, so a size that differs only in its last float digits
    // counts as unchanged.
    if (!(size > 0) || qFuzzyCompare(size, m_ribbonFontSize)) return;
    FocusWidget(m_system->GetWidget());
    m_ribbonFontSize = size;
    SetFontSize(size);
    SetFocus();
}

QColor CQD_RichEdit::GetCurrentTextColor() const {
    return m_ribbonColor.isValid() ? m_ribbonColor : GetTextColor();
}

// Gives the font to those selected characters it has glyphs for; the others keep theirs. Returns
// how many characters were changed, 0 without a selection or a usable face. For "A中B" and a font
// without "中", "A" and "B" are formatted as two runs and the result is 2.
int CQD_RichEdit::SetFontNameOnSelection(const QString& name) {
    if (!HasSelection()) return 0;
    if (!m_fontMap->AddFontByName(name)) return 0;
    const int index = m_fontMap->FindFontIndex(name);
    if (index < 0) return 0;
    m_fontMap->SetCurrentIndex(index);
    // Only the families and the stored name are merged, so size, colour, weight and slant stay as
    // they are.
    QTextCharFormat change;
    change.setFontFamilies(m_fontMap->GetEntry(index)->families);
    change.setProperty(kFontNameProperty, m_fontMap->GetEntry(index)->name);
    const int start = GetSelectionStart();
    const int end = GetSelectionEnd();
    int changed = 0;
    int runStart = -1;
    // Formats the run collected so far, up to but not including runEnd, and closes it; does
    // nothing when no run is open. Changing formats does not move any character, so the loop's
    // positions stay right.
    auto flush = [&](int runEnd) {
        if (runStart < 0) return;
        QTextCursor range(m_document.get());
        range.setPosition(runStart);
        range.setPosition(runEnd, QTextCursor::KeepAnchor);
        range.mergeCharFormat(change);
        runStart = -1;
    };
    for (int position = start; position < end; ++position) {
        const QChar c = m_document->characterAt(position);
        char32_t code = c.unicode();
        int width = 1;
        // The two halves of a character beyond U+FFFF are tested as one code point, provided both
        // lie in the selection.
        if (c.isHighSurrogate() && position + 1 < end && m_document->characterAt(position + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, m_document->characterAt(position + 1));
            width = 2;
        }
        // A paragraph's end has no glyph to look for; it closes the run and is not counted.
        const bool separator = c == QChar::ParagraphSeparator;
        if (!separator && m_fontMap->HasGlyph(index, code)) {
            if (runStart < 0) runStart = position;
            ++changed;
        } else {
            flush(position);
        }
        // The loop itself adds one, so only the second half of a pair is skipped here.
        position += width - 1;
    }
    // A run that reaches the selection's end is still open after the loop.
    flush(end);
    Invalidate();
    return changed;
}

// ---- caret and selection ------------------------------------------------------------------

int CQD_RichEdit::GetCaret() const { return m_impl->cursor.position(); }

int CQD_RichEdit::GetAnchor() const { return m_impl->cursor.anchor(); }

bool CQD_RichEdit::HasSelection() const { return m_impl->cursor.hasSelection(); }

int CQD_RichEdit::GetSelectionStart() const { return m_impl->cursor.selectionStart(); }

int CQD_RichEdit::GetSelectionEnd() const { return m_impl->cursor.selectionEnd(); }

QString CQD_RichEdit::GetSelectedText() const { return PlainFromSelection(m_impl->cursor.selectedText()); }

// The caret goes to the second position, which may lie before the anchor; both are brought into
// the text. Equal values leave a bare caret.
void CQD_RichEdit::SetSelection(int anchor, int position) {
    const int last = std::max(0, GetLength() - 1);
    m_impl->cursor.setPosition(std::clamp(anchor, 0, last));
    m_impl->cursor.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
    RestartBlink();
    Invalidate();
}

void CQD_RichEdit::SetCaret(int position) { SetSelection(position, position); }

void CQD_RichEdit::SelectAll() {
    m_impl->cursor.select(QTextCursor::Document);
    RestartBlink();
    Invalidate();
}

// Qt lays out lazily. Asking for the document's size makes it finish, which is all that is wanted
// here; the size itself is dropped.
void CQD_RichEdit::Relayout() { m_document->documentLayout()->documentSize(); }

QRectF CQD_RichEdit::GetCaretRect() const {
    m_document->documentLayout()->documentSize();
    const QTextBlock block = m_impl->cursor.block();
    QTextLayout* layout = block.layout();
    // Before any line exists the caret is an empty rectangle at the area's top left corner.
    if (!layout || layout->lineCount() == 0) return QRectF(LayoutPointToEdit(QPointF(0, 0)), QSizeF(0, 0));
    int position = m_impl->cursor.position() - block.position();
    // The preedit takes up places in the paragraph's layout but not in the document, so the
    // caret's offset within it is added.
    if (!m_preedit.isEmpty() && m_impl->preeditBlock == block) position += m_impl->preeditCursor;
    QTextLine line = layout->lineForTextPosition(position);
    // A position that no line claims falls to the paragraph's last line.
    if (!line.isValid()) line = layout->lineAt(layout->lineCount() - 1);
    const QPointF origin = layout->position();
    const double x = origin.x() + line.cursorToX(position);
    const double top = origin.y() + line.y();
    const double bottom = top + line.height();
    // In edit space the line's top has the larger y. With 100 units per millimetre, an area 50 mm
    // high and a caret at layout x 1000 from y 500 to 900, the rectangle has x 10, y from 41 to 45
    // and no width.
    const QPointF editTop = LayoutPointToEdit(QPointF(x, top));
    const QPointF editBottom = LayoutPointToEdit(QPointF(x, bottom));
    return QRectF(editBottom, editTop).normalized();
}

QRect CQD_RichEdit::GetCaretDeviceRect() const {
    const QRectF caret = GetCaretRect();
    const QTransform toDevice = GetEditToDevice();
    // Maps the corners and takes their bounds, so a matrix that turns the box still gives an
    // upright rectangle.
    const QRectF device = toDevice.map(QPolygonF(caret)).boundingRect();
    // The caret has no width of its own; the extra pixel keeps the rectangle from being empty.
    return device.toAlignedRect().adjusted(0, 0, device.width() < 1 ? 1 : 0, 0);
}

int CQD_RichEdit::HitTest(const QPointF& editPoint) const {
    const QPointF layout = EditPointToLayout(editPoint);
    // A fuzzy hit finds the nearest position for points beside the text as well, which lets a drag
    // go on outside the area.
    const int position = m_document->documentLayout()->hitTest(layout, Qt::FuzzyHit);
    return position < 0 ? 0 : position;
}

// ---- commands ----------------------------------------------------------------------------

void CQD_RichEdit::Copy() {
    if (HasSelection()) m_system->SetClipboardText(GetSelectedText());
}

void CQD_RichEdit::Cut() {
    if (!HasSelection()) return;
    Copy();
    DeleteSelection();
}

void CQD_RichEdit::Paste() {
    const QString text = m_system->GetClipboardText();
    if (!text.isEmpty()) InsertText(text);
}

// Tells whether there was a selection to remove; Backspace and Delete stop at that and take no
// further character.
bool CQD_RichEdit::DeleteSelection() {
    if (!HasSelection()) return false;
    m_impl->cursor.removeSelectedText();
    RestartBlink();
    Invalidate();
    return true;
}

void CQD_RichEdit::Backspace() {
    if (DeleteSelection()) return;
    m_impl->cursor.deletePreviousChar();
    RestartBlink();
    Invalidate();
}

void CQD_RichEdit::Delete() {
    if (DeleteSelection()) return;
    m_impl->cursor.deleteChar();
    RestartBlink();
    Invalidate();
}

// ---- keys ----------------------------------------------------------------------------------

void CQD_RichEdit::MoveCaret(int operation, bool extend) {
    QTextCursor& cursor = m_impl->cursor;
    const auto op = static_cast<QTextCursor::MoveOperation>(operation);
    // Only plain left and right collapse a selection without moving on; word, line and vertical
    // moves start from the caret.
    if (!extend && cursor.hasSelection() && (op == QTextCursor::Left || op == QTextCursor::Right)) {
        // A selection collapses to the side the arrow points to.
        const int to = op == QTextCursor::Left ? cursor.selectionStart() : cursor.selectionEnd();
        cursor.setPosition(to);
    } else {
        // Moves by line need finished lines to work from.
        Relayout();
        cursor.movePosition(op, extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    }
    RestartBlink();
    Invalidate();
}

void CQD_RichEdit::MoveByPage(int direction, bool extend) {
    const QRectF caret = GetCaretRect();
    // The lower bound keeps the step from vanishing when the area has no height.
    const float step = std::max(m_areaHeight, 0.1f);
    // Edit space has y upwards: a page up (1) goes up by the area's height.
    const QPointF target(caret.center().x(), caret.center().y() + direction * step);
    // A target above or below the text lands on its nearest line. In an area 50 mm high, a page up
    // from y 30 aims at 80, which is above the top, so the caret goes to the first line.
    const int position = HitTest(target);
    m_impl->cursor.setPosition(position, extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    RestartBlink();
    Invalidate();
}

// Returns whether the key was used here; false leaves it to the caller.
bool CQD_RichEdit::OnQtKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const bool shift = modifiers & Qt::ShiftModifier;
    // Ctrl together with Alt is not taken as Ctrl, since Windows reports AltGr that way and it
    // types characters on many keyboards.
    const bool control = (modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier);
    // The shortcut letters count only with Ctrl alone: Ctrl+Shift+A selects
    // nothing and Ctrl+Shift+V pastes nothing (Ctrl+Shift with an arrow still
    // selects by word).
    if (control && !shift) {
        switch (key) {
        case Qt::Key_A: SelectAll(); return true;
        case Qt::Key_C: Copy(); return true;
        case Qt::Key_V: Paste(); return true;
        case Qt::Key_X: Cut(); return true;
        // No undo history of its own; the document's undo stays untouched.
        case Qt::Key_Z:
        case Qt::Key_Y: return true;
        default: break;
        }
    }
    switch (key) {
    case Qt::Key_Delete: Delete(); return true;
    case Qt::Key_Backspace: Backspace(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A single-line box does not use Enter, so the caller can act on it.
        if (!m_options.multiLine) return false;
        InsertReturn();
        return true;
    case Qt::Key_Home: MoveCaret(control ? QTextCursor::Start : QTextCursor::StartOfLine, shift); return true;
    case Qt::Key_End: MoveCaret(control ? QTextCursor::End : QTextCursor::EndOfLine, shift); return true;
    case Qt::Key_Left: MoveCaret(control ? QTextCursor::WordLeft : QTextCursor::Left, shift); return true;
    case Qt::Key_Right: MoveCaret(control ? QTextCursor::WordRight : QTextCursor::Right, shift); return true;
    case Qt::Key_Up: MoveCaret(QTextCursor::Up, shift); return true;
    case Qt::Key_Down: MoveCaret(QTextCursor::Down, shift); return true;
    case Qt::Key_PageUp: MoveByPage(1, shift); return true;
    case Qt::Key_PageDown: MoveByPage(-1, shift); return true;
    default: return false;
    }
}

bool CQD_RichEdit::OnQtKeyUp(int /*key*/) { return false; }

bool CQD_RichEdit::OnQtChar(char32_t character) {
    // Control characters are turned away, among them tab and return; a new paragraph comes from
    // the Enter key in OnQtKeyDown.
    if (character < 0x20 || character == 0x7F || (character >= 0x80 && character < 0xA0)) return false;
    // Halves of surrogate pairs and values past the last code point are not characters by
    // themselves.
    if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) return false;
    const char32_t text[1] = {character};
    InsertText(QString::fromUcs4(text, 1));
    return true;
}

// ---- input method ----------------------------------------------------------------------------

void CQD_RichEdit::ClearPreedit() {
    // Takes the preedit out of the paragraph's layout again. The document's text is not touched,
    // as the preedit was never part of it.
    if (m_impl->preeditBlock.isValid()) {
        if (QTextLayout* layout = m_impl->preeditBlock.layout()) {
            layout->setPreeditArea(-1, QString());
            layout->clearFormats();
        }
        // Only the layout object was changed, which the document does not notice by itself; this
        // has the paragraph laid out again without the preedit.
        m_document->markContentsDirty(m_impl->preeditBlock.position(), m_impl->preeditBlock.length());
    }
    m_impl->preeditBlock = QTextBlock();
    m_impl->preeditCursor = 0;
    m_preedit.clear();
}

bool CQD_RichEdit::OnInputMethod(const QInputMethodEvent& event) {
    QTextCursor& cursor = m_impl->cursor;
    // Each event brings the whole preedit anew, so the old one goes first, before the text under
    // it can change.
    ClearPreedit();
    const QString commit = event.commitString();
    if (!commit.isEmpty() || event.replacementLength() > 0) {
        if (event.replacementLength() > 0 && !cursor.hasSelection()) {
            // The replaced range is given relative to the caret: at caret 5, a start of -2 and a
            // length of 2 select positions 3 to 5, which the committed text then replaces. An
            // existing selection takes precedence over this range.
            const int start = std::max(0, cursor.position() + event.replacementStart());
            cursor.setPosition(start);
            cursor.setPosition(std::min(GetLength() - 1, start + event.replacementLength()), QTextCursor::KeepAnchor);
        }
        // An event can ask for a removal alone, with nothing to put in its place.
        if (commit.isEmpty()) DeleteSelection();
        else InsertText(commit);
    }
    const QString preedit = event.preeditString();
    if (!preedit.isEmpty()) {
        if (cursor.hasSelection()) cursor.removeSelectedText();
        const QTextBlock block = cursor.block();
        QTextLayout* layout = block.layout();
        // The preedit's place counted from the paragraph's start, as the layout counts; its text
        // goes to the layout only, so GetText does not return it until it is committed.
        const int at = cursor.position() - block.position();
        m_preedit = preedit;
        m_impl->preeditBlock = block;
        m_impl->preeditCursor = static_cast<int>(preedit.size());
        QList<QTextLayout::FormatRange> formats;
        bool styled = false;
        for (const QInputMethodEvent::Attribute& attribute : event.attributes()) {
            if (attribute.type == QInputMethodEvent::Cursor) {
                m_impl->preeditCursor = std::clamp(attribute.start, 0, static_cast<int>(preedit.size()));
            } else if (attribute.type == QInputMethodEvent::TextFormat) {
                QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
                if (!format.isValid()) continue;
                format.setFontUnderline(true);
                // The input method counts from the preedit's start and the layout from the
                // paragraph's: with the preedit at 4, an attribute at 1 of length 2 covers 5 and
                // 6.
                formats.append({at + attribute.start, attribute.length, format});
                styled = true;
            }
        }
        // An input method that sends no styles still gets its preedit underlined from end to end.
        if (!styled) {
            QTextCharFormat underline;
            underline.setFontUnderline(true);
            formats.append({at, static_cast<int>(preedit.size()), underline});
        }
        if (layout) {
            layout->setPreeditArea(at, preedit);
            layout->setFormats(formats);
        }
        // The lines were made without the preedit and may now have to break elsewhere.
        m_document->markContentsDirty(block.position(), block.length());
    }
    RestartBlink();
    Invalidate();
    return true;
}

QVariant CQD_RichEdit::InputMethodQuery(Qt::InputMethodQuery query) const {
    const QTextCursor& cursor = m_impl->cursor;
    const QTextBlock block = cursor.block();
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle: return QRectF(GetCaretDeviceRect());
    case Qt::ImFont: {
        QFont font = MakeCharFormat(GetCurrentFormat()).font();
        const double pixels = GetCaretDeviceRect().height();
        // The format's font is sized for the 2540 dpi layout device, so the input method gets a
        // pixel size taken from the caret on screen: a caret 20 pixels high gives 16.
        if (pixels >= 1) font.setPixelSize(std::max(1, qRound(pixels * 0.8)));
        return font;
    }
    // Positions count from the paragraph's start, because the surrounding text reported below is
    // this paragraph alone.
    case Qt::ImCursorPosition: return cursor.position() - block.position();
    case Qt::ImAnchorPosition:
        // An anchor in another paragraph is reported at the nearer end of this one.
        return std::clamp(cursor.anchor() - block.position(), 0, std::max(0, block.length() - 1));
    case Qt::ImSurroundingText: return block.text();
    case Qt::ImCurrentSelection: return GetSelectedText();
    case Qt::ImHints: return static_cast<int>(m_options.multiLine ? Qt::ImhMultiLine : Qt::ImhNone);
    case Qt::ImMaximumTextLength: return QVariant();
    default: return QVariant();
    }
}

// ---- pointer ------------------------------------------------------------------------------------

bool CQD_RichEdit::OnLButtonDown(const QPointF& point, Qt::KeyboardModifiers modifiers) {
    if (!IsPointInArea(point)) {
        // Ends any drag still marked as running, so later moves do not extend the selection.
        m_dragging = false;
        return false;
    }
    ClearPreedit();
    const QPointF edit = DevicePointToEdit(static_cast<float>(point.x()), static_cast<float>(point.y()));
    // With Shift the anchor stays and the selection grows to the point; otherwise a new one can
    // start here.
    m_impl->cursor.setPosition(HitTest(edit), (modifiers & Qt::ShiftModifier) ? QTextCursor::KeepAnchor
                                                                              : QTextCursor::MoveAnchor);
    m_dragging = true;
    RestartBlink();
    Invalidate();
    return true;
}

bool CQD_RichEdit::OnLButtonUp(const QPointF& point) {
    const bool wasDragging = m_dragging;
    m_dragging = false;
    // The release that ends a drag is taken even outside the area.
    return wasDragging || IsPointInArea(point);
}

bool CQD_RichEdit::OnLButtonDblClk(const QPointF& point) {
    if (!IsPointInArea(point)) return false;
    const QPointF edit = DevicePointToEdit(static_cast<float>(point.x()), static_cast<float>(point.y()));
    m_impl->cursor.setPosition(HitTest(edit));
    m_impl->cursor.select(QTextCursor::WordUnderCursor);
    // Moves after a double click must not stretch the selected word, so no drag starts.
    m_dragging = false;
    RestartBlink();
    Invalidate();
    return true;
}

bool CQD_RichEdit::OnMouseMove(const QPointF& point) {
    const bool inside = IsPointInArea(point);
    if (inside) m_system->SetCursor(3);
    if (!m_dragging) return inside;
    const QPointF edit = DevicePointToEdit(static_cast<float>(point.x()), static_cast<float>(point.y()));
    const int position = HitTest(edit);
    // Moves within the same character position cause no redrawing.
    if (position != m_impl->cursor.position()) {
        m_impl->cursor.setPosition(position, QTextCursor::KeepAnchor);
        RestartBlink();
        Invalidate();
    }
    return true;
}

bool CQD_RichEdit::OnRButtonDown(const QPointF& point) { return IsPointInArea(point); }

bool CQD_RichEdit::OnRButtonUp(const QPointF& point) {
    if (!IsPointInArea(point)) return false;
    RunContextMenu(point);
    return true;
}

QString CQD_RichEdit::LoadPopupMenuString(int index) const {
    switch (index) {
    case 2: return QCoreApplication::translate("CQD_RichEdit", "剪切(&T)");
    case 3: return QCoreApplication::translate("CQD_RichEdit", "复制(&C)");
    case 4: return QCoreApplication::translate("CQD_RichEdit", "粘贴(&P)");
    case 5: return QCoreApplication::translate("CQD_RichEdit", "删除(&D)");
    case 6: return QCoreApplication::translate("CQD_RichEdit", "全选(&S)");
    default: return {};
    }
}

void CQD_RichEdit::RunContextMenu(const QPointF& point) {
    QWidget* widget = m_system->GetWidget();
    QMenu menu(widget);
    const bool selection = HasSelection();
    const bool enabled[5] = {selection, selection, !m_system->GetClipboardText().isEmpty(), selection, !IsEmpty()};
    for (int i = 0; i < 5; ++i) {
        // Menu places 0 to 4 take strings 2 to 6, in the order of the enabled flags and of the
        // cases below: place 2 shows string 4, paste.
        QAction* action = menu.addAction(LoadPopupMenuString(i + 2));
        action->setEnabled(enabled[i]);
    }
    // Without a widget the point is used as a global one.
    const QPoint global = widget ? widget->mapToGlobal(point.toPoint()) : point.toPoint();
    const int chosen = m_system->RunPopupMenu(menu, global);
    // A result outside the five places, or at a disabled one, does nothing.
    if (chosen < 0 || chosen >= 5 || !enabled[chosen]) return;
    switch (chosen) {
    case 0: Cut(); break;
    case 1: Copy(); break;
    case 2: Paste(); break;
    case 3: DeleteSelection(); break;
    case 4: SelectAll(); break;
    default: break;
    }
}

// ---- focus ----------------------------------------------------------------------------------------

void CQD_RichEdit::SetFocus() {
    // Set before RestartBlink, which starts the timer only with the focus.
    m_focused = true;
    RestartBlink();
    Invalidate();
}

void CQD_RichEdit::KillFocus() {
    m_focused = false;
    m_dragging = false;
    m_blink.stop();
    // Losing the focus drops the preedit; it is not entered as text.
    ClearPreedit();
    Invalidate();
}

void CQD_RichEdit::StepCaretBlink() {
    m_caretOn = !m_caretOn;
    Invalidate();
}

// Called after edits and caret moves so that the caret shows at once. Starting a running timer
// begins its interval again, so the caret does not blink away during steady typing.
void CQD_RichEdit::RestartBlink() {
    m_caretOn = true;
    if (m_focused) m_blink.start();
}

// ---- layout and painting -----------------------------------------------------------------------------

std::vector<RichLaidOutChar> CQD_RichEdit::GetLaidOutChars() const {
    m_document->documentLayout()->documentSize();
    std::vector<RichLaidOutChar> out;
    out.reserve(static_cast<size_t>(std::max(0, GetLength())));
    // Lines are numbered through the whole box, not anew for each paragraph.
    int lineNumber = 0;
    int paragraph = 0;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next(), ++paragraph) {
        QTextLayout* layout = block.layout();
        if (!layout) continue;
        const QString text = block.text();
        const QPointF origin = layout->position();
        // The block's formats, one per fragment, with the metrics of each.
        struct Piece {
            // Offsets from the paragraph's start, the end not included.
            int start;
            int end;
            RichCharFormat format;
            float ascent;
            float descent;
        };
        std::vector<Piece> pieces;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat format = fragment.charFormat();
            // Measured on the layout device, so ascent and descent come out in the units of the
            // positions.
            const QFontMetricsF metrics(format.font(), LayoutDevice());
            const int start = fragment.position() - block.position();
            pieces.push_back({start, start + fragment.length(), ReadCharFormat(format),
                              static_cast<float>(metrics.ascent()), static_cast<float>(metrics.descent())});
        }
        // Moves forward only: positions rise through the paragraph's lines, so one pass over the
        // pieces is enough.
        size_t piece = 0;
        for (int l = 0; l < layout->lineCount(); ++l, ++lineNumber) {
            const QTextLine line = layout->lineAt(l);
            const int end = line.textStart() + line.textLength();
            const float baseline = static_cast<float>(origin.y() + line.y() + line.ascent());
            // Negative while there is no character before on the line to take the left edge from.
            float nextX = -1.0f;
            for (int position = line.textStart(); position < end;) {
                const QChar c = text.at(position);
                int width = 1;
                char32_t code = c.unicode();
                if (c.isHighSurrogate() && position + 1 < end && text.at(position + 1).isLowSurrogate()) {
                    code = QChar::surrogateToUcs4(c, text.at(position + 1));
                    width = 2;
                }
                // A line break inside a paragraph has no picture and yields no entry.
                if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
                    position += width;
                    nextX = -1.0f;
                    continue;
                }
                while (piece + 1 < pieces.size() && pieces[piece].end <= position) ++piece;
                RichLaidOutChar laid;
                laid.position = block.position() + position;
                laid.character = code;
                laid.paragraph = paragraph;
                laid.line = lineNumber;
                // Each character starts exactly where the one before ended: if the first ends at
                // 350, the second starts at 350 and its advance is its own right edge less 350.
                const float x = nextX >= 0 ? nextX : static_cast<float>(origin.x() + line.cursorToX(position));
                const float next = static_cast<float>(origin.x() + line.cursorToX(position + width));
                nextX = next;
                laid.x = x;
                laid.advance = next - x;
                laid.baseline = baseline;
                if (piece < pieces.size()) {
                    laid.format = pieces[piece].format;
                    laid.ascent = pieces[piece].ascent;
                    laid.descent = pieces[piece].descent;
                } else {
                    laid.format = m_impl->currentFormat;
                }
                out.push_back(laid);
                position += width;
            }
        }
    }
    return out;
}

float CQD_RichEdit::GetContentHeight() const {
    return static_cast<float>(m_document->documentLayout()->documentSize().height() / kUnitsPerMm);
}

void CQD_RichEdit::Paint(QPainter* painter, const QTransform& displayMatrix) {
    if (!painter) return;
    // Draws with the matrix passed in, while hit tests go through GetDisplayMatrix; a click finds
    // the character under it only where the two agree.
    const QTransform editToDevice = GetWindowMatrix() * displayMatrix;
    // LayoutPointToEdit as a matrix: x is scaled down, and y becomes the area's height less the
    // scaled y.
    const QTransform layoutToEdit(1.0 / kUnitsPerMm, 0, 0, -1.0 / kUnitsPerMm, 0, m_areaHeight);
    PaintText(painter, layoutToEdit * editToDevice);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (IsCaretShown()) {
        const QRectF caret = GetCaretRect();
        // Edit y grows upwards, so the rectangle's bottom() is the caret's upper end.
        const QPointF top = editToDevice.map(QPointF(caret.left(), caret.bottom()));
        const QPointF bottom = editToDevice.map(QPointF(caret.left(), caret.top()));
        QPen pen(GetCurrentFormat().color.isValid() ? GetCurrentFormat().color : QColor(0, 0, 0));
        pen.setWidth(1);
        // A cosmetic pen stays one pixel wide under any scale of the painter.
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->drawLine(top, bottom);
    }
    const QPolygonF area = editToDevice.map(QPolygonF(QRectF(0, 0, m_areaWidth, m_areaHeight)));
    const QRectF bounds = area.boundingRect();
    // An area smaller than a pixel either way gets no outline.
    if (bounds.width() >= 1 && bounds.height() >= 1) {
        QPen outline(QColor::fromRgba(0x80A4A4A4));
        outline.setWidth(1);
        outline.setCosmetic(true);
        painter->setPen(outline);
        painter->setBrush(Qt::NoBrush);
        painter->drawPolygon(area);
    }
    painter->restore();
}

void CQD_RichEdit::PaintText(QPainter* painter, const QTransform& layoutToPainter) {
    m_document->documentLayout()->documentSize();
    const QTransform current = painter->worldTransform();
    // Pictures are kept in the painter's pixels; under a painter that scales
    // or turns, the text is drawn directly.
    const bool keep = current.type() <= QTransform::TxTranslate;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QRectF clip = painter->hasClipping() ? painter->clipBoundingRect() : QRectF();
    const int selectionStart = HasSelection() ? GetSelectionStart() : -1;
    const int selectionEnd = HasSelection() ? GetSelectionEnd() : -1;
    std::vector<BlockPicture>& pictures = m_impl->pictures;
    // A paragraph added or removed shifts the numbers of those after it, so the pictures would no
    // longer match their blocks.
    if (pictures.size() != static_cast<size_t>(m_document->blockCount())) {
        pictures.clear();
        pictures.resize(static_cast<size_t>(m_document->blockCount()));
    }
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() == 0) continue;
        const QRectF rect = layout->boundingRect().translated(layout->position());
        // Two pixels more on each side leave room for smoothed edges and for glyphs that reach out
        // of their line.
        const QRectF device = layoutToPainter.mapRect(rect).adjusted(-2, -2, 2, 2);
        // A paragraph outside the clip is left alone, and its picture waits until it comes into
        // view.
        if (clip.isValid() && !clip.intersects(device)) continue;
        QList<QTextLayout::FormatRange> selections;
        const int blockStart = block.position();
        const int blockEnd = blockStart + block.length();
        int from = -1, to = -1;
        if (selectionStart >= 0 && selectionStart < blockEnd && selectionEnd > blockStart) {
            // For a paragraph at 10 with length 6 and a selection from 12 to 30, from is 2 and to
            // is 6.
            from = std::max(selectionStart, blockStart) - blockStart;
            to = std::min(selectionEnd, blockEnd) - blockStart;
            QTextCharFormat highlight;
            highlight.setBackground(kSelectionBackground);
            selections.append({from, to - from, highlight});
        }
        const bool preedit = !m_preedit.isEmpty() && m_impl->preeditBlock == block;
        const double pixels = device.width() * device.height() * dpr * dpr;
        // A picture beyond 16777216 pixels, 64 MiB at four bytes each, is not kept; the paragraph
        // is drawn straight to the painter.
        if (!keep || pixels > 16.0 * 1024 * 1024) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setRenderHint(QPainter::TextAntialiasing, true);
            painter->setWorldTransform(layoutToPainter, true);
            layout->draw(painter, QPointF(), selections);
            painter->restore();
            continue;
        }
        BlockPicture& picture = pictures[static_cast<size_t>(block.blockNumber())];
        const QTransform toPainter = layoutToPainter * current;
        // The caret's place is appended as a character, so one comparison of strings notices a
        // change of either.
        const QString preeditText = preedit ? m_preedit + QChar(m_impl->preeditCursor) : QString();
        const int preeditAt = preedit ? GetCaret() - blockStart : -1;
        // Any difference in what the picture shows, or where, makes a new one; otherwise the kept
        // image is drawn as it is.
        if (!picture.valid || picture.layoutRect != rect || picture.toPainter != toPainter || picture.dpr != dpr ||
            picture.selectionStart != from || picture.selectionEnd != to || picture.preedit != preeditText ||
            picture.preeditAt != preeditAt) {
            // Rounded outwards to whole pixels, so the image can be put back without being
            // resampled.
            const QRect target = current.mapRect(device).toAlignedRect();
            QImage image((QSizeF(target.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            // A new QImage holds undefined pixels.
            image.fill(Qt::transparent);
            {
                // The inner painter has to end before the image is moved into the cache, hence the
                // block around it.
                QPainter inner(&image);
                inner.setRenderHint(QPainter::Antialiasing, true);
                inner.setRenderHint(QPainter::TextAntialiasing, true);
                // The transform set next is combined with this shift and applied before it: with
                // the target's corner at (100, 40), what maps to (110, 45) is drawn at (10, 5).
                inner.translate(-target.topLeft());
                inner.setWorldTransform(toPainter, true);
                layout->draw(&inner, QPointF(), selections);
            }
            picture.valid = true;
            picture.layoutRect = rect;
            picture.toPainter = toPainter;
            picture.dpr = dpr;
            picture.selectionStart = from;
            picture.selectionEnd = to;
            picture.preedit = preeditText;
            picture.preeditAt = preeditAt;
            picture.image = std::move(image);
            picture.origin = target.topLeft();
        }
        painter->save();
        // The origin already includes the painter's shift, which would otherwise count twice.
        painter->resetTransform();
        painter->drawImage(picture.origin, picture.image);
        painter->restore();
    }
}

void CQD_RichEdit::Invalidate() { m_system->Invalidate(); }

// Up to six significant digits, cut to two decimals when there are more: 10.5 stays "10.5", 12
// stays "12" and 3.527778 first gives "3.52778", then "3.53". A number written with an exponent is
// left as it is.
QString CQD_RichEdit::FontSizeText(float size) {
    QString text = QString::number(size, 'g', 6);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0 && text.size() - point - 1 > 2 && !text.contains(QLatin1Char('e')))
        text = QString::number(size, 'f', 2);
    return text;
}
