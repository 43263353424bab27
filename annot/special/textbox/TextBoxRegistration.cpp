/*
 * Hands the manager one new handler for text boxes and one for callouts; without a manager,
 * neither is created.
 */
#include "annot/special/textbox/TextBoxRegistration.h"

#include "annot/special/textbox/CQD_CallOutAnnotHandler.h"
#include "annot/special/textbox/CQD_TextBoxAnnotHandler.h"
#include "docview/IQD_AnnotHandlerMgr.h"

void RegisterTextBoxAnnots(IQD_App* app, IQD_AnnotHandlerMgr* annots) {
    if (!annots) return;
    annots->RegisterHandler(new CQD_TextBoxAnnotHandler(app));
    annots->RegisterHandler(new CQD_CallOutAnnotHandler(app));
}
