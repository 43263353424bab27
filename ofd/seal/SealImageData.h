// The picture of a signature's seal, from the signature's stored seal file
// and its signed value: what the seal service hands the renderer for a
// stamp annotation.
//
// The picture bytes are returned as stored in the seal (PNG, JPEG, BMP, GIF,
// TIFF, or an OFD package for seals drawn as OFD); nothing is decoded here.
// Safe to call from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ofd/package/IFileStream.h"

namespace XK {

// The seal picture of a signature into picture. No signed value: false.
// The picture of the seal inside the signed value (the seal its signature
// covers) when the value holds a seal; only a value without one (a PKCS#7
// value, say) takes the picture of the seal file. False, picture empty,
// when the chosen seal yields no picture with bytes (malformed DER
// included).
bool GetSealImageBytes(std::span<const uint8_t> sealFile, std::span<const uint8_t> signedValue,
                       std::vector<uint8_t>& picture);

// The same picture in a new memory stream that owns a copy of the bytes;
// empty when there is none.
CStreamRef GetSealImageStream(std::span<const uint8_t> sealFile,
                              std::span<const uint8_t> signedValue);

}  // namespace XK
