/*
 * Drives the real application window for the text selection tests: a document is copied to a
 * temporary path and opened, input is sent to the window, and the page views are asked what ended
 * up selected. The helpers keep no document or view of their own but look up the active one on
 * each call, so they follow a test that closes one document and opens another. OpenAny has to
 * succeed before the input helpers run, because these use the display view without a null check.
 * OFD and PDF part ways only where a display view or a provider is picked.
 */
#include "tests/annot/textsel/TextSelWindow.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include "annot/textsel/CQD_MarkupToolHandlers.h"
#include "annot/textsel/CQD_TS_ToolHandler.h"
#include "annot/textsel/CQD_TextAnnot_Instance.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/IQD_ProviderMgr.h"
#include "app/ui/CQD_UIMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "docview/pdf/CQD_PDF_ChildFrame.h"
#include "docview/pdf/CQD_PDF_DisplayView.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/pdf/IQD_PDF_Provider.h"
#include "tests/app/AppFakes.h"

namespace annottest {

void TextSelWindow::SetUp() {
    AnnotWindow::SetUp();
    // Tall enough for four pages at the small zooms of the cross-page cases.
    m_window->resize(1024, 1700);
    auto* ui = dynamic_cast<CQD_UIMgr*>(m_app->GetUIMgr());
    ASSERT_NE(ui, nullptr);
    // Returning null chooses no action, so a shown menu is recorded and runs no command. A menu
    // with no visible action still adds an empty line, which keeps the size of m_menus equal to
    // the number of showings.
    ui->SetMenuChooser([this](QMenu* menu, const QPoint&) -> QAction* {
        QStringList names;
        for (QAction* action : menu->actions())
            if (action->isVisible() && !action->isSeparator()) names << QString::number(action->data().toInt());
        m_menus << names.join(QLatin1Char(' '));
        return nullptr;
    });
}

bool TextSelWindow::OpenAny(const QString& file, float zoom) {
    const QString copy = TempPath(QFileInfo(file).fileName());
    // When the file already is the one at the temporary path, removing it would delete the source,
    // so it is opened in place. Otherwise an older copy has to go first, since QFile::copy does
    // not overwrite.
    if (QFileInfo(file).absoluteFilePath() != QFileInfo(copy).absoluteFilePath()) {
        QFile::remove(copy);
        if (!QFile::copy(file, copy)) {
            ADD_FAILURE() << "cannot copy " << file.toStdString();
            return false;
        }
    }
    // QFile::copy carries the source's permissions over, so a read-only sample would give a
    // read-only copy.
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_settings->SetValue("PageLayout", 1, "prefersetting");
    if (!m_window->OpenDocument(copy)) {
        ADD_FAILURE() << "does not open: " << file.toStdString();
        return false;
    }
    IQD_ChildFrame* frame = m_window->GetActiveChildFrame();
    if (!frame) return false;
    // Mode 4 is the actual size; mode 0 takes the factor.
    frame->SetZoom(zoom == 1.0f ? 4 : 0, zoom);
    // Work queued by the zoom change runs before the forced repaint, and whatever the repaint
    // queues runs after it, so page positions are read from a settled view.
    QApplication::processEvents();
    if (QWidget* display = Display()) display->repaint();
    QApplication::processEvents();
    return Display() != nullptr;
}

IQD_Base_Document* TextSelWindow::ActiveDocument() { return m_app->GetActiveDocument(); }

QWidget* TextSelWindow::Display() {
    IQD_ChildFrame* frame = m_window->GetActiveChildFrame();
    // With no active frame both casts give null and the result is null, which OpenAny reports as
    // false.
    if (auto* ofd = dynamic_cast<CQD_OFD_ChildFrame*>(frame)) return ofd->GetOFDDisplayView();
    if (auto* pdf = dynamic_cast<CQD_PDF_ChildFrame*>(frame)) return pdf->GetPDFDisplayView();
    return nullptr;
}

// The index counts from zero, so 1 is the second page; without an active document the result is
// null.
IQD_PageView* TextSelWindow::AnyPageView(int pageIndex) {
    IQD_Base_Document* document = ActiveDocument();
    return document ? document->GetPageView(pageIndex) : nullptr;
}

CQD_TS_ToolHandler* TextSelWindow::TextTool() { return TextToolFor(m_app.get(), ActiveDocument()); }

CQD_MarkupToolHandler* TextSelWindow::Markup(const QString& name) { return MarkupTool(m_app.get(), name); }

void TextSelWindow::UseTool(const QString& name) {
    IQD_Base_Document* document = ActiveDocument();
    IQD_ProviderMgr* providers = m_app->GetProviderMgr();
    // Having no document counts as not OFD and goes to the PDF provider. CurrentTool branches the
    // same way, so it reads back from the provider that UseTool wrote to.
    if (document && document->IsOfdDocument())
        providers->GetOFDProvider()->SetCurrentTool(name);
    else
        providers->GetPDFProvider()->SetCurrentTool(name);
}

QString TextSelWindow::CurrentTool() {
    IQD_Base_Document* document = ActiveDocument();
    IQD_ProviderMgr* providers = m_app->GetProviderMgr();
    if (document && document->IsOfdDocument()) return providers->GetOFDProvider()->GetCurrentToolName();
    return providers->GetPDFProvider()->GetCurrentToolName();
}

void TextSelWindow::RunCommand(int id) {
    // The id picks the route: 10103, the PDF tests' way to the text tool, goes through the UI
    // trigger, while ids from 11000 up, such as the menu's 11271, go through the menu trigger.
    if (id >= 11000)
        DispatchMenuTrigger(m_app.get(), QStringLiteral("OFD_TextSelect"), id);
    else
        DispatchUiTrigger(m_app.get(), QStringLiteral("OFD_TextSelect"), id);
    QApplication::processEvents();
}

std::vector<XK::CFX_RectF> TextSelWindow::Boxes(int pageIndex) {
    std::vector<XK::CFX_RectF> boxes;
    if (IQD_PageView* view = AnyPageView(pageIndex)) view->GetObjectRects(boxes);
    return boxes;
}

QPoint TextSelWindow::CharCentre(int pageIndex, size_t index) {
    const std::vector<XK::CFX_RectF> boxes = Boxes(pageIndex);
    // An index past the end, or a page without a view, gives the point (0, 0) rather than a
    // failure, so tests check the size of Boxes first. Past this line the page view is known to
    // exist, as the boxes came from it.
    if (index >= boxes.size()) return {};
    const XK::CFX_RectF& b = boxes[index];
    const QPointF p = AnyPageView(pageIndex)->PagePointToDevice(b.left + b.width / 2, b.top + b.height / 2);
    return QPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

QPoint TextSelWindow::Blank(int pageIndex) {
    IQD_PageView* view = AnyPageView(pageIndex);
    // The page rectangle is in display pixels: a page at (10, 20) gives (13, 23). This counts on
    // the page's margin being free of text there, and the page view must exist.
    const XK::CFX_RectF page = view->GetPageRect();
    return QPoint(static_cast<int>(page.left) + 3, static_cast<int>(page.top) + 3);
}

std::vector<XK::CFX_RectF> TextSelWindow::Selection(int pageIndex) {
    std::vector<XK::CFX_RectF> rects;
    if (IQD_PageView* view = AnyPageView(pageIndex)) view->GetTextSelectionRects(rects);
    return rects;
}

namespace {

// Events go to the top-level window's handle, so points in the display view are shifted by its
// place in the window: with the view at (200, 80), (10, 10) becomes (210, 90).
QPoint InWindow(QWidget* display, QWidget* window, const QPoint& at) { return display->mapTo(window, at); }

}  // namespace

void TextSelWindow::PressAt(const QPoint& at, Qt::MouseButton button) {
    QTest::mousePress(m_window->windowHandle(), button, {}, InWindow(Display(), m_window.get(), at));
}

void TextSelWindow::MoveTo(const QPoint& at) {
    QTest::mouseMove(m_window->windowHandle(), InWindow(Display(), m_window.get(), at));
}

void TextSelWindow::ReleaseAt(const QPoint& at, Qt::MouseButton button) {
    QTest::mouseRelease(m_window->windowHandle(), button, {}, InWindow(Display(), m_window.get(), at));
    QApplication::processEvents();
}

void TextSelWindow::DragOn(const QPoint& from, const QPoint& to) {
    PressAt(from);
    const QPoint delta = to - from;
    // One move for each full 20 pixels of the longer axis, and at least one. From (0, 0) to (100,
    // 40) that is 5 moves, the first to (20, 8); multiplying before dividing makes the last land
    // exactly on the end point.
    const int steps = std::max(1, std::max(std::abs(delta.x()), std::abs(delta.y())) / 20);
    for (int i = 1; i <= steps; ++i) MoveTo(from + delta * i / steps);
    ReleaseAt(to);
}

void TextSelWindow::DoubleClickAt(const QPoint& at) {
    QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, {}, InWindow(Display(), m_window.get(), at));
    QApplication::processEvents();
}

void TextSelWindow::KeyOn(int key, Qt::KeyboardModifiers mods) {
    // A key sent to the window goes to the widget with the focus, so the display view must hold it
    // first.
    Display()->setFocus();
    QTest::keyClick(m_window->windowHandle(), static_cast<Qt::Key>(key), mods);
    QApplication::processEvents();
}

}  // namespace annottest
