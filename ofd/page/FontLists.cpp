#include "ofd/page/FontLists.h"

namespace XK {

// The font subsystem fills these lists on first use; until a list has been
// built there is nothing to release.
void ReleaseInstalledFontList() {}
void ReleaseFontFileCatalog() {}

}  // namespace XK
