// PDF fonts to OFD font resources: one resource per PDF font dictionary and
// one per distinct program (by the SHA-1 of its bytes, so that different
// programs never share a resource); standard fonts by name.
#include <string>

#include "ofd/convert/CConvert_PDFToOFD.h"
#include "ofd/convert/PDFToOFD_p.h"
#include "ofd/convert/PictureEncoding.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CResources.h"
#include "ofd/pdfext/CPDF_ReadParts.h"

namespace XK {
namespace {

// Finds or makes the OFD font resource for a PDF font and remembers it under the PDF object number
// and under either the program's digest or the font's name. StoresFontProgram picks between those
// two, and the text converter asks it again to decide whether to write glyph numbers, so both must
// get the same answer. An id of 0 means that no resource could be made.
struct StandardFont {
    const char* base;
    const wchar_t* name;
    bool bold;
    bool italic;
};

const StandardFont kStandardFonts[] = {
    {"Courier", L"Courier New", false, false},
    {"Courier-Bold", L"Courier New", true, false},
    {"Courier-BoldOblique", L"Courier New", true, true},
    {"Courier-Oblique", L"Courier New", false, true},
    {"Helvetica", L"Arial", false, false},
    {"Helvetica-Bold", L"Arial", true, false},
    {"Helvetica-BoldOblique", L"Arial", true, true},
    {"Helvetica-Oblique", L"Arial", false, true},
    {"Times-Roman", L"Times New Roman", false, false},
    {"Times-Bold", L"Times New Roman", true, false},
    {"Times-BoldItalic", L"Times New Roman", true, true},
    {"Times-Italic", L"Times New Roman", false, true},
};

// The match is exact and case-sensitive, so "Symbol" and "ArialMT" give null. The result points
// into the static table and stays valid.
const StandardFont* FindStandard(const std::string& base) {
    for (const StandardFont& font : kStandardFonts)
        if (base == font.base) return &font;
    return nullptr;
}

// BaseFont bytes as text: UTF-8 when they are, else GB18030.
std::wstring DecodedName(const std::string& bytes) {
    if (IsUtf8(bytes.c_str())) return Utf8ToWide(bytes);
    return Utf8ToWide(Gb18030ToUtf8(bytes));
}

}  // namespace

// The first test guarantees a program, which FontResourceFor then dereferences unchecked. An
// embedded font with a face is stored; "Helvetica" flagged as standard goes by name; "Symbol"
// flagged as standard is not in the table, so its program is stored.
bool StoresFontProgram(const CPDF_FontInfo& font) {
    if (font.type3 || !font.program || !font.hasFace) return false;
    if (font.embedded) return true;
    if (font.standard) return !FindStandard(font.baseFont);
    return font.substitute;
}

uint32_t CConvert_PDFToOFD::FontResourceFor(const CPDF_FontInfo& font) {
    // Number 0 is no key: fonts without an object number would all share one entry. They are still
    // matched by program or name below.
    if (font.objectNumber != 0) {
        auto known = m_fontsByObject.find(font.objectNumber);
        if (known != m_fontsByObject.end()) return known->second;
    }
    // A Type 3 font, or an embedded program FreeType refused: pictures.
    if (font.type3 || (font.embedded && !font.hasFace)) return 0;
    CResources* resources = m_document->GetResources();
    if (!resources) return 0;
    const bool storeProgram = StoresFontProgram(font);
    std::string digest;
    std::string nameKey;
    if (storeProgram) {
        digest = Sha1Of(*font.program);
        // An empty digest must not become a key, or unrelated programs would share one resource.
        if (digest.empty()) return 0;
        auto known = m_fontsByProgram.find(digest);
        if (known != m_fontsByProgram.end()) {
            // The second font object is tied to the same resource, so its next lookup skips the
            // hashing. The resource keeps the name of the font that created it.
            if (font.objectNumber) m_fontsByObject[font.objectNumber] = known->second;
            return known->second;
        }
    } else {
        nameKey = font.baseFont;
        auto known = m_fontsByName.find(nameKey);
        if (known != m_fontsByName.end()) {
            if (font.objectNumber) m_fontsByObject[font.objectNumber] = known->second;
            return known->second;
        }
    }
    auto* resource = dynamic_cast<CFont*>(resources->NewResource(kResourceFont));
    if (!resource) return 0;
    const std::wstring decoded = DecodedName(font.baseFont);
    if (font.programRefused)
        Note("the program of the font " + WideToUtf8(decoded) + " cannot be read; its text keeps the stand-in " +
             (storeProgram ? "MuPDF draws it with" : "named by the font"));
    if (storeProgram) {
        resource->SetFontName(decoded);
        // If the program cannot be attached, the new resource is taken out again, so the document
        // keeps no font entry without its data.
        if (!resource->SetFontFileData(CreateMemoryStreamCopy(font.program->data(), font.program->size()), true)) {
            resources->RemoveResource(std::to_string(resource->GetID()), true);
            return 0;
        }
    } else if (const StandardFont* standard = font.standard ? FindStandard(font.baseFont) : nullptr) {
        resource->SetFontName(standard->name);
        if (standard->bold) resource->AddStyle(kFontBold);
        if (standard->italic) resource->AddStyle(kFontItalic);
    } else {
        // A style may follow the family after a comma: "Arial,BoldItalic" becomes the name "Arial"
        // with both styles. An unknown suffix is cut off and adds no style.
        const size_t comma = decoded.find(L',');
        if (comma == std::wstring::npos) {
            resource->SetFontName(decoded);
        } else {
            resource->SetFontName(decoded.substr(0, comma));
            const std::wstring style = decoded.substr(comma + 1);
            if (style == L"Bold") resource->AddStyle(kFontBold);
            else if (style == L"Italic") resource->AddStyle(kFontItalic);
            else if (style == L"BoldItalic") resource->AddStyle(kFontBold | kFontItalic);
        }
    }
    const uint32_t id = resource->GetID();
    if (id == 0) return 0;
    // The maps are filled only once the resource is complete, so a failed font is tried afresh at
    // its next use.
    if (font.objectNumber) m_fontsByObject[font.objectNumber] = id;
    if (storeProgram) m_fontsByProgram[digest] = id;
    else m_fontsByName[nameKey] = id;
    return id;
}

}  // namespace XK
