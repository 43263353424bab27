/*
 * Drives the reader's main window for tests of page objects and reads the outcome back. Bytes from
 * PageObjectPackage go through OpenBytes into a temporary file, and Open brings the document to a
 * known layout, zoom and tool. Device and Centre turn page coordinates into view pixels, which the
 * mouse methods map on to the window. Results come from the open document's selection, from the
 * page model, or as images of the view or of a model page. The input and image methods use the
 * view unchecked, so a document has to be open first.
 */
#include "tests/pageobj/support/PageObjectWindow.h"

#include <algorithm>

#include <QImage>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QWindow>

#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageObject.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/render/RenderPage.h"
#include "pageobj/CPOO_Undo.h"
#include "pageobj/CQD_POO_Instance.h"
#include "tests/support/TextPackageFixture.h"

namespace pageobjtest {

namespace {

// The path is 30 by 20 whatever the box says. Rectangle 906, with a box of 20 by 15, still carries
// a 30 by 20 path.
std::string Rect(int id, const char* box, const std::string& attributes = {}) {
    return "<ofd:PathObject ID=\"" + std::to_string(id) + "\" Boundary=\"" + box + "\" " + attributes +
           " Fill=\"true\" Stroke=\"false\"><ofd:FillColor Value=\"200 40 40\"/>"
           "<ofd:AbbreviatedData>M 0 0 L 30 0 L 30 20 L 0 20 C</ofd:AbbreviatedData></ofd:PathObject>";
}

}  // namespace

std::string PageObjectPackage(int pages, const std::string& documentTail) {
    XK::test::TextPackageExtras extras;
    // 904 spans 40 to 70 across and 70 to 90 down, so it shares 40 to 50 by 70 to 80 with 901. The
    // point (45, 75) lies in both, which gives tests a spot where the stacking order decides.
    extras.objects = Rect(901, "20 60 30 20") + Rect(902, "60 60 30 20") + Rect(903, "100 60 30 20", "CTM=\"1 0 0 1 1 1\"") +
                     Rect(904, "40 70 30 20") + "<ofd:PageBlock ID=\"905\">" + Rect(906, "20 100 20 15") +
                     "</ofd:PageBlock>"
                     "<ofd:PathObject ID=\"907\" Boundary=\"60 110 50 0\" LineWidth=\"0.5\">"
                     "<ofd:StrokeColor Value=\"0 0 200\"/><ofd:AbbreviatedData>M 0 0 L 50 0</ofd:AbbreviatedData>"
                     "</ofd:PathObject>"
                     "<ofd:ImageObject ID=\"908\" Boundary=\"150 100 30 30\" CTM=\"30 0 0 30 0 0\" ResourceID=\"0\"/>";
    extras.documentTail = documentTail;
    XK::test::PageLines lines(static_cast<size_t>(pages), {"Alpha line", "Beta line"});
    return XK::test::MakeTextPackage(lines, extras);
}

void PageObjectWindow::SetUp() {
    // A fatal failure here keeps the test body from running, so the tests can count on the folder,
    // an exposed window and the module.
    ASSERT_TRUE(m_dir.isValid());
    ReaderWindowTest::SetUp();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    ASSERT_NE(Module(), nullptr);
}

void PageObjectWindow::TearDown() { ReaderWindowTest::TearDown(); }

bool PageObjectWindow::OpenBytes(const std::string& bytes, const QString& name) {
    if (bytes.empty()) {
        ADD_FAILURE() << "no package";
        return false;
    }
    QFile file(TempPath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                                                static_cast<qint64>(bytes.size())) {
        ADD_FAILURE() << "cannot write " << name.toStdString();
        return false;
    }
    // Closing flushes the buffered bytes, which have to be on disk before the reader opens the
    // same path.
    file.close();
    return Open(TempPath(name));
}

bool PageObjectWindow::Open(const QString& file) {
    m_settings->SetValue("PageLayout", 1, "prefersetting");
    if (!m_window->OpenDocument(file)) {
        ADD_FAILURE() << "does not open: " << file.toStdString() << " " << m_messages.join('\n').toStdString();
        return false;
    }
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    if (!frame) return false;
    frame->SetZoom(4, 1.0f);
    Paint();
    if (!View()) return false;
    // Refused for a document that does not allow editing.
    DispatchUiTrigger(m_app.get(), QStringLiteral("OFD_PageObjectOperate"), 11241);
    Paint();
    return true;
}

void PageObjectWindow::UseTool(const QString& name) {
    // Sets the tool on the provider directly, where Open goes through the ribbon command.
    IQD_ProviderMgr* providers = m_app->GetProviderMgr();
    providers->GetOFDProvider()->SetCurrentTool(name);
    Paint();
}

CQD_POO_Instance* PageObjectWindow::Module() { return FindPageObjectModule(m_app.get()); }

CQD_PageObjectHandlerMgr* PageObjectWindow::Manager() { return Module() ? Module()->GetHandlerMgr() : nullptr; }

// Null when the active document is of another kind, as well as when there is none.
CQD_OFD_Document* PageObjectWindow::Document() { return dynamic_cast<CQD_OFD_Document*>(m_app->GetActiveDocument()); }

CQD_OFD_DisplayView* PageObjectWindow::View() { return ActiveView(); }

CQD_PageView* PageObjectWindow::PageView(int pageIndex) { return View() ? View()->GetPageView(pageIndex) : nullptr; }

IUndoMgr* PageObjectWindow::Undo() { return m_app->GetUndoMgr(); }

IQD_PageObject* PageObjectWindow::Object(uint32_t id, int pageIndex) {
    CQD_PageView* view = PageView(pageIndex);
    if (!view) return nullptr;
    // The result is dropped. The call is made so that the page's objects are wrapped before the
    // list is read.
    view->GetPageObjectAtPoint(QPoint(-100, -100));
    std::vector<IQD_PageObject*> objects;
    view->GetPageObjects(objects);
    for (IQD_PageObject* object : objects)
        if (object->GetXKObject() && object->GetXKObject()->GetID() == id) return object;
    return nullptr;
}

XK::CGraphicUnit* PageObjectWindow::Model(uint32_t id, int pageIndex) {
    CQD_PageView* view = PageView(pageIndex);
    return view ? FindUnit(view->GetSdkPage(), id) : nullptr;
}

QPoint PageObjectWindow::Device(float x, float y, int pageIndex) {
    const QPointF p = PageView(pageIndex)->PagePointToDevice(x, y);
    // Adding 0.5 before the cast rounds to the nearest pixel for positive values: 12.6 becomes 13,
    // where the cast alone gives 12.
    return QPoint(static_cast<int>(p.x() + 0.5), static_cast<int>(p.y() + 0.5));
}

QPoint PageObjectWindow::Centre(uint32_t id, int pageIndex) {
    XK::CGraphicUnit* unit = Model(id, pageIndex);
    if (!unit) return {};
    const XK::OfdBox box = unit->GetBoundary();
    return Device(box.x + box.width / 2, box.y + box.height / 2, pageIndex);
}

// Paints, lets the events posted meanwhile run, then paints their effect. The view is fetched anew
// after the events, since they may have replaced or closed it. Without a view only the events run.
void PageObjectWindow::Paint() {
    if (CQD_OFD_DisplayView* view = View()) view->repaint();
    QApplication::processEvents();
    if (CQD_OFD_DisplayView* view = View()) view->repaint();
}

QImage PageObjectWindow::Grab() {
    Paint();
    return View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

namespace {

// Events go to the window's handle, so they need window coordinates. With the view at (200, 120)
// in the window, view pixel (10, 10) becomes (210, 130).
QPoint InWindow(CQD_OFD_DisplayView* view, QWidget* window, const QPoint& at) { return view->mapTo(window, at); }

}  // namespace

void PageObjectWindow::Press(const QPoint& at, Qt::KeyboardModifiers mods, Qt::MouseButton button) {
    QTest::mousePress(m_window->windowHandle(), button, mods, InWindow(View(), m_window.get(), at));
}

void PageObjectWindow::Move(const QPoint& at, Qt::KeyboardModifiers /*mods*/) {
    QTest::mouseMove(m_window->windowHandle(), InWindow(View(), m_window.get(), at));
}

void PageObjectWindow::Release(const QPoint& at, Qt::KeyboardModifiers mods, Qt::MouseButton button) {
    QTest::mouseRelease(m_window->windowHandle(), button, mods, InWindow(View(), m_window.get(), at));
}

void PageObjectWindow::Click(const QPoint& at, Qt::KeyboardModifiers mods, Qt::MouseButton button) {
    QTest::mouseClick(m_window->windowHandle(), button, mods, InWindow(View(), m_window.get(), at));
    Paint();
}

void PageObjectWindow::Drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers mods) {
    Move(from, mods);
    Press(from, mods);
    const QPoint delta = to - from;
    // The longer side sets the number of moves: 40 pixels across make 8 moves of 5. A drag under 5
    // pixels divides to 0, and the outer max still gives it one move. The last move lands exactly
    // on the end point.
    const int steps = std::max(1, std::max(std::abs(delta.x()), std::abs(delta.y())) / 5);
    for (int i = 1; i <= steps; ++i) Move(from + delta * i / steps, mods);
    Release(to, mods);
    Paint();
}

void PageObjectWindow::Key(int key, Qt::KeyboardModifiers mods) {
    // The window passes a key on to its focus widget, so the view has to hold the focus first.
    View()->setFocus();
    QTest::keyClick(m_window->windowHandle(), static_cast<Qt::Key>(key), mods);
    Paint();
}

std::vector<uint32_t> PageObjectWindow::SelectedIds() {
    std::vector<uint32_t> ids;
    CQD_OFD_Document* document = Document();
    for (int i = 0; document && i < document->GetSelectedPageObjectCount(); ++i)
        ids.push_back(document->GetSelectedPageObject(i)->GetXKObject()->GetID());
    return ids;
}

uint32_t PageObjectWindow::CurrentId() {
    IQD_PageObject* current = Document() ? Document()->GetCurrentPageObject() : nullptr;
    return current && current->GetXKObject() ? current->GetXKObject()->GetID() : 0;
}

std::unique_ptr<XK::CParser> PageObjectWindow::SaveAndReopen(const QString& name) {
    const QString path = TempPath(name);
    if (!Document()->SaveAs(path)) return nullptr;
    // Parsed anew from the file, so a test sees what was written and not the model still in
    // memory.
    return std::unique_ptr<XK::CParser>(XK::CreateParser(path.toStdWString()));
}

QImage PageObjectWindow::RenderPage(XK::CDocument* document, int pageIndex, float scale) {
    XK::CPage* page = document ? document->GetPage(pageIndex) : nullptr;
    if (!page) return {};
    XK::CFX_RectF area;
    page->GetVisibleBox(area);
    const int width = static_cast<int>(area.width * scale + 0.5f);
    const int height = static_cast<int>(area.height * scale + 0.5f);
    // Shifts the visible box's corner to pixel (0, 0) after scaling. A box of 210 by 297 at scale
    // 2 gives an image of 420 by 594.
    XK::CFX_Matrix matrix(scale, 0, 0, scale, -area.left * scale, -area.top * scale);
    std::unique_ptr<XK::CFX_DIBitmap> bitmap = XK::RenderPageToNewBitmap(page, matrix, width, height, 0xFFFFFFFF, nullptr);
    if (!bitmap) return {};
    QImage image(bitmap->GetBuffer(), bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetPitch(),
                 QImage::Format_ARGB32_Premultiplied);
    // The image above only borrows the bitmap's buffer, which is freed on return. Converting to
    // another format makes a copy that owns its pixels, so the conversion must stay even if the
    // caller does not care about the format.
    return image.convertToFormat(QImage::Format_RGB32);
}

XK::CGraphicUnit* FindUnit(XK::CPage* page, uint32_t id) {
    return static_cast<XK::CGraphicUnit*>(CPOO_Undo::FindByID(page, id));
}

std::vector<uint32_t> LayerIds(XK::CPage* page, int layer) {
    std::vector<uint32_t> ids;
    XK::CLayer* l = page ? page->GetLayer(layer) : nullptr;
    // A page block adds one entry, its own ID: 905 is listed and the 906 inside it is not. A
    // missing page or layer gives an empty list.
    for (int i = 0; l && i < l->GetObjectCount(); ++i) ids.push_back(l->GetObject(i)->GetID());
    return ids;
}

}  // namespace pageobjtest
