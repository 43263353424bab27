#include "ofd/font/FontLookup.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/font/CDocFontCache.h"
#include "ofd/font/FontNames.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/package/IFileStream.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CTextObject.h"
#include "ofd/page/FontCharsets.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/FontAliases.h"
#include "ofd/pdfext/FontCatalog.h"
#include "ofd/render/CRipPubFun.h"

namespace XK {

namespace {

// The font resource with the ID text (page resources first); null when
// there is none or it is no font.
CFont* FindFontResource(CPage* page, const std::string& idText) {
    CResourceObject* resource = CRipPubFun::GetResourceByIDText(page, idText);
    if (!resource || resource->GetType() != kResourceFont) return nullptr;
    return static_cast<CFont*>(resource);
}

// What the ID text names for the page: a font resource, another kind of
// resource, or nothing at all.
enum class FontResourceLookup { kFont, kOtherResource, kNothing };

FontResourceLookup LookUpFontResource(CPage* page, const std::string& idText, CFont*& font) {
    font = nullptr;
    CResourceObject* resource = page ? CRipPubFun::GetResourceByIDText(page, idText) : nullptr;
    if (!resource) return FontResourceLookup::kNothing;
    if (resource->GetType() != kResourceFont) return FontResourceLookup::kOtherResource;
    font = static_cast<CFont*>(resource);
    return FontResourceLookup::kFont;
}

bool SameProgram(const Font& font, const std::vector<uint8_t>& program) {
    return font.GetProgramSize() == program.size() && font.GetProgramData() &&
           std::memcmp(font.GetProgramData(), program.data(), program.size()) == 0;
}

// The font of the resource under key (not cached yet), loaded and cached; with shareByChecksum
// a byte-identical program of another ID gives that ID's font. The font
// lock is held.
Font* LoadCachedFont(CDocFontCache& cache, CFont* resource, const std::string& key, bool shareByChecksum) {
    if (!resource) return nullptr;
    CStreamRef stream = resource->OpenFontFileStream();
    // The program's bytes are charged before anything is read; past the
    // document's budget the installed font of the name stands in.
    if (stream && !cache.ChargeProgramBytes(static_cast<uint64_t>(std::max<FileSize>(stream->GetSize(), 0)))) {
        ReportDiagnostic(DiagnosticSeverity::kWarning, "Font " + resource->GetIDText(),
                         "the document's font programs pass " +
                             std::to_string(cache.GetProgramBudget() / (1024 * 1024)) +
                             " MB; an installed font stands in");
        return cache.AddFont(key, LoadFontForResource(resource, WideToUtf8(resource->GetFontName()),
                                                      CharsetToCodePage(resource->GetCharset())));
    }
    cache.CountProgramRead();
    if (!shareByChecksum) {
        stream.Reset();
        return cache.AddFont(key, LoadResourceFont(resource));
    }
    if (!stream) return cache.AddFont(key, LoadResourceFont(resource));
    std::vector<uint8_t> program;
    if (!ReadFontProgram(stream.Get(), program)) return nullptr;  // empty or oversized: no font
    stream.Reset();
    if (program.empty()) return cache.AddFont(key, LoadResourceFont(resource));

    uint32_t newChecksum = 0;
    uint32_t checksum = cache.FindChecksum(key);
    if (checksum == 0) {
        checksum = CDocFontCache::Checksum(program.data(), program.size());
        cache.SetChecksum(key, checksum);
        newChecksum = checksum;
    }
    // Equal checksums do not prove equal programs: the bytes decide, so that
    // two programs that only share a checksum never share glyphs.
    // A match is kept under this ID too, so that its later text objects
    // find the font at once instead of reading the program again.
    for (const std::string& other : cache.FindIDsByChecksum(checksum)) {
        Font* font = cache.FindFont(other);
        if (font && SameProgram(*font, program)) {
            cache.ShareFont(key, other);
            return font;
        }
    }
    Font* font = cache.AddFont(key, LoadResourceProgram(resource, program.data(), program.size()));
    if (font && newChecksum != 0) cache.AddIDForChecksum(newChecksum, key);
    return font;
}

Font* LookupFont(CPage* page, const std::string& key, bool shareByChecksum) {
    if (!page) return nullptr;
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(page->GetDocumentKey());
    if (!document) return nullptr;
    std::lock_guard<std::mutex> guard(document->GetFontLock());
    CDocFontCache& cache = *document->GetFontCache();
    // Without sharing the ID's own font is meant, never another ID's.
    if (Font* font = shareByChecksum ? cache.FindFont(key) : cache.FindOwnFont(key)) return font;
    return LoadCachedFont(cache, FindFontResource(page, key), key, shareByChecksum);
}

}  // namespace

Font* GetTextObjectFont(CPage* page, const CTextObject* textObject, CPage* templatePage) {
    if (!page || !textObject) return nullptr;
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(page->GetDocumentKey());
    if (!document) return nullptr;
    const std::string& key = textObject->GetFont();
    std::lock_guard<std::mutex> guard(document->GetFontLock());
    CDocFontCache& cache = *document->GetFontCache();
    if (Font* font = cache.FindFont(key)) return font;
    CFont* resource = nullptr;
    FontResourceLookup found = LookUpFontResource(page, key, resource);
    if (found == FontResourceLookup::kNothing && templatePage && templatePage != page)
        found = LookUpFontResource(templatePage, key, resource);
    if (found == FontResourceLookup::kFont) return LoadCachedFont(cache, resource, key, true);
    if (found == FontResourceLookup::kOtherResource) return nullptr;
    // A Font that names no resource at all would lose its text; it is drawn
    // and extracted in the document's one default font instead (not cached
    // under the ID text, so that many such IDs load no more fonts).
    return cache.GetDefaultFont();
}

Font* GetFontByID(CPage* page, const std::string& fontIdText) { return LookupFont(page, fontIdText, false); }

std::unique_ptr<Font> LoadFamilyFont(const std::string& familyName, uint32_t styleFlags, int codePage) {
    auto font = std::make_unique<Font>();
    if (!font->LoadSubst(familyName, true, 0, 400, 0, codePage, false) || !font->HasFace()) return nullptr;
    if (FontSubstitute* substitute = font->GetSubstitute()) {
        if (styleFlags & kFontFlagBold) substitute->weight = 700;
        if (styleFlags & kFontFlagItalic) substitute->italicAngle = -12;
    }
    return font;
}

Font* GetCachedSystemFont(CPage* page, const std::string& familyName, uint32_t styleFlags, int codePage) {
    if (!page) return nullptr;
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(page->GetDocumentKey());
    if (!document) return nullptr;
    // The system-font map is reached from every drawing thread of the
    // document: it is guarded by the document's font lock like the rest.
    std::lock_guard<std::mutex> guard(document->GetFontLock());
    CDocFontCache* cache = document->GetFontCache();
    if (Font* font = cache->FindSystemFont(familyName)) return font;
    return cache->AddSystemFont(familyName, LoadFamilyFont(familyName, styleFlags, codePage));
}

namespace {

std::string FindLatinStandIn(const std::string& fontName, const std::string& familyName,
                             const std::vector<InstalledFace>& faces) {
    uint32_t style = 0;
    const std::string names[] = {fontName, SplitFontStyle(fontName, style), familyName};
    for (const std::string& name : names) {
        if (name.empty()) continue;
        const std::vector<std::string> standIns = LatinStandInsFor(name);
        if (standIns.empty()) continue;
        for (const std::string& family : standIns)
            for (const InstalledFace& face : faces)
                if (FaceHasFamily(face, family)) return family;
        return {};
    }
    return {};
}

}  // namespace

std::string GetLatinStandInFamily(const CFont* resource) {
    if (!resource) return {};
    const std::string fontName = WideToUtf8(resource->GetFontName());
    const std::string familyName = WideToUtf8(resource->GetFamilyName());
    std::shared_ptr<const std::vector<InstalledFace>> faces = GetInstalledFaces();
    if (!faces) return FindLatinStandIn(fontName, familyName, {});
    // Every text drawn asks this of its font resource, and the answer depends
    // only on the two names and the installed faces: answers are kept for
    // the face list they were found in (held weakly: the list goes at
    // library stop, and a new one starts the answers afresh).
    static std::mutex mutex;
    static std::weak_ptr<const std::vector<InstalledFace>> answeredFor;
    static std::unordered_map<std::string, std::string> answers;
    auto same = [&faces] { return !answeredFor.owner_before(faces) && !faces.owner_before(answeredFor); };
    const std::string key = fontName + '\0' + familyName;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!same()) {
            answers.clear();
            answeredFor = faces;
        }
        if (auto found = answers.find(key); found != answers.end()) return found->second;
    }
    std::string family = FindLatinStandIn(fontName, familyName, *faces);
    std::lock_guard<std::mutex> lock(mutex);
    if (same()) answers.emplace(key, family);
    return family;
}

void ForgetDocumentFont(const std::string& documentKey, const std::string& fontIdText) {
    if (documentKey.empty()) return;
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(documentKey);
    if (!document) return;
    std::lock_guard<std::mutex> guard(document->GetFontLock());
    document->GetFontCache()->ForgetFont(fontIdText);
}

}  // namespace XK
