// Fixtures of the annotation and seal tests: packages whose first page has
// an annotation list, seal proxies that hand the signatures a picture (fixed
// bytes, or the picture inside the signature's seal data for real files),
// stamps added to a page in memory, and seal documents as OFD packages.
// Header-only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/IESealProxy.h"
#include "ofd/page/CPage.h"
#include "ofd/seal/SealImageData.h"
#include "RenderFixture.h"

namespace XK::test {

// A filled rectangle path object in whole millimetres (Boundary at x, y;
// path relative to it).
inline std::string FilledRect(int id, int x, int y, int w, int h, const std::string& rgb,
                              const std::string& extra = {}) {
    auto n = [](int v) { return std::to_string(v); };
    return "<ofd:PathObject ID=\"" + n(id) + "\" Boundary=\"" + n(x) + " " + n(y) + " " + n(w) + " " + n(h) +
           "\" Fill=\"true\" Stroke=\"false\" " + extra + "><ofd:FillColor Value=\"" + rgb +
           "\"/><ofd:AbbreviatedData>M 0 0 L " + n(w) + " 0 L " + n(w) + " " + n(h) + " L 0 " + n(h) +
           " C</ofd:AbbreviatedData></ofd:PathObject>";
}

// An Annot element: type, attributes (Boundary etc. of the Appearance go
// in appearanceAttributes) and the appearance's objects.
inline std::string AnnotXml(const std::string& type, const std::string& appearanceAttributes,
                            const std::string& objects, const std::string& annotAttributes = {}) {
    return "<ofd:Annot ID=\"500\" Type=\"" + type + "\" " + annotAttributes + "><ofd:Appearance " +
           appearanceAttributes + ">" + objects + "</ofd:Appearance></ofd:Annot>";
}

// A document of pages (inner XML of each page part) whose first page holds
// the annotations (Annot elements; none: no annotation index at all).
// resources: the inner XML of a DocumentRes part (none when empty).
// dirAnnots: Annot elements of the first page in an index of an annotation
// directory (none when empty).
inline RenderDoc OpenAnnotDoc(const std::vector<std::string>& pages, const std::string& annots,
                              const std::string& resources = {},
                              const std::string& pageArea = "<ofd:PhysicalBox>0 0 64 64</ofd:PhysicalBox>",
                              const std::string& dirAnnots = {}) {
    std::vector<PartText> parts = {{"OFD.xml", OfdXml({"Doc_0/Document.xml"})}, {"Doc_0/Document.xml", ""}};
    std::string common = "<ofd:PageArea>" + pageArea + "</ofd:PageArea><ofd:MaxUnitID>1000</ofd:MaxUnitID>";
    if (!resources.empty()) {
        common += "<ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>";
        parts.push_back({"Doc_0/DocumentRes.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Res ") +
                                                      kNs + " BaseLoc=\"Res\">" + resources + "</ofd:Res>"});
    }
    std::string records;
    for (size_t i = 0; i < pages.size(); ++i) {
        std::string location = "Pages/Page_" + std::to_string(i) + "/Content.xml";
        records += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"" + location + "\"/>";
        parts.push_back({"Doc_0/" + location, PagePart(pages[i])});
    }
    std::string rest;
    if (!annots.empty()) {
        rest = "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>";
        parts.push_back({"Doc_0/Annots/Annotations.xml",
                         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Annotations ") + kNs +
                             "><ofd:Page PageID=\"1\"><ofd:FileLoc>Page_0/Annotation.xml</ofd:FileLoc></ofd:Page>"
                             "</ofd:Annotations>"});
        parts.push_back({"Doc_0/Annots/Page_0/Annotation.xml",
                         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:PageAnnot ") + kNs + ">" +
                             annots + "</ofd:PageAnnot>"});
    }
    if (!dirAnnots.empty()) {
        rest += "<ofd:AnnotationsDir>AnnotsDir</ofd:AnnotationsDir>";
        parts.push_back({"Doc_0/AnnotsDir/annotations_0.xml",
                         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Annotations ") + kNs +
                             "><ofd:Page PageID=\"1\"><ofd:FileLoc>Page_0/Annotation.xml</ofd:FileLoc></ofd:Page>"
                             "</ofd:Annotations>"});
        parts.push_back({"Doc_0/AnnotsDir/Page_0/Annotation.xml",
                         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:PageAnnot ") + kNs + ">" +
                             dirAnnots + "</ofd:PageAnnot>"});
    }
    parts[1].text = DocumentXml(common, records, rest);
    RenderDoc doc;
    doc.bytes = MakePackage(parts);
    doc.parser = OpenPackage(doc.bytes);
    if (doc.parser) doc.document = doc.parser->GetDocument(DocRef{0, -1});
    return doc;
}

// Hands every signature the same picture bytes (an image file or an OFD
// package).
class FixedSealProxy : public IESealProxy {
public:
    explicit FixedSealProxy(std::string bytes) : m_bytes(std::move(bytes)) {}
    bool GetSealImage(CStreamRef& image, CSign*) override {
        if (m_bytes.empty()) return false;
        image = CreateMemoryStreamCopy(m_bytes.data(), m_bytes.size());
        return static_cast<bool>(image);
    }

private:
    std::string m_bytes;
};

inline std::vector<uint8_t> ReadStream(const CStreamRef& stream) {
    std::vector<uint8_t> bytes;
    if (!stream || stream->GetSize() == 0) return bytes;
    bytes.resize(static_cast<size_t>(stream->GetSize()));
    if (!ReadExact(stream.Get(), bytes.data(), 0, bytes.size())) bytes.clear();
    return bytes;
}

// The picture inside a signature's seal file or signed value, as the
// application's seal service finds it.
class StoredSealProxy : public IESealProxy {
public:
    bool GetSealImage(CStreamRef& image, CSign* sign) override {
        if (!sign) return false;
        std::vector<uint8_t> seal = ReadStream(sign->GetSealFile());
        std::vector<uint8_t> value;
        sign->GetSignedValue(value);
        image = GetSealImageStream(seal, value);
        return static_cast<bool>(image);
    }
};

// A new signature with one stamp on the page, its picture from the proxy.
inline CStamp* AddStamp(CDocument* document, CPage* page, const OfdBox& boundary, const OfdBox& clip,
                        IESealProxy& proxy) {
    if (!document || !page) return nullptr;
    CSigns* signs = document->GetSignatures() ? document->GetSignatures() : document->CreateSignatures();
    CSign* sign = signs ? signs->AddSign(-1) : nullptr;
    CStamp* stamp = sign ? sign->AddStampAnnot(page->GetID(), -1) : nullptr;
    if (!stamp) return nullptr;
    stamp->SetBoundary(boundary);
    stamp->SetClip(clip);
    sign->LoadStampImages(&proxy);
    return stamp;
}

// An OFD package of one page (size in millimetres) with the objects.
inline std::string SealPackage(int width, int height, const std::string& objects) {
    DocSpec spec;
    spec.pageArea = "<ofd:PhysicalBox>0 0 " + std::to_string(width) + " " + std::to_string(height) +
                    "</ofd:PhysicalBox>";
    spec.pages = {Content(Layer(objects))};
    return OpenDoc(spec).bytes;
}

// A w x h PNG of one colour.
inline std::string SolidPng(int w, int h, uint32_t argb) {
    return EncodePng(w, h, 4, [argb](int, int) { return argb; });
}

}  // namespace XK::test
