// The generated text pages of the page-view and text-selection benchmarks:
// a package of identical A4 pages, each holding one text object per given
// line of the tiny test font (Size 3.5, characters deltaX apart from
// x = 5 mm, baselines from firstY down by step), in memory.
#pragma once

#include <string>
#include <vector>

#include "tests/ofd/render/PageTextFixture.h"

inline std::string TextPagePackage(int pages, const std::vector<std::string>& lines, double firstY, double step,
                                   const std::string& deltaX) {
    std::string objects;
    for (size_t i = 0; i < lines.size(); ++i)
        objects += XK::test::TextObj(10 + static_cast<int>(i),
                                     XK::test::Code(lines[i], "5", std::to_string(firstY + static_cast<double>(i) * step), deltaX),
                                     " Size=\"3.5\"");
    std::string list;
    std::vector<XK::test::PartText> parts;
    for (int i = 0; i < pages; ++i) {
        const std::string n = std::to_string(i);
        list += "<ofd:Page ID=\"" + std::to_string(100000 + i) + "\" BaseLoc=\"Pages/Page_" + n + "/Content.xml\"/>";
        XK::test::TextPageSpec page;
        page.content = XK::test::BodyLayer(objects);
        parts.push_back({"Doc_0/Pages/Page_" + n + "/Content.xml", XK::test::PagePartXml(page)});
    }
    parts.insert(parts.begin(),
                 {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
                  {"Doc_0/Document.xml",
                   XK::test::DocumentXml("<ofd:MaxUnitID>1000</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 "
                                         "297</ofd:PhysicalBox></ofd:PageArea><ofd:PublicRes>PublicRes.xml"
                                         "</ofd:PublicRes>",
                                         list)},
                  {"Doc_0/PublicRes.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" "
                   "BaseLoc=\"Res\"><ofd:Fonts><ofd:Font ID=\"2\" FontName=\"Tiny Test\"><ofd:FontFile>plain.ttf"
                   "</ofd:FontFile></ofd:Font></ofd:Fonts></ofd:Res>"},
                  {"Doc_0/Res/plain.ttf", XK::test::MakeTinyFont(XK::test::PlainFontRecipe())}});
    return XK::test::MakePackage(parts);
}
