// The MuPDF side of XK::Font, for code inside ofd/pdfext/ only: the MuPDF
// font of a Font, MuPDF's FreeType lock, the process-wide cache of installed
// faces and the font mapper's substitution.
#pragma once

#include <string>

#include "ofd/pdfext/CFzContext.h"
#include "ofd/pdfext/Font.h"

namespace XK::PdfExt {

struct FontAccess {
    // Borrowed; null without face.
    static fz_font* Get(const Font& font);
};

// The MuPDF font of a font; borrowed, null without face.
inline fz_font* GetFzFont(const Font& font) { return FontAccess::Get(font); }

// Holds MuPDF's FreeType lock on the given context for its scope. Every
// direct FreeType call on a MuPDF face runs under it. Never call a MuPDF
// function that takes the lock itself (font creation, glyph advance or
// rendering) while holding it: the lock is not recursive.
//
// It calls the context's lock functions directly: fz_lock() of a debug
// build refers to MuPDF's lock checker, which the release library lacks.
class CFreeTypeLock {
public:
    explicit CFreeTypeLock(fz_context* ctx) : m_ctx(ctx) {
        m_ctx->locks.lock(m_ctx->locks.user, FZ_LOCK_FREETYPE);
    }
    ~CFreeTypeLock() { m_ctx->locks.unlock(m_ctx->locks.user, FZ_LOCK_FREETYPE); }
    CFreeTypeLock(const CFreeTypeLock&) = delete;
    CFreeTypeLock& operator=(const CFreeTypeLock&) = delete;

private:
    fz_context* m_ctx;
};

// One new reference of the face of an installed file, loaded once per
// (path, index) and kept until ReleaseFaceCache; null when it does not load.
fz_font* OpenInstalledFace(fz_context* ctx, const std::string& path, int index);
// MuPDF's built-in faces, cached the same way: a base-14 face by its name
// ("Symbol", "ZapfDingbats", "Helvetica", ...) and the CJK face of an
// ordering (FZ_ADOBE_GB, ...).
fz_font* OpenBase14Face(fz_context* ctx, const char* name);
fz_font* OpenCjkFace(fz_context* ctx, int ordering);
// Drops every cached face (fonts still holding one keep it alive).
void ReleaseFaceCache();

// The font mapper: the face for a request by name, one new reference, with
// the substitute record filled in; null when nothing loads. See
// FontMapper.h for the rules.
fz_font* FindSubstFont(fz_context* ctx, const std::string& faceName, bool trueType, uint32_t flags,
                       int weight, int italicAngle, int codePage, FontSubstitute& record);

}  // namespace XK::PdfExt
