// The trace pass over a PDF page read by CPDF_Page::ParseContent: the text
// set in the eligible Chinese fonts is collected glyph by glyph, the glyphs
// are grouped into lines, and the trace sink (IPDF_TraceSink, outside the
// library) is asked for a replacement value and a trace-font name per
// glyph. The answers stay per text object (TraceTextRecord) for the trace
// conversion and for drawing.
//
// Eligible fonts (the BaseFont, as its bytes: UTF-8 or GB18030): exactly
// "FZFangSong-Z02", "方正仿宋", "SimSun", "宋体", "KaiTi", "楷体",
// "FangSong", "仿宋", "方正仿宋_GBK", or any name containing "SimSun" or
// "FangSong"; the comparison keeps case. Without a sink nothing is
// eligible: the collector is inactive.
//
// Lines: a glyph joins the oldest group whose leftmost glyph lies on a
// baseline less than 0.9 x the glyph's text size away (in page space); a
// group whose leftmost glyph is at (0, 0) takes nothing more; within a
// group the glyphs stay in ascending x. Groups are found through an index
// of their baselines, so a page of many lines is not walked line by line
// for every glyph.
//
// The sink's answers are outside input: names are cut at the room given,
// a null font is no font, and a returned picture is used only at the size
// it was asked for and given back only through FreeData.
//
// A collector belongs to one page and is used on the thread that reads
// and converts that page; it takes no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ofd/pdfext/IPDF_TraceSink.h"

namespace XK {

class CPDF_Page;
class CPDF_PageObject;
class CPDF_TextObject;
class Font;

// What the pass keeps of one text object: per glyph (the text object's
// characters as reading found them) its code, Unicode text, page-space
// origin and the sink's replacement value (-1 until answered).
struct TraceTextRecord {
    const CPDF_TextObject* textObject = nullptr;
    size_t glyphCount = 0;
    std::vector<uint32_t> codes;
    std::vector<std::u32string> unicodes;
    std::vector<int32_t> replacements;
    std::vector<float> x;
    std::vector<float> y;
    std::wstring family;           // NormalizeFamily of the BaseFont
    std::wstring replacementName;  // the sink's latest trace-font name
    float size = 0;                // the font size in page space
};

// The trace font's glyph that draws in place of glyph i of the record: 0
// when the pass left that glyph (no replacement value, no code, or a
// character the font lacks). Drawing and the trace conversion both ask
// here, so a page draws as its conversion writes it.
uint32_t ReplacementGlyph(const TraceTextRecord& record, size_t i, const Font& font);

// How far a glyph origin may lie from a replaced glyph's origin and still
// be that glyph: a fiftieth of the font size, at least 0.05 units.
float ReplacedGlyphTolerance(float size);

// The parameter block handed to the sink's Start.
struct TraceParams {
    static constexpr size_t kTextBytes = 128;
    static constexpr size_t kThirdBytes = 64;
    uint8_t text[kTextBytes] = {};  // the second text followed by the first, or the first
    int32_t firstLength = 0;
    uint8_t secondFlag = 0;
    int32_t secondLength = 0;
    uint8_t third[kThirdBytes] = {};
    int32_t mode = 0;
    uint32_t reserved = 0;
};

// The pixels of a page image for HandOverBitmap: rows pitch bytes apart.
struct TracePixels {
    const uint8_t* buffer = nullptr;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;  // 1, 8, 24 or 32 (B, G, R, A)
    int pitch = 0;
    bool alpha = false;
};

class CPDF_TraceCollector {
public:
    // The units of a trace-font name the sink may write, its terminator
    // included.
    static constexpr size_t kNameUnits = 32;

    // A glyph of a group: the record and the glyph's index in it.
    struct Entry {
        TraceTextRecord* record;
        uint32_t index;
        uint32_t count;  // always 1
    };

    explicit CPDF_TraceCollector(CPDF_Page* page);
    ~CPDF_TraceCollector();
    CPDF_TraceCollector(const CPDF_TraceCollector&) = delete;
    CPDF_TraceCollector& operator=(const CPDF_TraceCollector&) = delete;

    // Stores the sink (not owned) and the texts: the combined text is the
    // second text followed by the first when both are given, else the
    // first. Texts longer than their fields are cut so that each keeps its
    // terminating zero (the converters refuse such texts before they get
    // here). True.
    bool SetParams(IPDF_TraceSink* sink, const uint8_t* first, size_t firstLength, const uint8_t* second,
                   size_t secondLength, const uint8_t* third, size_t thirdLength, int mode);
    IPDF_TraceSink* GetSink() const { return m_sink; }
    const TraceParams* GetParams() const { return m_params.get(); }

    // Whether the BaseFont bytes name an eligible font; false without sink.
    bool IsTraceFont(std::string_view baseFont) const;
    // The text object's font is eligible.
    bool IsTraceText(const CPDF_TextObject& text) const;
    // The family the sink is told: FangSong names of Founder, SimSun and
    // FangSong names each become one name; others stay as they are.
    static std::wstring NormalizeFamily(const std::wstring& name);

    // The record of a text object (null when it has no glyphs), kept in the
    // collector; toPage maps the object's holder into page space.
    TraceTextRecord* BuildTextRecord(const CPDF_TextObject& text, const float toPage[6]);
    // Collects the object's glyphs into groups; false when it has none.
    bool ScanTextObject(const CPDF_TextObject& text, const float toPage[6] = nullptr);

    // The pass: true for a page that is one image (the sink is not called:
    // the image goes to the sink when the page is printed) and for a pass
    // in which the sink replaced a glyph; false, the records cleared, when
    // the sink refuses the start, and false with the collector made
    // inactive (sink dropped) when nothing was replaced. False without page
    // or sink.
    bool Run();
    // Drops every record and group; the sink and texts stay.
    void Clear();

    // The page is one image object, or one form holding one image object.
    bool IsSingleImagePage() const;

    // The sink's Start and End with the parameter block: -1000 without the
    // block, -1 without sink.
    int Begin();
    int End();
    // The page image handed to the sink at 600 dpi (1-, 8- and 24-bit
    // pixels as they are, *format = bits + 256 x alpha; 32-bit ones as
    // 24-bit RGB, *format 24): the sink's pixels, null without sink or
    // block, for other sizes and when the sink fails. The sink's sizes are
    // not taken: *width and *height are the image's own, the size the
    // pixels were asked for.
    void* HandOverBitmap(const TracePixels& pixels, int* format, int* width, int* height);
    void FreeBuffer(void* buffer);
    // The sink's font for a trace-font name; null without sink.
    Font* GetFont(const std::wstring& name) const;

    const TraceTextRecord* GetTextRecord(const CPDF_TextObject* text) const;
    // The groups, oldest first, each in ascending x.
    std::vector<const std::vector<Entry>*> GetGroups() const;

private:
    struct Group {
        std::vector<Entry> entries;
        uint64_t order = 0;  // creation order: lower is older
        bool indexed = false;
        float key = 0;  // the baseline the index holds it under
    };

    Group& FindGroup(const TraceTextRecord& record, uint32_t index);
    static void FindPosition(Group& group, const Entry& entry);
    void Place(TraceTextRecord& record, uint32_t index);
    void Reindex(Group& group);
    void ScanObject(const CPDF_PageObject& object, const float toPage[6], int depth);

    CPDF_Page* m_page;
    IPDF_TraceSink* m_sink = nullptr;
    std::unique_ptr<TraceParams> m_params;
    std::map<const CPDF_TextObject*, std::unique_ptr<TraceTextRecord>> m_records;
    std::list<Group> m_groups;  // newest first
    std::multimap<float, Group*> m_index;  // by the leftmost glyph's baseline
    uint64_t m_nextOrder = 0;
};

}  // namespace XK
