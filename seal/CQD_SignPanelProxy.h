// The proxy of the side panel "SignaturePanel" (数字签名面板), offered to
// OFD, PDF and OPG windows; its page widget is the signature panel
// (CQD_SignPanelWidget). GUI thread only.
#pragma once

#include "panels/CQD_PanelProxyBase.h"

class CQD_SignPanelProxy : public CQD_PanelProxyBase {
public:
    explicit CQD_SignPanelProxy(IQD_App* app) : CQD_PanelProxyBase(app, kSignaturePanel) {}
    bool IsAvailable(IQD_ChildFrame* frame) override;
    IQD_PanelWidget* CreateWidget(QWidget* parent) override;
};
