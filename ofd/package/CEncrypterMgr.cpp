#include "ofd/package/CEncrypterMgr.h"

#include <set>
#include <utility>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

namespace {

constexpr const char* kOfdUri = "http://www.ofdspec.org/2016";
constexpr const wchar_t* kEncryptionsName = L"Encryptions.xml";
constexpr const wchar_t* kEntriesMapName = L"entriesmap.dat";
// The parts of the plain cover document that a protected package carries.
constexpr const wchar_t* kCoverParts[] = {L"Doc_0/Document.xml", L"Doc_0/PublicRes.xml",
                                          L"Doc_0/Pages/Page_0/Content.xml"};

constexpr WriteFlags kPlainFlags{true, false, false};
// A part taken from the package and handed to the context to be enciphered,
// or written plain again in decrypt mode.
constexpr WriteFlags kCarriedFlags{false, false, true};

// Every name this save wrote an entry under, and every part path it wrote.
std::set<std::wstring> WrittenNames(const CSaveContext* context) {
    std::set<std::wstring> names;
    for (const auto& [entry, part] : context->GetWrittenEntries()) {
        names.insert(entry);
        names.insert(part);
    }
    return names;
}

// A stored entry of the package, deciphered: through the archive when the
// encrypter is its filter, else here.
CStreamRef OpenDeciphered(CPackageArchive* archive, CEncrypter* encrypter,
                          const std::wstring& name) {
    if (archive->GetFilter() == encrypter) return CStreamRef::Adopt(archive->OpenEntry(name));
    if (archive->GetFilter()) return {};
    IFileStream* raw = archive->OpenEntry(name);
    return CStreamRef::Adopt(raw ? encrypter->DecryptEntry(raw) : nullptr);
}

}  // namespace

CEncrypterMgr::CEncrypterMgr() = default;

CEncrypterMgr::~CEncrypterMgr() = default;

bool CEncrypterMgr::Read(IFileStream* stream) {
    if (!stream) return false;
    std::string text;
    if (!ReadWholeStream(stream, text) || text.empty()) return false;
    XmlDocumentPtr document(XmlParseMemory(text.data(), text.size()));
    if (!document) return false;
    // An encrypter in place already deciphers the package's entries; a
    // second read does not replace it.
    if (!m_default) {
        XmlNodePtr info = XmlFindFirstChild(XmlGetRootElement(document.get()), "EncryptInfo");
        if (info) {
            auto encrypter = std::make_unique<CEncrypter>();
            encrypter->SetOwner(this);
            encrypter->ReadEncryptInfo(info);
            m_default = std::move(encrypter);
            m_describesDefault = true;
        }
    }
    m_document = std::move(document);
    m_source = std::move(text);
    return true;
}

CEncrypter* CEncrypterMgr::NewDefaultEncrypter() {
    if (m_default) return nullptr;
    m_default = std::make_unique<CEncrypter>();
    m_default->SetOwner(this);
    m_describesDefault = true;
    return m_default.get();
}

void CEncrypterMgr::SetDefaultEncrypter(std::unique_ptr<CEncrypter> encrypter) {
    m_default = std::move(encrypter);
    if (m_default) m_default->SetOwner(this);
    m_describesDefault = false;
}

void CEncrypterMgr::ClearDefaultEncrypter() {
    m_default.reset();
    m_describesDefault = false;
}

XmlDocHandle* CEncrypterMgr::BuildEncryptList(CSaveContext* context) {
    XmlDocumentPtr document(XmlNewDocument("ofd", "EncryptList"));
    if (!document || !XmlAddNamespace(document.get(), "ofd", kOfdUri)) return nullptr;
    if (m_default) {
        XmlNodePtr info = m_default->WriteEncryptInfo(context);
        if (!info) return nullptr;
        if (!XmlAppendChild(XmlGetRootElement(document.get()), info)) {
            XmlFreeNode(info);
            return nullptr;
        }
    }
    return document.release();
}

bool CEncrypterMgr::WritePart(CSaveContext* context) {
    if (!context) return false;
    if (m_default && !m_describesDefault) {
        // A cipher of the caller's own: its description is the one read.
        if (!m_source.empty() && !context->WritePartFromBuffer(m_source.data(), m_source.size(),
                                                               kEncryptionsName, kPlainFlags))
            return false;
        context->KeepPart(kEntriesMapName, true);
        return true;
    }
    if (!EncipherUnwrittenEntries(context)) return false;
    XmlDocumentPtr document(BuildEncryptList(context));
    if (!document) return false;
    CStreamRef stream = CreateNamedMemoryStreamShared(kEncryptionsName);
    if (!stream || !XmlSaveToStream(document.get(), stream.Get())) return false;
    return context->WritePartShared(stream, kEncryptionsName, kPlainFlags);
}

bool CEncrypterMgr::EncipherUnwrittenEntries(CSaveContext* context) {
    CPackageArchive* archive = m_parser ? m_parser->GetArchive() : nullptr;
    // A protected package keeps its own entries listed, and a save of
    // selected documents keeps only what its writers keep.
    if (!m_default || !archive || archive->GetFilter() || context->KeepsUnchangedParts())
        return true;
    const std::set<std::wstring> written = WrittenNames(context);
    std::vector<std::wstring> names;
    const uint64_t count = archive->GetEntryCount();
    for (uint64_t i = 0; i < count; ++i) {
        std::string utf8;
        if (!archive->GetEntryName(archive->GetEntryByIndex(i), utf8)) return false;
        std::wstring name = Utf8ToWide(utf8);
        // Folder entries hold nothing to protect.
        if (name.empty() || name.back() == L'/' || written.count(name)) continue;
        if (context->WasDeleted(name)) continue;
        if (name == kEncryptionsName || name == kEntriesMapName) continue;
        names.push_back(std::move(name));
    }
    // A part no writer wrote (a file the model does not know) would stay
    // plain and unlisted, and a reader with the key could not open it.
    for (const std::wstring& name : names) {
        CStreamRef stream = CStreamRef::Adopt(archive->OpenEntry(name));
        if (!stream || !context->WritePartShared(stream, name, kCarriedFlags)) return false;
    }
    return true;
}

bool CEncrypterMgr::WritePlainParts(CSaveContext* context) {
    if (!context) return false;
    CEncrypter* encrypter = m_default.get();
    if (!encrypter || !encrypter->IsActivated()) return true;
    CPackageArchive* archive = m_parser ? m_parser->GetArchive() : nullptr;
    if (!archive) return false;
    const std::set<std::wstring> written = WrittenNames(context);
    // A copy: writing a part plain asks the encrypter for its entry.
    const EncryptedEntryMap entries = encrypter->GetEntries();
    for (const auto& [path, record] : entries) {
        if (written.count(path) || record.encryptedPath.empty()) continue;
        if (context->WasDeleted(path) || context->WasDeleted(record.encryptedPath)) continue;
        if (path == kEncryptionsName || path == kEntriesMapName) continue;
        // Listed but never stored: nothing to carry.
        if (!archive->HasEntry(record.encryptedPath)) continue;
        CStreamRef stream = OpenDeciphered(archive, encrypter, record.encryptedPath);
        if (!stream || !context->WritePartShared(stream, path, kCarriedFlags)) return false;
    }
    // The cover document stood beside the enciphered parts; where the real
    // document has no part of that name, the plain copy would remain.
    for (const wchar_t* cover : kCoverParts) {
        if (!written.count(cover) && encrypter->FindEntry(cover).empty())
            context->DeletePart(cover);
    }
    return true;
}

}  // namespace XK
