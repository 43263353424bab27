// Seal pictures of signatures decoded for the stamps.
#include "ofd/pdfext/SealImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace XK {
namespace {

// Takes ints so the tables below can be plain hex literals without a cast on each. The cast keeps
// only the low 8 bits, so values belong in 0 to 255.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int value : values) bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

// 1 x 1 RGBA PNG: red at half opacity.
const std::vector<uint8_t> kHalfRedPng = Bytes(
    {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
     0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F,
     0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
     0xCF, 0xC0, 0xD0, 0x00, 0x00, 0x04, 0x81, 0x01, 0x80, 0x2C, 0x55, 0xCE, 0xB0, 0x00, 0x00,
     0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82});

// A PNG header announcing 100000 x 100000 pixels.
const std::vector<uint8_t> kHugePng = Bytes(
    {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
     0x52, 0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0, 0x08, 0x06, 0x00, 0x00, 0x00, 0xA8,
     0x52, 0x0B, 0xC8, 0x00, 0x00, 0x00, 0x0B, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60,
     0x80, 0x01, 0x00, 0x00, 0x0A, 0x00, 0x01, 0x7F, 0x80, 0x74, 0x5E, 0x00, 0x00, 0x00, 0x00,
     0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82});

TEST(SignSealImage, DecodesKnownFormatsAndSortsOutTheRest) {
    const std::string ofdSeal = "<?xml version=\"1.0\"?><ofd:OFD/>";
    // Twenty bytes keep the 8-byte signature, the header chunk's length and type, and the width,
    // then stop before the height. The data is therefore still recognised as PNG, which is why
    // kFailed is wanted and not kUnsupported.
    const std::vector<uint8_t> truncatedPng(kHalfRedPng.begin(), kHalfRedPng.begin() + 20);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        SealImageResult want;
    };
    const Case kCases[] = {
        {"png", kHalfRedPng, SealImageResult::kDecoded},
        {"an OFD picture", std::vector<uint8_t>(ofdSeal.begin(), ofdSeal.end()),
         SealImageResult::kUnsupported},
        {"fewer than 8 bytes", Bytes({0x89, 0x50, 0x4E}), SealImageResult::kUnsupported},
        {"a truncated png", truncatedPng, SealImageResult::kFailed},
        {"a png too large to decode", kHugePng, SealImageResult::kFailed},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SealBitmap bitmap;
        // No decoded picture can have this width, so a result that is not kDecoded but still wrote
        // to the bitmap would show up in the check below.
        bitmap.width = -1;
        EXPECT_EQ(DecodeSealImage(c.bytes.data(), c.bytes.size(), bitmap), c.want);
        if (c.want != SealImageResult::kDecoded) {
            EXPECT_EQ(bitmap.width, -1) << "untouched";
            continue;
        }
        ASSERT_EQ(bitmap.width, 1);
        ASSERT_EQ(bitmap.height, 1);
        // Asserted and not just expected, because pixels[0] is read next and must exist.
        ASSERT_EQ(bitmap.pixels.size(), 1u);
        // Straight colour: the full red under half alpha.
        EXPECT_EQ(bitmap.pixels[0], 0x80FF0000u);
    }
    SealBitmap none;
    // The length claims 100 bytes behind a null pointer: the pointer has to be checked before the
    // signature is looked at, whatever the size says.
    EXPECT_EQ(DecodeSealImage(nullptr, 100, none), SealImageResult::kUnsupported);
}

}  // namespace
}  // namespace XK
