// The render proxy of an OFD display view: the document model's pages (kept
// once fetched), the page-area records of the view's document, the OFD
// provider's page-draw event, the per-page render flags, the
// application's settings and overlay hooks. GUI thread only; lives as long
// as its view, longer than the view's engine.
#pragma once
#include <QObject>

#include <map>
#include <vector>

#include "docview/IQD_OFD_RenderHost.h"
#include "docview/IQD_RenderProxy.h"

class IQD_App;
namespace XK {
class CDocument;
class CPage;
}  // namespace XK

class CQD_OFD_RenderProxy : public QObject, public IQD_RenderProxy {
public:
    CQD_OFD_RenderProxy(IQD_App* app, IQD_OFD_RenderHost* view, XK::CDocument* document);
    ~CQD_OFD_RenderProxy() override;

    bool IsOfdDocument() override { return true; }
    void* GetRenderDocument(bool load) override;
    int GetPageCount() override;
    // The page's record; without one the document's PageArea (PhysicalBox
    // within CropBox), and A4 when the document has none either.
    bool GetPageArea(int pageIndex, int& rotation, XK::CFX_RectF& rect) override;
    void* GetPage(int pageIndex) override;
    int GetMappedValue(int pageIndex) override;
    bool ShowAnnotations() override { return m_showAnnotations != 0; }
    void PrepareRenderContext(int pageIndex, XK::CRipContext* context) override;
    void SetPageVisible(int pageIndex, bool visible) override;
    QVariant GetSetting(const QString& key, const QVariant& defaultValue, const QString& group) override;
    void OnRenderPage(CQD_RenderPage* page) override;

    void ClearPageCache() { m_pageCache.clear(); }
    void SetMappedValue(int pageIndex, int flags);
    void SetShowAnnotations(bool show) { m_showAnnotations = show ? 1 : 0; }

private:
    IQD_App* m_app;
    XK::CDocument* m_document;
    std::vector<XK::CPage*> m_pageCache;
    std::map<int, int> m_renderFlags;
    uint8_t m_showAnnotations = 1;
    IQD_OFD_RenderHost* m_view;
};
