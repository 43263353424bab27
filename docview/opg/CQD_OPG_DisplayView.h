// The merged view of an OPG window: every page of every loaded component
// in one run, on the shared display view (zoom table, scroll bars, status
// bar, zoom steps, layout, rotation, keys and the wheel) over an OPG render
// proxy (made before the engine, deleted after it) and one page view per
// page, made on first request. It is read-only: no tool, annotation or
// page-object handling; a right click on a signed seal of an OFD page or
// a signature field of a PDF page offers the seal module's signature menu,
// elsewhere the default context menu.
//
// GUI thread only.
#pragma once

#include <map>
#include <memory>

#include "docview/CQD_DisplayViewBase.h"

class CQD_OPG_ChildFrame;
class CQD_OPG_Document;
class CQD_OPG_PageView;
class CQD_OPG_RenderProxy;
namespace XK {
class CSign;
struct PdfAnnotInfo;
}  // namespace XK

class CQD_OPG_DisplayView final : public CQD_DisplayViewBase {
    Q_OBJECT
public:
    CQD_OPG_DisplayView(IQD_App* app, CQD_OPG_Document* document, QWidget* parent);
    ~CQD_OPG_DisplayView() override;

    // Once, when the merged page is first shown: the proxy and the engine
    // at zoom 1.0 (actual size), layout 0 for a run of one page and 2
    // otherwise, at the top of the first page. Later calls only go to the
    // first page again.
    void Initialise();
    IQD_Base_Document* GetBaseDocument() override;
    CQD_OPG_Document* GetDocument() const { return m_document; }

    // The page view of a run index, made on first request; null out of
    // range.
    CQD_OPG_PageView* GetPageView(int pageIndex);
    CQD_OPG_PageView* GetCurrentPageView();
    void ShowPage(int pageIndex);
    void ShowPagePoint(int pageIndex, float x, float y);
    void OnPageVisibilityChanged(int pageIndex, bool visible);
    void MarkDirty(bool dropSaved);

    // The signature under a device point of a page: an XK::CSign* of an
    // OFD page (a stamp of the page, or the first signature for a
    // "SignatureInFile" annotation), or the record of a signature field of
    // a PDF page (with a value only when signedOnly). Null for no hit.
    XK::CSign* OfdSignatureAt(CQD_OPG_PageView* view, const QPoint& point);
    const XK::PdfAnnotInfo* PdfSignatureAt(CQD_OPG_PageView* view, const QPoint& point, bool signedOnly);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The merged view has no tools.
    void SelectHandTool() override {}

private:
    CQD_OPG_PageView* PageViewUnder(const QPoint& point);

    CQD_OPG_Document* m_document;
    std::unique_ptr<CQD_OPG_RenderProxy> m_proxy;
    std::map<int, std::unique_ptr<CQD_OPG_PageView>> m_pageViews;
};
