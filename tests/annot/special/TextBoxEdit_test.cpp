// The in-place editor over text boxes written by the test, on a copy of
// the generated text page at 100 %: loading the text state and the text, writing the
// text back as one text object per run of a line, quarter turns (the CTM
// rule, the window matrix, the turned boxes), the ribbon's changes and the
// font map against the renderer's faces.
#include <gtest/gtest.h>

#include <QRawFont>
#include <QTextCharFormat>

#include "annot/special/textbox/CQD_TextBox.h"
#include "annot/special/textbox/CQD_TextBoxEdit.h"
#include "app/CQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/DocHelpers.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/richedit/CQD_FontMap.h"
#include "ofd/document/CDocument.h"
#include "ofd/font/FontLookup.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/Font.h"
#include "tests/annot/graphic/DrawingWindow.h"

namespace annottest {
namespace {

// Fixed notation with four decimals in the C locale, so neither an exponent nor a decimal comma
// can get into the XML attributes.
QString Num(double v) { return QString::number(v, 'f', 4); }

// A text object's XML: Boundary, Font, Size, an optional CTM, a fill colour
// and one text code per text (optionally after a CGTransform).
QString TextObject(const XK::OfdBox& box, uint32_t font, float size, const QString& text,
                   const QString& extra = {}, const QString& ctm = {}, const QString& fill = QStringLiteral("255 0 0")) {
    // %6 stands twice, as Size and as the text code's Y, so the baseline lies one font size below
    // the top of the object's box. The last call fills %6 to %10 in a single pass: a percent sign
    // in the text is not taken for a placeholder, and the escaping keeps markup characters out of
    // the XML.
    return QStringLiteral("<ofd:TextObject Boundary=\"%1 %2 %3 %4\" Font=\"%5\" Size=\"%6\"%7>"
                          "<ofd:FillColor Value=\"%8\"/>%9<ofd:TextCode X=\"0\" Y=\"%6\">%10</ofd:TextCode>"
                          "</ofd:TextObject>")
        .arg(Num(box.x), Num(box.y), Num(box.width), Num(box.height))
        .arg(font)
        .arg(Num(size), ctm.isEmpty() ? QString() : QStringLiteral(" CTM=\"%1\"").arg(ctm), fill, extra,
             text.toHtmlEscaped());
}

// Walks the appearance in its stored order and keeps the text objects, so the frame's path is
// skipped and index i is the i-th run written. The pointers are into the annotation's own
// appearance, which is why the tests call this again after a WriteBack. An annotation without an
// appearance gives an empty list.
std::vector<XK::CTextObject*> TextObjects(IQD_Annot* annot) {
    std::vector<XK::CTextObject*> out;
    XK::CPageBlockObject* appearance = annot->GetAppearance();
    for (int i = 0; appearance && i < appearance->GetObjectCount(); ++i) {
        XK::CGraphicObject* object = appearance->GetObject(i);
        if (object->GetObjectKind() == XK::kObjectText) out.push_back(static_cast<XK::CTextObject*>(object));
    }
    return out;
}

// Joins the texts of all groups; a group without a text code adds nothing. A placeholder without
// groups therefore reads as the empty string.
QString TextOf(XK::CTextObject* object) {
    QString out;
    for (int g = 0; g < object->GetTextCodeGroupCount(); ++g)
        if (XK::CTextCode* code = object->GetTextCodeGroup(g)->GetTextCode())
            out += QString::fromStdWString(code->GetText());
    return out;
}

// Looks at the first group's code only. -1 means there is no text code at all, which stays
// distinct from 0, a code that has no deltas.
int DeltaXCount(XK::CTextObject* object) {
    XK::CTextCode* code = object->GetTextCodeGroupCount() ? object->GetTextCodeGroup(0)->GetTextCode() : nullptr;
    return code ? code->GetDeltaXCount() : -1;
}

// Text boxes are built from XML, opened in an editor, written back and then read through the
// document's own objects. Positions within a box are relative to the annotation's Boundary, not to
// the page.
class TextBoxEditTest : public DrawingWindow {
protected:
    XK::CResources* Resources() { return Document()->GetSdkDocument()->GetResources(); }
    uint32_t FontId(const QString& name) { return GetFontResourceId(Resources(), name); }
    // Resolves the object's font id through the document's resources. The type test has to come
    // before the cast, as an id can name a resource of another kind; then, as for an unknown id,
    // the name is empty and a comparison fails instead of crashing.
    QString FontNameOf(XK::CTextObject* object) {
        auto resource = Resources()->GetResourceByID(object->GetFontID());
        if (!resource || resource->GetType() != XK::kResourceFont) return {};
        return QString::fromStdWString(static_cast<XK::CFont*>(resource.get())->GetFontName());
    }
    // A text box around the frame r (the Boundary 3 mm larger on every
    // side) with the given text objects after the frame.
    IQD_Annot* AddTextBox(const XK::CFX_RectF& r, const QString& texts) {
        // Three millimetres on each side: the frame {40, 40, 60, 30} gets the Boundary 37 37 66
        // 36, and its path runs from (3, 3) to (63, 33) inside that. A text object at (3, 3) thus
        // starts in the frame's top left corner.
        const double w = r.width + 6, h = r.height + 6;
        // All seven values go in with one arg call, so percent signs inside the inserted text
        // objects are left alone.
        const QString xml = AnnotElement(
            QStringLiteral("Type=\"Path\" Subtype=\"TextBox\" Creator=\"t\" LastModDate=\"2024-01-01T00:00:00\""),
            QStringLiteral("<ofd:Appearance Boundary=\"%1 %2 %3 %4\"><ofd:PathObject Boundary=\"0 0 %3 %4\" "
                           "LineWidth=\"0.3\"><ofd:StrokeColor Value=\"0 0 255\"/>"
                           "<ofd:AbbreviatedData>M 3 3 L %5 3 L %5 %6 L 3 %6 C</ofd:AbbreviatedData>"
                           "</ofd:PathObject>%7</ofd:Appearance>")
                .arg(Num(r.left - 3), Num(r.top - 3), Num(w), Num(h), Num(r.width + 3), Num(r.height + 3), texts));
        return AddAnnotXml(0, xml);
    }
    // A box of three lines of 宋体 at size 4.
    IQD_Annot* ThreeLines() {
        // The lines start 6 mm apart at size 4. With one break between paragraphs the characters
        // are numbered 0 to 2, 4 to 9 and 11 to 20; the selections in the tests below count on
        // this.
        const uint32_t font = FontId(QStringLiteral("宋体"));
        return AddTextBox({40, 40, 60, 30}, TextObject({3, 3, 20, 5}, font, 4, QStringLiteral("甲乙丙"), {}) +
                                                TextObject({3, 9, 20, 5}, font, 4, QStringLiteral("Second")) +
                                                TextObject({3, 15, 20, 5}, font, 4, QStringLiteral("third line")));
    }
    // The constructor loads the annotation as it stands now, so a second call after WriteBack
    // shows what reopening the box would give.
    std::unique_ptr<CQD_TextBoxEdit> Edit(IQD_Annot* annot) {
        return std::make_unique<CQD_TextBoxEdit>(m_app.get(), PageView(0), annot);
    }
};

TEST_F(TextBoxEditTest, LoadingGivesOneParagraphPerTextObjectAndTheState) {
    IQD_Annot* box = ThreeLines();
    ASSERT_NE(box, nullptr);
    auto edit = Edit(box);
    EXPECT_FALSE(edit->IsEmptyText());
    // Each text object becomes a paragraph of its own, and GetText joins the paragraphs with a
    // line feed.
    EXPECT_EQ(edit->GetParagraphCount(), 3);
    EXPECT_EQ(edit->GetText(), QStringLiteral("甲乙丙\nSecond\nthird line"));
    const TextBoxTextState& state = edit->GetTextState();
    EXPECT_EQ(state.fontName, QStringLiteral("宋体"));
    EXPECT_FLOAT_EQ(state.fontSize, 4.0f);
    EXPECT_TRUE(state.hasFillColor);
    EXPECT_EQ(state.fillColor, 0xFF0000u);
    // TextObject writes a fill colour and no stroke colour, so the state must report the stroke as
    // absent rather than as some default colour.
    EXPECT_FALSE(state.hasStrokeColor);
    EXPECT_EQ(edit->GetCurrentFontName(), QStringLiteral("宋体"));
    EXPECT_EQ(edit->GetCurrentTextColor(), QColor(255, 0, 0));
    // The edit area is the frame; the caret at the end of the text.
    const XK::CFX_RectF rect = edit->GetEditRect();
    EXPECT_NEAR(rect.left, 40, 0.2);
    EXPECT_NEAR(rect.width, 60, 0.4);
    EXPECT_NEAR(edit->GetAreaHeight(), 30, 0.4);
    // GetLength counts one position more than the last place the caret can take, hence the minus
    // one.
    EXPECT_EQ(edit->GetCaret(), edit->GetLength() - 1);
    EXPECT_EQ(edit->GetRotationQuarter(), 0);
}

TEST_F(TextBoxEditTest, ThreeLinesWriteThreeObjectsWithOneDeltaXFewerThanCharacters) {
    IQD_Annot* box = ThreeLines();
    auto edit = Edit(box);
    // The result is the number of text objects that carry text: here three lines with one format
    // each.
    EXPECT_EQ(edit->WriteBack(), 3);
    const std::vector<XK::CTextObject*> objects = TextObjects(box);
    ASSERT_EQ(objects.size(), 3u);
    const QString want[] = {QStringLiteral("甲乙丙"), QStringLiteral("Second"), QStringLiteral("third line")};
    const XK::CFX_RectF bounds = box->GetBoundary();
    // Lower than the top of any object inside the box, so the first pass of the loop meets the
    // order check too.
    float lastY = -1;
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(TextOf(objects[i]), want[i]);
        // A delta is the step from one character to the next, so n characters have n - 1 of them:
        // 2, 5 and 9 for the three lines.
        EXPECT_EQ(DeltaXCount(objects[i]), want[i].size() - 1);
        EXPECT_EQ(FontNameOf(objects[i]), QStringLiteral("宋体"));
        EXPECT_FLOAT_EQ(objects[i]->GetSize(), 4.0f);
        EXPECT_TRUE(objects[i]->IsVisible());
        // The mask keeps the three colour bytes and drops whatever the value holds above them.
        EXPECT_EQ(objects[i]->GetFillColor(false)->GetRGB(true) & 0xFFFFFF, 0xFF0000u);
        // Boundaries relative to the annotation's origin: inside it, from
        // the frame's left edge, line under line.
        const XK::OfdBox b = objects[i]->GetBoundary();
        // 3 is the margin AddTextBox leaves between the Boundary and the frame, not a page
        // coordinate; the frame itself starts at 40 on the page.
        EXPECT_NEAR(b.x, 3, 0.2) << i;
        EXPECT_GT(b.y, lastY);
        lastY = b.y;
        EXPECT_GT(b.width, 1);
        EXPECT_LT(b.x + b.width, bounds.width);
        EXPECT_NEAR(b.height, 4, 1.5);
        EXPECT_LT(b.y + b.height, bounds.height);
        // The baseline sits at the box's ascent.
        float x = 0, y = 0;
        // The text code's position is relative to the object's own box: x starts at its left edge,
        // and y is the baseline, which must fall between top and bottom.
        objects[i]->GetTextCodeGroup(0)->GetTextCode()->GetPosition(x, y);
        EXPECT_FLOAT_EQ(x, 0);
        EXPECT_GT(y, 0);
        EXPECT_LT(y, b.height);
    }
    // Advances are consecutive differences: they add up to less than the box.
    XK::CTextCode* code = objects[1]->GetTextCodeGroup(0)->GetTextCode();
    float sum = 0;
    // Five deltas for the six letters of "Second". The advance of the last letter is not among
    // them, which leaves the sum short of the box's width.
    for (int i = 0; i < code->GetDeltaXCount(); ++i) {
        EXPECT_GT(code->GetDeltaX(i), 0);
        sum += code->GetDeltaX(i);
    }
    EXPECT_LT(sum, objects[1]->GetBoundary().width);
    // Reopening gives one paragraph per object.
    auto again = Edit(box);
    EXPECT_EQ(again->GetText(), QStringLiteral("甲乙丙\nSecond\nthird line"));
}

TEST_F(TextBoxEditTest, AWrappedParagraphComesBackAsTwo) {
    const uint32_t font = FontId(QStringLiteral("宋体"));
    // The frame is 22 mm wide and the eight characters need about 32 mm, so the paragraph has to
    // wrap although it holds no break.
    IQD_Annot* box = AddTextBox({40, 40, 22, 30}, TextObject({3, 3, 20, 5}, font, 4, QStringLiteral("一二三四五六七八")));
    auto edit = Edit(box);
    EXPECT_EQ(edit->GetParagraphCount(), 1);
    EXPECT_EQ(edit->GetLaidOutChars().back().line, 1);  // eight 4 mm characters in 22 mm: two lines
    EXPECT_EQ(edit->WriteBack(), 2);
    const auto objects = TextObjects(box);
    ASSERT_EQ(objects.size(), 2u);
    // Only the joined text is compared, so the test does not depend on the character at which the
    // line wraps.
    EXPECT_EQ(TextOf(objects[0]) + TextOf(objects[1]), QStringLiteral("一二三四五六七八"));
    // Size 4 text puts the second line more than 3 mm below the first; two runs on the same line
    // would share their top.
    EXPECT_GT(objects[1]->GetBoundary().y, objects[0]->GetBoundary().y + 3);
    auto again = Edit(box);
    // The wrap is not kept as such: each line was written as an object, and each object loads as a
    // paragraph, so a soft wrap turns into a real break after one round trip.
    EXPECT_EQ(again->GetParagraphCount(), 2);
    EXPECT_EQ(again->GetText(), TextOf(objects[0]) + QStringLiteral("\n") + TextOf(objects[1]));
}

TEST_F(TextBoxEditTest, ABoldMiddleWordGivesThreeObjectsOnItsLine) {
    const uint32_t font = FontId(QStringLiteral("宋体"));
    IQD_Annot* box = AddTextBox({40, 40, 60, 30}, TextObject({3, 3, 50, 5}, font, 4, QStringLiteral("aaa bbb ccc")));
    auto edit = Edit(box);
    // Starting from the format already at character 4 and changing one flag leaves font, size and
    // colour as they were, so weight alone splits the line.
    RichCharFormat bold = edit->GetCharFormat(4);
    bold.bold = true;
    // The end is exclusive: characters 4, 5 and 6 are "bbb", and the spaces at 3 and 7 stay with
    // their neighbours.
    edit->SetCharFormat(4, 7, bold);
    EXPECT_EQ(edit->WriteBack(), 3);
    const auto objects = TextObjects(box);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(TextOf(objects[0]), QStringLiteral("aaa "));
    EXPECT_EQ(TextOf(objects[1]), QStringLiteral("bbb"));
    EXPECT_EQ(TextOf(objects[2]), QStringLiteral(" ccc"));
    EXPECT_EQ(objects[1]->GetWeight(), 700);
    EXPECT_NE(objects[0]->GetWeight(), 700);
    // One line: one top; the runs follow each other.
    EXPECT_FLOAT_EQ(objects[0]->GetBoundary().y, objects[1]->GetBoundary().y);
    // A run starts where the box of the run before it ends, so the x values continue along the
    // line instead of starting again at the frame's edge.
    EXPECT_NEAR(objects[1]->GetBoundary().x, objects[0]->GetBoundary().x + objects[0]->GetBoundary().width, 0.05);
    EXPECT_EQ(DeltaXCount(objects[1]), 2);
    // The three runs come back as three lines.
    EXPECT_EQ(Edit(box)->GetParagraphCount(), 3);
}

TEST_F(TextBoxEditTest, AnEmptyBoxWritesExactlyOnePlaceholder) {
    const uint32_t font = FontId(QStringLiteral("楷体"));
    // The object is given 楷体 at size 7 and a red fill, values that differ from the defaults, so
    // the checks below can tell a placeholder made from the defaults from one that keeps the
    // loaded state.
    IQD_Annot* box = AddTextBox({40, 40, 60, 30}, TextObject({3, 3, 20, 5}, font, 7, QString()));
    auto edit = Edit(box);
    EXPECT_TRUE(edit->IsEmptyText());
    EXPECT_TRUE(edit->IsEmpty());
    // Typing and deleting leaves it empty.
    edit->OnQtChar(U'x');
    edit->OnQtKeyDown(Qt::Key_Backspace, {});
    // 0 counts written runs. The placeholder is not counted, although one text object does stand
    // in the appearance afterwards.
    EXPECT_EQ(edit->WriteBack(), 0);
    const auto objects = TextObjects(box);
    ASSERT_EQ(objects.size(), 1u);
    // The placeholder holds no text code group at all, not a group with an empty text.
    EXPECT_EQ(objects[0]->GetTextCodeGroupCount(), 0);
    EXPECT_EQ(FontNameOf(objects[0]), QStringLiteral("宋体"));
    EXPECT_FLOAT_EQ(objects[0]->GetSize(), 5.0f);
    EXPECT_EQ(objects[0]->GetFillColor(false)->GetRGB(true) & 0xFFFFFF, 0u);
    const XK::OfdBox b = objects[0]->GetBoundary();
    // The placeholder is set in from the annotation's corner by half the line width in both
    // directions, while its width is that of the whole Boundary.
    const float half = box->GetLineWidth() / 2;
    EXPECT_FLOAT_EQ(b.x, half);
    EXPECT_FLOAT_EQ(b.y, half);
    EXPECT_FLOAT_EQ(b.width, box->GetBoundary().width);
    // A box without any text object starts from the default state.
    IQD_Annot* bare = AddTextBox({40, 100, 60, 30}, QString());
    auto fresh = Edit(bare);
    EXPECT_TRUE(fresh->IsEmptyText());
    EXPECT_EQ(fresh->GetTextState().fontName, QStringLiteral("宋体"));
    EXPECT_FLOAT_EQ(fresh->GetFontSize(), 5.0f);
    EXPECT_EQ(fresh->WriteBack(), 0);
    EXPECT_EQ(TextObjects(bare).size(), 1u);
}

TEST_F(TextBoxEditTest, TheSizeFollowsTheCtmScaleMirroredOrNot) {
    const uint32_t font = FontId(QStringLiteral("宋体"));
    struct Case {
        const char* ctm;
        float size;
    };
    // A mirrored scale (a < 0) gives the same size, never a negative one.
    const Case cases[] = {{"2 0 0 2 0 0", 8}, {"-2 0 0 2 0 0", 8}, {"1 0 0 1 0 0", 4}, {"2 0 0 1 0 0", 4}};
    // Each Boundary is 26 mm high, the 20 mm frame plus its margins, so steps of 30 mm keep the
    // four boxes apart on the page.
    float y = 20;
    for (const Case& c : cases) {
        IQD_Annot* box = AddTextBox({40, y, 60, 20}, TextObject({3, 3, 20, 5}, font, 4, QStringLiteral("ab"), {},
                                                               QString::fromLatin1(c.ctm)));
        y += 30;
        auto edit = Edit(box);
        EXPECT_FLOAT_EQ(edit->GetTextState().fontSize, c.size) << c.ctm;
        EXPECT_FLOAT_EQ(edit->GetFontSize(), c.size) << c.ctm;
    }
    // The size as the ribbon shows it.
    EXPECT_EQ(CQD_TextBoxEdit::FontSizeText(10.5f), QStringLiteral("10.5"));
    // At most two decimals are shown and trailing zeros are dropped: 10.333 becomes 10.33, and
    // 12.0 becomes 12 without a point.
    EXPECT_EQ(CQD_TextBoxEdit::FontSizeText(10.333f), QStringLiteral("10.33"));
    EXPECT_EQ(CQD_TextBoxEdit::FontSizeText(12.0f), QStringLiteral("12"));
    EXPECT_EQ(CQD_TextBoxEdit::FontSizeText(5.0f), QStringLiteral("5"));
}

TEST_F(TextBoxEditTest, RotationQuarterFromTheCtm) {
    struct Case {
        XK::OfdMatrix ctm;
        int quarter;
    };
    // Offsets and an even scale do not count, and the small 0.001 is tolerated, so {0, -2, 2,
    // 0.001} is still quarter 1. Whatever is not a plain quarter turn falls back to 0: a mirror, a
    // skew, 45 degrees, and {0, -1, -1, 0}, whose determinant is -1.
    const Case cases[] = {
        {{1, 0, 0, 1, 0, 0}, 0},      {{1, 0, 0, 1, 5, 7}, 0},   {{0, -1, 1, 0, 0, 0}, 1},
        {{-1, 0, 0, -1, 0, 0}, 2},    {{0, 1, -1, 0, 3, 3}, 3},  {{0, -2, 2, 0.001f, 0, 0}, 1},
        {{-1, 0, 0, 1, 0, 0}, 0},     // mirrored
        {{1, 0.5f, 0, 1, 0, 0}, 0},   // skewed
        {{0.7f, -0.7f, 0.7f, 0.7f, 0, 0}, 0},
        {{0, -1, -1, 0, 0, 0}, 0},    // a turn with a mirror
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQD_TextBoxEdit::RotationQuarterOfCtm(c.ctm), c.quarter)
            << c.ctm.a << " " << c.ctm.b << " " << c.ctm.c << " " << c.ctm.d;
}

TEST_F(TextBoxEditTest, WindowMatrixMapsTheWidgetCornersOntoTheBox) {
    // Width and height differ, so a matrix that exchanges them for the wrong quarters cannot pass.
    const XK::CFX_RectF r{10, 20, 30, 40};
    const double x = r.left, y = r.top, w = r.width, h = r.height;
    for (int q = 0; q < 4; ++q) {
        const QTransform m = CQD_TextBoxEdit::WindowMatrixFor(r, q);
        for (const QPointF uv : {QPointF(0, 0), QPointF(w, 0), QPointF(0, h), QPointF(w, h), QPointF(3, 7)}) {
            const double u = uv.x(), v = uv.y();
            // One row per quarter; r gives the widget's own width and height, so for odd quarters
            // the x side uses h and the y side w. The widget point (3, 7) goes to (13, 53), (43,
            // 47), (37, 27) and (17, 23) for quarters 0 to 3. Quarter 0 still turns v over, since
            // v runs upwards from the lower edge there.
            const QPointF want[4] = {{x + u, y + h - v}, {x + h - v, y + w - u}, {x + w - u, y + v}, {x + v, y + u}};
            const QPointF got = m.map(uv);
            EXPECT_NEAR(got.x(), want[q].x(), 1e-4) << q << " " << u << "," << v;
            EXPECT_NEAR(got.y(), want[q].y(), 1e-4) << q << " " << u << "," << v;
        }
    }
}

TEST_F(TextBoxEditTest, TurnedBoxTable) {
    // Four different numbers, so an exchange of two fields shows in the result.
    const XK::OfdBox o{1, 2, 3, 4};
    const float bw = 50, bh = 60;
    struct Case {
        int q;
        XK::OfdBox want;
    };
    // bw and bh are the size of the box after the turn. For quarter 1 the gap of 1 on the left
    // becomes the gap at the bottom, 60 - 1 - 3 = 56, and the top gap of 2 becomes the left one.
    // For quarter 3 the top gap moves to the right, 50 - 4 - 2 = 44, and the left gap to the top.
    // Odd quarters exchange width and height.
    const Case cases[] = {{0, {1, 2, 3, 4}},
                          {1, {2, bh - 1 - 3, 4, 3}},
                          {2, {bw - 3 - 1, bh - 2 - 4, 3, 4}},
                          {3, {bw - 4 - 2, 1, 4, 3}}};
    for (const Case& c : cases) {
        const XK::OfdBox got = CQD_TextBoxEdit::TurnedBox(o, bw, bh, c.q);
        EXPECT_FLOAT_EQ(got.x, c.want.x) << c.q;
        EXPECT_FLOAT_EQ(got.y, c.want.y) << c.q;
        EXPECT_FLOAT_EQ(got.width, c.want.width) << c.q;
        EXPECT_FLOAT_EQ(got.height, c.want.height) << c.q;
    }
}

TEST_F(TextBoxEditTest, AnEmptyBoxOnAPageAt270OpensWithQuarterThree) {
    XK::CPage* page = Document()->GetSdkDocument()->GetPage(0);
    // The rotation must be set before the editor is made: an empty box has no CTM to read a
    // quarter from, so the editor takes it from the page, 270 / 90 = 3.
    page->SetRotate(270);
    ASSERT_EQ(page->GetRotate(), 270);
    IQD_Annot* box = AddTextBox({40, 40, 60, 30}, QString());
    auto edit = Edit(box);
    EXPECT_EQ(edit->GetRotationQuarter(), 3);
    // Width and height of the area exchanged.
    EXPECT_NEAR(edit->GetAreaWidth(), 30, 0.4);
    EXPECT_NEAR(edit->GetAreaHeight(), 60, 0.4);
    // Typed lines are written back turned by three quarters.
    edit->InsertText(QStringLiteral("turned"));
    ASSERT_EQ(edit->WriteBack(), 1);
    XK::CTextObject* text = TextObjects(box).front();
    EXPECT_EQ(CQD_TextBoxEdit::RotationQuarterOfCtm(text->GetCTM()), 3);
    const XK::OfdBox b = text->GetBoundary();
    EXPECT_GT(b.height, b.width);  // a horizontal run stands upright
    EXPECT_GE(b.x, 0);
    // The turned run still has to lie within the Boundary; the hundredth of a millimetre allows
    // for float rounding.
    EXPECT_LE(b.x + b.width, box->GetBoundary().width + 0.01);
    // Reopened, the box keeps its quarter from the written CTM.
    auto again = Edit(box);
    EXPECT_FALSE(again->IsEmptyText());
    EXPECT_EQ(again->GetRotationQuarter(), 3);
    EXPECT_EQ(again->GetText(), QStringLiteral("turned"));
}

TEST_F(TextBoxEditTest, ATextTurnedAQuarterOpensWithQuarterOneAndIsWrittenBackTurned) {
    const uint32_t font = FontId(QStringLiteral("宋体"));
    // The quarter comes from the text object's CTM here; the offset of 20 in it plays no part in
    // that.
    IQD_Annot* box = AddTextBox({40, 40, 30, 60}, TextObject({3, 3, 5, 20}, font, 4, QStringLiteral("竖排"), {},
                                                             QStringLiteral("0 -1 1 0 0 20")));
    auto edit = Edit(box);
    EXPECT_EQ(edit->GetRotationQuarter(), 1);
    // The frame is 30 wide and 60 high, but the edit rectangle has the size of the unturned
    // widget, so the two are exchanged.
    EXPECT_NEAR(edit->GetEditRect().width, 60, 0.4);
    EXPECT_NEAR(edit->GetEditRect().height, 30, 0.4);
    // A widget corner goes to the page by the quarter's row of the table.
    const XK::CFX_RectF r = edit->GetEditRect();
    // With u = v = 0 the row for quarter 1 gives (left + height, top + width): the widget's origin
    // lands in the lower right corner of the frame on the page.
    const QPointF corner = edit->GetWindowMatrix().map(QPointF(0, 0));
    EXPECT_NEAR(corner.x(), r.left + r.height, 1e-3);
    EXPECT_NEAR(corner.y(), r.top + r.width, 1e-3);
    ASSERT_EQ(edit->WriteBack(), 1);
    XK::CTextObject* text = TextObjects(box).front();
    EXPECT_EQ(CQD_TextBoxEdit::RotationQuarterOfCtm(text->GetCTM()), 1);
    const XK::OfdBox b = text->GetBoundary();
    EXPECT_GT(b.height, b.width);
}

TEST_F(TextBoxEditTest, RibbonChangesSizeAndColourForTheBoxAndTheNameForTheSelection) {
    IQD_Annot* box = ThreeLines();
    auto edit = Edit(box);
    // Size and colour are set with no selection made and must still reach all three lines, unlike
    // the font name further down.
    edit->SetFontSizeQ(9);
    edit->SetTextColorQ(QColor(0, 128, 0));
    EXPECT_EQ(edit->GetCurrentTextColor(), QColor(0, 128, 0));
    // A name it cannot match leaves the selection unchanged.
    edit->SetSelection(0, 2);
    edit->SetFontName(QStringLiteral("No Such Face Kelvane"));
    EXPECT_EQ(edit->GetCharFormat(0).fontName, QStringLiteral("宋体"));
    // Looking up an unmatched name gives -1, so the failed SetFontName has not left an entry for
    // it in the map.
    EXPECT_EQ(edit->GetFontMap()->FindFontIndex(QStringLiteral("No Such Face Kelvane")), -1);
    // Nothing selected: the name changes nothing.
    edit->SetCaret(0);
    edit->SetFontName(QStringLiteral("Times New Roman"));
    for (const RichLaidOutChar& c : edit->GetLaidOutChars()) EXPECT_EQ(c.format.fontName, QStringLiteral("宋体"));
    // The second line selected gets the name (its characters the face draws).
    const bool latinFace = edit->GetFontMap()->AddFontByName(QStringLiteral("Arial")) != nullptr;
    // Characters 4 to 9 are exactly "Second": position 3 is the break before it and 10, the
    // exclusive end, the one after it. Each line thus keeps a single format, and the write-back
    // still gives three objects.
    edit->SetSelection(4, 10);
    edit->SetFontName(QStringLiteral("Arial"));
    ASSERT_EQ(edit->WriteBack(), 3);
    const auto objects = TextObjects(box);
    for (XK::CTextObject* object : objects) {
        EXPECT_FLOAT_EQ(object->GetSize(), 9.0f);
        EXPECT_EQ(object->GetFillColor(false)->GetRGB(true) & 0xFFFFFF, 0x008000u);
    }
    // Nine millimetres: every line taller than before.
    EXPECT_GT(objects[0]->GetBoundary().height, 7);
    if (latinFace) {
        EXPECT_EQ(FontNameOf(objects[1]), QStringLiteral("Arial"));
        EXPECT_EQ(FontNameOf(objects[0]), QStringLiteral("宋体"));
    }
}

TEST_F(TextBoxEditTest, FontMapDrawsTheRenderersFaceAndIgnoresBlanks) {
    IQD_Annot* box = ThreeLines();
    auto edit = Edit(box);
    CQD_FontMap* map = edit->GetFontMap();
    const CQD_FontMapEntry* song = map->AddFontByName(QStringLiteral("宋体"));
    if (!song) GTEST_SKIP() << "no face for 宋体 on this machine";
    // The same pointer is expected, not merely an equal entry: names that differ only in blanks
    // must not register a face twice.
    EXPECT_EQ(map->AddFontByName(QStringLiteral(" 宋 体 ")), song);
    EXPECT_EQ(map->FindFontIndex(QStringLiteral("宋\t体")), map->FindFontIndex(QStringLiteral("宋体")));
    // Both lists must hold something before the test goes on: the file is compared below, and
    // back() on an empty list of families is undefined.
    ASSERT_FALSE(song->faceFile.empty());
    ASSERT_FALSE(song->families.isEmpty());
    edit->WriteBack();
    // The renderer's font for a written text object is the face the map
    // registered.
    XK::CTextObject* text = TextObjects(box).front();
    XK::Font* drawn = XK::GetTextObjectFont(Document()->GetSdkDocument()->GetPage(0), text);
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(drawn->GetSubstitute(), nullptr);
    // Editor and page view have to draw with the same file, otherwise the widths laid out while
    // editing would not fit the glyphs drawn from the written text.
    EXPECT_EQ(drawn->GetSubstitute()->file, song->faceFile);
    // Qt draws Chinese text with the family of that very file.
    const QRawFont raw = QRawFont::fromFont(QFont(song->families.back()));
    EXPECT_TRUE(raw.supportsCharacter(QChar(0x4E00)));
    EXPECT_TRUE(map->HasGlyph(map->FindFontIndex(QStringLiteral("宋体")), U'一'));
    // For a name without a face the pointer is null where the index lookup gives -1, so callers
    // have to test the result before using it.
    EXPECT_EQ(map->AddFontByName(QStringLiteral("No Such Face Kelvane")), nullptr);
}

TEST_F(TextBoxEditTest, AGlyphTransformShowsTheGlyphsUnicodeValue) {
    // A code below 255 drawn by the glyph of 好 in the installed face.
    IQD_Annot* probe = ThreeLines();
    // This editor serves for its font map alone: adding the name makes the face's family known to
    // Qt, so its glyphs can be looked up.
    auto edit = Edit(probe);
    const CQD_FontMapEntry* song = edit->GetFontMap()->AddFontByName(QStringLiteral("宋体"));
    if (!song) GTEST_SKIP() << "no face for 宋体 on this machine";
    // Glyph numbers belong to one face and differ between machines, so the number for the XML is
    // looked up at run time.
    const QRawFont raw = QRawFont::fromFont(QFont(song->families.back()));
    const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("好"));
    ASSERT_EQ(glyphs.size(), 1);
    // Glyph 0 is the face's sign for a missing character; with it the box would not refer to 好 at
    // all.
    ASSERT_GT(glyphs[0], 0u);
    const uint32_t font = FontId(QStringLiteral("宋体"));
    // The transformation covers one code from position 0, so only "a" is replaced by the character
    // its glyph stands for.
    IQD_Annot* box = AddTextBox(
        {40, 100, 60, 30},
        TextObject({3, 3, 20, 5}, font, 4, QStringLiteral("a1"),
                   QStringLiteral("<ofd:CGTransform CodePosition=\"0\" CodeCount=\"1\" GlyphCount=\"1\">"
                                  "<ofd:Glyphs>%1</ofd:Glyphs></ofd:CGTransform>")
                       .arg(glyphs[0])));
    // The second code lies outside the transformation and stays.
    EXPECT_EQ(Edit(box)->GetText(), QStringLiteral("好1"));
}

// The glyph data of 文字横向-数科.ofd: its text codes "1" and "2" are drawn by
// CGTransform glyphs of an embedded subset that carries no character map,
// so the encoding knows no Unicode value and the codes stay as written; its
// Chinese codes lie above 255 and are never replaced.
class TextBoxEditCorpusTest : public AnnotWindow {};

TEST_F(TextBoxEditCorpusTest, GlyphsOfAFontWithoutCharacterMapKeepTheirCodes) {
    const QString file = CorpusFile("ofd/ofdrw/ofdrw-converter/src/test/resources/文字横向-数科.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "corpus missing";
    ASSERT_TRUE(Open(file));
    // The font ids 4 and 12 are those of the opened document, which is why the XML is written out
    // here instead of going through AddTextBox and FontId. Both objects carry a glyph, one for a
    // code below 255 and one for a code above it.
    const QString xml = AnnotElement(
        QStringLiteral("Type=\"Path\" Subtype=\"TextBox\" Creator=\"t\" LastModDate=\"2024-01-01T00:00:00\""),
        QStringLiteral("<ofd:Appearance Boundary=\"20 20 40 20\"><ofd:PathObject Boundary=\"0 0 40 20\">"
                       "<ofd:AbbreviatedData>M 3 3 L 37 3 L 37 17 L 3 17 C</ofd:AbbreviatedData></ofd:PathObject>"
                       "<ofd:TextObject Boundary=\"3 3 20 5\" Font=\"4\" Size=\"4\"><ofd:CGTransform CodePosition=\"0\">"
                       "<ofd:Glyphs>1005</ofd:Glyphs></ofd:CGTransform><ofd:TextCode X=\"0\" Y=\"4\">1</ofd:TextCode>"
                       "</ofd:TextObject>"
                       "<ofd:TextObject Boundary=\"3 9 20 5\" Font=\"12\" Size=\"4\"><ofd:CGTransform CodePosition=\"0\">"
                       "<ofd:Glyphs>1072</ofd:Glyphs></ofd:CGTransform><ofd:TextCode X=\"0\" Y=\"4\">一</ofd:TextCode>"
                       "</ofd:TextObject></ofd:Appearance>"));
    IQD_Annot* box = AddAnnotXml(0, xml);
    ASSERT_NE(box, nullptr);
    CQD_TextBoxEdit edit(m_app.get(), PageView(0), box);
    EXPECT_EQ(edit.GetText(), QStringLiteral("1\n一"));
    EXPECT_EQ(edit.GetTextState().fontName, QStringLiteral("Calibri"));
}

TEST_F(TextBoxEditTest, HostBeginsAndEndsAnEditWithTheTextEditingFlag) {
    IQD_Annot* box = ThreeLines();
    IQD_OFD_Provider* provider = m_app->GetProviderMgr()->GetOFDProvider();
    CQD_TextBox host(m_app.get());
    // Before BeginEdit the host has no editor: keys are reported as not taken, and an input method
    // query gives an invalid QVariant.
    EXPECT_FALSE(host.OnKeyDown(Qt::Key_Delete, {}));
    EXPECT_FALSE(host.InputMethodQuery(Qt::ImCursorRectangle).isValid());
    ASSERT_TRUE(host.BeginEdit(box, PageView(0)));
    EXPECT_TRUE(provider->IsTextEditing());
    EXPECT_TRUE(host.GetEdit()->HasFocus());
    // Ctrl+End puts the caret behind the last character, so the "!" joins the third line and the
    // other two stay as they were.
    EXPECT_TRUE(host.OnKeyDown(Qt::Key_End, Qt::ControlModifier));
    EXPECT_TRUE(host.OnChar(U'!'));
    // The caret rectangle lies inside the edit box on the view.
    const QRect caret = host.InputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QRect area = PageView(0)->PageRectToDevice(host.GetEdit()->GetEditRect());
    // Two pixels of slack on each side allow for rounding when millimetres are turned into device
    // pixels.
    EXPECT_TRUE(area.adjusted(-2, -2, 2, 2).contains(caret)) << caret.x() << "," << caret.y();
    // Cleared just before EndEdit, so the flag found afterwards can only come from ending the edit
    // and not from building the box or typing.
    Document()->SetModified(false);
    host.EndEdit();
    EXPECT_FALSE(host.IsEditing());
    EXPECT_FALSE(provider->IsTextEditing());
    EXPECT_TRUE(Document()->IsModified());
    const auto objects = TextObjects(box);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(TextOf(objects[2]), QStringLiteral("third line!"));
    // Discard leaves the annotation as it is.
    ASSERT_TRUE(host.BeginEdit(box, PageView(0)));
    // The deletion happens in the editor only. EndEdit would now write the empty text and leave a
    // single placeholder, so the three objects at the end show that Discard wrote nothing; it must
    // still clear the provider's editing flag.
    host.GetEdit()->SelectAll();
    host.OnKeyDown(Qt::Key_Delete, {});
    host.Discard();
    EXPECT_FALSE(provider->IsTextEditing());
    EXPECT_EQ(TextObjects(box).size(), 3u);
}

}  // namespace
}  // namespace annottest
