#include "ofd/package/CReadCreator.h"

#include <sys/stat.h>

#include <new>

#include "ofd/document/CDocument.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/CSign.h"
#include "ofd/package/EntryFile_p.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

namespace {

constexpr const wchar_t* kOfdEntryName = L"OFD.xml";
constexpr const wchar_t* kFfdEntryName = L"FFD.xml";
constexpr const wchar_t* kEncryptionsName = L"Encryptions.xml";
constexpr const wchar_t* kEntriesMapName = L"entriesmap.dat";

bool StatStreamFile(IFileStream* stream, struct stat& info) {
    auto* file = dynamic_cast<CFileStream*>(stream);
    if (!file) return false;
    const std::string path = WideToUtf8(file->GetName());
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The output would overwrite the package while libzip still reads it: the
// same stream, the same store, or a file stream over the same file (device
// and inode; a named memory stream whose name is a file's path may be taken
// for it, which only refuses a save).
bool IsSameFile(IFileStream* package, IFileStream* output) {
    if (package == output) return true;
    void* inner = package->GetInnerStream();
    if (inner && inner == output->GetInnerStream()) return true;
    struct stat a {};
    struct stat b {};
    if (!StatStreamFile(package, a) || !StatStreamFile(output, b)) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

CEncrypter* DefaultEncrypter(CParser* parser) {
    CEncrypterMgr* manager = parser->GetEncrypterMgr();
    return manager ? manager->GetDefaultEncrypter() : nullptr;
}

// The DocBody of the old entry file that the document at index was read
// from. Documents made by NewDocument have none and do not count.
XmlNodePtr OldDocBody(CParser* parser, int index) {
    XmlNodePtr root = XmlGetRootElement(parser->GetEntryFile());
    if (!root) return nullptr;
    if (CDocument* loaded = parser->FindLoadedDocument(index)) return loaded->GetSourceDocBody();
    int ordinal = 0;
    for (int i = 0; i < index; ++i) {
        CDocument* other = parser->FindLoadedDocument(i);
        if (!other || other->GetSourceDocBody()) ++ordinal;
    }
    return XmlFindChild(root, "DocBody", ordinal);
}

}  // namespace

CReadCreator::CReadCreator(CParser* parser) : m_parser(parser) {}

CReadCreator::~CReadCreator() { Close(); }

CReadCreator* CreateReadCreator(CParser* parser) {
    if (!parser) return nullptr;
    return new (std::nothrow) CReadCreator(parser);
}

bool CReadCreator::LoadDocuments(bool every) {
    const int count = m_parser->GetDocumentCount();
    for (int i = 0; i < count; ++i) {
        if (!every && !m_options.selection.count(static_cast<uint32_t>(i))) continue;
        if (!m_options.IsSelected(static_cast<uint32_t>(i))) continue;
        if (!m_parser->GetDocument(DocRef{i, -1})) return false;
    }
    return true;
}

int CReadCreator::Start(IFileStream* output, const SaveOptions& options) {
    if (!m_parser || !output) return kCreatorFailed;
    CPackageArchive* archive = m_parser->GetArchive();
    IFileStream* package = archive ? archive->GetSourceStream() : nullptr;
    if (!package || IsSameFile(package, output)) return kCreatorFailed;

    // Only the manager's default encrypter can be named: the package's own
    // (to remove the protection, or to save it enciphered again) or one the
    // manager made for a new protection (NewDefaultEncrypter).
    CEncrypterMgr* manager = m_parser->GetEncrypterMgr();
    CEncrypter* encrypter = manager->GetDefaultEncrypter();
    if (options.encrypter && options.encrypter != encrypter) return kCreatorFailed;

    std::unique_ptr<CSaveContext> context(CSaveContext::CreateForUpdate(package));
    if (!context || !context->HasZipWriter() || !context->SetOutput(output)) return kCreatorFailed;
    context->SetEncrypterMgr(manager);
    m_options = options;
    // The entries map of the new package: one read through this encrypter
    // keeps its listed entries, a new protection starts empty.
    if (encrypter && !encrypter->IsActivated())
        encrypter->BeginSavedEntries(archive->GetFilter() == encrypter);

    // A document left unloaded is carried as it is stored. That is wrong
    // when the save writes parts plain again or enciphers them anew: the
    // document's parts would keep their old form and be unreadable through
    // the new state. Every document to be saved is loaded then.
    const bool rewritesEveryPart = options.encrypter || (encrypter && encrypter->IsActivated());
    if (rewritesEveryPart && !LoadDocuments(true)) return kCreatorFailed;

    if (!m_options.selection.empty()) {
        bool any = false;
        for (uint32_t index : m_options.selection)
            any = any || index < static_cast<uint32_t>(m_parser->GetDocumentCount());
        if (!any || !LoadDocuments(false)) return kCreatorFailed;
        context->SetKeepUnchanged(true);
        if (!context->SetKeepMarkedOnly(true)) return kCreatorFailed;
        m_keepMarkedOnly = true;
    }

    m_context = std::move(context);
    m_output = CStreamRef::Share(output);
    m_continueFailed = false;
    return kCreatorStarted;
}

bool CReadCreator::SetSignature(CSign* sign, IESealProxy* sealProxy) {
    if (!m_context) return false;
    m_sign = sign;
    m_sealProxy = sealProxy;
    m_context->SetSignature(sign);
    return true;
}

bool CReadCreator::DeletePart(const std::wstring& path) {
    return m_context && m_context->DeletePartMapped(path);
}

// A save of selected documents keeps only what the writers keep or write;
// files that no model writes yet (images, fonts, attachment and tag files,
// signatures) would be lost, so every other entry under the document's
// folder is kept too, except the parts the document deleted.
void CReadCreator::KeepDocumentFolder(CDocument* document) {
    CPackageArchive* archive = m_parser->GetArchive();
    const std::wstring folder = document->GetDocDir();
    if (!archive || folder.empty()) return;
    const std::string prefix = WideToUtf8(folder) + "/";
    const std::set<std::string> deleted = document->GetPartsToDelete();
    const uint64_t count = archive->GetEntryCount();
    for (uint64_t i = 0; i < count; ++i) {
        std::string name;
        if (!archive->GetEntryName(archive->GetEntryByIndex(i), name)) continue;
        if (name.compare(0, prefix.size(), prefix) != 0 || deleted.count(name)) continue;
        m_context->KeepPart(Utf8ToWide(name), true);
    }
}

int CReadCreator::Continue() {
    if (!m_context || m_continueFailed) return kCreatorFailed;
    auto fail = [this] {
        m_continueFailed = true;
        return kCreatorFailed;
    };
    const bool ffd = m_entryFileMode == 1;
    const std::wstring entryName = ffd ? kFfdEntryName : kOfdEntryName;
    CEncrypter* encrypter = DefaultEncrypter(m_parser);
    const bool decrypting = encrypter && encrypter->IsActivated();

    // The entry file is built anew when a DocBody changed, when only some
    // documents are saved, and in FFD mode (the package holds no "FFD.xml"
    // to carry over).
    XmlDocumentPtr entryFile;
    if (m_parser->IsModified() || m_keepMarkedOnly || m_parser->GetEntryChangeMask() != 0 || ffd) {
        entryFile.reset(NewEntryFile(ffd ? std::wstring(L"FFD") : m_parser->GetDocType()));
        if (!entryFile) return fail();
    }
    XmlNodePtr root = XmlGetRootElement(entryFile.get());

    const int count = m_parser->GetDocumentCount();
    for (int i = 0; i < count; ++i) {
        if (!m_options.IsSelected(static_cast<uint32_t>(i))) continue;
        CDocument* document = m_parser->FindLoadedDocument(i);
        if (!document) {
            // Writing the package plain needs every document's parts.
            if (decrypting) return fail();
            if (entryFile) {
                XmlNodePtr old = OldDocBody(m_parser, i);
                if (!old || !AppendCopyOf(root, old)) return fail();
            }
            continue;
        }
        if (document->GetFontEmbedMode() != 2) document->EmbedFonts();
        DeleteMarkedParts(document, m_context.get());
        if (entryFile) {
            if (!AppendDocBody(root, document, m_context.get())) return fail();
        } else {
            // OFD.xml is carried: only a split information folder and the
            // version files write.
            document->WriteDocInfo(m_context.get(), nullptr);
            document->WriteVersions(m_context.get(), nullptr);
        }
        document->WritePart(m_context.get());
        if (m_keepMarkedOnly) KeepDocumentFolder(document);
    }

    if (entryFile) {
        if (!WriteEntryFile(m_context.get(), entryFile.get(), entryName)) return fail();
    } else {
        // Carried over: the stored entry, deciphered through the archive's
        // filter, under its enciphered name when the package lists one.
        CPackageArchive* archive = m_parser->GetArchive();
        std::wstring stored = encrypter ? encrypter->FindEntry(entryName) : std::wstring();
        if (stored.empty()) stored = entryName;
        IFileStream* entry = archive ? archive->OpenEntry(stored) : nullptr;
        WriteFlags flags;
        flags.encrypt = m_context->IsEncrypting();
        if (!entry) m_failedPart = WideToUtf8(entryName);
        if (!entry || !m_context->WritePart(entry, entryName, flags)) return fail();
    }

    // A signature being built writes its own parts last: its seal file is
    // the last Reference, and Signature.xml lists every part written before.
    if (m_sign && !m_sign->WriteNewSignature(m_context.get())) return fail();

    if (encrypter) {
        CEncrypterMgr* manager = m_parser->GetEncrypterMgr();
        if (decrypting) {
            // Parts that no writer wrote are still enciphered: they go plain
            // too before the descriptors are removed.
            if (!manager->WritePlainParts(m_context.get())) return fail();
            m_context->DeletePart(kEncryptionsName);
            m_context->DeletePart(kEntriesMapName);
        } else {
            // The plain cover entry file, then the description of the
            // protection with the entries map.
            m_context->WriteCoverEntryFile();
            if (!manager->WritePart(m_context.get())) return fail();
        }
    }
    return kCreatorDone;
}

int CReadCreator::Close() {
    int result = kCreatorDone;
    if (m_context) {
        if (m_continueFailed) {
            // The parts written so far would make a half package: the
            // writer is discarded and the output left as it was.
            if (m_failedPart.empty()) m_failedPart = m_context->GetFailedPart();
            m_context.reset();
            result = kCreatorFailed;
        } else {
            // A signature whose signed value never came is not committed:
            // the package would carry a signature that cannot verify.
            if (m_sign && !m_sign->WritePendingSignedValue(m_context.get()))
                result = kCreatorFailed;
            else if (!m_context->Finish())
                result = kCreatorFailed;
            if (result != kCreatorDone && m_failedPart.empty()) m_failedPart = m_context->GetFailedPart();
            m_context.reset();
        }
    }
    m_output.Reset();
    m_parser = nullptr;
    m_sign = nullptr;
    m_sealProxy = nullptr;
    return result;
}

}  // namespace XK
