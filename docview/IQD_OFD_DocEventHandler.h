// A listener of the OFD provider's document events. Modules register one
// with the provider (IQD_OFD_Provider::RegisterDocEventHandler), which
// calls every handler in registration order; a handler overrides only the
// events it cares for. The OnReservedN slots keep the interface's order
// for events that nothing sends. OnDrawPage is never sent: the page-draw
// event is OnPageVisibilityChanged, sent while a page is rendered on
// screen, after the overlay hook, so that a handler may add drawing items
// to the render context.
//
// GUI thread only. The provider keeps its handlers without owning them.
#pragma once

class IQD_Base_Document;

namespace XK {
class CRipContext;
}

class IQD_OFD_DocEventHandler {
public:
    virtual ~IQD_OFD_DocEventHandler() = default;
    virtual void OnDocumentOpened(IQD_Base_Document* /*document*/) {}
    // The document still answers GetSourceFileName.
    virtual void OnDocumentClosed(IQD_Base_Document* /*document*/) {}
    virtual void OnReserved4(IQD_Base_Document* /*document*/) {}
    virtual void OnDocumentSaving(IQD_Base_Document* /*document*/) {}
    virtual void OnDocumentSaved(IQD_Base_Document* /*document*/) {}
    virtual void OnReserved7(IQD_Base_Document* /*document*/) {}
    virtual void OnDocumentActivated(IQD_Base_Document* /*document*/) {}
    virtual void OnReserved9(IQD_Base_Document* /*document*/) {}
    virtual void OnDocumentDeactivated(IQD_Base_Document* /*document*/) {}
    virtual void OnDocumentPrinting(IQD_Base_Document* /*document*/) {}
    virtual void OnReserved12(IQD_Base_Document* /*document*/) {}
    virtual void OnReserved13(IQD_Base_Document* /*document*/) {}
    virtual void OnDrawPage(int /*pageIndex*/, XK::CRipContext* /*context*/) {}
    virtual void OnPageVisibilityChanged(int /*pageIndex*/, XK::CRipContext* /*context*/) {}
    virtual void OnDocumentClosing(IQD_Base_Document* /*document*/) {}
    virtual void OnPagesChanging(IQD_Base_Document* /*document*/) {}
    virtual void OnReserved18(IQD_Base_Document* /*document*/) {}
    // The content of a page changed and is reloaded.
    virtual void OnPageContentChanged(IQD_Base_Document* /*document*/) {}
    virtual void OnDocumentExporting(IQD_Base_Document* /*document*/) {}
    virtual void OnReserved21(IQD_Base_Document* /*document*/) {}
    virtual void OnViewResized(IQD_Base_Document* /*document*/) {}
    virtual void OnZoomChanged(IQD_Base_Document* /*document*/) {}
    virtual void OnLayoutChanged(IQD_Base_Document* /*document*/) {}
};
