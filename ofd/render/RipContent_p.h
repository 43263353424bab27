// Helpers of the render engine shared by its files: the recursion guard of
// template pages, composite units and pattern cells, the page blocks read
// from kept content elements (composite-unit content, pattern cells) and
// the cache of composite-unit content of one render.
#pragma once

#include <memory>
#include <unordered_map>

namespace XK {

class CCompositeUnit;
class CKeptElement;
class CPageBlockObject;
class ILayerLink;

// Guards drawing that can reach itself through file data: a template page
// naming itself, a composite unit whose content places the unit, a pattern
// cell filled with its own pattern. The keys on the current drawing path of
// the thread (nested engines included) are kept; entering a key that is
// already on the path, or going deeper than kMaxDepth, fails, and the
// caller skips that piece.
class CRipPathGuard {
public:
    static constexpr int kMaxDepth = 32;

    explicit CRipPathGuard(const void* key);
    ~CRipPathGuard();
    CRipPathGuard(const CRipPathGuard&) = delete;
    CRipPathGuard& operator=(const CRipPathGuard&) = delete;

    bool Entered() const { return m_entered; }
    // Keys on the calling thread's path (tests).
    static int Depth();

private:
    bool m_entered = false;
};

// A page block read from the kept element's children, with the owner (for
// resource lookups) and layer its objects take. Null when nothing is kept
// or it cannot be read.
std::unique_ptr<CPageBlockObject> ReadKeptBlock(const CKeptElement* element, void* owner, int ownerKind,
                                                ILayerLink* layer);

// Page blocks read from kept content (composite units), shared by the states
// of one render so that a unit placed many times is read once.
class CRipContentCache {
public:
    CRipContentCache();
    ~CRipContentCache();
    CRipContentCache(const CRipContentCache&) = delete;
    CRipContentCache& operator=(const CRipContentCache&) = delete;
    // The unit's content as a page block; null when it has none.
    CPageBlockObject* GetUnitContent(CCompositeUnit* unit);

private:
    std::unordered_map<const CKeptElement*, std::unique_ptr<CPageBlockObject>> m_blocks;
};

}  // namespace XK
