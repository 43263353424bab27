#include "ofd/page/CPathData.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResource.h"
#include "ofd/page/IPathDataHolder.h"
#include "ofd/page/OwnerNotice.h"
#include "support/Locale.h"

namespace XK {
namespace {

// "M(0,0) L(10,0) C(0,0)": entry types as command letters, 0 entries as "+".
std::string Describe(const std::vector<CPathPoint>& points) {
    static const char kLetters[] = "+SMLQBAC";
    std::string text;
    for (const CPathPoint& p : points) {
        if (!text.empty()) text += ' ';
        text += (p.type >= 0 && p.type <= 7) ? kLetters[p.type] : '?';
        char buffer[64];
        char* end = std::to_chars(buffer, buffer + sizeof buffer, p.x).ptr;
        *end++ = ',';
        end = std::to_chars(end, buffer + sizeof buffer, p.y).ptr;
        text += '(' + std::string(buffer, end) + ')';
    }
    return text;
}

std::wstring Written(const CPathData& path) {
    std::wstring text;
    path.ToAbbreviatedData(6, text);
    return text;
}

// Runs each number test twice: in the process locale and under a locale
// whose decimal separator is a comma.
class PathDataText : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam() && !UseDecimalCommaLocale(LC_ALL)) GTEST_SKIP() << "no decimal-comma locale";
    }

private:
    CScopedLocale m_restore;
};

INSTANTIATE_TEST_SUITE_P(Locales, PathDataText, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "DecimalComma" : "ProcessLocale";
                         });

struct TextCase {
    const wchar_t* text;
    const char* entries;
    const wchar_t* written;
};

const TextCase kTextCases[] = {
    // A C on the start point retypes the last entry instead of adding one.
    {L"M 0 0 L 10 0 L 10 10 L 0 0 C", "M(0,0) L(10,0) L(10,10) C(0,0)", L"M 0 0 L 10 0 L 10 10 C"},
    // A C away from the start adds the close.
    {L"M 0 0 L 10 0 L 10 10 C", "M(0,0) L(10,0) L(10,10) C(0,0)", L"M 0 0 L 10 0 L 10 10 C"},
    {L"M 0 0 L 10 0 L 0 0", "M(0,0) L(10,0) L(0,0)", L"M 0 0 L 10 0 L 0 0"},
    // A curve that ends the text on its start closes; a trailing blank stops that.
    {L"M 0 0 Q 5 5 0 0", "M(0,0) Q(5,5) +(0,0) C(0,0)", L"M 0 0 Q 5 5 0 0 C"},
    {L"M 0 0 Q 5 5 0 0 ", "M(0,0) Q(5,5) +(0,0)", L"M 0 0 Q 5 5 0 0 "},  // the blank keeps it open
    {L"M 0 0 B 1 1 2 2 0 0", "M(0,0) B(1,1) +(2,2) +(0,0) C(0,0)", L"M 0 0 B 1 1 2 2 0 0 C"},
    {L"M 0 0 L 10 0 L 0 0", "M(0,0) L(10,0) L(0,0)", L"M 0 0 L 10 0 L 0 0"},
    // B with four numbers is a quadratic curve, with two a line.
    {L"M 0 0 B 1 1 2 2", "M(0,0) Q(1,1) +(2,2)", L"M 0 0 Q 1 1 2 2"},
    {L"M 0 0 B 1 1", "M(0,0) L(1,1)", L"M 0 0 L 1 1"},
    // Q with two numbers ends at its control point; written without a
    // leading blank at entry 0.
    {L"Q 5 5", "Q(5,5) +(5,5)", L"Q 5 5 5 5"},
    // A letter glued to a number belongs to its token; a letter where a
    // number is expected reads as 0.
    {L"M 1 2L 3 4", "M(1,2)", L"M 1 2"},
    {L"M 1 L 3 4", "M(1,0)", L"M 1 0"},
    {L"S 3 4", "M(3,4)", L"M 3 4"},
    // A second M after a subpath that came back to its start closes it;
    // the first M closes nothing.
    {L"M 0 0 L 10 0 L 0 0 M 5 5 L 6 6", "M(0,0) L(10,0) L(0,0) C(0,0) M(5,5) L(6,6)",
     L"M 0 0 L 10 0 L 0 0 C M 5 5 L 6 6"},
    {L"M 0.5 -1.25 L 1e2 3.14159 L +2 .5", "M(0.5,-1.25) L(100,3.14159) L(2,0.5)",
     L"M 0.5 -1.25 L 100 3.14159 L 2 0.5"},
    {L"M 0 0 A 10 10 30 1 1 0 10", "M(0,0) A(10,10) +(30,1) +(1,0) +(0,10)", L"M 0 0 A 10 10 30 1 1 0 10"},
    // Unknown characters are skipped; line breaks and tabs are no separators
    // inside a command but harmless between commands.
    {L"x M 1 1 ;\nL 2 2", "M(1,1) L(2,2)", L"M 1 1 L 2 2"},
    {L"C", "", L""},
    // Numbers beyond the float range, inf and nan read as 0.
    {L"M 1e39 2 L inf nan", "M(0,2) L(0,0)", L"M 0 2 L 0 0"},
};

TEST_P(PathDataText, ReadsAndWritesBack) {
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(testing::Message() << "text: \"" << std::string(c.text, c.text + std::wcslen(c.text)) << "\"");
        CPathData path;
        CFX_PathData outline;
        ASSERT_TRUE(CPathData::ParseAbbreviatedData(&path, &outline, c.text));
        EXPECT_EQ(Describe(path.GetPoints()), c.entries);
        EXPECT_EQ(Written(path), c.written);
    }
}

// A C that retyped the end of a curve or arc is written after it, so that
// the saved text reads back closed (the writer would otherwise drop it with
// the curve's end entry).
TEST_P(PathDataText, CurveCloseSurvivesWriting) {
    const wchar_t* const kTexts[] = {L"M 0 0 Q 5 5 0 0 C", L"M 0 0 B 1 1 2 2 0 0 C",
                                     L"M 0 0 A 5 5 0 0 1 10 0 A 5 5 0 0 1 0 0 C"};
    for (const wchar_t* text : kTexts) {
        SCOPED_TRACE(testing::Message() << std::string(text, text + std::wcslen(text)));
        CPathData path;
        ASSERT_TRUE(CPathData::ParseAbbreviatedData(&path, nullptr, text));
        EXPECT_EQ(path.GetPoints().back().type, kPathClose);
        EXPECT_EQ(Written(path), text);
        CPathData again;
        CFX_PathData outline;
        ASSERT_TRUE(CPathData::ParseAbbreviatedData(&again, &outline, Written(path)));
        EXPECT_EQ(Describe(again.GetPoints()), Describe(path.GetPoints()));
        EXPECT_TRUE(outline.GetPoints().back().ClosesFigure());
    }
}

// A curve back at its start that the text keeps open (testPathClip.ofd ends
// such a B with a blank) must stay open when written and read again.
TEST_P(PathDataText, OpenCurveBackAtItsStartStaysOpen) {
    const wchar_t* const kTexts[] = {L"M 0 0 Q 5 5 0 0 ", L"M 0 0 B 1 1 2 2 0 0 "};
    for (const wchar_t* text : kTexts) {
        SCOPED_TRACE(testing::Message() << std::string(text, text + std::wcslen(text)));
        CPathData path;
        ASSERT_TRUE(CPathData::ParseAbbreviatedData(&path, nullptr, text));
        EXPECT_NE(path.GetPoints().back().type, kPathClose);
        CPathData again;
        ASSERT_TRUE(CPathData::ParseAbbreviatedData(&again, nullptr, Written(path)));
        EXPECT_EQ(Describe(again.GetPoints()), Describe(path.GetPoints()));
    }
}

// Numbers a command lacks when the text ends read as 0, never as garbage.
TEST_P(PathDataText, NumbersCutOffByTheEndReadZero) {
    const TextCase kCases[] = {
        {L"M 0 0 L 5", "M(0,0) L(5,0)", L"M 0 0 L 5 0"},
        {L"M 7", "M(7,0)", L"M 7 0"},
        {L"M 0 0 Q 1 2 3", "M(0,0) Q(1,2) +(3,0)", L"M 0 0 Q 1 2 3 0"},
        {L"M 0 0 B 1 2 3", "M(0,0) B(1,2) +(3,0) +(0,0) C(0,0)", L"M 0 0 B 1 2 3 0 0 0 C"},
        {L"M 0 0 B 1 2 3 4 5", "M(0,0) B(1,2) +(3,4) +(5,0)", L"M 0 0 B 1 2 3 4 5 0"},
        {L"M 0 0 A 5 5 0", "M(0,0) A(5,5) +(0,0) +(0,0) +(0,0)", L"M 0 0 A 5 5 0 0 0 0 0"},
        {L"M 1 1 L", "M(1,1) L(0,0)", L"M 1 1 L 0 0"},
    };
    for (const TextCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)));
        CPathData path;
        ASSERT_TRUE(CPathData::ParseAbbreviatedData(&path, nullptr, c.text));
        EXPECT_EQ(Describe(path.GetPoints()), c.entries);
        EXPECT_EQ(Written(path), c.written);
    }
}

TEST_P(PathDataText, WritesFractionsWithSixDecimals) {
    CPathData path;
    path.MoveTo(0.353f, -2.5f);
    path.LineTo(1.0f / 3.0f, 1234.5678f);
    path.ClosePath();
    EXPECT_EQ(Written(path), L"M 0.353 -2.5 L 0.333333 1234.567749 C");
    std::wstring twoDecimals;
    path.ToAbbreviatedData(2, twoDecimals);
    EXPECT_EQ(twoDecimals, L"M 0.35 -2.5 L 0.33 1234.57 C");
}

TEST(CPathData, EmptyTextOrNullPathFails) {
    CPathData path;
    CFX_PathData outline;
    EXPECT_FALSE(CPathData::ParseAbbreviatedData(&path, &outline, L""));
    EXPECT_FALSE(CPathData::ParseAbbreviatedData(nullptr, &outline, L"M 0 0"));
    EXPECT_EQ(path.GetPointCount(), 0u);
    EXPECT_TRUE(outline.IsEmpty());
    // Blanks only: true, nothing read.
    EXPECT_TRUE(CPathData::ParseAbbreviatedData(&path, &outline, L"   "));
    EXPECT_EQ(path.GetPointCount(), 0u);
}

TEST(CPathData, ParseFillsTheOutline) {
    CPathData path;
    CFX_PathData outline;
    ASSERT_TRUE(CPathData::ParseAbbreviatedData(&path, &outline, L"M 1 2 L 3 4 C"));
    ASSERT_EQ(outline.GetPointCount(), 3u);
    EXPECT_EQ(outline.GetPoint(0).flag, CFX_PathData::kMoveTo);
    EXPECT_EQ(outline.GetPoint(1).flag, CFX_PathData::kLineTo);
    EXPECT_EQ(outline.GetPoint(2).flag, CFX_PathData::kLineTo | CFX_PathData::kCloseFigure);
}

// A C that retypes the last entry closes the path data's subpath too, so
// that the next M starts a new subpath and a later close leads back to it.
TEST(CPathData, RetypingCloseEndsTheSubpath) {
    CPathData path;
    ASSERT_TRUE(CPathData::ParseAbbreviatedData(&path, nullptr, L"M 0 0 L 10 0 L 0 0 C M 20 20 L 30 20 L 20 20 M 50 50"));
    EXPECT_EQ(Describe(path.GetPoints()),
              "M(0,0) L(10,0) C(0,0) M(20,20) L(30,20) L(20,20) C(20,20) M(50,50)");
    float x = 0, y = 0;
    path.GetStartPoint(x, y);
    EXPECT_EQ(x, 50.0f);
    EXPECT_EQ(y, 50.0f);
}

TEST(CPathData, WritesEntryZeroWithoutBlankButCAlwaysWithOne) {
    CPathData quad;
    quad.QuadTo(1, 2, 3, 4);
    EXPECT_EQ(Written(quad), L"Q 1 2 3 4");
    CPathData close;
    close.AppendPoints({{5, 6, kPathClose}});
    EXPECT_EQ(Written(close), L" C");
    CPathData start;
    start.StartAt(1, 1);
    start.BezierTo(1, 2, 3, 4, 5, 6);
    start.ArcTo(1, 2, 3, 1, 0, 4, 5);
    EXPECT_EQ(Written(start), L"S 1 1 B 1 2 3 4 5 6 A 1 2 3 1 0 4 5");
    // Entries a command needs past the end read as the last entry.
    CPathData cut;
    cut.AppendPoints({{0, 0, kPathMoveTo}, {1, 2, kPathBezierTo}, {3, 4, kPathContinuation}});
    EXPECT_EQ(Written(cut), L"M 0 0 B 1 2 3 4 3 4");
}

// ---- editing -----------------------------------------------------------------

class CountingHolder : public IPathDataHolder {
public:
    void OnPathDataChanged(CPathData* pathData) override {
        ++calls;
        last = pathData;
    }
    int calls = 0;
    CPathData* last = nullptr;
};

TEST(CPathData, CommandsKeepStartAndCurrentPoint) {
    CPathData path;
    CountingHolder holder;
    path.SetHolder(&holder);
    float x = 0, y = 0;

    path.ClosePath();  // no subpath: nothing
    EXPECT_EQ(path.GetPointCount(), 0u);
    EXPECT_EQ(holder.calls, 0);

    path.StartAt(1, 2);
    path.StartAt(9, 9);  // a subpath is open: nothing
    path.MoveTo(3, 4);   // open: the start stays (1, 2)
    path.GetStartPoint(x, y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    path.LineTo(5, 6);
    path.QuadTo(7, 8, 9, 10);
    path.BezierTo(1, 1, 2, 2, 3, 3);
    path.ArcTo(4, 5, 30, 1, 0, 6, 7);
    path.GetCurrentPoint(x, y);
    EXPECT_EQ(x, 6.0f);
    EXPECT_EQ(y, 7.0f);
    path.ClosePath();
    EXPECT_FALSE(path.IsSubpathOpen());
    path.GetCurrentPoint(x, y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(Describe(path.GetPoints()),
              "S(1,2) M(3,4) L(5,6) Q(7,8) +(9,10) B(1,1) +(2,2) +(3,3) A(4,5) +(30,1) +(0,0) +(6,7) C(1,2)");
    EXPECT_EQ(holder.calls, 7);
    EXPECT_EQ(holder.last, &path);

    path.MoveTo(8, 8);  // closed: the start moves
    path.GetStartPoint(x, y);
    EXPECT_EQ(x, 8.0f);
    EXPECT_EQ(y, 8.0f);
}

TEST(CPathData, AppendPointsAfterCloseMakesEntryZeroTheStart) {
    CPathData path;
    path.MoveTo(1, 1);
    path.LineTo(2, 2);
    path.ClosePath();
    CountingHolder holder;
    path.SetHolder(&holder);
    path.AppendPoints({{5, 5, kPathMoveTo}, {6, 6, kPathLineTo}, {7, 6, kPathLineTo}});
    EXPECT_EQ(holder.calls, 1);  // one rebuild for the whole list
    float x = 0, y = 0;
    path.GetStartPoint(x, y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
    path.GetCurrentPoint(x, y);
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(y, 6.0f);
    EXPECT_TRUE(path.IsSubpathOpen());
    path.AppendPoints({});
    EXPECT_EQ(holder.calls, 1);
    // Appending a path data to itself doubles it.
    path.AppendPathData(&path);
    EXPECT_EQ(path.GetPointCount(), 12u);
}

TEST(CPathData, CopyAndTakePoints) {
    CPathData source;
    source.MoveTo(1, 1);
    source.LineTo(2, 3);
    CPathData path;
    path.MoveTo(9, 9);
    path.CopyFrom(&source);
    EXPECT_EQ(Describe(path.GetPoints()), "M(1,1) L(2,3)");
    float x = 0, y = 0;
    path.GetCurrentPoint(x, y);
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(y, 3.0f);

    CountingHolder holder;
    path.SetHolder(&holder);
    path.CopyFrom(nullptr);
    path.TakePoints(nullptr);
    path.TakePoints(&path);  // itself: nothing, not deleted
    path.TakePoints(CPathData::Create());  // empty: deleted, nothing changes
    EXPECT_EQ(holder.calls, 0);
    EXPECT_EQ(path.GetPointCount(), 2u);

    CPathData* other = CPathData::Create();
    other->MoveTo(4, 4);
    other->LineTo(5, 5);
    other->LineTo(6, 4);
    path.TakePoints(other);  // deleted by TakePoints (the leak checker would say otherwise)
    EXPECT_EQ(Describe(path.GetPoints()), "M(4,4) L(5,5) L(6,4)");
    EXPECT_EQ(holder.calls, 1);
}

TEST(CPathData, PointAccessAndSetPoint) {
    CPathData path;
    EXPECT_EQ(path.GetPoint(0), nullptr);
    path.MoveTo(1, 1);
    path.LineTo(2, 2);
    path.LineTo(3, 3);
    ASSERT_NE(path.GetPoint(99), nullptr);
    EXPECT_EQ(*path.GetPoint(99), (CPathPoint{3, 3, kPathLineTo}));

    CountingHolder holder;
    path.SetHolder(&holder);
    path.SetPoint({7, 7, kPathLineTo}, 3);  // past the end: nothing
    EXPECT_EQ(holder.calls, 0);
    path.SetPoint({0, 5, kPathMoveTo}, 0);
    path.SetPoint({8, 9, kPathClose}, 2);
    float x = 0, y = 0;
    path.GetStartPoint(x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 5.0f);
    path.GetCurrentPoint(x, y);
    EXPECT_EQ(x, 8.0f);
    EXPECT_EQ(y, 9.0f);
    EXPECT_EQ(Describe(path.GetPoints()), "M(0,5) L(2,2) C(8,9)");
    EXPECT_EQ(holder.calls, 2);
}

TEST(CPathData, TranslateMovesPointsNotArcParameters) {
    CPathData path;
    path.Translate(1, 1);  // empty: nothing
    path.MoveTo(0, 0);
    path.QuadTo(1, 1, 2, 2);
    path.ArcTo(5, 6, 30, 1, 1, 10, 0);
    path.ClosePath();
    path.Translate(10, 20);
    EXPECT_EQ(Describe(path.GetPoints()),
              "M(10,20) Q(11,21) +(12,22) A(5,6) +(30,1) +(1,0) +(20,20) C(10,20)");
    float x = 0, y = 0;
    path.GetStartPoint(x, y);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 20.0f);
}

TEST(CPathData, ClearEmptiesAndNotifies) {
    CPathData path;
    path.MoveTo(3, 3);
    CountingHolder holder;
    path.SetHolder(&holder);
    path.Clear();
    EXPECT_EQ(path.GetPointCount(), 0u);
    EXPECT_FALSE(path.IsSubpathOpen());
    float x = 1, y = 1;
    path.GetStartPoint(x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(holder.calls, 1);
}

// ---- owner notices ---------------------------------------------------------

// A document registered for the test's lifetime, without a package.
class RegisteredDocument {
public:
    RegisteredDocument() : m_key(GetDocumentRegistry()->NewDocumentKey()) {
        auto document = std::make_shared<CDocument>();
        document->SetDocumentKey(m_key);
        m_document = document.get();
        GetDocumentRegistry()->Register(m_key, document);
    }
    ~RegisteredDocument() { GetDocumentRegistry()->Unregister(m_key); }
    const std::string& Key() const { return m_key; }
    CDocument* Get() const { return m_document; }

private:
    std::string m_key;
    CDocument* m_document = nullptr;
};

TEST(CPathData, PageOwnerIsMarkedModified) {
    RegisteredDocument document;
    std::unique_ptr<CPage> page(CPage::Create());
    page->SetDocumentKey(document.Key());
    CPathData path;
    path.SetOwner(page.get(), kOwnerPage);
    EXPECT_FALSE(page->IsModified());  // SetOwner sends nothing
    path.MoveTo(1, 1);
    EXPECT_TRUE(page->IsModified());
    EXPECT_TRUE(document.Get()->IsModified());
    EXPECT_FALSE(document.Get()->IsDocRootModified());
}

TEST(CPathData, DocumentOwnerGetsBothFlags) {
    CDocument document;
    CPathData path;
    path.SetOwner(&document, kOwnerDocument);
    path.LineTo(1, 1);
    EXPECT_TRUE(document.IsModified());
    EXPECT_TRUE(document.IsDocRootModified());
}

TEST(CPathData, ResourceFileOwnerIsMarked) {
    std::shared_ptr<CResource> part = CResource::Create(kResourcePartDocument);
    EXPECT_FALSE(part->IsModified());
    EXPECT_TRUE(NotifyOwnerModified(static_cast<IContentOwner*>(part.get()), kOwnerResourceFile, true));
    EXPECT_TRUE(part->IsModified());
    CPathData path;
    path.SetOwner(static_cast<IContentOwner*>(part.get()), kOwnerResourceFile);
    part->SetModifiedFlag(false);
    path.LineTo(1, 1);
    EXPECT_TRUE(part->IsModified());
}

// Appearance objects report to their annotation list, handed over as its
// IContentOwner.
TEST(CPathData, AnnotationListOwnerIsMarked) {
    CAnnots list(nullptr, nullptr, L"Annot_0.xml");
    CPathData path;
    path.SetOwner(static_cast<IContentOwner*>(&list), kOwnerAnnotationList);
    path.MoveTo(1, 1);
    EXPECT_TRUE(list.IsModified());
}

TEST(CPathData, OtherOwnerKindsReceiveNothingHere) {
    int notAnOwner = 0;
    EXPECT_FALSE(NotifyOwnerModified(nullptr, kOwnerPage, true));
    EXPECT_FALSE(NotifyOwnerModified(&notAnOwner, kOwnerNone, true));
    EXPECT_FALSE(NotifyOwnerModified(&notAnOwner, 17, true));
    CPathData path;
    path.SetOwner(&notAnOwner, 17);
    path.MoveTo(1, 1);
    EXPECT_EQ(notAnOwner, 0);
}

}  // namespace
}  // namespace XK
