// What the OFD to PDF tests share: small OFD packages built from page
// content text, the conversion into memory, and the PDF read back through
// the PDF handles (page dictionaries, content text, resources).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ofd/convert/ConvertEntry.h"
#include "ofd/convert/ConvertOptions.h"
#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/PdfNumberText.h"
#include "ofd/document/CAction.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CDest.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/COutline.h"
#include "ofd/document/COutlinesDir.h"
#include "ofd/document/CSplitPartDir.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/render/RenderPage.h"
#include "ofd/render/RipOptions.h"
#include "support/Fidelity.h"
#include "support/OfdFixture.h"

namespace XK::test {

inline const char* const kOfdNs = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

struct OfdPageSpec {
    std::string layers;     // the Content's children (Layer elements)
    std::string area;       // the page's Area children; empty: none
    std::string templates;  // Template elements
};

struct OfdTemplateSpec {
    uint32_t id = 0;
    std::string zOrder;  // "Background", "Body", "Foreground"
    std::string layers;
};

struct OfdFile {
    std::string name;  // under Doc_0/Res/
    std::string bytes;
};

struct OfdPackageSpec {
    std::vector<OfdPageSpec> pages;
    std::vector<OfdTemplateSpec> templates;
    std::string publicRes;  // children of the public Res part
    std::vector<OfdFile> files;
    std::string pageArea = "<ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>";
    std::vector<PartText> extraParts;  // further package parts
    std::string documentRest;          // further Document.xml children
    std::string docInfo;               // DocInfo children after the DocID in OFD.xml
    std::vector<std::string> dropParts;  // parts left out of the package
};

inline std::string BuildOfd(const OfdPackageSpec& spec) {
    std::vector<PartText> parts;
    std::string pages;
    auto pageXml = [](const std::string& area, const std::string& templates, const std::string& layers) {
        return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page ") + kOfdNs + ">" +
               (area.empty() ? "" : "<ofd:Area>" + area + "</ofd:Area>") + templates + "<ofd:Content>" + layers +
               "</ofd:Content></ofd:Page>";
    };
    for (size_t i = 0; i < spec.pages.size(); ++i) {
        const std::string loc = "Pages/Page_" + std::to_string(i) + "/Content.xml";
        pages += "<ofd:Page ID=\"" + std::to_string(1000 + i) + "\" BaseLoc=\"" + loc + "\"/>";
        parts.push_back(
            {"Doc_0/" + loc, pageXml(spec.pages[i].area, spec.pages[i].templates, spec.pages[i].layers)});
    }
    std::string templates;
    for (const OfdTemplateSpec& t : spec.templates) {
        const std::string loc = "Tpls/Tpl_" + std::to_string(t.id) + "/Content.xml";
        templates += "<ofd:TemplatePage ID=\"" + std::to_string(t.id) + "\" BaseLoc=\"" + loc + "\"" +
                     (t.zOrder.empty() ? "" : " ZOrder=\"" + t.zOrder + "\"") + "/>";
        parts.push_back({"Doc_0/" + loc, pageXml("", "", t.layers)});
    }
    std::string common = "<ofd:MaxUnitID>5000</ofd:MaxUnitID><ofd:PageArea>" + spec.pageArea + "</ofd:PageArea>";
    if (!spec.publicRes.empty()) {
        common += "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>";
        parts.push_back({"Doc_0/PublicRes.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Res ") +
                                                    kOfdNs + " BaseLoc=\"Res\">" + spec.publicRes + "</ofd:Res>"});
    }
    common += templates;
    for (const OfdFile& file : spec.files) parts.push_back({"Doc_0/Res/" + file.name, file.bytes});
    for (const PartText& part : spec.extraParts) parts.push_back(part);
    std::string ofdXml = OfdXml({"Doc_0/Document.xml"});
    if (!spec.docInfo.empty()) {
        const std::string after = "</ofd:DocID>";
        ofdXml.insert(ofdXml.find(after) + after.size(), spec.docInfo);
    }
    for (const std::string& name : spec.dropParts)
        parts.erase(std::remove_if(parts.begin(), parts.end(), [&](const PartText& part) { return part.name == name; }),
                    parts.end());
    parts.insert(parts.begin(), {{"OFD.xml", ofdXml},
                                 {"Doc_0/Document.xml", DocumentXml(common, pages, spec.documentRest)}});
    return MakePackage(parts);
}

// One page of layers on A4.
inline std::string OnePage(const std::string& layers, const std::string& publicRes = {},
                           std::vector<OfdFile> files = {}) {
    OfdPackageSpec spec;
    spec.pages.push_back({layers, {}, {}});
    spec.publicRes = publicRes;
    spec.files = std::move(files);
    return BuildOfd(spec);
}

inline std::string Layer(const std::string& objects, const std::string& type = {}) {
    return "<ofd:Layer ID=\"9\"" + (type.empty() ? std::string() : " Type=\"" + type + "\"") + ">" + objects +
           "</ofd:Layer>";
}

// A filled rectangle path of the colour, at the Boundary.
inline std::string FilledBox(const std::string& boundary, const std::string& rgb, const std::string& extra = {}) {
    return "<ofd:PathObject ID=\"20\" Boundary=\"" + boundary + "\" Fill=\"true\" Stroke=\"false\"" + extra +
           "><ofd:FillColor Value=\"" + rgb +
           "\"/><ofd:AbbreviatedData>M 0 0 L 10 0 L 10 10 L 0 10 C</ofd:AbbreviatedData></ofd:PathObject>";
}

struct ConvertedPdf {
    bool converted = false;
    std::string bytes;
    std::unique_ptr<CPDF_Document> document;

    int PageCount() const { return document ? document->GetPageCount() : 0; }
    CPDF_Dictionary Page(int index) const { return document->GetPageDictionary(index); }
    // The page's content streams, decoded and joined.
    std::string Content(int index) const {
        std::string all;
        CPDF_Array contents = Page(index).GetArrayFor("Contents");
        for (size_t i = 0; contents && i < contents.GetCount(); ++i) {
            std::string data;
            if (CPDF_Stream stream = contents.GetDirectObjectAt(i).AsStream(); stream && stream.GetData(data))
                all += data;
        }
        if (!contents)
            if (CPDF_Stream stream = Page(index).GetStreamFor("Contents")) stream.GetData(all);
        return all;
    }
    CPDF_Dictionary Resource(int page, const std::string& category, const std::string& name) const {
        return Page(page).GetDictFor("Resources").GetDictFor(category).GetDictFor(name);
    }
    CPDF_Object ResourceObject(int page, const std::string& category, const std::string& name) const {
        return Page(page).GetDictFor("Resources").GetDictFor(category).GetObjectFor(name);
    }
};

// The options are the caller's own (a Progress that sets Cancel reaches
// them).
inline ConvertedPdf ConvertOfdWith(const std::string& ofd, ConvertOptions& options,
                                   int32_t type = kConvertOfdToPdf) {
    options.Type = type;
    ConvertedPdf result;
    CStreamRef input = CreateMemoryStreamCopy(ofd.data(), ofd.size());
    CStreamRef output = CreateNamedMemoryStreamShared(L"out.pdf");
    result.converted = ConvertStreams(input.Get(), output.Get(), &options, false);
    ReadWholeStream(output.Get(), result.bytes);
    if (result.converted) {
        CStreamRef back = CreateMemoryStreamCopy(result.bytes.data(), result.bytes.size());
        result.document = CPDF_Document::OpenForRewrite(back.Get());
    }
    return result;
}

// Our drawing of the page on white at the size of MuPDF's drawing of the
// PDF at dpi (its PhysicalBox at 2.835 points a millimetre), as RGB. The
// scale is MuPDF's own, not fitted to the rounded pixel size, so that the
// two drawings keep one pixel phase down the page.
inline RgbImage DrawOfdPage(CPage* page, int width, int height, const RipOptions* options = nullptr, int dpi = 96) {
    RgbImage image;
    const CFX_RectF box = page->GetBox(0);
    const float scale = 2.835f * static_cast<float>(dpi) / 72.0f;
    const CFX_Matrix matrix(scale, 0, 0, scale, -box.left * scale, -box.top * scale);
    std::unique_ptr<CFX_DIBitmap> bitmap = RenderPageToNewBitmap(page, matrix, width, height, 0xFFFFFFFF, options);
    if (!bitmap) return image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t argb = bitmap->GetPixel(x, y);
            uint8_t* p = image.At(x, y);
            p[0] = static_cast<uint8_t>(argb >> 16), p[1] = static_cast<uint8_t>(argb >> 8), p[2] = static_cast<uint8_t>(argb);
        }
    return image;
}

// What qpdf --check says of the bytes; empty when it finds nothing (or is
// not installed).
inline std::string QpdfProblems(const std::string& bytes) {
    if (!HaveTool("qpdf")) return {};
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kr-ofdtopdf-" + std::to_string(::getpid()) + ".pdf");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    const QpdfCheck check = CheckWithQpdf(file);
    std::filesystem::remove(file);
    return check.passed ? std::string() : check.output.empty() ? std::string("qpdf failed") : check.output;
}

// The PDF page drawn by mutool at dpi; empty when it cannot be drawn.
inline std::optional<RgbImage> DrawPdfBytes(const std::string& bytes, int page, int dpi) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kr-ofdtopdf-draw-" + std::to_string(::getpid()) + ".pdf");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::optional<RgbImage> image = DrawPdfPage(file, page, dpi);
    std::filesystem::remove(file);
    return image;
}

inline ConvertedPdf ConvertOfd(const std::string& ofd, ConvertOptions options = {}) {
    return ConvertOfdWith(ofd, options);
}

// Through PDF page objects (type 4).
inline ConvertedPdf ConvertOfdObjects(const std::string& ofd, ConvertOptions options = {}) {
    return ConvertOfdWith(ofd, options, kConvertOfdToPdfObjects);
}

// The outline a PDF of the document shows, as `mutool show` lists it: every
// entry of the document's outline trees in order, its title without line
// breaks, and the page its first action that a PDF link can carry goes to
// (0 for a link, or none).
inline std::vector<PdfOutlineEntry> ExpectedOutline(CDocument* document) {
    std::vector<PdfOutlineEntry> entries;
    std::vector<COutline*> roots;
    if (COutline* root = document->GetOutlines()) {
        roots.push_back(root);
    } else if (COutlinesDir* dir = document->GetOutlinesDir()) {
        for (size_t i = 0; i < dir->GetEntryCount(); ++i)
            if (COutlinesDir::Entry* file = dir->GetEntry(i); file && file->element) roots.push_back(file->element.get());
    }
    std::function<void(const COutline&, int)> walk = [&](const COutline& node, int depth) {
        for (int i = 0; i < node.GetChildCount(); ++i) {
            const COutline* item = node.GetChild(i);
            if (!item) continue;
            PdfOutlineEntry entry;
            entry.depth = depth;
            for (wchar_t c : item->GetTitle())
                if (c != L'\r' && c != L'\n') entry.title += WideToUtf8(std::wstring(1, c));
            const CActions* actions = item->GetActions();
            for (int a = 0; actions && a < actions->GetCount(); ++a) {
                const CAction* action = actions->GetAction(a);
                if (!action) continue;
                if (action->GetType() == kActionURI) break;
                if (action->GetType() != kActionGoto) continue;
                const CDest* dest = static_cast<const CActionGoto*>(action)->GetDest();
                CPage* page = dest->GetType() == kDestNone ? nullptr : document->GetPageByID(dest->GetPageID());
                if (!page) continue;
                entry.page = document->GetPageIndex(page) + 1;
                break;
            }
            entries.push_back(entry);
            if (depth < 255) walk(*item, depth + 1);
        }
    };
    for (const COutline* root : roots) walk(*root, 0);
    return entries;
}

// The count of a text's occurrences in another.
inline int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

}  // namespace XK::test
