#include "pageobj/addcontent/CQD_AddContentToolHandler.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

#include "app/IQD_App.h"
#include "app/helpers/DocumentPermissions.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CGraphicObject.h"
#include "pageobj/PageObjectUiSeams.h"
#include "pageobj/addcontent/CQD_AddContentWidget.h"
#include "pageobj/tools/ContentBoxEngine.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CQD_AddContentToolHandler", text); }

IQD_OFD_Document* ActiveOfd(IQD_App* app) {
    return app ? dynamic_cast<IQD_OFD_Document*>(app->GetActiveDocument()) : nullptr;
}

IQD_OFD_Document* OfdOf(IQD_PageView* view) {
    return view ? dynamic_cast<IQD_OFD_Document*>(view->GetDocument()) : nullptr;
}

void Repaint(IQD_PageView* view) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->update();
}

}  // namespace

CQD_AddContentToolHandler::CQD_AddContentToolHandler(IQD_App* app)
    : m_app(app), m_engine(std::make_unique<ContentBoxEngine>(10.0)) {}

CQD_AddContentToolHandler::~CQD_AddContentToolHandler() = default;

void CQD_AddContentToolHandler::Activate() {
    m_engine->Cancel();
    IQD_OFD_Document* document = ActiveOfd(m_app);
    if (!document) return;
    document->RefreshPages();
    document->ClearAnnotSelection();
    IQD_PageView* view = document->GetCurrentPageView();
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(CreateCursorByType(3));
}

void CQD_AddContentToolHandler::Deactivate() {
    m_engine->Cancel();
    IQD_OFD_Document* document = ActiveOfd(m_app);
    if (!document) return;
    document->ClearPageObjectSelection();
    Repaint(document->GetCurrentPageView());
}

void CQD_AddContentToolHandler::ForgetDocument(IQD_Base_Document* document) {
    if (m_view && m_view->GetDocument() == document) {
        m_engine->Cancel();
        m_view = nullptr;
    }
}

bool CQD_AddContentToolHandler::HasCapture() { return m_engine->IsActive(); }

bool CQD_AddContentToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    IQD_OFD_Document* document = OfdOf(view);
    if (!document || !document->HasPermission(kPermissionEdit)) return false;
    if (!m_engine->Press(ToolPageOf(view), point)) return false;
    document->ClearPageObjectSelection();
    m_view = view;
    return true;
}

bool CQD_AddContentToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(CreateCursorByType(2));
    if (!m_engine->IsActive()) return false;
    m_engine->Move(point);
    Repaint(m_view);
    return true;
}

bool CQD_AddContentToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& /*point*/) {
    if (!m_engine->IsActive()) return false;
    const std::optional<ContentBox> box = m_engine->Release();
    IQD_PageView* target = m_view;
    Repaint(view);
    if (!box || !target) return true;
    m_box = box->page;
    const PageObjectUiSeams seams = PageObjectSeamsOf(m_app);
    CQD_AddContentWidget dialog(m_app, m_app ? m_app->GetMainWindow() : nullptr, seams, m_converter);
    dialog.SetBox(m_box.left, m_box.top, m_box.width, m_box.height);
    // The dialog runs the event loop: the view may go with its document
    // meanwhile (ForgetDocument).
    if (seams.exec(&dialog) == QDialog::Accepted && m_view == target) {
        XK::CDocument* source = nullptr;
        int pageIndex = 0, mode = 0;
        dialog.GetResult(source, pageIndex, mode);
        if (source) {
            const ContentCopyResult result = AddContent(source, pageIndex, mode);
            if (!result.refusal.empty() && !result.Copied())
                seams.message(target->GetDisplayView(), Tr("所选页面的内容过多，无法添加。"));
        }
    }
    if (m_view == target) Repaint(target);
    return true;
}

ContentCopyResult CQD_AddContentToolHandler::AddContent(XK::CDocument* source, int pageIndex, int mode) {
    auto* view = dynamic_cast<IQD_OFD_PageView*>(m_view);
    IQD_OFD_Document* document = OfdOf(m_view);
    XK::CDocument* target = document ? document->GetSdkDocument() : nullptr;
    if (!view || !target || !source) return {};
    ContentCopyResult result = m_copy.AddContent(target, view->GetPageIndex(), source, pageIndex, m_box, mode);
    if (!result.Copied()) return result;
    for (XK::CGraphicObject* object : result.objects)
        if (object->GetObjectKind() <= XK::kObjectImage) view->CreatePageObject(object);
    if (!result.annots.empty()) {
        view->ReloadAnnots();
        document->ClearAnnotSelection();
    }
    document->SetModified(true);
    view->ReloadPage();
    document->UpdateView(true);
    Repaint(m_view);
    return result;
}

bool CQD_AddContentToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* /*device*/) {
    if (!painter || view != m_view || !m_engine->IsActive()) return false;
    QPen pen(QColor(255, 0, 0));
    pen.setCosmetic(true);
    pen.setWidth(1);
    painter->save();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_engine->Box());
    painter->restore();
    return true;
}
