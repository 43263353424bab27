// Fixtures of the page-text tests: one-document packages whose pages,
// template pages and resources are given as XML text, with tiny embedded
// fonts of known metrics (1000 units per em, ascent 800, descent -200,
// every glyph 500 wide). At Size 10 a character is 5 mm wide and its cell
// reaches from 8 mm above the baseline to 2 mm below it. Header-only.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CPage.h"
#include "ofd/render/CDataManager.h"
#include "support/OfdFixture.h"
#include "tests/ofd/font/TinyFont.h"

namespace XK::test {

// The font resource IDs of TextDoc: 2 the plain test font, 3 a Wingdings
// with the symbol code page, 4 a Wingdings without it.
inline constexpr const char* kPlainFont = "2";
inline constexpr const char* kSymbolFont = "3";
inline constexpr const char* kWingdingsNoSymbol = "4";

// The plain font maps A-H to glyphs 1-8; glyphs 9-11 have no code.
inline TinyFontRecipe PlainFontRecipe() {
    TinyFontRecipe recipe;
    recipe.glyphCount = 12;
    recipe.unicode.clear();
    for (uint16_t i = 0; i < 8; ++i) recipe.unicode[static_cast<uint16_t>('A' + i)] = static_cast<uint16_t>(1 + i);
    return recipe;
}

inline TinyFontRecipe WingdingsRecipe(bool symbolCodePage) {
    TinyFontRecipe recipe;
    recipe.family = "Wingdings";
    recipe.unicode = {{0x41, 1}};
    recipe.os2 = true;
    recipe.codePageRange1 = symbolCodePage ? 0x80000000u : 0x1u;
    return recipe;
}

struct TextPageSpec {
    std::string area = "<ofd:Area><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:Area>";
    std::string templates;  // <ofd:Template .../> elements
    std::string content;    // inner XML of <ofd:Content>
};

struct TextTemplateSpec {
    uint32_t id = 0;
    std::string zOrder = "Background";  // of the TemplatePage entry
    TextPageSpec page;
};

struct TextDocSpec {
    std::vector<TextPageSpec> pages;
    std::vector<TextTemplateSpec> templates;
    std::string moreResources;  // further children of Res (after Fonts)
};

struct TextDoc {
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
    CPage* Page(int index) const { return document ? document->GetPage(index) : nullptr; }
};

inline std::string PagePartXml(const TextPageSpec& page) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">" +
           page.area + page.templates + "<ofd:Content>" + page.content + "</ofd:Content></ofd:Page>";
}

inline TextDoc OpenTextDoc(const TextDocSpec& spec) {
    std::string pageList, templateList;
    std::vector<PartText> parts;
    for (size_t i = 0; i < spec.pages.size(); ++i) {
        const std::string n = std::to_string(i);
        pageList += "<ofd:Page ID=\"" + std::to_string(100 + i) + "\" BaseLoc=\"Pages/Page_" + n + "/Content.xml\"/>";
        parts.push_back({"Doc_0/Pages/Page_" + n + "/Content.xml", PagePartXml(spec.pages[i])});
    }
    for (size_t i = 0; i < spec.templates.size(); ++i) {
        const TextTemplateSpec& t = spec.templates[i];
        const std::string n = std::to_string(i);
        templateList += "<ofd:TemplatePage ID=\"" + std::to_string(t.id) + "\" ZOrder=\"" + t.zOrder +
                        "\" BaseLoc=\"Tpls/Tpl_" + n + "/Content.xml\"/>";
        parts.push_back({"Doc_0/Tpls/Tpl_" + n + "/Content.xml", PagePartXml(t.page)});
    }
    const std::string fonts =
        "<ofd:Fonts><ofd:Font ID=\"2\" FontName=\"Tiny Test\"><ofd:FontFile>plain.ttf</ofd:FontFile></ofd:Font>"
        "<ofd:Font ID=\"3\" FontName=\"Wingdings\"><ofd:FontFile>symbol.ttf</ofd:FontFile></ofd:Font>"
        "<ofd:Font ID=\"4\" FontName=\"Wingdings\"><ofd:FontFile>nosymbol.ttf</ofd:FontFile></ofd:Font>"
        "</ofd:Fonts>";
    parts.insert(parts.begin(),
                 {{"OFD.xml", OfdXml({"Doc_0/Document.xml"})},
                  {"Doc_0/Document.xml",
                   DocumentXml("<ofd:MaxUnitID>1000</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
                               "</ofd:PhysicalBox></ofd:PageArea><ofd:PublicRes>PublicRes.xml</ofd:PublicRes>" +
                                   templateList,
                               pageList)},
                  {"Doc_0/PublicRes.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" "
                   "BaseLoc=\"Res\">" +
                       fonts + spec.moreResources + "</ofd:Res>"},
                  {"Doc_0/Res/plain.ttf", MakeTinyFont(PlainFontRecipe())},
                  {"Doc_0/Res/symbol.ttf", MakeTinyFont(WingdingsRecipe(true))},
                  {"Doc_0/Res/nosymbol.ttf", MakeTinyFont(WingdingsRecipe(false))}});
    TextDoc doc;
    doc.parser = OpenPackage(MakePackage(parts));
    if (doc.parser) doc.document = doc.parser->GetDocument(DocRef{0, -1});
    return doc;
}

// A text object in the plain font at Size 10 unless attributes say
// otherwise; inner holds its CGTransform and TextCode elements.
inline std::string TextObj(int id, const std::string& inner, const std::string& attributes = {},
                           const std::string& boundary = "0 0 210 297", const std::string& font = kPlainFont) {
    std::string size = attributes.find("Size=") == std::string::npos ? " Size=\"10\"" : "";
    return "<ofd:TextObject ID=\"" + std::to_string(id) + "\" Boundary=\"" + boundary + "\" Font=\"" + font + "\"" +
           size + attributes + ">" + inner + "</ofd:TextObject>";
}

// A TextCode at (x, y), characters deltaX apart.
inline std::string Code(const std::string& text, const std::string& x, const std::string& y,
                        const std::string& deltaX = "6") {
    std::string attributes;
    if (!x.empty()) attributes += " X=\"" + x + "\"";
    if (!y.empty()) attributes += " Y=\"" + y + "\"";
    if (!deltaX.empty()) attributes += " DeltaX=\"" + deltaX + "\"";
    return "<ofd:TextCode" + attributes + ">" + text + "</ofd:TextCode>";
}

inline std::string BodyLayer(const std::string& objects, int id = 900, const std::string& type = "Body") {
    return "<ofd:Layer ID=\"" + std::to_string(id) + "\" Type=\"" + type + "\">" + objects + "</ofd:Layer>";
}

// A one-page document with this content; the data of its page.
struct OnePageText {
    TextDoc doc;
    std::shared_ptr<CDataManager> data;
};

inline OnePageText ExtractContent(const std::string& content) {
    TextDocSpec spec;
    spec.pages.push_back(TextPageSpec{});
    spec.pages[0].content = content;
    OnePageText result;
    result.doc = OpenTextDoc(spec);
    if (CPage* page = result.doc.Page(0)) result.data = CreateDataManager(page);
    return result;
}

// The codes of the characters in the order they were added.
inline std::u32string AddedCodes(const CDataManager& data) {
    std::u32string codes;
    for (const CTextLine& line : data.GetTextLines())
        for (const CTextChar& c : line.chars) codes.push_back(static_cast<char32_t>(c.code));
    return codes;
}

// Lines of one or more characters as page text: line i holds text[i],
// baseline 20 + 20 i, characters 6 mm apart from x = 10.
inline std::string LinesContent(const std::vector<std::string>& lines) {
    std::string objects;
    for (size_t i = 0; i < lines.size(); ++i)
        objects += TextObj(static_cast<int>(10 + i), Code(lines[i], "10", std::to_string(20 + 20 * i)));
    return BodyLayer(objects);
}

}  // namespace XK::test
