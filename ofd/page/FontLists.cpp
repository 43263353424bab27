/*
 * Forwards two release calls to the lists and caches behind them; the file catalogue goes in three
 * steps, fontconfig last.
 */
#include "ofd/page/FontLists.h"

#include "ofd/pdfext/CInstalledFamilyList.h"
#include "ofd/pdfext/CInstalledFontList.h"
#include "ofd/pdfext/FontCatalog.h"
#include "ofd/pdfext/FontFaceCache.h"

namespace XK {

void ReleaseInstalledFontList() { CInstalledFamilyList::Release(); }

void ReleaseFontFileCatalog() {
    CInstalledFontList::Release();
    ReleaseInstalledFaceCache();
    ReleaseFontCatalog();
}

}  // namespace XK
