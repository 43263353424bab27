/*
 * Turns a click on an OFD page into a new, empty text object and opens an edit over it.
 * OnLButtonDown does the work: a click in the open edit goes to the editor, another click on the
 * page ends that edit and then starts a new object. The edit's state lives in m_editor, to which
 * keys, other mouse events, painting and font changes are passed on. Deactivate ends an edit that
 * is still open.
 */
#include "pageobj/tools/CQD_AddTextObjectToolHandler.h"

#include <QCoreApplication>
#include <QWidget>

#include "app/IQD_App.h"
#include "app/helpers/DocHelpers.h"
#include "app/helpers/DocumentPermissions.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_PageObject.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CTextObject.h"
#include "pageobj/textedit/CQD_EditTextObjectToolHandler.h"

namespace {

IQD_OFD_Document* ActiveOfd(IQD_App* app) {
    return app ? dynamic_cast<IQD_OFD_Document*>(app->GetActiveDocument()) : nullptr;
}

void Repaint(IQD_PageView* view) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->update();
}

void SetIBeam(IQD_PageView* view) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(CreateCursorByType(3));
}

}  // namespace

CQD_AddTextObjectToolHandler::CQD_AddTextObjectToolHandler(IQD_App* app)
    : m_app(app), m_editor(std::make_unique<CQD_EditTextObjectToolHandler>(app)) {}

CQD_AddTextObjectToolHandler::~CQD_AddTextObjectToolHandler() = default;

void CQD_AddTextObjectToolHandler::Activate() {
    IQD_OFD_Document* document = ActiveOfd(m_app);
    if (!document) return;
    document->RefreshPages();
    document->ClearAnnotSelection();
    SetIBeam(document->GetCurrentPageView());
}

void CQD_AddTextObjectToolHandler::RestoreFocus() {
    IQD_OFD_Document* document = ActiveOfd(m_app);
    IQD_PageView* view = document ? document->GetCurrentPageView() : nullptr;
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setFocus(Qt::OtherFocusReason);
}

void CQD_AddTextObjectToolHandler::Deactivate() {
    if (IQD_OFD_Document* document = ActiveOfd(m_app)) document->ClearPageObjectSelection();
    m_editor->CommitEdit();
    if (IQD_OFD_Document* document = ActiveOfd(m_app)) Repaint(document->GetCurrentPageView());
}

void CQD_AddTextObjectToolHandler::ForgetDocument(IQD_Base_Document* document) { m_editor->ForgetDocument(document); }

void CQD_AddTextObjectToolHandler::CommitEdit(XK::CAnnot* annot) {
    // A call for an annotation leaves the text edit open; null ends it.
    if (!annot) m_editor->CommitEdit();
}

bool CQD_AddTextObjectToolHandler::HasCapture() { return m_editor->IsEditing(); }

bool CQD_AddTextObjectToolHandler::OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    return m_editor->OnKeyDown(key, modifiers);
}

bool CQD_AddTextObjectToolHandler::OnKeyUp(int key, Qt::KeyboardModifiers /*modifiers*/) {
    return m_editor->OnKeyUp(key);
}

bool CQD_AddTextObjectToolHandler::OnChar(char32_t character) { return m_editor->OnChar(character); }

bool CQD_AddTextObjectToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    if (!view) return false;
    const XK::CFX_RectF rect = view->GetPageRect();
    // Left and top edges count, right and bottom do not: with left 100 and width 200, x from 100
    // to 299 is on the page. A click outside returns false and leaves an open edit alone.
    if (point.x() < rect.left || point.x() >= rect.right() || point.y() < rect.top || point.y() >= rect.bottom())
        return false;
    if (m_editor->IsEditing() && m_editor->IsPointInEdit(view, point)) return m_editor->OnLButtonDown(view, point);
    // Runs before the permission test, so a click beside the edit ends it even where no new object
    // may be made.
    m_editor->CommitEdit();
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    auto* document = dynamic_cast<IQD_OFD_Document*>(view->GetDocument());
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    // From here on the click is reported as handled even when nothing is added.
    if (!page || !model || !page->GetSdkPage() || !document->HasPermission(kPermissionEdit)) return true;
    document->ClearPageObjectSelection();
    Repaint(view);

    // The new object's box: from the click, its top 2 mm above it, to the
    // page's right and bottom edges.
    const QPointF at = view->DevicePointToPage(point.x(), point.y());
    // The last pixel inside the page is left + width - 1, for example 100 + 200 - 1 = 299, and it
    // marks the right edge.
    const int left = static_cast<int>(rect.left), top = static_cast<int>(rect.top);
    const XK::CFX_RectF edges = view->DeviceRectToPage(left, top, left + static_cast<int>(rect.width) - 1,
                                                       top + static_cast<int>(rect.height) - 1);
    const float x = static_cast<float>(at.x());
    const float y = static_cast<float>(at.y()) - 2.0f;
    // With edges at 210 and 297, a click at (50, 80) gives x 50, y 78, width 160 and height 219.
    const float width = edges.right() - x;
    const float height = edges.bottom() - y;
    // Tested before the object is created, so there is nothing to take back. The negated form
    // refuses a NaN as well.
    if (!(width > 0) || !(height > 0)) return true;
    // In the page's first layer (Content and a layer made when missing).
    IQD_PageObject* wrapper = page->CreatePageObject(XK::kObjectText);
    XK::CGraphicObject* graphic = wrapper ? wrapper->GetXKObject() : nullptr;
    if (!graphic || graphic->GetObjectKind() != XK::kObjectText) return true;
    auto* text = static_cast<XK::CTextObject*>(graphic);
    XK::CResources* resources = model->GetResources();
    // Colour, font, size and box must be set before BeginEdit, because the edit is built from the
    // object.
    if (XK::CColor* fill = text->CreateFillColor(XK::kColorPlain)) {
        fill->SetColorSpace(GetRgbColorSpaceId(resources));
        fill->SetRGB(0, 0, 0);
        fill->SetAlpha(255);
    }
    text->SetFill(true);
    text->SetFontID(GetFontResourceId(resources, QCoreApplication::translate("CQD_AddTextObjectToolHandler", "宋体")));
    text->SetSize(5.0f);
    text->SetBoundary(XK::OfdBox{x, y, width, height});
    // BeginEdit's conditions, an OFD view and document and a text object, are met above, so its
    // result is not tested. No undo step is pushed here; CommitEdit removes this placeholder and
    // pushes the written texts.
    m_editor->BeginEdit(view, wrapper);
    return true;
}

bool CQD_AddTextObjectToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& point) {
    return m_editor->OnLButtonUp(view, point);
}

bool CQD_AddTextObjectToolHandler::OnLButtonDblClk(IQD_PageView* view, const QPoint& point) {
    return m_editor->OnLButtonDblClk(view, point);
}

bool CQD_AddTextObjectToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    SetIBeam(view);
    return m_editor->OnMouseMove(view, point);
}

bool CQD_AddTextObjectToolHandler::OnRButtonDown(IQD_PageView* view, const QPoint& point) {
    return m_editor->OnRButtonDown(view, point);
}

bool CQD_AddTextObjectToolHandler::OnRButtonUp(IQD_PageView* view, const QPoint& point) {
    // The release is reported as handled whatever the editor says, unlike the press.
    m_editor->OnRButtonUp(view, point);
    return true;
}

bool CQD_AddTextObjectToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* /*device*/) {
    return m_editor->DrawEdit(view, painter);
}

// Font changes go to the open edit and are not kept here: with none open they are dropped, and the
// next new object starts in black at size 5 again.
void CQD_AddTextObjectToolHandler::OnFontColorChanged(const QColor& color) { m_editor->SetTextColor(color); }

void CQD_AddTextObjectToolHandler::OnFontNameChanged(const QString& name) { m_editor->SetFontName(name); }

void CQD_AddTextObjectToolHandler::OnFontSizeChanged(float size) { m_editor->SetFontSize(size); }

bool CQD_AddTextObjectToolHandler::OnInputMethod(const QInputMethodEvent& event) {
    return m_editor->OnInputMethod(event);
}

QVariant CQD_AddTextObjectToolHandler::InputMethodQuery(Qt::InputMethodQuery query) {
    return m_editor->InputMethodQuery(query);
}

QVariant CQD_AddTextObjectToolHandler::FormatValue(int id) const { return m_editor->FormatValue(id); }
