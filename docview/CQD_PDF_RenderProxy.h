// The render proxy of a PDF display view: the page count and pages of the
// view's document, its page visibility, the application's settings and
// its overlay drawing on PDF strips. Lives as long as its view, longer
// than the view's engine.
#pragma once
#include <QObject>

#include "docview/IQD_PDF_RenderHost.h"
#include "docview/IQD_RenderProxy.h"

class IQD_App;

class CQD_PDF_RenderProxy : public QObject, public IQD_RenderProxy {
public:
    CQD_PDF_RenderProxy(IQD_App* app, IQD_PDF_RenderHost* view) : m_app(app), m_view(view) {}

    // The view's XK::PdfDocument, whatever load says: the sizing thread
    // reads the same document's page tree, so no second copy is made.
    void* GetRenderDocument(bool load) override;
    int GetPageCount() override;
    // The view's XK::PdfPage.
    void* GetPage(int pageIndex) override;
    // The application's overlays drawn onto the strip (an XK::CFX_DIBitmap).
    void DrawOverlay(int pageIndex, void* pdfPage, void* bitmap) override;
    void SetPageVisible(int pageIndex, bool visible) override;
    QVariant GetSetting(const QString& key, const QVariant& defaultValue, const QString& group) override;
    void OnRenderPage(CQD_RenderPage* page) override;

private:
    IQD_App* m_app;
    IQD_PDF_RenderHost* m_view;
};
