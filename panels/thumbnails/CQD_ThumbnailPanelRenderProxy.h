// The render proxy of the thumbnail panel's engine (kind 1): the panel's
// document (OFD or PDF) as the engine and its grid model see it, the
// grid's items for the pages and the visibility the engine reports after
// each rebuild. Owned by the grid, which deletes its engine first.
// GUI thread only.
#pragma once

#include "docview/IQD_RenderProxy.h"

class CQD_ThumbnailWidget;
class IQD_App;
class IQD_Base_Document;
class IQD_PanelProxy;

class CQD_ThumbnailPanelRenderProxy : public IQD_RenderProxy {
public:
    // The document is the panel proxy's at construction.
    CQD_ThumbnailPanelRenderProxy(IQD_App* app, CQD_ThumbnailWidget* grid, IQD_PanelProxy* panelProxy);

    bool IsOfdDocument() override { return m_ofd; }
    // The OFD document model (XK::CDocument) or the XK::PdfDocument; the
    // flag is ignored.
    void* GetRenderDocument(bool load) override;
    int GetPageCount() override;
    // OFD: the page's rotation and visible box in millimetres (the page-area
    // scan's record when it has one, the same values read without loading
    // the page). PDF: (0, 0, width, height) of the shown page in points
    // times 96/72, truncated; the rotation is left alone.
    bool GetPageArea(int pageIndex, int& rotation, XK::CFX_RectF& rect) override;
    // The grid item's page object (XK::CPage or XK::PdfPage).
    void* GetPage(int pageIndex) override;
    // The grid item's SetLoaded.
    void SetPageVisible(int pageIndex, bool visible) override;
    QVariant GetSetting(const QString& key, const QVariant& defaultValue, const QString& group) override;

    IQD_Base_Document* GetDocument() const { return m_document; }

private:
    IQD_App* m_app;
    CQD_ThumbnailWidget* m_grid;
    IQD_PanelProxy* m_panelProxy;
    IQD_Base_Document* m_document;
    bool m_ofd;
};
