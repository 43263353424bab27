// What the page renderers and the trace conversion need about a page beyond
// the page model: resource lookup by ID (the page's own resources first, then
// its document's) and, per page, the trace pass that hands the text drawn in
// the standard Chinese fonts to a trace sink.
//
// The trace pass collects every character of the page drawn in one of the
// trace fonts (SimSun, 宋体, KaiTi, 楷体, FangSong, 仿宋, FZFangSong-Z02,
// 方正仿宋, ASCII case ignored) with its page position, groups the
// characters into lines in reading order (a baseline within 0.9 x the text
// size of a line's first character joins that line; within a line the
// characters stay in ascending x), asks the sink for replacement codes and
// a font name character by character, and keeps the answers for the text
// drawing and the converter (FindTraceText).
//
// The static lookups may be called from any thread that may use the page's
// document. A CRipPubFun object belongs to its page (made by
// CPage::SetTraceSink, found with CPage::GetRipPubFun; the page clears its
// caches when it releases its content) and is used on
// the thread that converts or draws that page; it takes no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ofd/page/IPageTrace.h"
#include "ofd/pdfext/IPDF_TraceSink.h"

namespace XK {

class CGraphicObject;
class CPage;
class CResourceObject;
class CTextCode;
class CTextObject;

// The pixels of a page image handed to TraceImage. Rows are pitch bytes
// apart; 32-bit pixels are B, G, R, A in memory, 24-bit ones B, G, R.
struct TraceBitmap {
    const uint8_t* buffer = nullptr;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int pitch = 0;
    bool alpha = false;
};

// One text code collected by the trace pass.
struct TraceRun {
    std::wstring text;
    uint32_t length = 0;         // characters of text
    std::wstring fontName;       // the resource's FontName, else the face name
    float size = 0;              // the text size in page millimetres
    std::vector<wchar_t> codes;  // length + 1, replacement codes by character
    std::vector<float> x;        // page position of each character
    std::vector<float> y;
    bool vertical = false;         // a character advances downwards
    std::wstring replacementName;  // the sink's latest font name
    const CTextCode* textCode = nullptr;
};

class CRipPubFun : public IPageTrace {
public:
    // One entry of a line: a character of a run.
    struct LineEntry {
        TraceRun* run;
        uint32_t index;
        uint32_t length;  // always 1
    };
    using Line = std::vector<LineEntry>;

    // The fixed sizes of the parameter block's strings, terminator included.
    static constexpr size_t kParameterBytes = 128;
    static constexpr size_t kThirdBytes = 64;
    // The units of a replacement font name the sink may write.
    static constexpr size_t kNameUnits = 32;

    explicit CRipPubFun(CPage* page);
    ~CRipPubFun() override;
    CRipPubFun(const CRipPubFun&) = delete;
    CRipPubFun& operator=(const CRipPubFun&) = delete;

    // ---- resource lookup ---------------------------------------------------------
    // The resource with this ID: the page's own resource list (PageRes)
    // first, then the resources of the page's document (found through the
    // registry by the page's document key). Null for a null page, when
    // neither list has it, and when the document has no resource list (that
    // case is logged). The pointer is borrowed: it stays valid while the
    // resource list holds the entry.
    static CResourceObject* GetResourceByID(CPage* page, uint32_t id);
    // The same lookup by the ID as written ("F1" is a valid font ID text).
    static CResourceObject* GetResourceByIDText(CPage* page, const std::string& idText);

    // ---- the page's helper ---------------------------------------------------------
    // The FontName of the text object's font resource (cached by the Font
    // attribute); empty without sink, for a null object and when the Font
    // names no font resource (nothing is cached then).
    std::wstring GetFontNameByID(const CTextObject* textObject);
    // The text object's font is a trace font; false without sink.
    bool IsTraceFontText(const CTextObject* textObject);

    // Stores the sink (not owned) and the parameter block: bytes = second
    // (when both it and first are given) followed by first, third, mode.
    // Strings longer than the block holds are cut so that each array keeps
    // its terminating NUL; null strings count as empty. True.
    bool SetTraceSink(IPDF_TraceSink* sink, const uint8_t* first, size_t firstLength, const uint8_t* second,
                      size_t secondLength, const uint8_t* third, size_t thirdLength, int mode);
    IPDF_TraceSink* GetTraceSink() const { return m_sink; }

    // The sink's Start / End with the parameter block: -1000 without the
    // block, -1 without sink.
    int BeginImageTrace();
    int EndImageTrace();
    // Hands a page image to the sink at 600 dpi: 1-, 8- and 24-bit pixels
    // as they are (outFormat = alpha * 256 + bits per pixel), 32-bit ones
    // converted to 24-bit (outFormat 24). The sink's data, or null without
    // sink or block, for another pixel size and when the sink fails.
    void* TraceImage(const TraceBitmap& bitmap, int* outFormat, int a, int b);
    void FreeTraceImage(void* data);
    // The sink's font for a replacement name; null without sink.
    void* GetTraceFont(const std::wstring& name);

    // The run of a text code collected by the last pass; null when none.
    const TraceRun* FindTraceText(const CTextCode* textCode) const;
    // The page is one image (and nothing else) to hand to the sink when it
    // is printed: false without sink, without content, when the layers hold
    // more than one object or one that is no image; true for a content with
    // at least one layer otherwise (empty layers included).
    bool IsImageTraceActive();

    // The trace pass. True for a page that is one image (without calling the
    // sink) and for a pass in which the sink replaced something; false, with
    // the caches cleared and the sink dropped, when the sink refuses the
    // start, the page has no layers, or nothing was replaced. False without
    // page, sink or parameter block.
    bool RunTrace();

    // IPageTrace: every run, line and cached font name goes.
    void ClearCaches() override;

    // The lines of the last pass, in reading order.
    const std::list<Line>& GetLines() const { return m_lines; }

private:
    struct Parameters {
        uint8_t bytes[kParameterBytes];
        int32_t length;
        int32_t prefixed;
        int32_t prefixLength;
        uint8_t third[kThirdBytes];
        int32_t mode;
        int32_t reserved;
    };

    std::unique_ptr<TraceRun> BuildRun(const CTextObject* textObject, const CTextCode* textCode);
    bool AddTextCode(const CTextObject* textObject, const CTextCode* textCode);
    Line& FindOrAddLine(const TraceRun& run, uint32_t index);
    static void InsertIntoLine(Line& line, const LineEntry& entry);
    void CollectObject(const CGraphicObject* object);

    std::map<const CTextCode*, std::unique_ptr<TraceRun>> m_runs;
    std::list<Line> m_lines;
    IPDF_TraceSink* m_sink = nullptr;
    CPage* m_page;
    std::unique_ptr<Parameters> m_parameters;
    std::map<std::string, std::wstring> m_fontNames;  // by Font attribute text
};

}  // namespace XK
