// Packages for the font tests: one document (Doc_0) with the given public
// resources (Doc_0/PublicRes.xml, BaseLoc "Res"), files under Doc_0/Res/
// and one page with the given content. Header-only.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "support/OfdFixture.h"

namespace XK::test {

struct FontPackage {
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
    CPage* page = nullptr;
};

// resources: the inner XML of the Res element; files: (name under Res/,
// bytes); pageContent: the inner XML of the Page element.
inline FontPackage OpenFontPackage(const std::string& resources,
                                   const std::vector<std::pair<std::string, std::string>>& files = {},
                                   const std::string& pageContent = "<ofd:Content/>",
                                   const std::vector<PartText>& moreParts = {},
                                   const std::string& documentRest = {}) {
    std::vector<PartText> parts = {
        {"OFD.xml", OfdXml({"Doc_0/Document.xml"})},
        {"Doc_0/Document.xml",
         DocumentXml("<ofd:MaxUnitID>1000</ofd:MaxUnitID><ofd:PublicRes>PublicRes.xml</ofd:PublicRes>",
                     "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>", documentRest)},
        {"Doc_0/PublicRes.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" "
         "BaseLoc=\"Res\">" +
             resources + "</ofd:Res>"},
        {"Doc_0/Pages/Page_0/Content.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">" +
             pageContent + "</ofd:Page>"},
    };
    for (const auto& [name, bytes] : files) parts.push_back({"Doc_0/Res/" + name, bytes});
    for (const PartText& part : moreParts) parts.push_back(part);
    FontPackage package;
    package.parser = OpenPackage(MakePackage(parts));
    if (package.parser) package.document = package.parser->GetDocument(DocRef{0, -1});
    if (package.document) package.page = package.document->GetPage(0);
    return package;
}

// A Font element with a FontFile (none when file is empty).
inline std::string FontXml(const std::string& id, const std::string& name, const std::string& file,
                           const std::string& attributes = {}) {
    return "<ofd:Font ID=\"" + id + "\" FontName=\"" + name + "\"" + attributes + ">" +
           (file.empty() ? "" : "<ofd:FontFile>" + file + "</ofd:FontFile>") + "</ofd:Font>";
}

}  // namespace XK::test
