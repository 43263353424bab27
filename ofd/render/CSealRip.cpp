#include "ofd/render/CSealRip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ofd/package/CStamp.h"
#include "ofd/pdfext/IdleWorkers.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/pdfext/SealBlend.h"
#include "ofd/pdfext/SealImage.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RenderPage.h"
#include "ofd/render/RipOptions.h"

namespace XK {

namespace {

// The fewest rows of a piece of a picture's conversion handed to a helper.
constexpr int kRowsPerPiece = 64;

CFX_RectF Intersect(const CFX_RectF& a, const CFX_RectF& b) {
    float l = std::max(a.left, b.left), t = std::max(a.top, b.top);
    float r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
    if (!(r > l) || !(btm > t)) return {};
    return {l, t, r - l, btm - t};
}

bool IsEmpty(const CFX_RectF& r) { return !(r.width > 0) || !(r.height > 0); }

CFX_RectF ToRectF(const FX_RECT& r) {
    return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.Width()),
            static_cast<float>(r.Height())};
}

// Pixels the blend left alone become transparent, so that putting the
// result on the device changes only the pixels the seal changed (those are
// opaque) and leaves translucent page pixels as they were.
void KeepOnlyOpaque(CFX_DIBitmap& bitmap) {
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        uint8_t* p = bitmap.GetScanline(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x, p += 4)
            if (p[3] != 0xFF) std::memset(p, 0, 4);
    }
}

}  // namespace

CFX_RectF CSealRip::GetClipRect(const OfdBox& boundary, const OfdBox& clip) {
    CFX_RectF box{boundary.x, boundary.y, boundary.width, boundary.height};
    if (!(clip.width > 0.0001f) || !(clip.height > 0.0001f)) return box;
    return Intersect({clip.x + boundary.x, clip.y + boundary.y, clip.width, clip.height}, box);
}

CFX_Matrix CSealRip::GetSealMatrix(const OfdBox& boundary, const CFX_Matrix& matrix) {
    return CFX_Matrix::Concat({boundary.width, 0, 0, boundary.height, boundary.x, boundary.y}, matrix);
}

void CSealRip::GetSealPageSize(const CFX_Matrix& sealMatrix, float& width, float& height) {
    // The lengths of the images of the unit square's sides: the box's own
    // width and height in device pixels whatever the matrix turns (a
    // quarter turn swaps the device extents, not these).
    width = std::hypot(sealMatrix.a, sealMatrix.b);
    height = std::hypot(sealMatrix.c, sealMatrix.d);
    double pixels = static_cast<double>(width) * height;
    if (pixels > kMaxSealPagePixels) {
        double scale = std::sqrt(kMaxSealPagePixels / pixels);
        width = static_cast<float>(width * scale);
        height = static_cast<float>(height * scale);
    }
}

std::shared_ptr<const CFX_DIBitmap> CSealRip::SharedBitmap(const std::shared_ptr<const SealBitmap>& picture) {
    struct Converted {
        std::weak_ptr<const SealBitmap> picture;
        std::shared_ptr<const CFX_DIBitmap> bitmap;
    };
    static std::mutex lock;
    static std::map<const SealBitmap*, Converted> converted;
    if (!picture) return nullptr;
    std::lock_guard guard(lock);
    // Pictures no signature holds any more are let go.
    for (auto it = converted.begin(); it != converted.end();)
        it = it->second.picture.expired() ? converted.erase(it) : std::next(it);
    auto found = converted.find(picture.get());
    if (found != converted.end()) return found->second.bitmap;
    // A new conversion counts its pixels against the page drawing.
    if (!ChargeRenderWork(kWorkPixels, static_cast<uint64_t>(std::max(picture->width, 0)) *
                                           static_cast<uint64_t>(std::max(picture->height, 0))))
        return nullptr;
    std::shared_ptr<const CFX_DIBitmap> bitmap = ToBitmap(*picture);
    if (bitmap) converted[picture.get()] = Converted{picture, bitmap};
    return bitmap;
}

std::shared_ptr<const CFX_DIBitmap> CSealRip::ScaledBitmap(const std::shared_ptr<const CFX_DIBitmap>& picture,
                                                           int width, int height) {
    struct Scaled {
        std::weak_ptr<const CFX_DIBitmap> picture;
        int width;
        int height;
        std::shared_ptr<const CFX_DIBitmap> bitmap;
    };
    // A few sizes are kept: one page shows a seal at one or two sizes.
    constexpr size_t kKept = 16;
    static std::mutex lock;
    static std::vector<Scaled> scaled;
    if (!picture || width <= 0 || height <= 0) return picture;
    std::lock_guard guard(lock);
    scaled.erase(std::remove_if(scaled.begin(), scaled.end(), [](const Scaled& s) { return s.picture.expired(); }),
                 scaled.end());
    for (const Scaled& s : scaled)
        if (s.picture.lock() == picture && s.width == width && s.height == height) return s.bitmap;
    if (!ChargeRenderWork(kWorkPixels, static_cast<uint64_t>(width) * static_cast<uint64_t>(height)))
        return nullptr;
    std::shared_ptr<CFX_DIBitmap> bitmap = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
    if (!bitmap) return picture;
    bitmap->Clear(0);
    std::unique_ptr<RenderDevice> device = RenderDevice::Create(bitmap.get());
    if (!device || !device->DrawBitmap(*picture, 255, 0,
                                       CFX_Matrix(static_cast<float>(width), 0, 0, static_cast<float>(height), 0, 0)))
        return picture;
    device.reset();
    if (scaled.size() >= kKept) scaled.erase(scaled.begin());
    scaled.push_back(Scaled{picture, width, height, bitmap});
    return bitmap;
}

std::unique_ptr<CFX_DIBitmap> CSealRip::ToBitmap(const SealBitmap& picture) {
    if (picture.width <= 0 || picture.height <= 0) return nullptr;
    if (picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
        return nullptr;
    auto bitmap = CFX_DIBitmap::Create(picture.width, picture.height, DibFormat::kBgra);
    if (!bitmap) return nullptr;
    // Each row on its own, shared with idle helpers: a page waits for its seal.
    CFX_DIBitmap& target = *bitmap;
    RunRowsOnIdleWorkers(picture.height, kRowsPerPiece, [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            const uint32_t* source = picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width);
            uint8_t* row = target.GetScanline(y);
            for (int x = 0; x < picture.width; ++x) PremultiplyArgb(source[x], row + 4 * x);
        }
    });
    return bitmap;
}

int CSealRip::Draw(CStamp* stamp, const CFX_Matrix& matrix, bool gray) {
    if (!m_device || !stamp) return -1;
    const OfdBox& box = stamp->GetBoundary();
    if (!(box.width > 0) || !(box.height > 0)) return -1;
    CFX_RectF clip = GetClipRect(box, stamp->GetClip());
    if (IsEmpty(clip)) return -1;
    CFX_RectF deviceClip = matrix.TransformRect(clip);
    if (IsEmpty(Intersect(deviceClip, m_pageRect))) return -1;
    CFX_Matrix sealMatrix = GetSealMatrix(box, matrix);

    // Each stamp counts as an object of the page drawing.
    if (!ChargeRenderWork(kWorkObjects, 1)) return -1;
    std::shared_ptr<const CFX_DIBitmap> picture;
    CStreamRef package = stamp->IsRawSealImage() ? stamp->GetRawSealImage() : CStreamRef();
    if (package) {
        float width = 0, height = 0;
        GetSealPageSize(sealMatrix, width, height);
        picture = RenderPackageFirstPage(package.Get(), width, height);
    } else if (std::shared_ptr<const SealBitmap> seal = stamp->GetSealBitmap()) {
        picture = SharedBitmap(seal);
        // An upright stamp draws from one copy of the picture at its device
        // size, made once for every stamp of that size.
        if (picture && sealMatrix.b == 0 && sealMatrix.c == 0 && sealMatrix.a > 0 && sealMatrix.d > 0 &&
            sealMatrix.a < picture->GetWidth() && sealMatrix.d < picture->GetHeight())
            picture = ScaledBitmap(picture, static_cast<int>(std::ceil(sealMatrix.a)),
                                   static_cast<int>(std::ceil(sealMatrix.d)));
    }
    if (!picture) return -1;

    m_device->SaveState();
    m_device->SetClip_PathFill(CFX_PathData::FromRect(deviceClip), nullptr, kFillWinding);
    int result = DrawPicture(*picture, sealMatrix, deviceClip, stamp->IsGrey(), gray);
    m_device->RestoreState();
    return result;
}

int CSealRip::DrawPicture(const CFX_DIBitmap& picture, const CFX_Matrix& sealMatrix, const CFX_RectF& deviceClip,
                          bool stampGrey, bool grey) {
    if (!m_device || picture.GetFormat() != DibFormat::kBgra) return -1;
    // Only the visible part of the clipped picture is read back and written.
    CFX_RectF area = Intersect(sealMatrix.TransformRect(CFX_RectF{0, 0, 1, 1}), deviceClip);
    area = Intersect(area, m_pageRect);
    area = Intersect(area, ToRectF(m_device->GetClipBox()));
    area = Intersect(area, {0, 0, static_cast<float>(m_device->GetWidth()), static_cast<float>(m_device->GetHeight())});
    if (IsEmpty(area)) return -1;
    const int left = static_cast<int>(std::floor(area.left));
    const int top = static_cast<int>(std::floor(area.top));
    const int width = static_cast<int>(std::ceil(area.right())) - left;
    const int height = static_cast<int>(std::ceil(area.bottom())) - top;

    // The picture as the device would show it, with straight colours for
    // the blend (the bitmap form unpremultiplies).
    std::unique_ptr<CFX_DIBitmap> seal = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
    std::unique_ptr<CFX_DIBitmap> backdrop = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
    if (!seal || !backdrop) return -1;
    {
        std::unique_ptr<RenderDevice> sealDevice = RenderDevice::Create(seal.get());
        if (!sealDevice) return -1;
        CFX_Matrix placed = CFX_Matrix::Concat(
            sealMatrix, CFX_Matrix::Translation(-static_cast<float>(left), -static_cast<float>(top)));
        if (!sealDevice->DrawBitmap(picture, 255, 0, placed)) return -1;
    }

    const bool mode5 = m_options && m_options->ColorMode == 5;
    if (m_device->GetDIBits(backdrop.get(), left, top)) {
        BlendSealBitmap(*seal, *backdrop, stampGrey || mode5 || grey);
        KeepOnlyOpaque(*backdrop);
    } else {
        // Pixels that cannot be read: the picture over white paper.
        backdrop->Clear(0xFFFFFFFF);
        backdrop->CompositeBitmap(0, 0, width, height, *seal, 0, 0);
        if (mode5 || grey) backdrop->ConvertToGray();
    }
    m_device->SetDIBits(*backdrop, left, top);
    return 0;
}

}  // namespace XK
