// Text markup: the merge of selection rectangles, the marked-line paths,
// the four annotations made from a selection in the reader's window (one
// per page, undo steps, styles), saved, reopened, drawn, selected and
// deleted, their handlers, and the states of the "Text" menu.
#include <cmath>

#include <QApplication>
#include <QImage>

#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/CQD_BA_Instance.h"
#include "annot/markup/CQD_MarkupAnnots.h"
#include "annot/markup/MarkupGeometry.h"
#include "annot/textsel/CQD_MarkupToolHandlers.h"
#include "annot/textsel/CQD_TS_ToolHandler.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/IUndoMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "tests/annot/textsel/TextSelWindow.h"
#include "tests/app/AppFakes.h"

namespace annottest {
namespace {

using Rects = std::vector<XK::CFX_RectF>;

// The bound is strict: a difference of exactly 0.001 already counts as unequal. Sums such as 5.9 +
// 3 are not exact in float, so plain equality would fail.
bool Near(float a, float b) { return std::fabs(a - b) < 1e-3f; }

bool SameBox(const XK::CFX_RectF& a, const XK::CFX_RectF& b) {
    return Near(a.left, b.left) && Near(a.top, b.top) && Near(a.width, b.width) && Near(a.height, b.height);
}

// The limits are exclusive: a gap of 0.9 merges while 1.0 does not, and tops 0.4 apart merge while
// 0.5 does not. In the first case the second box ends at 4.1, yet the merged height is expected to
// stay 4, so the result keeps the vertical extent of the first box and grows in width.
TEST(MergeSelectionRects, Table) {
    struct Case {
        const char* name;
        Rects in;
        Rects out;
    } cases[] = {
        {"tops and bottoms within 0.5, a gap below 1.0", {{0, 0, 5, 4}, {5.9f, 0.4f, 3, 3.7f}}, {{0, 0, 8.9f, 4}}},
        {"a run of five touching boxes", {{0, 0, 2, 4}, {2, 0, 2, 4}, {4, 0, 2, 4}, {6, 0, 2, 4}, {8, 0, 2, 4}},
         {{0, 0, 10, 4}}},
        {"tops 0.5 apart", {{0, 0, 5, 4}, {5, 0.5f, 5, 3.5f}}, {{0, 0, 5, 4}, {5, 0.5f, 5, 3.5f}}},
        {"a gap of 1.0", {{0, 0, 5, 4}, {6, 0, 5, 4}}, {{0, 0, 5, 4}, {6, 0, 5, 4}}},
        {"B left of A", {{10, 0, 5, 4}, {5, 0, 5, 4}}, {{5, 0, 10, 4}}},
        {"zero sizes dropped", {{0, 0, 0, 4}, {20, 0, 5, 0}, {40, 0, 5, 4}}, {{40, 0, 5, 4}}},
        {"two lines stay apart", {{0, 0, 5, 4}, {0, 6, 5, 4}}, {{0, 0, 5, 4}, {0, 6, 5, 4}}},
    };
    for (const Case& c : cases) {
        const Rects merged = MergeSelectionRects(c.in);
        // The sizes have to match before the loop, which indexes c.out by the positions of merged.
        ASSERT_EQ(merged.size(), c.out.size()) << c.name;
        for (size_t i = 0; i < merged.size(); ++i) EXPECT_TRUE(SameBox(merged[i], c.out[i])) << c.name << " " << i;
    }
}

TEST(MarkupGeometry, PathsOfTheFourKinds) {
    std::unique_ptr<XK::CPathData> squiggle(BuildMarkupPath(MarkupKind::kSquiggly, 10.0f, 5.5f));
    const auto& points = squiggle->GetPoints();
    // Seven steps of 1.4 reach 9.8, still short of the width 10, so an eighth is taken; with the
    // start that makes nine points.
    ASSERT_EQ(points.size(), 9u);  // the start and 8 steps
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_TRUE(Near(points[i].x, 1.4f * static_cast<float>(i))) << i;
        // Even points lie on the base line at 5.5, odd ones a step higher at 4.1, so the wave
        // rises as far as it advances and its slopes are at 45 degrees.
        EXPECT_TRUE(Near(points[i].y, i % 2 == 1 ? 5.5f - 1.4f : 5.5f)) << i;
    }
    EXPECT_TRUE(Near(points.back().x, 11.2f));
    std::unique_ptr<XK::CPathData> strike(BuildMarkupPath(MarkupKind::kStrikeout, 10.0f, 4.0f));
    ASSERT_EQ(strike->GetPointCount(), 2u);
    // Half of the height 4, so the strike runs through the middle of the line box.
    EXPECT_TRUE(Near(strike->GetPoints()[0].y, 2.0f));
    EXPECT_TRUE(Near(strike->GetPoints()[1].x, 10.0f));
    std::unique_ptr<XK::CPathData> under(BuildMarkupPath(MarkupKind::kUnderline, 10.0f, 4.0f));
    // The full height, which is the bottom edge because y grows downwards.
    EXPECT_TRUE(Near(under->GetPoints()[0].y, 4.0f));
    std::unique_ptr<XK::CPathData> box(BuildMarkupPath(MarkupKind::kHighlight, 10.0f, 4.0f));
    EXPECT_EQ(box->GetPointCount(), 5u);  // four corners and the close
    // The two boxes span 8 to 28 across and 10 to 24 down. A margin of 3 on each side gives left
    // 5, top 7, width 20 + 6 = 26 and height 14 + 6 = 20.
    const XK::CFX_RectF bounds = MarkupBoundary({{10, 10, 5, 4}, {8, 20, 20, 4}});
    EXPECT_TRUE(SameBox(bounds, {5, 7, 26, 20}));
}

// Adds to the text selection window the lookups by which the tests find made annotations again.
// They read the page view's current objects at each call, so a result taken before a delete or an
// undo must be fetched anew.
class MarkupTest : public TextSelWindow {
protected:
    // The generated pages of text.
    bool OpenPages(float zoom = 1.0f) { return OpenAny(SampleFile("pages.ofd"), zoom); }
    CQD_PageView* Page(int index) { return PageView(index); }
    // The page's markup annotations of the subtype.
    std::vector<IQD_Annot*> MarkupOn(int pageIndex, const QString& subtype) {
        std::vector<IQD_Annot*> out;
        for (IQD_Annot* annot : Page(pageIndex)->GetAnnotObjects())
            if (QString::fromStdWString(annot->GetSubtype()) == subtype) out.push_back(annot);
        return out;
    }
    // A null annotation or one without an appearance gives an empty list, and objects in the
    // appearance that are not paths are skipped.
    std::vector<XK::CPathObject*> Paths(IQD_Annot* annot) {
        std::vector<XK::CPathObject*> out;
        XK::CPageBlockObject* appearance = annot ? annot->GetAppearance() : nullptr;
        for (int i = 0; appearance && i < appearance->GetObjectCount(); ++i)
            if (auto* path = dynamic_cast<XK::CPathObject*>(appearance->GetObject(i))) out.push_back(path);
        return out;
    }
    // Two characters on different lines of the page, the second one line
    // below the first.
    std::pair<size_t, size_t> TwoLines(int pageIndex) {
        // Takes the first pair in which box j starts below the bottom of box i, looking at most
        // 199 boxes ahead, and returns the character after j if there is one. With characters 0 to
        // 9 on the first line and 10 onwards on the next, the result is (0, 11). A pair of equal
        // indexes, {0, 0}, means that no second line was found.
        const Rects boxes = Boxes(pageIndex);
        for (size_t i = 0; i + 1 < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size() && j < i + 200; ++j)
                if (boxes[j].top > boxes[i].bottom()) return {i + 1 < boxes.size() ? i : 0, j + 1 < boxes.size() ? j + 1 : j};
        return {0, 0};
    }
    // Asks the text selection module by its name, the way a menu would, so the state comes through
    // the dispatch and not from a handler directly.
    bool MenuEnabled(int id) { return DispatchMenuIsEnabled(m_app.get(), QStringLiteral("OFD_TextSelect"), id); }
    bool MenuVisible(int id) { return DispatchMenuIsVisible(m_app.get(), QStringLiteral("OFD_TextSelect"), id); }
};

// The tool name and the annotation subtype are kept apart because they are not the same for each
// kind: the tool is "StrikeOut", the subtype "Strikeout", and the comparisons are case-sensitive.
struct ToolCase {
    const char* tool;
    const char* subtype;
};
const ToolCase kTools[] = {
    {"Highlight", "Highlight"}, {"Underline", "Underline"}, {"Squiggly", "Squiggly"}, {"StrikeOut", "Strikeout"}};

// The kinds run one after another on the same page and text, so each round has to end with its
// annotation deleted, or the next one would start on a marked page.
TEST_F(MarkupTest, EachToolMarksTwoLinesSavesReopensAndDeletes) {
    ASSERT_TRUE(OpenPages());
    const auto [first, second] = TwoLines(0);
    // Equal indexes are how TwoLines reports failure; going on would make the drag start and end
    // on the same character.
    ASSERT_NE(first, second);
    const QPoint from = CharCentre(0, first);
    const QPoint to = CharCentre(0, second);
    // Taken before the first mark exists, as the reference that tells paper from glyph pixels in
    // the highlight check.
    const QImage before = RenderPage(Document()->GetSdkDocument(), 0, 4.0f);
    // Numbers the files, so that the kinds do not overwrite each other's output; the "deleted"
    // file of a round reuses the number of its "marked" one.
    int saves = 0;
    for (const ToolCase& c : kTools) {
        SCOPED_TRACE(c.tool);
        const QString subtype = QString::fromLatin1(c.subtype);
        UseTool(QString::fromLatin1(c.tool));
        // The expectation is built from the same two device points as the drag, converted to page
        // space and passed through the same merge. It therefore tests that the tool marks what the
        // flow selection covers, while the merge rules themselves are tested in the table above.
        const Rects expected = MergeSelectionRects(CQD_TS_ToolHandler::FlowRects(
            Page(0), Page(0)->DevicePointToPage(from.x(), from.y()), Page(0)->DevicePointToPage(to.x(), to.y())));
        // Fewer than two rectangles would mean that the drag did not span two lines, and the path
        // count below would prove little.
        ASSERT_GE(expected.size(), 2u);
        DragOn(from, to);
        const std::vector<IQD_Annot*> made = MarkupOn(0, subtype);
        ASSERT_EQ(made.size(), 1u);
        IQD_Annot* annot = made.front();
        // The four kinds share this one type; the subtype alone tells them apart, which is why
        // MarkupOn filters by it.
        EXPECT_EQ(annot->GetType(), XK::kAnnotHighlight);
        EXPECT_EQ(Paths(annot).size(), expected.size());
        // Making the markup uses up the selection, so a further command needs a new drag.
        EXPECT_TRUE(Selection(0).empty());
        const XK::CFX_RectF boundary = annot->GetBoundary();
        EXPECT_TRUE(SameBox(boundary, MarkupBoundary(expected)));
        // The ID is kept by value, because the object behind annot is deleted below and the one
        // that undo brings back is looked up afresh.
        const uint32_t id = annot->GetXKAnnot()->GetID();

        // Saved and read again: in the page's list with its Boundary.
        {
            std::unique_ptr<XK::CParser> saved = SaveAndReopen(QStringLiteral("marked%1.ofd").arg(++saves));
            XK::CDocument* reread = saved ? saved->GetDocument(XK::DocRef{0, -1}) : nullptr;
            ASSERT_NE(reread, nullptr);
            // Without this flag a page whose lists lost the annotation would pass, since the loop
            // would simply find nothing to compare.
            bool found = false;
            for (XK::CAnnots* list : reread->GetPageAnnotLists(reread->GetPage(0))) {
                for (int i = 0; i < list->GetAnnotCount(); ++i) {
                    XK::CAnnot* read = list->GetAnnot(i);
                    if (QString::fromStdWString(read->GetSubtype()) != subtype) continue;
                    float x, y, w, h;
                    // The stored record returns its box as four numbers; they are put in the order
                    // left, top, width, height to compare with the boundary taken before saving.
                    read->GetBoundary(x, y, w, h);
                    EXPECT_TRUE(SameBox({x, y, w, h}, boundary));
                    EXPECT_EQ(read->GetType(), XK::kAnnotHighlight);
                    found = true;
                }
            }
            EXPECT_TRUE(found);
            if (c.subtype == std::string("Highlight")) {
                // Yellow over the paper, the glyphs still dark.
                const QImage after = RenderPage(reread, 0, 4.0f);
                const XK::CFX_RectF line = expected.front();
                int paper = 0, yellow = 0, glyphs = 0, dark = 0;
                // Page units times 4 give pixels, and 0.3 is cut off at each side to stay clear of
                // blended edge pixels. For a line with top 30 and height 4 the rows run from 30.3
                // * 4 = 121 up to but not including 33.7 * 4 = 134.
                for (int y = static_cast<int>((line.top + 0.3f) * 4); y < static_cast<int>((line.bottom() - 0.3f) * 4); ++y) {
                    for (int x = static_cast<int>((line.left + 0.3f) * 4); x < static_cast<int>((line.right() - 0.3f) * 4); ++x) {
                        const QColor was = before.pixelColor(x, y);
                        const QColor now = after.pixelColor(x, y);
                        // Pixels are sorted by their colour before the mark. Nearly white counts
                        // as paper and nearly black as glyph; the smoothed edges in between belong
                        // to neither and are left out.
                        if (was.red() > 240 && was.green() > 240 && was.blue() > 240) {
                            ++paper;
                            if (now.red() > 200 && now.green() > 200 && now.blue() < 100) ++yellow;
                        } else if (was.red() < 80 && was.green() < 80 && was.blue() < 80) {
                            ++glyphs;
                            // Blue is left out of this test; a fill painted opaquely over the text
                            // would raise red and green and fail here.
                            if (now.red() < 100 && now.green() < 100) ++dark;
                        }
                    }
                }
                ASSERT_GT(paper, 0);
                // More than nine tenths are required, not all, which leaves room for stray pixels:
                // of 1000 paper pixels at least 901 have to be yellow.
                EXPECT_GT(yellow, paper * 9 / 10);
                // A line without dark pixels gives 0 on both sides, and the strict comparison 0 >
                // 0 would fail for no reason.
                if (glyphs > 0) {
                    EXPECT_GT(dark, glyphs * 9 / 10);
                }
            }
        }

        // Under "Hand" a click selects it; deleting it, saving and reading
        // again finds it gone, and one undo brings it back with its ID.
        UseTool(QStringLiteral("Hand"));
        // The click goes to the middle of the first marked line, not of the Boundary, because the
        // handler hits the lines and the space between two of them would miss.
        const XK::CFX_RectF line = expected.front();
        Click(Device(0, line.left + line.width / 2, line.top + line.height / 2));
        EXPECT_TRUE(annot->IsSelected());
        EXPECT_EQ(Document()->GetCurrentAnnot(), annot);
        ASSERT_TRUE(Manager()->DoDeleteAnnot(annot, false));
        EXPECT_TRUE(MarkupOn(0, subtype).empty());
        {
            // Saving after the delete shows that the annotation left the document's data and not
            // just the page view.
            std::unique_ptr<XK::CParser> saved = SaveAndReopen(QStringLiteral("deleted%1.ofd").arg(saves));
            XK::CDocument* reread = saved ? saved->GetDocument(XK::DocRef{0, -1}) : nullptr;
            ASSERT_NE(reread, nullptr);
            for (XK::CAnnots* list : reread->GetPageAnnotLists(reread->GetPage(0)))
                for (int i = 0; i < list->GetAnnotCount(); ++i)
                    EXPECT_NE(QString::fromStdWString(list->GetAnnot(i)->GetSubtype()), subtype);
        }
        // One step has to undo the delete alone; a second would take back the making of the
        // annotation too.
        ASSERT_TRUE(Undo()->Undo(Document()));
        // Searched again instead of using annot, which was given to the delete and may no longer
        // be a live object.
        const std::vector<IQD_Annot*> back = MarkupOn(0, subtype);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back.front()->GetXKAnnot()->GetID(), id);
        // Leave the page clean for the next kind.
        ASSERT_TRUE(Manager()->DoDeleteAnnot(back.front(), false));
    }
}

// Each markup tool marks a drag that starts on a character and runs along
// its line at one level.
TEST_F(MarkupTest, EachToolMarksALevelDragAlongALine) {
    ASSERT_TRUE(OpenPages());
    const QPoint from = CharCentre(0, 1);
    // The end takes its height from the start, because centres of characters on one line can
    // differ in height and the drag is meant to be exactly horizontal.
    const QPoint to(CharCentre(0, 4).x(), from.y());
    for (const ToolCase& c : kTools) {
        SCOPED_TRACE(c.tool);
        const QString subtype = QString::fromLatin1(c.subtype);
        UseTool(QString::fromLatin1(c.tool));
        DragOn(from, to);
        const std::vector<IQD_Annot*> made = MarkupOn(0, subtype);
        ASSERT_EQ(made.size(), 1u);
        // A drag within one line merges into a single rectangle, hence a single path.
        EXPECT_EQ(Paths(made.front()).size(), 1u);
        ASSERT_TRUE(Manager()->DoDeleteAnnot(made.front(), false));
    }
}

TEST_F(MarkupTest, OnePerPageAndItsUndoSteps) {
    // The small zoom brings the end of the first page and the start of the second into the window
    // together, as the drag across them needs.
    ASSERT_TRUE(OpenPages(0.3f));
    for (const ToolCase& c : kTools) {
        SCOPED_TRACE(c.tool);
        const QString subtype = QString::fromLatin1(c.subtype);
        UseTool(QStringLiteral("TextSel"));
        // Runs from the third last character of page 0 to the fourth of page 1. The subtraction is
        // unsigned, so page 0 must hold at least three characters.
        DragOn(CharCentre(0, Boxes(0).size() - 3), CharCentre(1, 3) + QPoint(0, 1));
        ASSERT_FALSE(Selection(0).empty());
        ASSERT_FALSE(Selection(1).empty());
        // The tool names are const char pointers; wrapping one side in std::string compares the
        // text, where == on two pointers would compare addresses.
        RunCommand(c.tool == std::string("Highlight") ? 11276
                   : c.tool == std::string("Underline") ? 11277
                   : c.tool == std::string("Squiggly")  ? 11278
                                                        : 11279);
        ASSERT_EQ(MarkupOn(0, subtype).size(), 1u);
        ASSERT_EQ(MarkupOn(1, subtype).size(), 1u);
        // Highlight and Underline put the annotations of both pages into one undo step, the other
        // two kinds record a step per page. After the first undo the sum over the pages is
        // therefore 0 for the former and 1 for the latter.
        const bool grouped = c.tool == std::string("Highlight") || c.tool == std::string("Underline");
        ASSERT_TRUE(Undo()->Undo(Document()));
        EXPECT_EQ(MarkupOn(0, subtype).size() + MarkupOn(1, subtype).size(), grouped ? 0u : 1u);
        if (!grouped) {
            ASSERT_TRUE(Undo()->Undo(Document()));
            EXPECT_EQ(MarkupOn(0, subtype).size() + MarkupOn(1, subtype).size(), 0u);
        }
    }
}

TEST_F(MarkupTest, StylesComeFromTheStoredDefaults) {
    ASSERT_TRUE(OpenPages());
    // Read before anything is stored, so these are the built-in values; the settings written
    // further down would change them for Squiggly.
    EXPECT_EQ(Markup("Underline")->Style().LineColor, 4306792);
    EXPECT_EQ(Markup("Squiggly")->Style().LineColor, 4306792);
    EXPECT_EQ(Markup("StrikeOut")->Style().LineColor, 4473593);
    EXPECT_EQ(Markup("Highlight")->Style().FillColor, 191487);

    // A stored default reaches a squiggly made from the menu before its
    // tool was ever current; a stored Creator replaces the user name.
    m_settings->SetValue("Squiggly/LineColor", 0x0000FF00, "Annot");
    m_settings->SetValue("Squiggly/Creator", QStringLiteral("校对员"), "Annot");
    // The selection tool is made current on purpose: the Squiggly tool must not be activated
    // before the command, or the test would miss a style that is loaded on activation alone.
    UseTool(QStringLiteral("TextSel"));
    const auto [first, second] = TwoLines(0);
    DragOn(CharCentre(0, first), CharCentre(0, second));
    RunCommand(11278);
    const std::vector<IQD_Annot*> squiggles = MarkupOn(0, QStringLiteral("Squiggly"));
    ASSERT_EQ(squiggles.size(), 1u);
    const std::vector<XK::CPathObject*> paths = Paths(squiggles.front());
    ASSERT_FALSE(paths.empty());
    XK::CColor* stroke = paths.front()->GetStrokeColor(false);
    ASSERT_NE(stroke, nullptr);
    // The stored green sits in the middle byte, so it reads the same whether red or blue comes
    // first; this check says nothing about byte order.
    EXPECT_EQ(stroke->GetRGB(true), 0x00FF00u);
    EXPECT_EQ(squiggles.front()->GetCreator(), L"校对员");

    // Without a stored Creator the user name.
    UseTool(QStringLiteral("TextSel"));
    // Selected again, because making the squiggly cleared the selection.
    DragOn(CharCentre(0, first), CharCentre(0, second));
    RunCommand(11279);
    const std::vector<IQD_Annot*> strikes = MarkupOn(0, QStringLiteral("Strikeout"));
    ASSERT_EQ(strikes.size(), 1u);
    // The Creator stored above belongs to Squiggly alone and must not reach a strikeout.
    EXPECT_EQ(QString::fromStdWString(strikes.front()->GetCreator()), m_app->GetUserName());
}

TEST_F(MarkupTest, GeometryOfTheMadeObjects) {
    ASSERT_TRUE(OpenPages());
    // Three lines of falling width with tops 6 apart. They span 20 to 70 across and 30 to 46 down,
    // which with the margin of 3 gives the expected box {17, 27, 56, 22}.
    const Rects lines = {{20, 30, 50, 4}, {20, 36, 40, 4}, {20, 42, 30, 4}};
    for (const ToolCase& c : kTools) {
        SCOPED_TRACE(c.tool);
        // Called directly, with no tool or selection involved, so the numbers below depend on the
        // given lines alone. The returned object is used instead of a search of the page.
        IQD_Annot* annot = Markup(QString::fromLatin1(c.tool))->CreatePageMarkup(Page(0), lines);
        ASSERT_NE(annot, nullptr);
        EXPECT_TRUE(SameBox(annot->GetBoundary(), {17, 27, 56, 22}));
        const std::vector<XK::CPathObject*> paths = Paths(annot);
        ASSERT_EQ(paths.size(), 3u);
        const bool highlight = c.tool == std::string("Highlight");
        for (size_t i = 0; i < paths.size(); ++i) {
            XK::CPathObject* path = paths[i];
            // A highlight is filled and has no stroke, the line kinds are the reverse.
            EXPECT_EQ(path->IsFill(), highlight);
            EXPECT_EQ(path->IsStroke(), !highlight);
            EXPECT_TRUE(Near(path->GetLineWidth(false), highlight ? 1.0f : 0.7f));
            // Path boxes are relative to the annotation's Boundary: the first line lies at 20 - 17
            // = 3 and 30 - 27 = 3, the second at 36 - 27 = 9 from the top, the third at 15.
            const XK::OfdBox box = path->GetBoundary();
            EXPECT_TRUE(Near(box.x, 3.0f));
            EXPECT_TRUE(Near(box.y, 3.0f + 6.0f * static_cast<float>(i)));
            // A squiggle gets 1.5 more than the line height of 4, room for the wave below the
            // text; this is the height 5.5 used in the path test.
            EXPECT_TRUE(Near(box.height, c.tool == std::string("Squiggly") ? 5.5f : 4.0f));
            const XK::CPathData* data = path->GetPathData();
            ASSERT_NE(data, nullptr);
            if (c.tool == std::string("StrikeOut")) {
                EXPECT_TRUE(Near(data->GetPoints()[0].y, 2.0f));
            }
            if (highlight) {
                EXPECT_EQ(data->GetPoints().back().type, XK::kPathClose);
            }
        }
    }
}

// A page view whose page space is its device space.
class IdentityView : public IQD_PageView {
public:
    int GetPageIndex() const override { return 0; }
    // Adding 0.5 and truncating rounds to the nearest pixel for coordinates from 0 upwards, which
    // is what the test passes in; a negative one would be pulled towards 0.
    QRect PageRectToDevice(const XK::CFX_RectF& r) override {
        const int left = static_cast<int>(r.left + 0.5f), top = static_cast<int>(r.top + 0.5f);
        return QRect(left, top, static_cast<int>(r.width + 0.5f), static_cast<int>(r.height + 0.5f));
    }
};

TEST_F(MarkupTest, HandlersHitTheLinesAndTakeEventsUnderTheirTools) {
    ASSERT_TRUE(OpenPages());
    // The path box is relative to the annotation, so the marked line covers 13 to 37 across and 23
    // to 27 down in page space, which IdentityView turns into the same device pixels.
    IQD_Annot* annot = AddAnnotXml(
        0, AnnotElement(QStringLiteral("Type=\"Highlight\" Subtype=\"Highlight\" Boundary=\"10 20 30 10\""),
                        QStringLiteral("<ofd:Appearance Boundary=\"10 20 30 10\"><ofd:PathObject Boundary=\"3 3 24 4\" "
                                       "Fill=\"true\" Stroke=\"false\"><ofd:AbbreviatedData>M 0 0 L 24 0 L 24 4 L 0 4 C"
                                       "</ofd:AbbreviatedData></ofd:PathObject></ofd:Appearance>")));
    // Same Type as the first but another Subtype, and no Appearance: it should reach the Underline
    // handler and offer no line to hit.
    IQD_Annot* bare = AddAnnotXml(
        0, AnnotElement(QStringLiteral("Type=\"Highlight\" Subtype=\"Underline\" Boundary=\"50 20 30 10\"")));
    ASSERT_NE(annot, nullptr);
    ASSERT_NE(bare, nullptr);
    auto* handler = dynamic_cast<CQD_MarkupAnnotHandler*>(Manager()->GetHandler(annot));
    auto* underline = dynamic_cast<CQD_MarkupAnnotHandler*>(Manager()->GetHandler(bare));
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(underline, nullptr);
    IdentityView view;
    // The line box is half open: x = 13 and y = 23 belong to it, x = 37 and y = 27 do not, so the
    // last pixel inside is (36, 26).
    EXPECT_TRUE(handler->HitTest(&view, annot, QPoint(13, 23)));   // left and top edges
    EXPECT_FALSE(handler->HitTest(&view, annot, QPoint(37, 24)));  // right edge
    EXPECT_FALSE(handler->HitTest(&view, annot, QPoint(20, 27)));  // bottom edge
    // The point lies inside the Boundary, which spans 50 to 80 and 20 to 30; a hit test on the
    // Boundary alone would accept it.
    EXPECT_FALSE(underline->HitTest(&view, bare, QPoint(60, 25)));  // no appearance
    QRect device;
    handler->GetDeviceRect(device, &view, annot);
    // The Boundary covers the pixels (10, 20) to (39, 29), as QRect corners are inclusive; the
    // device rectangle is one pixel larger on each side.
    EXPECT_EQ(device, QRect(QPoint(9, 19), QPoint(40, 30)));

    struct Case {
        const char* tool;
        bool highlight;
        bool underline;
    } cases[] = {{"Hand", true, true}, {"Highlight", true, false}, {"Underline", false, true}, {"TextSel", false, false}};
    // "Hand" reaches both kinds, a markup tool just its own kind, and the selection tool neither,
    // so that a press on marked text can start a selection.
    for (const Case& c : cases) {
        UseTool(QString::fromLatin1(c.tool));
        EXPECT_EQ(handler->IsEnabled(0), c.highlight) << c.tool;
        EXPECT_EQ(underline->IsEnabled(0), c.underline) << c.tool;
    }
    // Markup stays on its text and cannot be moved, but it can be deleted. The last tool set by
    // the loop is "TextSel", so deleting does not depend on the pointer being enabled.
    EXPECT_FALSE(handler->IsEnabled(1));
    EXPECT_TRUE(handler->IsEnabled(2));
}

TEST_F(MarkupTest, TextMenuStates) {
    const int markups[] = {11276, 11277, 11278, 11279};
    // Has to run before a document is opened, since it tests the menu without one.
    for (int id : {11271, 11272, 11273, 11276, 11277, 11278, 11279}) EXPECT_FALSE(MenuEnabled(id)) << "no document " << id;
    ASSERT_TRUE(OpenPages());
    UseTool(QStringLiteral("TextSel"));
    for (int id : markups) EXPECT_FALSE(MenuEnabled(id)) << "nothing selected " << id;
    const auto [first, second] = TwoLines(0);
    DragOn(CharCentre(0, first), CharCentre(0, second));
    for (int id : markups) EXPECT_TRUE(MenuVisible(id)) << id;
    EXPECT_TRUE(MenuVisible(11271));
    // While a markup tool is current the module's items stay hidden.
    UseTool(QStringLiteral("Highlight"));
    EXPECT_FALSE(MenuVisible(11272));
    UseTool(QStringLiteral("TextSel"));
    // Selected anew after the change of tools, so that the checks below cannot fail merely for
    // want of a selection.
    DragOn(CharCentre(0, first), CharCentre(0, second));
    Document()->RestrictPermissions(16);
    EXPECT_FALSE(MenuVisible(11271));
    Document()->RestrictPermissions(8);
    // The text is still selected here, so the missing edit right is what disables the four items.
    for (int id : markups) EXPECT_FALSE(MenuEnabled(id)) << "without edit " << id;

    // "全选当前页" selects the right-clicked page after clearing the others.
    ASSERT_TRUE(m_window->CloseAllChildFrames());
    // Opened afresh because the restrictions above would otherwise still apply, and at a small
    // zoom so that a character of page 1 can be clicked while page 0 holds the selection.
    ASSERT_TRUE(OpenPages(0.3f));
    UseTool(QStringLiteral("TextSel"));
    DragOn(CharCentre(0, 1), CharCentre(0, 8) + QPoint(0, 1));
    ASSERT_FALSE(Selection(0).empty());
    // The right click tells the module which page the command is for; the selection lies on page
    // 0, so a command that went by the selection would pick the wrong one.
    PressAt(CharCentre(1, 1), Qt::RightButton);
    ReleaseAt(CharCentre(1, 1), Qt::RightButton);
    RunCommand(11272);
    EXPECT_TRUE(Selection(0).empty());
    // One selected rectangle per character of the page, so the counts are equal when nothing is
    // left out.
    EXPECT_EQ(Selection(1).size(), Boxes(1).size());

    ASSERT_TRUE(m_window->CloseAllChildFrames());
    ASSERT_TRUE(OpenAny(SampleFile("text.pdf")));
    RunCommand(10103);
    DragOn(CharCentre(0, 0), CharCentre(0, 3) + QPoint(0, 1));
    ASSERT_FALSE(Selection(0).empty());
    // With text selected in a PDF this item works while the markup items do not, which shows that
    // the document's kind disables them and not an empty selection.
    EXPECT_TRUE(MenuEnabled(11271));
    for (int id : markups) EXPECT_FALSE(MenuEnabled(id)) << "PDF " << id;
}

}  // namespace
}  // namespace annottest
