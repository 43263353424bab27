#include "ofd/convert/CESealProvider.h"

#include <cstdint>
#include <span>
#include <string>

#include "ofd/package/CFileStream.h"
#include "ofd/package/CSign.h"
#include "ofd/seal/SealImageData.h"

namespace XK {

bool CESealProvider::GetSealImage(CStreamRef& image, CSign* sign) {
    image.Reset();
    if (!sign) return false;
    // The signed value's seal is taken first: the value is what the
    // signature covers, while the seal file need not be among its
    // References.
    std::string sealFile;
    if (CStreamRef stream = sign->GetSealFile(); stream && !ReadWholeStream(stream.Get(), sealFile))
        sealFile.clear();
    const std::span<const uint8_t> sealBytes(reinterpret_cast<const uint8_t*>(sealFile.data()),
                                             sealFile.size());
    image = GetSealImageStream(sealBytes, sign->PeekSignedValue());
    return static_cast<bool>(image);
}

}  // namespace XK
