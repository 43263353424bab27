/*
 * Turns the text selection into markup annotations, one per page, with one path object for each
 * merged line. Releasing the button runs MarkupSelection, which rereads the style, merges each
 * page's selection rectangles and passes them to CreatePageMarkup. That builds the annotation,
 * pushes its undo step and selects it. The kind given to the constructor decides between a filled
 * highlight and a stroked line, and the subtype names both the stored defaults and the annotation
 * made.
 */
#include "annot/textsel/CQD_MarkupToolHandlers.h"

#include "annot/AnnotDefaults.h"
#include "annot/CBA_Undo.h"
#include "annot/CQD_BaseAnnot.h"
#include "app/IQD_App.h"
#include "app/IUndoMgr.h"
#include "app/helpers/ColorHelpers.h"
#include "app/helpers/DocHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CGraphicObject.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"

namespace {

constexpr float kHighlightWidth = 1.0f;
constexpr float kLineWidth = 0.7f;
constexpr float kSquiggleDrop = 1.5f;

}  // namespace

CQD_MarkupToolHandler::CQD_MarkupToolHandler(IQD_App* app, const char* toolName, const char* subtype, MarkupKind kind)
    : CQD_TS_ToolHandler(app), m_toolName(toolName), m_subtype(subtype), m_kind(kind) {
    LoadStyle();
}

QString CQD_MarkupToolHandler::GetName() { return QString::fromLatin1(m_toolName); }

void CQD_MarkupToolHandler::LoadStyle() {
    m_style = ReadAnnotToolStyle(m_app ? m_app->GetRegistryManager() : nullptr, QString::fromLatin1(m_subtype));
}

void CQD_MarkupToolHandler::Activate() {
    if (IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr) {
        document->RefreshPages();
        if (auto* ofd = dynamic_cast<IQD_OFD_Document*>(document)) ofd->ClearAnnotSelection();
    }
    LoadStyle();
}

// The selection is marked and the button state read before EndPress closes the press.
bool CQD_MarkupToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& /*point*/) {
    if (HasSelection()) MarkupSelection();
    if (IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr) document->RefreshPages();
    if (IsButtonDown()) RepaintView(view);
    EndPress();
    return true;
}

int CQD_MarkupToolHandler::MarkupSelection() {
    return MarkupSelection(SelectedPageViews(m_app ? m_app->GetActiveDocument() : nullptr));
}

// Returns the number of pages marked, not of lines. Views that are null or belong to another
// document are skipped, since the undo group and the modified flag concern the active document
// alone.
int CQD_MarkupToolHandler::MarkupSelection(const std::vector<IQD_PageView*>& views) {
    auto* document = dynamic_cast<IQD_OFD_Document*>(m_app ? m_app->GetActiveDocument() : nullptr);
    if (!document) return 0;
    // The defaults may have changed since the tool was made or activated.
    LoadStyle();
    IUndoMgr* undo = m_app->GetUndoMgr();
    // Each page pushes its own undo step; the group makes them one step for the user. It must be
    // closed after the loop under the same condition.
    if (GroupsPages() && undo) undo->BeginGroup(document);
    int made = 0;
    std::vector<XK::CFX_RectF> rects;
    for (IQD_PageView* view : views) {
        if (!view || view->GetDocument() != document) continue;
        // The vector is shared by all pages, so it is emptied first to keep one page's rectangles
        // out of the next page's markup.
        rects.clear();
        view->GetTextSelectionRects(rects);
        const std::vector<XK::CFX_RectF> lines = MergeSelectionRects(rects);
        if (lines.empty()) continue;
        if (CreatePageMarkup(view, lines)) ++made;
        if (GroupsPages()) ClearPage(view);
    }
    if (GroupsPages() && undo) undo->EndGroup(document);
    // A run that marks nothing leaves the document unmodified.
    if (made > 0) {
        document->SetModified(true);
        document->UpdateView(true);
    }
    return made;
}

IQD_Annot* CQD_MarkupToolHandler::CreatePageMarkup(IQD_PageView* view, const std::vector<XK::CFX_RectF>& lines) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    auto* document = dynamic_cast<IQD_OFD_Document*>(view ? view->GetDocument() : nullptr);
    if (!page || !document || lines.empty()) return nullptr;
    // One box around all lines; it becomes the annotation's Boundary and the origin for every path
    // below.
    const XK::CFX_RectF b = MarkupBoundary(lines);
    IQD_Annot* object = page->CreateAnnotObject(GetSubtypeName());
    auto* annot = dynamic_cast<CQD_BaseAnnot*>(object);
    // An object of another class is returned as created, without style, paths, undo step or
    // selection.
    if (!annot) return object;
    annot->SetBoundary(b);
    if (!m_style.Creator.isEmpty()) annot->SetCreator(m_style.Creator.toStdWString());
    if (!m_style.Remark.isEmpty()) annot->SetRemark(m_style.Remark.toStdWString());
    XK::CPageBlockObject* appearance = annot->GetAppearance();
    if (!appearance) appearance = annot->GetOrCreateAppearance();
    XK::CDocument* model = document->GetSdkDocument();
    const uint32_t colorSpace = GetRgbColorSpaceId(model ? model->GetResources() : nullptr);
    const bool highlight = m_kind == MarkupKind::kHighlight;
    const int color = highlight ? m_style.FillColor : m_style.LineColor;
    for (const XK::CFX_RectF& line : lines) {
        auto* path = appearance ? dynamic_cast<XK::CPathObject*>(appearance->AddObject(XK::kObjectPath, -1)) : nullptr;
        if (!path) continue;
        // A highlight is painted by its fill and the other kinds by their stroke, so only the
        // colour that will be used is created.
        XK::CColor* paint = highlight ? path->CreateFillColor(XK::kColorPlain) : path->CreateStrokeColor(XK::kColorPlain);
        if (paint) {
            paint->SetColorSpace(colorSpace);
            paint->SetAlpha(static_cast<uint8_t>(m_style.Alpha));
            const QColor rgb = ColorFromBgr(static_cast<uint32_t>(color));
            paint->SetRGB(rgb.red(), rgb.green(), rgb.blue());
        }
        path->SetLineWidth(highlight ? kHighlightWidth : kLineWidth);
        path->SetFill(highlight);
        path->SetStroke(!highlight);
        // A squiggle gets extra room below the line: a height of 4 mm becomes 5.5, for both the
        // box and the path.
        const float height = m_kind == MarkupKind::kSquiggly ? line.height + kSquiggleDrop : line.height;
        // Relative to the annotation: a line at left 32 in a Boundary at left 30 is stored at left
        // 2. The path itself is built from width and height alone, so its place on the page comes
        // from here.
        path->SetBoundary({line.left - b.left, line.top - b.top, line.width, height});
        path->SetPathData(BuildMarkupPath(m_kind, line.width, height));
    }
    // Pushed once the paths are complete, and inside the group when MarkupSelection has opened
    // one.
    if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr) undo->Push(document, new CBA_Undo(m_app, object, 0));
    document->AddSelectedAnnot(object);
    document->SetCurrentAnnot(object);
    return object;
}
