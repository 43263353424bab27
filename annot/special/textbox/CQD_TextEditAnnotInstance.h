// The text annotation module "OFD_TextAnnot", made last at start-up: it
// files the text box handler ("TextBoxAnnotHandler") with the annotation
// handler manager. It registers the command set
// "OFD_TextAnnot" (10518 makes "TextBox" current, 10519 "CalloutBox";
// enabled for an active OFD document that allows annotating and editing).
//
// The manager owns what it was given. GUI thread only.
#pragma once

#include "app/IQD_Instance.h"

class IQD_App;

class CQD_TextEditAnnotInstance : public IQD_Instance {
public:
    explicit CQD_TextEditAnnotInstance(IQD_App* app);
    ~CQD_TextEditAnnotInstance() override;
    CQD_TextEditAnnotInstance(const CQD_TextEditAnnotInstance&) = delete;
    CQD_TextEditAnnotInstance& operator=(const CQD_TextEditAnnotInstance&) = delete;

    QString GetName() override { return QStringLiteral("OFD_TextAnnot"); }

private:
    IQD_App* m_app;
};

// The module when it was made; null otherwise.
CQD_TextEditAnnotInstance* FindTextEditAnnotModule(IQD_App* app);
