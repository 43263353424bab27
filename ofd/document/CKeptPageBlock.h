// The drawing of an annotation appearance: a page block (CPageBlockObject)
// read from the annotation's "Appearance" element and written back under
// that name. The annotation keeps the element's Boundary itself.
//
// The name stays for the annotation code, which knows the appearance by it.
#pragma once

#include "ofd/page/CPageBlockObject.h"

namespace XK {

using CKeptPageBlock = CPageBlockObject;

}  // namespace XK
