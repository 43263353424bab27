/*
 * Runs annotation tests against a live main window: SetUp waits for the window and replaces the
 * module's dialogs with scripted answers, Open loads a working copy, and the input helpers send
 * events to the platform window. Points given to those helpers are view pixels, which Device
 * computes from page coordinates. The accessors look up the active document and view on each call
 * instead of caching them, so they follow what is open; input and page helpers therefore need a
 * successful Open first. Results can be checked through the recorded messages and setting keys, a
 * saved and reopened package, or a rendered page.
 */
#include "tests/annot/support/AnnotWindow.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QWindow>

#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/CQD_BA_Instance.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/IQD_App.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/render/RenderPage.h"
#include "tests/app/AppFakes.h"
#include "tests/support/Samples.h"

namespace annottest {

namespace fs = std::filesystem;

namespace {

// The in-memory store, with the keys written in order.
class RecordingRegistry : public apptest::MemoryRegistry {
public:
    explicit RecordingRegistry(QStringList* writes) : m_writes(writes) {}
    void SetValue(const QString& key, const QVariant& value, const QString& group) override {
        // Recorded as group/key, so key PageLayout in group prefersetting becomes
        // "prefersetting/PageLayout". A key written twice is listed twice, even with an unchanged
        // value.
        m_writes->append(group.isEmpty() ? key : group + QLatin1Char('/') + key);
        MemoryRegistry::SetValue(key, value, group);
    }

private:
    QStringList* m_writes;
};

}  // namespace

QString CorpusFile(const char* relative) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / relative;
    return fs::exists(path) ? QString::fromStdString(path.string()) : QString();
}

QString SampleFile(const char* fileName) { return QString::fromStdString(krtest::SampleFile(fileName)); }

QString FixtureFile(const char* name) {
    return QString::fromStdString((fs::path(KR_SOURCE_DIR) / "tests/annot/fixtures" / name).string());
}

// The store keeps a plain pointer to m_writes, so the list has to exist for as long as anything
// writes settings.
std::unique_ptr<apptest::MemoryRegistry> AnnotWindow::NewSettingsStore() {
    return std::make_unique<RecordingRegistry>(&m_writes);
}

void AnnotWindow::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    ReaderWindowTest::SetUp();
    // Input goes to the native window, so the tests wait until it is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    ASSERT_NE(Module(), nullptr);
    AnnotUiSeams& ui = Module()->Seams();
    // The lambdas read the answer members when a dialog is asked for, not here. A test can thus
    // set m_openAnswer, m_saveAnswer or m_colorAnswer at any time before the action that asks.
    ui.message = [this](const QString& text) { m_messages.append(text); };
    ui.openFile = [this](const QString&, const QString&, const QString&) { return m_openAnswer; };
    ui.saveFile = [this](const QString&, const QString& proposed, const QStringList&) {
        m_saveProposals.append(proposed);
        return m_saveAnswer;
    };
    ui.chooseColor = [this](const QColor&, QWidget*) {
        ++m_colorAsked;
        return m_colorAnswer;
    };
}

void AnnotWindow::TearDown() {
    ReaderWindowTest::TearDown();
    // Puts back an empty clock once the window is gone, so that a clock set by one test does not
    // carry over to the next.
    SetAnnotClock({});
}

bool AnnotWindow::Open(const QString& file) {
    const QString copy = TempPath(QFileInfo(file).fileName());
    // Without this case the remove below would delete the source before it could be copied.
    if (QFileInfo(file).absoluteFilePath() == QFileInfo(copy).absoluteFilePath()) {
        // A file of the test's own folder opens where it is.
    } else if (QFile::remove(copy), !QFile::copy(file, copy)) {
        ADD_FAILURE() << "cannot copy " << file.toStdString();
        return false;
    }
    // QFile::copy carries the permissions over, and a read-only source would otherwise give a copy
    // that cannot be written.
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Written before the document opens, so that the setting is already in the store when the view
    // is built.
    m_settings->SetValue("PageLayout", 1, "prefersetting");
    if (!m_window->OpenDocument(copy)) {
        ADD_FAILURE() << "does not open: " << file.toStdString() << " " << m_messages.join('\n').toStdString();
        return false;
    }
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    if (!frame) return false;
    frame->SetZoom(4, 1.0f);
    Paint();
    return View() != nullptr;
}

void AnnotWindow::Paint() {
    if (CQD_OFD_DisplayView* view = View()) view->repaint();
    QApplication::processEvents();
    // The view is fetched again because the events just processed may have changed or closed it.
    // The second repaint shows what those events altered.
    if (CQD_OFD_DisplayView* view = View()) view->repaint();
}

CQD_BA_Instance* AnnotWindow::Module() { return FindAnnotModule(m_app.get()); }

CQD_AnnotHandlerMgr* AnnotWindow::Manager() { return Module() ? Module()->GetHandlerMgr() : nullptr; }

CQD_OFD_Document* AnnotWindow::Document() { return dynamic_cast<CQD_OFD_Document*>(m_app->GetActiveDocument()); }

CQD_OFD_DisplayView* AnnotWindow::View() { return ActiveView(); }

CQD_PageView* AnnotWindow::PageView(int pageIndex) { return View() ? View()->GetPageView(pageIndex) : nullptr; }

IUndoMgr* AnnotWindow::Undo() { return m_app->GetUndoMgr(); }

TestBoxHandler* AnnotWindow::AddHandler(const QString& subtype) {
    auto* handler = new TestBoxHandler(subtype);
    Manager()->RegisterHandler(handler);
    return handler;
}

// Gives null when the page has no view, the text has no root element or the annotation is not
// created. The parsed tree lives until this function returns, so root stays valid throughout the
// creation.
IQD_Annot* AnnotWindow::AddAnnotXml(int pageIndex, const QString& xml) {
    CQD_PageView* view = PageView(pageIndex);
    if (!view) return nullptr;
    const std::string text = xml.toStdString();
    XK::XmlDocumentPtr parsed(XK::XmlParseMemory(text.data(), text.size()));
    XK::XmlNodePtr root = XK::XmlGetRootElement(parsed.get());
    if (!root) return nullptr;
    std::wstring subtype;
    XK::XmlGetAttribute(root, "Subtype", subtype);
    XK::CAnnot* annot = view->CreateSdkAnnot(root, 1, subtype);
    if (!annot) return nullptr;
    // Clears the selection and the current annotation so that a test starts from a neutral state,
    // then paints before looking up the view's object for the new annotation.
    Document()->ClearAnnotSelection();
    Document()->SetCurrentAnnot(nullptr);
    Paint();
    return view->FindAnnotObject(annot);
}

QString AnnotElement(const QString& attributes, const QString& children) {
    // The two-argument form of arg fills both places in one pass, so a percent sign followed by a
    // digit inside attributes is not taken for a placeholder.
    return QStringLiteral("<ofd:Annot xmlns:ofd=\"http://www.ofdspec.org/2016\" %1>%2</ofd:Annot>")
        .arg(attributes, children);
}

// The appearance's Boundary is in page coordinates, while the path inside starts at its own 0 0. A
// box at 20, 30 of 40 by 10 gives Boundary "20 30 40 10" and a frame running from 0 0 to 40 10.
// Each arg call replaces every use of its number, so width and height are passed once.
IQD_Annot* AnnotWindow::AddBox(int pageIndex, const XK::CFX_RectF& box, const QString& subtype) {
    const QString appearance =
        QStringLiteral("<ofd:Appearance Boundary=\"%1 %2 %3 %4\">"
                       "<ofd:PathObject Boundary=\"0 0 %3 %4\" LineWidth=\"0.5\">"
                       "<ofd:StrokeColor Value=\"255 0 0\"/>"
                       "<ofd:AbbreviatedData>M 0 0 L %3 0 L %3 %4 L 0 %4 C</ofd:AbbreviatedData>"
                       "</ofd:PathObject></ofd:Appearance>")
            .arg(box.left)
            .arg(box.top)
            .arg(box.width)
            .arg(box.height);
    // The subtype SignAdjust is written with Type Stamp, every other one with Type Path.
    const QString type = subtype == QLatin1String("SignAdjust") ? QStringLiteral("Stamp") : QStringLiteral("Path");
    return AddAnnotXml(pageIndex, AnnotElement(QStringLiteral("Type=\"%1\" Subtype=\"%2\" Creator=\"test\" "
                                                              "LastModDate=\"2024-01-01T00:00:00\"")
                                                   .arg(type, subtype),
                                               appearance));
}

QPoint AnnotWindow::Device(int pageIndex, float x, float y) {
    const QPointF p = PageView(pageIndex)->PagePointToDevice(x, y);
    // Adding 0.5 before the cast rounds a non-negative coordinate to the nearest pixel: 10.6
    // becomes 11, where the cast alone would give 10.
    return QPoint(static_cast<int>(p.x() + 0.5), static_cast<int>(p.y() + 0.5));
}

QPointF AnnotWindow::PagePoint(int pageIndex, const QPoint& device) {
    return PageView(pageIndex)->DevicePointToPage(device.x(), device.y());
}

namespace {

// Events are sent to the main window's handle, so a view point must first be moved into window
// coordinates. mapTo needs window to be an ancestor of view.
QPoint InWindow(CQD_OFD_DisplayView* view, QWidget* window, const QPoint& at) { return view->mapTo(window, at); }

}  // namespace

// Press, Move and Release do not paint, unlike Click, DoubleClick, Drag and Key. A test that looks
// at the screen in the middle of a gesture calls Paint itself.
void AnnotWindow::Press(const QPoint& at, Qt::KeyboardModifiers mods, Qt::MouseButton button) {
    QTest::mousePress(m_window->windowHandle(), button, mods, InWindow(View(), m_window.get(), at));
}

void AnnotWindow::Move(const QPoint& at, Qt::KeyboardModifiers mods) {
    Q_UNUSED(mods);
    QTest::mouseMove(m_window->windowHandle(), InWindow(View(), m_window.get(), at));
}

void AnnotWindow::Release(const QPoint& at, Qt::KeyboardModifiers mods, Qt::MouseButton button) {
    QTest::mouseRelease(m_window->windowHandle(), button, mods, InWindow(View(), m_window.get(), at));
}

void AnnotWindow::Click(const QPoint& at, Qt::KeyboardModifiers mods, Qt::MouseButton button) {
    QTest::mouseClick(m_window->windowHandle(), button, mods, InWindow(View(), m_window.get(), at));
    Paint();
}

void AnnotWindow::DoubleClick(const QPoint& at) {
    QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, {}, InWindow(View(), m_window.get(), at));
    Paint();
}

void AnnotWindow::Drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers mods) {
    Press(from, mods);
    const QPoint delta = to - from;
    // The longer axis sets the number of moves: 20 pixels across give 4, at 5, 10, 15 and 20.
    // Below 5 pixels the division gives 0, and max still keeps one move. The last move lands
    // exactly on the end point, where the button is released.
    const int steps = std::max(1, std::max(std::abs(delta.x()), std::abs(delta.y())) / 5);
    for (int i = 1; i <= steps; ++i) Move(from + delta * i / steps, mods);
    Release(to, mods);
    Paint();
}

void AnnotWindow::Key(int key, Qt::KeyboardModifiers mods) {
    // Key events reach the focused widget, so the view takes the focus before the key is sent.
    View()->setFocus();
    QTest::keyClick(m_window->windowHandle(), static_cast<Qt::Key>(key), mods);
    Paint();
}

QString AnnotWindow::TempPath(const QString& name) const { return m_dir.filePath(name); }

// The parser reads the file just written, so a test sees what was stored and not the document in
// memory. A failed save gives null.
std::unique_ptr<XK::CParser> AnnotWindow::SaveAndReopen(const QString& name) {
    const QString path = TempPath(name);
    if (!Document()->SaveAs(path)) return nullptr;
    return std::unique_ptr<XK::CParser>(XK::CreateParser(path.toStdWString()));
}

QImage AnnotWindow::RenderPage(XK::CDocument* document, int pageIndex, float scale) {
    XK::CPage* page = document ? document->GetPage(pageIndex) : nullptr;
    if (!page) return {};
    XK::CFX_RectF area;
    page->GetVisibleBox(area);
    // The page size times the scale, rounded to whole pixels: 210 wide at scale 2 gives 420.
    const int width = static_cast<int>(area.width * scale + 0.5f);
    const int height = static_cast<int>(area.height * scale + 0.5f);
    XK::CFX_Matrix matrix;
    matrix.a = scale;
    matrix.d = scale;
    // Moves the visible box's corner to pixel 0, 0. With left 10 and scale 2, e is -20, and page x
    // 10 lands on 10 * 2 - 20 = 0.
    matrix.e = -area.left * scale;
    matrix.f = -area.top * scale;
    std::unique_ptr<XK::CFX_DIBitmap> bitmap =
        XK::RenderPageToNewBitmap(page, matrix, width, height, 0xFFFFFFFF, nullptr);
    if (!bitmap) return {};
    QImage image(bitmap->GetBuffer(), bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetPitch(),
                 QImage::Format_ARGB32_Premultiplied);
    // The QImage above merely wraps the bitmap's buffer, which is freed on return; copy gives the
    // caller pixels of its own.
    return image.copy();
}

}  // namespace annottest
