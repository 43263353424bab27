// The weighted glyph outlines of one document (CDocument::GetGlyphCache):
// outlines loaded by LoadWeightedGlyphPath, kept by face, glyph, weight / 16
// and italic angle, so that weights 400 ... 415 of a glyph share one
// outline while 416 gets its own. A glyph that does not load is kept as
// null too, so it is not loaded again.
//
// The key is a record, not one packed integer: glyph indices of large CJK
// fonts run past 2^15 and would run into the weight's bits.
//
// Faces are told apart by their MuPDF font; the cache keeps a reference of
// every face it holds outlines of, so that a face freed with its font can
// never be mistaken for a later one at the same address.
//
// Threads: any thread. A mutex of the cache guards its maps and is released
// while an outline is loaded (only MuPDF's FreeType lock is held then).
// When two threads load the same key, the later outline replaces the
// earlier in the map; each caller keeps the one it loaded. Outlines handed
// out are shared and stay valid as long as a caller holds them. MuPDF-free
// header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "ofd/pdfext/CFX_PathData.h"

namespace XK {

class Font;

class CGlyphCache {
public:
    CGlyphCache();
    ~CGlyphCache();
    CGlyphCache(const CGlyphCache&) = delete;
    CGlyphCache& operator=(const CGlyphCache&) = delete;

    // The outline of the glyph at the weight in em units (y up), loaded on
    // the first request of its key; null without face, for the invisible
    // glyph 0xFFFFFFFF and for a glyph that does not load.
    std::shared_ptr<const CFX_PathData> LoadGlyphPath(const Font& font, uint32_t glyph, int weight);

    // Outlines (null ones included) and faces held.
    size_t GetOutlineCount() const;
    size_t GetFaceCount() const;

private:
    // Face, glyph, weight / 16, italic angle.
    using Key = std::tuple<const void*, uint32_t, int, int>;

    mutable std::mutex m_lock;
    std::map<Key, std::shared_ptr<const CFX_PathData>> m_outlines;
    // One reference of each face, dropped with the cache.
    std::map<const void*, std::shared_ptr<void>> m_faces;
};

}  // namespace XK
