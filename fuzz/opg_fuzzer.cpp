// Fuzz target of the OPG reader: the bytes are opened as an OPG package,
// every section and component is walked and each component opened and read
// back, then every signature record is loaded, its signed value read and
// the signature verified against an empty trust store. Inputs are small,
// so every entry the reader may copy or digest is bounded by the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <openssl/x509_vfy.h>

#include "ofd/package/CFileStream.h"
#include "ofd/package/OpgPackage.h"

namespace {

constexpr size_t kMaxInput = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    XK::CStreamRef stream = XK::CreateMemoryStreamCopy(data, size);
    XK::OpgPackagePtr package = XK::OpgOpenPackage(stream.Detach());
    if (!package) return 0;
    XK::OpgGetPackageType(package.get());
    XK::OpgGetPropertyParts(package.get());
    for (int s = 0; s < XK::OpgGetSectionCount(package.get()); ++s) {
        std::shared_ptr<XK::opgsection> section = XK::OpgGetSection(package.get(), s);
        for (int c = 0; c < XK::OpgGetComponentCount(package.get(), section.get()); ++c) {
            XK::CStreamRef component = XK::OpgOpenComponent(package.get(), section.get(), c);
            if (!component) continue;
            uint8_t head[16];
            size_t got = 0;
            component->ReadBlock(head, 0, sizeof head, &got);
            const XK::FileSize length = component->GetSize();
            if (length > 16) component->ReadBlock(head, length - 16, sizeof head, &got);
        }
    }
    X509_STORE* trust = X509_STORE_new();
    for (int i = 0; i < XK::OpgGetSignatureCount(package.get()); ++i) {
        XK::OpgSignature* record = XK::OpgLoadSignature(package.get(), i);
        XK::OpgLoadSignature(package.get(), i);
        std::vector<uint8_t> value;
        XK::OpgReadSignedValue(package.get(), record, value);
        XK::OpgVerifyOptions options;
        options.trust = trust;
        XK::OpgVerifySignature(package.get(), record, options);
    }
    X509_STORE_free(trust);
    return 0;
}
