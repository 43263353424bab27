/*
 * Opens an OFD package from a path or stream and hands out its documents by index. Opening builds
 * the archive, then either reads Encryptions.xml and installs a decrypting filter, or parses
 * OFD.xml straight away. Parsing turns each DocBody into a registry key; the document behind a key
 * is built when GetDocument first asks for it and is found through the registry afterwards. The
 * key list and the DocBody ordinal list run in parallel, so code that inserts or erases in one
 * must do the same in the other. Documents hold nodes of the entry file, so they must be dropped
 * before it is replaced.
 */
#include "ofd/package/CParser.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <new>
#include <utility>

#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/ZipArchive.h"

namespace XK {

namespace {

constexpr const char* kDocBody = "DocBody";
constexpr const char* kDocRoot = "DocRoot";
constexpr const wchar_t* kEntryFileName = L"OFD.xml";
constexpr const wchar_t* kEncryptionsName = L"Encryptions.xml";

// The result of the lookup is ignored, so an absent attribute and an empty one look the same to
// callers; GetDocType and GetVersion give their default for both.
std::wstring RootAttribute(XmlDocHandle* entryFile, const char* name) {
    std::wstring value;
    XmlGetAttribute(XmlGetRootElement(entryFile), name, value);
    return value;
}

// The version text as a number ("1.1"); 0 when there is none.
double VersionNumber(const std::wstring& version) { return ReadFloat(version); }

}  // namespace

std::wstring ParserErrorText(ParserError code) {
    switch (code) {
        case ParserError::kNone: return {};
        case ParserError::kNotAFile: return L"not a file that can be read";
        case ParserError::kNotAZip: return L"not a zip archive";
        case ParserError::kZipDamaged: return L"the zip archive is damaged";
        case ParserError::kNoEntryFile: return L"the package has no OFD.xml";
        case ParserError::kEntryFileMalformed: return L"OFD.xml is not a well-formed OFD entry file";
        case ParserError::kProtected: return L"the package is protected";
    }
    // Reached only by a value that no case names; with no default label, compilers can warn when a
    // new enumerator is left out of the switch.
    return L"the package cannot be read";
}

// DocumentRootPath(3) gives "Doc_3/Document.xml", the folder form whose numbers LoadEntryFileFrom
// scans for.
std::wstring DocumentRootPath(int docNumber) {
    return L"Doc_" + std::to_wstring(docNumber) + L"/Document.xml";
}

CParser::CParser(IESealProxy* sealProxy) : m_sealProxy(sealProxy) {}

CParser::~CParser() {
    // The documents hold nodes of the entry file and reach the archive, so
    // they go first.
    DropDocumentKeys();
    m_encrypterMgr.reset();
    m_entryFile.reset();
    m_archive.reset();
    m_package.Reset();
}

// Must run while m_entryFile is still the one the documents were read from. It empties both
// parallel lists, so a caller that installs new keys has to do so afterwards.
void CParser::DropDocumentKeys() {
    CDocumentRegistry* registry = GetDocumentRegistry();
    for (const std::string& key : m_keys) {
        registry->ClearBitmaps(key);
        registry->Unregister(key);
    }
    m_keys.clear();
    m_docBodyOrdinals.clear();
}

std::wstring CParser::GetNamespace() {
    if (!m_entryFile) return {};
    return Utf8ToWide(XmlGetRootNamespaceURI(m_entryFile.get(), "ofd"));
}

std::wstring CParser::GetDocType() {
    std::wstring value = m_entryFile ? RootAttribute(m_entryFile.get(), "DocType") : L"";
    return value.empty() ? L"OFD" : value;
}

std::wstring CParser::GetVersion() {
    std::wstring value = m_entryFile ? RootAttribute(m_entryFile.get(), "Version") : L"";
    return value.empty() ? L"1.1" : value;
}

// Counts closed documents too, since CloseDocument blanks a key without erasing it. Documents that
// are not loaded yet also count.
int CParser::GetDocumentCount() { return static_cast<int>(m_keys.size()); }

// Loads on first use. Null means an index out of range, a closed document, no entry file, or a
// load that failed.
CDocument* CParser::GetDocument(DocRef ref) {
    if (ref.index < 0 || static_cast<size_t>(ref.index) >= m_keys.size()) return nullptr;
    const std::string key = m_keys[static_cast<size_t>(ref.index)];
    // A closed document leaves an empty key; it is not handed out again.
    if (key.empty()) return nullptr;
    CDocumentRegistry* registry = GetDocumentRegistry();
    if (CDocument* loaded = registry->Find(key)) return loaded;
    if (!m_entryFile) return nullptr;

    // The ordinal, not the index, picks the DocBody: the two drift apart once documents are
    // inserted or removed.
    const int ordinal = m_docBodyOrdinals[static_cast<size_t>(ref.index)];
    XmlNodePtr docBody = XmlFindChild(XmlGetRootElement(m_entryFile.get()), kDocBody, ordinal);
    if (!docBody) return nullptr;

    auto* document = new CDocument();
    document->SetParser(this);
    document->SetDocumentKey(key);
    // Registered before reading, so that objects made while the document
    // reads itself already reach it through the registry.
    if (!registry->Register(key, document)) return nullptr;
    if (!document->LoadFromDocBody(docBody, ref)) {
        // The key stays in m_keys, so a later call with the same index tries the load again.
        registry->Unregister(key);
        return nullptr;
    }
    return document;
}

// The slot is blanked and not erased, so the indices of the other documents hold: closing b in [a,
// b, c] leaves [a, "", c], and c is still index 2. A document that no key of this parser leads to
// is left alone.
void CParser::CloseDocument(CDocument* document) {
    if (!document) return;
    CDocumentRegistry* registry = GetDocumentRegistry();
    for (std::string& key : m_keys) {
        if (key.empty() || registry->Find(key) != document) continue;
        registry->CloseDocument(key);
        key.clear();
        return;
    }
}

// Inserts before index; a negative index, or one at or past the end, appends. The first check
// keeps m_lastDocNumber + 1 from overflowing.
CDocument* CParser::NewDocument(int index) {
    if (m_lastDocNumber == INT32_MAX) return nullptr;
    CDocumentRegistry* registry = GetDocumentRegistry();
    std::string key = registry->NewDocumentKey();
    if (key.empty()) return nullptr;

    const int number = m_lastDocNumber + 1;
    auto* document = new CDocument();
    document->SetParser(this);
    document->SetDocumentKey(key);
    document->InitNew(number);
    if (!registry->Register(key, document)) return nullptr;
    // Taken over only once registration has succeeded, so a failed attempt does not use up a
    // number.
    m_lastDocNumber = number;

    if (index < 0 || static_cast<size_t>(index) >= m_keys.size()) {
        m_keys.push_back(key);
        m_docBodyOrdinals.push_back(-1);
    } else {
        m_keys.insert(m_keys.begin() + index, key);
        // -1 marks a document without a DocBody in the parsed entry file. Inserting at 1 into
        // ordinals [0, 1] gives [0, -1, 1], so the old second document, now index 2, still maps to
        // DocBody 1. GetDocument finds the new document in the registry before it would use the
        // -1.
        m_docBodyOrdinals.insert(m_docBodyOrdinals.begin() + index, -1);
    }
    m_entryChangeMask |= 4;
    return registry->Find(key);
}

// Moves the parser to the package a save has written. OFD.xml is not parsed again: the keys, the
// ordinals and the loaded documents stay as they are, and only the streams and the filter change.
void CParser::Reopen(IFileStream* stream) {
    if (!m_archive) return;
    m_archive->Rebind(stream);
    if (stream) m_package = CStreamRef::Share(stream);

    CDocumentRegistry* registry = GetDocumentRegistry();
    for (const std::string& key : m_keys) {
        CDocument* document = key.empty() ? nullptr : registry->Find(key);
        if (!document) continue;
        document->ClearSignatureStreams();
        // With any bit set in the change mask, the documents keep their modified mark.
        if (m_entryChangeMask == 0) document->SetDocBodyModified(false);
    }

    // Tests the member directly, because GetEncrypterMgr would create a manager for a plain
    // package.
    if (!m_encrypterMgr) return;
    CEncrypter* encrypter = m_encrypterMgr->GetDefaultEncrypter();
    if (!encrypter) return;
    if (encrypter->IsActivated()) {
        // The save removed the protection: the new package is plain.
        m_archive->SetFilter(nullptr);
        // Comes after the filter is unset, because the archive holds the encrypter by a plain,
        // unowned pointer.
        m_encrypterMgr->ClearDefaultEncrypter();
    } else {
        // The entries map the save wrote is the one of the new package.
        encrypter->CommitSavedEntries();
        m_archive->SetFilter(encrypter);
    }
}

// Creates the manager on first call. LoadEntryFile and LoadEntryFileDecrypted refuse to run until
// one exists.
CEncrypterMgr* CParser::GetEncrypterMgr() {
    if (!m_encrypterMgr) {
        m_encrypterMgr = std::make_unique<CEncrypterMgr>();
        m_encrypterMgr->SetParser(this);
    }
    return m_encrypterMgr.get();
}

bool CParser::LoadEntryFile() {
    if (!m_encrypterMgr || !m_archive) return false;
    // The plain entry file of a protected package (its cover document); the
    // result shows in the document count only.
    CStreamRef entry = CStreamRef::Adopt(m_archive->OpenEntry(kEntryFileName));
    if (entry) LoadEntryFileFrom(entry.Get());
    return false;
}

// Replaces the documents of the cover entry file with those of the protected one. The filter has
// to be set before the entry is opened, because OpenEntry deciphers only through the filter it
// finds at that moment. FindEntry turns the plain name into the stored one.
bool CParser::LoadEntryFileDecrypted() {
    if (!m_encrypterMgr || !m_archive) return false;
    CEncrypter* encrypter = m_encrypterMgr->GetDefaultEncrypter();
    if (!encrypter) return false;
    m_archive->SetFilter(encrypter);
    const std::wstring stored = encrypter->FindEntry(kEntryFileName);
    if (stored.empty()) return false;
    CStreamRef entry = CStreamRef::Adopt(m_archive->OpenEntry(stored));
    if (!entry) return false;
    return LoadEntryFileFrom(entry.Get());
}

void CParser::SyncSourceStream() {}

void CParser::SetSourceStream(IFileStream* stream) {
    if (!m_archive || !stream) return;
    // The archive refuses a stream of another size; m_package then stays on the old stream as
    // well, so both keep referring to the same one.
    if (m_archive->SetSourceStream(stream)) m_package = CStreamRef::Share(stream);
}

// Returns false so that callers can write "return Fail(...)". The detail follows the general text,
// as in "the package is protected: an envelope", and any earlier failure is overwritten.
bool CParser::Fail(ParserError code, const std::wstring& detail) {
    m_failure.code = code;
    m_failure.text = ParserErrorText(code);
    if (!detail.empty()) m_failure.text += L": " + detail;
    return false;
}

bool CParser::Open(IFileStream* stream) {
    m_failure = {};
    if (!stream) return Fail(ParserError::kNotAFile);
    CDiagnosticsScope scope(m_diagnostics, std::string());
    // Built aside and moved into m_archive only after it has opened, so a stream that is no
    // archive leaves the member untouched.
    auto archive = std::make_unique<CPackageArchive>();
    if (!archive->Open(stream))
        return Fail(ZipHasEndRecord(stream) ? ParserError::kZipDamaged : ParserError::kNotAZip);
    m_archive = std::move(archive);
    m_package = CStreamRef::Share(stream);
    ReportAmbiguousEntries();
    return ReadPackageEntries();
}

// Takes over an archive that is already open, for instance one made with OpenSharing, and takes
// its package stream from it.
bool CParser::OpenArchive(std::unique_ptr<CPackageArchive> archive) {
    m_failure = {};
    if (!archive) return Fail(ParserError::kNotAZip);
    CDiagnosticsScope scope(m_diagnostics, std::string());
    m_archive = std::move(archive);
    m_package = CStreamRef::Share(m_archive->GetSourceStream());
    ReportAmbiguousEntries();
    return ReadPackageEntries();
}

void CParser::ReportAmbiguousEntries() {
    // Readers differ on which of two same-named entries they take; this one
    // reads the first, and no signature over the package counts as intact.
    if (m_archive->HasDuplicateEntries())
        ReportDiagnostic(DiagnosticSeverity::kWarning, "",
                         "two entries share one name; the first is read and the package is ambiguous");
}

// The presence of Encryptions.xml alone decides the path. On that path success means that the
// encryption description was read; OFD.xml is left to LoadEntryFile and LoadEntryFileDecrypted.
bool CParser::ReadPackageEntries() {
    CStreamRef encryptions = CStreamRef::Adopt(m_archive->OpenEntry(kEncryptionsName));
    if (encryptions) {
        if (ReadEncryptions(encryptions.Get())) return true;
        return Fail(ParserError::kProtected, L"Encryptions.xml cannot be read");
    }
    return LoadEntryFileDirect();
}

bool CParser::ReadEncryptions(IFileStream* entry) {
    if (!m_archive) return false;
    CEncrypterMgr* manager = GetEncrypterMgr();
    manager->SetParser(this);
    if (!manager->Read(entry)) return false;
    m_archive->SetFilter(manager->GetDefaultEncrypter());
    return true;
}

bool CParser::LoadEntryFileDirect() {
    if (!m_archive) return Fail(ParserError::kNotAZip);
    CStreamRef entry = CStreamRef::Adopt(m_archive->OpenEntry(kEntryFileName));
    if (!entry) {
        // An envelope carries its package enciphered beside a description.
        CStreamRef envelope = CStreamRef::Adopt(m_archive->OpenEntry(L"Envelope.xml"));
        if (envelope) return Fail(ParserError::kProtected, L"an envelope");
        return Fail(ParserError::kNoEntryFile);
    }
    return LoadEntryFileFrom(entry.Get());
}

bool CParser::LoadEntryFileFrom(IFileStream* stream) {
    CDiagnosticsScope scope(m_diagnostics, std::string("OFD.xml"));
    XmlDocumentPtr parsed(XmlParseStream(stream));
    if (!parsed) return Fail(ParserError::kEntryFileMalformed);
    XmlNodePtr root = XmlGetRootElement(parsed.get());
    if (XmlGetNodeName(root) != "OFD") return Fail(ParserError::kEntryFileMalformed, L"the root is not OFD");
    // A later version opens; what this reader does not know in it is
    // skipped and marks the package (MarkUnknownContent).
    std::wstring version;
    if (XmlGetAttribute(root, "Version", version) && VersionNumber(version) > 1.1)
        ReportDiagnostic(DiagnosticSeverity::kInfo, "Version",
                         "version " + WideToUtf8(version) + " is newer than 1.1; content this reader does not know is skipped");
    const int bodies = XmlCountChildrenNamed(root, kDocBody);
    if (bodies <= 0) return Fail(ParserError::kEntryFileMalformed, L"no DocBody");

    CDocumentRegistry* registry = GetDocumentRegistry();
    // All new keys are made before anything old is dropped, so a failure up to here leaves the
    // previous entry file and documents in place.
    std::vector<std::string> keys;
    keys.reserve(static_cast<size_t>(bodies));
    for (int i = 0; i < bodies; ++i) {
        std::string key = registry->NewDocumentKey();
        if (key.empty()) return false;
        keys.push_back(std::move(key));
    }

    // A second load (the decrypted entry file after the cover one) replaces
    // the documents of the first.
    DropDocumentKeys();
    m_entryFile = std::move(parsed);
    m_keys = std::move(keys);
    m_docBodyOrdinals.resize(m_keys.size());
    for (int i = 0; i < bodies; ++i) m_docBodyOrdinals[static_cast<size_t>(i)] = i;

    // New documents are numbered after the highest "Doc_N/" folder in use,
    // and never below the number of documents.
    m_lastDocNumber = bodies - 1;
    // With two bodies rooted at "Doc_0/Document.xml" and "Doc_5/Document.xml" the number starts at
    // 1 and ends at 5, so NewDocument uses 6. For the second text the prefix is at 0, start is 4
    // and the slash is at 5, which leaves "5" to be read. A DocRoot without this pattern is passed
    // over.
    for (XmlNodePtr docBody : XmlChildElements(root, kDocBody)) {
        XmlNodePtr docRoot = XmlFindFirstChild(docBody, kDocRoot);
        if (!docRoot) continue;
        const std::wstring text = XmlGetText(docRoot);
        const size_t prefix = text.find(L"Doc_");
        if (prefix == std::wstring::npos) continue;
        const size_t start = prefix + 4;
        const size_t slash = text.find(L'/', start);
        if (slash == std::wstring::npos) continue;
        const int number = ReadSignedInt(std::wstring_view(text).substr(start, slash - start));
        if (m_lastDocNumber < number) m_lastDocNumber = number;
    }
    return true;
}

void CParser::MarkUnknownContent(bool value) {
    // For version 1.1 and below the call does nothing, whichever value is passed. A package
    // without a Version attribute counts as 1.1.
    if (VersionNumber(GetVersion()) > 1.1) m_unknownContent = value;
}

// Unlike GetDocument, this never triggers a load: a document not yet asked for gives null, as does
// a closed one.
CDocument* CParser::FindLoadedDocument(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_keys.size()) return nullptr;
    const std::string& key = m_keys[static_cast<size_t>(index)];
    return key.empty() ? nullptr : GetDocumentRegistry()->Find(key);
}

// Later documents move down one index, unlike with CloseDocument. Removing index 1 from ordinals
// [0, 1, 2] leaves [0, 2], so the new index 1 still loads DocBody 2.
void CParser::RemoveDocumentKey(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_keys.size()) return;
    // A loaded document goes with its key; kept in the registry it would
    // outlive the parser it reaches through.
    GetDocumentRegistry()->CloseDocument(m_keys[static_cast<size_t>(index)]);
    m_keys.erase(m_keys.begin() + index);
    m_docBodyOrdinals.erase(m_docBodyOrdinals.begin() + index);
}

namespace {

// Opens the package; a package whose opening runs out of memory is one that
// does not open.
CParser* OpenParser(IFileStream* stream, IESealProxy* sealProxy, ParserFailure* failure,
                    SharedDiagnostics* diagnostics) {
    // Cleared first, so the results of an earlier call do not linger if building the parser
    // throws.
    if (failure) *failure = {};
    if (diagnostics) diagnostics->reset();
    try {
        auto parser = std::make_unique<CParser>(sealProxy);
        const bool opened = parser->Open(stream);
        // Both results are copied out before the return, because a parser that failed to open is
        // destroyed there.
        if (failure) *failure = parser->GetFailure();
        if (diagnostics) *diagnostics = parser->GetDiagnostics();
        return opened ? parser.release() : nullptr;
    } catch (const std::bad_alloc&) {
        if (failure)
            *failure = {ParserError::kZipDamaged,
                        ParserErrorText(ParserError::kZipDamaged) + L": opening it needs more memory than there is"};
        return nullptr;
    }
}

}  // namespace

CParser* CreateParser(const std::wstring& path, IESealProxy* sealProxy, ParserFailure* failure,
                      SharedDiagnostics* diagnostics) {
    auto notAFile = [&](const wchar_t* why) -> CParser* {
        if (failure) *failure = {ParserError::kNotAFile, ParserErrorText(ParserError::kNotAFile) + L": " + why};
        if (diagnostics) *diagnostics = std::make_shared<CDiagnostics>();
        return nullptr;
    };
    if (path.empty()) return notAFile(L"no path");
    std::error_code error;
    const std::filesystem::path native(WideToUtf8(path));
    // Checked ahead of the open only to give a more exact reason; OpenFileStream answers null for
    // a folder too. The error_code overload reports trouble by returning false instead of
    // throwing.
    if (std::filesystem::is_directory(native, error)) return notAFile(L"a folder");
    CStreamRef file = CStreamRef::Adopt(OpenFileStream(path, kFileReadOnly));
    if (!file) {
        if (!std::filesystem::exists(native, error)) return notAFile(L"no such file");
        return notAFile(L"it cannot be opened");
    }
    // The local reference ends with this function; an opened parser lives on the references that
    // Open took for itself.
    return OpenParser(file.Get(), sealProxy, failure, diagnostics);
}

CParser* CreateParserFromStream(IFileStream* stream, IESealProxy* sealProxy, ParserFailure* failure,
                                SharedDiagnostics* diagnostics) {
    // The caller's reference is ours from here on, whatever happens.
    CStreamRef adopted = CStreamRef::Adopt(stream);
    return OpenParser(adopted.Get(), sealProxy, failure, diagnostics);
}

}  // namespace XK
