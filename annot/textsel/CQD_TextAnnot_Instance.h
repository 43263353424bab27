// The module "OFD_TextSelect": it makes the text selection tools (one for
// the OFD and one for the PDF windows), the four markup tools and the four
// markup handlers and registers them with the providers and the annotation
// handler manager; it carries the commands of the ribbon items that choose
// the tools and of the context menu "Text" (copy, select the page, cancel,
// and the four markups); and it drops the tools' per-document lists when a
// document closes (OFD: Closing and Closed; PDF: its window's Closed).
//
// The tools belong to the providers and the handlers to the manager; the
// module finds them by name when it needs them. GUI thread only.
#pragma once

#include <QString>

#include "app/IQD_Instance.h"
#include "docview/IQD_OFD_DocEventHandler.h"
#include "docview/pdf/IQD_PDF_Provider.h"

class IQD_App;
class CQD_TS_ToolHandler;
class CQD_MarkupToolHandler;
struct UiCommandSet;

class CQD_TextAnnot_Instance : public IQD_Instance, public IQD_OFD_DocEventHandler, public IQD_PDF_DocEventHandler {
public:
    explicit CQD_TextAnnot_Instance(IQD_App* app);
    ~CQD_TextAnnot_Instance() override;

    QString GetName() override;

    // IQD_OFD_DocEventHandler and IQD_PDF_DocEventHandler
    void OnDocumentClosing(IQD_Base_Document* document) override;
    void OnDocumentClosed(IQD_Base_Document* document) override;

private:
    void DropDocument(IQD_Base_Document* document);

    IQD_App* m_app;
};

// The module's commands, by command id.
UiCommandSet TextSelectCommandSet();
// The text tool of the document's kind ("TextSel" of the OFD or the PDF
// provider), and a markup tool of the OFD provider by tool name.
CQD_TS_ToolHandler* TextToolFor(IQD_App* app, IQD_Base_Document* document);
CQD_MarkupToolHandler* MarkupTool(IQD_App* app, const QString& name);
