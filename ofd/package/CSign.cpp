/*
 * Holds one signature of an open package from reading or creation to its place in the saved file.
 * A stored signature is filled by Read and goes out through WritePart, which rebuilds, copies or
 * keeps its files. A new one collects its References through AddReference, is built and signed by
 * WriteNewSignature, and is turned into a stored one by MarkSigned once the save has committed.
 * The document is looked up by key on each use, so most steps quietly do nothing when it is not
 * open. The flag words for the seal file and the signed value decide where bytes come from: bit 1
 * means the package, bit 2 means supplied in memory. Decoded seal pictures are shared between
 * signatures under one lock.
 */
#include "ofd/package/CSign.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include <openssl/evp.h>

#include "ofd/document/CDocument.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/CSignRef.h"
#include "ofd/package/CSign_p.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/IESealProxy.h"
#include "ofd/package/ISignProxy.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/SealImage.h"

namespace XK {

namespace sign_detail {

// The shared pointer keeps the document alive for as long as the caller holds it. An empty key,
// which is what a signature without an owner has, gives null.
std::shared_ptr<CDocument> FindDocument(const std::string& key) {
    if (key.empty()) return nullptr;
    return GetDocumentRegistry()->FindShared(key);
}

// Brings paths to one spelling so that they compare equal as index keys: "Doc_0/Document.xml" and
// "/Doc_0/Document.xml" both give "/Doc_0/Document.xml". An empty path gives "/", which
// AddReference rejects by its length.
std::wstring FileRefOf(const std::wstring& path) {
    std::wstring normal = path;
    NormalizeSlashes(normal);
    return L"/" + StripLeadingChar(normal, L'/');
}

// The largest 64-bit value has 20 digits, so 24 characters suffice and the conversion cannot fail.
// to_chars writes no terminator; the string is bounded by the end pointer instead.
std::wstring DecimalText(uint64_t value) {
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return std::wstring(buffer, end);
}

// Compares the near edges and then the far edges as sums, exactly and without a tolerance.
bool SameBox(const OfdBox& a, const OfdBox& b) {
    return a.x == b.x && a.y == b.y && a.x + a.width == b.x + b.width &&
           a.y + a.height == b.y + b.height;
}

}  // namespace sign_detail

namespace {

using sign_detail::DecimalText;
using sign_detail::FileRefOf;
using sign_detail::FindDocument;

// Seal files this large are handed on as the stream itself when a signature
// is copied; smaller ones are read into memory.
constexpr FileSize kSealCopyInMemoryLimit = 0xA00000;
// A seal picture larger than this is not decoded.
constexpr FileSize kMaxSealImageBytes = 64 * 1024 * 1024;

// Probes by opening the part. Adopt takes over the reference that OpenPartEntry returns, so the
// probe stream is released again on return.
bool PartExists(CDocument& document, const std::wstring& path) {
    if (path.empty()) return false;
    CStreamRef stream = CStreamRef::Adopt(document.OpenPartEntry(path));
    return static_cast<bool>(stream);
}

// The path resolved against the first folder under which the part exists;
// against the first folder when it exists under none.
std::wstring ResolveExisting(CDocument& document, const std::wstring& location,
                             const std::wstring& folder, const std::wstring& fallbackFolder) {
    std::wstring normal = location;
    NormalizeSlashes(normal);
    const std::wstring first = JoinPackagePath(folder, normal);
    // With folder "Doc_0/Signs", fallback "Doc_0" and location "Signs/Sign_0/Signature.xml", the
    // first try is "Doc_0/Signs/Signs/Sign_0/Signature.xml" and the second
    // "Doc_0/Signs/Sign_0/Signature.xml". Equal folders skip the probe of the second, which would
    // be the same path.
    if (PartExists(document, first) || fallbackFolder == folder) return first;
    const std::wstring second = JoinPackagePath(fallbackFolder, normal);
    return PartExists(document, second) ? second : first;
}

// The output is assigned only after the whole stream was read, so a failed read leaves the
// caller's vector as it was.
bool ReadAll(IFileStream* stream, std::vector<uint8_t>& out) {
    std::string bytes;
    if (!stream || !ReadWholeStream(stream, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

CStreamRef CopyToMemory(IFileStream* stream) {
    std::string bytes;
    if (!stream || !ReadWholeStream(stream, bytes)) return {};
    return CreateMemoryStreamCopy(bytes.data(), bytes.size());
}

// Accepts null, so the result of a child lookup can be passed straight in; a missing element reads
// as empty text.
std::wstring ElementText(XmlNodePtr element) {
    return element ? XmlGetText(element) : std::wstring();
}

}  // namespace

CSign::CSign() = default;

CSign::CSign(CSigns* owner) : m_owner(owner) {}

// Pages are handed raw pointers to the stamps owned here, so the stamps must be taken off their
// pages before the members are destroyed.
CSign::~CSign() { DetachStamps(); }

std::string CSign::GetDocumentKey() const {
    return m_owner ? m_owner->GetDocumentKey() : std::string();
}

// The text is kept as it was written, so an ID of "007" goes back out as "007"; without a text, id
// 7 becomes "7". This does not count as a change.
void CSign::InitID(uint32_t id, const std::wstring& text) {
    m_id = id;
    m_idText = text.empty() ? DecimalText(id) : text;
}

// The dirty flag makes WritePart rebuild Signature.xml from the members instead of handing on the
// stored file, so this must be called for real changes only: a rebuilt file no longer has the
// bytes that were signed.
void CSign::MarkChanged() {
    m_dirty = true;
    // A finished signature that changes is rebuilt by the next save; the
    // file its signing built no longer describes it.
    if (m_signed) m_builtFile.Reset();
    if (m_owner) m_owner->MarkChanged();
}

// Setting the value a field already has is not a change, which keeps a stored signature from being
// rebuilt for nothing.
void CSign::SetText(std::wstring& field, const std::wstring& text) {
    if (field == text) return;
    field = text;
    MarkChanged();
}

void CSign::SetType(const std::wstring& type, bool writeAttribute) {
    const bool changed = m_type != type;
    // Turning the attribute on counts as a change for a signature that was not read from the
    // package. On a loaded one, SetType with the type it already has only stores the flag: the
    // file is left alone until something else makes it dirty.
    const bool attributeTurnedOn = writeAttribute && !m_hasTypeAttribute && !m_loaded;
    m_type = type;
    m_hasTypeAttribute = writeAttribute;
    if (changed || attributeTurnedOn) MarkChanged();
}

void CSign::SetProviderName(const std::wstring& text) { SetText(m_providerName, text); }
void CSign::SetVersion(const std::wstring& text) { SetText(m_version, text); }
void CSign::SetCompany(const std::wstring& text) { SetText(m_company, text); }
void CSign::SetExtendData(const std::wstring& text) { SetText(m_extendData, text); }
void CSign::SetSignatureMethod(const std::wstring& text) { SetText(m_signatureMethod, text); }
void CSign::SetSignatureDateTime(const std::wstring& text) { SetText(m_signatureDateTime, text); }
void CSign::SetCheckMethod(const std::wstring& text) { SetText(m_checkMethod, text); }

void CSign::SetParameters(const CParameters& parameters) {
    if (m_parameters.IsEqual(parameters)) return;
    m_parameters = parameters;
    MarkChanged();
}

// Names are not checked for duplicates. After adding A=1 and then A=2, FindParameter returns 1 for
// A, while HasParameter finds both pairs.
void CSign::AddParameter(const std::wstring& name, const std::wstring& value) {
    m_parameters.Insert(CParameter(name, value), -1);
    MarkChanged();
}

// Takes the first parameter of that name; the output value is left untouched when there is none.
bool CSign::FindParameter(const std::wstring& name, std::wstring& value) const {
    CParameter parameter;
    for (int i = 0; m_parameters.GetAt(i, parameter); ++i) {
        if (parameter.GetName() != name) continue;
        value = parameter.GetValue();
        return true;
    }
    return false;
}

bool CSign::HasParameter(const std::wstring& name, const std::wstring& value) const {
    CParameter parameter;
    for (int i = 0; m_parameters.GetAt(i, parameter); ++i)
        if (parameter.GetName() == name && parameter.GetValue() == value) return true;
    return false;
}

// For a new signature the location written into the XML and the resolved package path are the
// same. They part ways when a signature is read: the location then keeps the text of the file, and
// the resolved path says where the part was found.
void CSign::AssignFolder(const std::wstring& folder) {
    m_fileLoc = JoinPackagePath(folder, L"Signature.xml");
    m_sealLoc = JoinPackagePath(folder, L"Seal.esl");
    m_signedValueLoc = JoinPackagePath(folder, L"SignedValue.dat");
    m_resolvedFile = m_fileLoc;
    m_resolvedSeal = m_sealLoc;
    m_resolvedSignedValue = m_signedValueLoc;
}

// ---- References -----------------------------------------------------------------

CSignRef* CSign::GetReference(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= m_refs.size()) return nullptr;
    return m_refs[static_cast<size_t>(i)].get();
}

// The index stores positions in m_refs, so references may only be appended; removing or reordering
// them would require rebuilding the index. The returned pointer survives growth of the vector
// because each reference is allocated on its own.
CSignRef* CSign::FindOrAddRef(const std::wstring& fileRef) {
    auto it = m_refIndex.find(fileRef);
    if (it != m_refIndex.end()) return m_refs[it->second].get();
    m_refIndex.emplace(fileRef, m_refs.size());
    m_refs.push_back(std::make_unique<CSignRef>(this));
    m_refs.back()->SetFileRef(fileRef);
    return m_refs.back().get();
}

void CSign::AddReference(const CStreamRef& stream, const std::wstring& path) {
    if (!stream || path.empty()) return;
    const std::wstring fileRef = FileRefOf(path);
    if (fileRef.size() < 2) return;

    std::wstring checkValue;
    if (m_signProxy) {
        checkValue = m_signProxy->ComputeDigest(this, stream.Get());
        // The failure is remembered because nothing is returned here: the reference is still
        // recorded, and WriteNewSignature later refuses to build the signature. The flag stays set
        // until SetSignProxy or a completed signing clears it.
        if (checkValue.empty()) m_digestFailed = true;
    }
    CSignRef* ref = FindOrAddRef(fileRef);
    if (m_signProxy) {
        ref->SetCheckValue(checkValue);
    } else {
        // Without check values the bytes themselves are what a later check
        // needs.
        GetDocumentRegistry()->AddReferencedStream(GetDocumentKey(), fileRef, stream);
    }

    // Once the digest is taken the bytes are no longer needed, so with a proxy the stream is not
    // held and a large part can be freed during the save.
    CStreamRef kept = m_signProxy ? CStreamRef() : stream;
    // A part handed over twice replaces its earlier record in place, just as FindOrAddRef reuses
    // its Reference, so the last version written is the one that counts and the order of first
    // appearance is preserved.
    auto written = m_writtenIndex.find(fileRef);
    if (written != m_writtenIndex.end()) {
        m_written[written->second] = Reference{path, std::move(kept)};
    } else {
        m_writtenIndex.emplace(fileRef, m_written.size());
        m_written.push_back(Reference{path, std::move(kept)});
    }
}

// ---- stamps -----------------------------------------------------------------------

CStamp* CSign::GetStampAnnot(int n) const {
    if (n < 0 || static_cast<size_t>(n) >= m_stamps.size()) return nullptr;
    return m_stamps[static_cast<size_t>(n)].get();
}

// Without an open document or a page of that ID the stamp stays in this signature's list and is
// simply not shown on a page.
void CSign::AttachStamp(CStamp* stamp, int pageIndex) {
    std::shared_ptr<CDocument> document = FindDocument(GetDocumentKey());
    if (!document) return;
    if (CPage* page = document->GetPageByID(stamp->GetPageRef()))
        page->InsertStamp(stamp, pageIndex);
}

// Takes the stamps off their pages but leaves them in m_stamps. A caller that frees them must do
// so afterwards, since the page is given the pointer to remove.
void CSign::DetachStamps() {
    if (m_stamps.empty()) return;
    std::shared_ptr<CDocument> document = FindDocument(GetDocumentKey());
    if (!document) return;
    for (const auto& stamp : m_stamps)
        if (CPage* page = document->GetPageByID(stamp->GetPageRef()))
            page->RemoveStamp(stamp.get());
}

CStamp* CSign::AddStampAnnot(uint32_t pageId, int index) {
    if (!m_owner || pageId == 0) return nullptr;
    const int64_t id = m_owner->NewSignID();
    if (id < 0) return nullptr;
    auto stamp = std::make_unique<CStamp>(this);
    stamp->SetID(static_cast<uint32_t>(id));
    stamp->SetPageRef(pageId);
    CStamp* raw = stamp.get();
    // With two stamps present, index 1 inserts between them and the page receives -1. Index 5 or
    // -1 appends here, and that same number is passed on to the page.
    const bool inside = index >= 0 && static_cast<size_t>(index) < m_stamps.size();
    if (inside)
        m_stamps.insert(m_stamps.begin() + index, std::move(stamp));
    else
        m_stamps.push_back(std::move(stamp));
    AttachStamp(raw, inside ? -1 : index);
    MarkChanged();
    return raw;
}

void CSign::SetStampsGrey(bool grey) {
    for (const auto& stamp : m_stamps) stamp->SetGrey(grey);
}

// A signature without stamps succeeds without being marked changed.
bool CSign::RemoveAllStamps() {
    if (!m_owner || !FindDocument(GetDocumentKey())) return false;
    if (m_stamps.empty()) return true;
    DetachStamps();
    m_stamps.clear();
    MarkChanged();
    return true;
}

// ---- seal file and signed value ---------------------------------------------------

bool CSign::SetSealFile(const CStreamRef& stream) {
    if (!stream || !m_owner) return false;
    if (m_resolvedSeal.empty()) {
        // A signature read without a seal file takes one beside its
        // Signature.xml.
        m_resolvedSeal = JoinPackagePath(ParentPath(m_resolvedFile), L"Seal.esl");
        m_sealLoc = m_resolvedSeal;
    }
    // The stream is registered with the document under the resolved path, and GetSealFile finds it
    // there once bit 2 is set. The path must therefore be settled before this call.
    GetDocumentRegistry()->AddPartStream(GetDocumentKey(), m_resolvedSeal, stream);
    // Assigned directly, so whether a Type attribute is written does not change. The type matters
    // for saving: a signature of type "Sign" gets no Seal element and its seal file is not
    // written.
    m_type = L"Seal";
    m_sealFlags |= 2;
    MarkChanged();
    return true;
}

CStreamRef CSign::GetSealFile() const {
    std::shared_ptr<CDocument> document = FindDocument(GetDocumentKey());
    if (!document) return {};
    // A seal supplied in memory wins over one in the package, even when both bits are set. With
    // neither bit the location text itself is tried as a path; it is empty when the signature was
    // read without a seal.
    if (m_sealFlags & 2) return document->FindAddedPartStream(m_resolvedSeal);
    const std::wstring& path = (m_sealFlags & 1) ? m_resolvedSeal : m_sealLoc;
    if (path.empty()) return {};
    return document->OpenPartStream(path);
}

IFileStream* CSign::PeekSealFile() const {
    // Both sources keep a reference of their own: the document's added part
    // streams and the archive's shared part streams.
    return GetSealFile().Get();
}

// The bytes are copied, and bit 2 makes WritePart write them as a new entry. When
// WriteNewSignature has left the value pending, setting it here is what lets
// WritePendingSignedValue complete the signature.
bool CSign::SetSignedValue(const uint8_t* bytes, size_t length) {
    if (!bytes || length == 0) return false;
    m_signedValue.assign(bytes, bytes + length);
    m_signedValueFlags |= 2;
    MarkChanged();
    return true;
}

CStreamRef CSign::ReadSignatureFile() const {
    std::shared_ptr<CDocument> document = FindDocument(GetDocumentKey());
    CStreamRef source;
    // A loaded signature is read from the package and a new one from the stream that
    // WriteNewSignature registered; the built file held here is the last resort. The caller
    // receives a private copy, so reading it does not move the position of the source stream.
    if (document && m_loaded) source = document->OpenPartStream(m_resolvedFile);
    if (!source && document && !m_loaded) source = document->FindAddedPartStream(m_resolvedFile);
    if (!source) source = m_builtFile;
    return source ? CopyToMemory(source.Get()) : CStreamRef();
}

// ---- seal picture -------------------------------------------------------------------

namespace {

// Seal pictures of open packages by document key and seal file, shared by
// every signature that names the same file, and by document key and the
// digest of the picture's bytes, shared by every signature whose picture
// has those bytes; held only by the signatures.
std::mutex g_sealPictureLock;
using SealPictureMap = std::map<std::string, std::weak_ptr<const SealBitmap>>;
// The maps have no guard of their own: g_sealPictureLock must be held while either is used.
SealPictureMap& SealPictures() {
    static SealPictureMap pictures;
    return pictures;
}
SealPictureMap& SealPicturesByContent() {
    static SealPictureMap pictures;
    return pictures;
}

// The picture kept under the key while a signature still holds it; an
// entry whose picture has gone is dropped. Null for an empty key.
std::shared_ptr<const SealBitmap> FindSealPicture(SealPictureMap& pictures, const std::string& key) {
    // LoadSealPicture passes an empty key when a picture must not be shared by file.
    if (key.empty()) return nullptr;
    auto found = pictures.find(key);
    if (found == pictures.end()) return nullptr;
    if (std::shared_ptr<const SealBitmap> shared = found->second.lock()) return shared;
    pictures.erase(found);
    return nullptr;
}

// The content key of a picture: the document key and the SHA-256 of its
// bytes; empty without a document or a digest.
std::string SealPictureContentKey(const std::string& documentKey, const std::vector<uint8_t>& bytes) {
    if (documentKey.empty()) return std::string();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return std::string();
    // The digest is appended as raw bytes with its length, since it may contain zeros. Path keys
    // live in the other map, so a path cannot be mistaken for a digest.
    std::string key = documentKey + '\n';
    key.append(reinterpret_cast<const char*>(digest), length);
    return key;
}

}  // namespace

void CSign::LoadStampImages(IESealProxy* proxy) {
    // The lock is not recursive and is held while the proxy fetches the picture. Nothing called
    // from LoadSealPicture, the proxy included, may call back into a method that takes it, such as
    // GetSealBitmap or LoadStampImages.
    std::lock_guard lock(g_sealPictureLock);
    LoadSealPicture(proxy);
}

void CSign::LoadSealPicture(IESealProxy* proxy) {
    // Set before the attempt, so a missing or broken picture is not fetched again at each request;
    // LoadStampImages without arguments clears it.
    m_sealPictureLoaded = true;
    if (!proxy) return;
    // A picture read from the package (its seal file, else the signed value
    // of its Signature.xml) is decoded once for all the signatures that
    // name the same file.
    const std::wstring& source = !m_resolvedSeal.empty() ? m_resolvedSeal : m_resolvedFile;
    // The file name identifies the picture only while the bytes come from the package. With a seal
    // set in memory or a signature built in the running save, the key stays empty and only the
    // content key is used for sharing.
    const std::string key = m_loaded && !(m_sealFlags & 2) && !m_builtInSave && !source.empty()
                                ? GetDocumentKey() + '\n' + WideToUtf8(source)
                                : std::string();
    if (std::shared_ptr<const SealBitmap> shared = FindSealPicture(SealPictures(), key)) {
        m_sealBitmap = std::move(shared);
        m_rawSealImage = false;
        return;
    }
    CStreamRef image;
    if (!proxy->GetSealImage(image, this) || !image) return;
    std::vector<uint8_t> bytes;
    // The size is tested before reading, so an oversized picture costs no memory. Exactly 64 MiB
    // is still accepted. Beyond that, or when reading fails, the picture is flagged raw but has no
    // raw stream.
    if (image->GetSize() > kMaxSealImageBytes || !ReadAll(image.Get(), bytes)) {
        m_rawSealImage = true;
        return;
    }
    // Signatures of other files often carry the same picture (one seal
    // applied on every page): the same bytes decode once for the document.
    const std::string contentKey = SealPictureContentKey(GetDocumentKey(), bytes);
    if (std::shared_ptr<const SealBitmap> shared = FindSealPicture(SealPicturesByContent(), contentKey)) {
        m_sealBitmap = std::move(shared);
        m_rawSealImage = false;
        // Also recorded under the file name, so the next signature naming this file is served
        // without asking the proxy.
        if (!key.empty()) SealPictures()[key] = m_sealBitmap;
        return;
    }
    SealBitmap bitmap;
    switch (DecodeSealImage(bytes.data(), bytes.size(), bitmap)) {
        case SealImageResult::kDecoded:
            m_sealBitmap = std::make_shared<const SealBitmap>(std::move(bitmap));
            m_rawSealImage = false;
            if (!key.empty()) SealPictures()[key] = m_sealBitmap;
            if (!contentKey.empty()) SealPicturesByContent()[contentKey] = m_sealBitmap;
            break;
        case SealImageResult::kUnsupported:
            // The renderer receives formats the decoder does not know (an
            // OFD seal picture, say) as they are.
            m_rawSealStream = image;
            m_rawSealImage = true;
            break;
        // Undecodable data is flagged raw without a stream, which distinguishes it from an
        // unsupported format, where GetRawSealImage returns the bytes.
        case SealImageResult::kFailed:
            m_rawSealImage = true;
            break;
    }
}

// Only forgets the current picture; the next request decodes again through EnsureSealPicture. It
// is called whenever the seal or the signed value may have changed, as either can be the source of
// the picture.
void CSign::LoadStampImages() {
    std::lock_guard lock(g_sealPictureLock);
    m_sealPictureLoaded = false;
    m_sealBitmap.reset();
    m_rawSealStream = CStreamRef();
    m_rawSealImage = false;
}

void CSign::EnsureSealPicture() const {
    std::lock_guard lock(g_sealPictureLock);
    if (m_sealPictureLoaded) return;
    // The getters are const, yet the first of them to run fills the picture members.
    // LoadSealPicture is called directly because LoadStampImages with a proxy would take the held
    // lock a second time.
    auto* self = const_cast<CSign*>(this);
    std::shared_ptr<CDocument> document = FindDocument(GetDocumentKey());
    CParser* parser = document ? document->GetParser() : nullptr;
    self->LoadSealPicture(parser ? parser->GetSealProxy() : nullptr);
    m_sealPictureLoaded = true;
}

bool CSign::IsRawSealImage() const {
    EnsureSealPicture();
    return m_rawSealImage;
}

std::shared_ptr<const SealBitmap> CSign::GetSealBitmap() const {
    EnsureSealPicture();
    return m_sealBitmap;
}

CStreamRef CSign::GetRawSealImage() const {
    EnsureSealPicture();
    return m_rawSealStream;
}

// ---- state ----------------------------------------------------------------------------

void CSign::SetSignProxy(ISignProxy* proxy) {
    // Must be set before the first part is handed over: the proxy decides whether AddReference
    // computes check values or holds on to the streams. A new proxy starts without the digest
    // failure of an earlier attempt.
    m_signProxy = proxy;
    m_digestFailed = false;
}

void CSign::MarkSigned(bool signedFlag) {
    // A signature of a list finishes only through a save that built it: a
    // save that carried it but never wrote its files leaves it new.
    if (signedFlag && m_owner && !m_signed && !m_loaded && !m_builtInSave) return;
    m_signed = signedFlag;
    if (!signedFlag || !m_builtInSave) return;
    // The signing save committed: from now on the signature is one read
    // from the package. Rebuilding its Signature.xml at a later save would
    // break the seal, so it is no longer dirty, and its files are taken from
    // the package instead of the streams the signing held.
    m_builtInSave = false;
    m_loaded = true;
    m_dirty = false;
    m_signedValuePending = false;
    m_digestFailed = false;
    m_signProxy = nullptr;
    // Whatever the source was, the files now lie in the package, so the memory bit is dropped. A
    // later WritePart then treats seal and signed value as stored parts, not as new entries.
    if (m_sealFlags) m_sealFlags = 1;
    m_signedValueFlags = m_signedValue.empty() ? 0 : 1;
    if (std::shared_ptr<CDocument> document = FindDocument(GetDocumentKey())) {
        if (!m_resolvedSeal.empty()) document->AddPartStream(m_resolvedSeal, CStreamRef());
        document->AddPartStream(m_resolvedFile, CStreamRef());
    }
    if (m_owner) m_owner->MarkStored(true);
}

// ---- reading ----------------------------------------------------------------------------

bool CSign::Read(const std::wstring& baseLoc) {
    // Reading twice is harmless: the second call returns at once and adds no second set of
    // references or stamps.
    if (m_loaded) return true;
    if (baseLoc.empty() || !m_owner) return false;
    std::shared_ptr<CDocument> document = FindDocument(GetDocumentKey());
    if (!document) return false;
    // BaseLoc is relative to the list's folder; some producers write it
    // relative to the document folder.
    const std::wstring path =
        ResolveExisting(*document, baseLoc, m_owner->GetFolder(), document->GetDocDir());
    XmlDocumentPtr parsed(document->ReadPartXml(path));
    XmlNodePtr root = XmlGetRootElement(parsed.get());
    if (!root) return false;
    // Only the presence of the attributes is noted, so that BuildXml writes them back just where
    // they were; their values are not taken from here.
    m_hasIdAttribute = XmlHasAttribute(root, "ID");
    m_hasTypeAttribute = XmlHasAttribute(root, "Type");
    m_fileLoc = baseLoc;
    m_resolvedFile = path;
    // Locations inside the file are relative to its own folder, hence the parent of the path where
    // it was actually found.
    ReadRoot(root, ParentPath(path), nullptr);
    LoadStampImages();
    m_parsed = std::move(parsed);
    m_loaded = true;
    return true;
}

// Serves two callers. Read passes no copy source, and locations are resolved and opened in this
// package. CopyFrom passes the source signature: the locations in the XML then name the source's
// files, so they are ignored and the bytes go under this signature's own paths.
bool CSign::ReadRoot(XmlNodePtr root, const std::wstring& folder, CSign* copySource) {
    std::shared_ptr<CDocument> document = FindDocument(GetDocumentKey());
    if (!document) return false;
    const std::wstring docDir = document->GetDocDir();
    XmlChildIteratorPtr children(XmlNewChildIterator(root));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        const std::string name = XmlGetNodeName(child);
        if (name == "SignedInfo") {
            ReadSignedInfo(child, folder, copySource);
        } else if (name == "SignedValue") {
            if (copySource) {
                // The value goes into this signature's own file.
                if (!copySource->m_signedValue.empty()) {
                    m_signedValue = copySource->m_signedValue;
                    m_signedValueFlags |= 2;
                }
                continue;
            }
            m_signedValueLoc = XmlGetText(child);
            if (m_signedValueLoc.empty()) continue;
            m_resolvedSignedValue = ResolveExisting(*document, m_signedValueLoc, folder, docDir);
            CStreamRef stream = document->OpenPartStream(m_resolvedSignedValue);
            std::vector<uint8_t> value;
            // A missing, unreadable or empty value leaves the flags clear and the signature
            // otherwise readable; no value file is then written or copied by a rebuild.
            if (stream && ReadAll(stream.Get(), value) && !value.empty()) {
                m_signedValue = std::move(value);
                m_signedValueFlags |= 1;
            }
        }
    }
    return true;
}

void CSign::ReadSignedInfo(XmlNodePtr signedInfo, const std::wstring& folder, CSign* copySource) {
    std::shared_ptr<CDocument> document = FindDocument(GetDocumentKey());
    if (!document) return;
    XmlChildIteratorPtr children(XmlNewChildIterator(signedInfo));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        const std::string name = XmlGetNodeName(child);
        if (name == "Provider") {
            XmlGetAttribute(child, "ProviderName", m_providerName);
            XmlGetAttribute(child, "Version", m_version);
            XmlGetAttribute(child, "Company", m_company);
            // ExtendData that is already set is not overwritten by the file.
            if (m_extendData.empty())
                m_extendData = ElementText(XmlFindFirstChild(child, "ExtendData"));
        } else if (name == "SignatureMethod") {
            m_signatureMethod = XmlGetText(child);
        } else if (name == "SignatureDateTime") {
            m_signatureDateTime = XmlGetText(child);
        } else if (name == "Parameters") {
            m_parameters.ReadParameters(child);
        } else if (name == "References") {
            XmlGetAttribute(child, "CheckMethod", m_checkMethod);
            XmlChildIteratorPtr refs(XmlNewChildIterator(child));
            while (XmlNodePtr element = XmlChildIteratorNext(refs.get())) {
                if (XmlGetNodeType(element) != kXmlElementNode) continue;
                auto ref = std::make_unique<CSignRef>(this);
                if (!ref->ReadNode(element)) continue;
                // Every Reference is kept, also repeated ones and one without
                // FileRef; the index finds the first of a FileRef.
                m_refIndex.emplace(ref->GetFileRef(), m_refs.size());
                m_refs.push_back(std::move(ref));
            }
        } else if (name == "StampAnnot") {
            auto stamp = std::make_unique<CStamp>(this);
            stamp->ReadNode(child);
            CStamp* raw = stamp.get();
            m_stamps.push_back(std::move(stamp));
            AttachStamp(raw, -1);
        } else if (name == "Seal") {
            if (m_sealFlags) continue;  // the first seal file found counts
            if (copySource) {
                CStreamRef seal = copySource->GetSealFile();
                if (!seal) continue;
                // The limit is 10,485,760 bytes: a seal one byte smaller is copied and no longer
                // depends on the source stream, while one of exactly that size is shared as it is.
                if (seal->GetSize() < kSealCopyInMemoryLimit) seal = CopyToMemory(seal.Get());
                if (!seal) continue;
                GetDocumentRegistry()->AddPartStream(GetDocumentKey(), m_resolvedSeal, seal);
                m_sealFlags |= 2;
                continue;
            }
            m_sealLoc = ElementText(XmlFindFirstChild(child, "BaseLoc"));
            if (m_sealLoc.empty()) continue;
            m_resolvedSeal = ResolveExisting(*document, m_sealLoc, folder, document->GetDocDir());
            m_sealFlags |= 1;
        }
    }
}

// Copies by building the source's XML, with the import context for its nodes and optionally the
// stamps of one page only, and reading it back into this signature. AssignFolder must have run
// before, because the seal and signed value are placed at the paths it sets. An unsigned source is
// refused.
bool CSign::CopyFrom(CSaveContext* importContext, CSign* source, uint32_t onlyPageId) {
    if (!importContext || !source || source == this || !source->IsSigned() || !m_owner)
        return false;
    XmlDocumentPtr built(source->BuildXml(importContext, onlyPageId));
    XmlNodePtr root = XmlGetRootElement(built.get());
    if (!root) return false;
    // A copy counts as signed, so WriteNewSignature passes over it; MarkChanged below makes it
    // dirty, and WritePart writes its files instead.
    m_signed = true;
    m_hasIdAttribute = XmlHasAttribute(root, "ID");
    m_hasTypeAttribute = XmlHasAttribute(root, "Type");
    m_type = source->GetType();
    if (!ReadRoot(root, ParentPath(m_resolvedFile), source)) return false;
    LoadStampImages();
    m_parsed = std::move(built);
    MarkChanged();
    return true;
}

// ---- building and writing -----------------------------------------------------------

XmlDocHandle* CSign::BuildXml(CSaveContext* context, uint32_t onlyPageId) {
    // Returns a document the caller must free, or null when a required node cannot be created. A
    // page ID of 0 takes all stamps; any other value filters the stamps but not the References.
    XmlNodePtr root = XmlNewPrefixedElement(kOfdPrefix, "Signature");
    if (!root) return nullptr;
    if (m_hasIdAttribute) XmlSetAttribute(root, "ID", m_idText);
    if (m_hasTypeAttribute && !m_type.empty()) XmlSetAttribute(root, "Type", m_type);
    XmlDocumentPtr document(NewPartDocument(root));
    if (!document) return nullptr;

    XmlNodePtr info = XmlAppendTextElement(root, kOfdPrefix, "SignedInfo");
    XmlNodePtr provider = XmlAppendTextElement(info, kOfdPrefix, "Provider");
    if (!provider) return nullptr;
    XmlSetAttribute(provider, "ProviderName", m_providerName);
    if (!m_version.empty()) XmlSetAttribute(provider, "Version", m_version);
    if (!m_company.empty()) XmlSetAttribute(provider, "Company", m_company);
    if (!m_extendData.empty()) XmlAppendTextElement(provider, kOfdPrefix, "ExtendData", m_extendData);
    if (!m_signatureMethod.empty()) XmlAppendTextElement(info, kOfdPrefix, "SignatureMethod", m_signatureMethod);
    if (!m_signatureDateTime.empty())
        XmlAppendTextElement(info, kOfdPrefix, "SignatureDateTime", m_signatureDateTime);
    AppendOwned(info, m_parameters.WriteNode());

    XmlNodePtr references = XmlAppendTextElement(info, kOfdPrefix, "References");
    if (!references) return nullptr;
    if (!m_checkMethod.empty()) XmlSetAttribute(references, "CheckMethod", m_checkMethod);
    for (const auto& ref : m_refs) AppendOwned(references, ref->WriteNode(context, {}));

    for (const auto& stamp : m_stamps) {
        if (onlyPageId != 0 && stamp->GetPageRef() != onlyPageId) continue;
        AppendOwned(info, stamp->WriteNode(context, {}));
    }
    // The element is written only if the seal can be opened now, so the file does not name a seal
    // that is not there.
    if (m_type != L"Sign" && GetSealFile()) {
        XmlNodePtr seal = XmlAppendTextElement(info, kOfdPrefix, "Seal");
        XmlAppendTextElement(seal, kOfdPrefix, "BaseLoc", m_sealLoc);
    }
    // The location is written even while no value exists yet: the value is computed over this very
    // file, so nothing can be added to it afterwards.
    if (!XmlAppendTextElement(root, kOfdPrefix, "SignedValue", m_signedValueLoc)) return nullptr;
    return document.release();
}

XmlDocHandle* CSign::ToXmlDocument() { return BuildXml(nullptr, 0); }

std::string CSign::ToXmlString() {
    XmlDocumentPtr document(ToXmlDocument());
    std::string text;
    if (!document || !XmlSaveToString(document.get(), text)) return {};
    return text;
}

bool CSign::WritePart(CSaveContext* context) {
    if (!context) return true;
    std::shared_ptr<CDocument> document = FindDocument(GetDocumentKey());
    if (!document) return true;
    const bool encrypt = context->IsEncrypting();
    const bool keepsUnchanged = context->KeepsUnchangedParts();

    enum class Mode { kRebuild, kCopy, kKeep, kNothing };
    // The order of the tests matters: a changed signature is rebuilt even when unchanged parts are
    // to be kept, and copying comes before keeping because a signature being built or an
    // encipherment must see the bytes. If no case applies, the stored entries need no action.
    Mode mode = Mode::kNothing;
    if (m_dirty)
        mode = Mode::kRebuild;
    else if (context->MustCopyUnchangedParts())
        mode = Mode::kCopy;
    else if (keepsUnchanged)
        mode = Mode::kKeep;
    if (mode == Mode::kNothing) return true;

    if (mode == Mode::kKeep) {
        context->KeepPart(m_resolvedFile, true);
        if (m_type != L"Sign" && !m_resolvedSeal.empty()) context->KeepPart(m_resolvedSeal, true);
        if (!m_resolvedSignedValue.empty()) context->KeepPart(m_resolvedSignedValue, true);
        return true;
    }

    // A file handed on unchanged stays in place; it is kept as well when
    // only kept entries survive the save.
    auto handOn = [&](const CStreamRef& stream, const std::wstring& path, bool fresh) {
        if (!stream || path.empty()) return;
        if (!fresh && keepsUnchanged && !encrypt) context->KeepPart(path, true);
        // For an unchanged file writeEntry is off while reference stays on, so a signature being
        // built can cover the file without its entry being replaced by this call.
        context->WritePartShared(stream, path, WriteFlags{fresh, true, encrypt});
    };

    if (mode == Mode::kRebuild) {
        XmlDocumentPtr built(BuildXml(nullptr, 0));
        CStreamRef stream = CreateNamedMemoryStreamShared(m_resolvedFile);
        if (built && stream && XmlSaveToStream(built.get(), stream.Get()))
            handOn(stream, m_resolvedFile, true);
    } else {
        handOn(CStreamRef::Adopt(document->OpenPartEntry(m_resolvedFile)), m_resolvedFile, false);
    }
    if (m_type != L"Sign") handOn(GetSealFile(), m_resolvedSeal, (m_sealFlags & 2) != 0);
    if (!m_signedValue.empty()) {
        CStreamRef value = CreateMemoryStreamCopy(m_signedValue.data(), m_signedValue.size());
        // The value is new unless bit 1 stands alone: flags 0, 2 and 3 write an entry, flags 1
        // leave the stored one in place.
        const bool fresh = (m_signedValueFlags & 2) || !(m_signedValueFlags & 1);
        handOn(value, m_resolvedSignedValue, fresh);
    }
    return true;
}

bool CSign::WriteNewSignature(CSaveContext* context) {
    if (m_loaded || m_signed) return true;
    if (!context) return false;
    // Set before anything is written: MarkSigned accepts a new signature of a list only with this
    // flag, and LoadSealPicture uses it to avoid sharing by file name.
    m_builtInSave = true;
    const bool encrypt = context->IsEncrypting();

    // The seal file is recorded like any other part, and last.
    if (m_type != L"Sign") {
        if (CStreamRef seal = GetSealFile()) {
            if (!context->WritePartShared(seal, m_resolvedSeal, WriteFlags{true, true, encrypt}))
                return false;
        }
    }
    // Tested after the seal, whose digest is the last that can fail; nothing of the signature file
    // has been built at this point.
    if (m_digestFailed) return false;

    // The signature's own files are not References of itself.
    const WriteFlags ownFile{true, false, encrypt};
    XmlDocumentPtr built(BuildXml(nullptr, 0));
    CStreamRef stream = CreateNamedMemoryStreamShared(m_resolvedFile);
    if (!built || !stream || !XmlSaveToStream(built.get(), stream.Get())) return false;
    m_builtFile = stream;
    GetDocumentRegistry()->AddPartStream(GetDocumentKey(), m_resolvedFile, stream);

    std::vector<uint8_t> value;
    // Signing works on the serialized stream, and the same stream is written as the entry below.
    // Building the XML again in between could change bytes and invalidate the value.
    if (m_signProxy && m_signProxy->SignSignatureFile(this, stream.Get(), value) &&
        !value.empty()) {
        m_signedValue = std::move(value);
        m_signedValueFlags |= 2;
        m_signedValuePending = false;
        LoadStampImages();
        if (!context->WritePartFromBuffer(m_signedValue.data(), m_signedValue.size(),
                                          m_resolvedSignedValue, ownFile))
            return false;
    } else {
        // Without a proxy, or when it yields no value, the signature file is still written and the
        // save can go on; SetSignedValue followed by WritePendingSignedValue supplies the rest.
        m_signedValuePending = true;
    }
    if (!context->WritePartShared(stream, m_resolvedFile, ownFile)) return false;
    m_parsed = std::move(built);
    return true;
}

// Does nothing when no value is outstanding and fails while none has been set. It adds an entry to
// the package, so it has to run before the context's Finish. The pending flag is cleared only
// after a successful write, so a failed call still counts as outstanding.
bool CSign::WritePendingSignedValue(CSaveContext* context) {
    if (m_loaded || m_signed || !m_signedValuePending) return true;
    if (!context || m_signedValue.empty()) return false;
    LoadStampImages();
    if (!context->WritePartFromBuffer(m_signedValue.data(), m_signedValue.size(),
                                      m_resolvedSignedValue,
                                      WriteFlags{true, false, context->IsEncrypting()}))
        return false;
    m_signedValuePending = false;
    return true;
}

}  // namespace XK
