#include "ofd/render/CDecodedImage.h"

#include <algorithm>
#include <string>

#include "ofd/page/CMultimedia.h"
#include "ofd/pdfext/FzImageScale.h"
#include "ofd/render/RenderBudget.h"

namespace XK {

namespace {

bool ReadAll(IFileStream* stream, std::vector<uint8_t>& out) {
    FileSize size = stream->GetSize();
    if (size <= 0 || size > CDecodedImage::kMaxFileSize) return false;
    try {
        out.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return ReadExact(stream, out.data(), 0, out.size());
}

}  // namespace

void CDecodedImage::SetResource(const CMultimedia* resource) {
    if (!resource) return;
    m_stream = resource->OpenMediaFileStream();
    m_data.clear();
    m_hasData = false;
}

void CDecodedImage::SetData(std::vector<uint8_t> data) {
    m_data = std::move(data);
    m_hasData = true;
    m_stream.Reset();
}

int CDecodedImage::Decode() {
    if (m_status != kDecodeNotDone) return m_status;
    if (!m_hasData && m_stream && !ReadAll(m_stream.Get(), m_data)) m_data.clear();
    m_stream.Reset();
    std::vector<uint8_t> data = std::move(m_data);
    m_data.clear();
    m_hasData = false;
    if (data.empty()) return m_status = kDecodeNoData;
    // No lock: the decoders keep no state of their own, so records of
    // different images (the photos of two pages) decode at once on their
    // drawing threads.
    int status = ReadImageInfo(data.data(), data.size(), m_info);
    if (status != kDecodeFinished) return m_status = status;
    // The pixels the header declares count against the page drawing's
    // budget before any is decoded: a few bytes may declare gigapixels. An
    // image larger than a whole budget is never decoded (a lasting failure,
    // kept); one that only finds the budget spent may be drawn another time.
    const uint64_t pixels = static_cast<uint64_t>(std::max(m_info.width, 0)) *
                            static_cast<uint64_t>(std::max(m_info.height, 0));
    if (pixels > RenderWorkLimit(kWorkPixels)) {
        NoteRenderProblem("an image declares " + std::to_string(m_info.width) + " x " +
                          std::to_string(m_info.height) + " pixels, more than a page may decode");
        return m_status = kDecodeFailed;
    }
    if (!ChargeRenderWork(kWorkPixels, pixels)) return m_status = kDecodeNoData;
    status = DecodeImage(data.data(), data.size(), m_info, ChooseJpxReduction(m_info), m_bitmap);
    if (status == kDecodeFinished && m_bitmap)
        SetGeometry(static_cast<uint32_t>(m_bitmap->GetPitch()), static_cast<uint32_t>(m_bitmap->GetHeight()));
    else
        m_bitmap.reset();
    return m_status = status;
}

const CFX_DIBitmap* CDecodedImage::GetMaskBitmap() {
    if (!m_bitmap) return nullptr;
    if (m_bitmap->IsMask()) return m_bitmap.get();
    std::lock_guard lock(m_maskLock);
    if (!m_maskMade) {
        m_maskMade = true;
        if (m_info.components == 1) m_mask = m_bitmap->CloneConvert(DibFormat::kMask);
    }
    return m_mask.get();
}

std::shared_ptr<const CFX_DIBitmap> CDecodedImage::GetScaledBitmap(int width, int height) {
    if (!m_bitmap) return nullptr;
    // The record owns its bitmap for as long as it lives; the shared pointer
    // without deleter lets callers hold either form the same way.
    if (width >= m_bitmap->GetWidth() || height >= m_bitmap->GetHeight())
        return std::shared_ptr<const CFX_DIBitmap>(std::shared_ptr<const CFX_DIBitmap>(), m_bitmap.get());
    std::lock_guard lock(m_scaledLock);
    for (const auto& scaled : m_scaled)
        if (scaled && scaled->GetWidth() == width && scaled->GetHeight() == height) return scaled;
    std::shared_ptr<const CFX_DIBitmap> scaled(ScaleBitmap(*m_bitmap, width, height));
    if (!scaled) return nullptr;
    m_scaled[1] = std::move(m_scaled[0]);
    m_scaled[0] = scaled;
    return scaled;
}

}  // namespace XK
