// The per-page helper object of the trace conversion, which the page owns
// and whose caches it clears when it releases its content.
#pragma once

namespace XK {

class IPageTrace {
public:
    virtual ~IPageTrace() = default;
    // Drops what the helper cached about the page's content.
    virtual void ClearCaches() = 0;
};

}  // namespace XK
