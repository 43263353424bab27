/*
 * Gives the drawing tests a window on a fresh page and the helpers they measure with. Start-up
 * opens the page and keeps the provider, through which tools are then chosen and looked up;
 * shutdown puts the hand tool back before the base class takes the window down. A test sets a
 * style, picks a tool, sends mouse events and reads the result as path records, as an annotation
 * found by its ID or as pixels.
 */
#include "tests/annot/graphic/DrawingWindow.h"

#include <cstdlib>

#include <QTest>

#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "tests/app/AppFakes.h"

namespace annottest {

void DrawingWindow::SetUp() {
    AnnotWindow::SetUp();
    // An ASSERT that fails in the base returns from that function alone, so the failure is checked
    // here before m_app is used.
    if (HasFatalFailure()) return;
    m_provider = m_app->GetProviderMgr()->GetOFDProvider();
    ASSERT_TRUE(Open(SampleFile("text.ofd")));
}

void DrawingWindow::TearDown() {
    // m_provider is still null when SetUp gave up early, and TearDown runs even then.
    if (m_provider) m_provider->SetCurrentTool(QStringLiteral("Hand"));
    AnnotWindow::TearDown();
}

// Goes through Hand first, so the tool is entered from there even if it was current already.
void DrawingWindow::Use(const QString& tool) {
    m_provider->SetCurrentTool(QStringLiteral("Hand"));
    m_provider->SetCurrentTool(tool);
}

IQD_ToolHandler* DrawingWindow::Tool(const char* name) { return m_provider->GetToolHandler(QString::fromLatin1(name)); }

void DrawingWindow::Style(const QString& subtype, float width, bool filled) {
    m_settings->SetValue(subtype + QStringLiteral("/LineWidth"), static_cast<double>(width), QStringLiteral("Annot"));
    m_settings->SetValue(subtype + QStringLiteral("/LineColor"), 255, QStringLiteral("Annot"));
    m_settings->SetValue(subtype + QStringLiteral("/FillColor"), 255 << 16, QStringLiteral("Annot"));
    if (filled)
        m_settings->SetValue(subtype + QStringLiteral("/bFillColor"), false, QStringLiteral("Annot"));
    else
        m_settings->Remove(subtype + QStringLiteral("/bFillColor"), QStringLiteral("Annot"));
}

// A record is relative to its path's box and that box to the annotation's: x 2 in a path at 1 in
// an annotation at 30 gives 33. Without a path as the first object the result is empty.
std::vector<XK::CPathPoint> DrawingWindow::PagePoints(IQD_Annot* annot) {
    std::vector<XK::CPathPoint> out;
    XK::CPageBlockObject* appearance = annot ? annot->GetAppearance() : nullptr;
    XK::CGraphicObject* first = appearance && appearance->GetObjectCount() ? appearance->GetObject(0) : nullptr;
    if (!first || first->GetObjectKind() != XK::kObjectPath) return out;
    auto* path = static_cast<XK::CPathObject*>(first);
    const XK::CFX_RectF b = annot->GetBoundary();
    const XK::OfdBox own = path->GetBoundary();
    for (const XK::CPathPoint& p : path->GetPathData()->GetPoints())
        out.push_back({p.x + own.x + b.left, p.y + own.y + b.top, p.type});
    return out;
}

XK::CAnnot* DrawingWindow::FindAnnot(XK::CDocument* document, int page, uint32_t id) {
    if (!document || !document->GetPage(page)) return nullptr;
    for (XK::CAnnots* list : document->GetPageAnnotLists(document->GetPage(page)))
        for (int j = 0; j < list->GetAnnotCount(); ++j)
            if (list->GetAnnot(j)->GetID() == id) return list->GetAnnot(j);
    return nullptr;
}

QColor DrawingWindow::Pixel(const QImage& picture, XK::CDocument* document, const QPointF& point, float scale) {
    XK::CFX_RectF area;
    document->GetPage(0)->GetVisibleBox(area);
    const int x = static_cast<int>((point.x() - area.left) * scale), y = static_cast<int>((point.y() - area.top) * scale);
    // A point outside the picture gives an invalid colour, which IsColour refuses.
    return picture.valid(x, y) ? picture.pixelColor(x, y) : QColor();
}

// Each channel may be off by at most 59: against 255, 196 matches and 195 does not. Alpha is not
// compared.
bool DrawingWindow::IsColour(const QColor& c, const QColor& want) {
    return c.isValid() && std::abs(c.red() - want.red()) < 60 && std::abs(c.green() - want.green()) < 60 &&
           std::abs(c.blue() - want.blue()) < 60;
}

bool DrawingWindow::NearColour(const QImage& image, const QPoint& point, const QColor& want, int radius) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (image.valid(point + QPoint(dx, dy)) && IsColour(image.pixelColor(point + QPoint(dx, dy)), want))
                return true;
    return false;
}

// QTest::mouseMove takes no modifiers, hence the raw event; it goes to the window's handle, so the
// view point is mapped to window coordinates.
void DrawingWindow::ShiftMove(const QPoint& at) {
    QTest::mouseEvent(QTest::MouseMove, m_window->windowHandle(), Qt::NoButton, Qt::ShiftModifier,
                      View()->mapTo(m_window.get(), at));
}

}  // namespace annottest
