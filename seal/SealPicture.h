// The picture of a provider's seal as the seal dialogs and tools show it:
// always 245 x 245 pixels of 32-bit ARGB, built from the picture record of
// the seal's DER structure.
//
// Only the picture's first bytes choose the way: "%PDF" gives no picture;
// "PK" is an OFD package whose first page is drawn on opaque white; any
// other bytes go through the library's bounded image decoder and are
// scaled onto transparent white (a picture that does not decode leaves it
// blank). The seal bytes are the provider's and are read as untrusted:
// the DER reader and the decoders never read outside them.
#pragma once

#include <cstdint>
#include <span>

#include <QByteArray>
#include <QImage>

inline constexpr int kSealPictureSize = 245;

struct SealPictureResult {
    // Null when the seal has no picture data, for "%PDF" and for a package
    // that does not open or draw.
    QImage image;
    // The width and height the picture record states; found is false (and
    // they are 0) when the seal has no picture data.
    bool found = false;
    int width = 0;
    int height = 0;
};

SealPictureResult BuildSealPicture(std::span<const uint8_t> seal);

// The picture bytes as an image, by the rules above (no DER around them).
QImage DecodeSealPictureBytes(std::span<const uint8_t> picture);

// The picture bytes of a signature's seal (an image file, or an OFD
// package by the rules above) as the result dialogs show it: scaled
// smoothly so that its longer side is side pixels, the other side in
// proportion, with its transparency kept (a palette's transparent colour
// included), so that what lies under it shows through. Null for bytes that
// do not decode.
QImage ScaledSealPicture(const QByteArray& bytes, int side);
