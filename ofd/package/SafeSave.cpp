#include "ofd/package/SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ofd/package/CEnvCreator.h"
#include "ofd/package/CEncrypter.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CEnvParser.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CReadCreator.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

namespace {

// The permission bits a file put in place of target gets: target's own, or
// 0666 less the process umask for a new file.
mode_t ReplacementMode(const std::filesystem::path& target) {
    struct stat existing {};
    return ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : (0666 & ~ProcessUmask());
}

std::filesystem::path FolderOf(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Whether target may be replaced: missing, or a regular file (or a link to
// one) that is not write-protected, in a folder that is not write-protected
// either. Renaming over a device or a FIFO would swap the node for a file; a
// write-protected file or folder is kept as the user set it (root too).
bool IsReplaceable(const std::filesystem::path& target) {
    struct stat existing {};
    const std::filesystem::path folder = FolderOf(target);
    if (::stat(folder.c_str(), &existing) != 0 || !S_ISDIR(existing.st_mode) ||
        IsWriteProtected(existing, folder.c_str()))
        return false;
    if (::stat(target.c_str(), &existing) == 0 &&
        (!S_ISREG(existing.st_mode) || IsWriteProtected(existing, target.c_str())))
        return false;
    if (::lstat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
        return false;
    return true;
}

// Creates "<folder>/.<name><infix>XXXXXX<suffix>" exclusively (mkstemps never
// follows a link) with the given mode; the path, empty on failure.
std::string CreateSibling(const std::filesystem::path& target, const std::string& infix,
                          const std::string& suffix, mode_t mode) {
    std::string name(1, '.');
    name += target.filename().string();
    name += infix;
    name += "XXXXXX";
    name += suffix;
    const std::string pattern = (FolderOf(target) / name).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkstemps(buffer.data(), static_cast<int>(suffix.size()));
    if (fd < 0) return {};
    const bool ok = ::fchmod(fd, mode) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(buffer.data());
        return {};
    }
    return std::string(buffer.data());
}

// Makes the rename itself durable; a failure here loses nothing.
void SyncFolder(const std::filesystem::path& target) {
    const int fd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

RenameFunction g_rename = &::rename;

// Flushes the written temporary file to disk, gives it mode and renames it
// over target, then flushes the folder. False when a step fails; the
// temporary file is then still there, and target untouched.
bool PutInPlace(const std::string& temporary, const std::filesystem::path& target, mode_t mode) {
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::fsync(fd) == 0 &&
                    ((info.st_mode & 07777) == mode || ::fchmod(fd, mode) == 0);
    ::close(fd);
    if (!ok || g_rename(temporary.c_str(), target.c_str()) != 0) return false;
    SyncFolder(target);
    return true;
}

// Removes the temporary file unless it was renamed into place.
class CTemporaryFile {
public:
    ~CTemporaryFile() {
        if (!m_path.empty()) ::unlink(m_path.c_str());
    }
    // Creates "<folder>/.<name>.XXXXXX" exclusively; false on failure.
    bool Create(const std::filesystem::path& target) {
        m_path = CreateSibling(target, ".", {}, ReplacementMode(target));
        return !m_path.empty();
    }
    const std::string& Path() const { return m_path; }
    void Release() { m_path.clear(); }

private:
    std::string m_path;
};

bool WritePackage(CParser* parser, IFileStream* output, const SaveOptions& options,
                  uint8_t entryFileMode, std::string* failedPart) {
    std::unique_ptr<CReadCreator> creator(CreateReadCreator(parser));
    if (!creator) return false;
    creator->SetEntryFileMode(entryFileMode);
    // Every step runs, so that the creator is closed whatever happens; any
    // failure condemns the output.
    bool ok = creator->Start(output, options) == kCreatorStarted;
    ok = ok && creator->Continue() == kCreatorDone;
    ok = creator->Close() == kCreatorDone && ok;
    if (!ok && failedPart) *failedPart = creator->GetFailedPart();
    return ok;
}

// Wraps content again with the envelope's key, cipher and description into
// output. Every step runs, so that the creator is closed whatever happens.
bool WrapEnvelope(CEnvParser* envelope, IFileStream* content, IFileStream* output) {
    std::unique_ptr<CEnvCreator> creator(CreateEnvCreator(envelope, content));
    if (!creator) return false;
    bool ok = creator->SetOutput(output) == 0;
    ok = ok && creator->Write() == 0;
    ok = creator->Close() == 0 && ok;
    return ok;
}

// Writes through write(output) into a new temporary file beside target,
// flushes it and renames it over target (IsReplaceable). Any failure before
// the rename removes the temporary file.
template <typename Write>
bool ReplaceFile(const std::filesystem::path& target, Write write) {
    if (!IsReplaceable(target)) return false;
    CTemporaryFile temporary;
    if (!temporary.Create(target)) return false;
    {
        CStreamRef output =
            CStreamRef::Adopt(OpenFileStream(Utf8ToWide(temporary.Path()), kFileReadWrite));
        if (!output || !write(output.Get())) return false;
        if (!output->Flush()) return false;
    }
    if (!PutInPlace(temporary.Path(), target, ReplacementMode(target))) return false;
    temporary.Release();
    return true;
}

}  // namespace

bool IsWriteProtected(const struct stat& status, const char* path) {
    if (::geteuid() == 0) return (status.st_mode & 0222) == 0;
    return ::access(path, W_OK) != 0 && errno == EACCES;
}

// The process umask from /proc (reading it with umask() would change it for
// a moment under other threads); 077 when it cannot be read.
mode_t ProcessUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "Umask:") != 0) continue;
        mode_t mask = 0;
        for (char c : line.substr(6)) {
            if (c >= '0' && c <= '7') mask = static_cast<mode_t>(mask * 8 + static_cast<mode_t>(c - '0'));
        }
        return mask & 0777;
    }
    return 077;
}

bool SavePackageToFile(CParser* parser, const std::wstring& path, const SaveOptions& options,
                       uint8_t entryFileMode, std::string* failedPart) {
    if (!parser || path.empty() || !parser->GetArchive()) return false;
    const bool replaced = ReplaceFile(std::filesystem::path(WideToUtf8(path)), [&](IFileStream* output) {
        return WritePackage(parser, output, options, entryFileMode, failedPart);
    });
    if (!replaced) return false;

    // The parser reads the saved package from now on; the old file stays
    // readable through the archive until the rebind.
    CStreamRef saved = CStreamRef::Adopt(OpenFileStream(path, kFileReadOnly));
    if (!saved) return false;
    parser->Reopen(saved.Get());
    CPackageArchive* archive = parser->GetArchive();
    return archive && archive->GetSourceStream() == saved.Get() && archive->GetEntryCount() > 0;
}

std::wstring OpenSiblingTempFile(const std::wstring& target) {
    if (target.empty()) return {};
    const std::filesystem::path path(WideToUtf8(target));
    if (path.filename().empty() || !IsReplaceable(path)) return {};
    const std::string extension = path.extension().string();
    const std::string created = CreateSibling(path, ".tempSign-", extension, 0600);
    return created.empty() ? std::wstring() : Utf8ToWide(created);
}

bool CommitSiblingTempFile(const std::wstring& temp, const std::wstring& target) {
    if (temp.empty()) return false;
    const std::string temporary = WideToUtf8(temp);
    const std::filesystem::path path(WideToUtf8(target));
    if (target.empty() || temp == target || !IsReplaceable(path) ||
        !PutInPlace(temporary, path, ReplacementMode(path))) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

RenameFunction SetRenameFunctionForTesting(RenameFunction function) {
    RenameFunction previous = g_rename;
    g_rename = function ? function : &::rename;
    return previous;
}

CStreamRef SavePackageToMemory(CParser* parser, const SaveOptions& options) {
    if (!parser || !parser->GetArchive()) return {};
    CStreamRef output = CreateNamedMemoryStreamShared(L"package.ofd");
    if (!output || !WritePackage(parser, output.Get(), options, 0, nullptr)) return {};
    return output;
}

CStreamRef SavePlainCopyToMemory(CParser* parser) {
    if (!parser || !parser->GetArchive()) return {};
    CEncrypter* encrypter = parser->GetEncrypterMgr()->GetDefaultEncrypter();
    if (!encrypter) return SavePackageToMemory(parser, SaveOptions{});
    SaveOptions options;
    options.encrypter = encrypter;
    // Already in decrypt mode for good: the copy is what the next save
    // writes anyway.
    if (encrypter->IsActivated()) return SavePackageToMemory(parser, options);
    if (!encrypter->BeginPlainCopy()) return {};
    CStreamRef copy = SavePackageToMemory(parser, options);
    encrypter->EndPlainCopy();
    return copy;
}

CStreamRef SaveEnvelopeToMemory(CEnvParser* envelope, CParser* inner) {
    if (!envelope || !inner) return {};
    CStreamRef content = SavePackageToMemory(inner, SaveOptions{});
    CStreamRef output = CreateNamedMemoryStreamShared(L"envelope.ofd");
    if (!content || !output || !WrapEnvelope(envelope, content.Get(), output.Get())) return {};
    return output;
}

bool SaveEnvelopeToFile(CEnvParser* envelope, CParser* inner, const std::wstring& path) {
    if (!envelope || !inner || path.empty()) return false;
    CStreamRef content = SavePackageToMemory(inner, SaveOptions{});
    if (!content) return false;
    const bool replaced = ReplaceFile(std::filesystem::path(WideToUtf8(path)), [&](IFileStream* output) {
        return WrapEnvelope(envelope, content.Get(), output);
    });
    if (!replaced) return false;

    // Both parsers read the new bytes from now on: the envelope its file,
    // the inner parser the inner package just written.
    CStreamRef saved = CStreamRef::Adopt(OpenFileStream(path, kFileReadOnly));
    if (!saved || !envelope->SetNewContent(content.Get())) return false;
    return envelope->Resave(saved.Get(), inner);
}

}  // namespace XK
