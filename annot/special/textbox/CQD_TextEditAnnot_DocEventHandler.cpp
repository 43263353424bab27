/*
 * Passes document events to the text box tool and then to the callout tool. Each tool compares the
 * document with the one it edits and does nothing when they differ. No edit state is kept here, so
 * events may repeat: once an edit has ended, the tool holds no document and the next event finds
 * nothing to end.
 */
#include "annot/special/textbox/CQD_TextEditAnnot_DocEventHandler.h"

#include "annot/special/textbox/CQD_TextEditAnnotInstance.h"
#include "annot/special/textbox/CQD_TextEditToolBase.h"

CQD_TextEditToolBase* CQD_TextEditAnnot_DocEventHandler::TextBoxTool() {
    // A null application, a missing module or an unregistered tool gives null, and the event then
    // skips that tool.
    CQD_TextEditAnnotInstance* module = FindTextEditAnnotModule(m_app);
    return module ? module->GetTextBoxTool() : nullptr;
}

CQD_TextEditToolBase* CQD_TextEditAnnot_DocEventHandler::CalloutTool() {
    CQD_TextEditAnnotInstance* module = FindTextEditAnnotModule(m_app);
    return module ? module->GetCalloutTool() : nullptr;
}

void CQD_TextEditAnnot_DocEventHandler::OnClose(IQD_Base_Document* document) {
    if (CQD_TextEditToolBase* tool = TextBoxTool()) tool->FinishEditingOnClose(document);
    if (CQD_TextEditToolBase* tool = CalloutTool()) tool->FinishEditingOnClose(document);
}

void CQD_TextEditAnnot_DocEventHandler::OnDocumentDeactivated(IQD_Base_Document* document) {
    if (CQD_TextEditToolBase* tool = TextBoxTool()) tool->FinishEditingOnDeactivate(document);
    if (CQD_TextEditToolBase* tool = CalloutTool()) tool->FinishEditingOnClose(document);
}

void CQD_TextEditAnnot_DocEventHandler::BeforeOutput(IQD_Base_Document* document) {
    if (CQD_TextEditToolBase* tool = TextBoxTool()) tool->FinishEditingBeforeOutput(document);
    if (CQD_TextEditToolBase* tool = CalloutTool()) tool->FinishEditingOnClose(document);
}
