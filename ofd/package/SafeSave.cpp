#include "ofd/package/SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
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

// Creates "<folder>/.<name><infix>XXXXXX<suffix>" exclusively (mkostemps
// never follows a link); its descriptor and path, -1 on failure with errno
// set.
int CreateSiblingFile(const std::filesystem::path& target, const std::string& infix, const std::string& suffix,
                      std::string& path) {
    std::string name(1, '.');
    name += target.filename().string();
    name += infix;
    name += "XXXXXX";
    name += suffix;
    const std::string pattern = (FolderOf(target) / name).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkostemps(buffer.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd >= 0) path.assign(buffer.data());
    return fd;
}

// The same with the given mode, closed; the path, empty on failure.
std::string CreateSibling(const std::filesystem::path& target, const std::string& infix,
                          const std::string& suffix, mode_t mode) {
    std::string path;
    const int fd = CreateSiblingFile(target, infix, suffix, path);
    if (fd < 0) return {};
    const bool ok = ::fchmod(fd, mode) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(path.c_str());
        return {};
    }
    return path;
}

std::atomic<FolderSyncObserver> g_folderSyncObserver{nullptr};

// Makes the rename itself durable; a failure here loses nothing (the file
// is in place under its new name either way).
void SyncFolder(const std::filesystem::path& target) {
    const std::filesystem::path folder = FolderOf(target);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (synced)
        if (FolderSyncObserver observer = g_folderSyncObserver.load()) observer(folder.string());
}

RenameFunction g_rename = &::rename;

// The link() fallback for file systems without RENAME_NOREPLACE.
int RenameNoReplace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (::link(from, to) != 0) return -1;
    ::unlink(from);
    return 0;
}

// Bytes left before the simulated full disk; negative: no limit.
std::atomic<int64_t> g_writeLimit{-1};

// How many of size bytes the limit lets through now.
size_t AllowedBytes(size_t size) {
    int64_t left = g_writeLimit.load();
    while (left >= 0) {
        const int64_t take = std::min<int64_t>(left, static_cast<int64_t>(std::min<size_t>(size, INT64_MAX)));
        if (g_writeLimit.compare_exchange_weak(left, left - take)) return static_cast<size_t>(take);
    }
    return size;
}

// Writes size bytes at offset through the write limit; false with error
// when not all of them could be written.
bool CountedWrite(int fd, const void* data, int64_t offset, size_t size, int& error) {
    const auto* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const size_t allowed = AllowedBytes(size - done);
        if (allowed == 0) {
            error = ENOSPC;
            return false;
        }
        const ssize_t put = ::pwrite(fd, p + done, allowed, static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            error = put < 0 ? errno : ENOSPC;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

bool ReadAtFd(int fd, void* buffer, FileSize offset, size_t size, size_t* bytesRead) {
    auto* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, p + done, size - done, offset + static_cast<FileSize>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    *bytesRead = done;
    return true;
}

// A sibling temporary file as a stream's store: its own descriptor, every
// write counted.
class CSiblingFileStore final : public IRawStore {
public:
    explicit CSiblingFileStore(int fd) : m_fd(fd) {}
    ~CSiblingFileStore() override { ::close(m_fd); }

    FileSize Size() override { return m_size; }
    bool ReadAt(void* buffer, FileSize offset, size_t size, size_t* bytesRead) override {
        return ReadAtFd(m_fd, buffer, offset, size, bytesRead);
    }
    bool WriteAt(const void* data, FileSize offset, size_t size) override {
        int error = 0;
        if (!CountedWrite(m_fd, data, offset, size, error)) return false;
        m_size = std::max(m_size, offset + static_cast<FileSize>(size));
        return true;
    }
    bool Flush() override { return ::fsync(m_fd) == 0; }
    uint64_t MemoryUsage() override { return sizeof(*this); }

private:
    int m_fd;
    FileSize m_size = 0;
};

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

// The temporary file of a CSafeFile as a stream's store: reads from its
// descriptor, writes through the file (so that each one is checked and
// counted).
class CSafeFileStore final : public IRawStore {
public:
    CSafeFileStore(CSafeFile* file, int fd) : m_file(file), m_fd(fd) {}

    FileSize Size() override { return m_size; }
    bool ReadAt(void* buffer, FileSize offset, size_t size, size_t* bytesRead) override {
        return ReadAtFd(m_fd, buffer, offset, size, bytesRead);
    }
    bool WriteAt(const void* data, FileSize offset, size_t size) override {
        if (!m_file->WriteAt(data, offset, size)) return false;
        m_size = std::max(m_size, offset + static_cast<FileSize>(size));
        return true;
    }
    uint64_t MemoryUsage() override { return sizeof(*this); }

private:
    CSafeFile* m_file;
    int m_fd;
    FileSize m_size = 0;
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

// Writes through write(output) into a new temporary file beside target and
// puts it in place (CSafeFile). Any failure before the rename removes the
// temporary file.
template <typename Write>
bool ReplaceFile(const std::filesystem::path& target, Write write) {
    CSafeFile file;
    if (!file.Open(target.string())) return false;
    {
        CStreamRef output = file.Stream();
        if (!output || !write(output.Get()) || !output->Flush()) return false;
    }
    return file.Commit();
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

const char* ReplaceRefusal(const std::string& path) {
    if (path.empty()) return "in no folder";
    struct stat existing {};
    const std::filesystem::path folder = FolderOf(path);
    if (::stat(folder.c_str(), &existing) != 0 || !S_ISDIR(existing.st_mode)) return "in no folder";
    if (IsWriteProtected(existing, folder.c_str())) return "in a write-protected folder";
    if (::lstat(path.c_str(), &existing) != 0) return errno == ENOENT ? nullptr : "not a regular file";
    if (S_ISLNK(existing.st_mode)) return "a symbolic link";
    if (S_ISDIR(existing.st_mode)) return "a folder";
    if (S_ISFIFO(existing.st_mode)) return "a FIFO";
    if (S_ISCHR(existing.st_mode) || S_ISBLK(existing.st_mode)) return "a device";
    if (!S_ISREG(existing.st_mode)) return "not a regular file";
    if (IsWriteProtected(existing, path.c_str())) return "write-protected";
    return nullptr;
}

CSafeFile::~CSafeFile() { Cancel(); }

bool CSafeFile::Fail(SafeFileFailure failure, int error) {
    m_failed = true;
    m_failure = failure;
    m_errno = error;
    Cancel();
    return false;
}

bool CSafeFile::Open(const std::string& target, SafeTargetRule rule, SafeFileSync sync, int mode,
                     const std::string& infix, const std::string& suffix) {
    Cancel();
    m_target = target;
    m_rule = rule;
    m_sync = sync;
    m_end = 0;
    m_failed = false;
    m_failure = SafeFileFailure::kNone;
    m_errno = 0;
    m_refusal = nullptr;
    if (target.empty() || std::filesystem::path(target).filename().empty()) return Fail(SafeFileFailure::kNoName, 0);
    if (rule == SafeTargetRule::kReplace) {
        m_refusal = ReplaceRefusal(target);
        if (m_refusal) return Fail(SafeFileFailure::kNotReplaceable, 0);
    } else {
        struct stat existing {};
        if (::lstat(target.c_str(), &existing) == 0) return Fail(SafeFileFailure::kTargetExists, EEXIST);
    }
    const int fd = CreateSiblingFile(target, infix, suffix, m_temporary);
    if (fd < 0) return Fail(SafeFileFailure::kCannotCreate, errno);
    m_fd = fd;
    struct stat created {};
    if (::fstat(fd, &created) != 0) return Fail(SafeFileFailure::kCannotCreate, errno);
    m_device = created.st_dev;
    m_inode = created.st_ino;
    // An existing file keeps its permission bits; a new one gets the usual
    // 0666 less the umask (mkostemps makes 0600).
    const mode_t bits = mode < 0 ? ReplacementMode(target) : static_cast<mode_t>(mode & 07777);
    if (::fchmod(fd, bits) != 0) return Fail(SafeFileFailure::kCannotCreate, errno);
    return true;
}

bool CSafeFile::WriteAt(const void* data, int64_t offset, size_t size) {
    if (m_failed || m_fd < 0 || offset < 0 || (!data && size > 0)) return false;
    int error = 0;
    if (!CountedWrite(m_fd, data, offset, size, error)) return Fail(SafeFileFailure::kCannotWrite, error);
    m_end = std::max(m_end, offset + static_cast<int64_t>(size));
    return true;
}

bool CSafeFile::Write(const void* data, size_t size) { return WriteAt(data, m_end, size); }

CStreamRef CSafeFile::Stream() {
    if (m_failed || m_fd < 0) return {};
    return CStreamRef::Adopt(
        new CFileStream(std::make_unique<CSafeFileStore>(this, m_fd), Utf8ToWide(m_temporary)));
}

bool CSafeFile::Commit() {
    if (m_failed || m_fd < 0) return false;
    if (m_sync == SafeFileSync::kSynced && ::fsync(m_fd) != 0) return Fail(SafeFileFailure::kCannotWrite, errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) return Fail(SafeFileFailure::kCannotWrite, errno);
    // The name must still be the file written: a link put there would take
    // the target's place instead.
    struct stat named {};
    if (::lstat(m_temporary.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_dev != m_device ||
        named.st_ino != m_inode)
        return Fail(SafeFileFailure::kTemporaryReplaced, 0);
    if (m_rule == SafeTargetRule::kReplace) {
        // Checked again: a node may have been put there while writing.
        m_refusal = ReplaceRefusal(m_target);
        if (m_refusal) return Fail(SafeFileFailure::kNotReplaceable, 0);
        if (g_rename(m_temporary.c_str(), m_target.c_str()) != 0) return Fail(SafeFileFailure::kCannotWrite, errno);
    } else if (RenameNoReplace(m_temporary.c_str(), m_target.c_str()) != 0) {
        const int error = errno;
        return Fail(error == EEXIST ? SafeFileFailure::kTargetExists : SafeFileFailure::kCannotWrite, error);
    }
    m_temporary.clear();
    if (m_sync == SafeFileSync::kSynced) SyncFolder(m_target);
    return true;
}

void CSafeFile::Cancel() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

void SetFileWriteLimitForTesting(int64_t limit) { g_writeLimit.store(limit < 0 ? -1 : limit); }

FolderSyncObserver SetFolderSyncObserverForTesting(FolderSyncObserver observer) {
    return g_folderSyncObserver.exchange(observer);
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
    if (path.filename().empty() || ReplaceRefusal(path.string())) return {};
    const std::string extension = path.extension().string();
    const std::string created = CreateSibling(path, ".tempSign-", extension, 0600);
    return created.empty() ? std::wstring() : Utf8ToWide(created);
}

CStreamRef OpenSiblingTempStream(const std::wstring& temp) {
    if (temp.empty()) return {};
    int fd = -1;
    do {
        fd = ::open(WideToUtf8(temp).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                    0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return {};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return {};
    }
    return CStreamRef::Adopt(new CFileStream(std::make_unique<CSiblingFileStore>(fd), temp));
}

bool CommitSiblingTempFile(const std::wstring& temp, const std::wstring& target) {
    if (temp.empty()) return false;
    const std::string temporary = WideToUtf8(temp);
    const std::filesystem::path path(WideToUtf8(target));
    if (target.empty() || temp == target || ReplaceRefusal(path.string()) ||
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

PrivateFileRead ReadPrivateFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string* why,
                                bool followLinks) {
    bytes.clear();
    auto refuse = [why](const std::string& reason) {
        if (why) *why = reason;
        return PrivateFileRead::kRefused;
    };
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        if (errno == ENOENT) return PrivateFileRead::kMissing;
        return refuse(errno == ELOOP ? "a symbolic link" : "unreadable");
    }
    struct stat info {};
    std::string reason;
    if (fstat(fd, &info) != 0)
        reason = "unreadable";
    else if (!S_ISREG(info.st_mode))
        reason = "not a regular file";
    else if (info.st_uid != geteuid())
        reason = "owned by another user";
    else if (info.st_mode & (S_IWGRP | S_IWOTH))
        reason = "writable by group or others";
    else if (static_cast<uint64_t>(info.st_size) > maxBytes)
        reason = "larger than " + std::to_string(maxBytes) + " bytes";
    if (reason.empty()) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        if (done != bytes.size()) reason = "unreadable";
    }
    ::close(fd);
    if (!reason.empty()) {
        bytes.clear();
        return refuse(reason);
    }
    return PrivateFileRead::kRead;
}

}  // namespace XK
