// Protected packages and envelopes made while the tests run: a plain
// package protected part by part with the tests' cipher provider, and
// password and certificate envelopes made with CEnvCreator. Header-only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/package/CEncrypter.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CEnvCreator.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/EnvelopeCipher.h"
#include "ofd/package/SafeSave.h"
#include "support/EncryptProviderFixture.h"
#include "support/OfdFixture.h"

namespace XK::test {

// The plain package protected with the provider of the folder, whose
// parameter text (seed) says which answer it asks for; empty on failure.
inline std::string ProtectedPackage(const std::string& plain, const CProviderFolder& folder,
                                    const std::string& seed) {
    std::unique_ptr<CParser> parser = OpenPackage(plain);
    if (!parser) return {};
    CEncrypter* encrypter = parser->GetEncrypterMgr()->NewDefaultEncrypter();
    if (!encrypter || !encrypter->LoadProviderFromFolder(folder.Root())) return {};
    SaveOptions options;
    options.encrypter = encrypter;
    const CStreamRef saved = SavePackageToMemory(parser.get(), options);
    if (!saved) return {};
    const std::string bytes = StreamBytes(saved.Get());
    std::vector<PartText> parts;
    for (const std::string& name : EntryNames(bytes)) {
        std::string text = ReadEntry(bytes, name);
        if (name == "Encryptions.xml") {
            const size_t at = text.find(">identity<");
            if (at == std::string::npos) return {};
            text.replace(at + 1, 8, seed);
        }
        parts.push_back({name, text});
    }
    return MakePackage(parts);
}

// A password envelope (AES) of the inner package; the password as bytes.
inline std::string PasswordEnvelopeOf(const std::string& inner, const std::string& password) {
    CStreamRef content = CreateMemoryStreamCopy(inner.data(), inner.size());
    std::unique_ptr<CEnvCreator> creator(CreateEnvCreator(nullptr, content.Get()));
    if (!creator || !creator->SetKeyText("key text") ||
        creator->SetupPasswordKey(kEnvelopeCipherAes, password.data(), password.size()) != 0)
        return {};
    CStreamRef output = CreateNamedMemoryStreamShared(L"envelope.ofd");
    if (creator->SetOutput(output.Get()) != 0 || creator->Write() != 0 || creator->Close() != 0) return {};
    return StreamBytes(output.Get());
}

// A certificate envelope (AES) of the inner package for the holder of the
// PKCS#12 file.
inline std::string CertificateEnvelopeOf(const std::string& inner, const std::string& pfxBytes,
                                         const std::string& pfxPassword) {
    CStreamRef content = CreateMemoryStreamCopy(inner.data(), inner.size());
    std::unique_ptr<CEnvCreator> creator(CreateEnvCreator(nullptr, content.Get()));
    if (!creator || !creator->SetKeyText("certificate key text")) return {};
    EnvelopeCoder* coder = creator->NewCoder(1);
    CStreamRef pfx = CreateMemoryStreamCopy(pfxBytes.data(), pfxBytes.size());
    const bool keyed = coder &&
                       creator->AddRecipientPfx(coder, pfx.Get(), pfxPassword.data(), pfxPassword.size()) == 0 &&
                       creator->SetupCertificateKey(kEnvelopeCipherAes, coder) == 0;
    if (coder) creator->DeleteCoder(coder);
    if (!keyed) return {};
    CStreamRef output = CreateNamedMemoryStreamShared(L"envelope.ofd");
    if (creator->SetOutput(output.Get()) != 0 || creator->Write() != 0 || creator->Close() != 0) return {};
    return StreamBytes(output.Get());
}

}  // namespace XK::test
