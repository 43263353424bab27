// Protected packages in GM/T 0099's layout, read by the built-in cipher.
//
//   OpenProtected      999-enc-password.ofd of the corpus opened as the
//                      reader opens it after the password was typed: the
//                      parser, the seed part, the key check over the entries
//                      map, OFD.xml, Document.xml and the first page's
//                      content. The target is at most twice OpenDecrypted.
//   OpenDecrypted      the same for its decrypted copy (no cipher).
//   Gmt0099Decipher    SM4-CBC deciphering of a 32 MB entry as the cipher
//                      does it; bytes_per_second is the rate (target
//                      80 MB/s).
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ofd/document/CDocument.h"
#include "ofd/package/CEncrypter.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CipherProvider.h"
#include "ofd/package/Gmt0099Cipher.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"

namespace {

namespace fs = std::filesystem;

std::wstring CorpusFile(const char* name) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / "ofd/generated-by-ofdrw-2.4.0" / name;
    return fs::exists(path) ? path.wstring() : std::wstring();
}

// Opens the package (with the password when it is protected) down to the
// first page's content; false when a step fails.
bool OpenToFirstPage(const std::wstring& path, const char* password) {
    std::unique_ptr<XK::CParser> parser(XK::CreateParser(path));
    if (!parser) return false;
    if (password) {
        XK::CEncrypter* encrypter = parser->GetEncrypterMgr()->GetDefaultEncrypter();
        if (!encrypter || encrypter->InitProvider() != XK::kProviderNeedsPassword ||
            !encrypter->OpenWithPassword(password, std::char_traits<char>::length(password)) ||
            !parser->LoadEntryFileDecrypted())
            return false;
    }
    XK::CDocument* document = parser->GetDocument(XK::DocRef{0, -1});
    XK::CPage* page = document ? document->GetPage(0) : nullptr;
    if (!page) return false;
    const bool loaded = page->LoadContent(true);
    if (loaded) page->ReleaseUse();
    return loaded;
}

void Open(benchmark::State& state, const char* name, const char* password) {
    const std::wstring path = CorpusFile(name);
    if (path.empty()) {
        state.SkipWithError("the ofdrw protected files are not in the corpus");
        return;
    }
    for (auto _ : state) {
        if (!OpenToFirstPage(path, password)) {
            state.SkipWithError("the package did not open");
            return;
        }
    }
}

void OpenProtected(benchmark::State& state) { Open(state, "999-enc-password.ofd", "12345678"); }
BENCHMARK(OpenProtected)->Unit(benchmark::kMillisecond);

void OpenDecrypted(benchmark::State& state) { Open(state, "999-enc-password.decrypted.ofd", nullptr); }
BENCHMARK(OpenDecrypted)->Unit(benchmark::kMillisecond);

void Gmt0099Decipher(benchmark::State& state) {
    constexpr size_t kSize = 32u << 20;
    const unsigned char key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const unsigned char iv[16] = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    std::string plain(kSize, 'x');
    std::string cipher(kSize + 16, '\0');
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int written = 0;
    int tail = 0;
    auto* out = reinterpret_cast<unsigned char*>(cipher.data());
    EVP_EncryptInit_ex(context, EVP_sm4_cbc(), nullptr, key, iv);
    EVP_EncryptUpdate(context, out, &written, reinterpret_cast<const unsigned char*>(plain.data()),
                      static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(context, out + written, &tail);
    EVP_CIPHER_CTX_free(context);
    cipher.resize(static_cast<size_t>(written + tail));
    for (auto _ : state) {
        std::string result;
        if (!XK::Sm4CbcDecipher(key, iv, reinterpret_cast<const uint8_t*>(cipher.data()), cipher.size(), result) ||
            result.size() != kSize) {
            state.SkipWithError("deciphering failed");
            return;
        }
        benchmark::DoNotOptimize(result.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}
BENCHMARK(Gmt0099Decipher)->Unit(benchmark::kMillisecond);

}  // namespace
