// The drawing behind the view tools: an area of an OFD page rendered into
// a new bitmap at the view's zoom (snapshot), fitted into the document
// window (drag view), or at twice the zoom (the magnifier's lens), each
// through the page's display matrix as the view builds it; the tools make
// the bitmap a Qt image with BitmapToImage (app/helpers/BitmapImage.h).
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include <QImage>

#include "app/helpers/BitmapImage.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_RectF.h"

class IQD_App;
class IQD_OFD_PageView;
class IQD_PageView;
class QRect;

namespace XK {
class RipOptions;
}

// The largest capture: pixels in all and pixels per side.
inline constexpr int64_t kMaxCapturePixels = int64_t{1} << 26;
inline constexpr int kMaxCaptureSide = 32767;

// The scale that brings a width x height picture within the capture cap,
// keeping its aspect (1 when it fits).
double CaptureCapScale(double width, double height);

// The page area (millimetres) at the view's zoom and rotation, white where
// nothing is drawn; a larger area than the cap allows is drawn at the
// largest scale that fits. Null without the view's page or for an empty
// area.
std::unique_ptr<XK::CFX_DIBitmap> RenderSnapshotArea(IQD_OFD_PageView* view, const XK::CFX_RectF& pageRect);

// The page area (millimetres) scaled to fit width x height pixels, as the
// view shows it (upright after the page's and the view's rotation). Null
// without the view's page or for an empty area.
std::unique_ptr<XK::CFX_DIBitmap> RenderFittedArea(IQD_OFD_PageView* view, const XK::CFX_RectF& pageRect, int width,
                                                   int height);

// The lens: a width x height bitmap of the page at twice the view's zoom,
// centred on the centre of the page area (millimetres) of the lens
// rectangle, drawn with the reading colours of the settings. Null without
// the view's page.
std::unique_ptr<XK::CFX_DIBitmap> RenderOfdLens(IQD_App* app, IQD_OFD_PageView* view, const XK::CFX_RectF& pageRect,
                                                int width, int height);

// The lens of a PDF page: a width x height bitmap of the page at twice the
// view's zoom, centred on the centre of the lens rectangle (view pixels),
// drawn through the view's own matrix, so that a rotated view is magnified
// as it shows the page. Null without the view's page.
std::unique_ptr<XK::CFX_DIBitmap> RenderPdfLens(IQD_PageView* view, const QRect& lens);

