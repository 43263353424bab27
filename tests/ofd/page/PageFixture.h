// Packages of pages for the page tests: one document (Doc_0) with a
// CommonData (PageArea and MaxUnitID), pages given by their part texts and
// further parts, opened through the parser; and saves of such a package
// through an update context.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/page/CPage.h"
#include "support/OfdFixture.h"

namespace XK::test {

inline constexpr const char* kOfdNs = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// A page part: "<ofd:Page xmlns:ofd=...>" + inner + "</ofd:Page>".
inline std::string PagePart(const std::string& inner) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page ") + kOfdNs + ">" + inner +
           "</ofd:Page>";
}

struct PagePackage {
    std::string bytes;
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
    CPage* Page(int index) const { return document ? document->GetPage(index) : nullptr; }
};

// Pages i at "Doc_0/Pages/Page_i/Content.xml" with IDs 1, 2, ...; pageArea
// is the inner XML of CommonData's PageArea.
inline PagePackage OpenPages(const std::vector<std::string>& pageParts, std::vector<PartText> extra = {},
                             const std::string& pageArea = "<ofd:PhysicalBox>0 0 100 100</ofd:PhysicalBox>",
                             uint32_t maxUnitId = 100, const std::string& commonDataRest = {}) {
    std::string records;
    std::vector<PartText> parts = {{"OFD.xml", OfdXml({"Doc_0/Document.xml"})}, {"Doc_0/Document.xml", ""}};
    for (size_t i = 0; i < pageParts.size(); ++i) {
        const std::string location = "Pages/Page_" + std::to_string(i) + "/Content.xml";
        records += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"" + location + "\"/>";
        parts.push_back({"Doc_0/" + location, pageParts[i]});
    }
    parts[1].text = DocumentXml("<ofd:PageArea>" + pageArea + "</ofd:PageArea><ofd:MaxUnitID>" +
                                    std::to_string(maxUnitId) + "</ofd:MaxUnitID>" + commonDataRest,
                                records);
    for (PartText& part : extra) parts.push_back(std::move(part));
    PagePackage package;
    package.bytes = MakePackage(parts);
    package.parser = OpenPackage(package.bytes);
    if (package.parser) package.document = package.parser->GetDocument(DocRef{0, -1});
    return package;
}

// How SavePages sets up its update context.
struct SaveSetup {
    bool keepUnchanged = false;  // keep unchanged parts; drop every entry nobody kept
    CSign* signature = nullptr;  // a signature that records the parts written
};

// The saved package; "" when the save fails.
inline std::string SavePages(PagePackage& package, const SaveSetup& setup = {}) {
    CStreamRef input = CreateMemoryStreamCopy(package.bytes.data(), package.bytes.size());
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateForUpdate(input.Get()));
    CStreamRef output = CStreamRef::Adopt(CreateNamedMemoryStream(L"out.ofd"));
    if (!context || !context->SetOutput(output.Get())) return {};
    if (setup.keepUnchanged) {
        context->SetKeepUnchanged(true);
        context->SetKeepMarkedOnly(true);
        context->KeepPart(L"OFD.xml", true);
    }
    context->SetSignature(setup.signature);
    if (!package.document->WritePart(context.get()) || !context->Finish()) return {};
    return StreamBytes(output.Get());
}

// The XML text of a document; "" for null.
inline std::string XmlText(XmlDocHandle* document) {
    XmlDocumentPtr owned(document);
    std::string text;
    if (owned) XmlSaveToString(owned.get(), text);
    return text;
}

}  // namespace XK::test
