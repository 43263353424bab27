// The text annotation module "OFD_TextAnnot", made last at start-up: it
// files the text box and callout handlers with the annotation handler
// manager (RegisterTextBoxAnnots), the text box tool ("TextBox") and the
// callout tool ("CalloutBox", once it exists) with the OFD provider and, as
// font-setting listeners in that order, with the application, and its
// document-event handler with the provider. It registers the command set
// "OFD_TextAnnot" (10518 makes "TextBox" current, 10519 "CalloutBox";
// enabled for an active OFD document that allows annotating and editing).
//
// The manager and the provider own what they were given; the module owns
// its document-event handler. GUI thread only.
#pragma once

#include <memory>

#include "app/IQD_Instance.h"

class CQD_TextEditAnnot_DocEventHandler;
class CQD_TextEditToolBase;
class IQD_App;

class CQD_TextEditAnnotInstance : public IQD_Instance {
public:
    explicit CQD_TextEditAnnotInstance(IQD_App* app);
    ~CQD_TextEditAnnotInstance() override;
    CQD_TextEditAnnotInstance(const CQD_TextEditAnnotInstance&) = delete;
    CQD_TextEditAnnotInstance& operator=(const CQD_TextEditAnnotInstance&) = delete;

    QString GetName() override { return QStringLiteral("OFD_TextAnnot"); }

    // The registered tools "TextBox" and "CalloutBox"; null without them.
    CQD_TextEditToolBase* GetTextBoxTool();
    CQD_TextEditToolBase* GetCalloutTool();

private:
    IQD_App* m_app;
    std::unique_ptr<CQD_TextEditAnnot_DocEventHandler> m_events;
};

// The module when it was made; null otherwise.
CQD_TextEditAnnotInstance* FindTextEditAnnotModule(IQD_App* app);
