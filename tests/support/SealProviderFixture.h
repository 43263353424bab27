// Scratch folders of seal provider libraries: copies of the test provider
// (tests/support/SealTestProvider.cpp) placed as "liboes.so" in folders
// under a private root, each optionally with the option file the provider
// reads when it is loaded. The root is removed with the fixture.
// Header-only.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ofd/package/TextEncoding.h"

namespace XK::test {

// The provider variants the build makes.
inline const char* const kSealProvider = KR_TEST_OES_PROVIDER;
inline const char* const kSealProviderMinimal = KR_TEST_OES_PROVIDER_MINIMAL;
inline const char* const kSealProviderBroken = KR_TEST_OES_PROVIDER_BROKEN;
inline const char* const kSealProviderBuiltin = KR_TEST_OES_PROVIDER_BUILTIN;
#ifdef KR_TEST_OES_PROVIDER_NOSIGNBM
inline const char* const kSealProviderNoSignBm = KR_TEST_OES_PROVIDER_NOSIGNBM;
#endif

class CSealProviderFolder {
public:
    CSealProviderFolder() {
        namespace fs = std::filesystem;
        m_root = fs::temp_directory_path() / ("kr-oes-" + NewGuidString());
        std::error_code ec;
        fs::create_directories(m_root, ec);
        m_ok = !ec && ::chmod(m_root.c_str(), 0700) == 0;
    }
    ~CSealProviderFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    CSealProviderFolder(const CSealProviderFolder&) = delete;
    CSealProviderFolder& operator=(const CSealProviderFolder&) = delete;

    bool Ok() const { return m_ok; }
    std::filesystem::path Root() const { return m_root; }
    // The folder relative to the root (made when missing).
    std::filesystem::path Folder(const std::string& relative) const {
        std::filesystem::path folder = relative.empty() ? m_root : m_root / relative;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        ::chmod(folder.c_str(), 0700);
        return folder;
    }
    // Copies library as "liboes.so" into the folder; options, when given,
    // become the folder's "kr_test_oes.conf". False when the copy fails.
    bool Add(const std::string& relative, const char* library = kSealProvider, const std::string& options = {}) {
        const std::filesystem::path folder = Folder(relative);
        std::error_code ec;
        std::filesystem::copy_file(library, folder / "liboes.so", std::filesystem::copy_options::overwrite_existing,
                                   ec);
        if (ec || ::chmod((folder / "liboes.so").c_str(), 0755) != 0) return false;
        if (!options.empty()) std::ofstream(folder / "kr_test_oes.conf") << options << '\n';
        return true;
    }
    // Root + "/" + relative as text.
    std::string Path(const std::string& relative = {}) const {
        return relative.empty() ? m_root.string() : (m_root / relative).string();
    }

private:
    std::filesystem::path m_root;
    bool m_ok = false;
};

}  // namespace XK::test
