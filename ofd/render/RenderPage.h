// The entry points that views, export and printing call to draw a page: the
// calling order of a render job (device over the target bitmap, context with
// the page, matrix and options, engine) in one call.
//
// The target is a kBgra bitmap (premultiplied B, G, R, A: the bytes of
// QImage::Format_ARGB32_Premultiplied); the matrix maps page millimetres to
// its pixels, for instance from CPage::GetDisplayMatrix for a zoom and a
// quarter turn. Runs on the calling thread, which must be allowed to use the
// page's document; the page is held in use while it is drawn.
#pragma once

#include <cstdint>
#include <memory>

#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/render/RenderBudget.h"

namespace XK {

class CGraphicObject;
class CPage;
class IFileStream;
class RipOptions;

// Draws the page (or only the object, when one is given) over what the
// target holds. options may be null (defaults). False for a null page or
// target, a target that is not kBgra, or when no device can be made. The
// drawing runs under a work budget (RenderBudget.h); outcome, when given,
// receives the work done and why the page was not drawn whole, if it was
// not (the budget ran out, its content could not be read).
bool RenderPageToBitmap(CPage* page, const CFX_Matrix& matrix, CFX_DIBitmap* target, const RipOptions* options,
                        CGraphicObject* object = nullptr, int deviceClass = kDeviceBitmap,
                        RenderOutcome* outcome = nullptr);

// A new width x height kBgra bitmap cleared to the straight ARGB background
// (0xFFFFFFFF white), with the page drawn into it. Null for a size the
// bitmap cap refuses, when memory runs out or when drawing cannot start.
std::unique_ptr<CFX_DIBitmap> RenderPageToNewBitmap(CPage* page, const CFX_Matrix& matrix, int width, int height,
                                                    uint32_t background, const RipOptions* options);

// The first page of the first document of the OFD package in the stream,
// fitted into round(width) x round(height) pixels (halves away from zero)
// on white: how a seal given as an OFD document becomes its picture. The
// stream is read, not taken. Null for a null stream, a package that does not
// open, without documents or pages, and for a size the bitmap cap refuses.
std::unique_ptr<CFX_DIBitmap> RenderPackageFirstPage(IFileStream* package, float width, float height);

// The matrix that fits the page's visible box into width x height pixels
// with the quarter turns (clockwise).
CFX_Matrix GetPageFitMatrix(CPage* page, int width, int height, int quarterTurns);

}  // namespace XK
