#include "ofd/render/CRipPubFun.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <limits>

#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/font/FontLookup.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CGraphicObject.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CResourceObject.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/Font.h"

namespace XK {

namespace {

// The resource list of the page's document; null (logged) when the document
// is not registered or has none. holder keeps the document alive.
CResources* DocumentResourcesOf(CPage* page, std::shared_ptr<CDocument>& holder) {
    holder = GetDocumentRegistry()->FindShared(page->GetDocumentKey());
    CResources* resources = holder ? holder->GetResources() : nullptr;
    if (!resources) std::clog << "CRipPubFun::GetResourceByID: the document has no resources\n";
    return resources;
}

// The fonts whose text the trace pass hands to the sink.
bool IsTraceFontName(const std::wstring& name) {
    static const wchar_t* const kTraceFonts[] = {L"SimSun",   L"宋体", L"KaiTi",          L"楷体",
                                                 L"FangSong", L"仿宋", L"FZFangSong-Z02", L"方正仿宋"};
    for (const wchar_t* candidate : kTraceFonts) {
        const size_t length = std::wcslen(candidate);
        if (name.size() != length) continue;
        bool same = true;
        for (size_t i = 0; i < length && same; ++i) {
            wchar_t a = name[i], b = candidate[i];
            if (a >= L'A' && a <= L'Z') a = static_cast<wchar_t>(a - L'A' + L'a');
            if (b >= L'A' && b <= L'Z') b = static_cast<wchar_t>(b - L'A' + L'a');
            same = a == b;
        }
        if (same) return true;
    }
    return false;
}

// A distance in object space as a page distance: scaled by the mean of the
// matrix's x and y unit lengths.
float TransformDistance(const CFX_Matrix& m, float distance) {
    const float xUnit = std::sqrt(m.a * m.a + m.b * m.b);
    const float yUnit = std::sqrt(m.c * m.c + m.d * m.d);
    return distance * (xUnit + yUnit) / 2;
}

int ToPoints(float millimetres) {
    const float points = millimetres * 2.835f;
    if (!std::isfinite(points)) return 0;
    if (points >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (points <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(points);
}

int RoundToInt(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

CRipPubFun::CRipPubFun(CPage* page) : m_page(page) {}

CRipPubFun::~CRipPubFun() { ClearCaches(); }

CResourceObject* CRipPubFun::GetResourceByID(CPage* page, uint32_t id) {
    if (!page) return nullptr;
    if (CResources* own = page->GetPageRes()) {
        if (std::shared_ptr<CResourceObject> found = own->GetResourceByID(id)) return found.get();
    }
    std::shared_ptr<CDocument> document;
    CResources* resources = DocumentResourcesOf(page, document);
    return resources ? resources->GetResourceByID(id).get() : nullptr;
}

CResourceObject* CRipPubFun::GetResourceByIDText(CPage* page, const std::string& idText) {
    if (!page) return nullptr;
    if (CResources* own = page->GetPageRes()) {
        if (std::shared_ptr<CResourceObject> found = own->FindResource(idText)) return found.get();
    }
    std::shared_ptr<CDocument> document;
    CResources* resources = DocumentResourcesOf(page, document);
    return resources ? resources->FindResource(idText).get() : nullptr;
}

// The page's trace hooks live with the render helper they make, as the
// document's glyph cache lives with the text drawing; CPage.h only names
// the class.
bool CPage::SetTraceSink(IPDF_TraceSink* sink, const uint8_t* first, size_t firstLength, const uint8_t* second,
                         size_t secondLength, const uint8_t* third, size_t thirdLength, int mode) {
    if (!m_trace) m_trace = std::make_unique<CRipPubFun>(this);
    return GetRipPubFun()->SetTraceSink(sink, first, firstLength, second, secondLength, third, thirdLength, mode);
}

bool CPage::RunTrace() {
    CRipPubFun* helper = GetRipPubFun();
    return helper && helper->RunTrace();
}

// The page's helper is only ever made by SetTraceSink above.
CRipPubFun* CPage::GetRipPubFun() const { return static_cast<CRipPubFun*>(m_trace.get()); }

std::wstring CRipPubFun::GetFontNameByID(const CTextObject* textObject) {
    if (!m_page || !m_sink || !textObject) return {};
    const std::string& key = textObject->GetFont();
    auto cached = m_fontNames.find(key);
    if (cached != m_fontNames.end()) return cached->second;
    CResourceObject* resource = GetResourceByIDText(m_page, key);
    if (!resource || resource->GetType() != kResourceFont) return {};
    resource->EnsureLoaded();
    const std::wstring name = static_cast<CFont*>(resource)->GetFontName();
    m_fontNames.emplace(key, name);
    return name;
}

bool CRipPubFun::IsTraceFontText(const CTextObject* textObject) {
    if (!m_page || !m_sink) return false;
    return IsTraceFontName(GetFontNameByID(textObject));
}

bool CRipPubFun::SetTraceSink(IPDF_TraceSink* sink, const uint8_t* first, size_t firstLength,
                              const uint8_t* second, size_t secondLength, const uint8_t* third,
                              size_t thirdLength, int mode) {
    m_sink = sink;
    if (!m_parameters) m_parameters = std::make_unique<Parameters>();
    Parameters& p = *m_parameters;
    std::memset(&p, 0, sizeof p);
    if (!first) firstLength = 0;
    if (!second) secondLength = 0;
    if (!third) thirdLength = 0;
    // Each array keeps its terminating NUL: what does not fit is cut, the
    // prefix before the first string.
    const size_t room = kParameterBytes - 1;
    size_t prefix = 0;
    if (first && secondLength > 0) {
        prefix = std::min(secondLength, room);
        std::memcpy(p.bytes, second, prefix);
        p.prefixed = 1;
        p.prefixLength = static_cast<int32_t>(prefix);
    }
    const size_t firstKept = std::min(firstLength, room - prefix);
    if (firstKept > 0) std::memcpy(p.bytes + prefix, first, firstKept);
    p.length = static_cast<int32_t>(firstKept);
    const size_t thirdKept = std::min(thirdLength, kThirdBytes - 1);
    if (thirdKept > 0) std::memcpy(p.third, third, thirdKept);
    p.mode = mode;
    p.reserved = 0;
    return true;
}

int CRipPubFun::BeginImageTrace() {
    if (!m_parameters) return -1000;
    if (!m_sink) return -1;
    const Parameters& p = *m_parameters;
    return m_sink->Start(p.bytes, p.length, 1, p.mode, p.reserved, p.third, p.prefixed, p.prefixLength);
}

int CRipPubFun::EndImageTrace() {
    if (!m_parameters) return -1000;
    if (!m_sink) return -1;
    int word = 0;
    return m_sink->End(m_parameters->mode, &word);
}

void* CRipPubFun::TraceImage(const TraceBitmap& bitmap, int* outFormat, int a, int b) {
    if (!m_sink || !m_parameters) return nullptr;
    if (!bitmap.buffer || bitmap.width <= 0 || bitmap.height <= 0) return nullptr;
    const uint8_t* pixels = bitmap.buffer;
    int bits = bitmap.bitsPerPixel;
    std::vector<uint8_t> converted;
    if (bits == 1 || bits == 8 || bits == 24) {
        if (outFormat) *outFormat = (bitmap.alpha ? 256 : 0) + bits;
    } else if (bits == 32) {
        // 24-bit B, G, R rows of 4-byte multiples.
        const size_t pitch = (static_cast<size_t>(bitmap.width) * 3 + 3) / 4 * 4;
        if (bitmap.pitch < bitmap.width * 4) return nullptr;
        converted.assign(pitch * static_cast<size_t>(bitmap.height), 0);
        for (int row = 0; row < bitmap.height; ++row) {
            const uint8_t* in = bitmap.buffer + static_cast<size_t>(row) * static_cast<size_t>(bitmap.pitch);
            uint8_t* out = converted.data() + static_cast<size_t>(row) * pitch;
            for (int column = 0; column < bitmap.width; ++column) {
                out[column * 3] = in[column * 4];
                out[column * 3 + 1] = in[column * 4 + 1];
                out[column * 3 + 2] = in[column * 4 + 2];
            }
        }
        pixels = converted.data();
        bits = 24;
        if (outFormat) *outFormat = 24;
    } else {
        return nullptr;
    }
    const int widthMm = RoundToInt(bitmap.width * 25.4 / 600);
    const int heightMm = RoundToInt(bitmap.height * 25.4 / 600);
    void* data = nullptr;
    const int result = m_sink->ImageBits(pixels, bitmap.width, bitmap.height, bits, 600, &data, widthMm,
                                         heightMm, a, b, m_parameters->mode);
    return result < 0 ? nullptr : data;
}

void CRipPubFun::FreeTraceImage(void* data) {
    if (m_sink) m_sink->FreeData(data);
}

void* CRipPubFun::GetTraceFont(const std::wstring& name) {
    return m_sink ? m_sink->FindFont(name.c_str()) : nullptr;
}

const TraceRun* CRipPubFun::FindTraceText(const CTextCode* textCode) const {
    auto found = m_runs.find(textCode);
    return found == m_runs.end() ? nullptr : found->second.get();
}

bool CRipPubFun::IsImageTraceActive() {
    if (!m_page || !m_sink) return false;
    const int layers = m_page->GetLayerCount();
    if (layers <= 0) return false;
    int total = 0;
    for (int i = 0; i < layers; ++i) {
        CLayer* layer = m_page->GetLayer(i);
        if (!layer) continue;
        for (int j = 0; j < layer->GetObjectCount(); ++j) {
            if (++total > 1) return false;
            CGraphicObject* object = layer->GetObject(j);
            if (!object || object->GetObjectKind() != kObjectImage) return false;
        }
    }
    return true;
}

std::unique_ptr<TraceRun> CRipPubFun::BuildRun(const CTextObject* textObject, const CTextCode* textCode) {
    auto run = std::make_unique<TraceRun>();
    run->text = textCode->GetText();
    if (run->text.empty()) return nullptr;
    run->length = static_cast<uint32_t>(run->text.size());
    run->textCode = textCode;
    run->codes.assign(run->length + 1, L'\0');

    // The object's matrix from object space to page space.
    const OfdMatrix ctm = textObject->GetCTM();
    const OfdBox boundary = textObject->GetBoundary();
    const CFX_Matrix m(ctm.a, ctm.b, ctm.c, ctm.d, ctm.e + boundary.x, ctm.f + boundary.y);
    run->size = TransformDistance(m, textObject->GetSize());

    if (Font* font = GetTextObjectFont(m_page, textObject)) {
        run->fontName = GetFontNameByID(textObject);
        if (run->fontName.empty()) run->fontName = Utf8ToWide(font->GetFaceName());
    }

    run->x.resize(run->length);
    run->y.resize(run->length);
    float x = 0, y = 0;
    textCode->GetPosition(x, y);
    m.TransformPoint(x, y);
    run->x[0] = x;
    run->y[0] = y;
    for (uint32_t i = 1; i < run->length; ++i) {
        const float dx = TransformDistance(m, textCode->GetDeltaX(static_cast<int>(i - 1)));
        const float dy = TransformDistance(m, textCode->GetDeltaY(static_cast<int>(i - 1)));
        if (dy > 0) run->vertical = true;
        run->x[i] = run->x[i - 1] + dx;
        run->y[i] = run->y[i - 1] + dy;
    }
    return run;
}

bool CRipPubFun::AddTextCode(const CTextObject* textObject, const CTextCode* textCode) {
    if (!textCode || m_runs.count(textCode) != 0) return false;
    std::unique_ptr<TraceRun> built = BuildRun(textObject, textCode);
    if (!built) return false;
    TraceRun* run = built.get();
    m_runs.emplace(textCode, std::move(built));
    for (uint32_t i = 0; i < run->length; ++i) InsertIntoLine(FindOrAddLine(*run, i), LineEntry{run, i, 1});
    return true;
}

CRipPubFun::Line& CRipPubFun::FindOrAddLine(const TraceRun& run, uint32_t index) {
    const float y = run.y[index];
    const float tolerance = 0.9f * run.size;
    bool below = false;
    for (auto line = m_lines.rbegin(); line != m_lines.rend(); ++line) {
        const LineEntry& head = line->front();
        const float difference = y - head.run->y[head.index];
        if (std::fabs(difference) < tolerance) return *line;
        if (difference >= tolerance) below = true;
    }
    // Page y grows downwards: a character below a line walked starts the
    // last line, one above all of them the first.
    if (below) return m_lines.emplace_back();
    return m_lines.emplace_front();
}

void CRipPubFun::InsertIntoLine(Line& line, const LineEntry& entry) {
    const float x = entry.run->x[entry.index];
    size_t position = 0;
    if (line.size() == 1) {
        // After the only entry when further right, else before it.
        position = x > line.front().run->x[line.front().index] ? 1 : 0;
    } else {
        // Directly after the last entry further left; the front when none is.
        for (size_t i = line.size(); i-- > 0;) {
            if (line[i].run->x[line[i].index] < x) {
                position = i + 1;
                break;
            }
        }
    }
    line.insert(line.begin() + static_cast<std::ptrdiff_t>(position), entry);
}

void CRipPubFun::CollectObject(const CGraphicObject* object) {
    if (!object || object->GetObjectKind() != kObjectText) return;
    const auto* text = static_cast<const CTextObject*>(object);
    if (!IsTraceFontText(text)) return;
    for (int i = 0; i < text->GetTextCodeGroupCount(); ++i) {
        CTextCodeGroup* group = text->GetTextCodeGroup(i);
        if (group && group->GetTextCode()) AddTextCode(text, group->GetTextCode());
    }
}

bool CRipPubFun::RunTrace() {
    if (!m_page || !m_sink || !m_parameters) return false;
    ClearCaches();
    if (IsImageTraceActive()) return true;
    const int layers = m_page->GetLayerCount();
    if (BeginImageTrace() < 0 || layers <= 0) {
        m_sink = nullptr;
        return false;
    }
    for (int i = 0; i < layers; ++i) {
        CLayer* layer = m_page->GetLayer(i);
        if (!layer) {
            m_sink = nullptr;
            return false;
        }
        for (int j = 0; j < layer->GetObjectCount(); ++j) CollectObject(layer->GetObject(j));
    }
    // The annotations' appearances of the page.
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_page->GetDocumentKey());
    for (CAnnots* list : document ? document->GetPageAnnotLists(m_page) : std::vector<CAnnots*>{}) {
        for (int i = 0; i < list->GetAnnotCount(); ++i) {
            CAnnot* annot = list->GetAnnot(i);
            CAnnotAppearance* appearance = annot ? annot->GetAppearance() : nullptr;
            if (!appearance) continue;
            for (int j = 0; j < appearance->GetObjectCount(); ++j) CollectObject(appearance->GetObject(j));
        }
    }

    bool replaced = false;
    const int mode = m_parameters->mode;
    for (const Line& line : m_lines) {
        for (const LineEntry& entry : line) {
            TraceRun& run = *entry.run;
            const uint32_t length = std::min(entry.length, run.length - entry.index);
            const std::wstring characters = run.text.substr(entry.index, length);
            std::vector<wchar_t> codes(length + 1, L'\0');
            wchar_t name[kNameUnits] = {};
            const int result = m_sink->MapGlyphs(characters.c_str(), run.fontName.c_str(), ToPoints(run.size),
                                                 codes.data(), codes.size(), name, kNameUnits, mode);
            if (result >= 0) {
                std::copy(codes.begin(), codes.begin() + length, run.codes.begin() + entry.index);
                // At most the units the sink was given, whether it ended them
                // with a zero or not.
                size_t units = 0;
                while (units < kNameUnits && name[units] != L'\0') ++units;
                run.replacementName.assign(name, units);
            }
            if (result > 0) replaced = true;
        }
    }
    int word = 0;
    m_sink->End(mode, &word);
    if (!replaced) {
        ClearCaches();
        m_sink = nullptr;
        return false;
    }
    return true;
}

void CRipPubFun::ClearCaches() {
    m_lines.clear();
    m_runs.clear();
    m_fontNames.clear();
}

}  // namespace XK
