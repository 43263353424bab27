/*
 * Turns a box dragged on an OFD page into a copy of another document's page content. OnBoxDragged
 * runs the dialog and hands its result to AddContent, which calls the copy engine and then brings
 * the view and the document's state up to date. The source document belongs to the dialog, so the
 * copy has to finish while the dialog is still in scope.
 */
#include "pageobj/addcontent/CQD_AddContentToolHandler.h"

#include <QCoreApplication>
#include <QWidget>

#include "app/IQD_App.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CGraphicObject.h"
#include "pageobj/PageObjectUiSeams.h"
#include "pageobj/addcontent/CQD_AddContentWidget.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CQD_AddContentToolHandler", text); }

// More than 10 pixels of drag; the press clears the page-object selection.
CQD_PageBoxToolBase::Rules AddContentRules() {
    CQD_PageBoxToolBase::Rules rules;
    rules.minDistance = 10;
    rules.pressClearsSelection = true;
    rules.takesIdleMoves = false;
    rules.drawsBeforeMove = true;
    return rules;
}

}  // namespace

CQD_AddContentToolHandler::CQD_AddContentToolHandler(IQD_App* app) : CQD_PageBoxToolBase(app, AddContentRules()) {}

// The I-beam over the current page.
void CQD_AddContentToolHandler::OnActivated(IQD_OFD_Document* document) {
    IQD_PageView* view = document->GetCurrentPageView();
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(CreateCursorByType(3));
}

void CQD_AddContentToolHandler::OnBoxDragged(IQD_PageView* view) {
    const PageObjectUiSeams seams = PageObjectSeamsOf(m_app);
    const XK::CFX_RectF& box = GetBox();
    CQD_AddContentWidget dialog(m_app, m_app ? m_app->GetMainWindow() : nullptr, seams, m_converter);
    dialog.SetBox(box.left, box.top, box.width, box.height);
    // The modal run processes events, so the view is compared with the drag's again before it is
    // used.
    if (seams.exec(&dialog) != QDialog::Accepted || !IsDragView(view)) return;
    XK::CDocument* source = nullptr;
    int pageIndex = 0, mode = 0;
    dialog.GetResult(source, pageIndex, mode);
    // A PDF that was never converted, or no file at all, leaves the document null.
    if (!source) return;
    const ContentCopyResult result = AddContent(source, pageIndex, mode);
    if (!result.refusal.empty() && !result.Copied())
        seams.message(view->GetDisplayView(), Tr("所选页面的内容过多，无法添加。"));
}

ContentCopyResult CQD_AddContentToolHandler::AddContent(XK::CDocument* source, int pageIndex, int mode) {
    // A drag view of another kind makes the cast null, and an empty result goes back.
    auto* view = dynamic_cast<IQD_OFD_PageView*>(DragView());
    IQD_OFD_Document* document = OfdOf(DragView());
    XK::CDocument* target = document ? document->GetSdkDocument() : nullptr;
    if (!view || !target || !source) return {};
    ContentCopyResult result = m_copy.AddContent(target, view->GetPageIndex(), source, pageIndex, GetBox(), mode);
    // Nothing was copied: the refusal, if there is one, goes to the caller, and the view and the
    // modified state stay as they were. An empty result without a refusal, as from a box that
    // meets no content, is not reported to the user.
    if (!result.Copied()) return result;
    // Kinds above kObjectImage are copied as well but get no page object here.
    for (XK::CGraphicObject* object : result.objects)
        if (object->GetObjectKind() <= XK::kObjectImage) view->CreatePageObject(object);
    if (!result.annots.empty()) {
        view->ReloadAnnots();
        document->ClearAnnotSelection();
    }
    document->SetModified(true);
    view->ReloadPage();
    document->UpdateView(true);
    Repaint(view);
    return result;
}

// Red, one pixel wide at any zoom.
QPen CQD_AddContentToolHandler::BoxPen(IQD_PageView* /*view*/) const {
    QPen pen(QColor(255, 0, 0));
    pen.setCosmetic(true);
    pen.setWidth(1);
    return pen;
}
