// Fixtures of the font embedding tests: installed font programs found
// through the font catalogue, glyph outlines read with FreeType (so that a
// subset is checked by another reader than the one that made it), and small
// one-document packages whose text uses file-less font resources.
// Header-only; everything is built in memory.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CReadCreator.h"
#include "ofd/package/ICreator.h"
#include "ofd/pdfext/FontCatalog.h"
#include "support/OfdFixture.h"

namespace XK::test {

// ---- installed programs ----------------------------------------------------------

struct InstalledProgram {
    std::string bytes;
    int faceIndex = 0;
    bool found = false;
};

// The file of the installed face with this PostScript name, read whole.
inline InstalledProgram ReadInstalledProgram(const std::string& postscriptName) {
    InstalledProgram program;
    for (const InstalledFace& face : *GetInstalledFaces()) {
        if (face.postscriptName != postscriptName) continue;
        std::ifstream in(face.file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        program.bytes = text.str();
        program.faceIndex = face.index;
        program.found = !program.bytes.empty();
        break;
    }
    return program;
}

inline const uint8_t* Bytes(const std::string& data) { return reinterpret_cast<const uint8_t*>(data.data()); }

// ---- FreeType --------------------------------------------------------------------------

inline FT_Library FreeTypeLibrary() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        FT_Init_FreeType(&made);
        return made;
    }();
    return library;
}

// A FreeType face over bytes the caller keeps alive.
class FtFace {
public:
    FtFace(const std::string& program, int index) {
        if (FT_New_Memory_Face(FreeTypeLibrary(), Bytes(program), static_cast<FT_Long>(program.size()), index,
                               &m_face) != 0)
            m_face = nullptr;
    }
    ~FtFace() {
        if (m_face) FT_Done_Face(m_face);
    }
    FtFace(const FtFace&) = delete;
    FtFace& operator=(const FtFace&) = delete;
    FT_Face Get() const { return m_face; }
    explicit operator bool() const { return m_face != nullptr; }

private:
    FT_Face m_face = nullptr;
};

// A glyph outline in font units, components resolved.
struct Outline {
    std::vector<long> coordinates;  // x, y of every point
    std::vector<int> tags;
    std::vector<int> contourEnds;
    int advance = 0;
    bool operator==(const Outline&) const = default;
};

inline std::optional<Outline> GlyphOutline(FT_Face face, uint32_t glyph) {
    if (!face || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return std::nullopt;
    const FT_Outline& outline = face->glyph->outline;
    Outline out;
    for (int i = 0; i < outline.n_points; ++i) {
        out.coordinates.push_back(outline.points[i].x);
        out.coordinates.push_back(outline.points[i].y);
        out.tags.push_back(FT_CURVE_TAG(outline.tags[i]));
    }
    for (int i = 0; i < outline.n_contours; ++i) out.contourEnds.push_back(outline.contours[i]);
    out.advance = static_cast<int>(face->glyph->metrics.horiAdvance);
    return out;
}

// The face of a collection whose PostScript name this is; 0 when none.
inline int FaceIndexByName(const std::string& program, const std::string& postscriptName) {
    FtFace first(program, 0);
    if (!first) return 0;
    for (FT_Long i = 0; i < first.Get()->num_faces; ++i) {
        FtFace face(program, static_cast<int>(i));
        const char* name = face ? FT_Get_Postscript_Name(face.Get()) : nullptr;
        if (name && postscriptName == name) return static_cast<int>(i);
    }
    return 0;
}

// The sfnt version tag of a program: "OTTO" for CFF outlines, "\0\1\0\0"
// for TrueType ones.
inline std::string SfntTag(const std::string& program) { return program.substr(0, 4); }

// ---- packages ---------------------------------------------------------------------------

inline const char kNs[] = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

inline std::string XmlPart(const std::string& root, const std::string& inner, const std::string& attributes = {}) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:") + root + " " + kNs + attributes +
           ">" + inner + "</ofd:" + root + ">";
}

// One document: PublicRes.xml (folder Res) with the resource groups given,
// page 1 with the content, an optional template page 9 and an optional
// annotation list of page 1; extra parts are added as given.
struct EmbedPackage {
    std::string publicRes;   // inner XML of Res: <ofd:Fonts>..., <ofd:DrawParams>...
    std::string content;     // inner XML of the page's Content (layers)
    std::string pageExtra;   // children of Page before Content (Template, PageRes)
    std::string templateContent;  // inner XML of template page 9's Content; none when empty
    std::string annots;           // children of page 1's PageAnnot; none when empty
    std::string dirAnnots;        // the same in an index of the annotation directory
    std::vector<PartText> parts;  // further parts (font files, ...)
};

inline std::string MakeEmbedPackage(const EmbedPackage& fixture) {
    std::string common =
        "<ofd:MaxUnitID>1000</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>"
        "</ofd:PageArea><ofd:PublicRes>PublicRes.xml</ofd:PublicRes>";
    if (!fixture.templateContent.empty())
        common += "<ofd:TemplatePage ID=\"9\" BaseLoc=\"Tpls/Tpl_0/Content.xml\"/>";
    std::vector<PartText> parts = {
        {"OFD.xml", OfdXml({"Doc_0/Document.xml"})},
        {"Doc_0/Document.xml",
         DocumentXml(common, "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>",
                     std::string(fixture.annots.empty() ? "" : "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>") +
                         (fixture.dirAnnots.empty() ? "" : "<ofd:AnnotationsDir>AnnotsDir</ofd:AnnotationsDir>"))},
        {"Doc_0/PublicRes.xml", XmlPart("Res", fixture.publicRes, " BaseLoc=\"Res\"")},
        {"Doc_0/Pages/Page_0/Content.xml",
         XmlPart("Page", fixture.pageExtra + "<ofd:Content>" + fixture.content + "</ofd:Content>")},
    };
    if (!fixture.templateContent.empty())
        parts.push_back({"Doc_0/Tpls/Tpl_0/Content.xml",
                         XmlPart("Page", "<ofd:Content>" + fixture.templateContent + "</ofd:Content>")});
    if (!fixture.annots.empty()) {
        parts.push_back({"Doc_0/Annots/Annotations.xml",
                         XmlPart("Annotations", "<ofd:Page PageID=\"1\"><ofd:FileLoc>Page_0/Annotation.xml"
                                                "</ofd:FileLoc></ofd:Page>")});
        parts.push_back({"Doc_0/Annots/Page_0/Annotation.xml", XmlPart("PageAnnot", fixture.annots)});
    }
    if (!fixture.dirAnnots.empty()) {
        parts.push_back({"Doc_0/AnnotsDir/annotations_0.xml",
                         XmlPart("Annotations", "<ofd:Page PageID=\"1\"><ofd:FileLoc>Page_0/Annotation.xml"
                                                "</ofd:FileLoc></ofd:Page>")});
        parts.push_back({"Doc_0/AnnotsDir/Page_0/Annotation.xml", XmlPart("PageAnnot", fixture.dirAnnots)});
    }
    for (const PartText& part : fixture.parts) parts.push_back(part);
    return MakePackage(parts);
}

// A body layer holding the objects.
inline std::string Layer(const std::string& objects) { return "<ofd:Layer ID=\"2\">" + objects + "</ofd:Layer>"; }

// A text object in font fontId with one TextCode per text (X and Y given,
// no DeltaX); transforms go before the first TextCode.
inline std::string TextObject(uint32_t id, const std::string& fontId, const std::vector<std::string>& texts,
                              const std::string& transforms = {}, const std::string& children = {}) {
    std::string xml = "<ofd:TextObject ID=\"" + std::to_string(id) + "\" Boundary=\"10 10 100 20\" Font=\"" +
                      fontId + "\" Size=\"5\">" + children + transforms;
    for (const std::string& text : texts) xml += "<ofd:TextCode X=\"0\" Y=\"5\">" + text + "</ofd:TextCode>";
    return xml + "</ofd:TextObject>";
}

inline std::string FontEntry(uint32_t id, const std::string& name, const std::string& fontFile = {}) {
    std::string xml = "<ofd:Font ID=\"" + std::to_string(id) + "\" FontName=\"" + name + "\"";
    if (fontFile.empty()) return xml + "/>";
    return xml + "><ofd:FontFile>" + fontFile + "</ofd:FontFile></ofd:Font>";
}

struct OpenedDocument {
    std::string bytes;
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

inline OpenedDocument OpenEmbedDocument(std::string bytes) {
    OpenedDocument opened;
    opened.bytes = std::move(bytes);
    opened.parser = OpenPackage(opened.bytes);
    if (opened.parser) opened.document = opened.parser->GetDocument(DocRef{0, -1});
    return opened;
}

// The package saved whole through the read creator (which runs the
// document's font embedding); empty on failure.
inline std::string SaveWhole(CParser* parser) {
    CStreamRef output = CreateNamedMemoryStreamShared(L"saved.ofd");
    std::unique_ptr<CReadCreator> creator(CreateReadCreator(parser));
    if (!creator || creator->Start(output.Get(), SaveOptions{}) != kCreatorStarted) return {};
    if (creator->Continue() != kCreatorDone) return {};
    if (creator->Close() != kCreatorDone) return {};
    return StreamBytes(output.Get());
}

}  // namespace XK::test
