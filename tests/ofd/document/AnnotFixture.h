// Packages with annotation parts for the annotation tests: one document with
// pages Page_0..Page_{n-1}, an index at "Annots/Annotations.xml" and page
// annotation files given as (page ID, location, PageAnnot text) entries.
// Header-only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CReadCreator.h"
#include "ofd/package/ICreator.h"
#include "support/OfdFixture.h"

namespace XK::test {

inline const char kOfdNs[] = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

struct AnnotEntry {
    uint32_t pageId;
    std::string location;  // FileLoc, relative to Doc_0/Annots
    std::string annots;    // the children of PageAnnot
    // Pasted straight after the namespace declaration with no separator, so a value that is not
    // empty must begin with a space.
    std::string rootAttributes = {};
};

// Both arguments go into the text as they are, without escaping, so callers pass ready XML.
inline std::string PageAnnotXml(const std::string& annots, const std::string& rootAttributes = {}) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:PageAnnot ") + kOfdNs +
           rootAttributes + ">" + annots + "</ofd:PageAnnot>";
}

// Page i has ID pageIds[i] and BaseLoc Pages/Page_i/Content.xml.
inline std::string AnnotPackage(const std::vector<uint32_t>& pageIds,
                                const std::vector<AnnotEntry>& entries) {
    std::string pages;
    for (size_t i = 0; i < pageIds.size(); ++i)
        pages += "<ofd:Page ID=\"" + std::to_string(pageIds[i]) + "\" BaseLoc=\"Pages/Page_" +
                 std::to_string(i) + "/Content.xml\"/>";
    // The Annotations element is written only when there are entries, in step with the index part
    // added below. With no entries the package has neither.
    std::vector<PartText> parts = {
        {"OFD.xml", OfdXml({"Doc_0/Document.xml"})},
        {"Doc_0/Document.xml",
         DocumentXml("<ofd:MaxUnitID>100</ofd:MaxUnitID>", pages,
                     entries.empty() ? "" : "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>")}};
    // Part names use the position i, not the page ID, and must match the BaseLoc built above: IDs
    // {5, 9} give Page_0 and Page_1.
    for (size_t i = 0; i < pageIds.size(); ++i)
        parts.push_back({"Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml", PageXml()});
    if (!entries.empty()) {
        std::string index = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Annotations ") +
                            kOfdNs + ">";
        // One pass writes the index line and adds the part it points at, so the two cannot differ.
        // Each entry needs its own location, or two parts would share one name.
        for (const AnnotEntry& entry : entries) {
            index += "<ofd:Page PageID=\"" + std::to_string(entry.pageId) + "\"><ofd:FileLoc>" +
                     entry.location + "</ofd:FileLoc></ofd:Page>";
            parts.push_back({"Doc_0/Annots/" + entry.location,
                             PageAnnotXml(entry.annots, entry.rootAttributes)});
        }
        parts.push_back({"Doc_0/Annots/Annotations.xml", index + "</ofd:Annotations>"});
    }
    return MakePackage(parts);
}

// The document belongs to the parser, so it can be used only while this struct keeps the parser
// alive.
struct OpenedPackage {
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

inline OpenedPackage OpenFirstDocument(const std::string& bytes) {
    OpenedPackage opened;
    opened.parser = OpenPackage(bytes);
    // The document stays null when the package does not open, so a caller needs to test only that
    // pointer.
    if (opened.parser) opened.document = opened.parser->GetDocument(DocRef{0, -1});
    return opened;
}

// The package saved whole through the read creator; empty on failure.
inline std::string SaveThroughCreator(CParser* parser) {
    // Declared before the creator, so the stream is destroyed after the creator that writes to it.
    CStreamRef output = CreateNamedMemoryStreamShared(L"saved.ofd");
    std::unique_ptr<CReadCreator> creator(CreateReadCreator(parser));
    // Start, Continue and Close must each succeed in this order; the bytes are taken only after
    // Close.
    if (!creator || creator->Start(output.Get(), SaveOptions{}) != kCreatorStarted) return {};
    if (creator->Continue() != kCreatorDone) return {};
    if (creator->Close() != kCreatorDone) return {};
    return StreamBytes(output.Get());
}

}  // namespace XK::test
