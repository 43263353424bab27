// One decoded image resource, shared between the registry's bitmap cache
// and the drawing code: the image file's data until it is decoded, the
// decode status and the decoded bitmap.
//
// The record is decoded once (Decode) before it is shared; afterwards its
// bitmap is only read, by any number of threads. Records decode on the
// thread that asks, each on its own: two images decode at once.
//
// Masks. The record always holds the image as it decodes. A resource used
// as an ImageMask reads the record's mask form (GetMaskBitmap), a private
// 8-bit copy made once under the record's own lock, so the bitmap that the
// same resource shows as an image is never changed.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "ofd/package/CWrapBitmap.h"
#include "ofd/package/IFileStream.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/ImageDecoder.h"

namespace XK {

class CMultimedia;

class CDecodedImage : public CWrapBitmap {
public:
    // Files above this size are not read.
    static constexpr int64_t kMaxFileSize = int64_t{1} << 30;

    CDecodedImage() = default;
    ~CDecodedImage() override = default;

    // The resource's media file becomes the data (the previous one is
    // dropped); nothing for null.
    void SetResource(const CMultimedia* resource);
    void SetStream(CStreamRef stream) { m_stream = std::move(stream); }
    void SetData(std::vector<uint8_t> data);

    // Reads the data, recognises and decodes it (JPEG 2000 above 4000 x 4000
    // pixels at reduction 3). The status becomes kDecodeFinished,
    // kDecodeUnknownFormat, kDecodeNoData or kDecodeFailed and is final: a
    // second call changes nothing. The data is dropped afterwards. The
    // cached size becomes the bitmap's pitch times height.
    int Decode();

    int GetStatus() const { return m_status; }
    const ImageInfo& GetInfo() const { return m_info; }
    // Null unless the status is kDecodeFinished.
    const CFX_DIBitmap* GetBitmap() const { return m_bitmap.get(); }
    // The image as a kMask: itself when it decoded as one (JBIG2), else the
    // grey of a one-component image (white covers, black leaves). Null for
    // colour images, which cannot serve as masks, and when memory runs out.
    const CFX_DIBitmap* GetMaskBitmap();
    // The bitmap shrunk to width x height for drawing at that device size,
    // made once and kept (the two sizes asked for last), so that repeated
    // renders do not resample the full image each time. The bitmap itself
    // when it is not larger in both directions; null when memory runs out.
    std::shared_ptr<const CFX_DIBitmap> GetScaledBitmap(int width, int height);

private:
    CStreamRef m_stream;
    std::vector<uint8_t> m_data;
    bool m_hasData = false;
    int m_status = kDecodeNotDone;
    ImageInfo m_info;
    std::unique_ptr<CFX_DIBitmap> m_bitmap;
    std::mutex m_maskLock;
    bool m_maskMade = false;
    std::unique_ptr<CFX_DIBitmap> m_mask;
    std::mutex m_scaledLock;
    std::shared_ptr<const CFX_DIBitmap> m_scaled[2];  // most recent first
};

}  // namespace XK
