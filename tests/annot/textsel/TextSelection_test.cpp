// The text selection tool in the reader's window: flow and area selection
// on OFD and PDF pages, double clicks, the right button and its menu,
// copying, the keys the tool takes and leaves, and documents that close.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "annot/textsel/CQD_MarkupToolHandlers.h"
#include "annot/textsel/CQD_TS_ToolHandler.h"
#include "annot/textsel/CharBoxLookup.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_PageView.h"
#include "docview/pdf/IQD_PDF_PageView.h"
#include "ofd/pdfext/PdfDocument.h"
#include "tests/annot/textsel/TextSelWindow.h"

namespace annottest {
namespace {

class TextSelectionTest : public TextSelWindow {
protected:
    // The generated pages of text, and the PDF sample.
    bool OpenPages(float zoom = 1.0f) { return OpenAny(SampleFile("pages.ofd"), zoom); }
    bool OpenPdf(float zoom = 1.0f) { return OpenAny(SampleFile("text.pdf"), zoom); }
    void SetClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard); }
    QString Clipboard() { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }
};

bool SameRect(const XK::CFX_RectF& a, const XK::CFX_RectF& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

bool SameRects(const std::vector<XK::CFX_RectF>& a, const std::vector<XK::CFX_RectF>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameRect(a[i], b[i])) return false;
    return true;
}

TEST(FindCharBoxAtPoint, HalfOpenBoxesInOrder) {
    const std::vector<XK::CFX_RectF> boxes = {{10, 10, 5, 5}, {15, 10, 5, 5}};
    XK::CFX_RectF found;
    struct Case {
        QPointF point;
        bool hit;
        float left;
    } cases[] = {
        {{10, 10}, true, 10},    // the left and top edges hold it
        {{15, 12}, true, 15},    // the right edge of the first is the second's
        {{20, 12}, false, 0},    // the right edge of the last holds nothing
        {{12, 15}, false, 0},    // nor the bottom edge
        {{12.5, 12.5}, true, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindCharBoxAtPoint(boxes, c.point, found), c.hit) << c.point.x() << "," << c.point.y();
        if (c.hit) {
            EXPECT_EQ(found.left, c.left);
        }
    }
    EXPECT_FALSE(FindCharBoxAtPoint(std::vector<XK::CFX_RectF>{}, QPointF(1, 1), found));
}

TEST_F(TextSelectionTest, FlowFromPageTwoToPageFourEitherWay) {
    ASSERT_TRUE(OpenPages(0.3f));
    UseTool(QStringLiteral("TextSel"));
    ASSERT_GT(Boxes(1).size(), 3u);
    ASSERT_GT(Boxes(3).size(), 3u);
    const QPoint from = CharCentre(1, 2);
    const QPoint to = CharCentre(3, Boxes(3).size() / 2);
    DragOn(from, to);
    const auto two = Selection(1), three = Selection(2), four = Selection(3);
    ASSERT_FALSE(two.empty());
    ASSERT_FALSE(four.empty());
    // Page 2 from the press point on, page 4 up to the pointer.
    EXPECT_TRUE(SameRect(two.front(), Boxes(1)[2]));
    EXPECT_LT(two.size(), Boxes(1).size());
    EXPECT_LT(four.size(), Boxes(3).size());
    // Page 3 whole: all it has in flow from corner to corner.
    IQD_PageView* middle = AnyPageView(2);
    const XK::CFX_RectF page = middle->GetPageRect();
    const auto whole = CQD_TS_ToolHandler::FlowRects(
        middle, middle->DevicePointToPage(static_cast<int>(page.left), static_cast<int>(page.top)),
        middle->DevicePointToPage(static_cast<int>(page.left + page.width - 1),
                                  static_cast<int>(page.top + page.height - 1)));
    EXPECT_EQ(three.size(), whole.size());
    EXPECT_EQ(TextTool()->ListedPageViews(ActiveDocument()).size(), Boxes(2).empty() ? 2u : 3u);

    DragOn(to, from);
    EXPECT_TRUE(SameRects(Selection(1), two));
    EXPECT_TRUE(SameRects(Selection(2), three));
    EXPECT_TRUE(SameRects(Selection(3), four));
}

// A drag that starts on a character and keeps its level, as a drag along a
// line does, selects from that character to the pointer either way; one
// that keeps its column selects down the lines. The page shows it.
TEST_F(TextSelectionTest, AFlowFromACharacterAlongItsLineOrDownItsColumn) {
    ASSERT_TRUE(OpenPages());
    UseTool(QStringLiteral("TextSel"));
    const std::vector<XK::CFX_RectF> boxes = Boxes(0);
    size_t line = 0;
    while (line < boxes.size() && boxes[line].top == boxes[0].top) ++line;
    ASSERT_GE(line, 6u);
    const QPoint a = CharCentre(0, 1);
    const QPoint b(CharCentre(0, 4).x(), a.y());
    const QImage before = Display()->grab().toImage();
    // The share of a box's pixels on screen tinted by the selection's blue.
    auto tinted = [&](const QImage& image, const XK::CFX_RectF& box) {
        IQD_PageView* view = AnyPageView(0);
        const QPointF topLeft = view->PagePointToDevice(box.left, box.top);
        const QPointF bottomRight = view->PagePointToDevice(box.right(), box.bottom());
        const QRect area = QRect(topLeft.toPoint(), bottomRight.toPoint()).normalized().adjusted(1, 1, -1, -1);
        int blue = 0, all = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                ++all;
                if (c.blue() > c.red() + 25) ++blue;
            }
        }
        return all ? static_cast<double>(blue) / all : 0.0;
    };
    struct Case {
        const char* name;
        QPoint from, to;
    } cases[] = {{"rightwards", a, b}, {"leftwards", b, a}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragOn(c.from, c.to);
        const auto selected = Selection(0);
        ASSERT_EQ(selected.size(), 4u);
        for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(SameRect(selected[i], boxes[i + 1])) << i;
        EXPECT_FALSE(AnyPageView(0)->GetSelectedText().isEmpty());
        QApplication::processEvents();
        const QImage shown = Display()->grab().toImage();
        EXPECT_LT(tinted(before, boxes[2]), 0.05);
        EXPECT_GT(tinted(shown, boxes[2]), 0.5);
        EXPECT_LT(tinted(shown, boxes[6]), 0.05);
    }
    // Straight down from the second character to the third line: the rest
    // of the first line, the second line and the third up to the pointer.
    size_t third = line;
    while (third < boxes.size() && boxes[third].top == boxes[line].top) ++third;
    ASSERT_LT(third, boxes.size());
    const QPointF below = AnyPageView(0)->PagePointToDevice(boxes[1].left + boxes[1].width / 2,
                                                            boxes[third].top + boxes[third].height / 2);
    DragOn(a, QPoint(a.x(), static_cast<int>(below.y())));
    const auto column = Selection(0);
    ASSERT_GT(column.size(), line);
    EXPECT_TRUE(SameRect(column.front(), boxes[1]));
}

TEST_F(TextSelectionTest, AreaTakesWholeBoxesWithAPositiveOverlap) {
    ASSERT_TRUE(OpenPages());
    UseTool(QStringLiteral("TextSel"));
    IQD_PageView* view = AnyPageView(0);
    const std::vector<XK::CFX_RectF> boxes = Boxes(0);
    ASSERT_FALSE(boxes.empty());
    const XK::CFX_RectF b = boxes.front();
    // Cutting the box: the whole box; touching its left edge only: nothing.
    const auto cut = CQD_TS_ToolHandler::AreaRects(view, {b.left + b.width / 2, b.top + b.height / 2, 0.1f, 0.1f});
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_TRUE(SameRect(cut.front(), b));
    const auto edge = CQD_TS_ToolHandler::AreaRects(view, {b.left - 1.0f, b.top, 1.0f, b.height});
    for (const XK::CFX_RectF& r : edge) EXPECT_FALSE(SameRect(r, b));

    // A drag from beside the text over the first box selects it whole.
    const QPoint start = Blank(0);
    const QPoint centre = CharCentre(0, 0);
    DragOn(start, centre);
    const auto selected = Selection(0);
    ASSERT_FALSE(selected.empty());
    EXPECT_TRUE(std::any_of(selected.begin(), selected.end(), [&](const XK::CFX_RectF& r) { return SameRect(r, b); }));
    EXPECT_FALSE(view->GetSelectedText().isEmpty());

    // An area without characters clears the page.
    DragOn(start, start + QPoint(4, 4));
    EXPECT_TRUE(Selection(0).empty());
}

TEST_F(TextSelectionTest, ARubberBandIsDrawnOnlyWhenWiderAndTallerThanOnePixel) {
    ASSERT_TRUE(OpenPages());
    UseTool(QStringLiteral("TextSel"));
    CQD_TS_ToolHandler* tool = TextTool();
    const QPoint start = Blank(0);
    QImage image(200, 200, QImage::Format_ARGB32);
    auto drawn = [&](const QPoint& to) {
        PressAt(start);
        MoveTo(to);
        image.fill(Qt::white);
        QPainter painter(&image);
        const bool answer = tool->Draw(AnyPageView(0), &painter, &image);
        painter.end();
        ReleaseAt(to);
        return answer;
    };
    EXPECT_FALSE(drawn(start + QPoint(0, 6)));  // one pixel wide
    EXPECT_FALSE(drawn(start + QPoint(6, 0)));  // one pixel high
    EXPECT_TRUE(drawn(start + QPoint(6, 6)));
}

TEST_F(TextSelectionTest, DoubleClickTakesOneCharacterOrClears) {
    ASSERT_TRUE(OpenPages());
    UseTool(QStringLiteral("TextSel"));
    DoubleClickAt(CharCentre(0, 1));
    ASSERT_EQ(Selection(0).size(), 1u);
    EXPECT_TRUE(SameRect(Selection(0).front(), Boxes(0)[1]));
    EXPECT_EQ(AnyPageView(0)->GetSelectedText().toUcs4().size(), 1u);
    DoubleClickAt(Blank(0));
    EXPECT_TRUE(Selection(0).empty());
}

TEST_F(TextSelectionTest, RightButtonKeepsOnlyWhatIsUnderItAndShowsTheMenu) {
    ASSERT_TRUE(OpenPages());
    UseTool(QStringLiteral("TextSel"));
    DragOn(CharCentre(0, 0), CharCentre(0, 5) + QPoint(0, 1));
    ASSERT_FALSE(Selection(0).empty());
    PressAt(CharCentre(0, 2), Qt::RightButton);
    ReleaseAt(CharCentre(0, 2), Qt::RightButton);
    EXPECT_FALSE(Selection(0).empty());
    ASSERT_EQ(m_menus.size(), 1);
    EXPECT_TRUE(m_menus[0].contains(QLatin1String("11271")));  // copy
    EXPECT_TRUE(m_menus[0].contains(QLatin1String("11276")));  // highlight
    PressAt(Blank(0), Qt::RightButton);
    ReleaseAt(Blank(0), Qt::RightButton);
    EXPECT_TRUE(Selection(0).empty());
    ASSERT_EQ(m_menus.size(), 2);
    EXPECT_FALSE(m_menus[1].contains(QLatin1String("11271")));
    EXPECT_TRUE(m_menus[1].contains(QLatin1String("11272")));  // select the page, always
}

TEST_F(TextSelectionTest, CopyKeysTable) {
    ASSERT_TRUE(OpenPages(0.3f));
    UseTool(QStringLiteral("TextSel"));
    // Two pages, dragged upwards: page 2 gains its text before page 1.
    DragOn(CharCentre(1, 3), CharCentre(0, 2));
    const QString expected = AnyPageView(1)->GetSelectedText() + AnyPageView(0)->GetSelectedText();
    ASSERT_FALSE(AnyPageView(0)->GetSelectedText().isEmpty());
    ASSERT_FALSE(AnyPageView(1)->GetSelectedText().isEmpty());
    struct Case {
        const char* name;
        Qt::KeyboardModifiers mods;
        bool copies;
    } cases[] = {
        {"Ctrl+C", Qt::ControlModifier, true},
        {"Ctrl+Shift+C", Qt::ControlModifier | Qt::ShiftModifier, false},
        {"Ctrl+Alt+C", Qt::ControlModifier | Qt::AltModifier, false},
        {"C", Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        SetClipboard(QStringLiteral("before"));
        KeyOn(Qt::Key_C, c.mods);
        EXPECT_EQ(Clipboard(), c.copies ? expected : QStringLiteral("before")) << c.name;
    }
    // Without the export right nothing is copied.
    ActiveDocument()->RestrictPermissions(16);
    SetClipboard(QStringLiteral("before"));
    KeyOn(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), QStringLiteral("before"));
}

TEST_F(TextSelectionTest, AnEmptySelectionCopiesNothing) {
    ASSERT_TRUE(OpenPages());
    UseTool(QStringLiteral("TextSel"));
    SetClipboard(QStringLiteral("before"));
    KeyOn(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), QStringLiteral("before"));
}

TEST_F(TextSelectionTest, NavigationAndEscapeStayWithTheView) {
    ASSERT_TRUE(OpenPages());
    UseTool(QStringLiteral("TextSel"));
    DragOn(CharCentre(0, 0), CharCentre(0, 5) + QPoint(0, 1));
    ASSERT_TRUE(TextTool()->HasCapture());
    EXPECT_TRUE(TextTool()->OnKeyDown(Qt::Key_A, {}));
    EXPECT_FALSE(TextTool()->OnKeyDown(Qt::Key_PageDown, {}));
    auto* frame = m_window->GetActiveChildFrame();
    ASSERT_NE(frame, nullptr);
    const int before = AnyPageView(0)->GetPageRect().top;
    KeyOn(Qt::Key_PageDown);
    QApplication::processEvents();
    EXPECT_LT(AnyPageView(0)->GetPageRect().top, before);
    KeyOn(Qt::Key_Escape);
    EXPECT_EQ(CurrentTool(), QStringLiteral("Hand"));
    // Choosing another tool cleared the selection.
    EXPECT_TRUE(Selection(0).empty());
}

TEST_F(TextSelectionTest, PdfFlowEitherWayAndCopy) {
    ASSERT_TRUE(OpenPdf());
    RunCommand(10103);
    ASSERT_EQ(CurrentTool(), QStringLiteral("TextSel"));
    const std::vector<XK::CFX_RectF> boxes = Boxes(0);
    ASSERT_GT(boxes.size(), 1u);
    const QPoint from = CharCentre(0, 0);
    const QPoint to = CharCentre(0, boxes.size() - 1) + QPoint(0, 1);
    DragOn(from, to);
    const auto down = Selection(0);
    ASSERT_FALSE(down.empty());
    SetClipboard(QStringLiteral("before"));
    KeyOn(Qt::Key_C, Qt::ControlModifier);
    EXPECT_NE(Clipboard(), QStringLiteral("before"));
    EXPECT_FALSE(Clipboard().isEmpty());
    DragOn(to, from);
    EXPECT_TRUE(SameRects(Selection(0), down));
}

// The characters of a PDF line touch their neighbours; at zooms that put
// their edges between pixels, the copy still holds exactly the highlighted
// characters, not the ones either side of them.
TEST_F(TextSelectionTest, PdfCopyHoldsOnlyTheHighlightedCharacters) {
    for (const float zoom : {1.0f, 0.7f, 1.3f, 2.1f}) {
        SCOPED_TRACE(zoom);
        ASSERT_TRUE(m_window->CloseAllChildFrames());
        ASSERT_TRUE(OpenPdf(zoom));
        RunCommand(10103);
        auto* view = dynamic_cast<IQD_PDF_PageView*>(AnyPageView(0));
        ASSERT_NE(view, nullptr);
        const XK::PdfTextPage* text = view->GetTextPage();
        ASSERT_NE(text, nullptr);
        // "Kelvane" begins the page.
        const auto& chars = text->GetChars();
        ASSERT_GT(chars.size(), 7u);
        ASSERT_EQ(chars[5].code, U'n');
        auto centre = [&](size_t index) {
            const XK::CFX_RectF& b = chars[index].box;
            return QPointF(b.left + b.width / 2, b.top + b.height / 2);
        };
        auto leftHalf = [&](size_t index) {
            const QPointF c = centre(index);
            const QPointF p = view->PagePointToDevice(c.x() - chars[index].box.width / 4, c.y());
            return QPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
        };
        // From the left half of its "e" to the left half of its "n".
        DragOn(leftHalf(1), leftHalf(5));
        const auto selection = Selection(0);
        ASSERT_FALSE(selection.empty());
        auto highlighted = [&](size_t index) {
            const QPointF c = centre(index);
            for (const XK::CFX_RectF& r : selection)
                if (c.x() >= r.left && c.x() < r.left + r.width && c.y() >= std::min(r.top, r.top + r.height) &&
                    c.y() < std::max(r.top, r.top + r.height))
                    return true;
            return false;
        };
        ASSERT_FALSE(highlighted(0));
        ASSERT_TRUE(highlighted(1) && highlighted(4));
        ASSERT_FALSE(highlighted(5));
        SetClipboard(QStringLiteral("before"));
        KeyOn(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(Clipboard(), QStringLiteral("elva"));
    }
}

TEST_F(TextSelectionTest, ClosedDocumentsLeaveNoListBehind) {
    const QString other = SampleFile("text.ofd");
    const QString pdf = SampleFile("text.pdf");
    ASSERT_TRUE(OpenPages());
    UseTool(QStringLiteral("TextSel"));
    DragOn(CharCentre(0, 0), CharCentre(0, 5) + QPoint(0, 1));
    IQD_Base_Document* first = ActiveDocument();
    CQD_TS_ToolHandler* tool = TextTool();
    ASSERT_TRUE(tool->KnowsDocument(first));
    ASSERT_TRUE(m_window->CloseAllChildFrames());
    EXPECT_FALSE(tool->KnowsDocument(first));
    for (const char* name : {"Highlight", "Underline", "Squiggly", "StrikeOut"})
        EXPECT_FALSE(Markup(QString::fromLatin1(name))->KnowsDocument(first)) << name;

    ASSERT_TRUE(OpenAny(other));
    UseTool(QStringLiteral("TextSel"));
    if (Boxes(0).size() > 2) DragOn(CharCentre(0, 0), CharCentre(0, 2) + QPoint(0, 1));
    DragOn(Blank(0), Blank(0) + QPoint(30, 30));

    // The same for a PDF window.
    ASSERT_TRUE(m_window->CloseAllChildFrames());
    ASSERT_TRUE(OpenAny(pdf));
    RunCommand(10103);
    DragOn(CharCentre(0, 0), CharCentre(0, 3) + QPoint(0, 1));
    IQD_Base_Document* pdfDocument = ActiveDocument();
    CQD_TS_ToolHandler* pdfTool = TextTool();
    ASSERT_TRUE(pdfTool->KnowsDocument(pdfDocument));
    ASSERT_TRUE(m_window->CloseAllChildFrames());
    EXPECT_FALSE(pdfTool->KnowsDocument(pdfDocument));
    ASSERT_TRUE(OpenAny(pdf));
    RunCommand(10103);
    DragOn(CharCentre(0, 1), CharCentre(0, 4) + QPoint(0, 1));
    EXPECT_FALSE(Selection(0).empty());
}

}  // namespace
}  // namespace annottest
