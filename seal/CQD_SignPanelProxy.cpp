/*
 * Offers the signature panel by the window's document type and makes its widget; a null window
 * counts as type 0 and is refused.
 */
#include "seal/CQD_SignPanelProxy.h"

#include "app/IQD_App.h"
#include "docview/IQD_ChildFrame.h"
#include "seal/CQD_SignPanelWidget.h"

bool CQD_SignPanelProxy::IsAvailable(IQD_ChildFrame* frame) {
    const int kind = frame ? frame->GetDocType() : 0;
    return kind == 2 || kind == 3 || kind == 5;
}

IQD_PanelWidget* CQD_SignPanelProxy::CreateWidget(QWidget* parent) {
    return new CQD_SignPanelWidget(App(), this, parent);
}
