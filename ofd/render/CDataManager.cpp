#include "ofd/render/CDataManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "ofd/font/FontLookup.h"
#include "ofd/page/CCGTransform.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CTemplatePage.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/Font.h"
#include "ofd/render/PageTextUnicode.h"
#include "ofd/render/RenderBudget.h"

namespace XK {

namespace {

// Rotation of the glyph cell for CharDirection 0, 90, 180 and 270 degrees.
constexpr float kCharDirectionAngle[4] = {0.0f, 1.570796f, 3.141594f, 4.712389f};
// Slant of italic text: x grows by 0.213 per unit of y.
constexpr float kItalicShear = 0.213f;
// Bit of the OS/2 charset mask for a symbol character set (code page bit 31).
constexpr uint32_t kSymbolCharsetBit = 0x4;

// A use of the page's content for the length of a walk, so that a release
// of unused content on another thread cannot free what is being read.
class CContentUse {
public:
    explicit CContentUse(CPage* page) : m_page(page) { m_page->LoadContent(true); }
    ~CContentUse() { m_page->ReleaseUse(); }
    CContentUse(const CContentUse&) = delete;
    CContentUse& operator=(const CContentUse&) = delete;

private:
    CPage* m_page;
};

// The font answers one extraction needs, asked once per font and glyph:
// the reverse character-map lookup walks every map of the face.
class CFontMemo {
public:
    explicit CFontMemo(const Font& font) : m_font(font) {
        // A symbol font written as Wingdings: its glyphs stand for codes of
        // the private area F000-F0FF, which is where its text lives.
        m_symbol = font.GetFamilyName() == "Wingdings" && (font.GetCodePageMask() & kSymbolCharsetBit) != 0;
        m_appleRomanOnly = font.HasOnlyAppleRomanCharmap();
    }

    bool IsSymbol() const { return m_symbol; }
    bool IsAppleRomanOnly() const { return m_appleRomanOnly; }

    uint32_t GlyphOf(uint32_t code) {
        auto [it, added] = m_glyphs.try_emplace(code, 0);
        if (added) it->second = m_font.GlyphFromCharCode(code);
        return it->second;
    }
    int WidthOf(uint32_t glyph) {
        auto [it, added] = m_widths.try_emplace(glyph, 0);
        if (added) it->second = m_font.GetGlyphWidth(glyph);
        return it->second;
    }
    // The width of the glyph a code maps to: one lookup for the usual
    // character of running text.
    int CodeWidthOf(uint32_t code) {
        auto [it, added] = m_codeWidths.try_emplace(code, 0);
        if (added) it->second = WidthOf(GlyphOf(code));
        return it->second;
    }
    int64_t CodeOf(uint32_t glyph) {
        auto [it, added] = m_codes.try_emplace(glyph, -1);
        if (added) it->second = m_font.CharCodeFromGlyph(glyph);
        return it->second;
    }

private:
    const Font& m_font;
    bool m_symbol = false;
    bool m_appleRomanOnly = false;
    std::unordered_map<uint32_t, uint32_t> m_glyphs;
    std::unordered_map<uint32_t, int> m_widths;
    std::unordered_map<uint32_t, int> m_codeWidths;
    std::unordered_map<uint32_t, int64_t> m_codes;
};

// The code points of a TextCode's text. The text is UTF-32; a surrogate
// pair that an escape or a converter left in it is joined, a lone
// surrogate dropped.
std::vector<uint32_t> CodePointsOf(const std::wstring& text) {
    std::vector<uint32_t> points;
    points.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto unit = static_cast<uint32_t>(text[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            const auto next = static_cast<uint32_t>(text[i + 1]);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                points.push_back(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) continue;
        points.push_back(unit);
    }
    return points;
}

bool Overlaps(const CFX_RectF& a, const CFX_RectF& b) {
    return std::min(a.right(), b.right()) - std::max(a.left, b.left) > 0 &&
           std::min(a.bottom(), b.bottom()) - std::max(a.top, b.top) > 0;
}

// The axis-aligned bounds of the rectangle's four corners under m.
CFX_RectF MapBounds(const CFX_Matrix& m, const CFX_RectF& r) {
    const float xs[2] = {r.left, r.right()};
    const float ys[2] = {r.top, r.bottom()};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (float x : xs) {
        for (float y : ys) {
            float px = x, py = y;
            m.TransformPoint(px, py);
            if (first) {
                minX = maxX = px;
                minY = maxY = py;
                first = false;
            } else {
                minX = std::min(minX, px), maxX = std::max(maxX, px);
                minY = std::min(minY, py), maxY = std::max(maxY, py);
            }
        }
    }
    return CFX_RectF{minX, minY, maxX - minX, maxY - minY};
}

float OrderKey(const CTextChar& c) {
    const CFX_Matrix& m = c.orderMatrix;
    return m.a * c.originX + m.c * c.originY + m.e;
}

}  // namespace

struct CDataManager::Walk {
    CFX_RectF visible;
    // The page and template pages being walked, outermost first.
    std::vector<CPage*> path;
    std::unordered_map<const Font*, CFontMemo> fonts;
    // The line the last character joined, by its origin's y and the
    // tolerance: the characters of a line come one after the other.
    size_t lastLine = SIZE_MAX;
    float lastLineY = 0.0f;
    unsigned lastTolerance = 0;

    CFontMemo& MemoOf(const Font& font) { return fonts.try_emplace(&font, font).first->second; }
};

CDataManager::~CDataManager() = default;

std::shared_ptr<CDataManager> CreateDataManager(CPage* page) {
    if (!page) return nullptr;
    auto data = std::make_shared<CDataManager>(page);
    data->Run();
    return data;
}

namespace {

// The walk of PageTextMayHold: every text object of the page, its template
// pages (each once) and its page blocks, whatever the layer type, so that
// it meets every character the extraction can place and more.
class CPatternScan {
public:
    explicit CPatternScan(const std::wstring& pattern) {
        for (const wchar_t unit : pattern) {
            const wchar_t folded = FoldAscii(unit);
            if (std::find(m_missing.begin(), m_missing.end(), folded) == m_missing.end())
                m_missing.push_back(folded);
        }
        // Units the page text has without a character of its own: the line
        // separator, and what stands for a code 0 or one out of range.
        for (const wchar_t unit : {L'\n', static_cast<wchar_t>(0xFFFD), static_cast<wchar_t>(0x00B7)}) Meet(unit);
    }

    bool Done() const { return m_anything || m_missing.empty(); }

    void ScanPage(CPage* page) {
        // A page met before has no character it did not give then (this
        // also ends a cycle of template pages).
        if (Done() || !m_seen.insert(page).second) return;
        CContentUse use(page);
        const unsigned templates = page->GetTemplateCount();
        for (unsigned i = 0; i < templates && !Done(); ++i)
            if (CTemplatePage* templatePage = page->GetTemplatePage(i)) ScanPage(templatePage);
        const int layers = page->GetLayerCount();
        for (int i = 0; i < layers && !Done(); ++i) {
            CLayer* layer = page->GetLayer(i);
            const int count = layer ? layer->GetObjectCount() : 0;
            for (int j = 0; j < count && !Done(); ++j) ScanObject(layer->GetObjectShared(j).get());
        }
    }

private:
    static wchar_t FoldAscii(wchar_t unit) {
        return unit >= L'a' && unit <= L'z' ? static_cast<wchar_t>(unit - 32) : unit;
    }

    void Meet(wchar_t unit) {
        const auto it = std::find(m_missing.begin(), m_missing.end(), FoldAscii(unit));
        if (it != m_missing.end()) m_missing.erase(it);
    }

    void ScanObject(const CGraphicObject* object) {
        if (!object || Done()) return;
        if (object->GetObjectKind() == kObjectPageBlock) {
            const auto& block = static_cast<const CPageBlockObject&>(*object);
            const int count = block.GetObjectCount();
            for (int i = 0; i < count && !Done(); ++i) ScanObject(block.GetObjectShared(i).get());
            return;
        }
        if (object->GetObjectKind() != kObjectText) return;
        const auto& text = static_cast<const CTextObject&>(*object);
        for (int g = 0; g < text.GetTextCodeGroupCount() && !Done(); ++g) {
            const CTextCodeGroup* group = text.GetTextCodeGroup(g);
            const CTextCode* code = group ? group->GetTextCode() : nullptr;
            if (!code) continue;
            if (group->GetCGTransformCount() > 0) {
                m_anything = true;
                return;
            }
            for (const uint32_t point : CodePointsOf(code->GetText())) Meet(PageTextUnit(point));
        }
    }

    std::vector<wchar_t> m_missing;  // the pattern's units not met yet, folded
    std::unordered_set<CPage*> m_seen;  // the pages scanned
    bool m_anything = false;
};

}  // namespace

bool PageTextMayHold(CPage* page, const std::wstring& pattern) {
    if (!page) return false;
    CPatternScan scan(pattern);
    scan.ScanPage(page);
    return scan.Done();
}

void CDataManager::Run() {
    if (m_extracted) return;
    m_extracted = true;
    CRenderBudgetScope budget;
    Walk walk;
    m_page->GetVisibleBox(walk.visible);
    if (m_page->GetTemplateCount() != 0)
        ExtractPageWithTemplates(walk, m_page, kLineTolerance);
    else
        ExtractPage(walk, m_page, kLineTolerance);
    m_problem = budget.Outcome().problem;
    // Content that could not be read is no page without text.
    if (!m_page->GetContentProblem().empty())
        m_problem = "the page's text cannot be read: " + m_page->GetContentProblem();
}

void CDataManager::ExtractPage(Walk& walk, CPage* page, unsigned tolerance) {
    CContentUse use(page);
    const int count = page->GetLayerCount();
    for (int i = 0; i < count; ++i) ExtractLayer(walk, page, page->GetLayer(i), tolerance);
}

void CDataManager::ExtractPageWithTemplates(Walk& walk, CPage* page, unsigned tolerance) {
    if (std::find(walk.path.begin(), walk.path.end(), page) != walk.path.end()) return;
    // Each use of a template page costs its own work.
    if (!ChargeRenderWork(kWorkObjects, 1)) return;
    walk.path.push_back(page);
    CContentUse use(page);
    if (page != m_page && !page->GetContentProblem().empty())
        NoteRenderProblem("a template page's text cannot be read: " + page->GetContentProblem());

    // Groups in drawing order: 0 Background templates, 1 Background layers,
    // 2 Body templates, 3 Body layers, 4 Foreground templates, 5 Foreground
    // layers.
    std::vector<CPage*> templates[3];
    std::vector<CLayer*> layers[3];
    const unsigned templateCount = page->GetTemplateCount();
    for (unsigned i = 0; i < templateCount; ++i) {
        CTemplateRef reference;
        if (!page->GetTemplate(i, reference)) continue;
        CTemplatePage* templatePage = page->GetTemplatePage(i);
        if (!templatePage) continue;
        const int group = reference.zOrder == 2 ? 0 : reference.zOrder == 1 ? 2 : 1;
        templates[group].push_back(templatePage);
    }
    const int layerCount = page->GetLayerCount();
    for (int i = 0; i < layerCount; ++i) {
        CLayer* layer = page->GetLayer(i);
        if (!layer) continue;
        switch (layer->GetType()) {
            case kLayerBackground: layers[0].push_back(layer); break;
            case kLayerBody: layers[1].push_back(layer); break;
            case kLayerForeground: layers[2].push_back(layer); break;
            default: break;
        }
    }
    for (int group = 0; group < 3; ++group) {
        for (CPage* templatePage : templates[group]) ExtractPageWithTemplates(walk, templatePage, tolerance);
        for (CLayer* layer : layers[group]) ExtractLayer(walk, page, layer, tolerance);
    }
    walk.path.pop_back();
}

void CDataManager::ExtractLayer(Walk& walk, CPage* owner, CLayer* layer, unsigned tolerance) {
    if (!layer) return;
    const int count = layer->GetObjectCount();
    for (int i = 0; i < count; ++i) {
        std::shared_ptr<CGraphicObject> object = layer->GetObjectShared(i);
        if (!object) continue;
        const int kind = object->GetObjectKind();
        if (kind == kObjectText || kind == kObjectPageBlock) Extract(walk, owner, object, tolerance);
    }
}

void CDataManager::Extract(Walk& walk, CPage* owner, const std::shared_ptr<CGraphicObject>& object,
                           unsigned tolerance) {
    if (!object || !ChargeRenderWork(kWorkObjects, 1)) return;
    if (object->GetObjectKind() == kObjectPageBlock) {
        const auto& block = static_cast<const CPageBlockObject&>(*object);
        const int count = block.GetObjectCount();
        for (int i = 0; i < count; ++i) {
            std::shared_ptr<CGraphicObject> child = block.GetObjectShared(i);
            if (!child) continue;
            const int kind = child->GetObjectKind();
            if (kind == kObjectText || kind == kObjectPageBlock) Extract(walk, owner, child, tolerance);
        }
        return;
    }
    if (object->GetObjectKind() == kObjectText)
        ExtractText(walk, owner, object, static_cast<const CTextObject&>(*object), tolerance);
}

void CDataManager::ExtractText(Walk& walk, CPage* owner, const std::shared_ptr<CGraphicObject>& object,
                               const CTextObject& text, unsigned tolerance) {
    if (text.GetTextCodeGroupCount() == 0) return;
    uint64_t characters = 0;
    for (int g = 0; g < text.GetTextCodeGroupCount(); ++g) {
        const CTextCodeGroup* group = text.GetTextCodeGroup(g);
        if (group && group->GetTextCode()) characters += group->GetTextCode()->GetRawText().size();
    }
    if (!ChargeRenderWork(kWorkGlyphs, characters)) return;
    // The font is asked through the extracted page; a template page's own
    // resources answer when the page's do not.
    Font* font = GetTextObjectFont(m_page, &text, owner);
    if (!font || !font->HasFace()) return;
    CFontMemo& memo = walk.MemoOf(*font);

    const OfdBox boundary = text.GetBoundary();
    const OfdMatrix ctm = text.GetCTM();
    const float ascent = static_cast<float>(font->GetAscentAdjusted());
    const float descent = static_cast<float>(font->GetDescentAdjusted());
    const float size = text.GetSize();
    const float k = size * 0.001f;
    const CFX_Matrix placement(ctm.a, ctm.b, ctm.c, ctm.d, ctm.e + boundary.x, ctm.f + boundary.y);
    const float halfSize =
        size * 0.5f * (std::hypot(placement.a, placement.b) + std::hypot(placement.c, placement.d)) / 2.0f;

    // The glyph cell's own turn, slant and width, before it moves to the pen.
    CFX_Matrix cellShape;
    const int direction = text.GetCharDirection();
    const float angle = direction >= 0 && direction < 4 ? kCharDirectionAngle[direction] : 0.0f;
    cellShape.Concat(CFX_Matrix(std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0));
    if (text.IsItalic()) cellShape.Concat(CFX_Matrix(1, 0, kItalicShear, 1, 0, 0));
    if (text.GetHScale() > 0) cellShape.Concat(CFX_Matrix::Scaling(text.GetHScale(), 1));
    const float cellTop = -k * ascent;
    const float cellHeight = boundary.height > 0 ? k * (ascent - descent) : 0.0f;

    // The characters of the TextCode being read, lined up when it ends.
    std::vector<CTextChar> codeChars;
    std::vector<CCharEntry> codeEntries;
    auto place = [&](float x, float y, uint32_t code, float advance) {
        CTextChar character;
        character.code = code;
        character.x = x;
        character.y = y;
        character.originX = x;
        character.originY = y;
        placement.TransformPoint(character.originX, character.originY);
        character.advance = advance;
        character.halfSize = halfSize;
        CFX_Matrix cell = cellShape;
        cell.Concat(CFX_Matrix::Translation(x, y));
        cell.Concat(placement);
        character.box = MapBounds(
            cell, CFX_RectF{0, cellTop, boundary.width > 0 ? advance : 0.0f, cellHeight});
        if (!Overlaps(character.box, walk.visible)) return;
        CCharEntry entry;
        entry.object = object;
        entry.code = code;
        entry.originX = character.originX;
        entry.originY = character.originY;
        entry.box = character.box;
        codeChars.push_back(character);
        codeEntries.push_back(std::move(entry));
    };

    // Drawing carries the last X and Y given over to a TextCode without them.
    float lastX = 0.0f, lastY = 0.0f;
    const int groupCount = text.GetTextCodeGroupCount();
    for (int g = 0; g < groupCount; ++g) {
        const CTextCodeGroup* group = text.GetTextCodeGroup(g);
        const CTextCode* code = group ? group->GetTextCode() : nullptr;
        if (!code) continue;
        float x = 0, y = 0;
        code->GetPosition(x, y);
        if (code->HasAttribute(kTextCodeX)) lastX = x; else x = lastX;
        if (code->HasAttribute(kTextCodeY)) lastY = y; else y = lastY;
        const std::vector<uint32_t> points = CodePointsOf(code->GetText());
        const size_t n = points.size();
        if (n == 0) continue;

        int delta = 0;
        auto advancePen = [&] {
            x += code->GetDeltaX(delta);
            y += code->GetDeltaY(delta);
            ++delta;
        };
        const int transformCount = group->GetCGTransformCount();
        size_t c = 0;
        while (c < n) {
            size_t consumed = 0;
            for (int t = 0; t < transformCount; ++t) {
                const CCGTransform* transform = group->GetCGTransform(t);
                if (!transform) continue;
                const std::vector<int>& glyphs = transform->GetGlyphs();
                const int64_t codeCount = transform->GetCodeCount();
                const auto glyphCount = static_cast<int64_t>(glyphs.size());
                const int64_t position = transform->GetCodePosition();
                const auto at = static_cast<int64_t>(c);
                if (at < position || at >= position + std::min(codeCount, glyphCount)) continue;
                // The code of a glyph comes from the font's character maps;
                // when they have none for it, the text's code point stands in
                // where codes and glyphs pair one to one.
                const bool oneToOne = codeCount == glyphCount || static_cast<int64_t>(n) == glyphCount;
                for (int64_t j = 0; j < glyphCount; ++j) {
                    const auto glyph = static_cast<uint32_t>(glyphs[static_cast<size_t>(j)]);
                    const int64_t mapped = memo.IsAppleRomanOnly() ? -1 : memo.CodeOf(glyph);
                    uint32_t value = 0;
                    if (mapped >= 0)
                        value = static_cast<uint32_t>(mapped);
                    else if (oneToOne && c + static_cast<size_t>(j) < n)
                        value = points[c + static_cast<size_t>(j)];
                    if (memo.IsSymbol() && value != 0) value |= 0xF000;
                    place(x, y, value, static_cast<float>(memo.WidthOf(glyph)) * k);
                    advancePen();
                }
                // Every covering transform is passed, so none is met twice.
                consumed = std::max(consumed, static_cast<size_t>(std::max(codeCount, glyphCount)));
            }
            if (consumed > 0) {
                c += consumed;
                continue;
            }
            const uint32_t point = points[c];
            place(x, y, point, static_cast<float>(memo.CodeWidthOf(point)) * k);
            advancePen();
            ++c;
        }
        AddTextCodeCharacters(walk, codeChars, codeEntries, tolerance);
    }
}

void CDataManager::AddTextCodeCharacters(Walk& walk, std::vector<CTextChar>& characters,
                                         std::vector<CCharEntry>& entries, unsigned tolerance) {
    // A column: every step of the pen moves it the same way down or up the
    // page (steps that stay put aside), and the whole TextCode spans more
    // than the tolerance. A TextCode wrapped into several lines of its own
    // moves along x between its breaks and is no column.
    const auto limit = static_cast<float>(tolerance);
    constexpr float kStill = 0.01f;  // mm
    int direction = 0;
    bool column = characters.size() > 1;
    for (size_t i = 1; i < characters.size() && column; ++i) {
        const float dx = characters[i].originX - characters[i - 1].originX;
        const float dy = characters[i].originY - characters[i - 1].originY;
        if (std::fabs(dx) < kStill && std::fabs(dy) < kStill) continue;
        const int step = dy >= kStill ? 1 : (dy <= -kStill ? -1 : 0);
        if (step == 0 || (direction != 0 && step != direction)) column = false;
        direction = step;
    }
    column = column && std::fabs(characters.back().originY - characters.front().originY) >= limit;
    if (column) {
        const float key = characters.front().originY;
        m_textLines.push_back(CTextLine{key, std::move(characters), true});
        m_entryLines.push_back(CCharEntryLine{key, std::move(entries), true});
    } else {
        for (size_t i = 0; i < characters.size(); ++i)
            AddCharacter(walk, characters[i], std::move(entries[i]), tolerance);
    }
    characters.clear();
    entries.clear();
}

void CDataManager::AddCharacter(Walk& walk, const CTextChar& character, CCharEntry entry, unsigned tolerance) {
    const auto limit = static_cast<float>(tolerance);
    size_t line = 0;
    // A character at the last one's height joins the same line: lines are
    // only appended and keep their heights, so the first line within the
    // tolerance stays the same.
    if (tolerance > 0 && walk.lastLine < m_textLines.size() && character.originY == walk.lastLineY &&
        tolerance == walk.lastTolerance) {
        line = walk.lastLine;
    } else {
        for (; line < m_textLines.size(); ++line)
            if (!m_textLines[line].inTextOrder && std::fabs(m_textLines[line].keyY - character.originY) < limit)
                break;
        if (line == m_textLines.size()) {
            m_textLines.push_back(CTextLine{character.originY, {}});
            m_entryLines.push_back(CCharEntryLine{character.originY, {}});
        }
    }
    walk.lastLine = line;
    walk.lastLineY = character.originY;
    walk.lastTolerance = tolerance;
    m_textLines[line].chars.push_back(character);
    m_entryLines[line].entries.push_back(std::move(entry));
}

bool CDataManager::BuildPageText(wchar_t separator, std::wstring& text, std::vector<CFX_RectF>& rects,
                                 const CFX_Matrix& matrix) {
    if (m_textLines.empty()) return false;
    std::stable_sort(m_textLines.begin(), m_textLines.end(),
                     [](const CTextLine& a, const CTextLine& b) { return a.keyY < b.keyY; });
    const bool storeMatrix = !matrix.IsIdentity();
    std::wstring lineText;
    std::vector<CFX_RectF> lineRects;
    wchar_t previousLast = 0;
    bool firstLine = true;
    for (CTextLine& line : m_textLines) {
        if (line.chars.empty()) continue;
        if (storeMatrix)
            for (CTextChar& c : line.chars) c.orderMatrix = matrix;
        if (!line.inTextOrder)
            std::stable_sort(line.chars.begin(), line.chars.end(),
                             [](const CTextChar& a, const CTextChar& b) { return OrderKey(a) < OrderKey(b); });

        lineText.clear();
        lineRects.clear();
        for (const CTextChar& c : line.chars) {
            lineText.push_back(PageTextUnit(c.code));
            lineRects.push_back(c.box);
        }
        // Right-to-left runs read from their right end: each maximal run is
        // reversed where it stands, its rectangles with it, so that a line
        // mixing directions keeps every character.
        for (size_t start = 0; start < lineText.size();) {
            if (!IsRightToLeft(static_cast<uint32_t>(lineText[start]))) {
                ++start;
                continue;
            }
            size_t end = start;
            while (end < lineText.size() && IsRightToLeft(static_cast<uint32_t>(lineText[end]))) ++end;
            std::reverse(lineText.begin() + static_cast<std::ptrdiff_t>(start),
                         lineText.begin() + static_cast<std::ptrdiff_t>(end));
            std::reverse(lineRects.begin() + static_cast<std::ptrdiff_t>(start),
                         lineRects.begin() + static_cast<std::ptrdiff_t>(end));
            start = end;
        }

        if (!firstLine && separator != 0) {
            // Lines of ideographic text run on without a break.
            const bool join = IsIdeographic(static_cast<uint32_t>(previousLast)) &&
                              IsIdeographic(static_cast<uint32_t>(lineText.front()));
            if (!join) {
                text.push_back(separator);
                rects.push_back(CFX_RectF{});
            }
        }
        text += lineText;
        rects.insert(rects.end(), lineRects.begin(), lineRects.end());
        previousLast = lineText.back();
        firstLine = false;
    }
    return true;
}

std::wstring CDataManager::GetPageText() {
    if (m_pageText.empty()) {
        CFX_RectF visible;
        m_page->GetVisibleBox(visible);
        const int turns = m_page->GetRotate() / 90;
        const int quarter = ((turns % 4) + 4) % 4;
        const bool sideways = quarter == 1 || quarter == 3;
        const CFX_RectF target = sideways ? CFX_RectF{0, 0, visible.height, visible.width} : visible;
        CFX_Matrix display;
        CPage::GetDisplayMatrix(display, CFX_RectF{0, 0, visible.width, visible.height},
                                static_cast<int>(target.left), static_cast<int>(target.top),
                                static_cast<int>(target.width), static_cast<int>(target.height), turns);
        std::vector<CFX_RectF> rects;
        BuildPageText(L'\n', m_pageText, rects, display);
    }
    return m_pageText;
}

bool CDataManager::BuildSelectionData(std::vector<CCharEntry>& entries,
                                      std::vector<std::vector<CCharEntry>>& lines) {
    if (m_entryLines.empty()) return false;
    std::stable_sort(m_entryLines.begin(), m_entryLines.end(),
                     [](const CCharEntryLine& a, const CCharEntryLine& b) { return a.keyY < b.keyY; });
    for (CCharEntryLine& line : m_entryLines) {
        if (!line.inTextOrder)
            std::stable_sort(line.entries.begin(), line.entries.end(),
                             [](const CCharEntry& a, const CCharEntry& b) { return a.originX < b.originX; });
        if (line.entries.empty()) continue;
        entries.insert(entries.end(), line.entries.begin(), line.entries.end());
        lines.push_back(line.entries);
    }
    return true;
}

}  // namespace XK
