#include "seal/CQD_SignPanelProxy.h"

#include "docview/IQD_ChildFrame.h"

bool CQD_SignPanelProxy::IsAvailable(IQD_ChildFrame* frame) { return frame && frame->GetDocType() == 2; }

IQD_PanelWidget* CQD_SignPanelProxy::CreateWidget(QWidget* /*parent*/) { return nullptr; }
