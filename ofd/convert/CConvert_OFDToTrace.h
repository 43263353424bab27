// Conversion type 5: an OFD package to an OFD package whose text in the
// eligible Chinese fonts is redrawn with the trace fonts that the trace
// engine (ConvertOptions::TraceFonts) chooses glyph by glyph.
//
// Each page of the range runs the landed trace pass (CPage::SetTraceSink,
// RunTrace over CRipPubFun); a page the sink refuses prints "ofd suyuan
// failed\n" on standard output and in the library's log and keeps its
// text. A text object of a layer (not inside composites or page blocks)
// with a traced TextCode that names one of the four trace fonts ("sysfST",
// "sysfKT", "sysfFS", "sysfFZFS") is pointed at a new font resource of
// that trace font (one per trace font and original font resource, its
// program the subset of the sink's font for the characters it shows); its
// traced TextCodes take the sink's replacement characters where the sink
// gave one, and lose their CGTransforms (glyphs of the old font). Other
// text keeps its font and characters, even in the same font, and pages
// without traced text are written unchanged.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ofd/convert/CConverter.h"

namespace XK {

class CDocument;
class CParser;
class CPage;
class CTextObject;
class Font;
class IPDF_TraceSink;
class IXK_EmbedFont;

class CConvert_OFDToTrace final : public CConverter {
public:
    CConvert_OFDToTrace(CStreamRef input, CStreamRef output, const ConvertOptions& options);
    ~CConvert_OFDToTrace() override;

    // The package's first document; false without streams or document.
    bool Open() override;
    // False, before any page, without a usable TraceFonts (no sink, texts
    // too long for the sink's parameter block).
    bool Convert() override;
    // The package written whole to the output.
    bool Finish() override;

    // The slot table's factory.
    static std::unique_ptr<CConverter> ForStreams(CStreamRef input, CStreamRef output, const ConvertOptions& options);

    // The slot of a trace-font name (0 "sysfST", 1 "sysfKT", 2 "sysfFS",
    // 3 "sysfFZFS", exact); -1 for any other.
    static int TraceFontSlot(const std::wstring& name);

private:
    struct FontSlot {
        std::wstring name;
        uint32_t sourceFontID = 0;
        uint32_t newFontID = 0;  // the new font resource
        Font* font = nullptr;    // the sink's
        std::unique_ptr<IXK_EmbedFont> subset;
    };

    FontSlot* GetFontSlot(const std::wstring& name, uint32_t fontID);
    bool ConvertPage(CPage* page);
    bool TraceTextObject(CPage* page, CTextObject* text);
    bool FinishSlots();

    std::unique_ptr<CParser> m_parser;
    CDocument* m_document = nullptr;
    IPDF_TraceSink* m_sink = nullptr;
    std::map<std::wstring, std::unique_ptr<FontSlot>> m_slots;
};

}  // namespace XK
