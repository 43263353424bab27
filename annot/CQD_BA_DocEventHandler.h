// The annotation module's listener of document events: a document that
// closes, loses focus or is about to change its pages drops its annotation
// selection (and the property dialog its annotation); a save lets the next
// click on an annotation be taken even while a key seemed held. GUI thread
// only.
#pragma once

#include "docview/IQD_OFD_DocEventHandler.h"

class CQD_AnnotHandlerMgr;
class CQD_AnnotPropertyMgr;
class IQD_App;

class CQD_BA_DocEventHandler final : public IQD_OFD_DocEventHandler {
public:
    CQD_BA_DocEventHandler(IQD_App* app, CQD_AnnotHandlerMgr* handlers, CQD_AnnotPropertyMgr* properties)
        : m_app(app), m_handlers(handlers), m_properties(properties) {}

    void OnDocumentClosed(IQD_Base_Document* document) override;
    void OnDocumentSaving(IQD_Base_Document* document) override;
    void OnDocumentDeactivated(IQD_Base_Document* document) override;
    void OnPagesChanging(IQD_Base_Document* document) override;

private:
    void DropSelection(IQD_Base_Document* document);

    IQD_App* m_app;
    CQD_AnnotHandlerMgr* m_handlers;
    CQD_AnnotPropertyMgr* m_properties;
};
