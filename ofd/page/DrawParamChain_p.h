// How far the draw-parameter lookups follow Relative links. Internal to
// ofd/page/.
#pragma once

#include <cstddef>

namespace XK {

// Real documents chain a few draw parameters; a longer chain is taken for a
// hostile one and answers as a cycle does (with the draw parameter the lookup
// started from), so that a package of long chains costs a bounded walk per
// lookup.
inline constexpr size_t kMaxRelativeHops = 256;

}  // namespace XK
