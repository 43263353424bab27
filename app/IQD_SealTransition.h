// The seal module's service for the views and the OFD controller (the
// application's GetSealTransition): verification and the context menu of a
// signature the hand tool was used on, verification of a whole document,
// the seal and user ids of seal operations, and flattening seals into the
// page content. The signature is an XK::CSign* on an OFD page and the PDF
// signature-field annotation on a PDF page.
//
// Every operation has a neutral body, so that a stand-in overrides only
// what it needs. GUI thread only.
#pragma once

#include <QPoint>
#include <QString>

class IQD_PageView;

class IQD_SealTransition {
public:
    virtual ~IQD_SealTransition() = default;
    virtual bool VerifyOnClick(IQD_PageView* /*view*/, const QPoint& /*point*/, void* /*signature*/) { return false; }
    virtual bool ShowSignatureContextMenu(IQD_PageView* /*view*/, const QPoint& /*point*/, void* /*signature*/) {
        return false;
    }
    virtual void SetCommandVisible(const QString& /*name*/, bool /*flag*/) {}
    virtual void SetCommandEnabled(const QString& /*name*/, bool /*flag*/) {}
    virtual bool SelectSealById(const QString& /*id*/) { return false; }
    virtual QString GetSealId() { return {}; }
    virtual void SetUserId(const QString& /*id*/) {}
    virtual QString GetUserId() { return {}; }
    virtual void SetExtraText(const QString& /*text*/) {}
    virtual QString GetExtraText() { return {}; }
    virtual bool IsSigning() { return false; }
    virtual bool VerifyActiveDocument(int /*unused*/) { return false; }
    virtual bool VerifyAllSignatures() { return false; }
    virtual bool PlaceSealImages() { return false; }
    // Whether the signature right-clicked last yielded a seal whose picture
    // can become stamps (the turn-into-stamps command's enabled state).
    virtual bool IsSealPictureAvailable() { return false; }
    // Whether an OFD signature (XK::CSign*) verifies now, checked without
    // showing anything and without changing what was shown; the question
    // before a save that would break it asks this.
    virtual bool IsSignatureValid(void* /*signature*/) { return false; }
};
