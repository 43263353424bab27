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

    // A stored seal file is the seal itself.
    if (!sealFile.empty()) {
        std::unique_ptr<CDerNode> seal = ParseDer(sealFile.data(), sealFile.size());
        if (CopyPicture(ReadSealPicture(seal.get()), picture)) return true;
    }
    std::unique_ptr<CDerNode> signature = ParseDer(signedValue.data(), signedValue.size());
    return CopyPicture(ReadSealPicture(FindSealInSignature(signature.get())), picture);
}

CStreamRef GetSealImageStream(std::span<const uint8_t> sealFile,
                              std::span<const uint8_t> signedValue) {
    std::vector<uint8_t> picture;
    if (!GetSealImageBytes(sealFile, signedValue, picture)) return {};
    return CreateMemoryStreamCopy(picture.data(), picture.size());
}

}  // namespace XK
