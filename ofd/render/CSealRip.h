// The drawing of signature seals: the picture of a stamp annotation of the
// document's signatures, blended into the pixels already on the page (see
// ofd/pdfext/SealBlend.h) inside the stamp's clip.
//
// The picture is the stamp's decoded seal image, or, for a seal given as
// an OFD package, that package's first page rendered at the device size of
// the stamp box. It is drawn through the seal matrix (the unit square onto
// the stamp Boundary, then the page matrix; the picture's first row at the
// top) into a transparent bitmap covering the visible part of the clip;
// the device pixels under it are read, the seal is blended into them, and
// the result is put back. A device that cannot read its pixels back gets
// the picture over white instead (a vector device never meets it: the page
// state draws its seals as one picture, CRipPageState::DrawSealsAsPicture).
//
// Grey: SealGray and colour mode 5 draw every seal in grey; a stamp's own
// grey flag (a signature that failed verification) counts only where the
// pixels can be read back.
//
// A drawing object of one call; the device and options are borrowed. Used
// on the render thread. Every device state it saves it restores.
#pragma once

#include <memory>

#include "ofd/package/NumberText.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_RectF.h"

namespace XK {

class CStamp;
class RenderDevice;
class RipOptions;
struct SealBitmap;

class CSealRip {
public:
    // The largest seal page rendered for one stamp (pixels); a bigger stamp
    // box renders the page at this size and scales it up.
    static constexpr double kMaxSealPagePixels = 4096.0 * 4096.0;

    // pageRect: the device rectangle drawing may reach (the page state's).
    CSealRip(RenderDevice* device, const RipOptions* options, const CFX_RectF& pageRect)
        : m_device(device), m_options(options), m_pageRect(pageRect) {}

    // Draws the stamp's seal with the page matrix (millimetres to device
    // pixels). 0 when drawn; -1 when nothing was drawn: no device or stamp,
    // an empty Boundary, a clip outside the page rectangle, no picture (a
    // seal package that does not open or has no page included).
    int Draw(CStamp* stamp, const CFX_Matrix& matrix, bool gray);

    // Blends the picture (kBgra) drawn through the seal matrix into the
    // device, inside deviceClip (device pixels) and the device's clip. grey
    // greys the seal everywhere; stampGrey only when the pixels are read
    // back. 0 when drawn, -1 when nothing is visible or a bitmap cannot be
    // made.
    int DrawPicture(const CFX_DIBitmap& picture, const CFX_Matrix& sealMatrix, const CFX_RectF& deviceClip,
                    bool stampGrey, bool grey);

    // The stamp's clip in page millimetres: the Clip (relative to the
    // Boundary's origin) cut to the Boundary; the Boundary when the Clip's
    // width or height is at most 0.0001. Empty when they do not meet.
    static CFX_RectF GetClipRect(const OfdBox& boundary, const OfdBox& clip);
    // The unit square onto the Boundary, then the matrix.
    static CFX_Matrix GetSealMatrix(const OfdBox& boundary, const CFX_Matrix& matrix);
    // The pixel size a seal package's page is rendered at: the device
    // lengths of the stamp box's own sides (so that on a page turned by a
    // quarter turn the page keeps its aspect), scaled down to
    // kMaxSealPagePixels when larger.
    static void GetSealPageSize(const CFX_Matrix& sealMatrix, float& width, float& height);
    // A decoded seal picture (straight ARGB) as a kBgra bitmap; null when it
    // is empty, inconsistent or memory runs out.
    static std::unique_ptr<CFX_DIBitmap> ToBitmap(const SealBitmap& picture);
    // The picture converted once and shared while the picture lives (every
    // stamp of one seal draws from one copy); null when it cannot be
    // converted or the page drawing's budget is spent.
    static std::shared_ptr<const CFX_DIBitmap> SharedBitmap(const std::shared_ptr<const SealBitmap>& picture);
    // The picture drawn once at width x height (transparent around it) and
    // kept for the stamps of that size while the picture lives; the picture
    // itself when no copy can be made, null when the budget is spent.
    static std::shared_ptr<const CFX_DIBitmap> ScaledBitmap(const std::shared_ptr<const CFX_DIBitmap>& picture,
                                                            int width, int height);

private:
    RenderDevice* m_device;
    const RipOptions* m_options;
    CFX_RectF m_pageRect;
};

}  // namespace XK
