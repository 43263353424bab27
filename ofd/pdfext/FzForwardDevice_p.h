// The base of the MuPDF devices of ofd/pdfext that sit between the PDF
// interpreter and another device (the island device of PDF pages printed
// onto a sheet, the filter of PDF pages drawn with seal blending): a
// device whose every call goes on unchanged to the device `out` names. A
// derived device is a struct whose first member is a ForwardDevice; it
// replaces the calls it changes and may point `out` elsewhere between
// calls. Closing or dropping a forwarding device leaves `out` alone.
//
// Private to ofd/pdfext/.
#pragma once

#include <cstddef>

#include <mupdf/fitz.h>

namespace XK::PdfExt {

struct ForwardDevice {
    fz_device super;
    fz_device* out;
};

// A device of size bytes (zeroed past the ForwardDevice) passing every call
// to out. Throws on a failed allocation: call under fz_try.
fz_device* NewForwardDevice(fz_context* ctx, size_t size, fz_device* out);

template <typename Derived>
Derived* NewForwardDevice(fz_context* ctx, fz_device* out) {
    static_assert(offsetof(Derived, base) == 0, "the ForwardDevice comes first");
    return reinterpret_cast<Derived*>(NewForwardDevice(ctx, sizeof(Derived), out));
}

// Where a forwarding device's calls go.
inline fz_device* ForwardOut(fz_device* dev) { return reinterpret_cast<ForwardDevice*>(dev)->out; }

}  // namespace XK::PdfExt
