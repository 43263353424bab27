// A widget-free rich-text edit control for editing text in place over a
// page: the text box and callout editor (CQD_TextBoxEdit) and the
// page-object text editor derive from it.
//
// Model: a QTextDocument; a paragraph is a block, and every character
// carries its format (RichCharFormat: OFD font name, size, colour, bold,
// italic, horizontal scale) in its QTextCharFormat. The faces come from the
// editor's CQD_FontMap, so layout and drawing use the faces the page
// renderer draws.
//
// Spaces:
// - edit space: millimetres, x to the right, y upwards, the edit area being
//   (0, 0)–(width, height); the subclass maps it onto the page
//   (GetWindowMatrix) and the page view onto the device (GetDisplayMatrix);
// - layout space: edit millimetres × 100 with y downwards from the top of
//   the area, laid out on a fixed-DPI QImage device (2540 dpi, so one
//   device pixel is one unit). Word positions never depend on the screen.
//
// Behaviour (RichEditOptions): multi-line, lines wrap at the area's width,
// top aligned, text may run past the bottom (overflow), no undo history.
// Caret and selection (anchor, position; Shift extends), a caret blinking
// every 500 ms while focused, plain-text clipboard, a context menu
// "剪切(&T)" "复制(&C)" "粘贴(&P)" "删除(&D)" "全选(&S)", the input method's
// preedit shown underlined at the caret (never part of the text) and its
// commit inserted.
//
// GUI thread only. The editor owns its system handler and font map.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QTransform>
#include <QVariant>
#include <Qt>

class CQD_FontMap;
class CQD_SystemHandler;
class IQD_App;
class QInputMethodEvent;
class QPainter;
class QTextDocument;
class QTextCharFormat;

// The creation options (the flags of the edit control). The defaults are
// those of the in-place editors.
struct RichEditOptions {
    bool multiLine = true;
    // Lines wrap at the area's width.
    bool autoReturn = true;
    // Characters keep formats of their own; otherwise every new character
    // takes the editor's current format.
    bool richText = true;
    bool topAligned = true;
    // Text may run past the bottom of the area.
    bool allowOverflow = true;
    // Kept false: the editors have no undo history of their own (the
    // document's undo records the edit as a whole).
    bool undo = false;
};

// The format of one character.
struct RichCharFormat {
    QString fontName = QStringLiteral("宋体");  // OFD font name; the font map's key
    float size = 5.0f;                          // millimetres (em size)
    QColor color = QColor(0, 0, 0);
    bool bold = false;
    bool italic = false;
    float hScale = 100.0f;  // percent

    // Equal for the write-back's runs: font, colour, style and scale (the
    // size is box-wide).
    bool SameRun(const RichCharFormat& other) const;
};

// One character as laid out, for writing text back.
struct RichLaidOutChar {
    int position = 0;   // document position
    char32_t character = 0;
    RichCharFormat format;
    int paragraph = 0;  // block number
    int line = 0;       // line number within the whole text, from 0
    // Layout space (units of 0.01 mm, y downwards from the area's top).
    float x = 0.0f;         // QTextLine::cursorToX of the character
    float advance = 0.0f;   // cursorToX of the next character minus x
    float baseline = 0.0f;  // the line's baseline
    float ascent = 0.0f;    // QFontMetricsF of the character's font
    float descent = 0.0f;   // positive downwards
};

class CQD_RichEdit {
public:
    // Layout units per millimetre.
    static constexpr float kUnitsPerMm = 100.0f;

    // Makes its own system handler (over the application, which may be null)
    // and font map.
    explicit CQD_RichEdit(IQD_App* app, const RichEditOptions& options = {});
    virtual ~CQD_RichEdit();
    CQD_RichEdit(const CQD_RichEdit&) = delete;
    CQD_RichEdit& operator=(const CQD_RichEdit&) = delete;

    CQD_SystemHandler* GetSystemHandler() const { return m_system.get(); }
    CQD_FontMap* GetFontMap() const { return m_fontMap.get(); }
    const RichEditOptions& GetOptions() const { return m_options; }
    QTextDocument* GetDocument() const { return m_document.get(); }

    // ---- geometry -----------------------------------------------------------
    // The edit area in millimetres; lines wrap at its width.
    void SetArea(float width, float height);
    float GetAreaWidth() const { return m_areaWidth; }
    float GetAreaHeight() const { return m_areaHeight; }
    // Edit space to page millimetres; the identity here.
    virtual QTransform GetWindowMatrix() const;
    // Page millimetres to device pixels; the identity here.
    virtual QTransform GetDisplayMatrix() const;
    // Edit space to device pixels: the window matrix, then the display matrix.
    QTransform GetEditToDevice() const;
    // A device point in edit space, through the inverse of GetEditToDevice.
    QPointF DevicePointToEdit(float x, float y) const;
    QPointF EditPointToLayout(const QPointF& edit) const;
    QPointF LayoutPointToEdit(const QPointF& layout) const;

    // ---- content --------------------------------------------------------------
    // Empties the text; the caret goes to 0.
    void Clear();
    // The format typed text takes (the caret's, or the default before any text).
    RichCharFormat GetCurrentFormat() const;
    void SetCurrentFormat(const RichCharFormat& format);
    // Inserts at the caret, replacing the selection; '\n' starts a paragraph.
    void InsertText(const QString& text);
    void InsertText(const QString& text, const RichCharFormat& format);
    // A new paragraph at the caret (Enter).
    void InsertReturn();
    // The text, paragraphs joined by '\n'.
    QString GetText() const;
    int GetParagraphCount() const;
    // Characters in the document, paragraph separators included.
    int GetLength() const;
    bool IsEmpty() const;
    RichCharFormat GetCharFormat(int position) const;
    // Sets the format of the characters [from, to).
    void SetCharFormat(int from, int to, const RichCharFormat& format);

    // ---- box-wide formats -------------------------------------------------------
    // Every character and the current format.
    void SetFontSize(float size);
    float GetFontSize() const;
    void SetTextColor(const QColor& color);
    QColor GetTextColor() const;
    // Invalid when the text is not stroked.
    void SetTextStrokeColor(const QColor& color) { m_strokeColor = color; }
    QColor GetTextStrokeColor() const { return m_strokeColor; }
    // The font of the selected characters that the font's faces can draw;
    // the number changed. Nothing without a selection or for a name the
    // font map cannot match (the map's current entry then stays).
    int SetFontNameOnSelection(const QString& name);

    // ---- the ribbon's changes (the "格式" page) ---------------------------------
    // The colour and size apply to the whole edit, the font name to the
    // selected characters only (a name the font map cannot match changes
    // none). A value equal to the last one given is ignored. A change gives
    // the display widget (the system handler's) and then the edit the
    // focus, since the ribbon took it.
    void SetTextColorQ(const QColor& color);
    void SetFontName(const QString& name);
    void SetFontSizeQ(float size);
    // The last font name the ribbon gave, else the one the edit opened with.
    QString GetCurrentFontName() const { return m_ribbonFontName; }
    // The edit's colour, which the write-back gives every run: the last one
    // the ribbon gave, else the one the edit opened with (else the text
    // colour).
    QColor GetCurrentTextColor() const;

    // ---- caret and selection ----------------------------------------------------
    int GetCaret() const;
    int GetAnchor() const;
    bool HasSelection() const;
    // [start, end) of the selection.
    int GetSelectionStart() const;
    int GetSelectionEnd() const;
    QString GetSelectedText() const;
    void SetSelection(int anchor, int position);
    void SetCaret(int position);
    void SelectAll();
    // The caret in edit space (a zero-width rectangle of the line's height).
    QRectF GetCaretRect() const;
    // The caret's bounding rectangle in device pixels.
    QRect GetCaretDeviceRect() const;
    // The document position nearest to an edit-space point.
    int HitTest(const QPointF& editPoint) const;

    // ---- commands ---------------------------------------------------------------
    void Cut();
    void Copy();
    void Paste();
    // Removes the selection; false when there is none.
    bool DeleteSelection();
    void Backspace();
    void Delete();

    // ---- keys and input method ----------------------------------------------------
    // Delete, Backspace, Enter/Return (a new paragraph), Ctrl+A/C/V/X (Ctrl
    // alone, without Shift and Alt); Home,
    // End, the arrows, Page Up and Page Down, Shift selecting; Ctrl+Z and
    // Ctrl+Y taken and ignored. Printable keys are left to OnQtChar. Whether
    // the key was taken.
    virtual bool OnQtKeyDown(int key, Qt::KeyboardModifiers modifiers);
    virtual bool OnQtKeyUp(int key);
    // A typed character (control characters refused).
    virtual bool OnQtChar(char32_t character);
    // Preedit shown at the caret, commit inserted (replacing the
    // selection, or the range the event names). Always taken.
    virtual bool OnInputMethod(const QInputMethodEvent& event);
    // ImCursorRectangle: the caret in device pixels; ImEnabled, ImFont,
    // ImSurroundingText, ImCursorPosition, ImAnchorPosition,
    // ImCurrentSelection, ImHints. Invalid otherwise.
    virtual QVariant InputMethodQuery(Qt::InputMethodQuery query) const;
    QString GetPreedit() const { return m_preedit; }

    // ---- pointer (device points) --------------------------------------------------
    // A press places the caret (Shift extends) and starts a drag; moves
    // while it lasts select; a double click selects the word; the right
    // button's release opens the context menu. Each answers whether the
    // point lies in the area.
    virtual bool OnLButtonDown(const QPointF& point, Qt::KeyboardModifiers modifiers = {});
    virtual bool OnLButtonUp(const QPointF& point);
    virtual bool OnLButtonDblClk(const QPointF& point);
    virtual bool OnMouseMove(const QPointF& point);
    virtual bool OnRButtonDown(const QPointF& point);
    virtual bool OnRButtonUp(const QPointF& point);
    bool IsDragging() const { return m_dragging; }
    // Whether a device point lies inside the edit area.
    bool IsPointInArea(const QPointF& point) const;

    // The context menu's entries: 2 "剪切(&T)", 3 "复制(&C)", 4 "粘贴(&P)",
    // 5 "删除(&D)", 6 "全选(&S)", through translation; others empty.
    virtual QString LoadPopupMenuString(int index) const;
    // Builds and runs the menu at a device point (through the system
    // handler), then runs the chosen command.
    void RunContextMenu(const QPointF& point);

    // ---- focus and caret blink ------------------------------------------------------
    void SetFocus();
    void KillFocus();
    bool HasFocus() const { return m_focused; }
    // Whether the blinking caret is in its visible phase.
    bool IsCaretShown() const { return m_focused && m_caretOn; }
    // The blink: while focused a timer of CaretBlinkInterval() milliseconds
    // (500) turns the caret's phase over at each StepCaretBlink (tests step
    // it themselves instead of waiting for the timer).
    bool IsCaretBlinking() const { return m_blink.isActive(); }
    int CaretBlinkInterval() const { return m_blink.interval(); }
    void StepCaretBlink();

    // ---- layout and painting ---------------------------------------------------------
    // Every character in layout order (paragraph separators left out).
    std::vector<RichLaidOutChar> GetLaidOutChars() const;
    // The laid-out text's height in millimetres (may pass the area's).
    float GetContentHeight() const;
    // Draws text, selection, preedit and caret through the window matrix
    // followed by displayMatrix, then the area's outline (ARGB 0x80A4A4A4,
    // 1 pixel, not drawn when the area maps to less than a pixel).
    void Paint(QPainter* painter, const QTransform& displayMatrix);

    // The size as the ribbon shows it: QString::number(size, 'g', 6), with
    // exactly two decimals when more follow the point ("10.5", "10.33", "12").
    static QString FontSizeText(float size);

    // Called after every change of content, selection, caret phase or
    // preedit; by default the system handler repaints its widget.
    virtual void Invalidate();

protected:
    // The format the edit opens with: the font map's entry of its font
    // (added when missing) made current, the current format, the ribbon's
    // starting font name and size, and the stroke colour (invalid: none).
    void StartWithFormat(const RichCharFormat& format, const QColor& strokeColor);
    // Makes the QTextCharFormat of a format, its font from the font map
    // (added by name when missing).
    QTextCharFormat MakeCharFormat(const RichCharFormat& format) const;
    RichCharFormat ReadCharFormat(const QTextCharFormat& format) const;
    // Restarts the blink phase after a change so the caret shows at once.
    void RestartBlink();

private:
    struct Impl;
    void PaintText(QPainter* painter, const QTransform& layoutToPainter);
    // Merges a change into every character and every paragraph's own
    // format, and lays the text out again.
    void MergeBoxWide(const QTextCharFormat& change);
    void Relayout();
    void MoveCaret(int operation, bool extend);
    void MoveByPage(int direction, bool extend);
    void ClearPreedit();

    std::unique_ptr<CQD_SystemHandler> m_system;
    std::unique_ptr<CQD_FontMap> m_fontMap;
    RichEditOptions m_options;
    std::unique_ptr<QTextDocument> m_document;
    std::unique_ptr<Impl> m_impl;
    float m_areaWidth = 0.0f;
    float m_areaHeight = 0.0f;
    QColor m_strokeColor;
    QString m_ribbonFontName;
    QColor m_ribbonColor;
    float m_ribbonFontSize = 0.0f;
    QString m_preedit;
    QTimer m_blink;
    bool m_focused = false;
    bool m_caretOn = true;
    bool m_dragging = false;
};
