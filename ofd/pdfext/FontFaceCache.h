// Release of the process-wide cache of installed and built-in font faces
// (see OpenInstalledFace in FontFz.h), for the library's stop; MuPDF-free.
#pragma once

namespace XK {

// Drops every cached face while MuPDF is still running; fonts that hold a
// face keep it alive until they go.
void ReleaseInstalledFaceCache();

}  // namespace XK
