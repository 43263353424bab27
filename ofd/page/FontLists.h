// The process-wide font lists of the page-content layer: the installed font
// families and the catalogue of font files. Each is built on its first use
// and released when the library stops, to be built again on the next use.
#pragma once

namespace XK {

// Deletes the installed-family list (CInstalledFamilyList); nothing when
// none exists.
void ReleaseInstalledFontList();
// Deletes the installed-font list (CInstalledFontList), the cache of
// installed and built-in faces and the fontconfig catalogue; nothing when
// none exists. Runs while MuPDF is still started: the cached faces are
// dropped through it.
void ReleaseFontFileCatalog();

}  // namespace XK
