// The attachment annotations in the reader's window: the handle codes of
// the box, selection only with the attachment tool (a click with the hand
// tool runs the GotoA action instead), moves and resizes, and the tool's
// drag: sizes too small, reversed and clamped drags, the icon's place, the
// cover box's picture and the undo of a creation.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QTemporaryDir>

#include "annot/AnnotDefaults.h"
#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/attachments/CQD_FAAnnotToolHandler.h"
#include "annot/attachments/CQD_FAAnnots.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IUndoMgr.h"
#include "app/helpers/DocHelpers.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_ActionMgr.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAction.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CAttachment.h"
#include "ofd/document/CAttachments.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResourceObject.h"
#include "ofd/page/CResources.h"
#include "panels/attachments/CQD_OFD_FA_Instance.h"
#include "panels/attachments/CQD_OFD_FileAttachmentMgr.h"
#include "support/OfdFixture.h"
#include "tests/annot/support/AnnotWindow.h"

namespace {

using annottest::AnnotWindow;

// Records the actions the provider's action manager is handed.
struct RecordingActions : IQD_OFD_ActionMgr {
    std::vector<uint32_t> attachments;
    bool DoAction(IQD_ChildFrame*, XK::CAction* action) override { return Take(action); }
    bool DoAction(IQD_PageView*, XK::CAction* action) override { return Take(action); }
    bool DoActions(IQD_ChildFrame*, XK::CActions*, int) override { return false; }
    bool Take(XK::CAction* action) {
        if (action && action->GetType() == XK::kActionGotoA)
            attachments.push_back(static_cast<XK::CActionGotoA*>(action)->GetAttachID());
        return true;
    }
};

std::string ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

class FileAttachmentAnnotTest : public AnnotWindow {
protected:
    void SetUp() override {
        AnnotWindow::SetUp();
        if (HasFatalFailure()) return;
        m_provider = m_app->GetProviderMgr()->GetOFDProvider();
        m_tool = dynamic_cast<CQD_FAAnnotToolHandler*>(m_provider->GetToolHandler(kFileAttachmentToolName));
        ASSERT_NE(m_tool, nullptr);
        m_tool->SetChooser([this](CQD_FAAnnotToolHandler::Choice& choice) {
            ++m_asked;
            choice = m_choice;
            return true;
        });
    }
    void TearDown() override {
        if (m_provider) m_provider->SetActionMgr(nullptr);
        AnnotWindow::TearDown();
    }
    // A one-page A4 package with a PDF attachment (ID 20) when given one.
    bool OpenPackage(const std::string& pdf, const std::string& rotate = {}) {
        const std::string ns = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";
        std::vector<XK::test::PartText> parts = {
            {"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
            {"Doc_0/Document.xml",
             XK::test::DocumentXml("<ofd:MaxUnitID>100</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
                                   "</ofd:PhysicalBox></ofd:PageArea>",
                                   "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>",
                                   pdf.empty() ? "" : "<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>")},
            {"Doc_0/Pages/Page_0/Content.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Page " + ns +
                 "><ofd:Area><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>" +
                 (rotate.empty() ? std::string() : "<ofd:Rotate>" + rotate + "</ofd:Rotate>") +
                 "</ofd:Area><ofd:Content/></ofd:Page>"}};
        if (!pdf.empty()) {
            parts.push_back({"Doc_0/Attachs/Attachments.xml",
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Attachments " + ns +
                                 "><ofd:Attachment ID=\"20\" Name=\"Test\" Format=\"pdf\" Size=\"1\">"
                                 "<ofd:FileLoc>Test.pdf</ofd:FileLoc></ofd:Attachment></ofd:Attachments>"});
            parts.push_back({"Doc_0/Attachs/Test.pdf", pdf});
        }
        // Written beside, then opened from a copy of the window fixture's.
        const QString path = m_source.filePath("attach.ofd");
        const std::string zip = XK::test::MakePackage(parts);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(zip.data(), static_cast<qint64>(zip.size()));
        file.close();
        return Open(path);
    }
    void UseTool() { m_provider->SetCurrentTool(kFileAttachmentToolName); }
    IQD_Annot* OnlyAnnot() {
        std::vector<XK::CAnnot*> annots;
        PageView(0)->LoadAnnots(annots);
        return annots.size() == 1 ? PageView(0)->FindAnnotObject(annots[0]) : nullptr;
    }
    size_t AnnotCount() {
        std::vector<XK::CAnnot*> annots;
        PageView(0)->LoadAnnots(annots);
        return annots.size();
    }
    static uint32_t GotoTarget(XK::CGraphicObject* object) {
        auto* unit = dynamic_cast<XK::CGraphicUnit*>(object);
        XK::CActions* actions = unit ? unit->GetActions() : nullptr;
        XK::CAction* action = actions && actions->GetCount() ? actions->GetAction(0) : nullptr;
        return action && action->GetType() == XK::kActionGotoA ? static_cast<XK::CActionGotoA*>(action)->GetAttachID()
                                                               : 0;
    }

    QTemporaryDir m_source;
    // An empty package open, the tool current, and an icon made by the tool
    // for a new local file (null, with a failure, when any step fails).
    IQD_Annot* IconOfNewFile() {
        if (!OpenPackage({})) {
            ADD_FAILURE() << "the package does not open";
            return nullptr;
        }
        UseTool();
        m_choice.source = 1;
        m_choice.localPath = TempPath("notes.txt");
        QFile(m_choice.localPath).open(QIODevice::WriteOnly);
        return m_tool->CreateAttachmentIcon(PageView(0), {50, 50, 30, 30}, m_choice);
    }

    IQD_OFD_Provider* m_provider = nullptr;
    CQD_FAAnnotToolHandler* m_tool = nullptr;
    CQD_FAAnnotToolHandler::Choice m_choice;
    int m_asked = 0;
};

TEST_F(FileAttachmentAnnotTest, HandleCodesOfATwentyByTenBox) {
    IQD_Annot* annot = IconOfNewFile();
    ASSERT_NE(annot, nullptr);
    annot->SetBoundary({40, 40, 20, 10});
    auto* handler = dynamic_cast<CQD_FABoxHandler*>(Manager()->FindHandler(kFAActionSubtype));
    ASSERT_NE(handler, nullptr);
    CQD_PageView* view = PageView(0);
    const QRect r = view->PageRectToDevice({40, 40, 20, 10});
    struct Case {
        QPoint point;
        int code;
    };
    const int midX = (r.left() + r.right()) / 2;
    const int midY = (r.top() + r.bottom()) / 2;
    const Case cases[] = {
        {r.topLeft(), 1},           {QPoint(r.left() + 3, r.top() + 3), 1}, {QPoint(r.left() + 4, r.top()), 0},
        {QPoint(r.left(), midY), 2}, {r.bottomLeft(), 3},                     {QPoint(midX, r.bottom()), 4},
        {r.bottomRight(), 5},        {QPoint(r.right(), midY), 6},            {r.topRight(), 7},
        {QPoint(midX, r.top()), 8},  {r.center(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(handler->GetResizeHandleAt(view, annot, c.point), c.code) << c.point.x() << "," << c.point.y();
    // A point 3 px off a corner hits; the right and bottom edges of the box
    // itself are outside it, but their handles still hit.
    EXPECT_TRUE(handler->HitTest(view, annot, QPoint(r.left() - 3, r.top() - 3)));
    EXPECT_FALSE(handler->HitTest(view, annot, QPoint(r.right() + 5, midY + 2)));
    // A tiny box: every handle overlaps, the highest code wins.
    annot->SetBoundary({40, 40, 0.5f, 0.5f});
    const QRect tiny = view->PageRectToDevice({40, 40, 0.5f, 0.5f});
    EXPECT_EQ(handler->GetResizeHandleAt(view, annot, tiny.center()), 8);
}

TEST_F(FileAttachmentAnnotTest, TheToolMakesIconsAndCoverBoxesAndUndoRemovesOnlyTheAnnotation) {
    ASSERT_TRUE(OpenPackage(ReadBytes(annottest::SampleFile("text.pdf"))));
    UseTool();
    XK::CAttachments* list = Document()->GetSdkDocument()->GetAttachments();
    ASSERT_EQ(list->GetCount(), 1);

    // 18 x 16 mm or less: nothing, not even the question.
    Drag(Device(0, 30, 30), Device(0, 47.5f, 45.5f));
    EXPECT_EQ(m_asked, 0);
    EXPECT_EQ(AnnotCount(), 0u);

    // An icon for the document's attachment, dragged from bottom-right to
    // top-left and past the page's top-left corner: clamped there, the
    // icon centred on that corner.
    m_choice = {};
    m_choice.attachmentId = 20;
    Drag(Device(0, 40, 40), Device(0, -20, -20));
    ASSERT_EQ(m_asked, 1);
    IQD_Annot* icon = OnlyAnnot();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetSubtype(), L"FAAction");
    const XK::CFX_RectF b = icon->GetBoundary();
    EXPECT_NEAR(b.left + b.width / 2, 0.0, 0.6);
    EXPECT_NEAR(b.top + b.height / 2, 0.0, 0.6);
    EXPECT_NEAR(b.width, 9 + 6, 0.01);
    EXPECT_EQ(GotoTarget(icon->GetAppearance()->GetObject(0)), 20u);
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(AnnotCount(), 0u);

    // A cover box of the PDF attachment: its first page fitted inside the
    // frame with a margin of line width + 3, red and opaque, and no copy
    // of the attachment left behind.
    m_choice.cover = true;
    Drag(Device(0, 20, 30), Device(0, 120, 100));
    IQD_Annot* cover = OnlyAnnot();
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->GetSubtype(), L"CoverBox");
    auto* module = dynamic_cast<CQD_OFD_FA_Instance*>(m_app->GetInstance("OFD_FileAttachment"));
    ASSERT_NE(module, nullptr);
    ASSERT_FALSE(module->GetOfdAttachmentMgr()->TempFolders().empty());
    for (const QString& folder : module->GetOfdAttachmentMgr()->TempFolders())
        EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    XK::CPageBlockObject* look = cover->GetAppearance();
    ASSERT_EQ(look->GetObjectCount(), 2);
    auto* frame = dynamic_cast<XK::CPathObject*>(look->GetObject(0));
    auto* image = dynamic_cast<XK::CImageObject*>(look->GetObject(1));
    ASSERT_TRUE(frame && image);
    bool stroke = false;
    EXPECT_EQ(cover->GetStrokeColor(stroke), QColor(255, 0, 0));
    EXPECT_EQ(cover->GetAlpha(), 255);
    EXPECT_EQ(GotoTarget(image), 20u);
    // The picture is a PNG resource of the document.
    auto media = Document()->GetSdkDocument()->GetResources()->GetResourceByID(image->GetResourceID());
    ASSERT_NE(media, nullptr);
    const XK::CFX_RectF cb = cover->GetBoundary();
    const XK::OfdMatrix m = image->GetCTM();
    const float margin = 0.3f + 3;
    EXPECT_GE(m.e, margin - 0.01f);
    EXPECT_GE(m.f, margin - 0.01f);
    EXPECT_LE(m.e + m.a, cb.width - margin + 0.01f);
    EXPECT_LE(m.f + m.d, cb.height - margin + 0.01f);
    // Fitted: one side touches its margins.
    EXPECT_TRUE(std::fabs(m.e - margin) < 0.01f || std::fabs(m.f - margin) < 0.01f);

    // With the hand tool the cover box is not selected, and a click runs
    // its action.
    RecordingActions actions;
    m_provider->SetActionMgr(&actions);
    m_provider->SetCurrentTool("Hand");
    Document()->ClearAnnotSelection();
    Click(Device(0, 60, 60));
    EXPECT_FALSE(cover->IsSelected());
    EXPECT_EQ(actions.attachments, std::vector<uint32_t>{20});

    // With the attachment tool: selected, moved, resized; a resize to 2 mm
    // or less changes nothing.
    UseTool();
    Click(Device(0, 60, 60));
    EXPECT_TRUE(cover->IsSelected());
    const XK::CFX_RectF start = cover->GetBoundary();
    Drag(Device(0, 60, 60), Device(0, 70, 70));
    EXPECT_NEAR(cover->GetBoundary().left, start.left + 10, 0.6);
    EXPECT_NEAR(cover->GetBoundary().top, start.top + 10, 0.6);
    const XK::CFX_RectF moved = cover->GetBoundary();
    auto* handler = dynamic_cast<CQD_FABoxHandler*>(Manager()->FindHandler(kCoverBoxSubtype));
    const XK::CFX_RectF box = handler->GetBox(cover);
    // The bottom-right handle to 1.5 mm from the top-left corner.
    Drag(Device(0, box.left + box.width, box.top + box.height), Device(0, box.left + 1.5f, box.top + 1.5f));
    EXPECT_NEAR(cover->GetBoundary().width, moved.width, 0.01);
    // The same handle to make it 40 mm wider.
    Drag(Device(0, box.left + box.width, box.top + box.height),
         Device(0, box.left + box.width + 40, box.top + box.height));
    EXPECT_NEAR(cover->GetBoundary().width, moved.width + 40, 0.6);

    // Undoing the creation removes the annotation only: the attachment
    // stays.
    while (Undo()->CanUndo(Document())) Undo()->Undo(Document());
    EXPECT_EQ(AnnotCount(), 0u);
    EXPECT_EQ(list->GetCount(), 1);
}

// The icon is built through the model's setters, so texts with XML
// specials and argument placeholders reach the saved package as they are:
// the style's creator and remark and the attached file's name.
TEST_F(FileAttachmentAnnotTest, TextsWithXmlSpecialsAndPlaceholdersSurviveTheSave) {
    const QString odd = QStringLiteral("A&B <\"%1\"> '%2' %16");
    WriteAnnotDefault(m_app->GetRegistryManager(), QString::fromLatin1(kFAActionSubtype), "Creator", odd);
    WriteAnnotDefault(m_app->GetRegistryManager(), QString::fromLatin1(kFAActionSubtype), "Remark", odd + "!");
    ASSERT_TRUE(OpenPackage({}));
    UseTool();
    m_choice = {};
    m_choice.source = 1;
    m_choice.localPath = TempPath(odd + ".txt");
    ASSERT_TRUE(QFile(m_choice.localPath).open(QIODevice::WriteOnly));
    IQD_Annot* icon = m_tool->CreateAttachmentIcon(PageView(0), {50, 50, 30, 30}, m_choice);
    ASSERT_NE(icon, nullptr);
    const uint32_t target = GotoTarget(icon->GetAppearance()->GetObject(0));
    EXPECT_NE(target, 0u);

    std::unique_ptr<XK::CParser> reopened = SaveAndReopen("odd.ofd");
    ASSERT_TRUE(reopened);
    XK::CDocument* document = reopened->GetDocument(XK::DocRef{0, -1});
    ASSERT_NE(document, nullptr);
    XK::CAnnotations* index = document->GetAnnotations();
    XK::CAnnots* list = index ? index->GetPageAnnots(0) : nullptr;
    ASSERT_TRUE(list && list->GetAnnotCount() == 1);
    XK::CAnnot* saved = list->GetAnnot(0);
    EXPECT_EQ(saved->GetSubtype(), L"FAAction");
    EXPECT_EQ(QString::fromStdWString(saved->GetCreator()), odd);
    EXPECT_EQ(QString::fromStdWString(saved->GetRemark()), odd + "!");
    XK::CPageBlockObject* look = saved->GetAppearance();
    ASSERT_TRUE(look && look->GetObjectCount() == 2);  // the sheet, which opens it, and the clip
    EXPECT_EQ(GotoTarget(look->GetObject(0)), target);
    XK::CAttachments* attachments = document->GetAttachments();
    ASSERT_TRUE(attachments && attachments->GetCount() == 1);
    EXPECT_EQ(attachments->GetAttachment(0)->GetID(), target);
    EXPECT_TRUE(QString::fromStdWString(attachments->GetAttachment(0)->GetName()).startsWith(QStringLiteral("A&B <\"%1\">")))
        << attachments->GetAttachment(0)->GetName().size();
}

TEST_F(FileAttachmentAnnotTest, AnIconStretchesWithoutKeepingItsAspect) {
    IQD_Annot* icon = IconOfNewFile();
    ASSERT_NE(icon, nullptr);
    // The file from disk became the icon's attachment.
    XK::CAttachments* list = Document()->GetSdkDocument()->GetAttachments();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(GotoTarget(icon->GetAppearance()->GetObject(0)), list->GetAttachment(0)->GetID());
    Paint();
    const XK::CFX_RectF b = icon->GetBoundary();
    Click(Device(0, b.left + b.width / 2, b.top + b.height / 2));
    ASSERT_TRUE(icon->IsSelected());
    Drag(Device(0, b.left + b.width, b.top + b.height), Device(0, b.left + b.width * 3, b.top + b.height * 1.5f));
    const XK::CFX_RectF n = icon->GetBoundary();
    EXPECT_NEAR(n.width / b.width, 3.0, 0.1);
    EXPECT_NEAR(n.height / b.height, 1.5, 0.1);
    auto* path = dynamic_cast<XK::CPathObject*>(icon->GetAppearance()->GetObject(0));
    ASSERT_NE(path, nullptr);
    EXPECT_NEAR(path->GetBoundary().width, n.width, 0.01);
}

// The share of a rectangle's pixels that are coloured (not white, grey or
// black), and whether one pixel is.
double ColouredShare(const QImage& image, const QRect& area) {
    const QRect box = area.intersected(image.rect());
    if (box.isEmpty()) return -1;
    int coloured = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60) ++coloured;
        }
    return static_cast<double>(coloured) / (box.width() * box.height());
}

// The icon reads as an attachment: a light sheet with a folded corner and a
// paper clip in the icon's colour, on screen and as the page is drawn after
// a save (exports and print draw it so), never a solid blob.
TEST_F(FileAttachmentAnnotTest, TheIconIsASheetAndAPaperClipOnScreenAndWhenDrawn) {
    IQD_Annot* icon = IconOfNewFile();
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->GetAppearance()->GetObjectCount(), 2);
    Paint();
    const XK::CFX_RectF b = icon->GetBoundary();
    const float left = b.left + 3, top = b.top + 3;  // the sheet, inside the margin
    const QImage shown = View()->grab().toImage();
    const QRect sheet(Device(0, left, top), Device(0, left + 9, top + 11.5f));
    const double onScreen = ColouredShare(shown, sheet);
    EXPECT_GT(onScreen, 0.04);
    EXPECT_LT(onScreen, 0.45);
    const QColor inside = shown.pixelColor(Device(0, left + 1.3f, top + 6));
    EXPECT_GT(std::min({inside.red(), inside.green(), inside.blue()}), 230) << inside.name().toStdString();
    EXPECT_GT(ColouredShare(shown, QRect(Device(0, left + 3.0f, top + 6), QSize(2, 2)).adjusted(-1, -1, 1, 1)), 0.0);

    std::unique_ptr<XK::CParser> saved = SaveAndReopen("icon.ofd");
    ASSERT_NE(saved, nullptr);
    const float scale = 8;  // pixels per millimetre
    const QImage drawn = RenderPage(saved->GetDocument(XK::DocRef{0, -1}), 0, scale);
    ASSERT_FALSE(drawn.isNull());
    const QRect drawnSheet(QPoint(static_cast<int>(left * scale), static_cast<int>(top * scale)),
                           QSize(static_cast<int>(9 * scale), static_cast<int>(11.5f * scale)));
    const double whenDrawn = ColouredShare(drawn, drawnSheet);
    EXPECT_GT(whenDrawn, 0.04);
    EXPECT_LT(whenDrawn, 0.45);
    const QColor drawnInside = drawn.pixelColor(static_cast<int>((left + 1.3f) * scale), static_cast<int>((top + 6) * scale));
    EXPECT_GT(std::min({drawnInside.red(), drawnInside.green(), drawnInside.blue()}), 230);
}

TEST_F(FileAttachmentAnnotTest, TheRibbonCommandMakesTheToolCurrent) {
    ASSERT_TRUE(OpenPackage({}));
    const QString module = QStringLiteral("OFD_FileAttachment");
    EXPECT_TRUE(DispatchUiIsEnabled(m_app.get(), module, 10546));
    EXPECT_FALSE(DispatchUiIsChecked(m_app.get(), module, 10546));
    EXPECT_TRUE(DispatchUiTrigger(m_app.get(), module, 10546));
    EXPECT_EQ(m_provider->GetCurrentToolName(), kFileAttachmentToolName);
    EXPECT_TRUE(DispatchUiIsChecked(m_app.get(), module, 10546));
    // Without the edit permission the command is off.
    Document()->RestrictPermissions(0x08);
    EXPECT_FALSE(DispatchUiIsEnabled(m_app.get(), module, 10546));
}

TEST_F(FileAttachmentAnnotTest, OnATurnedPageTheIconIsTurnedBackAboutItsCentre) {
    ASSERT_TRUE(OpenPackage({}, "90"));
    UseTool();
    m_choice = {};
    m_choice.attachmentId = 0;
    ASSERT_EQ(PageView(0)->GetSdkPage()->GetRotate(), 90);
    IQD_Annot* icon = m_tool->CreateAttachmentIcon(PageView(0), {50, 60, 30, 30}, m_choice);
    ASSERT_NE(icon, nullptr);
    const XK::CFX_RectF b = icon->GetBoundary();
    // Still centred on the box's top-left corner, its sides exchanged.
    EXPECT_NEAR(b.left + b.width / 2, 50.0, 0.01);
    EXPECT_NEAR(b.top + b.height / 2, 60.0, 0.01);
    EXPECT_NEAR(b.width, 11.5 + 6, 0.01);
    EXPECT_NEAR(b.height, 9 + 6, 0.01);
    auto* path = dynamic_cast<XK::CPathObject*>(icon->GetAppearance()->GetObject(0));
    ASSERT_NE(path, nullptr);
    const XK::OfdMatrix m = path->GetCTM();
    EXPECT_FLOAT_EQ(m.a, 0.0f);
    EXPECT_FLOAT_EQ(m.b, -1.0f);
    EXPECT_FLOAT_EQ(m.c, 1.0f);
    EXPECT_FLOAT_EQ(m.d, 0.0f);
    // The icon's box, turned, fills the object's Boundary.
    const XK::OfdBox bounds = GetPathObjectBounds(path, true);
    EXPECT_NEAR(bounds.x, 3.0, 0.01);
    EXPECT_NEAR(bounds.y, 3.0, 0.01);
}

}  // namespace
