// The process-wide font lists of the page-content layer: the installed font
// families and the catalogue of font files. Each is built on its first use
// and released when the library stops, to be built again on the next use.
#pragma once

namespace XK {

// Deletes the installed-font list; nothing when none exists.
void ReleaseInstalledFontList();
// Deletes the font-file catalogue; nothing when none exists.
void ReleaseFontFileCatalog();

}  // namespace XK
