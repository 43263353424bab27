// Fuzz target of the seal structure readers: the bytes are read as a seal
// and a seal signature of both editions, single elements are taken out,
// the element headers are walked to the end, and the DER tree readers of
// the seal pictures run over the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ofd/seal/Oes.h"
#include "ofd/seal/SealReaders.h"

namespace {

constexpr size_t kMaxInput = 1 << 20;

// Every header in turn, each time stepping into the content just found.
void WalkHeaders(const uint8_t* data, int size) {
    const uint8_t* cursor = data;
    const uint8_t* end = data + size;
    int offset = 0;
    while (cursor < end && XK::ReadElementHeader(end, cursor, offset) >= 0) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    // A copy of exactly the input's size, so that a read past it is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    const uint8_t* p = bytes.empty() ? nullptr : bytes.data();
    const int n = static_cast<int>(bytes.size());

    XK::OesSealRecord seal;
    XK::ReadSealV4(p, n, seal);
    XK::ReadSealV1(p, n, seal);
    XK::OesSignatureRecord signature;
    XK::ReadSignatureV4(p, n, signature);
    XK::FreeSignatureRecord(signature);
    XK::ReadSignatureV1(p, n, signature);
    std::vector<uint8_t> element;
    XK::GetSealInfoElement(p, n, element);
    XK::GetToBeSignedElement(p, n, element);
    XK::GetSignerCertV4(p, n, element);
    XK::GetSignerCertV1(p, n, element);
    XK::GetSignatureVersion(p, n);
    WalkHeaders(p, n);

    std::unique_ptr<XK::CDerNode> root = XK::ParseDer(p, bytes.size());
    XK::ReadSealPicture(XK::FindSealInSignature(root.get()));
    XK::ReadSealPicture(root.get());
    XK::FindSignerCertInSignature(root.get());
    std::string version, algorithm, time;
    XK::ReadSignatureHeader(root.get(), version, algorithm, time);
    return 0;
}
