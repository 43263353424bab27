#include "ofd/package/CSaveContext.h"

#include <utility>

#include "ofd/document/CIDMap.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/DateText.h"
#include "ofd/package/CSign.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/package/ZipArchive.h"

namespace XK {

namespace {

constexpr const char* kOfdUri = "http://www.ofdspec.org/2016";

// Entries of formats that are compressed already (JPEG, PNG, GIF, JPEG
// 2000) are stored: deflating them again gains nothing and costs as long as
// the rest of a picture's conversion.
bool IsCompressedMedia(const std::wstring& path) {
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || path.find(L'/', dot) != std::wstring::npos) return false;
    std::wstring suffix = path.substr(dot + 1);
    for (wchar_t& c : suffix)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return suffix == L"jpg" || suffix == L"jpeg" || suffix == L"png" || suffix == L"gif" || suffix == L"jp2" ||
           suffix == L"jpx";
}

// The plain document that readers without the key show in place of the
// enciphered content.
constexpr const char kCoverDocumentXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ofd:Document xmlns:ofd=\"http://www.ofdspec.org/2016\">\n"
    "\t<ofd:CommonData>\n"
    "\t\t<ofd:MaxUnitID>5</ofd:MaxUnitID>\n"
    "\t\t<ofd:PageArea>\n"
    "\t\t\t<ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>\n"
    "\t\t</ofd:PageArea>\n"
    "\t\t<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>\n"
    "\t</ofd:CommonData>\n"
    "\t<ofd:Pages>\n"
    "\t\t<ofd:Page ID=\"2\" BaseLoc=\"Pages/Page_0/Content.xml\"/>\n"
    "\t</ofd:Pages>\n"
    "</ofd:Document>\n";

constexpr const char kCoverPublicResXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" BaseLoc=\"Res\">\n"
    "\t<ofd:ColorSpaces>\n"
    "\t\t<ofd:ColorSpace ID=\"1\" Type=\"RGB\" BitsPerComponent=\"8\"/>\n"
    "\t</ofd:ColorSpaces>\n"
    "\t<ofd:Fonts>\n"
    "\t\t<ofd:Font ID=\"4\" FontName=\"宋体\" FamilyName=\"SimSun\"/>\n"
    "\t</ofd:Fonts>\n"
    "</ofd:Res>\n";

constexpr const char kCoverPageXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">\n"
    "\t<ofd:Area>\n"
    "\t\t<ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>\n"
    "\t</ofd:Area>\n"
    "\t<ofd:Content>\n"
    "\t\t<ofd:Layer ID=\"3\" Type=\"Body\">\n"
    "\t\t\t<ofd:TextObject ID=\"5\" CTM=\"8.46667 -0 0 8.46667 0 0\" "
    "Boundary=\"31.75 26.45833 68.73333 9.46667\" Font=\"4\" Size=\"1\" Fill=\"true\">\n"
    "\t\t\t\t<ofd:FillColor ColorSpace=\"1\" Value=\"0 0 0\"/>\n"
    "\t\t\t\t<ofd:StrokeColor ColorSpace=\"1\" Value=\"0 0 0\"/>\n"
    "\t\t\t\t<ofd:TextCode X=\"0\" Y=\"0.875\" DeltaX=\"g 7 1\" DeltaY=\"g 7 0\">"
    "这是一个加密文件</ofd:TextCode>\n"
    "\t\t\t</ofd:TextObject>\n"
    "\t\t</ofd:Layer>\n"
    "\t</ofd:Content>\n"
    "</ofd:Page>\n";

constexpr WriteFlags kCoverFlags{true, false, false};

std::wstring StripOneSlash(const std::wstring& path) {
    return (!path.empty() && path[0] == L'/') ? path.substr(1) : path;
}

}  // namespace

std::wstring EncryptedPartName(const std::wstring& path) {
    // Only the file name carries an extension; a '.' in a folder name does
    // not split the path.
    const size_t separator = path.find_last_of(L"/\\");
    const size_t nameStart = separator == std::wstring::npos ? 0 : separator + 1;
    const std::wstring folder = path.substr(0, nameStart);
    std::wstring name = path.substr(nameStart);
    std::wstring extension;
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) {
        extension = name.substr(dot + 1);
        name.erase(dot + 1);  // the stem keeps its '.'
    }
    name = ToLowerW(name);
    if (extension == L"xml" || extension == L"XML") {
        extension = L"dat";
    } else if (extension != L"dat") {
        extension += L".dat";
    }
    return folder + name + extension;
}

CSaveContext::~CSaveContext() {
    DiscardZip();
    ZipCloseArchive(m_packageIndex);
}

CSaveContext* CSaveContext::Create() { return new CSaveContext(); }

CSaveContext* CSaveContext::CreateForUpdate(IFileStream* package) {
    auto* context = new CSaveContext();
    if (package) {
        context->m_zip = ZipOpenForUpdate(package);
        if (context->m_zip) context->m_package = CStreamRef::Share(package);
    }
    return context;
}

CSaveContext* CSaveContext::CreateForOutput(IFileStream* output) {
    auto* context = new CSaveContext();
    context->m_zip = output ? ZipCreateArchive(output) : nullptr;
    return context;
}

CSaveContext* CSaveContext::CreateWithIDMap(std::unique_ptr<CIDMap> idMap) {
    auto* context = new CSaveContext();
    context->m_idMap = std::move(idMap);
    return context;
}

bool CSaveContext::SetOutput(IFileStream* output) { return ZipSetOutput(m_zip, output); }

bool CSaveContext::SetKeepMarkedOnly(bool on) { return ZipSetKeepMarkedOnly(m_zip, on); }

bool CSaveContext::IsEncrypting() const {
    return m_encrypterMgr && m_encrypterMgr->GetDefaultEncrypter();
}

bool CSaveContext::MustCopyUnchangedParts() const {
    // Under an encrypter every part must pass through the context, or the
    // parts nobody rewrites (fonts, images, attachments) would stay plain
    // and unlisted, and the decrypting reader could not open them.
    return m_sign || m_idMap || IsEncrypting();
}

bool CSaveContext::MustRegenerateParts() const { return m_idMap || IsEncrypting(); }

int CSaveContext::AnnotationsUnprotected() const {
    if (!m_sign) return -1;
    return m_sign->HasParameter(L"Protect_Annot", L"None") ? 1 : 0;
}

int64_t CSaveContext::MapResourceID(uint32_t id) {
    return m_idMap ? m_idMap->MapResourceID(id) : -1;
}
int64_t CSaveContext::MapDrawParamID(uint32_t id) {
    return m_idMap ? m_idMap->MapDrawParamID(id) : -1;
}
int64_t CSaveContext::MapCompositeUnitID(uint32_t id) {
    return m_idMap ? m_idMap->MapCompositeUnitID(id) : -1;
}
int64_t CSaveContext::MapTemplatePageID(uint32_t id) {
    return m_idMap ? m_idMap->MapTemplatePageID(id) : -1;
}
int64_t CSaveContext::MapAttachmentID(uint32_t id) {
    return m_idMap ? m_idMap->MapAttachmentID(id) : -1;
}
int64_t CSaveContext::MapStampID(uint32_t id) { return m_idMap ? m_idMap->MapStampID(id) : -1; }
int64_t CSaveContext::NewObjectID() { return m_idMap ? m_idMap->NewObjectID() : -1; }

bool CSaveContext::WritePart(IFileStream* stream, const std::wstring& path, WriteFlags flags) {
    return WritePartShared(CStreamRef::Adopt(stream), path, flags);
}

bool CSaveContext::WritePartShared(const CStreamRef& stream, const std::wstring& path,
                                   WriteFlags flags) {
    if (!stream) return false;
    const std::wstring entry = StripOneSlash(path);
    if (entry.empty()) return false;
    if (flags.encrypt) {
        // Without an encrypter nothing is written plain in its place.
        if (IsEncrypting() && !EncryptAndWritePart(stream.Get(), entry)) {
            NoteFailedPart(entry);
            return false;
        }
    } else if (flags.writeEntry && m_zip) {
        if (!AddEntry(stream.Get(), entry)) {
            NoteFailedPart(entry);
            return false;
        }
    }
    if (m_sign && flags.reference) m_sign->AddReference(stream, path);
    return true;
}

bool CSaveContext::WritePartFromBuffer(const void* bytes, size_t length, const std::wstring& path,
                                       WriteFlags flags) {
    if (!bytes || length == 0) return false;
    // A copy: the signature may keep the stream after the caller's buffer is
    // gone.
    CStreamRef stream = CreateMemoryStreamCopy(bytes, length);
    if (!stream) return false;
    return WritePartShared(stream, path, flags);
}

bool CSaveContext::KeepPart(const std::wstring& path, bool keep) {
    if (!keep || !m_zip) return true;
    const std::wstring entry = StripOneSlash(path);
    ZipKeepEntry(m_zip, entry);
    // An enciphered package stores the part under its listed name.
    if (IsEncrypting()) {
        const std::wstring stored = m_encrypterMgr->GetDefaultEncrypter()->FindEntry(entry);
        if (!stored.empty()) ZipKeepEntry(m_zip, stored);
    }
    return true;
}

bool CSaveContext::DeletePart(const std::wstring& path) {
    if (m_zip) ZipDeleteEntry(m_zip, StripOneSlash(path));
    m_deletedParts.insert(StripOneSlash(path));
    return true;
}

bool CSaveContext::DeletePartMapped(const std::wstring& path) {
    if (!m_zip || path.empty()) return false;
    std::wstring name = path;
    if (IsEncrypting()) {
        const std::wstring stored = m_encrypterMgr->GetDefaultEncrypter()->FindEntry(path);
        if (!stored.empty()) name = stored;
    }
    m_deletedParts.insert(path);
    m_deletedParts.insert(name);
    return ZipDeleteEntry(m_zip, name);
}

bool CSaveContext::Finish() {
    bool result = false;
    if (m_zip) {
        if (m_failed) {
            DiscardZip();
        } else {
            std::string failedEntry;
            result = ZipCommit(std::exchange(m_zip, nullptr), &failedEntry);
            if (!result && m_failedPart.empty()) m_failedPart = failedEntry;
        }
    }
    if (m_sign && result) m_sign->MarkSigned(true);
    m_zip = nullptr;
    m_idMap.reset();
    m_sign = nullptr;
    m_stage = 1;
    ZipCloseArchive(std::exchange(m_packageIndex, nullptr));
    return result;
}

void CSaveContext::NoteFailedPart(const std::wstring& entry) {
    m_failed = true;
    if (m_failedPart.empty()) m_failedPart = WideToUtf8(entry);
}

void CSaveContext::DiscardZip() { ZipDiscardWriter(std::exchange(m_zip, nullptr)); }

bool CSaveContext::AddEntry(IFileStream* stream, const std::wstring& path) {
    if (!ZipAddEntry(m_zip, stream, path, IsCompressedMedia(path) ? kZipMethodStore : kZipMethodDefault))
        return false;
    m_writtenEntries[path] = path;
    return true;
}

bool CSaveContext::PackageHasEntry(const std::wstring& name) {
    if (!m_package) return false;
    if (!m_packageIndex) m_packageIndex = ZipOpenArchive(m_package.Get());
    return ZipFindEntry(m_packageIndex, name) != nullptr;
}

std::wstring CSaveContext::EncryptedEntryName(const std::wstring& plainPath) {
    CEncrypter* encrypter = m_encrypterMgr ? m_encrypterMgr->GetDefaultEncrypter() : nullptr;
    const std::wstring listed = encrypter ? encrypter->FindEntry(plainPath) : std::wstring();

    auto taken = [&](const std::wstring& name) {
        const auto written = m_writtenEntries.find(name);
        if (written != m_writtenEntries.end()) return written->second != plainPath;
        // The package's entry under this name is the part's own: its plain
        // entry (a name that stays as it is) or its earlier enciphered one.
        if (name == plainPath || name == listed) return false;
        return PackageHasEntry(name);
    };

    if (!listed.empty() && !taken(listed)) return listed;
    const std::wstring base = EncryptedPartName(plainPath);
    if (!taken(base)) return base;
    const std::wstring stem = base.substr(0, base.size() - 4);  // without ".dat"
    for (int n = 1;; ++n) {
        std::wstring candidate = stem + L"_" + std::to_wstring(n) + L".dat";
        if (!taken(candidate)) return candidate;
    }
}

bool CSaveContext::EncryptAndWritePart(IFileStream* stream, const std::wstring& path) {
    CEncrypter* encrypter = m_encrypterMgr ? m_encrypterMgr->GetDefaultEncrypter() : nullptr;
    if (!encrypter || !stream) return false;
    if (!m_zip) return true;

    if (encrypter->IsActivated()) {
        // Decrypt mode: the part goes back under its plain name.
        std::wstring stored = encrypter->FindEntry(path);
        if (stored.empty()) stored = EncryptedPartName(path);
        if (stored != path) ZipDeleteEntry(m_zip, stored);
        return AddEntry(stream, path);
    }

    // A part that cannot be enciphered keeps its entry, so nothing is lost;
    // the save reports the failure.
    CStreamRef enciphered = CStreamRef::Adopt(encrypter->EncryptEntry(stream));
    if (!enciphered) return false;
    const std::wstring stored = EncryptedEntryName(path);
    // The part was deflated before it was enciphered; ciphertext does not
    // compress again.
    if (!ZipAddEntry(m_zip, enciphered.Get(), stored, kZipMethodStore)) return false;
    m_writtenEntries[stored] = path;
    // The package's plain entry goes; one written in this save stays (the
    // zip refuses to delete it), which keeps the cover document.
    if (stored != path) ZipDeleteEntry(m_zip, path);
    encrypter->AddEntry(path, stored, std::string());
    return true;
}

void CSaveContext::WriteCoverDocument(const std::wstring& pagePath) {
    CEncrypter* encrypter = m_encrypterMgr ? m_encrypterMgr->GetDefaultEncrypter() : nullptr;
    if (!encrypter || encrypter->IsActivated() || !m_coverPending || pagePath.empty()) return;
    WritePartFromBuffer(kCoverDocumentXml, sizeof kCoverDocumentXml - 1, L"Doc_0/Document.xml",
                        kCoverFlags);
    WritePartFromBuffer(kCoverPublicResXml, sizeof kCoverPublicResXml - 1, L"Doc_0/PublicRes.xml",
                        kCoverFlags);
    WritePartFromBuffer(kCoverPageXml, sizeof kCoverPageXml - 1,
                        L"Doc_0/Pages/Page_0/Content.xml", kCoverFlags);
    m_coverPending = false;
}

bool CSaveContext::WriteCoverEntryFile() {
    if (!IsEncrypting()) return false;
    XmlDocumentPtr document(XmlNewDocument("ofd", "OFD"));
    if (!document || !XmlAddNamespace(document.get(), "ofd", kOfdUri)) return false;
    XmlNodePtr root = XmlGetRootElement(document.get());
    XmlSetAttribute(root, "DocType", L"OFD");
    XmlSetAttribute(root, "Version", L"1.1");
    XmlNodePtr body = XmlAppendTextElement(root, "ofd", "DocBody", {});
    XmlNodePtr info = XmlAppendTextElement(body, "ofd", "DocInfo", {});
    if (!info) return false;
    XmlAppendTextElement(info, "ofd", "DocID", NewGuidStringW());
    XmlAppendTextElement(info, "ofd", "CreationDate", FormatLocalTime("%Y%m%d %H:%M"));
    XmlAppendTextElement(info, "ofd", "Creator", L"Quenlark");
    XmlAppendTextElement(body, "ofd", "DocRoot", L"Doc_0/Document.xml");

    CStreamRef stream = CreateNamedMemoryStreamShared(L"OFD.xml");
    if (!stream || !XmlSaveToStream(document.get(), stream.Get())) return false;
    return WritePartShared(stream, L"OFD.xml", kCoverFlags);
}

}  // namespace XK
