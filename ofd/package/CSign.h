// One signature of an OFD document: its record in Signatures.xml (ID, Type,
// BaseLoc), its Signature.xml (provider, methods, parameters, References and
// stamp annotations), its seal file and its signed value.
//
// A signature is owned by its list (CSigns) and reaches its document through
// the registry by the list's key. It is read from the package, added in
// memory (CSigns::AddSign) and then built by a signing save (CReadSignMaker),
// or copied from a signature of another open document (CopyFrom). While a
// save context carries it, every part the context writes with the record
// flag is recorded as a Reference: with a sign proxy the Reference gets the
// proxy's check value; without one the written stream is kept so that the
// Reference's bytes can be read back.
//
// A signature made without an owner only records what a save context hands
// it (GetReferences); it has no files and no stamps.
//
// Used on the thread that holds its document (and runs the save).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ofd/document/CParameters.h"
#include "ofd/document/CSerialFile.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CSaveContext;
class CSignRef;
class CSigns;
class CStamp;
class IESealProxy;
class ISignProxy;
struct SealBitmap;

class CSign : public CSerialFile {
public:
    // A part handed over while the signature was bound to a save context:
    // the path as the writer gave it and, while no sign proxy turns parts
    // into check values, the stream written. One per part, in the order the
    // parts were first written; a part written again updates its entry.
    struct Reference {
        std::wstring path;
        CStreamRef stream;
    };

    // Without owner: records written parts only.
    CSign();
    explicit CSign(CSigns* owner);
    // Takes the stamps out of their pages' lists.
    ~CSign() override;
    CSign(const CSign&) = delete;
    CSign& operator=(const CSign&) = delete;

    CSigns* GetOwner() const { return m_owner; }
    // The owner's document key; empty without owner.
    std::string GetDocumentKey() const;

    // ---- the record in Signatures.xml ----
    // The ID as a number, and as the text written: its decimal, or the text
    // read when that was not a plain number (such as "s001").
    uint32_t GetID() const { return m_id; }
    const std::wstring& GetIDText() const { return m_idText; }
    // Sets the ID read from the list (the text is kept when it is not the
    // number's decimal).
    void InitID(uint32_t id, const std::wstring& text);
    // "Seal" (the default) or "Sign" (a signature without seal picture).
    const std::wstring& GetType() const { return m_type; }
    // Sets Type and whether Signature.xml's root carries it as an attribute.
    void SetType(const std::wstring& type, bool writeAttribute);

    // ---- Signature.xml ----
    const std::wstring& GetProviderName() const { return m_providerName; }
    const std::wstring& GetVersion() const { return m_version; }
    const std::wstring& GetCompany() const { return m_company; }
    const std::wstring& GetExtendData() const { return m_extendData; }
    const std::wstring& GetSignatureMethod() const { return m_signatureMethod; }
    const std::wstring& GetSignatureDateTime() const { return m_signatureDateTime; }
    const std::wstring& GetCheckMethod() const { return m_checkMethod; }
    // Each marks the signature changed only when the text really changes.
    void SetProviderName(const std::wstring& text);
    void SetVersion(const std::wstring& text);
    void SetCompany(const std::wstring& text);
    void SetExtendData(const std::wstring& text);
    void SetSignatureMethod(const std::wstring& text);
    void SetSignatureDateTime(const std::wstring& text);
    void SetCheckMethod(const std::wstring& text);

    const CParameters& GetParameters() const { return m_parameters; }
    // Replaces the list by a copy when it differs (same pairs in the same
    // order are equal).
    void SetParameters(const CParameters& parameters);
    // Appends one parameter.
    void AddParameter(const std::wstring& name, const std::wstring& value);
    // The value of the first parameter with exactly that name; false (value
    // untouched) when none.
    bool FindParameter(const std::wstring& name, std::wstring& value) const;
    // Whether a parameter has exactly this name and value.
    bool HasParameter(const std::wstring& name, const std::wstring& value) const;

    // The paths as written: Signature.xml as Signatures.xml lists it
    // (BaseLoc), the seal file and the signed value as Signature.xml names
    // them. For a new signature "/<folder>/Sign_N/Signature.xml",
    // ".../Seal.esl" and ".../SignedValue.dat".
    const std::wstring& GetFileLoc() const { return m_fileLoc; }
    const std::wstring& GetSealLoc() const { return m_sealLoc; }
    const std::wstring& GetSignedValueLoc() const { return m_signedValueLoc; }
    // The same resolved to package paths.
    const std::wstring& GetResolvedFileLoc() const { return m_resolvedFile; }
    const std::wstring& GetResolvedSealLoc() const { return m_resolvedSeal; }
    const std::wstring& GetResolvedSignedValueLoc() const { return m_resolvedSignedValue; }
    // A new signature's files in the folder (package path): Signature.xml,
    // Seal.esl and SignedValue.dat.
    void AssignFolder(const std::wstring& folder);

    // ---- References ----
    int GetReferenceCount() const { return static_cast<int>(m_refs.size()); }
    // Null out of range.
    CSignRef* GetReference(int i) const;
    const std::vector<Reference>& GetReferences() const { return m_written; }
    // Called by the save context for every part it writes with the record
    // flag. FileRef is "/" and the path without its leading '/'; a FileRef
    // met before is updated in place. With a sign proxy its ComputeDigest
    // gives the check value (an empty one counts as a failure, see
    // HasDigestFailure); without one the stream is kept, also in the
    // document, for CSignRef::OpenFile. Nothing for a null stream or an
    // empty path.
    void AddReference(const CStreamRef& stream, const std::wstring& path);
    // The sign proxy gave no check value for a part during this signing.
    bool HasDigestFailure() const { return m_digestFailed; }

    // ---- stamp annotations ----
    int GetStampAnnotCount() const { return static_cast<int>(m_stamps.size()); }
    CStamp* GetStampAnnot(int n) const;
    // A new stamp on the page, with the next ID of the list, inserted before
    // the index-th one (appended for a negative index or one past the end)
    // and listed on the page when it exists. Null without owner, for page ID
    // 0, or when the list has no ID left.
    CStamp* AddStampAnnot(uint32_t pageId, int index);
    void SetStampsGrey(bool grey);
    // Removes every stamp (taken out of the pages' lists first). False
    // without owner or when the document is not open.
    bool RemoveAllStamps();

    // ---- seal file and signed value ----
    // A new seal file, kept among the document's added part streams under
    // the seal path until the next save writes it; Type becomes "Seal".
    // False for an empty stream or without owner.
    bool SetSealFile(const CStreamRef& stream);
    // The new seal file, else the package part; empty without owner or file.
    CStreamRef GetSealFile() const;
    // The same stream without a reference of the caller's: it stays valid
    // while the document holds the new seal file or the package's part
    // cache holds the part (until the cache is emptied or the package is
    // reopened). Null without owner or file.
    IFileStream* PeekSealFile() const;
    void GetSignedValue(std::vector<uint8_t>& out) const { out = m_signedValue; }
    const std::vector<uint8_t>& PeekSignedValue() const { return m_signedValue; }
    // Replaces the signed value; ignored (false) for null bytes or length 0.
    bool SetSignedValue(const uint8_t* bytes, size_t length);
    // The bytes of this signature's Signature.xml as a new memory stream:
    // the stored part for a signature read from the package (or finished by
    // a save not yet reopened), else the file a signing save built. Empty
    // when there is none.
    CStreamRef ReadSignatureFile() const;

    // ---- seal picture ----
    // Asks the proxy for the seal picture and decodes it; a format the
    // decoder does not know is kept raw. Nothing for a null proxy or when
    // it gives no picture. Signatures whose seal is the same file of one
    // open package share one decoded picture.
    void LoadStampImages(IESealProxy* proxy);
    // Marks the picture to be loaded again, with the document's seal proxy
    // (from its parser), when it is next asked for: a picture is decoded
    // when it is first drawn, never when a package is only read or copied.
    void LoadStampImages();
    // The picture, loaded on the first call of any of the three.
    bool IsRawSealImage() const;
    std::shared_ptr<const SealBitmap> GetSealBitmap() const;
    CStreamRef GetRawSealImage() const;

    // ---- state ----
    // Signature.xml was read (or the signing that built it has finished).
    bool IsLoaded() const { return m_loaded; }
    // Finished: read from the package, copied, or its signing save
    // committed. A signing that finishes turns the signature into one read
    // from the package: not dirty, its files taken from the package.
    bool IsSigned() const { return m_signed; }
    void MarkSigned(bool signedFlag);
    // The old name of IsSigned.
    bool IsStored() const { return m_signed; }
    bool IsDirty() const { return m_dirty; }
    void SetSignProxy(ISignProxy* proxy);
    ISignProxy* GetSignProxy() const { return m_signProxy; }
    // Signature.xml was written and its signed value is awaited.
    bool IsSignedValuePending() const { return m_signedValuePending; }

    // ---- reading, copying, writing ----
    // Reads Signature.xml at BaseLoc (resolved against the list's folder,
    // and against the document folder when it is not found there). True at
    // once when loaded; false for an empty BaseLoc, without owner or open
    // document, or when the part is missing or not XML.
    bool Read(const std::wstring& baseLoc);
    // Copies a finished signature of another document through a page
    // import's context: stamps re-pointed to the imported pages and given
    // new IDs (stamps on pages not imported are dropped; with onlyPageId
    // set, only the stamps on that source page are taken), the seal file and
    // the signed value carried into this signature's files. False when the
    // source is not finished or the copy cannot be built; this signature is
    // then unchanged.
    bool CopyFrom(CSaveContext* importContext, CSign* source, uint32_t onlyPageId = 0);
    // Signature.xml as a new document (owned by the caller); null when it
    // cannot be built.
    XmlDocHandle* ToXmlDocument() override;
    std::string ToXmlString() override;
    // The parts of a finished signature in a save (rebuilt when changed,
    // else copied or kept by the context's rules). True.
    bool WritePart(CSaveContext* context) override;
    // The end of a signing save's part pass: the seal file (recorded as the
    // last Reference), then Signature.xml built from the References and
    // stamps known now, handed to the proxy for its signed value, and
    // written; SignedValue.dat when the proxy gave the value. True with
    // nothing to do for a signature read or finished; false when a part
    // could not be written or a digest failed.
    bool WriteNewSignature(CSaveContext* context);
    // At the commit of a signing save: SignedValue.dat when the value came
    // after WriteNewSignature. True when written or when nothing was pending
    // (the value was written already); false when a value is awaited but
    // none was set, or the write fails.
    bool WritePendingSignedValue(CSaveContext* context);

private:
    friend class CSigns;
    friend class CStamp;

    void MarkChanged();
    // Signature.xml as built from the model; with an ID map in the context
    // the stamps are renumbered and re-pointed (those of unmapped pages, and
    // with onlyPageId those of other pages, left out).
    XmlDocHandle* BuildXml(CSaveContext* context, uint32_t onlyPageId);
    // Reads the root of a Signature.xml; folder resolves its paths. With
    // copySource the seal and signed value come from that signature.
    bool ReadRoot(XmlNodePtr root, const std::wstring& folder, CSign* copySource);
    void ReadSignedInfo(XmlNodePtr signedInfo, const std::wstring& folder, CSign* copySource);
    void AttachStamp(CStamp* stamp, int pageIndex);
    void DetachStamps();
    // Sets a text field; marks changed when it differs.
    void SetText(std::wstring& field, const std::wstring& text);
    // The Reference of the FileRef, appended when there is none.
    CSignRef* FindOrAddRef(const std::wstring& fileRef);

    CSigns* m_owner = nullptr;
    XmlDocumentPtr m_parsed;
    uint32_t m_id = 0;
    std::wstring m_idText = L"0";
    bool m_hasIdAttribute = false;
    std::wstring m_type = L"Seal";
    bool m_hasTypeAttribute = false;
    std::wstring m_fileLoc;
    std::wstring m_resolvedFile;
    std::wstring m_providerName;
    std::wstring m_version;
    std::wstring m_company;
    std::wstring m_extendData;
    std::wstring m_signatureMethod;
    std::wstring m_signatureDateTime;
    CParameters m_parameters;
    std::wstring m_checkMethod;
    std::vector<std::unique_ptr<CSignRef>> m_refs;
    std::unordered_map<std::wstring, size_t> m_refIndex;  // FileRef -> first in m_refs
    std::vector<Reference> m_written;
    std::unordered_map<std::wstring, size_t> m_writtenIndex;  // FileRef -> m_written
    std::vector<std::unique_ptr<CStamp>> m_stamps;
    // Loads the picture on first use; both run under the seal-picture mutex.
    void EnsureSealPicture() const;
    void LoadSealPicture(IESealProxy* proxy);
    std::shared_ptr<const SealBitmap> m_sealBitmap;
    CStreamRef m_rawSealStream;
    bool m_rawSealImage = false;
    mutable bool m_sealPictureLoaded = false;
    uint8_t m_sealFlags = 0;         // 1 read from a Seal element, 2 a new file set
    uint8_t m_signedValueFlags = 0;  // 1 read from the package, 2 a new value set
    ISignProxy* m_signProxy = nullptr;
    std::vector<uint8_t> m_signedValue;
    std::wstring m_sealLoc;
    std::wstring m_resolvedSeal;
    std::wstring m_signedValueLoc;
    std::wstring m_resolvedSignedValue;
    // The Signature.xml a signing save built (until the signature changes).
    CStreamRef m_builtFile;
    bool m_signed = false;
    bool m_signedValuePending = false;
    bool m_loaded = false;
    bool m_dirty = false;
    bool m_digestFailed = false;
    // WriteNewSignature ran in the save now carrying the signature.
    bool m_builtInSave = false;
};

}  // namespace XK
