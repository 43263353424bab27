// The one way drawing, text extraction, font embedding and the converters
// get the font of a text object: through the font cache of the object's
// document (CDocFontCache.h), found from the page by its document key.
//
// Threads: any thread that may use the document. Each call holds the
// document's font lock for its whole run, loading included; the package
// archive's lock and the font locks of Font.h may be taken inside it, and
// nothing inside takes the document's font lock again. Fonts returned are
// owned by the document's cache (see CDocFontCache.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace XK {

class CFont;
class CPage;
class CTextObject;
class Font;

// The font of a text object: the font resource its Font attribute names
// (the page's own resources first, then the document's, then those of the
// template page the object belongs to, when given), loaded once per
// document and shared by resources whose programs are byte-identical. A
// Font that names no resource at all gets the document's default font
// (CDocFontCache::GetDefaultFont). Null for a null page or object, a document that
// is not open, and a Font that names a resource of another kind (nothing is
// cached then, and a failed load is tried again on the next call).
Font* GetTextObjectFont(CPage* page, const CTextObject* textObject, CPage* templatePage = nullptr);
// The font of the font resource with this ID text, cached like the above
// but never shared between IDs (the font embedding reads each one).
Font* GetFontByID(CPage* page, const std::string& fontIdText);

// An installed font for a family name, cached in the page's document by the
// name alone: a later request of the name with other flags or another code
// page gets the font of the first request. Bold (0x40000) and italic (0x40)
// asked for become the substitute's weight 700 and angle -12. Null when
// nothing loads or the document is not open.
Font* GetCachedSystemFont(CPage* page, const std::string& familyName, uint32_t styleFlags, int codePage);
// The same font, uncached: a new font owned by the caller.
std::unique_ptr<Font> LoadFamilyFont(const std::string& familyName, uint32_t styleFlags, int codePage);

// The installed half-width face that draws the characters below U+2E80 of
// a font resource's text when no program of the document draws them: the
// first installed Latin stand-in (FontAliases.h) of its FontName, of that
// name without style words, or of its FamilyName. Empty when none applies
// or none is installed.
std::string GetLatinStandInFamily(const CFont* resource);
// The characters that a Latin stand-in draws lie below this code point.
constexpr uint32_t kLatinStandInLimit = 0x2E80;

// Runs CDocFontCache::ForgetFont under the document's font lock; nothing
// when the document is not open. The font-file operations of CFont call it
// after they change a program.
void ForgetDocumentFont(const std::string& documentKey, const std::string& fontIdText);

}  // namespace XK
