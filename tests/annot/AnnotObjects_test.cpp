// The annotation object base, the handler lookup and the undo item over
// annotations of a document in the window.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "app/CQD_MainWindow.h"

#include "annot/AnnotBoxHandles.h"
#include "annot/CBA_Undo.h"
#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/CQD_AnnotPropertyMgr.h"
#include "annot/CQD_AnnotPropertyWidget.h"
#include "annot/CQD_BA_Instance.h"
#include "annot/CQD_BaseAnnot.h"
#include "annot/IQD_PopupMgr.h"
#include "app/CQD_App.h"
#include "app/CQD_PanelMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IUndoMgr.h"
#include "app/ui/CQD_UIMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CColorSpace.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResources.h"
#include "panels/annots/CQD_AnnotsPanel.h"
#include "panels/annots/CQD_AnnotsTreeWidget.h"
#include "tests/annot/support/AnnotWindow.h"

namespace annottest {
namespace {

// Each test starts on page 0 of the open sample document with one handler registered. Tests add
// annotations as XML or as plain boxes and then drive them through the annotation object, the
// handler manager, the menu or the undo manager. They check the result on the model, on the page's
// object list, or on both. Further handlers are added by the tests that need other subtypes.
class ObjectsTest : public AnnotWindow {
protected:
    void SetUp() override {
        // The base set-up comes first because Open needs the window it builds. If the sample does
        // not open, ASSERT_TRUE leaves SetUp before handler is set, and gtest then skips the test
        // body, so no test runs with a null handler.
        AnnotWindow::SetUp();
        ASSERT_TRUE(Open(KR_SAMPLE_HELLO));
        handler = AddHandler();
    }
    // Gives access to members that are not on IQD_Annot, such as GetOrCreateAppearance and
    // SetSubtype. The cast yields null for an object of another class, and the tests use the
    // result without a check, so pass only annotations derived from CQD_BaseAnnot.
    CQD_BaseAnnot* Base(IQD_Annot* annot) { return dynamic_cast<CQD_BaseAnnot*>(annot); }
    // Returns the ID that a colour element names in its ColorSpace attribute. The tests below use
    // type 1 for gray, 2 for RGB and 3 for CMYK. The static_cast relies on the resource kind asked
    // for, so the two must be changed together.
    uint32_t NewColorSpace(XK::CResources* resources, int type) {
        auto* space = static_cast<XK::CColorSpace*>(resources->NewResource(XK::kResourceColorSpace));
        space->SetType(type);
        return space->GetID();
    }
    // A TestBox whose path object carries the given colour elements.
    IQD_Annot* AddColoured(const QString& colours) {
        // The colour elements go in front of AbbreviatedData inside a single path object, so a
        // test reaches that path as object 0 of the appearance. The text is inserted as it stands
        // and has to be well-formed XML.
        return AddAnnotXml(
            0, AnnotElement("Type=\"Path\" Subtype=\"TestBox\"",
                            "<ofd:Appearance Boundary=\"10 10 20 20\"><ofd:PathObject Boundary=\"0 0 20 20\" "
                            "Fill=\"true\">" +
                                colours + "<ofd:AbbreviatedData>M 0 0 L 20 0 L 20 20 C</ofd:AbbreviatedData>"
                                          "</ofd:PathObject></ofd:Appearance>"));
    }
    TestBoxHandler* handler = nullptr;
};

TEST_F(ObjectsTest, WithoutAnAppearanceSettersOnlyStampTheDate) {
    // A fixed clock makes the stamp predictable. The time of day, 09:05:03, is given on purpose:
    // the expected stamp below holds the date alone.
    SetAnnotClock([] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)); });
    IQD_Annot* a = AddAnnotXml(0, AnnotElement("Type=\"Path\" Subtype=\"TestBox\" LastModDate=\"2000-01-01T00:00:00\""));
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->GetLineWidth(), 1.0f);
    // Starts as true so that the false checked below can only come from the getter having written
    // it.
    bool has = true;
    EXPECT_FALSE(a->GetFillColor(has).isValid());
    EXPECT_FALSE(has);
    // One call for each style setter, run on an annotation that has no appearance. None of them
    // may create one as a side effect; the loop checks that after each call.
    const std::function<void()> setters[] = {
        [&] { a->SetLineWidth(2.0f); },          [&] { a->SetAlpha(10); },
        [&] { a->SetFillColor(Qt::blue); },      [&] { a->SetStrokeColor(Qt::green); },
        [&] { a->SetDashPattern({1.0f, 2.0f}); },
    };
    for (const auto& set : setters) {
        // The old date and the modified mark are reset before each setter, so a stamp left by the
        // previous one cannot pass for the work of the next. Clearing the mark comes second, so
        // whatever mark the date reset leaves is dropped as well.
        a->SetLastModDate(L"2000-01-01T00:00:00");
        Document()->ClearModified();
        set();
        EXPECT_EQ(a->GetXKAnnot()->GetAppearance(), nullptr);
        EXPECT_EQ(a->GetLastModDate(), L"2024-03-07");  // an XML date, as the schema has it
        EXPECT_TRUE(Document()->IsModified());
    }
    // Despite its name, the method hands back an appearance only when it has just made one. The
    // second call returns null although the appearance exists, so code that wants an existing one
    // has to ask GetAppearance.
    XK::CPageBlockObject* made = Base(a)->GetOrCreateAppearance();
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(a->GetAppearance(), made);
    EXPECT_EQ(Base(a)->GetOrCreateAppearance(), nullptr);
}

TEST_F(ObjectsTest, ColoursAreReadThroughTheirColourSpace) {
    XK::CResources* documentRes = Document()->GetSdkDocument()->GetResources();
    XK::CResources* pageRes = PageView(0)->GetSdkPage()->GetOrCreatePageRes();
    ASSERT_TRUE(documentRes && pageRes);
    const uint32_t gray = NewColorSpace(documentRes, 1);
    const uint32_t rgb = NewColorSpace(documentRes, 2);
    const uint32_t cmyk = NewColorSpace(documentRes, 3);
    // Defined in the page's resources, not in the document's. Its case below passes only if the
    // lookup searches both places.
    const uint32_t pageOnly = NewColorSpace(pageRes, 2);
    struct Case {
        QString fill;
        QColor want;
    };
    // Components run from 0 to 255 in each space, CMYK included. A single gray value fills all
    // three channels, so 128 becomes (128, 128, 128). An ID that no resource has, 99999, gives an
    // invalid colour and does not fall back to RGB.
    const Case cases[] = {
        {QStringLiteral("<ofd:FillColor ColorSpace=\"%1\" Value=\"128\"/>").arg(gray), QColor(128, 128, 128)},
        {QStringLiteral("<ofd:FillColor ColorSpace=\"%1\" Value=\"10 20 30\"/>").arg(rgb), QColor(10, 20, 30)},
        {QStringLiteral("<ofd:FillColor ColorSpace=\"%1\" Value=\"0 255 255 0\"/>").arg(cmyk),
         QColor::fromCmyk(0, 255, 255, 0)},
        {QStringLiteral("<ofd:FillColor ColorSpace=\"%1\" Value=\"1 2 3\"/>").arg(pageOnly), QColor(1, 2, 3)},
        {QStringLiteral("<ofd:FillColor ColorSpace=\"99999\" Value=\"1 2 3\"/>"), QColor()},
        // No colour space: RGB, as the page is drawn.
        {QStringLiteral("<ofd:FillColor Value=\"200 100 50\"/>"), QColor(200, 100, 50)},
    };
    for (const Case& c : cases) {
        IQD_Annot* a = AddColoured(c.fill);
        ASSERT_NE(a, nullptr) << c.fill.toStdString();
        // The flag tells whether a fill colour element is present, not whether its colour could be
        // resolved. For the unknown ID 99999 it is still true while the colour is invalid, so a
        // caller has to look at both.
        bool has = false;
        EXPECT_EQ(a->GetFillColor(has), c.want) << c.fill.toStdString();
        EXPECT_TRUE(has);
    }
}

TEST_F(ObjectsTest, StyleCacheDashesAndNames) {
    IQD_Annot* a = AddColoured("<ofd:FillColor Value=\"1 2 3\" Alpha=\"40\"/><ofd:StrokeColor Value=\"4 5 6\" "
                               "Alpha=\"200\"/>");
    ASSERT_NE(a, nullptr);
    // Fills the cached style from the path object. The fill has alpha 40 and the stroke 200, so
    // the value read back shows which of the two wins.
    Base(a)->LoadStyleFromAppearance();
    EXPECT_EQ(a->GetAlpha(), 40);  // the fill's, over the stroke's
    auto* path = static_cast<XK::CPathObject*>(a->GetAppearance()->GetObject(0));
    a->SetDashPattern({1.0f, 2.0f});
    EXPECT_EQ(path->GetDashPattern(false), (std::vector<float>{1.0f, 2.0f}));
    // A list with a single length is not taken over: the path keeps {1, 2} from the call before.
    // An empty list is different, as it clears the pattern and makes the line solid.
    a->SetDashPattern({3.0f});
    EXPECT_EQ(path->GetDashPattern(false), (std::vector<float>{1.0f, 2.0f}));
    a->SetDashPattern({});
    EXPECT_TRUE(path->GetDashPattern(false).empty());

    // The subtype is the lookup key and must match letter for letter, "MoveForword" included. One
    // without a translated name, here Watermark, is displayed as the subtype itself.
    const std::pair<const wchar_t*, const char*> names[] = {
        {L"MoveForword", "前移"}, {L"Watermark", "Watermark"}, {L"Cloudy", "云朵"}, {L"CallOut", "注释框"}};
    for (const auto& [subtype, name] : names) {
        Base(a)->SetSubtype(subtype);
        EXPECT_EQ(a->GetDisplayName(), QString::fromUtf8(name));
    }
    // The subtype the model holds already is not written again.
    Base(a)->SetSubtype(L"TestBox");
    // Modified marks are kept on the annotation's owner and on the document. Both are cleared
    // after the first SetSubtype, so a mark found afterwards could only come from the second call
    // with the same value.
    a->GetXKAnnot()->GetOwner()->SetModified(false);
    Document()->ClearModified();
    Base(a)->SetSubtype(L"TestBox");
    EXPECT_FALSE(a->GetXKAnnot()->GetOwner()->IsModified());
    EXPECT_FALSE(Document()->IsModified());
}

TEST_F(ObjectsTest, HandleCursorsFollowTheirSides) {
    // Indexed by handle number, with 0 for no handle and the plain arrow. Opposite handles lie
    // four apart and share a shape: 1 and 5 use the same diagonal, 2 and 6 the horizontal arrow.
    const Qt::CursorShape want[] = {Qt::ArrowCursor,    Qt::SizeFDiagCursor, Qt::SizeHorCursor,
                                    Qt::SizeBDiagCursor, Qt::SizeVerCursor,  Qt::SizeFDiagCursor,
                                    Qt::SizeHorCursor,  Qt::SizeBDiagCursor, Qt::SizeVerCursor};
    for (int handle = 0; handle <= 8; ++handle) {
        // The page view is passed in, but the cursor is read from the display view, which is where
        // it has to take effect.
        SetHandleCursor(handle, PageView(0));
        EXPECT_EQ(View()->cursor().shape(), want[handle]) << handle;
    }
}

TEST_F(ObjectsTest, BakingATransformMapsThePointsAndScalesTheWidthByTheArea) {
    // The matrix is a quarter turn scaled by two, with determinant 0·0 − 2·(−2) = 4. Its a and d
    // are both 0, so a width scaled by either would vanish; the square root of the determinant
    // gives the factor 2. The second object has no matrix and shows that the factor is not applied
    // to its neighbours.
    IQD_Annot* a = AddAnnotXml(
        0, AnnotElement("Type=\"Path\" Subtype=\"TestBox\"",
                        "<ofd:Appearance Boundary=\"10 10 20 20\"><ofd:PathObject Boundary=\"0 0 20 20\" "
                        "CTM=\"0 2 -2 0 10 0\" LineWidth=\"0.5\"><ofd:AbbreviatedData>M 1 0 L 3 4"
                        "</ofd:AbbreviatedData></ofd:PathObject><ofd:PathObject Boundary=\"0 0 20 20\" "
                        "LineWidth=\"0.7\"><ofd:AbbreviatedData>M 0 0 L 1 1</ofd:AbbreviatedData></ofd:PathObject>"
                        "</ofd:Appearance>"));
    ASSERT_NE(a, nullptr);
    a->BakeTransform();
    auto* turned = static_cast<XK::CPathObject*>(a->GetAppearance()->GetObject(0));
    auto* plain = static_cast<XK::CPathObject*>(a->GetAppearance()->GetObject(1));
    // Once the points carry the transform, the matrix must be the identity. If it stayed, drawing
    // would turn and scale the path a second time.
    const XK::OfdMatrix ctm = turned->GetCTM();
    EXPECT_TRUE(ctm.a == 1 && ctm.b == 0 && ctm.c == 0 && ctm.d == 1 && ctm.e == 0 && ctm.f == 0);
    EXPECT_FLOAT_EQ(turned->GetLineWidth(false), 1.0f);  // 0.5 × √4 at a quarter turn
    EXPECT_FLOAT_EQ(plain->GetLineWidth(false), 0.7f);   // another object keeps its own
    const XK::CPathPoint* first = turned->GetPathData()->GetPoint(0);
    EXPECT_FLOAT_EQ(first->x, 10.0f);  // (0·1 − 2·0 + 10, 2·1 + 0 + 0)
    EXPECT_FLOAT_EQ(first->y, 2.0f);
}

TEST_F(ObjectsTest, HandlersAreFoundByPermissionEditBlockAndTheirOwnAnswer) {
    // SignAdjust is the subtype that gets past the document's annotation permission, so it needs a
    // handler of its own to compare with the ordinary box.
    TestBoxHandler* seal = AddHandler(QStringLiteral("SignAdjust"));
    IQD_Annot* box = AddBox(0, {20, 20, 30, 20});
    IQD_Annot* stamp = AddBox(0, {20, 60, 30, 20}, QStringLiteral("SignAdjust"));
    ASSERT_TRUE(box && stamp);
    CQD_AnnotHandlerMgr* manager = Manager();
    EXPECT_EQ(manager->GetHandler(box), handler);
    EXPECT_EQ(manager->GetHandler(stamp), seal);
    // The application-wide edit block is stronger than the permission: while it is set, even the
    // seal's subtype gets no handler.
    static_cast<CQD_App*>(m_app.get())->SetAnnotEditBlocked(true);
    EXPECT_EQ(manager->GetHandler(box), nullptr);
    EXPECT_EQ(manager->GetHandler(stamp), nullptr);
    static_cast<CQD_App*>(m_app.get())->SetAnnotEditBlocked(false);
    handler->enabledPointer = false;
    EXPECT_EQ(manager->GetHandler(box), nullptr);
    // Earlier paints may have counted already, so the number is taken just before Paint. The check
    // asks only for an increase, as a repaint may draw the box more than once.
    const int draws = handler->draws;
    Paint();
    EXPECT_GT(handler->draws, draws);  // drawing skips the handler's own test
    // The handler is enabled again before the permission is withdrawn, so the null that follows is
    // due to the permission and not to the handler's own answer. The restriction comes last
    // because the test does not lift it again.
    handler->enabledPointer = true;
    Document()->RestrictPermissions(kPermissionAnnot);
    EXPECT_EQ(manager->GetHandler(box), nullptr);
    EXPECT_EQ(manager->GetHandler(stamp), seal);
    // Creating tools get nothing in a document that forbids annotations.
    EXPECT_EQ(PageView(0)->CreateAnnotObject(QStringLiteral("TestBox")), nullptr);
}

TEST_F(ObjectsTest, ChangeItemsRestoreTheExactTextBothWaysAndReloadTheGeometry) {
    IQD_Annot* a = AddBox(0, {20, 20, 30, 20});
    ASSERT_NE(a, nullptr);
    auto* box = static_cast<TestBoxAnnot*>(a);
    // The three kinds share one annotation, and each pass ends on Redo, so the next starts from
    // the text the last one left. The kind goes into both the remark and the width, which makes
    // before and after differ in every pass.
    for (const int kind : {CBA_Undo::kChanged, CBA_Undo::kTextChanged, CBA_Undo::kContentAdded}) {
        const std::string before = AnnotXml(a->GetXKAnnot());
        a->SetRemark(L"kind " + std::to_wstring(kind));
        a->SetLineWidth(1.5f + static_cast<float>(kind));
        const std::string after = AnnotXml(a->GetXKAnnot());
        Undo()->Push(Document(), new CBA_Undo(m_app.get(), a, before, after, kind));
        // Read after the push, so the expected +1 and +2 count just the Undo and the Redo. The
        // geometry has to be reloaded in both directions, as the model text is replaced beneath
        // the object.
        const int reloads = box->reloads;
        Undo()->Undo(Document());
        EXPECT_EQ(AnnotXml(a->GetXKAnnot()), before) << kind;
        EXPECT_EQ(box->reloads, reloads + 1);
        Undo()->Redo(Document());
        EXPECT_EQ(AnnotXml(a->GetXKAnnot()), after) << kind;
        EXPECT_EQ(box->reloads, reloads + 2);
    }
}

TEST_F(ObjectsTest, ASealPlaceholderCreationUndoneClearsTheUnlockedSealAndItsRedoSetsIt) {
    AddHandler(QStringLiteral("SignAdjust"));
    IQD_Annot* seal = AddBox(0, {20, 20, 30, 20}, QStringLiteral("SignAdjust"));
    ASSERT_NE(seal, nullptr);
    // The unlocked seal is recorded twice, as a flag and as a pointer. Undo has to clear both and
    // redo has to set both, or the document would claim a seal it cannot find.
    Document()->SetHasUnlockedSeal(true);
    Document()->SetUnlockedSeal(seal);
    // A creation item takes no before and after text. Undoing it removes the object from the page;
    // redoing it puts one back.
    Undo()->Push(Document(), new CBA_Undo(m_app.get(), seal, CBA_Undo::kCreated));
    Undo()->Undo(Document());
    EXPECT_FALSE(Document()->HasUnlockedSeal());
    EXPECT_EQ(Document()->GetUnlockedSeal(), nullptr);
    EXPECT_TRUE(PageView(0)->GetAnnotObjects().empty());
    Undo()->Redo(Document());
    // Stops the test before front() is called on an empty list. The seal is then compared with the
    // object now on the page and not with the old pointer, whose object left the page on Undo.
    ASSERT_EQ(PageView(0)->GetAnnotObjects().size(), 1u);
    EXPECT_TRUE(Document()->HasUnlockedSeal());
    EXPECT_EQ(Document()->GetUnlockedSeal(), PageView(0)->GetAnnotObjects().front());
}

TEST_F(ObjectsTest, AnItemActsOnItsOwnDocumentAndReloadsAVisibleDialog) {
    IQD_Annot* a = AddBox(0, {20, 20, 30, 20});
    ASSERT_NE(a, nullptr);
    Click(BoxRect(PageView(0), a).center());
    Module()->GetPropertyMgr()->ShowAnnotProperties(a);
    CQD_AnnotPropertyWidget* dialog = Module()->GetPropertyMgr()->GetWidget();
    auto* author = dialog->findChild<QLineEdit*>("lineEdit_author");
    ASSERT_NE(author, nullptr);
    const std::string before = AnnotXml(a->GetXKAnnot());
    // Changes the model directly, without going through the dialog. The author field can therefore
    // show the right name only if Undo and Redo reload the dialog while it displays this
    // annotation.
    a->SetCreator(L"someone");
    Undo()->Push(Document(), new CBA_Undo(m_app.get(), a, before, AnnotXml(a->GetXKAnnot()), CBA_Undo::kTextChanged));
    Undo()->Undo(Document());
    EXPECT_EQ(author->text(), QStringLiteral("test"));
    Undo()->Redo(Document());
    EXPECT_EQ(author->text(), QStringLiteral("someone"));
}

// A pop-up manager that only records which pop-ups show.
struct RecordingPopups : IQD_PopupMgr {
    bool IsPopupVisible(IQD_Base_Document*, IQD_Annot* annot) override { return shown.count(annot) != 0; }
    void ShowPopup(IQD_Base_Document*, IQD_Annot* annot) override { shown.insert(annot); }
    // Hiding and closing both drop the entry, so these records cannot tell one from the other. A
    // test that cares about the difference needs a separate record.
    void HidePopup(IQD_Base_Document*, IQD_Annot* annot) override { shown.erase(annot); }
    void ClosePopup(IQD_Base_Document*, IQD_Annot* annot) override { shown.erase(annot); }
    void ShowRope(IQD_Base_Document*, IQD_Annot*, bool) override {}
    void RepositionPopup(IQD_Base_Document*, IQD_Annot*) override {}
    void RefreshPopupModDate(IQD_Base_Document*, IQD_Annot*) override {}
    void RefreshPopupCreator(IQD_Base_Document*, IQD_Annot*) override {}
    void RefreshPopupRemark(IQD_Base_Document*, IQD_Annot*) override {}
    void RefreshPopupColor(IQD_Base_Document*, IQD_Annot*) override {}
    // Pointers are compared here and never followed, so an entry may outlive its annotation.
    std::set<IQD_Annot*> shown;
};

TEST_F(ObjectsTest, TheMenuEntriesFollowTheCurrentAnnotation) {
    AddHandler(QStringLiteral("SignAdjust"));
    AddHandler(QStringLiteral("Polygon"));
    TestBoxHandler* note = AddHandler(QStringLiteral("Note"));
    // Makes this handler offer a pop-up. It is what adds entry 10973 for the note below; the
    // polygon, whose handler keeps the default, does not get it.
    note->popup = true;
    RecordingPopups popups;
    IQD_OFD_Provider* provider = m_app->GetProviderMgr()->GetOFDProvider();
    // The provider now points to an object on this test's stack, so it has to be detached before
    // the test returns.
    provider->SetPopupMgr(&popups);
    IQD_Annot* seal = AddBox(0, {20, 20, 20, 10}, QStringLiteral("SignAdjust"));
    IQD_Annot* polygon = AddBox(0, {20, 40, 20, 10}, QStringLiteral("Polygon"));
    IQD_Annot* noted = AddBox(0, {20, 60, 20, 10}, QStringLiteral("Note"));
    ASSERT_TRUE(seal && polygon && noted);
    // Makes the annotation current and collects the commands that are both visible and enabled for
    // it. The menu takes its target from the document, so the order matters: set first, then ask.
    // The IDs come out in loop order, which the list comparisons depend on.
    auto entries = [&](IQD_Annot* current) {
        Document()->SetCurrentAnnot(current);
        QStringList out;
        for (const int id : {kCommandAnnotDelete, kCommandAnnotProperties, kCommandAnnotPopup})
            if (DispatchMenuIsVisible(m_app.get(), "OFD_BaseAnnot", id) &&
                DispatchMenuIsEnabled(m_app.get(), "OFD_BaseAnnot", id))
                out.append(QString::number(id));
        return out;
    };
    // A seal placeholder can be deleted but has no properties entry, while the polygon has both.
    EXPECT_EQ(entries(seal), (QStringList{"10970"}));
    EXPECT_EQ(entries(polygon), (QStringList{"10970", "10971"}));
    EXPECT_EQ(entries(noted), (QStringList{"10970", "10971", "10973"}));
    // The pop-up entry twice: shown, then hidden.
    Document()->SetCurrentAnnot(noted);
    DispatchMenuTrigger(m_app.get(), "OFD_BaseAnnot", kCommandAnnotPopup);
    EXPECT_TRUE(popups.shown.count(noted));
    DispatchMenuTrigger(m_app.get(), "OFD_BaseAnnot", kCommandAnnotPopup);
    EXPECT_FALSE(popups.shown.count(noted));

    // A seal placeholder deleted through the menu clears both records; a
    // refused deletion clears none.
    TestBoxHandler* sealHandler = static_cast<TestBoxHandler*>(Manager()->FindHandler("SignAdjust"));
    // The flag and the pointer are set by hand, as for a seal that is waiting to be placed. Both
    // must outlast the refused deletion and go together with the successful one.
    Document()->SetHasUnlockedSeal(true);
    Document()->SetUnlockedSeal(seal);
    Document()->SetCurrentAnnot(seal);
    sealHandler->deletable = false;
    DispatchMenuTrigger(m_app.get(), "OFD_BaseAnnot", kCommandAnnotDelete);
    EXPECT_TRUE(Document()->HasUnlockedSeal());
    EXPECT_EQ(Document()->GetUnlockedSeal(), seal);
    sealHandler->deletable = true;
    DispatchMenuTrigger(m_app.get(), "OFD_BaseAnnot", kCommandAnnotDelete);
    EXPECT_FALSE(Document()->HasUnlockedSeal());
    EXPECT_EQ(Document()->GetUnlockedSeal(), nullptr);
    // Of the three boxes added, the polygon and the note are left.
    EXPECT_EQ(PageView(0)->GetAnnotObjects().size(), 2u);

    Document()->SetCurrentAnnot(polygon);
    // Deletion was offered for the polygon above, so the refusal here comes from the permission
    // alone.
    Document()->RestrictPermissions(kPermissionAnnot);
    EXPECT_FALSE(DispatchMenuIsEnabled(m_app.get(), "OFD_BaseAnnot", kCommandAnnotDelete));
    provider->SetPopupMgr(nullptr);
}

// The list's item of a model annotation, or null.
QStandardItem* ListItemOf(CQD_AnnotsTreeWidget* tree, XK::CAnnot* annot) {
    // Walks the two levels of the list, groups and then their entries, and looks no deeper. The
    // given pointer is merely compared, so a caller may pass an annotation that has been deleted
    // to check that its entry is gone. An empty list gives null.
    for (int row = 0; row < tree->GetTopLevelCount(); ++row) {
        QStandardItem* group = tree->GetTopLevelItem(row);
        for (int child = 0; child < group->rowCount(); ++child)
            if (CQD_AnnotsTreeWidget::GetAnnotOfItem(group->child(child)) == annot) return group->child(child);
    }
    return nullptr;
}

// One deletion path: the annotation list deletes as the canvas does, so
// the pop-up closes and the unlocked seal goes either way, in one step.
TEST_F(ObjectsTest, DeletingFromTheListClosesThePopupAndClearsTheUnlockedSealAsTheCanvasDoes) {
    TestBoxHandler* note = AddHandler(QStringLiteral("Note"));
    note->popup = true;
    RecordingPopups popups;
    IQD_OFD_Provider* provider = m_app->GetProviderMgr()->GetOFDProvider();
    provider->SetPopupMgr(&popups);
    // The window's side bar with the annotation list open.
    CQD_Panel* panel = m_window->PanelMgr()->FindPanel(m_window->GetActiveChildFrame());
    // Owns the panel only when this test had to create it. A panel found in the window stays with
    // the window and must not be deleted here.
    std::unique_ptr<CQD_Panel> ownPanel;
    if (!panel) {
        panel = dynamic_cast<CQD_Panel*>(m_window->PanelMgr()->CreatePanel(m_window->GetActiveChildFrame()));
        ownPanel.reset(panel);
        ASSERT_NE(panel, nullptr);
        // The panel needs a size and has to be showing for the mouse click on its button to work.
        panel->resize(300, 600);
        panel->show();
    }
    ASSERT_NE(panel->Button("AnnotsPanel"), nullptr);
    QTest::mouseClick(panel->Button("AnnotsPanel"), Qt::LeftButton);
    QApplication::processEvents();
    auto* list = dynamic_cast<CQD_AnnotsPanelWidget*>(panel->FindPageWidget("AnnotsPanel"));
    ASSERT_NE(list, nullptr);
    CQD_AnnotsTreeWidget* tree = list->Tree();

    // The same deletion by two routes, each chosen by a different selection: the menu acts on the
    // document's current annotation, the key on the list's current item. In the second, ASSERT_NE
    // leaves only the lambda, so the checks in the loop still run.
    const std::pair<const char*, std::function<void(IQD_Annot*)>> ways[] = {
        {"canvas",
         [&](IQD_Annot* annot) {
             Document()->SetCurrentAnnot(annot);
             DispatchMenuTrigger(m_app.get(), "OFD_BaseAnnot", kCommandAnnotDelete);
         }},
        {"list",
         [&](IQD_Annot* annot) {
             QStandardItem* item = ListItemOf(tree, annot->GetXKAnnot());
             ASSERT_NE(item, nullptr);
             tree->SetCurrentItem(item);
             QTest::keyClick(tree, Qt::Key_Delete);
         }},
    };
    for (const auto& [name, remove] : ways) {
        SCOPED_TRACE(name);
        IQD_Annot* noted = AddBox(0, {20, 60, 20, 10}, QStringLiteral("Note"));
        ASSERT_NE(noted, nullptr);
        // Taken before the deletion, since the annotation object must not be asked for it
        // afterwards.
        XK::CAnnot* model = noted->GetXKAnnot();
        popups.ShowPopup(Document(), noted);
        // The note is no seal, yet deleting it must clear this record: what counts is that the
        // pointer refers to the deleted object. The modified mark is cleared next, so the mark
        // found later stems from the deletion.
        Document()->SetUnlockedSeal(noted);
        Document()->ClearModified();
        // Counted anew in each pass, because the undo at the end puts the box back. The first pass
        // goes 1, 0, 1 and the second 2, 1, 2.
        const size_t objects = PageView(0)->GetAnnotObjects().size();
        remove(noted);
        EXPECT_TRUE(popups.shown.empty());
        EXPECT_EQ(Document()->GetUnlockedSeal(), nullptr);
        EXPECT_EQ(PageView(0)->GetAnnotObjects().size(), objects - 1);
        EXPECT_EQ(ListItemOf(tree, model), nullptr);
        EXPECT_TRUE(Document()->IsModified());
        // A single Undo must bring the count back, which shows that the whole deletion was
        // recorded as one step.
        ASSERT_TRUE(Undo()->Undo(Document()));
        EXPECT_EQ(PageView(0)->GetAnnotObjects().size(), objects);
    }
    provider->SetPopupMgr(nullptr);
}

// A tool that is not "Hand".
struct OtherTool : IQD_ToolHandler {
    QString GetName() override { return QStringLiteral("Other"); }
};

TEST_F(ObjectsTest, ADoubleClickOpensTheDialogOnATextBoxOnlyUnderTheHand) {
    AddHandler(QStringLiteral("TextBox"));
    IQD_Annot* box = AddBox(0, {20, 20, 30, 20});
    IQD_Annot* text = AddBox(0, {20, 60, 30, 20}, QStringLiteral("TextBox"));
    ASSERT_TRUE(box && text);
    IQD_OFD_Provider* provider = m_app->GetProviderMgr()->GetOFDProvider();
    // Registered before it is selected, since SetCurrentTool refers to a tool by its name.
    provider->RegisterToolHandler(new OtherTool);
    provider->SetCurrentTool(QStringLiteral("Other"));
    CQD_AnnotPropertyMgr* properties = Module()->GetPropertyMgr();
    // With another tool current, the text box ignores the double click, while the plain box below
    // still opens the dialog. The restriction belongs to the subtype, not to the tool alone.
    DoubleClick(BoxRect(PageView(0), text).center());
    EXPECT_FALSE(properties->IsAnnotPropertiesVisible());
    DoubleClick(BoxRect(PageView(0), box).center());
    EXPECT_TRUE(properties->IsAnnotPropertiesVisible());
    EXPECT_EQ(properties->GetWidget()->GetAnnot(), box);
    // Hidden again so that the dialog seen after the next double click was opened by that click.
    properties->HideAnnotProperties();
    provider->SetCurrentTool(QStringLiteral("Hand"));
    DoubleClick(BoxRect(PageView(0), text).center());
    EXPECT_TRUE(properties->IsAnnotPropertiesVisible());
    EXPECT_EQ(properties->GetWidget()->GetAnnot(), text);
}

}  // namespace
}  // namespace annottest
