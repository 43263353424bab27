#include "ofd/package/CipherProvider.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "ofd/package/TextEncoding.h"

namespace XK {

namespace {

// Owned by root or by us, and writable by nobody else: a folder that others
// may write is accepted only with the sticky bit, where they cannot replace
// what we own.
bool SafeOwnerAndMode(const struct stat& info, bool folder) {
    if (info.st_uid != 0 && info.st_uid != geteuid()) return false;
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
    return folder && (info.st_mode & S_ISVTX) != 0;
}

}  // namespace

std::wstring ProgramFolder() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    std::string path(buffer, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    path.erase(slash == 0 ? 1 : slash);
    return Utf8ToWide(path);
}

std::wstring ProviderLibraryPath(const std::wstring& programFolder) {
    if (programFolder.empty()) return {};
    std::wstring path = programFolder;
    if (path.back() != L'/') path += L'/';
    return path + L"oec/x86_64/liboeclibrary.so";
}

bool IsTrustedProviderFile(const std::wstring& path, std::string* resolved) {
    if (path.empty() || path[0] != L'/' || path.find(L'\0') != std::wstring::npos) return false;
    const std::string narrow = WideToUtf8(path);
    char* real = realpath(narrow.c_str(), nullptr);
    if (!real) return false;
    std::string file(real);
    std::free(real);

    struct stat info {};
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !SafeOwnerAndMode(info, false))
        return false;
    // Every folder above it: whoever may write one could swap the file.
    for (std::string folder = file;;) {
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos) return false;
        folder.erase(slash == 0 ? 1 : slash);
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            !SafeOwnerAndMode(info, true))
            return false;
        if (folder == "/") break;
    }
    if (resolved) *resolved = file;
    return true;
}

}  // namespace XK
