// Action lists: the five kinds read and written, area paths, destinations,
// change notices by owner kind, the region hit test and destinations under
// an ID map.
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CActionArea.h"
#include "ofd/document/CActionRegion.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDest.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CIDMap.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResource.h"
#include "ofd/page/OwnerNotice.h"
#include "support/Locale.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

// Begins with a space so that it can follow an element name directly.
const char kNs[] = " xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// An XML text with its root element; the root is read from the document.
struct Parsed {
    // Owns the tree that root points into, so root is valid only as long as this struct lives.
    XmlDocumentPtr document;
    XmlNodePtr root = nullptr;
};

Parsed Parse(const std::string& text) {
    Parsed parsed;
    parsed.document.reset(XmlParseMemory(text.data(), text.size()));
    parsed.root = XmlGetRootElement(parsed.document.get());
    return parsed;
}

std::string ActionsXml(const std::string& inner) {
    return std::string("<ofd:Actions") + kNs + ">" + inner + "</ofd:Actions>";
}

// The XML tree is freed when this returns, so the list handed back must not depend on the nodes it
// was read from.
std::unique_ptr<CActions> ReadActions(const std::string& inner) {
    Parsed parsed = Parse(ActionsXml(inner));
    auto actions = CActions::Create();
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(actions->ParseNode(parsed.root));
    return actions;
}

// The serialised element (freed); empty for null.
std::string Text(XmlNodePtr node) {
    if (!node) return {};
    std::string text = XmlNodeToString(node);
    XmlFreeNode(node);
    return text;
}

// Without a context the object is written with its IDs as they are; the ID map test passes one.
std::string Written(CSerialObject& object, CSaveContext* context = nullptr) {
    return Text(object.WriteNode(context, {}));
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// ---- actions ------------------------------------------------------------------------

TEST(CActions, KindIsDecidedByFirstKnownChildInFixedOrder) {
    // In the first action URI comes before Goto and in the last GotoA comes before Movie, yet Goto
    // and Movie win: the kind's rank decides, not the order in the file. The action with no known
    // child and the element not named Action are dropped, which leaves two of four.
    auto actions = ReadActions(
        "<ofd:Action><ofd:URI URI=\"http://x\"/><ofd:Goto><ofd:Dest PageID=\"3\"/></ofd:Goto></ofd:Action>"
        "<ofd:Action><ofd:Nothing/></ofd:Action>"
        "<ofd:Other><ofd:Goto/></ofd:Other>"
        "<ofd:Action><ofd:GotoA AttachID=\"7.9\" NewWindow=\"true\"/><ofd:Movie/></ofd:Action>");
    ASSERT_EQ(actions->GetCount(), 2);
    ASSERT_EQ(actions->GetAction(0)->GetType(), kActionGoto);
    // The cast is valid only because the type was asserted just before.
    EXPECT_EQ(static_cast<CActionGoto*>(actions->GetAction(0))->GetDest()->GetPageID(), 3u);
    ASSERT_EQ(actions->GetAction(1)->GetType(), kActionMovie);
    // An index past the end and a negative one both give null.
    EXPECT_EQ(actions->GetAction(2), nullptr);
    EXPECT_EQ(actions->GetAction(-1), nullptr);
}

TEST(CActions, EventIsExactAndWrittenOnlyWhenKnown) {
    // Lower-case "click" is not a known event. The action is still kept, with no event, and the
    // unknown text is not written back.
    auto actions = ReadActions(
        "<ofd:Action Event=\"click\"><ofd:URI URI=\"a\"/></ofd:Action>"
        "<ofd:Action Event=\"CLICK\"><ofd:URI URI=\"b\"/></ofd:Action>"
        "<ofd:Action Event=\"PO\"><ofd:URI URI=\"c\"/></ofd:Action>");
    ASSERT_EQ(actions->GetCount(), 3);
    EXPECT_EQ(actions->GetAction(0)->GetEvent(), kEventNone);
    EXPECT_EQ(actions->GetAction(1)->GetEvent(), kEventClick);
    EXPECT_EQ(actions->GetAction(2)->GetEvent(), kEventPO);
    EXPECT_FALSE(Contains(Written(*actions->GetAction(0)), "Event"));
    EXPECT_TRUE(Contains(Written(*actions->GetAction(1)), "Event=\"CLICK\""));
}

TEST(CActions, SoundVolumeOutOfRangeReadsAsFullAndIsNotWritten) {
    struct Case {
        const char* volume;
        int expected;
        const char* written;  // null: no Volume attribute
    };
    // 150 and -1 lie outside 0..100 and read as 100. 37.9 loses its fraction. 100 is the default
    // and is left out on writing, while 0 is a real value and must be written.
    const Case cases[] = {{"150", 100, nullptr}, {"-1", 100, nullptr}, {"37.9", 37, "Volume=\"37\""},
                          {"100", 100, nullptr}, {"0", 0, "Volume=\"0\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        // Synchronous is given as "TRUE" to show that only the lower-case text counts as true; it
        // reads as false and is then not written.
        auto actions = ReadActions(std::string("<ofd:Action><ofd:Sound ResourceID=\"5\" Volume=\"") +
                                   c.volume + "\" Repeat=\"true\" Synchronous=\"TRUE\"/></ofd:Action>");
        ASSERT_EQ(actions->GetCount(), 1);
        auto* sound = static_cast<CActionSound*>(actions->GetAction(0));
        EXPECT_EQ(sound->GetVolume(), c.expected);
        EXPECT_EQ(sound->GetResourceID(), 5u);
        EXPECT_TRUE(sound->IsRepeat());
        EXPECT_FALSE(sound->IsSynchronous());
        const std::string text = Written(*sound);
        if (c.written)
            EXPECT_TRUE(Contains(text, c.written)) << text;
        else
            EXPECT_FALSE(Contains(text, "Volume")) << text;
        EXPECT_TRUE(Contains(text, "Repeat=\"true\""));
        EXPECT_FALSE(Contains(text, "Synchronous"));
    }
}

TEST(CActions, MovieOperatorsMapBothWays) {
    struct Case {
        const char* text;
        int op;
    };
    // Play is the default, 0. Text that is not an exact operator name, such as "pause" or an empty
    // string, falls back to it, and the default is written as no attribute at all.
    const Case cases[] = {{"Stop", 1}, {"Pause", 2}, {"Resume", 3}, {"Play", 0}, {"pause", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto actions = ReadActions(std::string("<ofd:Action><ofd:Movie ResourceID=\"9\" Operator=\"") +
                                   c.text + "\"/></ofd:Action>");
        auto* movie = static_cast<CActionMovie*>(actions->GetAction(0));
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->GetOperator(), c.op);
        const std::string text = Written(*movie);
        if (c.op == 0)
            EXPECT_FALSE(Contains(text, "Operator")) << text;
        else
            EXPECT_TRUE(Contains(text, std::string("Operator=\"") + c.text + "\"")) << text;
    }
}

TEST(CActions, UriAndBasePassOnUnchangedBaseOnlyWhenPresent) {
    // The first pair shows that a file URI and a Base with parent steps are neither resolved nor
    // rewritten. The second shows that an empty URI is still written, while an absent Base stays
    // absent.
    auto actions = ReadActions(
        "<ofd:Action><ofd:URI URI=\"file:///etc/passwd\" Base=\"../../x\"/></ofd:Action>"
        "<ofd:Action><ofd:URI URI=\"\"/></ofd:Action>");
    ASSERT_EQ(actions->GetCount(), 2);
    auto* first = static_cast<CActionURI*>(actions->GetAction(0));
    EXPECT_EQ(first->GetURI(), L"file:///etc/passwd");
    EXPECT_EQ(first->GetBase(), L"../../x");
    EXPECT_TRUE(Contains(Written(*first), "Base=\"../../x\""));
    const std::string second = Written(*actions->GetAction(1));
    EXPECT_TRUE(Contains(second, "URI=\"\"")) << second;
    EXPECT_FALSE(Contains(second, "Base"));
}

TEST(CActions, InsertActionRefusesUnknownTypesAndPlacesByIndex) {
    CDocument document;
    auto actions = CActions::Create();
    // The owner is set before the refused inserts, so a notice sent by one of them would show in
    // the document's flag.
    actions->SetOwner(&document, kOwnerDocument);
    EXPECT_EQ(actions->InsertAction(0, 0), nullptr);
    EXPECT_EQ(actions->InsertAction(6, 0), nullptr);
    EXPECT_EQ(actions->GetCount(), 0);
    EXPECT_FALSE(document.IsModified());

    // The URI action goes in at 0, Sound at 0 then pushes it to 1, and index 9 is past the end, so
    // Movie is appended at 2.
    CAction* uri = actions->InsertAction(kActionURI, 0);
    CAction* sound = actions->InsertAction(kActionSound, 0);
    CAction* movie = actions->InsertAction(kActionMovie, 9);
    ASSERT_EQ(actions->GetCount(), 3);
    EXPECT_EQ(actions->GetAction(0), sound);
    EXPECT_EQ(actions->GetAction(1), uri);
    EXPECT_EQ(actions->GetAction(2), movie);
    EXPECT_EQ(uri->GetOwner(), actions.get());
    EXPECT_TRUE(document.IsModified());
    EXPECT_TRUE(document.IsDocRootModified());
    EXPECT_TRUE(actions->RemoveAll());
    EXPECT_EQ(actions->GetCount(), 0);
    // Clearing a list that is already empty also reports success.
    EXPECT_TRUE(actions->RemoveAll());
}

TEST(CActions, EmptyListWritesNothing) {
    auto actions = CActions::Create();
    EXPECT_EQ(actions->WriteNode(nullptr, {}), nullptr);
    // An action that reads writes back with the list.
    auto read = ReadActions("<ofd:Action><ofd:GotoA AttachID=\"4\"/></ofd:Action>");
    // NewWindow was not in the input, yet it is written as "false"; unlike Volume or Operator,
    // this default is not left out.
    const std::string text = Written(*read);
    EXPECT_TRUE(Contains(text, "<ofd:GotoA AttachID=\"4\" NewWindow=\"false\"/>")) << text;
}

// ---- area paths -------------------------------------------------------------------------

std::unique_ptr<CActionArea> ReadArea(const std::string& attributesAndChildren) {
    // The argument starts inside the start tag, so it must itself hold the ">" that ends the
    // attributes, followed by the children.
    Parsed parsed = Parse(std::string("<ofd:Area") + kNs + " " + attributesAndChildren + "</ofd:Area>");
    auto area = std::make_unique<CActionArea>();
    EXPECT_TRUE(area->ParseNode(parsed.root));
    return area;
}

std::unique_ptr<CActionArea> ReadArc(const std::string& arcAttributes) {
    // The path starts at 0 0, so point 0 of each result is the start and the arc begins at point
    // 1.
    return ReadArea("Start=\"0 0\"><ofd:Arc " + arcAttributes + "/>");
}

TEST(CActionArea, RotationAngleKeepsRemainderOfWholeTurns) {
    struct Case {
        const char* angle;
        float expected;
    };
    // Whole turns are taken out only beyond one turn: 725 - 720 = 5 and -725 + 720 = -5. Exactly
    // 360 or -360 is kept and does not become 0. The sign of the input stays.
    const Case cases[] = {{"725", 5.0f}, {"-725", -5.0f}, {"-360", -360.0f}, {"360", 360.0f}, {"45.5", 45.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        auto area = ReadArc(std::string("EllipseSize=\"4 3\" EndPoint=\"10 0\" RotationAngle=\"") +
                            c.angle + "\"");
        const std::vector<CPathPoint>& points = area->GetPathData()->GetPoints();
        // The start point plus four entries for the arc. Entry 1 holds the two radii, the x of
        // entry 2 the angle and entry 4 the end point, so most of these are not positions on the
        // page.
        ASSERT_EQ(points.size(), 5u);
        EXPECT_EQ(points[1].type, kPathArcTo);
        EXPECT_FLOAT_EQ(points[2].x, c.expected);
    }
}

TEST(CActionArea, EllipseSizeDecidesBetweenArcAndLine) {
    struct Case {
        const char* attributes;
        bool arc;
        float rx, ry;
    };
    // A radius of 0, or a size that is missing or empty, turns the arc into a straight line to
    // EndPoint. A single number serves for both radii, and negative radii are read by their
    // absolute value, so "-3 -2" gives 3 and 2.
    const Case cases[] = {
        {"EllipseSize=\"0 5\" EndPoint=\"10 2\"", false, 0, 0},
        {"EndPoint=\"10 2\"", false, 0, 0},
        {"EllipseSize=\"\" EndPoint=\"10 2\"", false, 0, 0},
        {"EllipseSize=\"4\" EndPoint=\"10 2\"", true, 4, 4},
        {"EllipseSize=\"-3 -2\" EndPoint=\"10 2\"", true, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto area = ReadArc(c.attributes);
        const std::vector<CPathPoint>& points = area->GetPathData()->GetPoints();
        ASSERT_GE(points.size(), 2u);
        if (!c.arc) {
            ASSERT_EQ(points.size(), 2u);
            EXPECT_EQ(points[1], (CPathPoint{10, 2, kPathLineTo}));
            // A line has only two points, so the arc checks below would read past the end.
            continue;
        }
        ASSERT_EQ(points.size(), 5u);
        EXPECT_EQ(points[1], (CPathPoint{c.rx, c.ry, kPathArcTo}));
        EXPECT_EQ(points[4].x, 10.0f);
        EXPECT_EQ(points[4].y, 2.0f);
    }
}

TEST(CActionArea, EndPointWithOneNumberAddsNothing) {
    // EndPoint needs both coordinates. With one, neither an arc nor a line is added, though the
    // ellipse size is valid.
    auto area = ReadArc("EllipseSize=\"4 4\" EndPoint=\"10\"");
    EXPECT_EQ(area->GetPathData()->GetPointCount(), 1u);  // the start point
}

TEST(CActionArea, AbsentArcFlagsAreWrittenTrue) {
    // The flags absent here count as true and are written out, so the output states both; the
    // second arc shows that an explicit false survives.
    auto area = ReadArc("EllipseSize=\"4 3\" EndPoint=\"10 0\"");
    const std::string text = Written(*area);
    EXPECT_TRUE(Contains(text, "LargeArc=\"true\"")) << text;
    EXPECT_TRUE(Contains(text, "SweepDirection=\"true\"")) << text;
    auto off = ReadArc("EllipseSize=\"4 3\" EndPoint=\"10 0\" LargeArc=\"false\" SweepDirection=\"false\"");
    const std::string offText = Written(*off);
    EXPECT_TRUE(Contains(offText, "LargeArc=\"false\"")) << offText;
    EXPECT_TRUE(Contains(offText, "SweepDirection=\"false\"")) << offText;
}

TEST(CActionArea, CurvesWithMissingControlPointsDegrade) {
    // The first cubic lacks Point1, so its two remaining points become Point1 and Point2 of a
    // quadratic curve. The quadratic without Point1 becomes a line to its end, 5 5. For the cubic
    // that has only Point1, the test asks just that no CubicBezier is written. The unknown element
    // is dropped with its point.
    auto area = ReadArea(
        "Start=\"1 1\"><ofd:CubicBezier Point2=\"2 2\" Point3=\"3 3\"/>"
        "<ofd:CubicBezier Point1=\"4 4\"/>"
        "<ofd:QuadraticBezier Point2=\"5 5\"/>"
        "<ofd:Unknown Point1=\"9 9\"/>");
    const std::string text = Written(*area);
    EXPECT_TRUE(Contains(text, "<ofd:QuadraticBezier Point1=\"2 2\" Point2=\"3 3\"/>")) << text;
    EXPECT_TRUE(Contains(text, "<ofd:Line Point1=\"5 5\"/>")) << text;
    EXPECT_FALSE(Contains(text, "CubicBezier")) << text;
    EXPECT_FALSE(Contains(text, "9 9")) << text;
}

TEST(CActionArea, StartFollowsMoveAfterClose) {
    // The area is read with Start 1 2 but written with 7 8, the point of the Move that follows the
    // Close. The Move itself is still written as a child.
    auto area = ReadArea(
        "Start=\"1 2\"><ofd:Line Point1=\"5 2\"/><ofd:Close/><ofd:Move Point1=\"7 8\"/>"
        "<ofd:Line Point1=\"9 9\"/>");
    const std::string text = Written(*area);
    EXPECT_TRUE(Contains(text, "Start=\"7 8\"")) << text;
    // The positions are compared to show that the segments keep their order: line, close, move.
    const size_t line = text.find("<ofd:Line Point1=\"5 2\"/>");
    const size_t close = text.find("<ofd:Close/>");
    const size_t move = text.find("<ofd:Move Point1=\"7 8\"/>");
    ASSERT_NE(line, std::string::npos);
    ASSERT_NE(close, std::string::npos);
    ASSERT_NE(move, std::string::npos);
    EXPECT_LT(line, close);
    EXPECT_LT(close, move);
}

// ---- destinations -------------------------------------------------------------------------

TEST(CDest, FitVLeftRoundTrips) {
    // FitV uses only Left. Top and Zoom are present in the input but are neither read, so Top
    // stays 0, nor written back.
    Parsed parsed = Parse(std::string("<ofd:Dest") + kNs +
                          " Type=\"FitV\" PageID=\"12\" Left=\"20\" Top=\"5\" Zoom=\"3\"/>");
    const CDest dest = CDest::FromElement(parsed.root);
    EXPECT_EQ(dest.GetType(), kDestFitV);
    EXPECT_EQ(dest.GetPageID(), 12u);
    EXPECT_EQ(dest.GetLeft(), 20.0f);
    EXPECT_EQ(dest.GetTop(), 0.0f);
    const std::string text = Text(dest.ToElement());
    EXPECT_TRUE(Contains(text, "Type=\"FitV\" PageID=\"12\" Left=\"20\"/>")) << text;
}

TEST(CDest, SetRefusesNoneAndTakesTheTypesValues) {
    CDest dest;
    EXPECT_EQ(dest.GetType(), kDestNone);
    // The refused call must leave the record untouched, which the comparison with a fresh CDest on
    // the next line confirms.
    EXPECT_FALSE(dest.Set(kDestNone, {1, 2, 3, 4}));
    EXPECT_TRUE(CDest().Equals(dest));
    EXPECT_TRUE(dest.Set(kDestFitR, {1, 2, 3, 4}));
    EXPECT_EQ(dest.GetBottom(), 4.0f);
    // The meaning of the four values depends on the type: for FitH the first is Top, whereas for
    // FitR it was Left. Fields the new type does not use keep their old values.
    EXPECT_TRUE(dest.Set(kDestFitH, {9, 0, 0, 0}));
    EXPECT_EQ(dest.GetTop(), 9.0f);
    EXPECT_EQ(dest.GetLeft(), 1.0f);  // kept from before
    // A destination with no type has no element, so callers must expect null.
    EXPECT_EQ(CDest().ToElement(), nullptr);
}

TEST(CDest, EffectiveZoomIsClamped) {
    // The value 0.05 is too small and gives 0, 100 is cut to 64, and 64 itself passes unchanged.
    // For XYZ the zoom is the third value.
    const std::pair<float, float> cases[] = {{0.05f, 0.0f}, {100.0f, 64.0f}, {1.5f, 1.5f}, {64.0f, 64.0f}};
    for (const auto& [zoom, expected] : cases) {
        CDest dest;
        dest.Set(kDestXYZ, {0, 0, zoom, 0});
        EXPECT_EQ(dest.GetEffectiveZoom(), expected) << zoom;
    }
}

TEST(CDest, SetDestReportsOnlyADifferentRecord) {
    CDest base;
    base.SetPageID(3);
    // FitR comes first to fill Right with 3 and Bottom with 4; the switch to XYZ then leaves them
    // in place though XYZ does not use them.
    base.Set(kDestFitR, {1, 2, 3, 4});
    base.Set(kDestXYZ, {1, 2, 5, 0});  // XYZ with Right and Bottom held
    // Each copy differs from base in exactly one field, in this order: type, page, Left, Top,
    // Zoom, Right, Bottom. The last two go through FitR and back to XYZ, because XYZ alone cannot
    // change Right or Bottom.
    std::vector<CDest> variants(7, base);
    variants[0].Set(kDestFitR, {1, 2, 3, 4});
    variants[1].SetPageID(4);
    variants[2].Set(kDestXYZ, {9, 2, 5, 0});
    variants[3].Set(kDestXYZ, {1, 9, 5, 0});
    variants[4].Set(kDestXYZ, {1, 2, 9, 0});
    variants[5].Set(kDestFitR, {1, 2, 9, 4});
    variants[5].Set(kDestXYZ, {1, 2, 5, 0});
    variants[6].Set(kDestFitR, {1, 2, 3, 9});
    variants[6].Set(kDestXYZ, {1, 2, 5, 0});

    CDocument document;
    auto actions = CActions::Create();
    auto* go = static_cast<CActionGoto*>(actions->InsertAction(kActionGoto, -1));
    // The owner is set after the insert, so the action must reach the owner through its list and
    // not keep one from the time it was created.
    actions->SetOwner(&document, kOwnerDocument);
    go->SetDest(base);
    document.SetModified(false);
    // The same record again is no change, so the flag cleared just before must stay clear.
    go->SetDest(base);
    EXPECT_FALSE(document.IsModified());
    for (size_t i = 0; i < variants.size(); ++i) {
        SCOPED_TRACE(i);
        // Each round returns to base and clears the flag, so only the step to the variant can set
        // it again.
        go->SetDest(base);
        document.SetModified(false);
        go->SetDest(variants[i]);
        EXPECT_TRUE(document.IsModified());
        EXPECT_TRUE(go->GetDest()->Equals(variants[i]));
    }
}

// ---- change notices ---------------------------------------------------------------------------

TEST(CActions, ChangeNoticesFollowTheOwnerKind) {
    // The owner travels as a void pointer, and the kind tells the list what it points to. The two
    // must agree, since the pointer itself carries no type.
    auto notify = [](void* owner, int kind) {
        auto actions = CActions::Create();
        actions->SetOwner(owner, kind);
        actions->InsertAction(kActionURI, -1);
    };
    CDocument document;
    notify(&document, kOwnerDocument);
    EXPECT_TRUE(document.IsModified());
    EXPECT_TRUE(document.IsDocRootModified());

    std::unique_ptr<CPage> page(CPage::Create());
    notify(page.get(), kOwnerPage);
    EXPECT_TRUE(page->IsModified());

    CAnnots annots(nullptr, nullptr, L"Pages/Page_0/Annot_0.xml");
    // Converted to IContentOwner first, because a void pointer keeps only the address, and the
    // address of a base part can differ from that of the whole object.
    notify(static_cast<IContentOwner*>(&annots), kOwnerAnnotationList);
    EXPECT_TRUE(annots.IsModified());

    CResource resource(kResourcePartDocument);
    notify(static_cast<IContentOwner*>(&resource), kOwnerResourceFile);
    EXPECT_TRUE(resource.IsModified());

    CDocument untouched;
    // Neither call may do anything: with kOwnerNone the pointer is not used, and with a null owner
    // there is nothing to tell, although the kind is a real one.
    notify(&untouched, kOwnerNone);
    notify(nullptr, kOwnerDocument);
    EXPECT_FALSE(untouched.IsModified());
}

TEST(CActions, ReadingSendsNoNotice) {
    CDocument document;
    // Covers an event, a region with a path, a destination and a bookmark, so that each nested
    // reader gets a chance to send a notice by mistake.
    Parsed parsed = Parse(ActionsXml(
        "<ofd:Action Event=\"DO\"><ofd:Region><ofd:Area Start=\"0 0\"><ofd:Line Point1=\"1 1\"/>"
        "</ofd:Area></ofd:Region><ofd:Goto><ofd:Dest Type=\"Fit\" PageID=\"1\"/>"
        "<ofd:Bookmark name=\"b\"/></ofd:Goto></ofd:Action>"));
    auto actions = CActions::Create();
    // Set before the read; without an owner the flags could not change and the checks below would
    // prove nothing.
    actions->SetOwner(&document, kOwnerDocument);
    ASSERT_TRUE(actions->ParseNode(parsed.root));
    EXPECT_FALSE(document.IsModified());
    EXPECT_FALSE(document.IsDocRootModified());
    EXPECT_FALSE(actions->IsChanged());
    ASSERT_EQ(actions->GetCount(), 1);
    auto* go = static_cast<CActionGoto*>(actions->GetAction(0));
    EXPECT_EQ(go->GetBookmarkName(), L"b");
    ASSERT_NE(go->GetRegion(), nullptr);
    ASSERT_EQ(go->GetRegion()->GetAreaCount(), 1);
    CPathData* path = go->GetRegion()->GetArea(0)->GetPathData();
    // The owner and its kind are handed down from the list through action, region and area to the
    // path data.
    EXPECT_EQ(path->GetOwner(), &document);
    EXPECT_EQ(path->GetOwnerKind(), kOwnerDocument);
    // Region before the kind's element; Dest and Bookmark both kept.
    const std::string text = Written(*go);
    EXPECT_LT(text.find("<ofd:Region>"), text.find("<ofd:Goto>")) << text;
    // The attribute was read as "name" but is written as "Name".
    EXPECT_TRUE(Contains(text, "<ofd:Bookmark Name=\"b\"/>")) << text;
}

// ---- hit test -----------------------------------------------------------------------------------

// A path object with Boundary (10, 20, 100, 50) and an action region whose
// area is the rectangle (20..40, 10..30) in Boundary coordinates.
struct HitFixture {
    // Initialised before the constructor body runs, which needs it to set the Boundary.
    std::unique_ptr<CPathObject> object = CPathObject::Create();
    std::unique_ptr<CActions> actions;

    HitFixture() {
        object->SetBoundary(OfdBox{10, 20, 100, 50});
        actions = ReadActionsWithRegion();
    }
    static std::unique_ptr<CActions> ReadActionsWithRegion() {
        return ReadActions(
            "<ofd:Action><ofd:Region><ofd:Area Start=\"20 10\"><ofd:Line Point1=\"40 10\"/>"
            "<ofd:Line Point1=\"40 30\"/><ofd:Line Point1=\"20 30\"/><ofd:Close/></ofd:Area>"
            "</ofd:Region><ofd:URI URI=\"u\"/></ofd:Action>");
    }
    // Assumes that the action and its region were read. The reference is valid only while the
    // fixture lives.
    const CActionRegion& Region() const { return *actions->GetAction(0)->GetRegion(); }
};

TEST(CActionRegion, HitTestWithClearCutPoints) {
    HitFixture fixture;
    const CActionRegion& region = fixture.Region();
    // With no object there is no Boundary to place the area in, so the answer is false.
    EXPECT_FALSE(region.HitTest(nullptr, 40, 40, false));
    // Inside the area (Boundary origin 10, 20 plus 20..40, 10..30).
    EXPECT_TRUE(region.HitTest(fixture.object.get(), 40, 40, false));
    // Inside the Boundary but far from the area.
    EXPECT_FALSE(region.HitTest(fixture.object.get(), 100, 65, false));
    // x = left + width is outside the Boundary.
    EXPECT_FALSE(region.HitTest(fixture.object.get(), 110, 40, false));
    // Left of the Boundary, which begins at x = 10.
    EXPECT_FALSE(region.HitTest(fixture.object.get(), 5, 40, false));

    // The object's own path (Boundary coordinates 60..90, 0..10) does not
    // hold the point: with the flag the test fails, without it passes.
    CPathData* own = CPathData::Create();
    // The tested point is 30, 20 in these coordinates, well away from this path, so the result
    // turns on the flag alone.
    own->StartAt(60, 0);
    own->LineTo(90, 0);
    own->LineTo(90, 10);
    own->LineTo(60, 10);
    own->ClosePath();
    ASSERT_TRUE(fixture.object->SetPathData(own));
    EXPECT_FALSE(region.HitTest(fixture.object.get(), 40, 40, true));
    EXPECT_TRUE(region.HitTest(fixture.object.get(), 40, 40, false));
}

// ---- ID maps ------------------------------------------------------------------------------------

class FixedMap : public CIDMap {
public:
    // The two offsets differ, so the written number shows which method was called: attachment 1
    // becomes 101, resource 2 becomes 202.
    int64_t MapAttachmentID(uint32_t id) override { return id + 100; }
    int64_t MapResourceID(uint32_t id) override { return id + 200; }
};

TEST(CActions, GotoUnderIdMapUsesTheImportPageMap) {
    auto actions = ReadActions(
        "<ofd:Action><ofd:Goto><ofd:Dest Type=\"Fit\" PageID=\"5\"/></ofd:Goto></ofd:Action>"
        "<ofd:Action><ofd:Goto><ofd:Dest Type=\"Fit\" PageID=\"6\"/></ofd:Goto></ofd:Action>"
        "<ofd:Action><ofd:GotoA AttachID=\"1\"/></ofd:Action>"
        "<ofd:Action><ofd:Sound ResourceID=\"2\"/></ofd:Action>");
    auto map = std::make_unique<FixedMap>();
    // Kept because the map moves into the context below, while the test still has to change it. It
    // must not be used once the context is gone.
    FixedMap* raw = map.get();
    raw->AddPageMapping(5, 50);
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateWithIDMap(std::move(map)));
    ASSERT_NE(context, nullptr);
    std::string text = Written(*actions, context.get());
    EXPECT_TRUE(Contains(text, "PageID=\"50\"")) << text;
    // Page 6 is not (yet) imported: its Dest is left out, not pointed at
    // whatever page 6 is in the target.
    EXPECT_FALSE(Contains(text, "PageID=\"6\"")) << text;
    EXPECT_TRUE(Contains(text, "AttachID=\"101\"")) << text;
    EXPECT_TRUE(Contains(text, "ResourceID=\"202\"")) << text;

    // Within the same document the page IDs are written as read. Page 5 therefore stays 5, even
    // though its mapping to 50 is still there, and page 6, left out before, is written again.
    raw->SetSameDocument(true);
    text = Written(*actions, context.get());
    EXPECT_TRUE(Contains(text, "PageID=\"5\"")) << text;
    EXPECT_TRUE(Contains(text, "PageID=\"6\"")) << text;
}

// ---- numbers under a decimal-comma locale ------------------------------------------------------

TEST(CActions, NumbersIgnoreTheLocale) {
    // Created before the locale changes, so that the old one comes back however the test ends,
    // including the skip on the next line.
    CScopedLocale restore;
    if (!UseDecimalCommaLocale(LC_ALL)) GTEST_SKIP() << "no decimal-comma locale";
    // The values have fractions on purpose: C number functions that follow a decimal-comma locale
    // stop reading 1.5 at the point and write it as 1,5.
    auto actions = ReadActions(
        "<ofd:Action><ofd:Region><ofd:Area Start=\"1.5 2.25\"><ofd:Arc EllipseSize=\"4.5 3.5\" "
        "RotationAngle=\"725.5\" EndPoint=\"10.5 0.5\"/></ofd:Area></ofd:Region>"
        "<ofd:Goto><ofd:Dest Type=\"XYZ\" PageID=\"1\" Left=\"20.5\" Top=\"0.25\" Zoom=\"1.5\"/>"
        "</ofd:Goto></ofd:Action>"
        "<ofd:Action><ofd:Sound Volume=\"37.9\"/></ofd:Action>");
    ASSERT_EQ(actions->GetCount(), 2);
    auto* go = static_cast<CActionGoto*>(actions->GetAction(0));
    EXPECT_EQ(go->GetDest()->GetLeft(), 20.5f);
    EXPECT_EQ(go->GetDest()->GetEffectiveZoom(), 1.5f);
    EXPECT_EQ(static_cast<CActionSound*>(actions->GetAction(1))->GetVolume(), 37);
    const std::string text = Written(*actions);
    // RotationAngle 725.5 is written as 5, not 5.5: taking out whole turns also drops the
    // fraction, whereas an angle within one turn, such as 45.5, keeps it.
    for (const char* part : {"Start=\"1.5 2.25\"", "EllipseSize=\"4.5 3.5\"", "RotationAngle=\"5\"",
                             "EndPoint=\"10.5 0.5\"", "Left=\"20.5\"", "Top=\"0.25\"", "Zoom=\"1.5\"",
                             "Volume=\"37\""})
        EXPECT_TRUE(Contains(text, part)) << part << "\n" << text;
}

// ---- corpus ---------------------------------------------------------------------------------------

namespace fs = std::filesystem;

// Every corpus file of the name (the corpus holds different files of one
// name in different folders).
std::vector<fs::path> FindCorpusFiles(const std::string& name) {
    std::vector<fs::path> found;
    const fs::path corpus = KR_CORPUS_DIR;
    std::error_code ec;
    // The error_code form makes a missing corpus folder give an empty list instead of an
    // exception, so the corpus test can skip.
    if (!fs::is_directory(corpus, ec)) return found;
    // Advances with increment(ec) because ++ would throw on an error; the loop ends at the first
    // one and keeps what was found so far.
    for (fs::recursive_directory_iterator it(corpus, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().filename() == name) found.push_back(it->path());
    return found;
}

// Walks the tree in document order and adds one text for each Actions element. It does not look
// further inside an element it has found.
void CollectActions(XmlNodePtr node, std::vector<std::string>& out) {
    XmlChildIteratorPtr children(XmlNewChildIterator(node));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        if (XmlGetNodeName(child) == "Actions") {
            CActions actions;
            actions.ParseNode(child);
            out.push_back(Text(actions.WriteNode(nullptr, {})));
        } else {
            CollectActions(child, out);
        }
    }
}

// Every action list of the package's annotation parts, as the model writes
// it after reading it.
std::vector<std::string> AnnotationActions(const fs::path& package) {
    // The file is read twice: as raw bytes to list the entry names, and through the parser to get
    // the parts.
    std::ifstream in(package, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::unique_ptr<CParser> parser(CreateParser(Utf8ToWide(package.string())));
    CDocument* document = parser ? parser->GetDocument(DocRef{0, -1}) : nullptr;
    std::vector<std::string> lists;
    // A package that cannot be opened gives the same empty result as one without actions.
    if (!document) return lists;
    for (const std::string& name : test::EntryNames(bytes.str())) {
        // Picks the parts by name: "Annots/Page_0/Annotation.xml" is read, while the index
        // "Annots/Annotations.xml" is passed over.
        if (name.find("Annot") == std::string::npos || name.find("Annotations.xml") != std::string::npos)
            continue;
        XmlDocumentPtr part(document->ReadPartXml(Utf8ToWide(name)));
        if (XmlNodePtr root = XmlGetRootElement(part.get())) CollectActions(root, lists);
    }
    return lists;
}

TEST(CActions, CorpusAnoLinkActionsSurviveSave) {
    // The ano.ofd whose annotations carry Link actions.
    fs::path source;
    std::vector<std::string> before;
    // Several files can have this name; the first one that yields an action list is used.
    for (const fs::path& path : FindCorpusFiles("ano.ofd")) {
        before = AnnotationActions(path);
        if (!before.empty()) {
            source = path;
            break;
        }
    }
    if (source.empty()) GTEST_SKIP() << "no ano.ofd with actions in the corpus";
    size_t gotos = 0;
    for (const std::string& list : before) gotos += Contains(list, "<ofd:Goto>") ? 1 : 0;
    // Makes sure that the comparison after the save covers at least one Goto action and not just
    // other kinds.
    EXPECT_GT(gotos, 0u);

    // The process ID keeps test processes that run at the same time from writing to one file.
    const fs::path copy = fs::temp_directory_path() / ("kr_actions_" + std::to_string(::getpid()) + ".ofd");
    // The save writes over its own source, so it works on a copy and leaves the corpus file as it
    // is.
    test::CopyForSaving(source, copy);
    {
        // The inner block destroys the parser before the saved file is opened again below.
        std::unique_ptr<CParser> parser(CreateParser(Utf8ToWide(copy.string())));
        ASSERT_NE(parser, nullptr);
        CDocument* document = parser->GetDocument(DocRef{0, -1});
        ASSERT_NE(document, nullptr);
        // The test edits nothing itself, so this flag stands in for a change to be saved.
        document->SetDocRootModified(true);
        ASSERT_TRUE(SavePackageToFile(parser.get(), Utf8ToWide(copy.string()), SaveOptions()));
    }
    // Compares the lists as the model writes them, in number, order and text. Differences in the
    // raw XML that the model does not keep go unnoticed.
    EXPECT_EQ(AnnotationActions(copy), before);
    std::error_code ec;
    // With an error_code a failed removal does not throw and so does not fail the test.
    fs::remove(copy, ec);
}

}  // namespace
}  // namespace XK
