// The signing side of the seal module: one seal provider at a time (the
// current provider), its seals (optionally narrowed to a configured user's
// seals), the seal data and picture of the seal the user picks, and the
// signing attributes a new signature records. The seal module owns the one
// instance; the selection dialog, the seal tools and the seal command work
// on it.
//
// Everything a provider answers is untrusted: lists and seals are bounded
// (CallOesOutput), ids are kept as the bytes the provider listed and handed
// back unchanged, pictures are decoded through the bounded decoders of
// SealPicture.h.
//
// GUI thread only.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include "ofd/package/IFileStream.h"
#include "ofd/pdfext/CFX_RectF.h"
#include "seal/PageSealLayout.h"

class CQD_OESLibraryMgr;
class IQD_App;

namespace XK {
class CFX_DIBitmap;
class CDocument;
class CSign;
}

// One seal of a provider's list.
struct SealInfo {
    // The seal structure from OES_GetSeal; empty until loaded.
    std::vector<uint8_t> sealData;
    // The id exactly as the provider listed it.
    QByteArray sealId;
    // Decoded as UTF-8.
    QString name;
    struct {
        // 245 x 245 ARGB32; null until built.
        QImage pImage;
        // As the seal structure states them (millimetres).
        int width = 0;
        int height = 0;
    } imageInfo;
};

// The seal picture as a premultiplied BGRA bitmap for a PDF field; null for
// a null picture.
std::unique_ptr<XK::CFX_DIBitmap> SealBitmapOf(const QImage& picture);

class CSeal_Sign {
public:
    // The manager is the seal module's (not owned; it outlives this).
    CSeal_Sign(IQD_App* app, CQD_OESLibraryMgr* libraries);
    virtual ~CSeal_Sign();
    CSeal_Sign(const CSeal_Sign&) = delete;
    CSeal_Sign& operator=(const CSeal_Sign&) = delete;

    // Nothing when name is the current provider; otherwise name becomes
    // current, the lists are emptied and Init(userId) runs. The current seal
    // stays as it is.
    void SetProvider(const QString& name, const QString& userId);
    QString GetProvider() const { return m_provider; }
    // The provider's whole list, then (for a non-empty user id) the user's;
    // the first nonzero result, else 0.
    int Init(const QString& userId);
    int GetAllSealInfoList();
    int GetUserSealInfoList(const QString& userId);

    int GetSealCount() const { return static_cast<int>(m_sealNames.size()); }
    QString GetSealName(int index) const;
    // The id the provider listed for the seal of that name; empty when the
    // list has no such name.
    QByteArray GetSealIdOf(const QString& name) const;
    // Appends the user's seal names in list order.
    void GetUserSealNames(QStringList& names) const;
    // False for a name the list does not have; otherwise a record without a
    // picture loads its seal data again, and the record becomes current.
    bool SelectSeal(const QString& name);
    // Fetches the seal data (OES_GetSeal) and builds the picture.
    int LoadSealInfo(SealInfo& seal);

    // The provider's signing time, signature method and digest method;
    // empty when the function is missing or a call fails.
    QByteArray GetSignDateTime();
    QByteArray GetSignMethod();
    QByteArray GetDigestMethod();
    // The provider's company, name and version into the signature's
    // Company, ProviderName and Version.
    int GetProviderInfo(XK::CSign* sign);

    // The seal chosen last; it stays readable after a provider change
    // until the next SelectSeal.
    std::shared_ptr<SealInfo> GetCurrentSeal() const { return m_currentSeal; }
    void ClearCurrentSeal() { m_currentSeal.reset(); }
    int GetRotation() const { return m_rotation; }
    void SetRotation(int degrees) { m_rotation = degrees; }
    bool IsFineAdjust() const { return m_fineAdjust; }
    void SetFineAdjust(bool adjust) { m_fineAdjust = adjust; }
    bool IsSigning() const { return m_signing; }
    void SetSigning(bool signing) { m_signing = signing; }

    // ---- cross-page seals ----
    // Builds the groups of the document's pages (PageSealGroups, placed from
    // its first page) and adds the stamps of every group to the signature.
    // Nothing for a document without pages or a seal without size.
    void LayoutPageSeal(XK::CDocument* document, XK::CSign* sign, const SealInfo& seal);
    // One stamp per page of the group, each with its slice of the seal.
    void AddPageSealStamps(XK::CDocument* document, XK::CSign* sign, const SealInfo& seal, float position,
                           const std::vector<int>& pages);
    void ClearPageSealGroups() { m_pageSealGroups.clear(); }
    const std::vector<PageSealGroup>& GetPageSealGroups() const { return m_pageSealGroups; }

    // ---- applying a seal to an OFD document ----
    // A missing signing attribute or argument (no document, no page, no
    // output), and a failure of the package writing.
    static constexpr int kAddSealRefused = -1;
    static constexpr int kAddSealFailed = -3;
    // Adds a seal signature to the active OFD document, signed by the
    // current provider with seal, and writes the signed package to
    // outputPath (created or emptied), or, for an empty path, into a new
    // memory stream that outputSlot receives and the document's package is
    // read from afterwards. The stamps: cross-page ones (PageSealLayout)
    // when crossPage is set or pageIndex is -1 with an empty rectangle;
    // otherwise one on the page (a negative index: the current page) at
    // stampRect, and none for a signType other than "Seal" (which also
    // gets no seal file). listReferenced puts the signature list among the
    // References; annotProtection 1 or 2 adds "Protect_Annot" = "None", 1
    // with "Seal" also raises MaxUnitID by 100000 (when the document
    // accepts it). The seal file goes to the signature. 0 on success; -1
    // for a missing attribute or argument, the provider's code from
    // GetProviderInfo or the signing, -3 when the package could not be
    // written or a digest failed. On failure the new signature is gone
    // again and no output is left (the output file is removed).
    int AddSeal_OFD(XK::CStreamRef sealFile, std::shared_ptr<const SealInfo> seal, int pageIndex,
                    const XK::CFX_RectF& stampRect, const QString& outputPath, bool crossPage,
                    const QString& signType, bool listReferenced, XK::CStreamRef* outputSlot, int annotProtection);
    // The current seal applied to the active OFD document and put in place
    // of its file: refused with a message when another program holds the
    // file or the signed copy cannot be written beside it (before any
    // provider call); signed into a sibling temporary file (AddSeal_OFD),
    // the seal event posted, and the copy put in place
    // (ReplaceDocumentFile). When the file was not replaced the message
    // says so and the new signature is removed again. Every failure leaves
    // the document as it was, its modified flag included. Whether the seal
    // is in the document's file. Clears the signing flag.
    bool SealOfdDocument(int pageIndex, const XK::CFX_RectF& boundary, bool crossPage);
    // The cross-page seal of the active document (SealOfdDocument over the
    // whole document), then its view refreshed.
    void AddPageSeal();

    // ---- applying a seal to a PDF document ----
    static constexpr int kAddSealNoSign = -2;
    // Bytes of room for the signed value in a PDF signature field.
    static constexpr int64_t kPdfContentsRoom = 81920;
    // A GM signature field (Filter "GM.PKILite", SubFilter "GM.eSeal") with
    // the picture (turned by rotation) on page pageIndex of the active PDF
    // document at stampRect (PDF units), the SM3 digest of its byte ranges
    // signed by the current provider (OES_Sign with "Signature.xml" as the
    // document property) and written into the field: the signed file goes
    // to outputPath (created or emptied), or, for an empty path, to
    // outputSlot. The document itself is not changed. 0 on success; -1
    // without a PDF document, -2 when the provider has no OES_Sign, the
    // provider's code (its message shown: for 16 without a text the cancel
    // text at the first call), -3 when the field or the output cannot be
    // written or the value does not fit its room (nothing written then).
    int AddSeal_PDF(const XK::CFX_DIBitmap* picture, XK::CStreamRef sealFile, std::shared_ptr<const SealInfo> seal,
                    int pageIndex, const XK::CFX_RectF& stampRect, const QString& outputPath,
                    XK::CStreamRef* outputSlot, int rotation);

    // The (id, name) pairs of a provider list: NUL bytes as separators,
    // empty pieces dropped, a last piece without a partner ignored.
    struct ListEntry {
        QByteArray id;
        QString name;
    };
    static std::vector<ListEntry> ParseSealList(const std::vector<uint8_t>& list);

private:
    QByteArray GetText(const char* function);
    // AddSeal_OFD's work, without the removal of a failed output.
    int BuildOfdSeal(XK::CStreamRef sealFile, std::shared_ptr<const SealInfo> seal, int pageIndex,
                     const XK::CFX_RectF& stampRect, const QString& outputPath, bool crossPage,
                     const QString& signType, bool listReferenced, XK::CStreamRef* outputSlot, int annotProtection);

    IQD_App* m_app;
    QString m_provider;
    CQD_OESLibraryMgr* m_libraries;
    QStringList m_userSealNames;
    std::map<QString, std::shared_ptr<SealInfo>> m_seals;
    std::vector<QString> m_sealNames;
    bool m_signing = false;
    std::shared_ptr<SealInfo> m_currentSeal;
    int m_rotation = 0;
    bool m_fineAdjust = false;
    std::vector<PageSealGroup> m_pageSealGroups;
};
