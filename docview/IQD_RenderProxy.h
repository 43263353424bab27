// What a render engine, its layout model and its render pages need from the
// document and from the application. Every view that owns an engine owns one
// proxy and hands it to CreateRenderEngine; the proxy outlives the engine.
// The bodies here are the defaults a proxy keeps when its document kind has
// no use for an operation.
#pragma once
#include <QString>
#include <QVariant>

#include "ofd/pdfext/CFX_RectF.h"

namespace XK {
class CRipContext;
}
class CQD_RenderPage;

class IQD_RenderProxy {
public:
    virtual ~IQD_RenderProxy() = default;
    virtual bool IsOfdDocument() { return false; }
    virtual bool IsOpgDocument() { return false; }
    virtual int LoadOpgPage(int /*pageIndex*/) { return 0; }
    // The document object destinations are resolved in (the OFD document
    // model for OFD views); the PDF proxy prepares its page information when
    // asked with true.
    virtual void* GetRenderDocument(bool /*load*/) { return nullptr; }
    virtual int GetPageCount() { return 0; }
    virtual int QueryExtra() { return 0; }
    // The page's area in page units and its rotation. True when the value
    // comes from the page's own record; false when it is the document's
    // default (the page's record has not arrived yet). The default body
    // leaves the outputs untouched.
    virtual bool GetPageArea(int /*pageIndex*/, int& /*rotation*/, XK::CFX_RectF& /*rect*/) { return false; }
    virtual bool IsOfdPage(int /*pageIndex*/) { return false; }
    // The page object: an XK::CPage* for OFD.
    virtual void* GetPage(int /*pageIndex*/) { return nullptr; }
    virtual int GetMappedValue(int /*pageIndex*/) { return 0; }
    virtual bool ShowAnnotations() { return true; }
    // The PDF page's overlays, drawn over its strip.
    virtual void DrawOverlay(int /*pageIndex*/, void* /*pdfPage*/, void* /*bitmap*/) {}
    // Lets the application and the modules add overlay items to the render
    // job of an OFD page before it is drawn.
    virtual void PrepareRenderContext(int /*pageIndex*/, XK::CRipContext* /*context*/) {}
    virtual void SetPageVisible(int /*pageIndex*/, bool /*visible*/) {}
    virtual bool QueryModuleFlag() { return false; }
    // A setting of the application; the default body answers 0 whatever the
    // default value.
    virtual QVariant GetSetting(const QString& /*key*/, const QVariant& /*defaultValue*/,
                                const QString& /*group*/) {
        return QVariant(0);
    }
    // The application's hook before a page is drawn.
    virtual void OnRenderPage(CQD_RenderPage* /*page*/) {}
};
