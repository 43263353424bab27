#include "ofd/seal/SealImageData.h"

#include <memory>

#include "ofd/package/CFileStream.h"
#include "ofd/seal/CDerNode.h"
#include "ofd/seal/SealReaders.h"

namespace XK {

namespace {

bool CopyPicture(const SealPicture& found, std::vector<uint8_t>& picture) {
    if (!found.data || found.length == 0) return false;
    picture.assign(found.data, found.data + found.length);
    return true;
}

}  // namespace

bool GetSealImageBytes(std::span<const uint8_t> sealFile, std::span<const uint8_t> signedValue,
                       std::vector<uint8_t>& picture) {
    picture.clear();
    if (signedValue.empty()) return false;

    // The seal inside the signed value is the one the signer's signature
    // covers; the separate seal file need not be among the References, so
    // it is only asked when the value holds no seal (PKCS#7 values).
    std::unique_ptr<CDerNode> signature = ParseDer(signedValue.data(), signedValue.size());
    if (const CDerNode* seal = FindSealInSignature(signature.get()))
        return CopyPicture(ReadSealPicture(seal), picture);
    if (sealFile.empty()) return false;
    std::unique_ptr<CDerNode> stored = ParseDer(sealFile.data(), sealFile.size());
    return CopyPicture(ReadSealPicture(stored.get()), picture);
}

CStreamRef GetSealImageStream(std::span<const uint8_t> sealFile,
                              std::span<const uint8_t> signedValue) {
    std::vector<uint8_t> picture;
    if (!GetSealImageBytes(sealFile, signedValue, picture)) return {};
    return CreateMemoryStreamCopy(picture.data(), picture.size());
}

}  // namespace XK
