// The MuPDF side of RenderDevice, for drawing code inside ofd/pdfext/ that
// makes MuPDF device calls of its own (the text device calls of
// TextDevice.h): the MuPDF context and draw device of a render device.
// Only code under ofd/pdfext/ includes this header.
//
// Calls made through it must leave MuPDF's clip and group stack as they
// found it: the render device's bookkeeping does not see them.
#pragma once

#include "ofd/pdfext/CFzContext.h"
#include "ofd/pdfext/RenderDevice.h"

namespace XK::PdfExt {

struct RenderDeviceAccess {
    // A render device whose calls go to the given MuPDF device (it takes a
    // reference of its own), with the target's size; null when the target
    // is null or not kBgra.
    static std::unique_ptr<RenderDevice> Wrap(fz_context* ctx, fz_device* device, CFX_DIBitmap* target,
                                              int deviceClass);
    // A vector render device of width x height device pixels over the
    // MuPDF device (a reference of its own), which it draws into but never
    // closes: its owner closes it once every wrapper is gone.
    static std::unique_ptr<RenderDevice> WrapVector(fz_context* ctx, fz_device* device, int width, int height,
                                                    int deviceClass);
    static fz_context* Context(const RenderDevice& device);
    static fz_device* Device(const RenderDevice& device);
    // Records a failed MuPDF call: the device draws nothing more.
    static void SetFailed(RenderDevice& device);
};

}  // namespace XK::PdfExt
