#include "ofd/pdfext/CPDF_TraceCollector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ofd/package/TextEncoding.h"
#include "ofd/pdfext/CPDF_Form.h"
#include "ofd/pdfext/CPDF_FormObject.h"
#include "ofd/pdfext/CPDF_Page.h"
#include "ofd/pdfext/CPDF_TextObject.h"
#include "ofd/pdfext/Font.h"

namespace XK {

namespace {

// The glyphs of forms inside forms are not collected.
constexpr int kFormDepth = 1;

const float kIdentity[6] = {1, 0, 0, 1, 0, 0};

void Transform(const float m[6], float& x, float& y) {
    const float px = x, py = y;
    x = m[0] * px + m[2] * py + m[4];
    y = m[1] * px + m[3] * py + m[5];
}

// a x b: first a, then b.
void Concat(const float a[6], const float b[6], float out[6]) {
    const float r[6] = {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
                        a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
                        a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
    std::memcpy(out, r, sizeof r);
}

float Distance(float a, float b, float c, float d, float value) {
    return value * (std::hypot(a, b) + std::hypot(c, d)) / 2.0f;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The names as UTF-8 and as GB18030, the two code pages BaseFont names of
// Chinese fonts come in.
const std::vector<std::string>& ExactNames() {
    static const std::vector<std::string> names = [] {
        const char* const utf8[] = {"FZFangSong-Z02", "方正仿宋", "SimSun", "宋体", "KaiTi",
                                    "楷体",           "FangSong", "仿宋",   "方正仿宋_GBK"};
        std::vector<std::string> all;
        for (const char* name : utf8) {
            all.emplace_back(name);
            std::string gb;
            if (Utf8ToGb18030(name, std::strlen(name), gb) && gb != name) all.push_back(gb);
        }
        return all;
    }();
    return names;
}

std::wstring BaseFontText(const std::string& bytes) {
    if (IsUtf8(bytes.c_str())) return Utf8ToWide(bytes);
    const std::string utf8 = Gb18030ToUtf8(bytes);
    return utf8.empty() ? Utf8ToWide(bytes) : Utf8ToWide(utf8);
}

std::string BaseFontOf(const CPDF_TextObject& text) {
    const CPDF_TextState::Data* state = text.m_TextState.GetObject();
    if (!state || !state->font) return {};
    return state->font->GetFontDict().GetNameFor("BaseFont");
}

}  // namespace

CPDF_TraceCollector::CPDF_TraceCollector(CPDF_Page* page) : m_page(page) {}

CPDF_TraceCollector::~CPDF_TraceCollector() = default;

bool CPDF_TraceCollector::SetParams(IPDF_TraceSink* sink, const uint8_t* first, size_t firstLength,
                                    const uint8_t* second, size_t secondLength, const uint8_t* third,
                                    size_t thirdLength, int mode) {
    m_sink = sink;
    m_params = std::make_unique<TraceParams>();
    TraceParams& p = *m_params;
    if (!first) firstLength = 0;
    if (!second) secondLength = 0;
    if (!third) thirdLength = 0;
    const size_t room = TraceParams::kTextBytes - 1;
    size_t prefix = 0;
    if (second && first) {
        prefix = std::min(secondLength, room);
        if (prefix) std::memcpy(p.text, second, prefix);
        p.secondFlag = 1;
        p.secondLength = static_cast<int32_t>(prefix);
    }
    const size_t firstKept = std::min(firstLength, room - prefix);
    if (firstKept) std::memcpy(p.text + prefix, first, firstKept);
    p.firstLength = static_cast<int32_t>(firstKept);
    const size_t thirdKept = std::min(thirdLength, TraceParams::kThirdBytes - 1);
    if (thirdKept) std::memcpy(p.third, third, thirdKept);
    p.mode = mode;
    p.reserved = 0;
    return true;
}

bool CPDF_TraceCollector::IsTraceFont(std::string_view baseFont) const {
    if (!m_sink || baseFont.empty()) return false;
    for (const std::string& name : ExactNames())
        if (baseFont == name) return true;
    return Contains(baseFont, "SimSun") || Contains(baseFont, "FangSong");
}

bool CPDF_TraceCollector::IsTraceText(const CPDF_TextObject& text) const { return IsTraceFont(BaseFontOf(text)); }

std::wstring CPDF_TraceCollector::NormalizeFamily(const std::wstring& name) {
    auto has = [&](const wchar_t* part) { return name.find(part) != std::wstring::npos; };
    if (has(L"方正仿宋") || has(L"FZFangSong")) return L"FZFangSong-Z02";
    if (has(L"SimSun") || has(L"宋体")) return L"宋体";
    if (has(L"FangSong") || has(L"仿宋")) return L"仿宋";
    return name;
}

TraceTextRecord* CPDF_TraceCollector::BuildTextRecord(const CPDF_TextObject& text, const float toPage[6]) {
    const size_t n = text.m_Chars.size();
    if (n == 0) return nullptr;
    if (!toPage) toPage = kIdentity;
    auto record = std::make_unique<TraceTextRecord>();
    record->textObject = &text;
    record->glyphCount = n;
    const CPDF_TextState::Data* state = text.m_TextState.GetObject();
    if (state) {
        // The text's 2 x 2 matrix (in the holder's space) taken on to the page.
        const float m[6] = {state->matrix[0], state->matrix[1], state->matrix[2], state->matrix[3], 0, 0};
        float page[6];
        Concat(m, toPage, page);
        record->size = Distance(page[0], page[1], page[2], page[3], state->fontSize);
    }
    record->family = NormalizeFamily(BaseFontText(BaseFontOf(text)));
    record->codes.reserve(n);
    record->unicodes.reserve(n);
    record->x.reserve(n);
    record->y.reserve(n);
    for (const CPDF_TextObject::CharInfo& ch : text.m_Chars) {
        record->codes.push_back(ch.code);
        record->unicodes.push_back(ch.unicode);
        float x = ch.x, y = ch.y;
        Transform(toPage, x, y);
        record->x.push_back(x);
        record->y.push_back(y);
    }
    record->replacements.assign(n, -1);
    TraceTextRecord* kept = record.get();
    m_records[&text] = std::move(record);
    return kept;
}

CPDF_TraceCollector::Group& CPDF_TraceCollector::FindGroup(const TraceTextRecord& record, uint32_t index) {
    const float y = record.y[index];
    const float tolerance = 0.9f * record.size;
    // The oldest group within the tolerance, through the baseline index;
    // the window is a little wider than the test, which decides.
    Group* found = nullptr;
    const float margin = std::fabs(tolerance) * 1e-3f + 1e-3f;
    for (auto it = m_index.lower_bound(y - std::fabs(tolerance) - margin);
         it != m_index.end() && it->first <= y + std::fabs(tolerance) + margin; ++it) {
        Group* group = it->second;
        if (std::fabs(y - it->first) < tolerance && (!found || group->order < found->order)) found = group;
    }
    if (found) return *found;
    m_groups.emplace_front();
    m_groups.front().order = m_nextOrder++;
    return m_groups.front();
}

void CPDF_TraceCollector::FindPosition(Group& group, const Entry& entry) {
    const float x = entry.record->x[entry.index];
    // After every glyph at or left of x: ascending x, equal ones in the
    // order they came.
    auto at = std::upper_bound(group.entries.begin(), group.entries.end(), x,
                               [](float value, const Entry& e) { return value < e.record->x[e.index]; });
    group.entries.insert(at, entry);
}

void CPDF_TraceCollector::Reindex(Group& group) {
    if (group.indexed) {
        auto range = m_index.equal_range(group.key);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == &group) {
                m_index.erase(it);
                break;
            }
        group.indexed = false;
    }
    if (group.entries.empty()) return;
    const Entry& head = group.entries.front();
    const float x0 = head.record->x[head.index], y0 = head.record->y[head.index];
    // A group that starts at the page's origin takes nothing more.
    if (x0 == 0 && y0 == 0) return;
    group.key = y0;
    group.indexed = true;
    m_index.emplace(y0, &group);
}

void CPDF_TraceCollector::Place(TraceTextRecord& record, uint32_t index) {
    Group& group = FindGroup(record, index);
    const Entry entry{&record, index, 1};
    const bool front = group.entries.empty() ||
                       record.x[index] < group.entries.front().record->x[group.entries.front().index];
    FindPosition(group, entry);
    if (front) Reindex(group);
}

bool CPDF_TraceCollector::ScanTextObject(const CPDF_TextObject& text, const float toPage[6]) {
    TraceTextRecord* record = BuildTextRecord(text, toPage);
    if (!record) return false;
    for (uint32_t i = 0; i < record->glyphCount; ++i) Place(*record, i);
    return true;
}

void CPDF_TraceCollector::ScanObject(const CPDF_PageObject& object, const float toPage[6], int depth) {
    if (object.GetType() == CPDF_PageObject::kText) {
        const auto& text = static_cast<const CPDF_TextObject&>(object);
        if (IsTraceText(text)) ScanTextObject(text, toPage);
        return;
    }
    if (object.GetType() != CPDF_PageObject::kForm || depth >= kFormDepth) return;
    const auto& form = static_cast<const CPDF_FormObject&>(object);
    if (!form.m_pForm) return;
    const CFX_Matrix& fm = form.m_FormMatrix;
    const float own[6] = {fm.a, fm.b, fm.c, fm.d, fm.e, fm.f};
    float combined[6];
    Concat(own, toPage, combined);
    for (size_t i = 0; i < form.m_pForm->GetPageObjectCount(); ++i)
        if (const CPDF_PageObject* child = form.m_pForm->GetPageObjectByIndex(i))
            ScanObject(*child, combined, depth + 1);
}

bool CPDF_TraceCollector::Run() {
    if (!m_page || !m_sink) return false;
    Clear();
    if (IsSingleImagePage()) return true;
    if (Begin() < 0) return false;
    for (size_t i = 0; i < m_page->GetPageObjectCount(); ++i)
        if (const CPDF_PageObject* object = m_page->GetPageObjectByIndex(i)) ScanObject(*object, kIdentity, 0);

    bool replaced = false;
    const int mode = m_params ? m_params->mode : 0;
    std::vector<Group*> oldestFirst;
    for (Group& group : m_groups) oldestFirst.push_back(&group);
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    std::wstring text;
    for (Group* group : oldestFirst) {
        for (const Entry& entry : group->entries) {
            TraceTextRecord& record = *entry.record;
            const std::u32string& unicode = record.unicodes[entry.index];
            if (unicode.empty()) continue;
            text.assign(unicode.begin(), unicode.end());
            std::vector<wchar_t> values(text.size() + 1, L'\0');
            wchar_t name[kNameUnits] = {};
            const int result = m_sink->MapGlyphs(text.c_str(), record.family.c_str(), static_cast<int>(record.size),
                                                 values.data(), values.size(), name, kNameUnits, mode);
            if (result >= 0) {
                record.replacements[entry.index] = static_cast<int32_t>(static_cast<uint32_t>(values[0]) & 0x7FFFFFFF);
                size_t units = 0;
                while (units + 1 < kNameUnits && name[units] != L'\0') ++units;
                record.replacementName.assign(name, units);
            }
            if (result > 0) replaced = true;
        }
    }
    End();
    if (!replaced) {
        Clear();
        m_sink = nullptr;
    }
    return replaced;
}

void CPDF_TraceCollector::Clear() {
    m_index.clear();
    m_groups.clear();
    m_records.clear();
}

bool CPDF_TraceCollector::IsSingleImagePage() const {
    if (!m_page || !m_sink || m_page->GetPageObjectCount() != 1) return false;
    const CPDF_PageObject* object = m_page->GetPageObjectByIndex(0);
    if (!object) return false;
    if (object->GetType() == CPDF_PageObject::kImage) return true;
    if (object->GetType() != CPDF_PageObject::kForm) return false;
    const auto& form = static_cast<const CPDF_FormObject&>(*object);
    if (!form.m_pForm || form.m_pForm->GetPageObjectCount() != 1) return false;
    const CPDF_PageObject* inner = form.m_pForm->GetPageObjectByIndex(0);
    return inner && inner->GetType() == CPDF_PageObject::kImage;
}

int CPDF_TraceCollector::Begin() {
    if (!m_params) return -1000;
    if (!m_sink) return -1;
    const TraceParams& p = *m_params;
    return m_sink->Start(p.text, p.firstLength, 1, p.mode, static_cast<int>(p.reserved), p.third, p.secondFlag,
                         p.secondLength);
}

int CPDF_TraceCollector::End() {
    if (!m_params) return -1000;
    if (!m_sink) return -1;
    int word = 0;
    return m_sink->End(m_params->mode, &word);
}

void* CPDF_TraceCollector::HandOverBitmap(const TracePixels& pixels, int* format, int* width, int* height) {
    if (!m_sink || !m_params || !pixels.buffer || pixels.width <= 0 || pixels.height <= 0) return nullptr;
    const uint8_t* data = pixels.buffer;
    int bits = pixels.bitsPerPixel;
    int outFormat = 0;
    std::vector<uint8_t> converted;
    if (bits == 1 || bits == 8 || bits == 24) {
        const int64_t rowBytes = (static_cast<int64_t>(pixels.width) * bits + 7) / 8;
        if (pixels.pitch < rowBytes) return nullptr;
        outFormat = (pixels.alpha ? 256 : 0) + bits;
    } else if (bits == 32) {
        if (pixels.pitch < static_cast<int64_t>(pixels.width) * 4) return nullptr;
        const size_t pitch = (static_cast<size_t>(pixels.width) * 3 + 3) / 4 * 4;
        converted.assign(pitch * static_cast<size_t>(pixels.height), 0);
        for (int row = 0; row < pixels.height; ++row) {
            const uint8_t* in = pixels.buffer + static_cast<size_t>(row) * static_cast<size_t>(pixels.pitch);
            uint8_t* out = converted.data() + static_cast<size_t>(row) * pitch;
            for (int column = 0; column < pixels.width; ++column) std::memcpy(out + column * 3, in + column * 4, 3);
        }
        data = converted.data();
        bits = 24;
        outFormat = 24;
    } else {
        return nullptr;
    }
    const int widthMm = static_cast<int>(std::lround(pixels.width * 25.4 / 600));
    const int heightMm = static_cast<int>(std::lround(pixels.height * 25.4 / 600));
    void* out = nullptr;
    const int result = m_sink->ImageBits(data, pixels.width, pixels.height, bits, 600, &out, widthMm, heightMm,
                                         pixels.width, pixels.height, m_params->mode);
    if (result < 0) {
        // What a failing sink hands back is still its own to free.
        if (out) m_sink->FreeData(out);
        return nullptr;
    }
    if (!out) return nullptr;
    if (format) *format = outFormat;
    if (width) *width = pixels.width;
    if (height) *height = pixels.height;
    return out;
}

void CPDF_TraceCollector::FreeBuffer(void* buffer) {
    if (m_sink && buffer) m_sink->FreeData(buffer);
}

Font* CPDF_TraceCollector::GetFont(const std::wstring& name) const {
    return m_sink ? static_cast<Font*>(m_sink->FindFont(name.c_str())) : nullptr;
}

const TraceTextRecord* CPDF_TraceCollector::GetTextRecord(const CPDF_TextObject* text) const {
    auto it = m_records.find(text);
    return it == m_records.end() ? nullptr : it->second.get();
}

std::vector<const std::vector<CPDF_TraceCollector::Entry>*> CPDF_TraceCollector::GetGroups() const {
    std::vector<const std::vector<Entry>*> groups;
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it) groups.push_back(&it->entries);
    return groups;
}

uint32_t ReplacementGlyph(const TraceTextRecord& record, size_t i, const Font& font) {
    if (i >= record.glyphCount || i >= record.replacements.size() || i >= record.codes.size()) return 0;
    const int32_t value = record.replacements[i];
    if (value <= 0 || value > 0x10FFFF || record.codes[i] == 0xFFFFFFFFu) return 0;
    const uint32_t glyph = font.GlyphFromCharCode(static_cast<uint32_t>(value));
    return glyph <= 0xFFFF ? glyph : 0;
}

float ReplacedGlyphTolerance(float size) { return std::max(0.05f, 0.02f * std::fabs(size)); }

}  // namespace XK
