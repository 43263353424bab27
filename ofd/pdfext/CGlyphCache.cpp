/*
 * Serves glyph outlines from a map and goes to LoadWeightedGlyphPath only on a miss. The lookup
 * and the store each take m_lock separately, so a slow load doesn't block requests for other
 * glyphs.
 */
#include "ofd/pdfext/CGlyphCache.h"

#include "ofd/pdfext/FontFz.h"
#include "ofd/pdfext/WeightedGlyph.h"

namespace XK {

namespace {

// A kept reference of a MuPDF font, dropped on the thread that lets it go.
std::shared_ptr<void> KeepFace(fz_context* ctx, fz_font* font) {
    fz_keep_font(ctx, font);
    return std::shared_ptr<void>(font, [](void* raw) {
        // The context is fetched anew here because the last reference may go on another thread
        // than the one that took it.
        if (fz_context* c = PdfExt::CFzContext::ForThisThread()) fz_drop_font(c, static_cast<fz_font*>(raw));
    });
}

}  // namespace

CGlyphCache::CGlyphCache() = default;

CGlyphCache::~CGlyphCache() = default;

std::shared_ptr<const CFX_PathData> CGlyphCache::LoadGlyphPath(const Font& font, uint32_t glyph, int weight) {
    fz_font* face = PdfExt::GetFzFont(font);
    fz_context* ctx = PdfExt::CFzContext::ForThisThread();
    if (!face || !ctx || glyph == kInvisibleGlyph) return nullptr;
    const FontSubstitute* substitute = font.GetSubstitute();
    const Key key{face, glyph, weight / 16, substitute ? substitute->italicAngle : 0};
    {
        std::lock_guard lock(m_lock);
        auto found = m_outlines.find(key);
        // A stored null is a hit as well, so the test is on the iterator and not on the outline.
        if (found != m_outlines.end()) return found->second;
    }
    std::shared_ptr<const CFX_PathData> outline = LoadWeightedGlyphPath(font, glyph, weight);
    std::lock_guard lock(m_lock);
    // Checked first so that a face gets one kept reference however many of its glyphs are stored.
    if (m_faces.find(face) == m_faces.end()) m_faces.emplace(face, KeepFace(ctx, face));
    m_outlines[key] = outline;
    return outline;
}

size_t CGlyphCache::GetOutlineCount() const {
    std::lock_guard lock(m_lock);
    return m_outlines.size();
}

size_t CGlyphCache::GetFaceCount() const {
    std::lock_guard lock(m_lock);
    return m_faces.size();
}

}  // namespace XK
