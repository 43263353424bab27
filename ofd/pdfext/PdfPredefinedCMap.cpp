/*
 * Loads one of MuPDF's built-in CMaps by name, copies its codespace ranges into plain C++ data,
 * and looks CIDs up in the pdf_cmap reference kept until destruction. GlyphNameOfUnicode stands
 * apart and needs no context.
 */
#include "ofd/pdfext/PdfPredefinedCMap.h"

#include <cstdio>

#include "ofd/pdfext/CFzContext.h"

extern "C" {
#include <mupdf/pdf.h>
}

namespace XK {

using PdfExt::CFzContext;
using PdfExt::FzCall;

std::unique_ptr<PredefinedCMap> PredefinedCMap::Load(const std::string& name) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || name.empty()) return nullptr;
    const char* text = name.c_str();
    pdf_cmap* cmap = FzCall(ctx, [&] { return pdf_load_system_cmap(ctx, text); });
    if (!cmap) return nullptr;
    std::unique_ptr<PredefinedCMap> out(new PredefinedCMap);
    out->m_name = name;
    out->m_cmap = cmap;
    // The codespace is the CMap's own, or that of the CMap it uses.
    const pdf_cmap* space = cmap->codespace_len > 0 ? cmap : cmap->usecmap;
    // MuPDF's codespace array has 40 entries; the second bound keeps the loop inside it.
    for (int i = 0; space && i < space->codespace_len && i < 40; ++i)
        out->m_codespace.push_back({space->codespace[i].n, space->codespace[i].low, space->codespace[i].high});
    return out;
}

PredefinedCMap::~PredefinedCMap() {
    if (!m_cmap) return;
    if (fz_context* ctx = CFzContext::ForThisThread()) pdf_drop_cmap(ctx, static_cast<pdf_cmap*>(m_cmap));
}

uint32_t PredefinedCMap::CidOfCode(const std::string& bytes) const {
    if (bytes.empty() || bytes.size() > 4) return 0;
    auto* cmap = static_cast<pdf_cmap*>(m_cmap);
    auto* begin = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    unsigned int code = 0;
    const int used = pdf_decode_cmap(cmap, begin, begin + bytes.size(), &code);
    // All bytes must form one code: two bytes of which the decoder uses only the first give 0.
    if (used != static_cast<int>(bytes.size())) return 0;
    const int cid = pdf_lookup_cmap(cmap, code);
    return cid > 0 ? static_cast<uint32_t>(cid) : 0;
}

std::string GlyphNameOfUnicode(uint32_t unicode) {
    if (unicode == 0) return ".notdef";
    // Some glyph names stand for another value too, so a name counts only if it maps back to this
    // one.
    if (const char** names = fz_duplicate_glyph_names_from_unicode(static_cast<int>(unicode)))
        for (; *names; ++names)
            if (fz_unicode_from_glyph_name_strict(*names) == static_cast<int>(unicode)) return *names;
    for (int code = 0; code < 256; ++code) {
        const char* name = fz_glyph_name_from_win_ansi[code];
        if (name && fz_unicode_from_glyph_name_strict(name) == static_cast<int>(unicode)) return name;
    }
    char text[16];
    // U+4E00 becomes "uni4E00" and U+20000 becomes "u20000".
    std::snprintf(text, sizeof text, unicode > 0xFFFF ? "u%05X" : "uni%04X", static_cast<unsigned>(unicode));
    return text;
}

}  // namespace XK
