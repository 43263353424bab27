/*
 * Turns kBgra bitmaps into PNG or JPEG bytes and digests byte strings with SHA-1. Both encoders
 * copy the bitmap row by row into one packed buffer, swapping blue and red on the way. The PNG
 * path then compresses and frames that buffer here, while the JPEG path hands it to EncodeJpeg.
 */
#include "ofd/convert/PictureEncoding.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/PdfImageSource.h"

namespace XK {
namespace {

// Most significant byte first, as PNG stores its integers: 1239 (0x04D7) goes out as 00 00 04 D7.
void PutU32(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

// The length field counts the data alone, but the CRC covers type and data, hence the joined body.
// Empty data still gives a full 12-byte chunk, as IEND needs.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    PutU32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

// A bitmap of another format counts as opaque without a look at its pixels.
bool IsOpaque(const CFX_DIBitmap& bitmap) {
    if (bitmap.GetFormat() != DibFormat::kBgra) return true;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const uint8_t* row = bitmap.GetScanline(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            if (row[4 * x + 3] != 255) return false;
    }
    return true;
}

bool EncodePngRgba(const CFX_DIBitmap& bitmap, std::string& out) {
    if (bitmap.GetFormat() != DibFormat::kBgra) return false;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    // Each row has one filter byte in front: 2 x 3 pixels take 3 * (2 * 4 + 1) = 27 bytes.
    std::vector<uint8_t> raw(static_cast<size_t>(height) * (static_cast<size_t>(width) * 4 + 1));
    uint8_t* p = raw.data();
    for (int y = 0; y < height; ++y) {
        *p++ = 0;  // filter: none
        const uint8_t* in = bitmap.GetScanline(y);
        for (int x = 0; x < width; ++x, in += 4, p += 4) {
            const uint32_t argb = UnpremultiplyBgra(in);
            p[0] = static_cast<uint8_t>(argb >> 16);
            p[1] = static_cast<uint8_t>(argb >> 8);
            p[2] = static_cast<uint8_t>(argb);
            p[3] = static_cast<uint8_t>(argb >> 24);
        }
    }
    // compressBound gives the worst case, so a single compress2 call is enough. packedSize goes in
    // as the capacity and comes back as the bytes used.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK)
        return false;
    packed.resize(packedSize);
    std::string header;
    PutU32(header, static_cast<uint32_t>(width));
    PutU32(header, static_cast<uint32_t>(height));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter set, no interlace
    out.assign("\x89PNG\r\n\x1a\n", 8);
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", std::string());
    return true;
}

bool EncodeJpegBgra(const CFX_DIBitmap& bitmap, int quality, std::string& out) {
    if (bitmap.GetFormat() != DibFormat::kBgra) return false;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    uint8_t* p = rgb.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = bitmap.GetScanline(y);
        for (int x = 0; x < width; ++x, in += 4, p += 3) {
            // The colours are taken as stored, not divided by alpha, so they are the true ones
            // only where alpha is 255.
            p[0] = in[2];
            p[1] = in[1];
            p[2] = in[0];
        }
    }
    return EncodeJpeg(rgb.data(), width, height, 3, quality, out);
}

std::string Sha1Of(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr) != 1) return {};
    return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace XK
