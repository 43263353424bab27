// Writes the signed sample of the build (samples/signed.ofd): one A4 page
// with one seal signature over its content and Document.xml, its stamp at
// 10 10 40 40 on the page, signed with the test keystores of
// tests/fixtures/seal/ (the seal maker SealBuilder.p12, the signer
// USER.p12); the seal's picture is a red ring (PNG, 96 x 96, transparent
// inside and around it). Run at build time; the path to write is its one argument.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/seal/SignedPackageFixture.h"

namespace {

using XK::test::Bytes;

void PutBig32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(Bytes& out, const char* type, const Bytes& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBig32(out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// A red ring on a transparent square, as a seal picture is drawn: what lies
// under the seal shows through it.
Bytes RedRingPng(int size) {
    Bytes rows;
    const double centre = (size - 1) / 2.0, radius = size / 2.0 - 1;
    for (int y = 0; y < size; ++y) {
        rows.push_back(0);  // no filter
        for (int x = 0; x < size; ++x) {
            const double dx = x - centre, dy = y - centre;
            const double distance = dx * dx + dy * dy;
            const bool inside = distance <= radius * radius && distance >= 0.09 * radius * radius;
            for (uint8_t c : {uint8_t{220}, uint8_t{20}, uint8_t{20}, static_cast<uint8_t>(inside ? 255 : 0)}) rows.push_back(c);
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    Bytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9) != Z_OK) return {};
    packed.resize(packedSize);
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    PutBig32(header, static_cast<uint32_t>(size));
    PutBig32(header, static_cast<uint32_t>(size));
    for (uint8_t b : {uint8_t{8}, uint8_t{6}, uint8_t{0}, uint8_t{0}, uint8_t{0}}) header.push_back(b);  // RGBA
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <signed.ofd>\n", argv[0]);
        return 2;
    }
    if (!XK::test::UserKey() || !XK::test::SealBuilderKey()) {
        std::fprintf(stderr, "the test keystores in tests/fixtures/seal/ do not open\n");
        return 1;
    }
    const Bytes picture = RedRingPng(96);
    if (picture.empty()) return 1;
    sealtest::SignedPackageSpec spec;
    spec.value = [&picture](const std::string& signatureXml) {
        XK::test::SealSpec seal;
        seal.picture = picture;
        return XK::test::BuildSignedValue(seal, XK::test::SealBuilderKey(), XK::test::UserKey(),
                                          sealtest::DigestOf(EVP_sm3(), signatureXml));
    };
    const std::string bytes = sealtest::SignedPackage(spec);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
