// Packages with resource parts for the resource tests: one document
// (Doc_0) with the given CommonData resource entries, parts and one page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "support/OfdFixture.h"

namespace XK::test {

inline std::string ResXml(const std::string& inner, const std::string& attributes = " BaseLoc=\"Res\"") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\"" +
           attributes + ">" + inner + "</ofd:Res>";
}

struct ResourcePackage {
    std::string bytes;
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

// commonData goes after MaxUnitID; pageContent is the Page root's inner XML.
inline ResourcePackage OpenResourcePackage(const std::string& commonData, std::vector<PartText> parts,
                                           const std::string& pageContent = "<ofd:Content/>",
                                           uint32_t maxUnitId = 100) {
    std::vector<PartText> all = {
        {"OFD.xml", OfdXml({"Doc_0/Document.xml"})},
        {"Doc_0/Document.xml",
         DocumentXml("<ofd:MaxUnitID>" + std::to_string(maxUnitId) + "</ofd:MaxUnitID>" + commonData,
                     "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>")},
        {"Doc_0/Pages/Page_0/Content.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">" +
             pageContent + "</ofd:Page>"},
    };
    for (PartText& part : parts) all.push_back(std::move(part));
    ResourcePackage package;
    package.bytes = MakePackage(all);
    package.parser = OpenPackage(package.bytes);
    if (package.parser) package.document = package.parser->GetDocument(DocRef{0, -1});
    return package;
}

// Saves the document through an update context into a new zip; "" when the
// save fails.
inline std::string SaveResourcePackage(ResourcePackage& package, uint32_t options = 0) {
    CStreamRef input = CreateMemoryStreamCopy(package.bytes.data(), package.bytes.size());
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateForUpdate(input.Get()));
    CStreamRef output = CStreamRef::Adopt(CreateNamedMemoryStream(L"out.ofd"));
    if (!context || !context->SetOutput(output.Get())) return {};
    context->SetOptions(options);
    if (!package.document->WritePart(context.get()) || !context->Finish()) return {};
    return StreamBytes(output.Get());
}

}  // namespace XK::test
