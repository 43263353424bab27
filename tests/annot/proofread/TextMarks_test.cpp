// The proof-reading marks made from text in the reader's window, on a
// generated package of small text pages: every command's gesture makes its
// mark (Subtype, Boundary, colour, Creator and Remark of the style, the
// document modified), saved, reopened and drawn; the undo steps of a
// release; which marks take the pointer under which tool; deleting, the
// pop-up note, and the style's colour and width.
#include <gtest/gtest.h>

#include <QFile>
#include <QTextEdit>
#include <QTimer>

#include "annot/CBA_Undo.h"
#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/IQD_PopupMgr.h"
#include "annot/proofread/CQD_ChangeFontMark.h"
#include "annot/proofread/CQD_DeleteNoteMarks.h"
#include "annot/proofread/CQD_MoveSpaceMarks.h"
#include "annot/proofread/CQD_ReplaceInsertMarks.h"
#include "annot/proofread/CQD_TransferMark.h"
#include "annot/proofread/ProofReadMarks.h"
#include "annot/textsel/CharBoxLookup.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/IUndoMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/render/CTextSelection.h"
#include "tests/annot/graphic/DrawingWindow.h"
#include "tests/app/ModalDriver.h"
#include "tests/support/TextPackageFixture.h"

namespace annottest {
namespace {

const QString kInstance = QStringLiteral("OFD_ProofRead");
const QString kGroup = QStringLiteral("Annot");

// Pages of 120 x 60 mm with five lines of ten characters; line i lies at
// y 20 + 6i, its characters 4.2 mm apart from x = 10, each box about
// 2.1 mm wide (a gap between two).
constexpr int kLines = 5;

std::vector<XK::CPathObject*> PathObjects(XK::CPageBlockObject* appearance) {
    std::vector<XK::CPathObject*> out;
    for (int i = 0; appearance && i < appearance->GetObjectCount(); ++i)
        if (appearance->GetObject(i)->GetObjectKind() == XK::kObjectPath)
            out.push_back(static_cast<XK::CPathObject*>(appearance->GetObject(i)));
    return out;
}

void ExpectBox(const XK::CFX_RectF& got, const XK::CFX_RectF& want, float tolerance = 0.01f) {
    EXPECT_NEAR(got.left, want.left, tolerance);
    EXPECT_NEAR(got.top, want.top, tolerance);
    EXPECT_NEAR(got.width, want.width, tolerance);
    EXPECT_NEAR(got.height, want.height, tolerance);
}

class TextMarksTest : public DrawingWindow {
protected:
    void SetUp() override {
        DrawingWindow::SetUp();
        if (HasFatalFailure()) return;
        m_window->CloseAllChildFrames();
        OpenPages(3);
    }

    void OpenPages(int count) {
        XK::test::PageLines pages(static_cast<size_t>(count));
        for (int page = 0; page < count; ++page)
            for (int line = 0; line < kLines; ++line)
                pages[static_cast<size_t>(page)].push_back("Text" + std::to_string(page % 10) +
                                                           std::to_string(line) + "wxyz");
        XK::test::TextPackageExtras extras;
        extras.physicalBox = "0 0 120 60";
        const std::string bytes = XK::test::MakeTextPackage(pages, extras);
        ASSERT_FALSE(bytes.empty());
        const QString path = TempPath(QStringLiteral("pages%1.ofd").arg(count));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        file.close();
        ASSERT_TRUE(Open(path));
    }

    bool Command(int id) { return DispatchUiTrigger(m_app.get(), kInstance, id); }

    // The middle of a character, page millimetres, and its box.
    static QPointF CharMiddle(int line, int column) { return QPointF(10 + 4.2 * column + 1.0, 20 + 6.0 * line + 3); }
    XK::CFX_RectF CharBox(int page, int line, int column) {
        XK::CFX_RectF box;
        const QPointF at = CharMiddle(line, column);
        EXPECT_TRUE(FindCharBoxAtPoint(PageView(page), Device(page, static_cast<float>(at.x()),
                                                                   static_cast<float>(at.y())),
                                       box));
        return box;
    }
    // The end of a drag lies a little lower: a selection between two points
    // of one height takes nothing.
    QPoint CharPoint(int page, int line, int column, float dx = 0, float dy = 0) {
        const QPointF at = CharMiddle(line, column);
        return Device(page, static_cast<float>(at.x()) + dx, static_cast<float>(at.y()) + dy);
    }
    // The line rectangles the page's text gives between two device points
    // of its view: what a drag between them selects.
    std::vector<XK::CFX_RectF> LineRects(int page, const QPoint& from, const QPoint& to) {
        std::vector<XK::CFX_RectF> lines;
        std::unique_ptr<XK::CTextSelection> selection = XK::CreateTextSelection(PageView(page)->GetTextData());
        if (!selection) return lines;
        const QPointF a = PagePoint(page, from), b = PagePoint(page, to);
        selection->SetStartPoint(static_cast<float>(a.x()), static_cast<float>(a.y()));
        selection->SetEndPoint(static_cast<float>(b.x()), static_cast<float>(b.y()));
        XK::CTextSelectionResult result;
        selection->GetSelection(result, lines);
        return lines;
    }
    // Shows the page in the view, so that the mouse reaches it.
    void ShowPage(int page) {
        PageView(page)->ScrollToPoint(0, 0);
        Paint();
    }

    std::vector<XK::CAnnot*> PageAnnots(int page) {
        std::vector<XK::CAnnot*> out;
        XK::CDocument* document = Document()->GetSdkDocument();
        for (XK::CAnnots* list : document->GetPageAnnotLists(document->GetPage(page)))
            for (int i = 0; i < list->GetAnnotCount(); ++i) out.push_back(list->GetAnnot(i));
        return out;
    }
    std::string PageXml(int page) {
        std::string out;
        for (XK::CAnnot* annot : PageAnnots(page)) out += AnnotXml(annot);
        return out;
    }
    IQD_Annot* Wrapper(int page, XK::CAnnot* annot) {
        return annot ? PageView(page)->FindAnnotObject(annot) : nullptr;
    }
    IQD_Annot* LastMark(int page) {
        const std::vector<XK::CAnnot*> annots = PageAnnots(page);
        return annots.empty() ? nullptr : Wrapper(page, annots.back());
    }
    // A drag of the current tool from one page's character to another's,
    // through the tool (the pages need not show).
    void ToolDrag(const char* name, int fromPage, int fromLine, int fromColumn, int toPage, int toLine,
                  int toColumn) {
        Use(QLatin1String(name));
        IQD_ToolHandler* tool = Tool(name);
        ASSERT_NE(tool, nullptr);
        tool->OnLButtonDown(PageView(fromPage), CharPoint(fromPage, fromLine, fromColumn));
        if (toPage != fromPage) tool->OnMouseMove(PageView(fromPage), CharPoint(fromPage, kLines - 1, 9));
        tool->OnMouseMove(PageView(toPage), CharPoint(toPage, toLine, toColumn, 0, 0.5f));
        tool->OnLButtonUp(PageView(toPage), CharPoint(toPage, toLine, toColumn, 0, 0.5f));
        Paint();
    }
    IQD_PopupMgr* Popups() { return m_provider->GetPopupMgr(); }
    // The page of the document drawn at 8 pixels a millimetre has red stroke
    // pixels inside the box (grown by slack) and none outside it.
    static void ExpectDrawnInside(XK::CDocument* document, int page, const XK::CFX_RectF& box, float slack = 0) {
        const XK::CFX_RectF b{box.left - slack, box.top - slack, box.width + 2 * slack, box.height + 2 * slack};
        constexpr float kScale = 8;
        const QImage picture = RenderPage(document, page, kScale).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        int inside = 0, outside = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                const bool red = qRed(line[x]) > 200 && qGreen(line[x]) < 80 && qBlue(line[x]) < 80;
                const float px = x / kScale, py = y / kScale;
                const bool in = px >= b.left && px <= b.right() && py >= b.top && py <= b.bottom();
                (in ? inside : outside) += red;
            }
        }
        EXPECT_GT(inside, 10);
        EXPECT_EQ(outside, 0);
    }
};

// ---- one mark of every command ------------------------------------------------------------------

struct Row {
    int command;
    const char* tool;
    const char* subtype;
    bool drag;  // a drag from column 2 to column 6, else a click on column 4's right half
    // The Boundary from the selected line's rectangle (a drag) or from the
    // character before the clicked one and the clicked one (a click); an
    // outline mark gives only its left and bottom (its second part reaches
    // up and right).
    XK::CFX_RectF (*boundary)(const XK::CFX_RectF& a, const XK::CFX_RectF& b);
    bool outline;
};

XK::CFX_RectF Outline5(const XK::CFX_RectF& line, const XK::CFX_RectF&) {
    return {line.left - 5, 0, 0, line.bottom() + 5};
}

const Row kRows[] = {
    {10531, "ProofRead_Note", "Note", true, &Outline5, true},
    {10523, "ProofRead_Delete", "Delete", true, &Outline5, true},
    {10534, "ProofRead_ChangeFont", "ChangeFont", true, &Outline5, true},
    {10525, "ProofRead_Replace", "Replace", true,
     [](const XK::CFX_RectF& l, const XK::CFX_RectF&) -> XK::CFX_RectF {
         return {l.left - 3, l.top - 3, l.width + 6, l.height + 6};
     },
     false},
    {10524, "ProofRead_Insert", "Insert", false,
     [](const XK::CFX_RectF&, const XK::CFX_RectF& c) -> XK::CFX_RectF {
         return {c.right() - 1.25f, c.bottom() - 5.0f / 3 - c.height / 2, 2.5f, 3.5f + c.height / 2};
     },
     false},
    {10527, "ProofRead_IncreaseSpace", "IncreaseSpace", false,
     [](const XK::CFX_RectF&, const XK::CFX_RectF& c) -> XK::CFX_RectF {
         return {c.right() - 1.25f, c.top - 3, 3, 3.5f};
     },
     false},
    {10528, "ProofRead_ReduceSpace", "ReduceSpace", false,
     [](const XK::CFX_RectF&, const XK::CFX_RectF& c) -> XK::CFX_RectF {
         return {c.right() - 1.25f, c.top - 3, 3, 3.5f};
     },
     false},
    // A gap of 2 mm before the clicked character: the bracket runs from the
    // one before it to the clicked one's right edge.
    {10529, "ProofRead_MoveForword", "MoveForword", false,
     [](const XK::CFX_RectF& p, const XK::CFX_RectF& c) -> XK::CFX_RectF {
         return {p.right() - 3, c.top - c.height / 2 - 3, c.right() - p.right() + 6, 2 * c.height + 6};
     },
     false},
    {10530, "ProofRead_MoveBack", "MoveBack", true,
     [](const XK::CFX_RectF& l, const XK::CFX_RectF&) -> XK::CFX_RectF {
         return {l.left - 3, l.top - l.height / 2 - 3, l.width + 6, 2 * l.height + 6};
     },
     false},
};

TEST_F(TextMarksTest, EveryCommandMakesItsMarkSavedAndDrawn) {
    m_window->CloseAllChildFrames();
    OpenPages(static_cast<int>(std::size(kRows)));
    for (const Row& row : kRows) {
        m_settings->SetValue(QLatin1String(row.subtype) + QStringLiteral("/Creator"), QStringLiteral("校对员"),
                             kGroup);
        m_settings->SetValue(QLatin1String(row.subtype) + QStringLiteral("/Remark"),
                             QStringLiteral("请改 ") + QLatin1String(row.subtype), kGroup);
    }
    struct Made {
        int page;
        uint32_t id;
        XK::CFX_RectF boundary;
    };
    std::vector<Made> made;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const Row& row = kRows[i];
        const int page = static_cast<int>(i);
        SCOPED_TRACE(row.tool);
        ShowPage(page);
        Document()->SetModified(false);
        ASSERT_TRUE(Command(row.command));
        EXPECT_EQ(m_provider->GetCurrentToolName(), QLatin1String(row.tool));
        EXPECT_TRUE(DispatchUiIsChecked(m_app.get(), kInstance, row.command));
        const QPoint from = CharPoint(page, 1, 2, -0.5f), to = CharPoint(page, 1, 6, 0.8f, 0.8f);
        XK::CFX_RectF a, b;
        if (row.drag) {
            const std::vector<XK::CFX_RectF> lines = LineRects(page, from, to);
            ASSERT_EQ(lines.size(), 1u);
            a = lines[0];
            Drag(from, to);
        } else {
            a = CharBox(page, 1, 3);
            b = CharBox(page, 1, 4);
            Click(CharPoint(page, 1, 4, 0.6f));
        }
        Paint();
        ASSERT_EQ(PageAnnots(page).size(), 1u);
        IQD_Annot* mark = LastMark(page);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->GetSubtype(), QString::fromLatin1(row.subtype).toStdWString());
        EXPECT_EQ(mark->GetXKAnnot()->GetType(), XK::kAnnotPath);
        EXPECT_EQ(mark->GetCreator(), L"校对员");
        EXPECT_EQ(mark->GetRemark(), (QStringLiteral("请改 ") + QLatin1String(row.subtype)).toStdWString());
        EXPECT_TRUE(mark->HasPopup());
        EXPECT_FALSE(mark->IsSelected());
        EXPECT_TRUE(Document()->IsModified());
        const XK::CFX_RectF got = mark->GetBoundary();
        const XK::CFX_RectF want = row.boundary(a, b);
        if (row.outline) {
            EXPECT_NEAR(got.left, want.left, 0.01f);
            EXPECT_NEAR(got.bottom(), want.height, 0.01f);
        } else {
            ExpectBox(got, want);
        }
        const std::vector<XK::CPathObject*> paths = PathObjects(mark->GetAppearance());
        ASSERT_FALSE(paths.empty());
        for (XK::CPathObject* path : paths) {
            XK::CColor* stroke = path->GetStrokeColor(false);
            ASSERT_NE(stroke, nullptr);
            EXPECT_EQ(stroke->GetRGB(true), 0xFF0000u);
            EXPECT_EQ(stroke->GetAlpha(), 255);
            EXPECT_TRUE(path->IsStroke());
            EXPECT_FALSE(path->IsFill());
        }
        // One step for the mark.
        EXPECT_TRUE(Undo()->CanUndo(Document()));
        made.push_back({page, mark->GetXKAnnot()->GetID(), got});
    }
    // A mark takes the pointer under its own tool or the hand only.
    for (const Row& tool : kRows) {
        Use(QLatin1String(tool.tool));
        for (const Row& row : kRows)
            EXPECT_EQ(Manager()->FindHandler(QLatin1String(row.subtype))->IsEnabled(0), &row == &tool)
                << tool.tool << " " << row.subtype;
    }
    Use(QStringLiteral("Hand"));
    for (const Row& row : kRows) {
        IQD_AnnotHandler* handler = Manager()->FindHandler(QLatin1String(row.subtype));
        EXPECT_TRUE(handler->IsEnabled(0)) << row.subtype;
        EXPECT_TRUE(handler->IsEnabled(2)) << row.subtype;
        EXPECT_FALSE(handler->IsEnabled(1)) << row.subtype;
    }
    std::unique_ptr<XK::CParser> reopened = SaveAndReopen(QStringLiteral("marks.ofd"));
    ASSERT_NE(reopened, nullptr);
    XK::CDocument* document = reopened->GetDocument(XK::DocRef{0, -1});
    ASSERT_NE(document, nullptr);
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(kRows[i].tool);
        XK::CAnnot* saved = FindAnnot(document, made[i].page, made[i].id);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->GetSubtype(), QString::fromLatin1(kRows[i].subtype).toStdWString());
        XK::CFX_RectF b;
        saved->GetBoundary(b.left, b.top, b.width, b.height);
        ExpectBox(b, made[i].boundary, 0.001f);
        ExpectDrawnInside(document, made[i].page, b);
    }
}

// ---- undo steps ----------------------------------------------------------------------------------

TEST_F(TextMarksTest, OutlineMarksOverThreePagesAreOneStepReplaceOnePerPage) {
    for (const char* tool : {"ProofRead_Delete", "ProofRead_Note", "ProofRead_ChangeFont"}) {
        SCOPED_TRACE(tool);
        const std::string before = PageXml(0) + PageXml(1) + PageXml(2);
        ToolDrag(tool, 0, 3, 2, 2, 1, 5);
        for (int page = 0; page < 3; ++page) ASSERT_EQ(PageAnnots(page).size(), 1u) << page;
        // Each a mark of two parts: the outline, then the tail or symbol.
        EXPECT_EQ(PathObjects(LastMark(1)->GetAppearance()).size(), 2u);
        const std::string after = PageXml(0) + PageXml(1) + PageXml(2);
        ASSERT_TRUE(Undo()->Undo(Document()));
        EXPECT_EQ(PageXml(0) + PageXml(1) + PageXml(2), before);
        ASSERT_TRUE(Undo()->Redo(Document()));
        EXPECT_EQ(PageXml(0) + PageXml(1) + PageXml(2), after);
        ASSERT_TRUE(Undo()->Undo(Document()));
        EXPECT_FALSE(Undo()->CanUndo(Document()));
    }
    // Replace: a mark and a step per page, its strike lines and caret its
    // parts.
    ToolDrag("ProofRead_Replace", 0, 2, 3, 1, 1, 5);
    ASSERT_EQ(PageAnnots(0).size(), 1u);
    ASSERT_EQ(PageAnnots(1).size(), 1u);
    auto* first = dynamic_cast<CQD_ReplaceAnnot*>(LastMark(0));
    ASSERT_NE(first, nullptr);
    // Lines 2 to 4 of page 1: three strike lines and the caret.
    EXPECT_EQ(PathObjects(first->GetAppearance()).size(), 4u);
    QVector<XK::CFX_RectF> parts;
    first->GetPartRects(parts);
    ASSERT_EQ(parts.size(), 4);
    EXPECT_NEAR(parts[0].top, CharBox(0, 2, 3).top, 0.5f);
    EXPECT_NEAR(parts[3].width, 2.5f, 0.001f);
    // The caret follows the page's last selected line.
    EXPECT_NEAR(parts[3].top, parts[2].bottom() - 5.0f / 3, 0.01f);
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(PageAnnots(0).size() + PageAnnots(1).size(), 1u);
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(PageAnnots(0).size() + PageAnnots(1).size(), 0u);
    EXPECT_FALSE(Undo()->CanUndo(Document()));
    // A release without selection (a drag over the blank margin) makes
    // nothing and no step.
    Use(QStringLiteral("ProofRead_Delete"));
    IQD_ToolHandler* tool = Tool("ProofRead_Delete");
    tool->OnLButtonDown(PageView(0), Device(0, 90, 3));
    tool->OnMouseMove(PageView(0), Device(0, 110, 8));
    tool->OnLButtonUp(PageView(0), Device(0, 110, 8));
    EXPECT_TRUE(PageAnnots(0).empty());
    EXPECT_FALSE(Undo()->CanUndo(Document()));
}

// ---- the pointer ---------------------------------------------------------------------------------

TEST_F(TextMarksTest, MarksTakeThePointerUnderTheirToolOrTheHand) {
    ShowPage(0);
    ToolDrag("ProofRead_Delete", 0, 1, 1, 0, 1, 8);
    ToolDrag("ProofRead_Replace", 0, 3, 1, 0, 3, 8);
    ASSERT_EQ(PageAnnots(0).size(), 2u);
    IQD_Annot* del = Wrapper(0, PageAnnots(0)[0]);
    IQD_Annot* replace = Wrapper(0, PageAnnots(0)[1]);
    ASSERT_NE(del, nullptr);
    ASSERT_NE(replace, nullptr);
    // A point on the delete outline's left edge, and one 4 mm inside it.
    const XK::CFX_RectF line = CharBox(0, 1, 1);
    const QPoint onStroke = Device(0, line.left, line.top + line.height / 2);
    const QPoint inside = Device(0, line.left + 4, line.top + line.height / 2);
    const XK::CFX_RectF struck = CharBox(0, 3, 4);
    const QPoint onStrike = Device(0, struck.left, struck.top + (struck.height - 0.3f) / 2);
    Use("Hand");
    Click(inside);
    EXPECT_FALSE(del->IsSelected());
    Click(onStroke);
    EXPECT_TRUE(del->IsSelected());
    Click(onStrike);
    EXPECT_TRUE(replace->IsSelected());
    // Under the replace tool only replace marks react.
    Document()->ClearAnnotSelection();
    Use("ProofRead_Replace");
    Click(onStroke);
    EXPECT_FALSE(del->IsSelected());
    Click(onStrike);
    EXPECT_TRUE(replace->IsSelected());
    EXPECT_EQ(PageAnnots(0).size(), 2u);
    // Neither moves when dragged under the hand.
    Use("Hand");
    Document()->ClearAnnotSelection();
    const std::string before = AnnotXml(del->GetXKAnnot());
    Drag(onStroke, onStroke + QPoint(40, 30));
    Paint();
    EXPECT_EQ(AnnotXml(del->GetXKAnnot()), before);
    // A double click shows the pop-up note, a second hides it.
    ASSERT_NE(Popups(), nullptr);
    DoubleClick(onStroke);
    EXPECT_TRUE(Popups()->IsPopupVisible(Document(), del));
    DoubleClick(onStroke);
    EXPECT_FALSE(Popups()->IsPopupVisible(Document(), del));
    // Delete removes the selected mark, and undo brings it back.
    Click(onStroke);
    ASSERT_TRUE(del->IsSelected());
    Key(Qt::Key_Delete);
    Paint();
    ASSERT_EQ(PageAnnots(0).size(), 1u);
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(PageAnnots(0).size(), 2u);
}

TEST_F(TextMarksTest, ChangeFontMarkIsNotMovedAndItsNoteHangsAtTheOutline) {
    ShowPage(0);
    ToolDrag("ProofRead_ChangeFont", 0, 2, 1, 0, 2, 8);
    IQD_Annot* mark = LastMark(0);
    ASSERT_NE(dynamic_cast<CQD_ChangeFontAnnot*>(mark), nullptr);
    const XK::CFX_RectF line = CharBox(0, 2, 1);
    const QPoint onStroke = Device(0, line.left, line.top + line.height / 2);
    Use("Hand");
    Click(onStroke);
    ASSERT_TRUE(mark->IsSelected());
    const std::string before = AnnotXml(mark->GetXKAnnot());
    Drag(onStroke, onStroke + QPoint(30, 40));
    Paint();
    EXPECT_EQ(AnnotXml(mark->GetXKAnnot()), before);
    // The pop-up hangs at the outline's lower right point.
    const std::unique_ptr<XK::CPathData> outline(dynamic_cast<CQD_ChangeFontAnnot*>(mark)->GetFirstPathPoints());
    float bestX = 0, bestY = 0;
    for (const XK::CPathPoint& p : outline->GetPoints())
        if (p.type != XK::kPathClose && p.x + p.y > bestX + bestY) bestX = p.x, bestY = p.y;
    const QPointF anchor = PageView(0)->PagePointToDevice(bestX, bestY);
    EXPECT_EQ(mark->GetPopupAnchor(), QPoint(static_cast<int>(anchor.x()), static_cast<int>(anchor.y())));
    // Under another proof-reading tool it ignores the pointer.
    Document()->ClearAnnotSelection();
    Use("ProofRead_Delete");
    Click(onStroke);
    EXPECT_FALSE(mark->IsSelected());
}

// ---- move and space --------------------------------------------------------------------------------

TEST_F(TextMarksTest, MoveAndSpaceClicksOffTheTextMarkNothing) {
    ShowPage(0);
    struct Case {
        const char* tool;
        int command;
    } cases[] = {{"ProofRead_MoveForword", 10529}, {"ProofRead_MoveBack", 10530}, {"ProofRead_IncreaseSpace", 10527},
                 {"ProofRead_Insert", 10524}};
    // A forward press on a character first, so that a later press beside
    // the text would find its point still kept.
    ASSERT_TRUE(Command(10529));
    Click(CharPoint(0, 2, 4, 0.6f));
    ASSERT_EQ(PageAnnots(0).size(), 1u);
    ASSERT_TRUE(Undo()->Undo(Document()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        ASSERT_TRUE(Command(c.command));
        Click(Device(0, 100, 5));
        Drag(Device(0, 95, 4), Device(0, 110, 8));
        EXPECT_TRUE(PageAnnots(0).empty());
        EXPECT_FALSE(Undo()->CanUndo(Document()));
    }
}

TEST_F(TextMarksTest, BackMoveKeepsTheFirstLineOfItsDragUpToThePageEdge) {
    ShowPage(0);
    ASSERT_TRUE(Command(10530));
    auto* tool = dynamic_cast<CQD_MoveToolHandler*>(Tool("ProofRead_MoveBack"));
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->IsForward());
    // Over three lines: the bracket takes the first line's selected part.
    const QPoint from = CharPoint(0, 1, 3, -0.5f), to = CharPoint(0, 3, 6, 0.8f);
    const std::vector<XK::CFX_RectF> lines = LineRects(0, from, to);
    ASSERT_EQ(lines.size(), 3u);
    Drag(from, to);
    ASSERT_EQ(PageAnnots(0).size(), 1u);
    const XK::CFX_RectF& l = lines[0];
    ExpectBox(LastMark(0)->GetBoundary(), {l.left - 3, l.top - l.height / 2 - 3, l.width + 6, 2 * l.height + 6});
    // Only the first line shows highlighted while dragging; beyond the
    // page's edge the drag keeps selecting up to it.
    tool->OnLButtonDown(PageView(0), from);
    tool->OnMouseMove(PageView(0), Device(0, 300, 20 + 6.0f * 1 + 3.5f));
    std::vector<XK::CFX_RectF> shown;
    PageView(0)->GetTextSelectionRects(shown);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(tool->SavedRect().left, l.left, 0.01f);
    EXPECT_NEAR(tool->SavedRect().right(), CharBox(0, 1, 9).right(), 0.01f);
    tool->OnLButtonUp(PageView(0), Device(0, 300, 20 + 6.0f * 1 + 3.5f));
    EXPECT_EQ(PageAnnots(0).size(), 2u);
}

// ---- style ---------------------------------------------------------------------------------------

TEST_F(TextMarksTest, StyleColourAndWidthReachTheSavedFile) {
    m_settings->SetValue(QStringLiteral("Insert/LineColor"), 65280, kGroup);
    m_settings->SetValue(QStringLiteral("Insert/LineWidth"), 1.0, kGroup);
    m_settings->SetValue(QStringLiteral("Insert/Alpha"), 300, kGroup);
    ShowPage(0);
    ASSERT_TRUE(Command(10524));
    Click(CharPoint(0, 2, 3, 0.6f));
    IQD_Annot* mark = LastMark(0);
    ASSERT_NE(mark, nullptr);
    // Without a Creator in the style the user's name stays.
    EXPECT_EQ(mark->GetCreator(), m_app->GetUserName().toStdWString());
    EXPECT_TRUE(mark->GetRemark().empty());
    const uint32_t id = mark->GetXKAnnot()->GetID();
    std::unique_ptr<XK::CParser> reopened = SaveAndReopen(QStringLiteral("styled.ofd"));
    ASSERT_NE(reopened, nullptr);
    XK::CAnnot* saved = FindAnnot(reopened->GetDocument(XK::DocRef{0, -1}), 0, id);
    ASSERT_NE(saved, nullptr);
    const std::vector<XK::CPathObject*> paths = PathObjects(saved->GetAppearance());
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_FLOAT_EQ(paths[0]->GetLineWidth(false), 1.0f);
    XK::CColor* stroke = paths[0]->GetStrokeColor(false);
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(stroke->GetRGB(true), 0x00FF00u);
    // A hand-written 300 is clamped, not cut to its low byte.
    EXPECT_EQ(stroke->GetAlpha(), 255);
}

// ---- marks from files ----------------------------------------------------------------------------

// A mark read from a file with fewer path objects than its kind draws, or
// none, is shown and never fails: not hit, no frames, the pop-up at its
// Boundary's origin.
TEST_F(TextMarksTest, MarksWithoutTheirPartsAreInert) {
    Use("Hand");
    // Relation parameters of any value are never read.
    const QString relation = QStringLiteral(
        "<ofd:Parameters><ofd:Parameter Name=\"RelationPageIndex\">-99999999999</ofd:Parameter>"
        "<ofd:Parameter Name=\"RelationAnnotID\">900</ofd:Parameter></ofd:Parameters>");
    for (const char* subtype : {"Delete", "Note", "ChangeFont", "Replace", "Insert", "IncreaseSpace", "MoveBack",
                                "TransferTo", "TransferFrom"}) {
        SCOPED_TRACE(subtype);
        const bool transfer = QLatin1String(subtype).startsWith(QLatin1String("Transfer"));
        IQD_Annot* mark = AddAnnotXml(
            0, AnnotElement(QStringLiteral("ID=\"900\" Type=\"Path\" Subtype=\"%1\" Boundary=\"20 20 30 10\"")
                                .arg(QLatin1String(subtype)),
                            (transfer ? relation : QString()) +
                                QStringLiteral("<ofd:Appearance Boundary=\"20 20 30 10\"/>")));
        ASSERT_NE(mark, nullptr);
        IQD_AnnotHandler* handler = Manager()->FindHandler(QLatin1String(subtype));
        ASSERT_NE(handler, nullptr);
        EXPECT_FALSE(handler->HitTest(PageView(0), mark, Device(0, 20, 20)));
        EXPECT_FALSE(handler->HitTest(PageView(0), mark, Device(0, 35, 25)));
        QRect rect;
        handler->GetDeviceRect(rect, PageView(0), mark);
        EXPECT_TRUE(rect.isEmpty());
        const QPointF origin = PageView(0)->PagePointToDevice(20, 20);
        EXPECT_EQ(mark->GetPopupAnchor(), QPoint(static_cast<int>(origin.x()), static_cast<int>(origin.y())));
        if (auto* replace = dynamic_cast<CQD_ReplaceAnnot*>(mark)) {
            QVector<XK::CFX_RectF> parts;
            replace->GetPartRects(parts);
            EXPECT_TRUE(parts.isEmpty());
        }
        Document()->AddSelectedAnnot(mark);
        Paint();
        Document()->ClearAnnotSelection();
        PageView(0)->DeleteAnnot(mark->GetXKAnnot(), false);
        Manager()->ReleaseAnnot(mark, true);
    }
}

// ---- the transfer pair ---------------------------------------------------------------------------

std::wstring Parameter(XK::CAnnot* annot, const wchar_t* name) {
    const XK::CParameters& list = annot->GetParameters();
    for (int i = 0; i < list.GetCount(); ++i) {
        XK::CParameter p;
        if (list.GetAt(i, p) && p.GetName() == name) return p.GetValue();
    }
    return {};
}

class TransferTest : public TextMarksTest {
protected:
    void SetUp() override {
        TextMarksTest::SetUp();
        if (HasFatalFailure()) return;
        m_window->CloseAllChildFrames();
        OpenPages(8);
        Use(QStringLiteral("ProofRead_Transfer"));
        m_tool = dynamic_cast<CQD_TransferToolHandler*>(Tool("ProofRead_Transfer"));
        ASSERT_NE(m_tool, nullptr);
    }
    // Selects columns 2 to 7 of a line and releases.
    void Select(int page, int line) {
        m_tool->OnLButtonDown(PageView(page), CharPoint(page, line, 2, -0.5f));
        m_tool->OnMouseMove(PageView(page), CharPoint(page, line, 7, 0.8f, 0.5f));
        m_tool->OnLButtonUp(PageView(page), CharPoint(page, line, 7, 0.8f, 0.5f));
    }
    // A click; any message box it shows is answered with button (none:
    // counted and cancelled).
    void ClickAt(CQD_PageView* view, const QPoint& at, const QString& button = {}) {
        if (!button.isEmpty()) {
            apptest::AnswerMessageBox(button, &m_asked);
        } else {
            QTimer::singleShot(0, [this] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    ++m_unexpected;
                    box->reject();
                }
            });
        }
        m_tool->OnLButtonDown(view, at);
        m_tool->OnLButtonUp(view, at);
        QApplication::processEvents();
    }
    bool PopupShows(const QString& text) {
        for (QTextEdit* edit : m_window->findChildren<QTextEdit*>(QStringLiteral("textEdit")))
            if (edit->isVisible() && edit->toPlainText() == text) return true;
        return false;
    }

    CQD_TransferToolHandler* m_tool = nullptr;
    QString m_asked;
    int m_unexpected = 0;
};

TEST_F(TransferTest, SelectThenClickTheDestinationLinksThePair) {
    // A step before the pair.
    ASSERT_TRUE(Command(10524));
    Click(CharPoint(0, 0, 3, 0.6f));
    ASSERT_EQ(PageAnnots(0).size(), 1u);
    ASSERT_TRUE(Command(10526));
    EXPECT_EQ(m_provider->GetCurrentToolName(), "ProofRead_Transfer");
    Document()->SetModified(false);
    // 1. The selection on page 3 makes the To mark.
    Select(2, 1);
    ASSERT_EQ(PageAnnots(2).size(), 1u);
    IQD_Annot* to = LastMark(2);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(to->GetSubtype(), L"TransferTo");
    EXPECT_EQ(to->GetRemark(), L"转移到第？页");
    EXPECT_TRUE(m_tool->IsWaiting());
    EXPECT_TRUE(Document()->IsModified());
    const std::wstring text = m_tool->SelectedText().toStdWString();
    EXPECT_FALSE(text.empty());
    const std::vector<XK::CFX_RectF> lines =
        LineRects(2, CharPoint(2, 1, 2, -0.5f), CharPoint(2, 1, 7, 0.8f, 0.5f));
    ASSERT_EQ(lines.size(), 1u);
    ExpectBox(to->GetBoundary(), {lines[0].left - 5, lines[0].top - 5, lines[0].width + 10, lines[0].height + 10});
    Popups()->ShowPopup(Document(), to);
    // 2. A click on the blank margin asks nothing and keeps waiting.
    ClickAt(PageView(6), Device(6, 100, 5));
    EXPECT_EQ(m_unexpected, 0);
    EXPECT_TRUE(m_tool->IsWaiting());
    EXPECT_TRUE(PageAnnots(6).empty());
    // 3. A character of page 7, and Yes.
    ClickAt(PageView(6), CharPoint(6, 3, 4, 0.6f), QStringLiteral("确定"));
    EXPECT_EQ(m_asked, QStringLiteral("确定将批注移出内容移入到此处？"));
    EXPECT_FALSE(m_tool->IsWaiting());
    ASSERT_EQ(PageAnnots(6).size(), 1u);
    XK::CAnnot* from = PageAnnots(6)[0];
    EXPECT_EQ(from->GetSubtype(), L"TransferFrom");
    EXPECT_EQ(from->GetRemark(), L"从第3页移入：\n" + text);
    EXPECT_EQ(Parameter(to->GetXKAnnot(), L"RelationPageIndex"), L"7");
    EXPECT_EQ(Parameter(to->GetXKAnnot(), L"RelationAnnotID"), std::to_wstring(from->GetID()));
    EXPECT_EQ(Parameter(from, L"RelationPageIndex"), L"3");
    EXPECT_EQ(Parameter(from, L"RelationAnnotID"), std::to_wstring(to->GetXKAnnot()->GetID()));
    EXPECT_EQ(to->GetRemark(), L"移出到第7页");
    EXPECT_TRUE(PopupShows(QStringLiteral("移出到第7页")));
    // The caret's apex on the insertion position.
    const XK::CFX_RectF c = CharBox(6, 3, 4);
    XK::CFX_RectF fb;
    from->GetBoundary(fb.left, fb.top, fb.width, fb.height);
    ExpectBox(fb, {c.right() - 1.25f, c.bottom() - 5.0f / 3, 2.5f, 3.5f});
    // Saved and reopened, the pair keeps its link and both are drawn.
    {
        std::unique_ptr<XK::CParser> reopened = SaveAndReopen(QStringLiteral("transfer.ofd"));
        ASSERT_NE(reopened, nullptr);
        XK::CDocument* document = reopened->GetDocument(XK::DocRef{0, -1});
        XK::CAnnot* savedTo = FindAnnot(document, 2, to->GetXKAnnot()->GetID());
        XK::CAnnot* savedFrom = FindAnnot(document, 6, from->GetID());
        ASSERT_NE(savedTo, nullptr);
        ASSERT_NE(savedFrom, nullptr);
        EXPECT_EQ(savedTo->GetSubtype(), L"TransferTo");
        EXPECT_EQ(savedTo->GetRemark(), L"移出到第7页");
        EXPECT_EQ(Parameter(savedTo, L"RelationAnnotID"), std::to_wstring(from->GetID()));
        EXPECT_EQ(Parameter(savedFrom, L"RelationPageIndex"), L"3");
        EXPECT_EQ(savedFrom->GetRemark(), L"从第3页移入：\n" + text);
        ExpectDrawnInside(document, 2, to->GetBoundary());
        // The caret's Boundary is its box: the pointed join of its 0.3 mm
        // stroke reaches a little above it.
        ExpectDrawnInside(document, 6, fb, 0.5f);
    }
    // Neither mark is a step: undo takes the insert mark made before.
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_TRUE(PageAnnots(0).empty());
    EXPECT_EQ(PageAnnots(2).size(), 1u);
    EXPECT_EQ(PageAnnots(6).size(), 1u);
    EXPECT_FALSE(Undo()->CanUndo(Document()));
    // Both are hit under the tool: the From caret in its box, the To
    // outline on its stroke.
    IQD_AnnotHandler* fromHandler = Manager()->FindHandler(QStringLiteral("TransferFrom"));
    ASSERT_NE(fromHandler, nullptr);
    IQD_Annot* fromMark = Wrapper(6, from);
    EXPECT_TRUE(fromHandler->HitTest(PageView(6), fromMark, Device(6, fb.left + 1.25f, fb.top + 1.5f)));
    EXPECT_TRUE(fromHandler->IsEnabled(0));
}

TEST_F(TransferTest, CancelKeepsWaitingAndAToolSwitchForgets) {
    Select(2, 1);
    ASSERT_TRUE(m_tool->IsWaiting());
    IQD_Annot* to = m_tool->PendingToMark();
    // 4. Cancel keeps waiting; a later click still links.
    ClickAt(PageView(4), CharPoint(4, 2, 3, 0.6f), QStringLiteral("取消"));
    EXPECT_EQ(m_asked, QStringLiteral("确定将批注移出内容移入到此处？"));
    m_asked.clear();
    EXPECT_TRUE(m_tool->IsWaiting());
    EXPECT_TRUE(PageAnnots(4).empty());
    EXPECT_EQ(to->GetRemark(), L"转移到第？页");
    ClickAt(PageView(4), CharPoint(4, 2, 3, 0.6f), QStringLiteral("确定"));
    EXPECT_FALSE(m_asked.isEmpty());
    EXPECT_FALSE(m_tool->IsWaiting());
    EXPECT_EQ(PageAnnots(4).size(), 1u);
    EXPECT_EQ(to->GetRemark(), L"移出到第5页");
    // A double click neither clears nor makes anything.
    EXPECT_TRUE(m_tool->OnLButtonDblClk(PageView(2), CharPoint(2, 1, 3)));
    // 5. A tool switch forgets the pending mark.
    Select(3, 2);
    ASSERT_TRUE(m_tool->IsWaiting());
    Use(QStringLiteral("Hand"));
    EXPECT_FALSE(m_tool->IsWaiting());
    Use(QStringLiteral("ProofRead_Transfer"));
    ClickAt(PageView(5), CharPoint(5, 2, 3, 0.6f));
    EXPECT_EQ(m_unexpected, 0);
    EXPECT_TRUE(PageAnnots(5).empty());
    // The annotation list's deletion of the pending mark, and the release
    // of its wrapper, end the waiting too.
    Select(1, 2);
    ASSERT_TRUE(m_tool->IsWaiting());
    m_tool->CommitEdit(m_tool->PendingToMark()->GetXKAnnot());
    EXPECT_FALSE(m_tool->IsWaiting());
    Select(1, 3);
    ASSERT_TRUE(m_tool->IsWaiting());
    m_tool->ForgetPendingToMark(m_tool->PendingToMark());
    EXPECT_FALSE(m_tool->IsWaiting());
    // 7. A drag from page 2 released over page 3 selects on page 2 only.
    m_tool->OnLButtonDown(PageView(1), CharPoint(1, 4, 2));
    m_tool->OnMouseMove(PageView(2), CharPoint(2, 1, 5));
    EXPECT_FALSE(m_tool->HasSelection());
    m_tool->OnMouseMove(PageView(1), CharPoint(1, 4, 6, 0, 0.5f));
    EXPECT_EQ(m_tool->Selection().size(), 1u);
    m_tool->OnMouseMove(PageView(2), CharPoint(2, 1, 5));
    m_tool->OnLButtonUp(PageView(2), CharPoint(2, 1, 5));
    EXPECT_EQ(PageAnnots(2).size(), 1u);
    ASSERT_TRUE(m_tool->IsWaiting());
    EXPECT_EQ(m_tool->PendingToMark()->GetPageIndex(), 1);
}

// 6. The waiting belongs to the To mark's document.
TEST_F(TransferTest, AClickInAnotherDocumentIsNoDestination) {
    CQD_OFD_Document* a = Document();
    IQD_ChildFrame* frameA = m_window->GetActiveChildFrame();
    OpenPages(2);
    CQD_OFD_Document* b = Document();
    IQD_ChildFrame* frameB = m_window->GetActiveChildFrame();
    ASSERT_NE(a, b);
    CQD_PageView* viewB = PageView(0);
    ASSERT_NE(viewB, nullptr);
    m_window->ActivateChildFrame(frameA);
    Paint();
    ASSERT_EQ(Document(), a);
    Use(QStringLiteral("ProofRead_Transfer"));
    Select(2, 1);
    ASSERT_TRUE(m_tool->IsWaiting());
    IQD_Annot* to = m_tool->PendingToMark();
    const std::string before = AnnotXml(to->GetXKAnnot());
    const QPointF inB = viewB->PagePointToDevice(10 + 4.2f * 3 + 1.6f, 20 + 6.0f * 2 + 3);
    ClickAt(viewB, QPoint(static_cast<int>(inB.x()), static_cast<int>(inB.y())));
    EXPECT_EQ(m_unexpected, 0);
    XK::CDocument* other = b->GetSdkDocument();
    EXPECT_TRUE(other->GetPageAnnotLists(other->GetPage(0)).empty() ||
                other->GetPageAnnotLists(other->GetPage(0))[0]->GetAnnotCount() == 0);
    EXPECT_EQ(AnnotXml(to->GetXKAnnot()), before);
    EXPECT_TRUE(m_tool->IsWaiting());
    // Another document becoming the active one ends the waiting.
    m_window->ActivateChildFrame(frameB);
    Paint();
    EXPECT_EQ(Document(), b);
    EXPECT_FALSE(m_tool->IsWaiting());
}

// With the mouse in the window, as a user makes them: the ribbon's tool,
// a drag along a line from one of its characters (press and release on one
// level), one mark on release.
TEST_F(TextMarksTest, MouseDragAlongALineMakesTheMark) {
    for (const Row& row : kRows) {
        if (!row.drag) continue;
        SCOPED_TRACE(row.tool);
        const size_t before = PageAnnots(0).size();
        ASSERT_TRUE(Command(row.command));
        Drag(CharPoint(0, 1, 1), CharPoint(0, 1, 6));
        EXPECT_EQ(PageAnnots(0).size(), before + 1);
    }
}

}  // namespace
}  // namespace annottest
