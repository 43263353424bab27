// The signature panel ("SignaturePanel", 数字签名面板) of a document window:
// the signature tree with the actions "验证" (1001) and "查看属性" (1002,
// OFD and OPG documents only) for the chosen signature; the verifier
// reports every result to it through UpdateOFDSignatureItem and
// UpdatePDFSignatureItem. GUI thread only; the panel container owns the
// widget, the widget its tree and action bar.
#pragma once

#include <QString>

#include "ofd/pdfext/PdfSignatures.h"
#include "panels/CQD_PanelWidgetBase.h"

class CQD_PanelActionsMgr;
class CQD_SignPanelProxy;
class CQD_SignTreeWidget;
class IQD_App;
class QStandardItem;

namespace XK {
class CSign;
struct OpgSignature;
}  // namespace XK

enum SignPanelAction {
    kSignPanelVerify = 1001,
    kSignPanelProperties = 1002,
};

class CQD_SignPanelWidget : public CQD_PanelWidgetBase {
    Q_OBJECT
public:
    CQD_SignPanelWidget(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent);

    void InitPanel(IQD_ChildFrame* frame) override;
    void StopPanel() override {}
    void UpdatePanel(IQD_Base_Document* document) override;
    void OnPanelAction(int actionId) override;

    // A result of the verifier for a PDF signature (its key: the value
    // dictionary) or an OFD signature; nothing without such an item.
    void UpdatePDFSignatureItem(const XK::PdfObjectId& key, const QString& signer, bool valid);
    void UpdateOFDSignatureItem(XK::CSign* sign, bool valid, int status);

    // The action menu at the cursor, when an item is current.
    void ShowPanelActionMenu();

    CQD_SignTreeWidget* Tree() const { return m_tree; }
    CQD_PanelActionsMgr* Actions() const { return m_actions; }

public slots:
    void UpdateItemStatus(QStandardItem* current, QStandardItem* previous);

private:
    void RunItemAction(bool properties);
    void VerifyOFDItem(XK::CSign* sign, bool properties);
    void VerifyPDFItem(QStandardItem* item, bool properties);
    void ShowOPGSignatureProperties(XK::OpgSignature* signature, bool properties);

    IQD_App* m_app;
    bool m_initialised = false;
    CQD_SignTreeWidget* m_tree = nullptr;
    CQD_PanelActionsMgr* m_actions = nullptr;
};

// The panel of the active document window; null when it was never made.
CQD_SignPanelWidget* FindSignaturePanel(IQD_App* app);
