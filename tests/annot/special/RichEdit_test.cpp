// The rich-text engine of the in-place editors, without a window: keys,
// caret and selection, clipboard, the input method's preedit and commit,
// the pointer through the window and display matrices, the context menu,
// wrapping and overflow, the caret's blink and what a paint shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPainter>
#include <QRawFont>
#include <QTest>
#include <QTextCharFormat>
#include <QTextDocument>

#include "docview/richedit/CQD_FontMap.h"
#include "docview/richedit/CQD_RichEdit.h"
#include "docview/richedit/CQD_SystemHandler.h"

namespace {

// An engine over a 50 × 20 mm area at (10, 10) on the page, the page shown
// at 4 pixels per millimetre.
class TestEdit : public CQD_RichEdit {
public:
    TestEdit() : CQD_RichEdit(nullptr) { SetArea(50, 20); }
    QTransform GetWindowMatrix() const override { return QTransform(1, 0, 0, -1, 10, 30); }
    QTransform GetDisplayMatrix() const override { return QTransform::fromScale(4, 4); }
    void Invalidate() override { ++invalidations; }
    // The device point of an edit point.
    QPointF Device(double u, double v) const { return GetEditToDevice().map(QPointF(u, v)); }
    void Type(const QString& text) {
        for (const char32_t c : text.toUcs4()) OnQtChar(c);
    }
    int invalidations = 0;
};

class RichEditTest : public ::testing::Test {
protected:
    void TearDown() override { CQD_SystemHandler::ResetMenuRunner(); }
    TestEdit edit;
};

TEST_F(RichEditTest, TypingEnterBackspaceAndDelete) {
    edit.Type(QStringLiteral("Hello"));
    EXPECT_TRUE(edit.OnQtKeyDown(Qt::Key_Return, {}));
    edit.Type(QStringLiteral("World"));
    EXPECT_EQ(edit.GetText(), QStringLiteral("Hello\nWorld"));
    EXPECT_EQ(edit.GetParagraphCount(), 2);
    EXPECT_TRUE(edit.OnQtKeyDown(Qt::Key_Backspace, {}));
    EXPECT_EQ(edit.GetText(), QStringLiteral("Hello\nWorl"));
    EXPECT_TRUE(edit.OnQtKeyDown(Qt::Key_Home, {}));
    EXPECT_TRUE(edit.OnQtKeyDown(Qt::Key_Delete, {}));
    EXPECT_EQ(edit.GetText(), QStringLiteral("Hello\norl"));
    // Backspace at a paragraph's start joins it to the one before.
    EXPECT_TRUE(edit.OnQtKeyDown(Qt::Key_Backspace, {}));
    EXPECT_EQ(edit.GetText(), QStringLiteral("Helloorl"));
    // Printable keys are left to the character path; control characters refused.
    EXPECT_FALSE(edit.OnQtKeyDown(Qt::Key_A, {}));
    EXPECT_FALSE(edit.OnQtChar(U'\t'));
    EXPECT_FALSE(edit.OnQtChar(0x7F));
    EXPECT_TRUE(edit.OnQtChar(U'你'));
    EXPECT_TRUE(edit.OnQtChar(0x1F600));  // outside the BMP: one character
    EXPECT_EQ(edit.GetText(), QStringLiteral("Hello") + QStringLiteral("你") + QString::fromUcs4(U"\U0001F600") +
                                  QStringLiteral("orl"));
    EXPECT_GT(edit.invalidations, 0);
}

TEST_F(RichEditTest, NavigationAndShiftSelection) {
    edit.Type(QStringLiteral("abc def"));
    edit.OnQtKeyDown(Qt::Key_Return, {});
    edit.Type(QStringLiteral("ghi"));
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int caret;
        int anchor;
    };
    // Positions: "abc def" 0..7, separator, "ghi" 8..11.
    const Case cases[] = {
        {Qt::Key_Home, {}, 8, 8},
        {Qt::Key_Up, {}, 0, 0},
        {Qt::Key_End, Qt::ShiftModifier, 7, 0},
        {Qt::Key_Left, Qt::ShiftModifier, 6, 0},
        {Qt::Key_Right, {}, 6, 6},  // a selection collapses to its right side
        {Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier, 4, 6},
        {Qt::Key_Left, {}, 4, 4},   // ...and to its left side
        {Qt::Key_Down, Qt::ShiftModifier, 11, 4},
        {Qt::Key_End, Qt::ControlModifier, 12, 12},
        {Qt::Key_Home, Qt::ControlModifier, 0, 0},
        {Qt::Key_PageDown, Qt::ShiftModifier, 11, 0},
        {Qt::Key_PageUp, {}, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(edit.OnQtKeyDown(c.key, c.mods)) << c.key;
        EXPECT_EQ(edit.GetCaret(), std::min(c.caret, edit.GetLength() - 1)) << c.key;
        EXPECT_EQ(edit.GetAnchor(), std::min(c.anchor, edit.GetLength() - 1)) << c.key;
    }
    edit.SetSelection(1, 6);
    EXPECT_EQ(edit.GetSelectedText(), QStringLiteral("bc de"));
    edit.Type(QStringLiteral("X"));
    EXPECT_EQ(edit.GetText(), QStringLiteral("aXf\nghi"));
}

TEST_F(RichEditTest, ControlKeysAndPlainTextClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    edit.Type(QStringLiteral("one"));
    edit.OnQtKeyDown(Qt::Key_Enter, {});
    edit.Type(QStringLiteral("two"));
    EXPECT_TRUE(edit.OnQtKeyDown(Qt::Key_A, Qt::ControlModifier));
    EXPECT_EQ(edit.GetSelectedText(), QStringLiteral("one\ntwo"));
    EXPECT_TRUE(edit.OnQtKeyDown(Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(clipboard->text(), QStringLiteral("one\ntwo"));
    EXPECT_TRUE(edit.OnQtKeyDown(Qt::Key_End, Qt::ControlModifier));
    EXPECT_TRUE(edit.OnQtKeyDown(Qt::Key_V, Qt::ControlModifier));
    EXPECT_EQ(edit.GetText(), QStringLiteral("one\ntwoone\ntwo"));
    EXPECT_EQ(edit.GetParagraphCount(), 3);
    // Ctrl+Z and Ctrl+Y are taken and change nothing: no undo history.
    EXPECT_TRUE(edit.OnQtKeyDown(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_TRUE(edit.OnQtKeyDown(Qt::Key_Y, Qt::ControlModifier));
    EXPECT_EQ(edit.GetText(), QStringLiteral("one\ntwoone\ntwo"));
    EXPECT_FALSE(edit.GetDocument()->isUndoRedoEnabled());
    // With Alt or Shift as well, the letters are no commands: nothing is
    // selected, nothing pasted.
    EXPECT_FALSE(edit.OnQtKeyDown(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_FALSE(edit.OnQtKeyDown(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(edit.HasSelection());
    EXPECT_FALSE(edit.OnQtKeyDown(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(edit.GetText(), QStringLiteral("one\ntwoone\ntwo"));
    edit.SetSelection(0, 3);
    EXPECT_TRUE(edit.OnQtKeyDown(Qt::Key_X, Qt::ControlModifier));
    EXPECT_EQ(clipboard->text(), QStringLiteral("one"));
    EXPECT_EQ(edit.GetText(), QStringLiteral("\ntwoone\ntwo"));
    // Pasted line ends of any form become paragraphs; the clipboard stays plain.
    clipboard->setText(QStringLiteral("a\r\nb\rc"));
    edit.SetCaret(0);
    edit.Paste();
    EXPECT_EQ(edit.GetText(), QStringLiteral("a\nb\nc\ntwoone\ntwo"));
    EXPECT_TRUE(edit.OnQtKeyDown(Qt::Key_A, Qt::ControlModifier));
    EXPECT_TRUE(edit.OnQtKeyDown(Qt::Key_Delete, {}));
    EXPECT_TRUE(edit.IsEmpty());
}

TEST_F(RichEditTest, PreeditShowsAtTheCaretAndOnlyTheCommitIsStored) {
    edit.Type(QStringLiteral("ab"));
    const QRectF before = edit.GetCaretRect();
    QInputMethodEvent preedit(QStringLiteral("ni"), {});
    EXPECT_TRUE(edit.OnInputMethod(preedit));
    EXPECT_EQ(edit.GetText(), QStringLiteral("ab"));
    EXPECT_EQ(edit.GetPreedit(), QStringLiteral("ni"));
    // The caret sits after the preedit, which takes room on the line.
    EXPECT_GT(edit.GetCaretRect().left(), before.left() + 0.5);
    // The preedit's cursor attribute places the caret inside it.
    QInputMethodEvent inside(QStringLiteral("ni"), {{QInputMethodEvent::Cursor, 0, 1, {}}});
    edit.OnInputMethod(inside);
    EXPECT_NEAR(edit.GetCaretRect().left(), before.left(), 1e-3);

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你好"));
    EXPECT_TRUE(edit.OnInputMethod(commit));
    EXPECT_EQ(edit.GetText(), QStringLiteral("ab你好"));
    EXPECT_TRUE(edit.GetPreedit().isEmpty());
    EXPECT_EQ(edit.GetCaret(), 4);
    // A commit replacing the character before the caret.
    QInputMethodEvent replace;
    replace.setCommitString(QStringLiteral("们"), -1, 1);
    edit.OnInputMethod(replace);
    EXPECT_EQ(edit.GetText(), QStringLiteral("ab你们"));
    // A commit replaces the selection.
    edit.SetSelection(0, 2);
    QInputMethodEvent over;
    over.setCommitString(QStringLiteral("中"));
    edit.OnInputMethod(over);
    EXPECT_EQ(edit.GetText(), QStringLiteral("中你们"));
    // Losing the focus drops a preedit.
    edit.OnInputMethod(preedit);
    edit.KillFocus();
    EXPECT_TRUE(edit.GetPreedit().isEmpty());
    EXPECT_EQ(edit.GetText(), QStringLiteral("中你们"));
}

TEST_F(RichEditTest, InputMethodQueriesAnswerInDevicePixels) {
    edit.Type(QStringLiteral("abc"));
    edit.OnQtKeyDown(Qt::Key_Return, {});
    edit.Type(QStringLiteral("de"));
    const QRectF caret = edit.InputMethodQuery(Qt::ImCursorRectangle).toRectF();
    // The area on the device: x 40..240, y 40..120.
    const QRectF area = QRectF(edit.Device(0, 20), edit.Device(50, 0)).normalized();
    EXPECT_TRUE(area.adjusted(-1, -1, 1, 1).contains(caret)) << caret.x() << " " << caret.y();
    EXPECT_GT(caret.height(), 5 * 4 * 0.8);  // about a 5 mm line at 4 px/mm
    EXPECT_GT(caret.top(), area.top() + 5 * 4 * 0.8);  // on the second line
    EXPECT_TRUE(edit.InputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_EQ(edit.InputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
    EXPECT_EQ(edit.InputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("de"));
    edit.SetSelection(0, 2);
    EXPECT_EQ(edit.InputMethodQuery(Qt::ImCurrentSelection).toString(), QStringLiteral("ab"));
    EXPECT_FALSE(edit.InputMethodQuery(Qt::ImPlatformData).isValid());
}

TEST_F(RichEditTest, PointerPlacesDragsSelectsWordsAndMapsThroughTheMatrices) {
    // DevicePointToEdit inverts window and display matrices.
    const QPointF device = edit.Device(12.5, 7.25);
    const QPointF back = edit.DevicePointToEdit(static_cast<float>(device.x()), static_cast<float>(device.y()));
    EXPECT_NEAR(back.x(), 12.5, 1e-4);
    EXPECT_NEAR(back.y(), 7.25, 1e-4);

    edit.Type(QStringLiteral("alpha beta gamma"));
    const float top = 20 - 2.5f;  // the first line's middle
    // A press far right of the text puts the caret at the end of the line.
    EXPECT_TRUE(edit.OnLButtonDown(edit.Device(49, top)));
    EXPECT_EQ(edit.GetCaret(), 16);
    EXPECT_TRUE(edit.OnLButtonUp(edit.Device(49, top)));
    // A press at the left edge, a drag to the right edge selects all.
    edit.OnLButtonDown(edit.Device(0.05, top));
    EXPECT_EQ(edit.GetCaret(), 0);
    EXPECT_TRUE(edit.OnMouseMove(edit.Device(49, top)));
    edit.OnLButtonUp(edit.Device(49, top));
    EXPECT_EQ(edit.GetSelectedText(), QStringLiteral("alpha beta gamma"));
    // Without a held button a move selects nothing more.
    edit.SetCaret(0);
    edit.OnMouseMove(edit.Device(49, top));
    EXPECT_FALSE(edit.HasSelection());
    // A double click selects the word under the point (inside "beta").
    edit.SetCaret(8);
    const QPointF word = edit.Device(edit.GetCaretRect().left(), top);
    EXPECT_TRUE(edit.OnLButtonDblClk(word));
    EXPECT_EQ(edit.GetSelectedText(), QStringLiteral("beta"));
    // Shift extends from the anchor.
    edit.SetCaret(0);
    edit.OnLButtonDown(word, Qt::ShiftModifier);
    EXPECT_EQ(edit.GetAnchor(), 0);
    EXPECT_EQ(edit.GetCaret(), 8);
    edit.OnLButtonUp(word);
    // Outside the area nothing happens.
    edit.SetCaret(3);
    EXPECT_FALSE(edit.OnLButtonDown(edit.Device(60, top)));
    EXPECT_FALSE(edit.IsDragging());
    EXPECT_EQ(edit.GetCaret(), 3);
}

TEST_F(RichEditTest, ContextMenuEntriesAndCommands) {
    for (int i = 0; i < 8; ++i) {
        const char* want[] = {"", "", "剪切(&T)", "复制(&C)", "粘贴(&P)", "删除(&D)", "全选(&S)", ""};
        EXPECT_EQ(edit.LoadPopupMenuString(i), QString::fromUtf8(want[i])) << i;
    }
    edit.Type(QStringLiteral("menu text"));
    QStringList texts;
    QList<bool> enabled;
    int choose = 4;  // "全选(&S)"
    CQD_SystemHandler::SetMenuRunner([&](QMenu& menu, const QPoint&) {
        texts.clear();
        enabled.clear();
        for (QAction* action : menu.actions()) {
            texts << action->text();
            enabled << action->isEnabled();
        }
        return choose;
    });
    const QPointF inside = edit.Device(25, 10);
    EXPECT_TRUE(edit.OnRButtonDown(inside));
    EXPECT_TRUE(edit.OnRButtonUp(inside));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("剪切(&T)"), QStringLiteral("复制(&C)"), QStringLiteral("粘贴(&P)"),
                                  QStringLiteral("删除(&D)"), QStringLiteral("全选(&S)")}));
    EXPECT_FALSE(enabled[0]);  // nothing selected: no cut, copy or delete
    EXPECT_FALSE(enabled[1]);
    EXPECT_FALSE(enabled[3]);
    EXPECT_TRUE(enabled[4]);
    EXPECT_EQ(edit.GetSelectedText(), QStringLiteral("menu text"));
    choose = 3;  // "删除(&D)" with the selection
    edit.OnRButtonUp(inside);
    EXPECT_TRUE(enabled[3]);
    EXPECT_TRUE(edit.IsEmpty());
    // Outside the area the menu does not open.
    texts.clear();
    EXPECT_FALSE(edit.OnRButtonUp(edit.Device(60, 10)));
    EXPECT_TRUE(texts.isEmpty());
}

TEST_F(RichEditTest, LinesWrapAtTheAreaWidthAndMayOverflowTheBottom) {
    QString text;
    for (int i = 0; i < 60; ++i) text += QStringLiteral("word ");
    edit.InsertText(text);
    const std::vector<RichLaidOutChar> chars = edit.GetLaidOutChars();
    ASSERT_EQ(chars.size(), static_cast<size_t>(text.size()));
    EXPECT_EQ(edit.GetParagraphCount(), 1);
    EXPECT_GT(chars.back().line, 3);
    for (const RichLaidOutChar& c : chars) {
        EXPECT_GE(c.x, -0.5f);
        // Only a trailing blank may hang past the edge.
        if (c.character != U' ') {
            EXPECT_LE(c.x + c.advance, 50 * CQD_RichEdit::kUnitsPerMm + 0.5f);
        }
    }
    // Lines start at the top; the text runs past the area's 20 mm.
    EXPECT_LT(chars.front().baseline, 5 * CQD_RichEdit::kUnitsPerMm);
    EXPECT_GT(edit.GetContentHeight(), 20.0f);
    // Consecutive characters of a line advance by what cursorToX says.
    EXPECT_NEAR(chars[1].x - chars[0].x, chars[0].advance, 1e-3);
    // A narrower area wraps into more lines.
    const int lines = chars.back().line;
    edit.SetArea(25, 20);
    EXPECT_GT(edit.GetLaidOutChars().back().line, lines);
}

TEST_F(RichEditTest, BoxWideSizeAndColourAndPerCharacterFormats) {
    edit.Type(QStringLiteral("ab"));
    edit.OnQtKeyDown(Qt::Key_Return, {});
    edit.Type(QStringLiteral("cd"));
    RichCharFormat bold = edit.GetCharFormat(0);
    bold.bold = true;
    edit.SetCharFormat(1, 2, bold);
    EXPECT_FALSE(edit.GetCharFormat(0).bold);
    EXPECT_TRUE(edit.GetCharFormat(1).bold);
    EXPECT_FALSE(edit.GetCharFormat(0).SameRun(edit.GetCharFormat(1)));
    edit.SetFontSize(8);
    edit.SetTextColor(QColor(200, 0, 0));
    ASSERT_EQ(edit.GetLaidOutChars().size(), 4u);
    for (const RichLaidOutChar& c : edit.GetLaidOutChars()) {
        EXPECT_FLOAT_EQ(c.format.size, 8.0f);
        EXPECT_EQ(c.format.color, QColor(200, 0, 0));
        // The face is sized in layout units: an 8 mm em is about 800 units.
        EXPECT_GT(c.ascent + c.descent, 600.0f);
        EXPECT_LT(c.ascent + c.descent, 1300.0f);
    }
    EXPECT_TRUE(edit.GetCharFormat(1).bold);
    // Typed text takes the format before the caret.
    edit.SetCaret(2);
    edit.Type(QStringLiteral("x"));
    EXPECT_TRUE(edit.GetCharFormat(2).bold);
    EXPECT_FLOAT_EQ(edit.GetCharFormat(2).size, 8.0f);
    // A font name the font map cannot match changes nothing.
    edit.SelectAll();
    EXPECT_EQ(edit.SetFontNameOnSelection(QStringLiteral("No Such Face Kelvane")), 0);
    EXPECT_EQ(edit.GetCharFormat(0).fontName, QStringLiteral("宋体"));
    // Nothing selected: nothing changes.
    edit.SetCaret(0);
    EXPECT_EQ(edit.SetFontNameOnSelection(QStringLiteral("楷体")), 0);
    EXPECT_EQ(edit.GetCharFormat(0).fontName, QStringLiteral("宋体"));
}

// A box-wide size or colour change alone, on one paragraph or two: every
// character is still laid out (the first paragraph's lines were once left
// cleared, and its text written back as nothing), and the caret follows
// the new size.
TEST_F(RichEditTest, ABoxWideChangeLeavesEveryCharacterLaidOut) {
    struct Case {
        const char* name;
        QString text;
        bool size;
    };
    const Case cases[] = {
        {"size, one paragraph", QStringLiteral("Hi"), true},
        {"size, two paragraphs", QStringLiteral("ab\ncd"), true},
        {"colour, one paragraph", QStringLiteral("Hi"), false},
        {"colour, two paragraphs", QStringLiteral("ab\ncd"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEdit box;
        box.InsertText(c.text);
        const size_t count = static_cast<size_t>(QString(c.text).remove(QLatin1Char('\n')).size());
        const std::vector<RichLaidOutChar> before = box.GetLaidOutChars();
        ASSERT_EQ(before.size(), count);
        const float caretBefore = static_cast<float>(box.GetCaretRect().height());
        if (c.size) box.SetFontSize(16);
        else box.SetTextColor(QColor(0, 128, 0));
        const std::vector<RichLaidOutChar> after = box.GetLaidOutChars();
        ASSERT_EQ(after.size(), count);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(after[i].character, before[i].character);
            if (c.size) {
                EXPECT_FLOAT_EQ(after[i].format.size, 16.0f);
                EXPECT_GT(after[i].advance, before[i].advance * 2);
            } else {
                EXPECT_EQ(after[i].format.color, QColor(0, 128, 0));
                EXPECT_FLOAT_EQ(after[i].advance, before[i].advance);
            }
        }
        if (c.size) EXPECT_GT(box.GetCaretRect().height(), caretBefore * 2);
        else EXPECT_FLOAT_EQ(static_cast<float>(box.GetCaretRect().height()), caretBefore);
    }
}

TEST_F(RichEditTest, CaretBlinksEvery500MillisecondsWhileFocused) {
    EXPECT_FALSE(edit.IsCaretShown());
    EXPECT_FALSE(edit.IsCaretBlinking());
    edit.SetFocus();
    EXPECT_TRUE(edit.IsCaretShown());
    EXPECT_TRUE(edit.IsCaretBlinking());
    EXPECT_EQ(edit.CaretBlinkInterval(), 500);
    // The timer's steps turn the phase over.
    edit.StepCaretBlink();
    EXPECT_FALSE(edit.IsCaretShown());
    edit.StepCaretBlink();
    EXPECT_TRUE(edit.IsCaretShown());
    edit.StepCaretBlink();
    // Typing shows the caret at once.
    edit.Type(QStringLiteral("a"));
    EXPECT_TRUE(edit.IsCaretShown());
    EXPECT_TRUE(edit.IsCaretBlinking());
    edit.KillFocus();
    EXPECT_FALSE(edit.IsCaretShown());
    EXPECT_FALSE(edit.IsCaretBlinking());
}

TEST_F(RichEditTest, PaintShowsTextCaretSelectionAndTheOutline) {
    QImage image(300, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    edit.SetTextColor(QColor(0, 0, 255));
    edit.Type(QStringLiteral("WWWW"));
    edit.SetFocus();
    {
        QPainter painter(&image);
        edit.Paint(&painter, edit.GetDisplayMatrix());
    }
    // The outline: half-transparent grey on the area's edge (x 40, y 40..120).
    const QColor edge = image.pixelColor(40, 80);
    EXPECT_NEAR(edge.red(), (0xA4 + 255) / 2, 3);
    EXPECT_EQ(edge.red(), edge.green());
    // Blue glyph pixels on the first line, inside the area.
    int blue = 0;
    for (int y = 40; y < 62; ++y)
        for (int x = 41; x < 120; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 100) ++blue;
        }
    EXPECT_GT(blue, 30);
    // Nothing is drawn below the first line.
    int drawn = 0;
    for (int y = 70; y < 118; ++y)
        for (int x = 42; x < 238; ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white)) ++drawn;
    EXPECT_EQ(drawn, 0);
    // An area under a pixel draws no outline.
    QImage tiny(20, 20, QImage::Format_ARGB32_Premultiplied);
    tiny.fill(Qt::white);
    edit.Clear();
    edit.KillFocus();
    edit.SetArea(0.1f, 0.1f);
    {
        QPainter painter(&tiny);
        edit.Paint(&painter, QTransform());
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) EXPECT_EQ(tiny.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
}

// Paragraphs are drawn from kept pictures; after every kind of change the
// paint equals a fresh engine's paint of the same state.
TEST_F(RichEditTest, KeptParagraphPicturesNeverShowAStaleState) {
    auto paint = [](TestEdit& e) {
        QImage image(300, 160, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        e.Paint(&painter, e.GetDisplayMatrix());
        return image;
    };
    auto same = [&](TestEdit& kept, const char* step) {
        TestEdit fresh;
        fresh.InsertText(kept.GetText());
        for (int i = 0; i + 1 < kept.GetLength(); ++i) fresh.SetCharFormat(i, i + 1, kept.GetCharFormat(i));
        fresh.SetSelection(kept.GetAnchor(), kept.GetCaret());
        EXPECT_EQ(paint(kept), paint(fresh)) << step;
    };
    edit.InsertText(QStringLiteral("first line\nsecond line\nthird"));
    paint(edit);
    edit.SetCaret(15);
    edit.Type(QStringLiteral("XY"));
    same(edit, "typed on the second line");
    edit.SetSelection(2, 20);
    same(edit, "selected over two lines");
    edit.SetCaret(3);
    same(edit, "selection gone");
    edit.OnQtKeyDown(Qt::Key_Return, {});
    same(edit, "paragraph split");
    edit.SetTextColor(QColor(0, 0, 200));
    same(edit, "colour");
    edit.SetFontSize(3);
    same(edit, "size");
    edit.OnQtKeyDown(Qt::Key_Backspace, {});
    same(edit, "paragraphs joined");
}

}  // namespace

namespace {

// A face answers only for its own glyphs: a Latin face lacks a Chinese
// character that Qt's merged fonts would draw, and a Chinese one has it.
TEST(FontMapGlyphs, OnlyTheEntrysOwnFacesCount) {
    CQD_RichEdit probe(nullptr);
    CQD_FontMap* map = probe.GetFontMap();
    const CQD_FontMapEntry* latin = map->AddFontByName(QStringLiteral("Times New Roman"));
    const CQD_FontMapEntry* song = map->AddFontByName(QStringLiteral("宋体"));
    ASSERT_NE(latin, nullptr);
    ASSERT_NE(song, nullptr);
    const int latinIndex = map->FindFontIndex(QStringLiteral("Times New Roman"));
    const int songIndex = map->FindFontIndex(QStringLiteral("宋体"));
    // A character the Latin face's file lacks, which the Chinese face has.
    const QRawFont file(QString::fromStdString(latin->faceFile), 12);
    ASSERT_TRUE(file.isValid()) << latin->faceFile;
    char32_t lacking = 0;
    for (char32_t candidate : {U'一', U'好', U'中'})
        if (!file.supportsCharacter(static_cast<uint>(candidate))) {
            lacking = candidate;
            break;
        }
    ASSERT_NE(lacking, 0u) << latin->faceFile;
    EXPECT_FALSE(map->HasGlyph(latinIndex, lacking));
    EXPECT_TRUE(map->HasGlyph(latinIndex, U'A'));
    EXPECT_TRUE(map->HasGlyph(songIndex, lacking));
    EXPECT_FALSE(map->HasGlyph(-1, U'A'));
}

}  // namespace
