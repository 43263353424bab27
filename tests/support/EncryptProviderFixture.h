// A scratch folder laid out like the program folder, with a cipher provider
// library (built from tests/support/EncryptTestProvider.cpp) at
// "oec/x86_64/liboeclibrary.so", for CEncrypter::LoadProviderFromFolder.
// The folder is removed with the fixture. Header-only.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "ofd/package/TextEncoding.h"

namespace XK::test {

class CProviderFolder {
public:
    explicit CProviderFolder(const std::string& library = KR_TEST_CIPHER_PROVIDER) {
        namespace fs = std::filesystem;
        m_root = fs::temp_directory_path() / ("kr-oec-" + NewGuidString());
        std::error_code ec;
        fs::create_directories(m_root / "oec" / "x86_64", ec);
        ::chmod(m_root.c_str(), 0700);
        if (!ec) fs::copy_file(library, LibraryPath(), fs::copy_options::overwrite_existing, ec);
        m_ok = !ec && ::chmod(LibraryPath().c_str(), 0755) == 0;
    }
    ~CProviderFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    CProviderFolder(const CProviderFolder&) = delete;
    CProviderFolder& operator=(const CProviderFolder&) = delete;

    bool Ok() const { return m_ok; }
    // The folder to hand to LoadProviderFromFolder.
    std::wstring Root() const { return m_root.wstring(); }
    std::filesystem::path RootPath() const { return m_root; }
    std::filesystem::path LibraryPath() const {
        return m_root / "oec" / "x86_64" / "liboeclibrary.so";
    }

private:
    std::filesystem::path m_root;
    bool m_ok = false;
};

}  // namespace XK::test
