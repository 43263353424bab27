/*
 * Loads a font as one MuPDF reference held in an Impl and answers questions about it from the
 * FreeType face underneath. The three loaders empty the Impl first, so a failed load leaves a font
 * without a face; a new face then comes from document bytes, from the substitute search or from
 * the process-wide cache. Queries that read the face go through WithFace, which holds the FreeType
 * lock and returns a fallback when there is nothing to read. Those that switch the character map
 * restore it with CharmapKeeper, because cached faces are shared. Glyph widths and boxes are
 * scaled to thousandths of an em by EmAdjust.
 */
#include "ofd/pdfext/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <fcntl.h>
#include <iconv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <utility>

#include "ofd/page/FontCharsets.h"
#include "ofd/pdfext/FontFaceCache.h"
#include "ofd/pdfext/FontFz.h"

namespace XK {

// What a font holds between loads. When font is null nothing is loaded, and the two flags are
// false and subst is empty as well, because Reset clears all four together.
struct Font::Impl {
    fz_font* font = nullptr;  // one reference
    bool embedded = false;
    bool vertical = false;
    std::unique_ptr<FontSubstitute> subst;

    // The loaders call this before their own checks, so even a call refused for null data or a
    // missing context discards the former font. A pointer obtained from GetSubstitute is dead
    // afterwards.
    void Reset() {
        if (font) {
            if (fz_context* ctx = PdfExt::CFzContext::ForThisThread()) fz_drop_font(ctx, font);
        }
        font = nullptr;
        embedded = false;
        vertical = false;
        subst.reset();
    }
};

namespace PdfExt {

// Lends the pointer without taking a reference. A caller that needs it beyond the font's life or
// its next load must take its own with fz_keep_font.
fz_font* FontAccess::Get(const Font& font) { return font.m_impl->font; }

namespace {

// The face cache: installed files by (path, index) and MuPDF's built-in
// faces by a name of their own. Each entry holds one reference.
std::mutex g_faceCacheLock;
// Built-in keys begin with '#', and OpenInstalledFace refuses such paths, so the two kinds cannot
// collide. The int is the face index for a file, the ordering for a CJK face and 0 for a base-14
// face.
std::map<std::pair<std::string, int>, fz_font*> g_faceCache;

// Returns a new reference, which the caller must drop. The lock is held during the load, so two
// threads asking for the same key cannot both load it. A failed load is not remembered; the next
// request tries again.
fz_font* CachedFace(fz_context* ctx, const std::pair<std::string, int>& key,
                    fz_font* (*load)(fz_context*, const std::pair<std::string, int>&)) {
    if (!ctx) return nullptr;
    std::lock_guard lock(g_faceCacheLock);
    auto found = g_faceCache.find(key);
    if (found != g_faceCache.end()) return fz_keep_font(ctx, found->second);
    fz_font* face = load(ctx, key);
    if (!face) return nullptr;
    // The reference that load returned now belongs to the map, and the caller gets a second one.
    g_faceCache.emplace(key, face);
    return fz_keep_font(ctx, face);
}

}  // namespace

namespace {

// Installed font files are mapped, not read: a CJK face is tens of
// megabytes, of which a page touches the tables and a few glyphs. A file is
// mapped once per process and stays mapped (faces made from it may outlive
// the face cache); a later load of the same path reuses the mapping.
struct MappedFile {
    // Null data means the file could not be mapped.
    const unsigned char* data = nullptr;
    size_t size = 0;
};
std::mutex g_mappedFilesLock;
std::map<std::string, MappedFile> g_mappedFiles;

// The face loader calls this with g_faceCacheLock already held, so code under g_mappedFilesLock
// must not ask for a cached face, or the two locks would be taken in opposite orders. Only
// successful mappings are stored; a path that failed is tried again.
MappedFile MapFontFile(const std::string& path) {
    std::lock_guard lock(g_mappedFilesLock);
    auto found = g_mappedFiles.find(path);
    if (found != g_mappedFiles.end()) return found->second;
    MappedFile file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return file;
    struct stat info {};
    // mmap refuses a length of zero, and only a regular file has a size that can be used as the
    // length.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        // The mapping stays valid after the descriptor is closed, so fd is needed only up to this
        // call.
        void* data = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (data != MAP_FAILED) {
            file.data = static_cast<const unsigned char*>(data);
            file.size = static_cast<size_t>(info.st_size);
            g_mappedFiles.emplace(path, file);
        }
    }
    ::close(fd);
    return file;
}

}  // namespace

fz_font* OpenInstalledFace(fz_context* ctx, const std::string& path, int index) {
    // A leading '#' is reserved for the keys of built-in faces, so a path of that form is turned
    // away before it reaches the cache.
    if (path.empty() || path[0] == '#') return nullptr;
    return CachedFace(ctx, {path, index}, [](fz_context* c, const std::pair<std::string, int>& key) {
        std::string error;
        const MappedFile file = MapFontFile(key.first);
        // The buffer points into the mapping instead of copying it, which holds only because the
        // mapping is never undone.
        fz_buffer* buffer =
            file.data ? FzCall(c, [&] { return fz_new_buffer_from_shared_data(c, file.data, file.size); }) : nullptr;
        // When the file could not be mapped or wrapped in a buffer, MuPDF gets the path and reads
        // the file itself.
        fz_font* face = FzCall(
            c,
            [&] {
                return buffer ? fz_new_font_from_buffer(c, nullptr, buffer, key.second, 0)
                              : fz_new_font_from_file(c, nullptr, key.first.c_str(), key.second, 0);
            },
            &error);
        if (buffer) fz_drop_buffer(c, buffer);  // the face holds its own reference
        if (!face) std::clog << "fonts: cannot load " << key.first << " (" << error << ")\n";
        return face;
    });
}

fz_font* OpenBase14Face(fz_context* ctx, const char* name) {
    if (!name) return nullptr;
    // The prefix lets names share the map with files: "Helvetica" is stored under
    // "#base14:Helvetica", and the loader steps over the prefix to get the name back.
    return CachedFace(ctx, {std::string("#base14:") + name, 0},
                      [](fz_context* c, const std::pair<std::string, int>& key) {
                          const char* base = key.first.c_str() + std::strlen("#base14:");
                          return FzCall(c, [&] { return fz_new_base14_font(c, base); });
                      });
}

// The ordering takes the place of the face index in the key, so each ordering has its own cache
// entry.
fz_font* OpenCjkFace(fz_context* ctx, int ordering) {
    return CachedFace(ctx, {"#cjk", ordering}, [](fz_context* c, const std::pair<std::string, int>& key) {
        return FzCall(c, [&] { return fz_new_cjk_font(c, key.second); });
    });
}

// Drops the cache's references only. A font still using a face keeps it alive through its own
// reference, and the next request loads a new face, over the existing mapping if the file was
// mapped.
void ReleaseFaceCache() {
    std::lock_guard lock(g_faceCacheLock);
    fz_context* ctx = CFzContext::ForThisThread();
    for (auto& entry : g_faceCache)
        if (ctx) fz_drop_font(ctx, entry.second);
    g_faceCache.clear();
}

}  // namespace PdfExt

namespace {

using PdfExt::CFreeTypeLock;
using PdfExt::CFzContext;

// Runs fn on the face under the FreeType lock; fallback without face.
template <typename R, typename F>
R WithFace(fz_font* font, R fallback, F&& fn) {
    // Fallback is returned in three cases: no font, no context for this thread, or a MuPDF font
    // without a FreeType face, such as a Type 3 font. It is therefore also what a query answers
    // for an unloaded font.
    if (!font) return fallback;
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return fallback;
    auto face = static_cast<FT_Face>(fz_font_ft_face(ctx, font));
    if (!face) return fallback;
    // Held until fn has returned. A face has one glyph slot and one selected map, so fn must copy
    // what it needs out of them before the lock goes.
    CFreeTypeLock lock(ctx);
    return fn(face);
}

// Puts the face's selected character map back when the scope ends: MuPDF
// reads glyphs through the selected map, and the face is shared.
class CharmapKeeper {
public:
    // Create it inside the WithFace callback and before the first change of map. As a local of the
    // callback it is destroyed, and the map restored, while the lock is still held.
    explicit CharmapKeeper(FT_Face face) : m_face(face), m_saved(face->charmap) {}
    ~CharmapKeeper() {
        if (m_face->charmap == m_saved) return;
        // FT_Set_Charmap returns an error for a null map, so the state "no map selected" can be
        // restored only by writing the field. The same is done when it refuses the saved map.
        if (!m_saved || FT_Set_Charmap(m_face, m_saved) != 0) m_face->charmap = m_saved;
    }
    CharmapKeeper(const CharmapKeeper&) = delete;
    CharmapKeeper& operator=(const CharmapKeeper&) = delete;

private:
    FT_Face m_face;
    FT_CharMap m_saved;
};

// AdjustedMetric compares against this combined name, so a SimSun face with the style "Bold"
// yields "SimSun Bold" and does not match the plain "SimSun" of its list.
std::string FaceNameOf(FT_Face face) {
    std::string name = face->family_name ? face->family_name : "";
    const std::string style = face->style_name ? face->style_name : "";
    if (!style.empty() && style != "Regular") name += " " + style;
    return name;
}

// Integer division cuts toward zero: with 2048 units per em, 1491 becomes 1491000 / 2048 = 728 and
// -431 becomes -210. An EM of 0 passes the value through instead of dividing by it.
int EmAdjust(int unitsPerEm, int value) { return unitsPerEm == 0 ? value : value * 1000 / unitsPerEm; }

// The table belongs to the face and must not be freed. Null for a face that is not SFNT or has no
// such table, so callers must check.
const TT_OS2* Os2Of(FT_Face face) {
    if (!FT_IS_SFNT(face)) return nullptr;
    return static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
}

// The names of embedded programs whose metrics are in 256 units whatever
// their EM says.
bool IsUnitScaledName(const std::string& name) {
    // Names are compared whole, and case counts.
    static const char* const kNames[] = {"SimSun",         "KaiTi_GB2312",    "KaiTi",
                                         "FZXiaoBiaoSong", "FangSong_GB2312", "SimHei"};
    for (const char* candidate : kNames)
        if (name == candidate) return true;
    return false;
}

// Without the embedded flag this is plain EmAdjust, whatever the face is called. An embedded
// SimSun with EM 1000 and ascender 220 gives 220 * 1000 / 256 = 859, where the ordinary rule would
// give 220.
int AdjustedMetric(FT_Face face, bool embedded, bool ascent) {
    const int value = ascent ? face->ascender : face->descender;
    const std::string name = FaceNameOf(face);
    if (embedded) {
        if (IsUnitScaledName(name) && face->units_per_EM != 0 && face->units_per_EM != 256)
            return value * 1000 / 256;
        // rfind at position 0 is a prefix test. The EM, ascender and descender must match too, so
        // a face of this name with other metrics is scaled the ordinary way.
        if (name.rfind("FzBookMaker", 0) == 0 && face->units_per_EM == 1000 && face->ascender == 1 &&
            face->descender == 0)
            return ascent ? 859 : -241;
    }
    return EmAdjust(face->units_per_EM, value);
}

// The GBK code of a code point: two bytes as b1 * 256 + b2, one byte as
// itself; 0 when GBK has no such character.
uint32_t GbkCodeOf(uint32_t codePoint) {
    struct Converter {
        iconv_t cd = iconv_open("GBK", "UTF-32LE");
        ~Converter() {
            if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
        }
    };
    // An iconv descriptor carries conversion state and must not be used by two threads at once, so
    // each thread opens its own on first use and closes it when it ends. iconv_open reports
    // failure as -1, not as null.
    thread_local Converter converter;
    if (converter.cd == reinterpret_cast<iconv_t>(-1)) return 0;
    // The shifts put the low byte first on any host, as UTF-32LE requires: U+4E2D becomes 2D 4E 00
    // 00.
    unsigned char in[4] = {static_cast<unsigned char>(codePoint), static_cast<unsigned char>(codePoint >> 8),
                           static_cast<unsigned char>(codePoint >> 16),
                           static_cast<unsigned char>(codePoint >> 24)};
    unsigned char out[8] = {};
    char* inPtr = reinterpret_cast<char*>(in);
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = sizeof in;
    size_t outLeft = sizeof out;
    // The call with null buffers resets the descriptor, so a conversion that failed earlier cannot
    // affect this one.
    iconv(converter.cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter.cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return 0;
    const size_t written = sizeof out - outLeft;
    if (written == 1) return out[0];
    // U+4E2D converts to the bytes D6 D0, which gives 214 * 256 + 208 = 54992, that is 0xD6D0.
    if (written == 2) return static_cast<uint32_t>(out[0]) * 256 + out[1];
    return 0;
}

}  // namespace

// m_impl exists from here to the destructor and is never replaced, so the methods use it without a
// null check.
Font::Font() : m_impl(std::make_unique<Impl>()) {}

Font::~Font() { m_impl->Reset(); }

bool Font::LoadEmbedded(const uint8_t* data, size_t size) {
    m_impl->Reset();
    if (!data || size == 0) return false;
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return false;
    fz_buffer* buffer = PdfExt::FzCall(ctx, [&] { return fz_new_buffer_from_copied_data(ctx, data, size); });
    if (!buffer) return false;
    std::string error;
    // Index 0 takes the first face when the program is a collection.
    fz_font* font = PdfExt::FzCall(
        ctx, [&] { return fz_new_font_from_buffer(ctx, nullptr, buffer, 0, 0); }, &error);
    // The font keeps its own reference to the buffer, so the copied bytes live on with it, and
    // GetProgramData hands them out from there.
    fz_drop_buffer(ctx, buffer);
    if (!font) {
        std::clog << "fonts: the font program could not be read (" << error << ")\n";
        return false;
    }
    m_impl->font = font;
    // This flag is what opens the special cases of AdjustedMetric.
    m_impl->embedded = true;
    return true;
}

// The record is filled while it is still local and attached only once there is a face, so a failed
// search leaves GetSubstitute null.
bool Font::LoadSubst(const std::string& faceName, bool trueType, uint32_t flags, int weight, int italicAngle,
                     int codePage, bool vertical) {
    m_impl->Reset();
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return false;
    auto record = std::make_unique<FontSubstitute>();
    fz_font* font =
        PdfExt::FindSubstFont(ctx, faceName, trueType, flags, weight, italicAngle, codePage, *record);
    if (!font) return false;
    // Must be stored before DeduceCharset is called below, which reads the face through m_impl.
    m_impl->font = font;
    m_impl->vertical = vertical;
    m_impl->subst = std::move(record);
    // A charset the mapper left open (ANSI or default) comes from the face.
    if (m_impl->subst->charset <= 1) m_impl->subst->charset = DeduceCharset();
    return true;
}

// The embedded flag stays false after Reset, so the ordinary metrics apply even to an installed
// SimSun.
bool Font::LoadInstalled(const std::string& path, int index) {
    m_impl->Reset();
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return false;
    m_impl->font = PdfExt::OpenInstalledFace(ctx, path, index);
    return m_impl->font != nullptr;
}

// A loaded font is not enough: MuPDF also has fonts with no FreeType face behind them.
bool Font::HasFace() const {
    if (!m_impl->font) return false;
    fz_context* ctx = CFzContext::ForThisThread();
    return ctx && fz_font_ft_face(ctx, m_impl->font) != nullptr;
}

bool Font::IsEmbedded() const { return m_impl->embedded; }
bool Font::IsVertical() const { return m_impl->vertical; }
FontSubstitute* Font::GetSubstitute() { return m_impl->subst.get(); }
const FontSubstitute* Font::GetSubstitute() const { return m_impl->subst.get(); }

std::string Font::GetFamilyName() const {
    return WithFace(m_impl->font, std::string(),
                    [](FT_Face face) { return std::string(face->family_name ? face->family_name : ""); });
}

std::string Font::GetStyleName() const {
    return WithFace(m_impl->font, std::string(),
                    [](FT_Face face) { return std::string(face->style_name ? face->style_name : ""); });
}

// For a substitute the record answers without a look at the face, and no style is added.
std::string Font::GetFaceName() const {
    if (m_impl->subst) return m_impl->subst->family;
    return WithFace(m_impl->font, std::string(), [](FT_Face face) { return FaceNameOf(face); });
}

// FreeType returns null for a face without a PostScript name, and a std::string must not be built
// from null.
std::string Font::GetPostScriptName() const {
    return WithFace(m_impl->font, std::string(), [](FT_Face face) {
        const char* name = FT_Get_Postscript_Name(face);
        return std::string(name ? name : "");
    });
}

// Reports the style of the face itself; the weight in a substitute record has no influence here.
bool Font::IsBold() const {
    return WithFace(m_impl->font, false,
                    [](FT_Face face) { return (face->style_flags & FT_STYLE_FLAG_BOLD) != 0; });
}

bool Font::IsItalic() const {
    return WithFace(m_impl->font, false,
                    [](FT_Face face) { return (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0; });
}

int Font::GetUnitsPerEm() const {
    return WithFace(m_impl->font, 0, [](FT_Face face) { return static_cast<int>(face->units_per_EM); });
}

int Font::GetAscent() const {
    return WithFace(m_impl->font, 0,
                    [](FT_Face face) { return EmAdjust(face->units_per_EM, face->ascender); });
}

int Font::GetDescent() const {
    return WithFace(m_impl->font, 0,
                    [](FT_Face face) { return EmAdjust(face->units_per_EM, face->descender); });
}

int Font::GetAscentAdjusted() const {
    const bool embedded = m_impl->embedded;
    return WithFace(m_impl->font, 0, [&](FT_Face face) { return AdjustedMetric(face, embedded, true); });
}

int Font::GetDescentAdjusted() const {
    const bool embedded = m_impl->embedded;
    return WithFace(m_impl->font, 0, [&](FT_Face face) { return AdjustedMetric(face, embedded, false); });
}

int Font::GetFontFormat() const {
    return WithFace(m_impl->font, static_cast<int>(kFontFormatNone), [](FT_Face face) {
        // The position in this array is returned as the FontFormat value, so its order must follow
        // the enum: "CFF" at index 1 is kFontFormatCFF. The spelling must be exactly FreeType's,
        // since strcmp compares it.
        static const char* const kFormats[] = {"TrueType", "CFF", "Type 1", "CID Type 1", "Type 42",
                                               "BDF",      "PCF", "PFR",    "Windows FNT"};
        const char* format = FT_Get_Font_Format(face);
        if (!format) return static_cast<int>(kFontFormatNone);
        for (int i = 0; i < static_cast<int>(std::size(kFormats)); ++i)
            if (std::strcmp(format, kFormats[i]) == 0) return i;
        return static_cast<int>(kFontFormatNone);
    });
}

uint32_t Font::GetCodePageMask() const {
    return WithFace(m_impl->font, uint32_t{0x2},
                    [](FT_Face face) { return CharsetMaskFromOS2(Os2Of(face)); });
}

int Font::DeduceCharset() const {
    return WithFace(m_impl->font, 0, [](FT_Face face) {
        bool gb = false, big5 = false, shiftJis = false, hangul = false, thai = false, symbol = false;
        const TT_OS2* os2 = Os2Of(face);
        // The code page fields exist from table version 1 on, and FreeType uses version 0xFFFF to
        // mark a table that is absent.
        if (os2 && os2->version >= 1 && os2->version != 0xFFFF) {
            const FT_ULong range = os2->ulCodePageRange1;
            thai = (range & (1ul << 16)) != 0;
            shiftJis = (range & (1ul << 17)) != 0;
            gb = (range & (1ul << 18)) != 0;
            big5 = (range & (1ul << 20)) != 0;
            hangul = (range & ((1ul << 19) | (1ul << 21))) != 0;
            symbol = (range & (1ul << 31)) != 0;
        }
        // FreeType selects only a Unicode map by itself; without one the
        // face is read through its first map.
        const FT_CharMap charmap = face->charmap            ? face->charmap
                                   : face->num_charmaps > 0 ? face->charmaps[0]
                                                            : nullptr;
        if (charmap) {
            // The map can only add a charset to those found in the OS/2 table; it never clears
            // one.
            switch (charmap->encoding) {
                case FT_ENCODING_JOHAB:
                case FT_ENCODING_WANSUNG:
                    hangul = true;
                    break;
                case FT_ENCODING_BIG5:
                    big5 = true;
                    break;
                case FT_ENCODING_PRC:
                    gb = true;
                    break;
                case FT_ENCODING_MS_SYMBOL:
                    symbol = true;
                    break;
                default:
                    break;
            }
        }
        // The order of these tests settles a face that declares several charsets: a range of
        // 0x60000 has bits 17 and 18 set, so both shiftJis and gb are true and 134 is returned.
        if (gb) return 134;
        if (big5) return 136;
        if (shiftJis) return 128;
        if (hangul) return 129;
        if (thai) return 222;
        if (symbol) return 2;
        return 0;
    });
}

int Font::GetGlyphWidth(uint32_t glyph) const {
    return WithFace(m_impl->font, 0, [&](FT_Face face) {
        // Unscaled loading leaves the metrics in font units, so the result does not depend on a
        // size set on the shared face. An advance of 1229 with EM 2048 gives 600.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH) != 0) return 0;
        const auto advance = static_cast<int>(face->glyph->metrics.horiAdvance);
        return EmAdjust(face->units_per_EM, advance);
    });
}

// The box is written only on success; when the glyph does not load, it keeps the caller's values.
bool Font::GetGlyphBBox(uint32_t glyph, FontGlyphBox& box) const {
    return WithFace(m_impl->font, false, [&](FT_Face face) {
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH) != 0)
            return false;
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        const int em = face->units_per_EM;
        box.left = EmAdjust(em, static_cast<int>(m.horiBearingX));
        box.top = EmAdjust(em, static_cast<int>(m.horiBearingY));
        box.right = EmAdjust(em, static_cast<int>(m.horiBearingX + m.width));
        // The bearing is the top edge above the baseline, so the bottom is bearing minus height.
        // Each edge is summed in font units and scaled once: with EM 2048, bearing 1466 and height
        // 1491 give top 715 and bottom -25000 / 2048 = -12.
        box.bottom = EmAdjust(em, static_cast<int>(m.horiBearingY - m.height));
        return true;
    });
}

bool Font::GetFaceBBox(FontGlyphBox& box) const {
    return WithFace(m_impl->font, false, [&](FT_Face face) {
        const int em = face->units_per_EM;
        box.left = EmAdjust(em, static_cast<int>(face->bbox.xMin));
        box.bottom = EmAdjust(em, static_cast<int>(face->bbox.yMin));
        box.right = EmAdjust(em, static_cast<int>(face->bbox.xMax));
        box.top = EmAdjust(em, static_cast<int>(face->bbox.yMax));
        return true;
    });
}

int Font::GetGlyphCount() const {
    return WithFace(m_impl->font, 0, [](FT_Face face) { return static_cast<int>(face->num_glyphs); });
}

std::vector<int> Font::GetGlyphWidths() const {
    return WithFace(m_impl->font, std::vector<int>(), [](FT_Face face) {
        std::vector<int> widths;
        if (face->num_glyphs <= 0) return widths;
        // FT_Get_Advances writes one entry per glyph into this array, so it must have its full
        // size beforehand. If the call fails, the list returned is empty, not partly filled.
        std::vector<FT_Fixed> advances(static_cast<size_t>(face->num_glyphs));
        if (FT_Get_Advances(face, 0, static_cast<FT_UInt>(face->num_glyphs),
                            FT_LOAD_NO_SCALE | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH, advances.data()) != 0)
            return widths;
        widths.reserve(advances.size());
        // With FT_LOAD_NO_SCALE the advances are plain font units despite the FT_Fixed type, so
        // they need no shift by 16 bits.
        for (FT_Fixed advance : advances) widths.push_back(EmAdjust(face->units_per_EM, static_cast<int>(advance)));
        return widths;
    });
}

bool Font::IsFixedPitch() const {
    return WithFace(m_impl->font, false, [](FT_Face face) { return FT_IS_FIXED_WIDTH(face) != 0; });
}

bool Font::HasOnlyAppleRomanCharmap() const {
    return WithFace(m_impl->font, false, [](FT_Face face) {
        // The count is tested first, so charmaps[0] is read only when it exists.
        return face->num_charmaps == 1 && face->charmaps[0]->encoding == FT_ENCODING_APPLE_ROMAN;
    });
}

bool Font::IsSymbolOnly() const {
    return WithFace(m_impl->font, false, [](FT_Face face) {
        CharmapKeeper keeper(face);
        // A successful select changes the shared face, although this is only a question about it,
        // and the keeper undoes that on both returns.
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) return false;
        return FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0;
    });
}

uint32_t Font::GlyphFromCharCode(uint32_t code) const {
    return WithFace(m_impl->font, code, [&](FT_Face face) -> uint32_t {
        CharmapKeeper keeper(face);
        // A Unicode map has the last word: when it answers 0, the other maps are not tried.
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) return FT_Get_Char_Index(face, code);
        // From here on a miss falls through to the next kind of map, so 0 is returned only after
        // the remaining ones have been tried.
        if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0) {
            if (FT_UInt glyph = FT_Get_Char_Index(face, code)) return glyph;
        }
        if (FT_Select_Charmap(face, FT_ENCODING_APPLE_ROMAN) == 0) {
            if (FT_UInt glyph = FT_Get_Char_Index(face, code)) return glyph;
        }
        // A failed select leaves the former map in place, so the lookup must stop here or a GBK
        // code would be searched in a map of another encoding.
        if (FT_Select_Charmap(face, FT_ENCODING_PRC) != 0) return 0;
        const uint32_t gbk = GbkCodeOf(code);
        return gbk == 0 ? 0 : FT_Get_Char_Index(face, gbk);
    });
}

// The code is in the encoding of the map that matched, which need not be Unicode. The wide return
// type keeps -1 apart from every 32-bit code. The search walks the maps entry by entry, which is
// slow for many glyphs of a large face.
int64_t Font::CharCodeFromGlyph(uint32_t glyph) const {
    return WithFace(m_impl->font, int64_t{-1}, [&](FT_Face face) -> int64_t {
        CharmapKeeper keeper(face);
        for (int i = 0; i < face->num_charmaps; ++i) {
            // FreeType refuses to select some maps, such as those of variation selectors; they are
            // passed over.
            if (FT_Set_Charmap(face, face->charmaps[i]) != 0) continue;
            FT_UInt index = 0;
            // The walk ends when index becomes 0, not when the code does, since 0 can be a valid
            // code. Asking for glyph 0 therefore always gives -1.
            for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0;
                 code = FT_Get_Next_Char(face, code, &index)) {
                if (index == glyph) return static_cast<int64_t>(code);
            }
        }
        return -1;
    });
}

// Maps are walked one after another without merging, so a code point present in both the (3,1) and
// the (3,10) map appears twice, and the list as a whole is not sorted.
std::vector<std::pair<uint32_t, uint32_t>> Font::GetUnicodeMapEntries() const {
    using Entries = std::vector<std::pair<uint32_t, uint32_t>>;
    return WithFace(m_impl->font, Entries(), [](FT_Face face) {
        Entries entries;
        CharmapKeeper keeper(face);
        for (int i = 0; i < face->num_charmaps; ++i) {
            const FT_CharMap map = face->charmaps[i];
            const bool unicode = map->platform_id == 0 ||
                                 (map->platform_id == 3 && (map->encoding_id == 1 || map->encoding_id == 10));
            if (!unicode || FT_Set_Charmap(face, map) != 0) continue;
            FT_UInt glyph = 0;
            for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0;
                 code = FT_Get_Next_Char(face, code, &glyph))
                entries.emplace_back(static_cast<uint32_t>(code), static_cast<uint32_t>(glyph));
        }
        return entries;
    });
}

// Points into the font's own buffer and is not a copy, so it must not be freed or used after the
// next load.
const uint8_t* Font::GetProgramData() const {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_impl->font || !m_impl->font->buffer) return nullptr;
    unsigned char* data = nullptr;
    fz_buffer_storage(ctx, m_impl->font->buffer, &data);
    return data;
}

size_t Font::GetProgramSize() const {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_impl->font || !m_impl->font->buffer) return 0;
    unsigned char* data = nullptr;
    return fz_buffer_storage(ctx, m_impl->font->buffer, &data);
}

// For variable fonts FreeType keeps a named-instance number in the upper 16 bits; the mask removes
// it, so 0x20001 gives 1.
int Font::GetFaceIndex() const {
    return WithFace(m_impl->font, 0, [](FT_Face face) { return static_cast<int>(face->face_index & 0xFFFF); });
}

void ReleaseInstalledFaceCache() { PdfExt::ReleaseFaceCache(); }

}  // namespace XK
