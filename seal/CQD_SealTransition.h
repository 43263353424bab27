// The seal module's service behind the hand tool and the OFD controller
// (IQD_SealTransition): a left click on an OFD signature verifies it when
// the user asked for that ("bClickVerify"), a right click opens the
// signature menu "RightMouseMenu_SG" (verify, revoke), the verification of
// a whole document, the switches of the seal commands, and the user id
// and extra text that the seal chooser, the signing proxy and the
// verifier read.
//
// The seal module makes the one instance, installs it in the application
// and owns it. GUI thread only.
#pragma once

#include <QString>

#include "app/IQD_SealTransition.h"

class CQD_Seal_Instance;
class IQD_App;
class IQD_Base_Document;

namespace XK {
class CDocument;
class CSign;
class IFileStream;
class PdfDocument;
struct PdfAnnotInfo;
}

class CQD_SealTransition : public IQD_SealTransition {
public:
    // Neither is owned; the user id is read from the program's config.ini
    // ("userid" of group "oes").
    CQD_SealTransition(IQD_App* app, CQD_Seal_Instance* module);
    ~CQD_SealTransition() override;
    CQD_SealTransition(const CQD_SealTransition&) = delete;
    CQD_SealTransition& operator=(const CQD_SealTransition&) = delete;

    // An OFD signature (XK::CSign*) under a released left button: false
    // unless the verify command is shown and enabled and "bClickVerify" is
    // set; otherwise the verification's result.
    bool VerifyOnClick(IQD_PageView* view, const QPoint& point, void* signature) override;
    // The signature menu over a signature: an OFD signature (XK::CSign*),
    // or a PDF signature field (XK::PdfAnnotInfo* of the view's page) of a
    // PDF window or an OPG page. False without a choice; for an OFD
    // signature the verification's result for 11291 and true for the
    // others; true for any choice over a PDF field or an OPG page.
    bool ShowSignatureContextMenu(IQD_PageView* view, const QPoint& point, void* signature) override;
    // "sealsign" and "verifysign" (with "d_" prefixes for the enabled
    // switches) set the seal module's command switches; other names
    // nothing.
    void SetCommandVisible(const QString& name, bool flag) override;
    void SetCommandEnabled(const QString& name, bool flag) override;
    // Selects the seal of that id (the id bytes read as GB18030 text) among
    // every loaded provider's seals, making its provider current. False
    // when none has it: the provider and seal selected before stay.
    bool SelectSealById(const QString& id) override;
    QString GetSealId() override { return m_sealId; }
    void SetUserId(const QString& id) override { m_userId = id; }
    QString GetUserId() override { return m_userId; }
    void SetExtraText(const QString& text) override { m_extraText = text; }
    QString GetExtraText() override { return m_extraText; }
    bool IsSigning() override;
    bool VerifyActiveDocument(int unused) override;
    bool VerifyAllSignatures() override;
    // Flattens the seals of the active OFD document into its pages: for
    // each signature whose seal picture can be had and whose stamps lie on
    // pages of the document, one PNG image resource (the picture with its
    // near-white pixels transparent, as the seal drawing leaves them), and
    // on each such page an image object of the stamp's Boundary (clipped to
    // the stamp's clip box when it has a size) at the end of the page's
    // last layer; those signatures are then removed, the document marked
    // modified and the signature panel updated. A signature without a
    // picture stays, as does one whose stamps name no page. False without
    // an OFD document with a signature list.
    bool PlaceSealImages() override;
    // Whether the signature the menu opened over last has a seal picture
    // (the seal module enables 11293 only then).
    bool IsSealPictureAvailable() override { return m_pictureAvailable; }
    // The verifier's answer for an OFD signature (XK::CSign*), by the same
    // routes as a verification, its status and stamps left as they were.
    bool IsSignatureValid(void* signature) override;

    // The signature's seal picture as the bytes of an image file, kept in
    // memory: the seal inside the signed value (the seal file only for a
    // value without one); a picture that is an OFD package drawn as its
    // first page at 96 pixels per inch of its visible box, as PNG. suffix
    // names the kind ("png", "jpg", "gif", "bmp"). Empty without a signed
    // value, without a picture, or for a picture of no kind known.
    static QByteArray GetSealPictureBytes(XK::CSign* sign, QString* suffix = nullptr);

    // Removes the signature (its files go on the next save) from the OFD
    // document, marks the document modified, redraws it and updates the
    // signature panel. False, nothing changed, when the document has no
    // such signature.
    bool DeleteSignature(IQD_Base_Document* document, XK::CSign* sign);

    // A PDF window's signature field on the page (0-based): the built-in
    // GM check, else the full check by sub-filter; false when the field is
    // not found or has no value.
    bool VerifyPDFSignatureField(IQD_Base_Document* document, int pageIndex, const XK::PdfAnnotInfo& field,
                                 bool show);
    // The same for a PDF member of an OPG package, read from its own file.
    bool VerifyEmbeddedPDFSignatureField(const XK::PdfDocument& document, int pageIndex,
                                         const XK::PdfAnnotInfo& field, bool show);

private:
    bool VerifyCommandOn() const;
    bool VerifyField(const XK::PdfDocument& document, XK::IFileStream* file, int pageIndex,
                     const XK::PdfAnnotInfo& field, bool show);
    // Verifies with the result dialogs; on failure the abnormal-data
    // message, the grey stamps ("bSetGrey") and the hint that no seal
    // provider is loaded.
    bool VerifyAndShow(IQD_Base_Document* document, XK::CSign* sign);
    // 11293: a stamp of the seal picture for each stamp of the signature,
    // then the signature removed. Nothing without a picture.
    bool TurnIntoStamps(IQD_Base_Document* document, XK::CSign* sign);
    // PlaceSealImages for one signature: whether an image was laid.
    bool FlattenSignature(IQD_Base_Document* document, XK::CDocument* model, XK::CSign* sign);

    IQD_App* m_app;
    CQD_Seal_Instance* m_module;
    QString m_sealId;
    QString m_userId;
    QString m_extraText;
    bool m_pictureAvailable = true;
};
