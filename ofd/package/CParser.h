// An opened OFD package: mounts the zip, reads the entry file "OFD.xml",
// gives every DocBody a document key in the registry and creates each
// document on first request.
//
// A parser is used by one thread at a time; its documents may be used from
// worker threads through the registry while it is idle. The application
// holds it through IParser and deletes it through the interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/package/Diagnostics.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CDocument;
class CEncrypterMgr;
class CPackageArchive;
class IESealProxy;

// The report sink of CParser::CheckNamespaces: one call per faulty part,
// with the entry name (UTF-8) and the finding. Answering 1 stops the check.
class CNSLog {
public:
    virtual ~CNSLog() = default;
    virtual int32_t Report(const std::string& entryName, const std::wstring& message) = 0;
};

// What CParser::PurgeUnreferencedParts marked: the key of the package's first
// document and the unreferenced entry names with their sizes.
struct PurgedPartList {
    std::string documentKey;
    std::vector<std::wstring> names;
    std::vector<uint32_t> sizes;
};

// A document of a package: its index in OFD.xml and the version index (-1
// for the current document).
struct DocRef {
    int32_t index = 0;
    int32_t version = -1;
};

// Why a package could not be opened.
enum class ParserError : int32_t {
    kNone = 0,
    kNotAFile = 1,            // no such file, a folder, or unreadable
    kNotAZip = 2,             // the bytes are no zip archive
    kZipDamaged = 3,          // a zip archive whose directory cannot be read
    kNoEntryFile = 4,         // no "OFD.xml"
    kEntryFileMalformed = 5,  // "OFD.xml" not well-formed, not an OFD root, or without DocBody
    kProtected = 6,           // an envelope, or an "Encryptions.xml" that cannot be read
};

// A failure code and its English text (one line, naming the cause).
struct ParserFailure {
    ParserError code = ParserError::kNone;
    std::wstring text;
};

// The standing text of a code ("not a zip archive", ...); empty for kNone.
std::wstring ParserErrorText(ParserError code);

class IParser {
public:
    virtual ~IParser() = default;
    virtual std::wstring GetNamespace() = 0;
    virtual std::wstring GetDocType() = 0;
    virtual std::wstring GetVersion() = 0;
    virtual int GetDocumentCount() = 0;
    virtual CDocument* GetDocument(DocRef ref) = 0;
    virtual void CloseDocument(CDocument* document) = 0;
    virtual CDocument* NewDocument(int index) = 0;
    virtual void Reopen(IFileStream* stream) = 0;
    virtual CEncrypterMgr* GetEncrypterMgr() = 0;
    virtual bool LoadEntryFile() = 0;
    virtual bool LoadEntryFileDecrypted() = 0;
    virtual void SyncSourceStream() = 0;
    virtual void SetSourceStream(IFileStream* stream) = 0;
};

class CParser : public IParser {
public:
    explicit CParser(IESealProxy* sealProxy = nullptr);
    ~CParser() override;
    CParser(const CParser&) = delete;
    CParser& operator=(const CParser&) = delete;

    std::wstring GetNamespace() override;
    std::wstring GetDocType() override;
    std::wstring GetVersion() override;
    int GetDocumentCount() override;
    CDocument* GetDocument(DocRef ref) override;
    void CloseDocument(CDocument* document) override;
    CDocument* NewDocument(int index) override;
    void Reopen(IFileStream* stream) override;
    CEncrypterMgr* GetEncrypterMgr() override;
    bool LoadEntryFile() override;
    bool LoadEntryFileDecrypted() override;
    void SyncSourceStream() override;
    void SetSourceStream(IFileStream* stream) override;

    // Mounts the package and loads the entry file (a package with
    // "Encryptions.xml" reads that instead and opens without documents). The
    // parser keeps a reference of its own to the stream; the caller keeps
    // its reference. False for a null stream, a stream that is no zip, or an
    // entry file that does not load; the parser then keeps its earlier
    // archive.
    virtual bool Open(IFileStream* stream);
    // Takes over an opened archive, then reads the entry file as Open does.
    bool OpenArchive(std::unique_ptr<CPackageArchive> archive);

    // The package flag: when set, a save rebuilds OFD.xml.
    void SetModified(bool value) { m_modified = value; }
    bool IsModified() const { return m_modified; }
    // Sets the unknown-content byte, only for packages whose Version is above
    // 1.1 (read without the locale).
    void MarkUnknownContent(bool value);
    bool HasUnknownContent() const { return m_unknownContent; }
    void MarkDocInfoChanged(uint32_t bits) { m_entryChangeMask |= bits; }
    uint32_t GetEntryChangeMask() const { return m_entryChangeMask; }
    // The registered document of the index, without loading; null when out
    // of range, closed or not loaded.
    CDocument* FindLoadedDocument(int index);
    // Erases the key at the index, closing its document when it is loaded;
    // nothing when out of range.
    void RemoveDocumentKey(int index);
    // One key per document in document order; a closed document leaves an
    // empty key.
    const std::vector<std::string>& GetDocumentKeys() const { return m_keys; }
    // The highest N of the "Doc_N" folders in use; NewDocument takes N + 1.
    int GetLastDocumentNumber() const { return m_lastDocNumber; }

    // ---- namespace check and repair, part purge, resource clean-up
    //      (CParser_namespaces.cpp) ----
    // Reads the head (512 bytes) of every XML part of the package and
    // reports parts whose "ofd" namespace declaration is absent from the
    // first tag, unreadable or not the OFD namespace. True when every part
    // checked is correct; false without an archive, at the first faulty part
    // when the sink is null, when the sink answers 1, or when any part was
    // reported.
    bool CheckNamespaces(CNSLog* sink);
    // Writes a complete copy of the package to output in which the XML parts
    // whose first tag lacks the declaration, or declares another URI, carry
    // the OFD namespace. 0: nothing needed repair (output untouched); 1: the
    // copy was written; -1: no archive, no output, no package stream, or
    // output is the package stream itself; -2: memory for a part was not
    // available; -3: the copy could not be written (the output may hold
    // part of it and must not be used).
    int32_t RepairNamespaces(IFileStream* output);
    // Marks every package entry that no document (nor any version of one)
    // references as deleted for the next save, under the key of the first
    // document; folder entries count as unreferenced, "OFD.xml" never. A
    // protected package (a decrypting filter or default encrypter, or an
    // "Encryptions.xml") is left untouched: its stored names are not part
    // paths. list, when given, receives what was marked. Always true.
    bool PurgeUnreferencedParts(PurgedPartList* list = nullptr);
    // CDocument::CleanUpResources(flags) on every document of the package
    // (loaded as needed; indexes without a document are skipped). Flag 1:
    // fonts are neither removed nor merged; flag 2: page contents are not
    // counted as users (annotations, template pages and action lists are).
    // The changes reach the package with the next save. Always 0.
    int32_t CleanUpResources(uint32_t flags);

    // Why the last Open or OpenArchive failed; kNone after a success.
    const ParserFailure& GetFailure() const { return m_failure; }
    // The package's diagnostics record: every problem met and lived with
    // while reading and drawing it. Never null.
    const SharedDiagnostics& GetDiagnostics() const { return m_diagnostics; }

    CPackageArchive* GetArchive() const { return m_archive.get(); }
    XmlDocHandle* GetEntryFile() const { return m_entryFile.get(); }
    IESealProxy* GetSealProxy() const { return m_sealProxy; }

protected:
    bool ReadEncryptions(IFileStream* entry);
    bool LoadEntryFileDirect();
    // Parses, checks and keeps the entry file and gives each DocBody a key.
    bool LoadEntryFileFrom(IFileStream* stream);

private:
    bool ReadPackageEntries();
    void ReportAmbiguousEntries();
    void DropDocumentKeys();
    bool Fail(ParserError code, const std::wstring& detail = {});

    CStreamRef m_package;
    std::unique_ptr<CPackageArchive> m_archive;
    XmlDocumentPtr m_entryFile;
    IESealProxy* m_sealProxy = nullptr;
    std::vector<std::string> m_keys;
    // For each key, the ordinal of its DocBody in the entry file; -1 for a
    // document made by NewDocument. Inserting a new document before others
    // must not shift which DocBody an unloaded document reads.
    std::vector<int> m_docBodyOrdinals;
    int32_t m_lastDocNumber = 0;
    uint32_t m_entryChangeMask = 0;
    bool m_modified = false;
    bool m_unknownContent = false;
    std::unique_ptr<CEncrypterMgr> m_encrypterMgr;
    ParserFailure m_failure;
    SharedDiagnostics m_diagnostics = std::make_shared<CDiagnostics>();
};

// The package path of the document root of the document numbered n:
// "Doc_n/Document.xml".
std::wstring DocumentRootPath(int docNumber);

// Opens the package file (the path goes to the OS as UTF-8); null when the
// path is empty, the file cannot be opened read-only or the open fails.
// failure, when given, receives why (kNone on success); diagnostics, when
// given, receives the package's record also on failure, so that a caller can
// show what was met on the way.
CParser* CreateParser(const std::wstring& path, IESealProxy* sealProxy = nullptr,
                      ParserFailure* failure = nullptr, SharedDiagnostics* diagnostics = nullptr);
// Takes over the caller's reference to the stream, also on failure.
CParser* CreateParserFromStream(IFileStream* stream, IESealProxy* sealProxy = nullptr,
                                ParserFailure* failure = nullptr,
                                SharedDiagnostics* diagnostics = nullptr);

}  // namespace XK
