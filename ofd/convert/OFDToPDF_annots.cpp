// Annotations and the stamps of the document's signatures. An annotation
// keeps its appearance: its Appearance block is drawn into a Form XObject
// that becomes the PDF annotation's normal appearance. A signature stamp
// becomes a "Stamp" annotation whose appearance shows the seal picture,
// multiplied into the page.
#include <cmath>
#include <cwchar>

#include "ofd/convert/CConvert_OFDToPDF.h"
#include "ofd/convert/OFDToPDF_p.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/page/CCompositeObject.h"
#include "ofd/page/CCompositeUnit.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CResource.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/SealImage.h"
#include "ofd/render/CSealRip.h"
#include "ofd/render/RenderPage.h"
#include "ofd/render/RipContent_p.h"

namespace XK {

using namespace ofdtopdf;

namespace ofdtopdf {

const char* AnnotSubtype(int type, const std::wstring& subtype) {
    switch (type) {
        case kAnnotLink: return "Link";
        case kAnnotHighlight: return "Highlight";
        case kAnnotStamp: return "Stamp";
        case kAnnotWatermark: return "Watermark";
        default: break;
    }
    static const struct {
        const wchar_t* ofd;
        const char* pdf;
    } kSubtypes[] = {
        {L"Line", "Line"},         {L"Rectangle", "Rectangle"}, {L"Polyline", "Polyline"},
        {L"Square", "Square"},     {L"Ellipse", "Ellipse"},     {L"Circle", "Circle"},
        {L"Polygon", "Polygon"},   {L"Underline", "Underline"}, {L"Cloudy", "Polygon"},
        {L"Ink", "Ink"},           {L"Caret", "Caret"},         {L"Highlight", "Highlight"},
        {L"Arrow", "Line"},        {L"StrikeOut", "StrikeOut"}, {L"Squiggly", "Squiggly"},
        {L"Replace", "Replace"},   {L"AreaHighlight", "Highlight"},
    };
    for (const auto& entry : kSubtypes)
        if (subtype == entry.ofd) return entry.pdf;
    return "Watermark";
}

int AnnotFlags(bool print, bool noZoom, bool noRotate, bool readOnly) {
    return (print ? 4 : 0) | (noZoom ? 8 : 0) | (noRotate ? 16 : 0) | (readOnly ? 64 : 0);
}

std::vector<float> ParseVertices(const CFX_Matrix& matrix, const std::wstring& text) {
    std::vector<float> out;
    size_t i = 0, index = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] <= 32) ++i;
        size_t end = i;
        while (end < text.size() && text[end] > 32) ++end;
        if (end == i) break;
        const std::wstring piece = text.substr(i, end - i);
        i = end;
        const float value = WStringToFloat(piece);
        const CFX_PointF mapped = index % 2 == 0 ? matrix.Transform({value, 0}) : matrix.Transform({0, value});
        out.push_back(index % 2 == 0 ? mapped.x : mapped.y);
        ++index;
    }
    return out;
}

// An OFD seal's first page drawn into width x height pixels over a clear
// background, so that the page shows around and through it.
std::unique_ptr<CFX_DIBitmap> RenderOfdSeal(IFileStream* stream, float width, float height) {
    if (!stream || !(width > 0) || !(height > 0)) return nullptr;
    const double w = std::round(width), h = std::round(height);
    if (w < 1 || h < 1 || w * h > CSealRip::kMaxSealPagePixels ||
        !CFX_DIBitmap::IsSizeAllowed(static_cast<int64_t>(w), static_cast<int64_t>(h)))
        return nullptr;
    std::unique_ptr<CParser> parser(CreateParserFromStream(stream->Retain()));
    CDocument* document = parser ? parser->GetDocument(DocRef{0, -1}) : nullptr;
    CPage* page = document ? document->GetPage(0) : nullptr;
    if (!page) return nullptr;
    auto bitmap = CFX_DIBitmap::Create(static_cast<int>(w), static_cast<int>(h), DibFormat::kBgra);
    if (!bitmap) return nullptr;
    bitmap->Clear(0);
    const CFX_Matrix matrix = GetPageFitMatrix(page, bitmap->GetWidth(), bitmap->GetHeight(), 0);
    if (!RenderPageToBitmap(page, matrix, bitmap.get(), nullptr)) return nullptr;
    return bitmap;
}

}  // namespace ofdtopdf

namespace {

// The quadrilaterals of the appearance's objects, for a highlight: four
// corners of each object's Boundary in page space.
void AddQuadPoints(CPDF_Array& array, CPageBlockObject* block, float dx, float dy, const CFX_Matrix& toPage,
                   int depth) {
    if (!block || depth > CRipPathGuard::kMaxDepth) return;
    for (int i = 0; i < block->GetObjectCount(); ++i) {
        CGraphicObject* object = block->GetObject(i);
        if (!object) continue;
        if (object->GetObjectKind() == kObjectPageBlock) {
            AddQuadPoints(array, static_cast<CPageBlockObject*>(object), dx, dy, toPage, depth + 1);
            continue;
        }
        auto* unit = dynamic_cast<CGraphicUnit*>(object);
        if (!unit) continue;
        const OfdBox b = unit->GetBoundary();
        const CFX_RectF r = toPage.TransformRect(CFX_RectF{b.x + dx, b.y + dy, b.width, b.height});
        for (float v : {r.left, r.top + r.height, r.left + r.width, r.top + r.height, r.left, r.top, r.left + r.width,
                        r.top})
            array.AppendNumber(v);
    }
}

CPDF_Array AnnotsOf(CPDF_Dictionary page) {
    CPDF_Array annots = page.GetArrayFor("Annots");
    if (!annots) annots = page.SetNewArrayFor("Annots");
    return annots;
}

}  // namespace

void CConvert_OFDToPDF::DrawAnnotations(CAnnots* list) {
    if (!list || !m_pdf || !m_pageDict || !m_currentPage) return;
    const CFX_RectF effective = ComputeEffectiveBox(m_currentPage);
    const int count = list->GetAnnotCount();
    for (int i = 0; i < count; ++i) {
        CAnnot* annot = list->GetAnnot(i);
        CPageBlockObject* appearance = annot ? annot->GetAppearance() : nullptr;
        if (!annot || !annot->IsVisible() || !appearance) continue;
        // The appearance's coordinates start at the Boundary's origin; an
        // annotation without a Boundary draws in page coordinates over the
        // page's effective box.
        CFX_RectF box = effective;
        CFX_Matrix toBox = CFX_Matrix::Translation(-effective.left, -effective.top);
        if (annot->HasAttribute(kAnnotAttrBoundary)) {
            float x = 0, y = 0, w = 0, h = 0;
            annot->GetBoundary(x, y, w, h);
            if (w > 0 && h > 0) {
                box = {x, y, w, h};
                toBox = CFX_Matrix();
            }
        }
        const CFX_RectF rect = m_pageMatrix.TransformRect(box);
        if (!HasArea(rect)) continue;
        CPDF_Dictionary dict = m_pdf->NewDictionary();
        dict.SetNameFor("Type", "Annot");
        dict.SetNameFor("Subtype", AnnotSubtype(annot->GetType(), annot->GetSubtype()));
        dict.SetIntegerFor("F", AnnotFlags(annot->IsPrint(), annot->IsNoZoom(), annot->IsNoRotate(), annot->IsReadOnly()));
        dict.SetReferenceFor("P", m_pageDict);
        dict.SetFor("Rect", RectArray(*m_pdf, rect));
        if (m_pdf->AddIndirectObject(dict) == 0) continue;
        AnnotsOf(m_pageDict).AppendReference(dict);

        // Annotation millimetres (origin at the box's corner) to the form's
        // points, y upwards.
        CFX_Matrix appearanceMatrix = toBox;
        appearanceMatrix.Concat(CFX_Matrix(kPointsPerMm, 0, 0, -kPointsPerMm, 0, kPointsPerMm * box.height));
        CPDF_Dictionary form = m_pdf->NewDictionary();
        form.SetNameFor("Type", "XObject");
        form.SetNameFor("Subtype", "Form");
        DrawContext context;
        context.target = form;
        context.object = appearance;
        context.parent = appearanceMatrix;
        context.visible = {0, 0, rect.width, rect.height};
        if (annot->GetType() == kAnnotHighlight) {
            CPDF_Array quads = m_pdf->NewArray();
            const CFX_Matrix toPage = CFX_Matrix::Concat(CFX_Matrix::Translation(box.left, box.top), m_pageMatrix);
            AddQuadPoints(quads, appearance, toBox.e, toBox.f, toPage, 0);
            dict.SetFor("QuadPoints", quads);
            context.extraState.emplace();
            context.extraState->SetBlendMode("Multiply");
        }
        std::string content;
        DrawObject(context, content);
        const std::vector<float> vertices = ParseVertices(appearanceMatrix, annot->GetVertices());
        if (!vertices.empty()) {
            CPDF_Array array = m_pdf->NewArray();
            for (float v : vertices) array.AppendNumber(v);
            dict.SetFor("Vertices", array);
        }
        CPDF_Array bbox = m_pdf->NewArray();
        for (float v : {0.0f, 0.0f, rect.width, rect.height}) bbox.AppendNumber(v);
        form.SetFor("BBox", bbox);
        CPDF_Stream stream = m_pdf->NewStream(content, form);
        if (!stream) continue;
        dict.SetNewDictFor("AP").SetReferenceFor("N", stream);
    }
}

void CConvert_OFDToPDF::DrawSignatureStamp(CStamp* stamp) {
    if (!stamp || !m_pdf || !m_pageDict || !m_currentPage) return;
    if (stamp->GetPageRef() != m_currentPage->GetID()) return;
    const OfdBox& boundary = stamp->GetBoundary();
    if (!(boundary.width > 0) || !(boundary.height > 0)) return;
    const CFX_RectF rect = m_pageMatrix.TransformRect(ToRect(boundary));
    // An OFD seal is written as content, so that a PDF reader draws its
    // strokes and glyphs at its own resolution as the reader does (a grey
    // stamp, which PDF cannot turn grey, is a picture). Otherwise the
    // seal's picture: an OFD seal drawn at 6 pixels a point, or the decoded
    // picture of the seal data.
    uint32_t sealForm = 0;
    if (stamp->IsRawSealImage() && !stamp->IsGrey()) {
        CStreamRef package = stamp->GetRawSealImage();
        sealForm = MakeOfdSealForm(package.Get(), rect.width, rect.height);
    }
    std::unique_ptr<CFX_DIBitmap> picture;
    if (sealForm == 0) {
        if (stamp->IsRawSealImage()) {
            CStreamRef package = stamp->GetRawSealImage();
            picture = RenderOfdSeal(package.Get(), rect.width * 6, rect.height * 6);
        } else if (std::shared_ptr<const SealBitmap> seal = stamp->GetSealBitmap()) {
            picture = CSealRip::ToBitmap(*seal);
        }
        if (!picture) {
            ReportDiagnostic(DiagnosticSeverity::kError, "", "a seal's picture cannot be had; its stamp is left out");
            return;
        }
        if (stamp->IsGrey()) picture->ConvertToGray();
    }

    CPDF_Dictionary dict = m_pdf->NewDictionary();
    dict.SetNameFor("Type", "Annot");
    dict.SetNameFor("Subtype", "Stamp");
    dict.SetIntegerFor("F", 4);
    dict.SetReferenceFor("P", m_pageDict);
    dict.SetFor("Rect", RectArray(*m_pdf, rect));
    if (m_pdf->AddIndirectObject(dict) == 0) return;
    AnnotsOf(m_pageDict).AppendReference(dict);

    uint32_t image = sealForm;
    if (picture) {
        std::string digest;
        image = FindImageByDigest(*picture, digest);
        if (image == 0) {
            image = AddBitmapImage(*picture, true);
            if (image == 0) return;
            m_imageDigests[digest] = image;
        }
    }
    CPDF_Dictionary form = m_pdf->NewDictionary();
    form.SetNameFor("Type", "XObject");
    form.SetNameFor("Subtype", "Form");
    const std::string name = AddNamedResource(form, image, "XObject");
    std::string content = "q ";
    const CFX_RectF clip = CSealRip::GetClipRect(boundary, stamp->GetClip());
    const OfdBox& clipBox = stamp->GetClip();
    if (clipBox.width > 0.0001f && clipBox.height > 0.0001f) {
        const CFX_RectF mapped = m_pageMatrix.TransformRect(clip);
        WriteRect(content, {mapped.left - rect.left, mapped.top - rect.top, mapped.width, mapped.height});
        content += "W n\n";
    }
    std::optional<CPDF_GeneralState> multiply(std::in_place);
    multiply->SetBlendMode("Multiply");
    WriteGraphicsState(form, multiply, content);
    // A picture fills the unit square; the seal's Form is in points already.
    if (picture) WriteMatrix(content, CFX_Matrix(rect.width, 0, 0, rect.height, 0, 0));
    content += "/" + name + " Do Q\n";
    CPDF_Array bbox = m_pdf->NewArray();
    for (float v : {0.0f, 0.0f, rect.width, rect.height}) bbox.AppendNumber(v);
    form.SetFor("BBox", bbox);
    CPDF_Stream stream = m_pdf->NewStream(content, form);
    if (!stream) return;
    dict.SetNewDictFor("AP").SetReferenceFor("N", stream);
}

uint32_t CConvert_OFDToPDF::MakeOfdSealForm(IFileStream* package, float width, float height) {
    if (!package || !(width > 0) || !(height > 0) || !m_pdf) return 0;
    // The parser takes over the reference it is given.
    std::unique_ptr<CParser> parser(CreateParserFromStream(package->Retain()));
    CDocument* document = parser ? parser->GetDocument(DocRef{0, -1}) : nullptr;
    CPage* page = document ? document->GetPage(0) : nullptr;
    if (!page) return 0;
    CFX_RectF box;
    page->GetVisibleBox(box);
    if (!HasArea(box)) return 0;
    CPDF_Dictionary form = m_pdf->NewDictionary();
    form.SetNameFor("Type", "XObject");
    form.SetNameFor("Subtype", "Form");
    CPDF_Array bbox = m_pdf->NewArray();
    for (float v : {0.0f, 0.0f, width, height}) bbox.AppendNumber(v);
    form.SetFor("BBox", bbox);
    // One group, so that the seal enters the page under Multiply as one
    // picture does, not object by object.
    form.SetNewDictFor("Group").SetNameFor("S", "Transparency");

    // The seal's page is written as the page of a document: into the Form,
    // its visible box stretched onto the stamp (y up). Images are found by
    // the seal's own resource IDs, which the document's may share.
    const CPDF_Dictionary pageDict = m_pageDict;
    const CFX_Matrix pageMatrix = m_pageMatrix;
    const CFX_RectF visibleArea = m_visibleArea;
    CPage* const currentPage = m_currentPage;
    CPage* const resourcePage = m_resourcePage;
    auto imagesByResource = std::move(m_imagesByResource);
    m_imagesByResource.clear();
    const float sx = width / box.width, sy = height / box.height;
    m_pageDict = form;
    m_pageMatrix = CFX_Matrix(sx, 0, 0, -sy, -box.left * sx, height + box.top * sy);
    m_visibleArea = {0, 0, width, height};
    m_currentPage = m_resourcePage = page;
    m_drawingSeal = true;
    page->LoadContent(true);
    std::string buffer;
    DrawPageItems(CollectPageItems(page), buffer);
    page->ReleaseUse();
    m_drawingSeal = false;
    m_pageDict = pageDict;
    m_pageMatrix = pageMatrix;
    m_visibleArea = visibleArea;
    m_currentPage = currentPage;
    m_resourcePage = resourcePage;
    m_imagesByResource = std::move(imagesByResource);

    CPDF_Stream stream = m_pdf->NewStream(buffer, form);
    if (!stream) return 0;
    // Fonts and units of the seal are read again when the fonts finish.
    m_sealPackages.push_back(std::move(parser));
    return stream.GetObjNum();
}

}  // namespace XK
