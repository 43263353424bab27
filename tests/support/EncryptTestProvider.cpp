// A cipher provider library for the tests and benchmarks: an identity
// cipher behind the provider contract of ofd/package/CipherProvider.h.
//
// Its parameter text chooses what it does:
//   "identity"      Init answers 0 (the text a new protection gets)
//   "password"      Init answers 2; OpenWithPassword accepts "secret"
//   "certificate"   Init answers 3; OpenWithCertificate accepts the password
//                   "secret" with any path
//   "fail-update"   Init answers 0; every Update fails
//   "no-export"     Init answers 0; CanExport refuses
//   "recording"     Init answers 2; OpenWithPassword accepts any password
//                   and GetInfo's fifth text becomes its bytes in upper-case
//                   hexadecimal, space-separated ("C3 DC C2 EB")
//   anything else   Init answers 7
// Enciphered output is handed back in storage of the provider's own,
// deciphered output in the caller's block buffer, so that both ways of the
// contract are used. Built with KR_PROVIDER_WITHOUT_OBJECT, the factory
// answers null.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ofd/package/CipherProvider.h"

namespace {

using XK::IEncryptProvider;

// GB2312: "测试密码模块", "凯文科技", "2.0", "1.1", "扩展".
const char* const kInfo[XK::kProviderInfoTexts] = {
    "\xb2\xe2\xca\xd4\xc3\xdc\xc2\xeb\xc4\xa3\xbf\xe9", "\xbf\xad\xce\xc4\xbf\xc6\xbc\xbc", "2.0",
    "1.1", "\xc0\xa9\xd5\xb9"};

class CIdentityProvider final : public IEncryptProvider {
public:
    bool GetInfo(char* buffer) override {
        if (!buffer) return false;
        for (size_t i = 0; i < XK::kProviderInfoTexts; ++i)
            std::strncpy(buffer + i * XK::kProviderInfoStride, kInfo[i],
                         XK::kProviderInfoStride - 1);
        if (m_parameters == "recording")
            std::strncpy(buffer + 4 * XK::kProviderInfoStride, m_recorded.c_str(),
                         XK::kProviderInfoStride - 1);
        return true;
    }
    int32_t Reserved1() override { return 0; }
    int32_t Reserved2() override { return 0; }
    int32_t Reserved3() override { return 0; }
    int32_t Reserved4() override { return 0; }
    bool Query() override { return true; }
    int32_t Reserved6() override { return 0; }
    int32_t Reserved7() override { return 0; }
    int32_t Reserved8() override { return 0; }

    int32_t NewContext(int32_t) override { return ++m_contexts; }

    int32_t Update(int32_t, const uint8_t* input, int32_t length, uint8_t** output,
                   int32_t encipher) override {
        if (m_parameters == "fail-update" || !input || length < 0 || !output) return -1;
        if (encipher) {
            m_storage.assign(input, input + length);
            *output = m_storage.data();
        }
        return length;
    }

    int32_t Final(int32_t, uint8_t**, int32_t) override { return 0; }

    int32_t GetParameters(char* buffer, int32_t size) override {
        const auto length = static_cast<int32_t>(m_parameters.size());
        if (!buffer) return length;
        if (size < length) return -1;
        std::memcpy(buffer, m_parameters.data(), m_parameters.size());
        return length;
    }

    int32_t Init(const char* parameters, int32_t length) override {
        if (!parameters || length <= 0) return 7;
        m_parameters.assign(parameters, static_cast<size_t>(length));
        if (m_parameters == "identity" || m_parameters == "fail-update" ||
            m_parameters == "no-export")
            return 0;
        if (m_parameters == "password" || m_parameters == "recording") return 2;
        if (m_parameters == "certificate") return 3;
        return 7;
    }

    bool OpenWithCertificate(const char* path, const char* password, int32_t length) override {
        return path && password && std::string(password, static_cast<size_t>(length)) == "secret";
    }
    bool OpenWithPassword(const char* password, int32_t length) override {
        if (m_parameters == "recording" && password && length >= 0) {
            static const char kHex[] = "0123456789ABCDEF";
            m_recorded.clear();
            for (int32_t i = 0; i < length; ++i) {
                const auto byte = static_cast<unsigned char>(password[i]);
                if (i) m_recorded += ' ';
                m_recorded += kHex[byte >> 4];
                m_recorded += kHex[byte & 15];
            }
            return true;
        }
        return password && std::string(password, static_cast<size_t>(length)) == "secret";
    }
    bool CanExport() override { return m_parameters != "no-export"; }

private:
    std::string m_parameters = "identity";
    std::string m_recorded;
    std::vector<uint8_t> m_storage;
    int32_t m_contexts = 0;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IEncryptProvider* GetOECLibrary() {
#ifdef KR_PROVIDER_WITHOUT_OBJECT
    return nullptr;
#else
    return new CIdentityProvider();
#endif
}

extern "C" __attribute__((visibility("default"))) void DeleteOEC(IEncryptProvider* provider) {
    delete static_cast<CIdentityProvider*>(provider);
}
