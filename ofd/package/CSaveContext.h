// The one object every writer of the OFD model receives while a package is
// written. Part writers hand their finished parts to the context instead of
// touching the zip; the context decides from what it carries (a zip writer, a
// signature being built, an ID map, the encrypter manager, the write stage
// and the keep-unchanged flag) whether a part is written, enciphered,
// recorded for a signature, kept or left alone.
//
// A context is used by the one thread that runs the save.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "ofd/package/IFileStream.h"

namespace XK {

class CEncrypterMgr;
class CIDMap;
class CSign;
struct ZipArchiveHandle;
struct ZipWriterHandle;

// How a part handed to the context is treated.
struct WriteFlags {
    bool writeEntry = true;  // add or replace the zip entry from the stream
    bool reference = true;   // record the part in the signature being built
    bool encrypt = false;    // encipher through the encrypter manager
};

class CSaveContext {
public:
    ~CSaveContext();
    CSaveContext(const CSaveContext&) = delete;
    CSaveContext& operator=(const CSaveContext&) = delete;

    // No zip writer, no ID map: for turning model objects into XML text.
    static CSaveContext* Create();
    // A zip writer that rewrites the given package; without it when the
    // package cannot be reopened. The output is set with SetOutput.
    static CSaveContext* CreateForUpdate(IFileStream* package);
    // A zip writer that writes a new archive on the output.
    static CSaveContext* CreateForOutput(IFileStream* output);
    // Takes over the ID map; no zip writer.
    static CSaveContext* CreateWithIDMap(std::unique_ptr<CIDMap> idMap);

    bool SetOutput(IFileStream* output);
    bool HasZipWriter() const { return m_zip != nullptr; }

    void SetSignature(CSign* sign) { m_sign = sign; }
    CSign* GetSignature() const { return m_sign; }
    void SetEncrypterMgr(CEncrypterMgr* manager) { m_encrypterMgr = manager; }
    CEncrypterMgr* GetEncrypterMgr() const { return m_encrypterMgr; }
    CIDMap* GetIDMap() const { return m_idMap.get(); }
    void SetKeepUnchanged(bool keep) { m_keepUnchanged = keep; }
    // Makes the zip writer drop every entry that the save neither kept nor
    // rewrote.
    bool SetKeepMarkedOnly(bool on);

    // Stages: 1 an item writes its element and its own files; 2 elements
    // only (a list writes its items' elements); 3 only the items' own files.
    void SetStage(int stage) { m_stage = stage; }
    int GetStage() const { return m_stage; }
    // Option bits set by the saving code; 0x8 makes resource parts skip
    // their file pass.
    void SetOptions(uint32_t options) { m_options = options; }
    uint32_t GetOptions() const { return m_options; }

    bool KeepsUnchangedParts() const { return m_keepUnchanged; }
    // An encrypter manager with a default encrypter is present (also in
    // decrypt mode).
    bool IsEncrypting() const;
    bool HasIDMap() const { return m_idMap != nullptr; }
    // A signature is built, an ID map is present or the parts are written
    // enciphered (or plain again in decrypt mode): unchanged parts must be
    // handed to the context as copies.
    bool MustCopyUnchangedParts() const;
    bool MustRegenerateParts() const;
    // A part handed to the context could not be written (its encipherment or
    // its zip entry failed); Finish then fails.
    bool HasFailed() const { return m_failed; }
    // The package path of the part that made the save fail (a part handed
    // over that could not be written, or one carried over from the package
    // that did not read back at Finish); empty when none is known.
    const std::string& GetFailedPart() const { return m_failedPart; }
    // -1 without a signature; 1 when its parameters hold "Protect_Annot" =
    // "None"; 0 otherwise.
    int AnnotationsUnprotected() const;

    // ID mapping for copied content: -1 without an ID map.
    int64_t MapResourceID(uint32_t id);
    int64_t MapDrawParamID(uint32_t id);
    int64_t MapCompositeUnitID(uint32_t id);
    int64_t MapTemplatePageID(uint32_t id);
    int64_t MapAttachmentID(uint32_t id);
    int64_t MapStampID(uint32_t id);
    int64_t NewObjectID();

    // Writing a whole part under a package path. The context takes over the
    // caller's reference to the stream (WritePart) or adds its own
    // (WritePartShared). One leading '/' is stripped for the zip entry; the
    // signature's reference keeps the path as given. False for a null stream
    // and when the part could not be written (nothing is recorded then);
    // with encrypt set and no encrypter nothing is written, but the
    // reference is still recorded.
    bool WritePart(IFileStream* stream, const std::wstring& path, WriteFlags flags);
    bool WritePartShared(const CStreamRef& stream, const std::wstring& path, WriteFlags flags);
    bool WritePartFromBuffer(const void* bytes, size_t length, const std::wstring& path,
                             WriteFlags flags);
    bool KeepPart(const std::wstring& path, bool keep);
    bool DeletePart(const std::wstring& path);
    bool DeletePartMapped(const std::wstring& path);

    // Commits the zip writer and then marks the signature finished
    // (CSign::MarkSigned); false without a writer, when the commit fails, or
    // when a part could not be written (the writer is then discarded where
    // it can be: a writer over a package is never committed, a new archive
    // is), and the signature stays unfinished.
    bool Finish();

    // The plain cover document of packages written enciphered: its three
    // parts, once per context, only while a default encrypter that is not in
    // decrypt mode is present and pagePath is not empty.
    void WriteCoverDocument(const std::wstring& pagePath);
    // The plain OFD.xml of the cover document; false (nothing written)
    // without a default encrypter.
    bool WriteCoverEntryFile();

    // The stored entry name a part gets when enciphered in this save:
    // EncryptedPartName, unless another part of this save or an entry of the
    // package already has that name; then "_N" goes before ".dat" for the
    // first N free. The entry the encrypter already lists for the part is
    // reused.
    std::wstring EncryptedEntryName(const std::wstring& plainPath);
    // The entries this save wrote (entry name to the plain part path it
    // holds): the encrypter manager enciphers, or writes plain, the rest.
    const std::map<std::wstring, std::wstring>& GetWrittenEntries() const {
        return m_writtenEntries;
    }
    // Whether DeletePart or DeletePartMapped was asked for the path (or
    // stored entry name) in this save.
    bool WasDeleted(const std::wstring& path) const { return m_deletedParts.count(path) != 0; }

private:
    CSaveContext() = default;
    bool EncryptAndWritePart(IFileStream* stream, const std::wstring& path);
    bool AddEntry(IFileStream* stream, const std::wstring& path);
    bool PackageHasEntry(const std::wstring& name);
    void DiscardZip();
    // Marks the save failed, naming the entry when no part is named yet.
    void NoteFailedPart(const std::wstring& entry);

    ZipWriterHandle* m_zip = nullptr;
    CSign* m_sign = nullptr;
    std::unique_ptr<CIDMap> m_idMap;
    int m_stage = 1;
    uint32_t m_options = 0;
    bool m_keepUnchanged = false;
    CEncrypterMgr* m_encrypterMgr = nullptr;
    bool m_coverPending = true;
    bool m_failed = false;
    std::string m_failedPart;
    // The package a writer for update rewrites, and a read handle over it,
    // opened when an enciphered name must be checked against its entries.
    CStreamRef m_package;
    ZipArchiveHandle* m_packageIndex = nullptr;
    // Entry names written in this save, with the plain part each holds.
    std::map<std::wstring, std::wstring> m_writtenEntries;
    std::set<std::wstring> m_deletedParts;
};

// The stored name of a part written enciphered: the file name lower-cased,
// ".xml" turned into ".dat", any other extension but ".dat" given ".dat".
std::wstring EncryptedPartName(const std::wstring& path);

}  // namespace XK
