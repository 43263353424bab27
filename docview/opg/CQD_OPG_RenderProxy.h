// The render proxy of an OPG merged view: it tells the engine which pages
// of the run are OFD pages and hands out each page's object through the
// display view's page views. Lives as long as the view, longer than the
// view's engine. GUI thread only.
#pragma once

#include <QObject>

#include "docview/IQD_RenderProxy.h"

class CQD_OPG_DisplayView;
class IQD_App;

class CQD_OPG_RenderProxy final : public QObject, public IQD_RenderProxy {
public:
    CQD_OPG_RenderProxy(IQD_App* app, CQD_OPG_DisplayView* view) : m_app(app), m_view(view) {}

    bool IsOfdDocument() override { return false; }
    bool IsOpgDocument() override { return true; }
    // 1 when the page's entry document exists, else 0.
    int LoadOpgPage(int pageIndex) override;
    int GetPageCount() override;
    // For an OFD page: its rotation and visible box (millimetres), read
    // from the page's head without loading its content; the outputs stay
    // untouched for a PDF page.
    bool GetPageArea(int pageIndex, int& rotation, XK::CFX_RectF& rect) override;
    bool IsOfdPage(int pageIndex) override;
    // The page view's page: an XK::CPage* with its content, or an
    // XK::PdfPage*.
    void* GetPage(int pageIndex) override;
    void SetPageVisible(int pageIndex, bool visible) override;

private:
    IQD_App* m_app;
    CQD_OPG_DisplayView* m_view;
};
