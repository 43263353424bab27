/*
 * Enciphers and deciphers the parts of a package, through a provider library loaded at run time or
 * through a built-in cipher, and keeps the map from plain part paths to stored ones. For reading,
 * ReadEncryptInfo fills the fields, InitProvider chooses the cipher, an OpenWith call supplies the
 * credential, and LoadEntriesMap fills m_entries. For saving, AddEntry collects records in
 * m_savedEntries, WriteEncryptInfo writes them out as the map part, and CommitSavedEntries makes
 * them the current ones. Work on a loaded provider runs under m_providerMutex, which must be free
 * again before the map is loaded, as that may decipher through the same provider.
 */
#include "ofd/package/CEncrypter.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/DateText.h"
#include "ofd/package/Gmt0099Cipher.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/CipherProvider.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/OpenSslSupport.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

namespace {

constexpr const char* kOfdUri = "http://www.ofdspec.org/2016";
// Goes into both the EncryptInfo element and the entries map, so the two carry the same ID.
constexpr const wchar_t* kWrittenId = L"1.1.1";
constexpr const wchar_t* kWrittenScope = L"Password";
constexpr const wchar_t* kEntriesMapPath = L"entriesmap.dat";
// A provider's parameter text beyond this is taken as a fault.
constexpr int32_t kMaxParameterBytes = 1 << 20;

// The first UTF-16 code unit of a code point, and its second one (0 for a
// code point of the basic plane).
uint32_t LeadUnit(wchar_t c) {
    // Example: U+1F600 gives 0xD800 + (0xF600 >> 10) = 0xD83D, while U+FF01 stays 0xFF01. So
    // U+1F600 sorts before U+FF01 here, although its code point is the larger one.
    const auto v = static_cast<uint32_t>(c);
    return v > 0xFFFF ? 0xD800 + ((v - 0x10000) >> 10) : v;
}

// The buffer is a row of fixed-size slots. strnlen stops at the slot's end, so a text that fills
// its slot without a terminator does not run on into the next one.
std::wstring InfoText(const char* buffer, size_t index) {
    const char* text = buffer + index * kProviderInfoStride;
    return Gb2312ToWide(std::string(text, strnlen(text, kProviderInfoStride)));
}

}  // namespace

// Orders paths as their UTF-16 forms would compare, although wchar_t holds whole code points on
// this platform. Only the first differing character decides.
bool Utf16PathLess::operator()(const std::wstring& a, const std::wstring& b) const {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i] == b[i]) continue;
        const uint32_t ua = LeadUnit(a[i]);
        const uint32_t ub = LeadUnit(b[i]);
        // Two code points of one surrogate block differ in the second unit,
        // which orders as the code points do.
        if (ua != ub) return ua < ub;
        return static_cast<uint32_t>(a[i]) < static_cast<uint32_t>(b[i]);
    }
    // With no difference so far the shorter path comes first. Equal paths give false, which an
    // ordered map needs to recognise a key it already holds.
    return a.size() < b.size();
}

CEncrypter::CEncrypter() = default;

CEncrypter::~CEncrypter() { UnloadProvider(); }

// Leaves both pointers null, so a repeated call, such as the destructor's after an explicit
// unload, does nothing.
void CEncrypter::UnloadProvider() {
    if (m_library) {
        if (m_provider) {
            // The provider's code lives in the library, so the object has to be destroyed before
            // dlclose unmaps it.
            auto destroy =
                reinterpret_cast<ProviderDeleteFunction>(dlsym(m_library, kProviderDeleteExport));
            if (destroy) destroy(m_provider);
        }
        dlclose(m_library);
    }
    m_provider = nullptr;
    m_library = nullptr;
}

// The old provider is dropped first, so after a failed load there is none at all rather than the
// previous one. The members are set only when both library and provider exist; they are therefore
// both set or both null.
bool CEncrypter::LoadProvider(const std::wstring& path) {
    UnloadProvider();
    std::string narrow;
    if (!IsTrustedProviderFile(path, &narrow)) return false;
    // RTLD_NOW resolves the library's symbols here, so an unresolved one fails the load and not
    // some later call. RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
    void* library = dlopen(narrow.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    auto factory =
        reinterpret_cast<ProviderFactoryFunction>(dlsym(library, kProviderFactoryExport));
    // A missing factory export and a factory that returns null end the same way: the library is
    // closed and the load fails.
    IEncryptProvider* provider = factory ? factory() : nullptr;
    if (!provider) {
        dlclose(library);
        return false;
    }
    m_library = library;
    m_provider = provider;
    return true;
}

bool CEncrypter::LoadProviderFromFolder(const std::wstring& programFolder) {
    const std::wstring path = ProviderLibraryPath(programFolder);
    if (path.empty()) {
        // Matches a failed LoadProvider: the earlier provider is gone here too.
        UnloadProvider();
        return false;
    }
    return LoadProvider(path);
}

// The buffer must hold kProviderInfoSize bytes. It is zeroed before the provider is looked for, so
// a caller that passed a buffer reads empty texts when there is none.
bool CEncrypter::GetProviderInfo(char* buffer) {
    if (!buffer) return false;
    std::memset(buffer, 0, kProviderInfoSize);
    if (!m_library || !m_provider) return false;
    std::lock_guard<std::mutex> lock(m_providerMutex);
    const bool filled = m_provider->GetInfo(buffer);
    // Ends the last slot whatever the provider wrote there.
    buffer[kProviderInfoSize - 1] = '\0';
    return filled;
}

bool CEncrypter::QueryProvider() {
    if (!m_provider) return false;
    std::lock_guard<std::mutex> lock(m_providerMutex);
    return m_provider->Query();
}

bool CEncrypter::CanExport() {
    // The built-in cipher takes precedence and is ready once a credential has opened it; a
    // provider decides for itself.
    if (m_builtin) return m_builtin->IsOpen();
    if (!m_provider) return false;
    std::lock_guard<std::mutex> lock(m_providerMutex);
    return m_provider->CanExport();
}

// Passes the whole source through one provider context, block by block. Direction 1 enciphers and
// 0 deciphers, as EncryptEntry and DecryptEntry pass them. The caller must have checked
// m_provider. The mutex is held to the end, so one run never interleaves with another's calls, and
// nothing called from here may lock it again.
bool CEncrypter::RunCipher(IFileStream* source, IFileStream* target, int32_t direction) {
    std::lock_guard<std::mutex> lock(m_providerMutex);
    const int32_t context = m_provider->NewContext(direction);
    if (context < 0) return false;
    uint8_t buffer[kProviderBufferSize];
    // Handles the result of Update and Final alike: a negative count is a failure, and zero means
    // that the provider has nothing to hand over yet, which is no error.
    auto append = [&](int32_t count, const uint8_t* output) {
        if (count < 0) return false;
        if (count == 0) return true;
        // Output left in our block buffer must fit in it.
        if (!output || (output == buffer && static_cast<size_t>(count) > sizeof buffer))
            return false;
        return target->WriteBlock(output, static_cast<size_t>(count));
    };

    const FileSize size = source->GetSize();
    // A negative size counts as failure, yet the code still goes on to Final so that the context
    // is ended. An empty source makes no Update call, only Final.
    bool ok = size >= 0;
    for (FileSize at = 0; ok && at < size;) {
        // Only the last block may be short: a source of two and a half blocks gives two full
        // Updates and one of half a block.
        const size_t want = static_cast<size_t>(std::min<FileSize>(size - at, kProviderBlockSize));
        if (!ReadExact(source, buffer, at, want)) {
            ok = false;
            break;
        }
        at += static_cast<FileSize>(want);
        // Set anew for each call, because the provider may answer in place or point output at
        // memory of its own.
        uint8_t* output = buffer;
        const int32_t count =
            m_provider->Update(context, buffer, static_cast<int32_t>(want), &output, direction);
        ok = append(count, output);
    }
    // Final also ends a context whose updates failed.
    uint8_t* output = buffer;
    const int32_t count = m_provider->Final(context, &output, direction);
    // append stands first, so the final output is handled even after an earlier failure, while the
    // result stays false.
    ok = append(count, output) && ok;
    // The buffer has held plain text in either direction, so it is wiped before the stack space is
    // reused.
    WipeBytes(buffer, sizeof buffer);
    return ok;
}

// Deflates before enciphering, since enciphered bytes hardly compress; DecryptEntry undoes the
// steps in reverse order. This works through a loaded provider only and returns null without one.
// The caller owns the returned stream.
IFileStream* CEncrypter::EncryptEntry(IFileStream* part) {
    if (!part) return nullptr;
    CStreamRef compressed = CStreamRef::Adopt(DeflateStream(part));
    if (!compressed || !m_provider) return nullptr;
    CStreamRef enciphered = CreateNamedMemoryStreamShared(std::wstring());
    if (!enciphered || !RunCipher(compressed.Get(), enciphered.Get(), 1)) return nullptr;
    return enciphered.Detach();
}

IFileStream* CEncrypter::DecryptEntry(IFileStream* entry) {
    // Takes over the entry at once, so it is released on each return, failures included; the
    // caller must not use its pointer afterwards.
    CStreamRef source = CStreamRef::Adopt(entry);
    if (source && m_builtin) {
        // Not deflated before enciphering: the plain part is at most as long
        // as the stored one, which the inflate bound limits as well.
        const FileSize size = source->GetSize();
        // Checked before anything is read into memory. An empty entry is refused too.
        if (size <= 0 || static_cast<uint64_t>(size) > m_inflateLimits.maxBytes) return nullptr;
        std::string stored;
        std::string plain;
        if (!ReadWholeStream(source.Get(), stored) ||
            !m_builtin->Decipher(reinterpret_cast<const uint8_t*>(stored.data()), stored.size(),
                                 plain))
            return nullptr;
        return CreateMemoryStreamCopy(plain.data(), plain.size()).Detach();
    }
    if (!source || !m_provider) return nullptr;
    CStreamRef deciphered = CreateNamedMemoryStreamShared(std::wstring());
    if (!deciphered || !RunCipher(source.Get(), deciphered.Get(), 0)) return nullptr;
    // The limits bound how far a small entry may expand.
    return InflateStream(deciphered.Get(), m_inflateLimits);
}

// The text written as DecryptSeed. Until Activate has run, a seed read from the package is
// returned as it stands; after that, or without such a seed, the provider is asked. Without a
// provider the result is empty, even when the built-in cipher is in use.
std::wstring CEncrypter::GetParameters() {
    if (!m_provider) return {};
    if (!m_opened && !m_decryptSeed.empty()) return m_decryptSeed;
    std::lock_guard<std::mutex> lock(m_providerMutex);
    // The first call passes no buffer and only asks for the size; the second fills a buffer of
    // that size.
    const int32_t size = m_provider->GetParameters(nullptr, 0);
    if (size <= 0 || size > kMaxParameterBytes) return {};
    std::string text(static_cast<size_t>(size), '\0');
    const int32_t filled = m_provider->GetParameters(text.data(), size);
    if (filled <= 0) return {};
    // The second answer may differ from the first. With a size of 64, a filled count of 60 cuts
    // the text to 60 bytes, and one of 70 leaves it at 64.
    text.resize(std::min<size_t>(text.size(), static_cast<size_t>(filled)));
    return Utf8ToWide(text.data(), text.size());
}

// Reads an entry through OpenStoredEntry, for the seed part and for the map that the built-in
// cipher wants still enciphered. The size is checked first, so an oversized entry is never loaded;
// exactly maxBytes is accepted, an empty entry is not.
bool CEncrypter::ReadStoredEntry(const std::wstring& location, size_t maxBytes,
                                 std::string& out) const {
    CParser* parser = m_owner ? m_owner->GetParser() : nullptr;
    CPackageArchive* archive = parser ? parser->GetArchive() : nullptr;
    const std::wstring path = JoinPackagePath(L"", location);
    if (!archive || path.empty()) return false;
    CStreamRef stream = CStreamRef::Adopt(archive->OpenStoredEntry(path));
    if (!stream) return false;
    const FileSize size = stream->GetSize();
    if (size <= 0 || static_cast<uint64_t>(size) > maxBytes) return false;
    return ReadWholeStream(stream.Get(), out);
}

int CEncrypter::InitProvider() {
    // A repeated call starts over, and a failure below leaves no built-in cipher behind.
    m_builtin.reset();
    if (!m_provider && !m_decryptSeedLoc.empty()) {
        // Another producer's layout, with its seed in a part of its own.
        std::string seed;
        if (!ReadStoredEntry(m_decryptSeedLoc, kMaxSeedPartBytes, seed)) return kInitUnavailable;
        auto cipher = std::make_unique<CGmt0099Cipher>();
        // The cipher reaches m_builtin only after its seed was accepted, so the other methods can
        // take a non-null m_builtin as initialised.
        if (!cipher->Init(seed)) return kInitUnavailable;
        m_builtin = std::move(cipher);
        return m_builtin->NeededAnswer();
    }
    if (!m_provider || m_decryptSeed.empty()) return kInitUnavailable;
    std::string seed = WideToUtf8(m_decryptSeed);
    if (seed.size() > static_cast<size_t>(INT32_MAX)) return kInitUnavailable;
    int answer;
    {
        // The lock ends with this block because LoadEntriesMap may reach RunCipher through
        // DecryptEntry. RunCipher locks the same mutex, which is not recursive, so holding it
        // longer would deadlock.
        std::lock_guard<std::mutex> lock(m_providerMutex);
        answer = m_provider->Init(seed.data(), static_cast<int32_t>(seed.size()));
    }
    // Only a provider that is ready without a credential can decipher the map now; for other
    // answers it is loaded after an OpenWith call. The outcome of the load does not change the
    // answer.
    if (answer == kProviderReady) LoadEntriesMap(m_entriesMapLoc);
    return answer;
}

// Shared by both ways of opening the built-in cipher: open receives the enciphered map along with
// the credential its caller captured. If it fails, the records already held stay untouched.
bool CEncrypter::OpenBuiltin(const std::function<bool(const std::string& mapCipher)>& open) {
    std::string map;
    if (!ReadStoredEntry(m_entriesMapLoc, kMaxEntriesMapBytes, map) || !open(map)) return false;
    // A key taken afresh reads its map afresh.
    m_entries.clear();
    // LoadEntriesMap returns at once while this is set, and it keeps the first record of a path;
    // hence both the reset and the clearing.
    m_mapSettled = false;
    return LoadEntriesMap(m_entriesMapLoc);
}

bool CEncrypter::OpenWithCertificate(const char* path, const char* password, size_t length) {
    if (m_builtin) {
        if (!path) return false;
        return OpenBuiltin([&](const std::string& map) {
            return m_builtin->OpenWithPfxFile(path, password ? password : "", password ? length : 0,
                                              map);
        });
    }
    // The provider takes the length as a 32-bit signed number, so a longer one is refused rather
    // than cut.
    if (!m_provider || !path || length > static_cast<size_t>(INT32_MAX)) return false;
    bool opened;
    {
        std::lock_guard<std::mutex> lock(m_providerMutex);
        opened = m_provider->OpenWithCertificate(path, password ? password : "",
                                                 static_cast<int32_t>(password ? length : 0));
    }
    // The result tells only whether the provider accepted the credential. With the built-in
    // cipher, by contrast, an unreadable map makes the call fail.
    if (opened) LoadEntriesMap(m_entriesMapLoc);
    return opened;
}

bool CEncrypter::OpenWithPassword(const char* password, size_t length) {
    if (m_builtin) {
        // A null password is refused here, while a provider receives it as an empty text of length
        // 0.
        if (!password) return false;
        return OpenBuiltin(
            [&](const std::string& map) { return m_builtin->OpenWithPassword(password, length, map); });
    }
    if (!m_provider || length > static_cast<size_t>(INT32_MAX)) return false;
    bool opened;
    {
        std::lock_guard<std::mutex> lock(m_providerMutex);
        opened = m_provider->OpenWithPassword(password ? password : "",
                                              static_cast<int32_t>(password ? length : 0));
    }
    if (opened) LoadEntriesMap(m_entriesMapLoc);
    return opened;
}

// The path goes on as UTF-8 but the password as GB18030. The converted password is wiped whether
// or not the opening succeeded.
bool CEncrypter::OpenWithCertificate(const std::wstring& path, const std::wstring& password) {
    const std::string narrowPath = WideToUtf8(path);
    std::string bytes = WideToGb18030(password);
    const bool opened = OpenWithCertificate(narrowPath.c_str(), bytes.data(), bytes.size());
    WipeString(bytes);
    return opened;
}

bool CEncrypter::OpenWithPassword(const std::wstring& password) {
    std::string bytes = WideToGb18030(password);
    const bool opened = OpenWithPassword(bytes.data(), bytes.size());
    WipeString(bytes);
    return opened;
}

// Mode 2 is what IsActivated reports. m_opened also makes GetParameters ask the provider instead
// of repeating the seed that was read.
bool CEncrypter::Activate() {
    if (!CanExport()) return false;
    m_mode = 2;
    m_opened = true;
    return true;
}

// Activates for the time of a copy only. m_modeBeforeCopy doubles as the running mark: 0 means no
// copy, so a second Begin fails, and the mode saved here must not be 0 or EndPlainCopy would not
// restore it. m_opened stays as it was, unlike in Activate.
bool CEncrypter::BeginPlainCopy() {
    if (m_modeBeforeCopy != 0 || !CanExport()) return false;
    m_modeBeforeCopy = m_mode;
    m_mode = 2;
    return true;
}

void CEncrypter::EndPlainCopy() {
    // Makes a call without a successful BeginPlainCopy harmless to the current mode.
    if (m_modeBeforeCopy == 0) return;
    m_mode = m_modeBeforeCopy;
    m_modeBeforeCopy = 0;
}

bool CEncrypter::IsActivated() const { return m_mode == 2; }

// Searches the current records only: what AddEntry collects is not found before
// CommitSavedEntries. An unlisted path gives an empty text.
std::wstring CEncrypter::FindEntry(const std::wstring& plainPath) {
    const auto it = m_entries.find(plainPath);
    return it == m_entries.end() ? std::wstring() : it->second.encryptedPath;
}

bool CEncrypter::FindEntryRecord(const std::wstring& plainPath, EncryptedEntry& out) const {
    const auto it = m_entries.find(plainPath);
    if (it == m_entries.end()) return false;
    out = it->second;
    return true;
}

void CEncrypter::AddEntry(const std::wstring& plainPath, const std::wstring& encryptedPath,
                          const std::string& decryptSeed) {
    if (plainPath.empty()) return;
    // A save that did not announce itself starts its map here, keeping the
    // records of the package being read.
    if (!m_saveStarted) BeginSavedEntries(true);
    // A later record replaces an earlier one for the same path, whereas in a loaded map the first
    // stands.
    m_savedEntries[plainPath] = EncryptedEntry{plainPath, encryptedPath, Utf8ToWide(decryptSeed)};
}

// Also abandons a save in progress. m_mapSettled keeps its value, so a settled map is not read
// again.
void CEncrypter::ClearEntries() {
    m_entries.clear();
    m_savedEntries.clear();
    m_saveStarted = false;
}

// With keepListed the save starts from the current records and adds to them; without it, only
// parts added from now on are listed.
void CEncrypter::BeginSavedEntries(bool keepListed) {
    m_savedEntries = keepListed ? m_entries : EncryptedEntryMap();
    m_saveStarted = true;
}

void CEncrypter::CommitSavedEntries() {
    if (!m_saveStarted) return;
    // Replaces the records rather than merging them: a path not collected in this save is no
    // longer listed. The clear that follows gives the moved-from map a defined, empty state.
    m_entries = std::move(m_savedEntries);
    m_savedEntries.clear();
    m_saveStarted = false;
    // The map is the one this save wrote: nothing to read again.
    m_mapSettled = true;
}

bool CEncrypter::LoadEntriesMap(const std::wstring& location) {
    // Settled means not to be read again: a save has set the records, or the map was read but
    // could not be understood. A missing archive or a stream that does not open leaves it unset,
    // so a call after the credential is given tries again.
    if (m_mapSettled) return true;
    // Remembered before anything can fail, because the later attempts from the OpenWith methods
    // use this field.
    m_entriesMapLoc = location;
    const std::wstring path = JoinPackagePath(L"", location);
    CParser* parser = m_owner ? m_owner->GetParser() : nullptr;
    CPackageArchive* archive = parser ? parser->GetArchive() : nullptr;
    if (!archive || path.empty()) return false;

    // The map is stored enciphered like a part. The archive deciphers it
    // when this encrypter is its filter; a plain archive is deciphered here.
    CStreamRef stream;
    if (archive->GetFilter() == this) {
        stream = CStreamRef::Adopt(archive->OpenEntry(path));
    } else if (!archive->GetFilter()) {
        IFileStream* raw = archive->OpenEntry(path);
        // DecryptEntry takes over raw. With some other filter on the archive neither branch runs,
        // and the load fails below.
        stream = CStreamRef::Adopt(raw ? DecryptEntry(raw) : nullptr);
    }
    if (!stream) return false;
    if (m_builtin) {
        std::string text;
        std::vector<Gmt0099MapRecord> records;
        if (!ReadWholeStream(stream.Get(), text) || !ReadGmt0099EntriesMap(text, records)) {
            m_mapSettled = true;
            return false;
        }
        // Its paths are absolute ("/OFD.xml"); the package's are not.
        for (const Gmt0099MapRecord& record : records) {
            // Brings the path to the form FindEntry is asked for; one that normalises to nothing
            // is skipped.
            std::wstring plain = NormalizeEntryPath(record.path);
            if (plain.empty()) continue;
            m_entries.try_emplace(plain, EncryptedEntry{plain, record.encryptedPath, {}});
        }
        return true;
    }
    XmlDocumentPtr document(XmlParseStream(stream.Get()));
    XmlNodePtr root = XmlGetRootElement(document.get());
    if (!root) {
        m_mapSettled = true;
        return false;
    }
    // Records are added to those already in m_entries, and an ID element replaces the m_id read
    // from EncryptInfo.
    ForEachChildElement(root, [&](XmlNodePtr child, const std::string& name) {
        if (name == "ID") {
            m_id = ReadSignedInt(XmlGetText(child));
            return;
        }
        if (name != "EncryptEntry") return;
        EncryptedEntry record;
        ForEachChildElement(child, [&](XmlNodePtr field, const std::string& fieldName) {
            if (fieldName == "Path")
                record.path = XmlGetText(field);
            else if (fieldName == "EPath")
                record.encryptedPath = XmlGetText(field);
            else if (fieldName == "DecryptSeed")
                record.decryptSeed = XmlGetText(field);
        });
        // The first record of a path stands.
        if (!record.path.empty()) m_entries.try_emplace(record.path, record);
    });
    return true;
}

// Collects what InitProvider and the later map load need, without opening anything. Child elements
// are read after the attributes, so where a producer writes both, the element's text wins.
void CEncrypter::ReadEncryptInfo(XmlNodePtr element) {
    // Other producers write the ID and the provider texts as attributes.
    std::wstring attribute;
    if (XmlGetAttribute(element, "ID", attribute)) m_id = ReadSignedInt(attribute);
    ForEachChildElement(element, [&](XmlNodePtr child, const std::string& name) {
        if (name == "ID") {
            m_id = ReadSignedInt(XmlGetText(child));
        } else if (name == "Provider") {
            XmlGetAttribute(child, "Name", m_name);
            XmlGetAttribute(child, "Company", m_company);
            XmlGetAttribute(child, "Version", m_version);
            ForEachChildElement(child, [&](XmlNodePtr field, const std::string& fieldName) {
                if (fieldName == "Name")
                    m_name = XmlGetText(field);
                else if (fieldName == "Company")
                    m_company = XmlGetText(field);
                else if (fieldName == "Version")
                    m_version = XmlGetText(field);
                else if (fieldName == "ProtocolVer")
                    m_protocolVer = XmlGetText(field);
                else if (fieldName == "ExtendData")
                    m_extendData = XmlGetText(field);
            });
        } else if (name == "EncryptDate") {
            m_encryptDate = XmlGetText(child);
        } else if (name == "EncryptScope") {
            m_encryptScope = XmlGetText(child);
        } else if (name == "DecryptSeed") {
            // The seed itself, for a loaded provider; DecryptSeedLoc instead names the part that
            // holds the seed for the built-in cipher.
            m_decryptSeed = XmlGetText(child);
        } else if (name == "EntriesMapLoc") {
            m_entriesMapLoc = XmlGetText(child);
        } else if (name == "DecryptSeedLoc") {
            m_decryptSeedLoc = XmlGetText(child);
        }
    });
}

// A non-empty name set here keeps WriteEncryptInfo from asking the provider for its own texts.
void CEncrypter::SetProviderTexts(const std::wstring& name, const std::wstring& company,
                                  const std::wstring& version, const std::wstring& protocolVer,
                                  const std::wstring& extendData) {
    m_name = name;
    m_company = company;
    m_version = version;
    m_protocolVer = protocolVer;
    m_extendData = extendData;
}

// The slot order, from name to extend data, is fixed between this code and the provider. If the
// provider gives no information, all five texts are emptied, so none is left over from an earlier
// package.
void CEncrypter::TakeProviderInfo() {
    char buffer[kProviderInfoSize];
    if (GetProviderInfo(buffer)) {
        m_name = InfoText(buffer, 0);
        m_company = InfoText(buffer, 1);
        m_version = InfoText(buffer, 2);
        m_protocolVer = InfoText(buffer, 3);
        m_extendData = InfoText(buffer, 4);
    } else {
        SetProviderTexts({}, {}, {}, {}, {});
    }
}

// Builds the element and, on the way, writes the entries map as a part. Call it after the other
// enciphered parts have been added, since a later one would be missing from the map. The caller
// owns the returned node; on failure it is freed and null is returned.
XmlNodePtr CEncrypter::WriteEncryptInfo(CSaveContext* context) {
    if (m_name.empty()) TakeProviderInfo();
    XmlNodePtr info = XmlNewPrefixedElement("ofd", "EncryptInfo");
    if (!info) return nullptr;
    bool ok = XmlAppendTextElement(info, "ofd", "ID", kWrittenId) != nullptr;
    XmlNodePtr provider = XmlAppendTextElement(info, "ofd", "Provider", {});
    // Each step runs only while ok holds, so the first failure skips the rest and leads to the
    // single clean-up below.
    ok = ok && provider && XmlAppendTextElement(provider, "ofd", "Name", m_name) &&
         XmlAppendTextElement(provider, "ofd", "Company", m_company) &&
         XmlAppendTextElement(provider, "ofd", "Version", m_version) &&
         XmlAppendTextElement(provider, "ofd", "ProtocolVer", m_protocolVer) &&
         XmlAppendTextElement(provider, "ofd", "ExtendData", m_extendData);
    ok = ok && XmlAppendTextElement(info, "ofd", "EncryptScope", kWrittenScope) &&
         XmlAppendTextElement(info, "ofd", "EncryptDate", FormatLocalTime("%Y-%m-%d %H:%M:%S")) &&
         XmlAppendTextElement(info, "ofd", "DecryptSeed", GetParameters());
    // Comes before EntriesMapLoc, so the element never names a map that could not be written.
    ok = ok && WriteEntriesMap(context, kEntriesMapPath);
    ok = ok && XmlAppendTextElement(info, "ofd", "EntriesMapLoc", kEntriesMapPath);
    if (!ok) {
        XmlFreeNode(info);
        return nullptr;
    }
    return info;
}

bool CEncrypter::WriteEntriesMap(CSaveContext* context, const std::wstring& path) {
    if (!context) return false;
    XmlDocumentPtr document(XmlNewDocument("ofd", "EncryptedEntries"));
    if (!document || !XmlAddNamespace(document.get(), "ofd", kOfdUri)) return false;
    XmlNodePtr root = XmlGetRootElement(document.get());
    if (!XmlAppendTextElement(root, "ofd", "ID", kWrittenId)) return false;
    // During a save the map describes the package being written; otherwise it repeats the current
    // records.
    const EncryptedEntryMap& entries = m_saveStarted ? m_savedEntries : m_entries;
    for (const auto& [key, record] : entries) {
        // The map does not list itself.
        if (key == path) continue;
        XmlNodePtr entry = XmlAppendTextElement(root, "ofd", "EncryptEntry", {});
        if (!entry) return false;
        // Empty fields are left out rather than written as empty elements, so a record without a
        // seed has no DecryptSeed.
        if (!record.path.empty() && !XmlAppendTextElement(entry, "ofd", "Path", record.path)) return false;
        if (!record.encryptedPath.empty() &&
            !XmlAppendTextElement(entry, "ofd", "EPath", record.encryptedPath))
            return false;
        if (!record.decryptSeed.empty() &&
            !XmlAppendTextElement(entry, "ofd", "DecryptSeed", record.decryptSeed))
            return false;
    }
    CStreamRef stream = CreateNamedMemoryStreamShared(path);
    if (!stream || !XmlSaveToStream(document.get(), stream.Get())) return false;
    WriteFlags flags;
    flags.writeEntry = true;
    flags.reference = false;
    // The map is stored enciphered like the parts it lists, which is why LoadEntriesMap has to
    // decipher it.
    flags.encrypt = true;
    if (!context->WritePartShared(stream, path, flags)) return false;
    // Written through the context, which listed the map among the parts.
    m_savedEntries.erase(path);
    return true;
}

}  // namespace XK
