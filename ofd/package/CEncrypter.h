// One protection of a package: the description read from "Encryptions.xml"
// (which cipher provider enciphered the parts, with which parameter text),
// the loaded provider library, and the entries map from plain part paths to
// the names of the zip entries that hold them enciphered.
//
// The package archive hands every entry it opens to DecryptEntry while the
// encrypter is its filter; the save context enciphers parts through
// EncryptEntry and records their entry names with AddEntry. The entries
// recorded during a save form the map of the new package: the map the
// package is read through stays in force until the parser is rebound to the
// saved package (CommitSavedEntries), so a failed save leaves the open
// package readable.
//
// Modes: an encrypter starts in encrypt mode; Activate switches it to decrypt
// mode for good, in which the next save writes every part plain again.
// BeginPlainCopy switches to decrypt mode for one save only (a plain copy of
// a package that stays protected); EndPlainCopy brings back the mode before.
//
// Threads: DecryptEntry may run on any thread (calls into the provider are
// serialised); everything else runs on the thread that opens or saves the
// package. The virtual operations may be replaced by a cipher of the
// caller's own (tests do).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ofd/package/EntryDeflate.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CEncrypterMgr;
class CGmt0099Cipher;
class CSaveContext;
class IEncryptProvider;

// One record of the entries map.
struct EncryptedEntry {
    std::wstring path;           // plain package path (the key)
    std::wstring encryptedPath;  // name of the zip entry holding it
    std::wstring decryptSeed;    // per-entry parameter text; empty from saves
};

// Orders package paths by their UTF-16 code units, the order of the entries
// map as written.
struct Utf16PathLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};
using EncryptedEntryMap = std::map<std::wstring, EncryptedEntry, Utf16PathLess>;

// Answers of InitProvider besides the provider's own codes.
constexpr int kInitReady = 0;
constexpr int kInitUnavailable = 1;  // no provider, or no parameter text

class CEncrypter {
public:
    CEncrypter();
    // Destroys the provider object through the library, then unloads it.
    virtual ~CEncrypter();
    CEncrypter(const CEncrypter&) = delete;
    CEncrypter& operator=(const CEncrypter&) = delete;

    // ---- operations a cipher of the caller's own may replace ----
    // Fills the buffer (kProviderInfoSize bytes, zeroed here first) with the
    // provider's five GB2312 texts; false without a provider.
    virtual bool GetProviderInfo(char* buffer);
    // The provider's own yes/no question; false without a provider.
    virtual bool QueryProvider();
    // Deflates, then enciphers the part (the caller keeps its reference); a
    // new stream, or null without a provider or when a step fails.
    virtual IFileStream* EncryptEntry(IFileStream* part);
    // Consumes the caller's reference to the entry stream and returns a new
    // deciphered, inflated stream; null without a provider or when a step
    // fails (the inflated size is bounded, see SetInflateLimits).
    virtual IFileStream* DecryptEntry(IFileStream* entry);
    // The parameter text written as DecryptSeed: empty without a provider;
    // the provider's current text after Activate, and while no text is
    // stored (a new protection); the stored text otherwise.
    virtual std::wstring GetParameters();
    // Whether the accepted credentials allow a decrypted copy; false without
    // a provider. The built-in cipher's layout carries no owner rights: true
    // once it has taken a key.
    virtual bool CanExport();
    // The entry name that holds a plain part path in the package being read;
    // empty when it is not listed.
    virtual std::wstring FindEntry(const std::wstring& plainPath);
    // Records a part written enciphered during a save, replacing an earlier
    // record of the path.
    virtual void AddEntry(const std::wstring& plainPath, const std::wstring& encryptedPath,
                          const std::string& decryptSeed);
    // Decrypt mode.
    virtual bool IsActivated() const;

    // ---- the provider ----
    // Loads the library at the path (see IsTrustedProviderFile), makes its
    // provider object and keeps both. False, with nothing loaded, when the
    // path is refused, the library does not load, or its factory is missing
    // or answers null. A provider loaded before is released first.
    bool LoadProvider(const std::wstring& path);
    // LoadProvider with the provider library under the folder (the program
    // folder in the application; see ProviderLibraryPath).
    bool LoadProviderFromFolder(const std::wstring& programFolder);
    bool HasProvider() const { return m_provider != nullptr; }
    // Without a provider, for a description naming a seed part
    // (DecryptSeedLoc): the built-in cipher of Gmt0099Cipher.h reads the
    // seed part and answers kProviderNeedsPassword or
    // kProviderNeedsCertificate (kInitUnavailable when the part does not
    // read). Otherwise kInitUnavailable without a provider or with an empty
    // DecryptSeed, else the provider's answer to the parameter text (UTF-8):
    // kProviderReady, kProviderNeedsPassword, kProviderNeedsCertificate or
    // its own failure code. Ready loads the entries map.
    int InitProvider();
    // Whether the built-in cipher serves this protection (after InitProvider).
    bool UsesBuiltinCipher() const { return m_builtin != nullptr; }
    // The provider's credential checks, or the built-in cipher's (bytes as
    // the provider takes them: a UTF-8 path, GB18030 passwords); on success
    // the entries map is loaded. False without either.
    bool OpenWithCertificate(const char* path, const char* password, size_t length);
    bool OpenWithPassword(const char* password, size_t length);
    // The same with wide texts, converted for the provider (the password
    // copies are wiped afterwards).
    bool OpenWithCertificate(const std::wstring& path, const std::wstring& password);
    bool OpenWithPassword(const std::wstring& password);
    // Decrypt mode, when the provider allows a decrypted copy; false without
    // a provider or when it refuses.
    bool Activate();
    // Decrypt mode for the one save of a plain copy, under the same consent
    // as Activate (false, and nothing changed, when it is refused); unlike
    // Activate, it leaves the parameter text and the package's protection
    // as they are. EndPlainCopy, after the save, brings back the mode in
    // force before. Both run on the thread that saves.
    bool BeginPlainCopy();
    void EndPlainCopy();

    // ---- the entries map ----
    // The record of a plain path in the package being read.
    bool FindEntryRecord(const std::wstring& plainPath, EncryptedEntry& out) const;
    // The map the package is read through.
    const EncryptedEntryMap& GetEntries() const { return m_entries; }
    // Destroys every record, of the map in force and of a save under way.
    void ClearEntries();
    // Starts the map of a new save: a copy of the map in force when the
    // saved package keeps this protection's entries (its parts not written
    // again stay listed), else empty (a new protection).
    void BeginSavedEntries(bool keepListed);
    // The records of the save under way.
    const EncryptedEntryMap& GetSavedEntries() const { return m_savedEntries; }
    // After the parser was rebound to the saved package: the save's map
    // becomes the map in force. Nothing when no save recorded a map.
    void CommitSavedEntries();
    // Reads the entries map at the package location (resolved against the
    // package root) through the parser's archive. True when a map was read;
    // a map that is no XML is taken as settled and never read again.
    bool LoadEntriesMap(const std::wstring& location);

    // ---- "Encryptions.xml" ----
    // Reads an EncryptInfo element (local names, case-sensitive; a missing
    // child leaves its text empty, a repeated one overwrites).
    void ReadEncryptInfo(XmlNodePtr element);
    // A new unattached EncryptInfo element describing this protection, with
    // ID "1.1.1", EncryptScope "Password", the local time as EncryptDate and
    // GetParameters as DecryptSeed; the provider texts are taken from the
    // provider first when Name is empty. Writes the entries map of the save
    // through the context on the way; null when that fails.
    XmlNodePtr WriteEncryptInfo(CSaveContext* context);
    // Writes the save's entries map under the path, enciphered, with no
    // signature reference; false when it cannot be written.
    bool WriteEntriesMap(CSaveContext* context, const std::wstring& path);

    // ---- texts and settings ----
    void SetOwner(CEncrypterMgr* owner) { m_owner = owner; }
    CEncrypterMgr* GetOwner() const { return m_owner; }
    int32_t GetID() const { return m_id; }
    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetCompany() const { return m_company; }
    const std::wstring& GetVersion() const { return m_version; }
    const std::wstring& GetProtocolVer() const { return m_protocolVer; }
    const std::wstring& GetExtendData() const { return m_extendData; }
    const std::wstring& GetEncryptDate() const { return m_encryptDate; }
    const std::wstring& GetEncryptScope() const { return m_encryptScope; }
    const std::wstring& GetDecryptSeed() const { return m_decryptSeed; }
    const std::wstring& GetEntriesMapLoc() const { return m_entriesMapLoc; }
    const std::wstring& GetDecryptSeedLoc() const { return m_decryptSeedLoc; }
    void SetProviderTexts(const std::wstring& name, const std::wstring& company,
                          const std::wstring& version, const std::wstring& protocolVer,
                          const std::wstring& extendData);
    void SetDecryptSeed(const std::wstring& seed) { m_decryptSeed = seed; }
    void SetInflateLimits(const InflateLimits& limits) { m_inflateLimits = limits; }

private:
    void UnloadProvider();
    // Runs the source through a provider context into the target; false
    // when the provider fails.
    bool RunCipher(IFileStream* source, IFileStream* target, int32_t direction);
    // Refreshes the five provider texts from GetInfo.
    void TakeProviderInfo();

    CEncrypterMgr* m_owner = nullptr;
    bool m_mapSettled = false;
    int m_mode = 1;  // 1 encrypt, 2 decrypt
    int m_modeBeforeCopy = 0;  // the mode to restore after a plain copy; 0 none
    bool m_opened = false;
    int32_t m_id = 0;
    std::wstring m_name, m_company, m_version, m_protocolVer, m_extendData;
    std::wstring m_encryptDate, m_encryptScope, m_decryptSeed, m_entriesMapLoc, m_decryptSeedLoc;
    EncryptedEntryMap m_entries;
    EncryptedEntryMap m_savedEntries;
    bool m_saveStarted = false;
    InflateLimits m_inflateLimits;

    // The stored bytes of a package entry (no filter), within the bound;
    // false when it does not read.
    bool ReadStoredEntry(const std::wstring& location, size_t maxBytes, std::string& out) const;
    bool OpenBuiltin(const std::function<bool(const std::string& mapCipher)>& open);

    std::unique_ptr<CGmt0099Cipher> m_builtin;
    void* m_library = nullptr;
    IEncryptProvider* m_provider = nullptr;
    std::mutex m_providerMutex;  // one provider call at a time
};

}  // namespace XK
