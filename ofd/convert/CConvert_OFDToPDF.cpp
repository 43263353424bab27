/*
 * Turns OFD pages into PDF content streams, with one string buffer per page that the writers
 * append operators to. Open or AttachDocument supplies the document and an empty PDF; Convert then
 * takes each page through ConvertPage, which sorts its parts with CollectPageItems and hands them
 * to DrawPageItems and, object by object, to DrawObject. The writers share member state:
 * m_pageDict receives resources, m_pageMatrix and m_visibleArea place and cull objects, and
 * m_resourcePage says whose resources apply. Fonts, outlines and document information wait until
 * the last page is done, and Finish saves the file and lets go of the PDF objects.
 */
#include "ofd/convert/CConvert_OFDToPDF.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ofd/convert/OFDToPDF_p.h"
#include "ofd/convert/PDFMaker_doc.h"
#include "ofd/convert/PageRange.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageArea.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CTemplatePage.h"
#include "ofd/pdfext/CPDF_Creator.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/convert/OFDToPDF_text_p.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RipContent_p.h"

namespace XK {

namespace {

// Template ZOrder and layer Type share their codes (0 Body, 1 Foreground,
// 2 Background); anything else counts as the default group of each, as the
// renderer takes it.
int GroupOf(int code, int fallback) { return code >= 0 && code <= 2 ? code : fallback; }

}  // namespace

// ---- helpers shared by the writers ------------------------------------------------------

namespace ofdtopdf {

CFX_RectF ToRect(const OfdBox& box) { return {box.x, box.y, box.width, box.height}; }

CFX_Matrix ToMatrix(const OfdMatrix& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }

// An object's own coordinates start at its Boundary's corner, so that corner is added to the CTM's
// translation before the parent is applied. With an identity CTM and a Boundary at (10, 20), the
// object's origin lands on (10, 20) in the parent's space.
CFX_Matrix ObjectMatrix(const CGraphicUnit& unit, const CFX_Matrix& parent) {
    const OfdMatrix ctm = unit.GetCTM();
    const OfdBox box = unit.GetBoundary();
    CFX_Matrix m(ctm.a, ctm.b, ctm.c, ctm.d, ctm.e + box.x, ctm.f + box.y);
    m.Concat(parent);
    return m;
}

bool HasArea(const CFX_RectF& r) { return r.width > 0 && r.height > 0; }

// Spans 0 to 10 and 4 to 14 give left 4 and width 6. Rectangles that merely touch give the default
// rectangle, and the negated comparisons also send a NaN edge that reaches them down that path.
CFX_RectF Intersect(const CFX_RectF& a, const CFX_RectF& b) {
    const float l = std::max(a.left, b.left), t = std::max(a.top, b.top);
    const float r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
    if (!(r > l) || !(btm > t)) return {};
    return {l, t, r - l, btm - t};
}

void Number(std::string& out, float value) { AppendPdfNumber(out, value); }

// Separators go between values only, so callers add the space before their operator themselves.
void Numbers(std::string& out, std::initializer_list<float> values) {
    bool first = true;
    for (float v : values) {
        if (!first) out += ' ';
        AppendPdfNumber(out, v);
        first = false;
    }
}

// The PDF "cm" operator multiplies this matrix into the current one, so it affects everything
// written after it until the graphics state is restored.
void WriteMatrix(std::string& out, const CFX_Matrix& m) {
    Numbers(out, {m.a, m.b, m.c, m.d, m.e, m.f});
    out += " cm ";
}

void WriteRect(std::string& out, const CFX_RectF& r) {
    Numbers(out, {r.left, r.top, r.width, r.height});
    out += " re\n";
}

// A PDF rectangle array holds two corners, whereas the "re" operator in WriteRect takes a width
// and height. Left 10, top 20, width 100, height 50 becomes [10 20 110 70].
CPDF_Array RectArray(CPDF_Document& pdf, const CFX_RectF& r) {
    CPDF_Array array = pdf.NewArray();
    array.AppendNumber(r.left);
    array.AppendNumber(r.top);
    array.AppendNumber(r.left + r.width);
    array.AppendNumber(r.top + r.height);
    return array;
}

}  // namespace ofdtopdf

using namespace ofdtopdf;

// ---- life cycle -----------------------------------------------------------------------

CConvert_OFDToPDF::CConvert_OFDToPDF(CStreamRef input, CStreamRef output, const ConvertOptions& options)
    : CConverter(std::move(input), std::move(output), options) {}

// Also covers a converter that never reached Finish. The font records go before m_sealPackages
// because fonts of a seal's package may still be in use by them.
CConvert_OFDToPDF::~CConvert_OFDToPDF() {
    m_unitContent.reset();
    m_fonts.clear();
    m_documentParts.reset();
    m_pageDict = CPDF_Dictionary();
    // The PDF objects go before their document, the document before the
    // package it was made from.
    m_pdf.reset();
    m_sealPackages.clear();
    m_parser.reset();
}

std::unique_ptr<CConverter> CConvert_OFDToPDF::ForStreams(CStreamRef input, CStreamRef output,
                                                           const ConvertOptions& options) {
    return std::make_unique<CConvert_OFDToPDF>(std::move(input), std::move(output), options);
}

// The document is attached here, so the converter comes back ready for Convert. Open is not the
// way in for it: without an input stream it returns false.
std::unique_ptr<CConverter> CConvert_OFDToPDF::ForDocument(CDocument* document, CStreamRef output,
                                                            const ConvertOptions& options) {
    auto converter = std::make_unique<CConvert_OFDToPDF>(CStreamRef(), std::move(output), options);
    if (!converter->AttachDocument(document)) return nullptr;
    return converter;
}

bool CConvert_OFDToPDF::CreatePdfDocument() {
    m_pdf = CPDF_Document::CreateNew();
    if (!m_pdf) return false;
    // CPdfDocumentParts gets a plain pointer to the PDF document, which is why Finish and the
    // destructor reset the parts before m_pdf.
    m_documentParts = std::make_unique<CPdfDocumentParts>(m_document, m_pdf.get());
    return true;
}

bool CConvert_OFDToPDF::Open() {
    if (!InputStream || !OutputStream) return false;
    m_parser.reset();
    // Detach gives up the converter's hold on the input, so the stream is now the parser's
    // business and Open cannot be run again on it.
    m_parser.reset(CreateParserFromStream(InputStream.Detach(), &m_sealPictures));
    m_document = m_parser ? m_parser->GetDocument(DocRef{0, -1}) : nullptr;
    if (!m_document || !CreatePdfDocument()) {
        // Letting go of the output makes a later Finish return false instead of saving.
        OutputStream.Reset();
        return false;
    }
    return true;
}

// m_parser stays empty on this path, so destroying the converter leaves the caller's document
// alone.
bool CConvert_OFDToPDF::AttachDocument(CDocument* document) {
    if (!document) return false;
    m_document = document;
    if (!CreatePdfDocument()) {
        OutputStream.Reset();
        return false;
    }
    return true;
}

bool CConvert_OFDToPDF::Convert() {
    if (!m_document || !m_pdf) return false;
    // The callback returns true on every path, so no single page ends the run.
    const bool converted = ForEachPageInRange(Options, m_document->GetPageCount(), [&](int32_t index) {
        CPage* page = m_document->GetPage(index);
        if (!page) return true;  // a page that cannot be had gets no PDF page
        // Both start at the same page; m_resourcePage moves to a template while that template is
        // drawn, m_currentPage does not.
        m_currentPage = m_resourcePage = page;
        // The use is held while the page is written, so that no release frees
        // its content under the writers; the content goes after the page.
        page->LoadContent(true);
        ConvertPage(page);
        page->ReleaseUse();
        page->ReleaseContentIfUnused();
        m_currentPage = m_resourcePage = nullptr;
        return true;
    });
    if (!converted) {
        // An empty range writes nothing: the caller removes the output.
        OutputStream.Reset();
        return false;
    }
    // Must follow the last page: subsets, widths and ToUnicode maps depend on every glyph the
    // pages used.
    FinishFonts();
    // Bookmarks and the document's information, also after a cancel: the
    // outline's destinations name the pages written, and actions other than
    // going to a page or opening a link stay out.
    m_documentParts->WriteOutlines(m_pdf->GetRoot(), CPdfDocumentParts::ActionKinds::kLinksOnly);
    m_documentParts->WriteDocumentInfo();
    return true;
}

bool CConvert_OFDToPDF::Finish() {
    if (!m_pdf || !OutputStream || m_finished) return false;
    // Set before saving, so a failed save is not tried again, and a second call returns false even
    // after a successful one.
    m_finished = true;
    CPDF_Creator creator(m_pdf.get(), OutputStream.Get());
    const bool written = creator.Create();
    if (!written)
        ReportDiagnostic(DiagnosticSeverity::kError, "", "the PDF file was not written: " + creator.GetErrorText());
    m_fonts.clear();
    m_documentParts.reset();
    m_pageDict = CPDF_Dictionary();
    m_pdf.reset();
    OutputStream.Reset();
    return written;
}

// ---- pages ----------------------------------------------------------------------------

bool CConvert_OFDToPDF::ConvertPage(CPage* page) {
    const bool real = !page->IsTemplatePage();
    // The reader's work budget of a page drawing bounds the page's writing
    // too (objects, template and composite references, glyphs, path
    // points): a page that would take without end (composite units that
    // fan out, thousands of templates) stops where the reader's drawing
    // stops, and says so.
    CRenderBudgetScope budget;
    std::string buffer;
    if (real) {
        const CFX_RectF physical = page->GetBox(kPhysicalBox);
        const CFX_RectF crop = page->GetBox(kCropBox);
        // OFD measures millimetres downwards from the top, PDF points upwards from the bottom,
        // hence the negative vertical scale and the shift by the page height. On a page 297 mm
        // high, y = 0 maps to 841.995 and y = 297 maps to 0.
        m_pageMatrix = CFX_Matrix(kPointsPerMm, 0, 0, -kPointsPerMm, 0, kPointsPerMm * physical.height);
        // Kept in PDF points, the same space DrawObject brings each Boundary into before comparing
        // the two.
        m_visibleArea = m_pageMatrix.TransformRect(ComputeEffectiveBox(page));
        const CFX_RectF media = m_pageMatrix.TransformRect(physical);
        m_pageDict = m_pdf->CreateNewPage(-1, {media.left, media.top, media.left + media.width, media.top + media.height});
        if (!m_pageDict) return false;
        m_pageDict.SetFor("MediaBox", RectArray(*m_pdf, media));
        m_pageDict.SetFor("CropBox", RectArray(*m_pdf, m_pageMatrix.TransformRect(crop)));
        m_pageDict.SetNewDictFor("Resources");
        // Registers the page with its matrix so that outline destinations, written after the last
        // page, can refer to it.
        m_documentParts->AddPage(page->GetID(), m_pageDict, m_pageMatrix);
        const int rotate = page->GetRotate();
        // Left out when zero, which is what PDF assumes for a missing Rotate.
        if (rotate != 0) m_pageDict.SetIntegerFor("Rotate", rotate);
        if (!page->GetContentProblem().empty())
            ReportDiagnostic(DiagnosticSeverity::kError, "",
                             "the page's content cannot be read; its PDF page stays without it: " +
                                 page->GetContentProblem());
    }
    // Runs even when the page's content could not be read, so its templates, annotations and
    // stamps still get their turn.
    DrawPageItems(CollectPageItems(page), buffer);
    if (real && RenderBudgetSpent())
        ReportDiagnostic(DiagnosticSeverity::kError, "",
                         "the page needs more work than a page drawing may take; its PDF page stops there: " +
                             budget.Outcome().problem);
    // Only a page with its own PDF page stores the buffer. The stream is appended to a Contents
    // array, so anything already listed there stays and is drawn earlier.
    if (real) {
        CPDF_Stream content = m_pdf->NewStream(buffer);
        if (!content) return false;
        CPDF_Array contents = m_pageDict.GetArrayFor("Contents");
        if (!contents) {
            contents = m_pdf->NewArray();
            m_pdf->AddIndirectObject(contents);
            m_pageDict.SetReferenceFor("Contents", contents);
        }
        contents.AppendReference(content);
        // Clears the handle so that nothing later adds resources to a page already completed.
        m_pageDict = CPDF_Dictionary();
    }
    return true;
}

// Templates and layers are sorted into three groups, keeping file order within each, and the
// result is the painting order: later items cover earlier ones.
std::vector<CConvert_OFDToPDF::PageItem> CConvert_OFDToPDF::CollectPageItems(CPage* page) {
    std::vector<PageItem> templates[3], layers[3];
    const unsigned templateCount = page->GetTemplateCount();
    for (unsigned i = 0; i < templateCount; ++i) {
        CTemplateRef reference;
        if (!page->GetTemplate(i, reference)) continue;
        CTemplatePage* templatePage = page->GetTemplatePage(i);
        if (!templatePage) continue;
        // A ZOrder given in the page's reference wins over the one the template page carries
        // itself.
        int zOrder = (reference.mask & CTemplateRef::kHasZOrder) ? reference.zOrder : templatePage->GetZOrder();
        PageItem item;
        item.kind = 0;
        item.page = templatePage;
        // A code outside 0 to 2 falls back differently by kind: a template with ZOrder 5 joins the
        // background, a layer with Type 5 joins the body.
        templates[GroupOf(zOrder, kZOrderBackground)].push_back(item);
    }
    const int layerCount = page->GetLayerCount();
    for (int i = 0; i < layerCount; ++i) {
        CLayer* layer = page->GetLayer(i);
        if (!layer) continue;
        PageItem item;
        item.kind = 1;
        item.layer = layer;
        layers[GroupOf(layer->GetType(), kLayerBody)].push_back(item);
    }
    std::vector<PageItem> items;
    // Painting order is not numeric order: the codes run 2, 0, 1. Within a group the templates go
    // beneath the page's own layers.
    for (int group : {kLayerBackground, kLayerBody, kLayerForeground}) {
        items.insert(items.end(), templates[group].begin(), templates[group].end());
        items.insert(items.end(), layers[group].begin(), layers[group].end());
    }
    // Templates and seal pages stop here, so annotations and stamps are gathered only for the page
    // being converted, after all its content.
    if (page->IsTemplatePage() || m_drawingSeal) return items;
    for (CAnnots* list : m_document->GetPageAnnotLists(page)) {
        PageItem item;
        item.kind = 2;
        item.annots = list;
        items.push_back(item);
    }
    for (auto it = page->StampsBegin(); it != page->StampsEnd(); ++it) {
        PageItem item;
        item.kind = 3;
        item.stamp = *it;
        items.push_back(item);
    }
    return items;
}

// Calls itself for template pages, which write into the same buffer as the page using them. Items
// of the other kinds do not recurse here.
void CConvert_OFDToPDF::DrawPageItems(const std::vector<PageItem>& items, std::string& buffer) {
    for (const PageItem& item : items) {
        switch (item.kind) {
            case 0: {
                if (Options.SkipTemplates()) break;
                if (!ChargeRenderWork(kWorkObjects, 1)) break;
                // A template page that names itself, directly or further
                // down, is drawn once, at its first place on the path.
                CRipPathGuard guard(item.page);
                if (!guard.Entered()) break;
                // No path leaves this case between here and ReleaseUse, which keeps the two calls
                // paired.
                item.page->LoadContent(true);
                if (!item.page->GetContentProblem().empty())
                    ReportDiagnostic(DiagnosticSeverity::kError, "",
                                     "a template page cannot be read: " + item.page->GetContentProblem());
                // Templates can use templates, so the previous page is restored afterwards rather
                // than reset to m_currentPage.
                CPage* outer = m_resourcePage;
                m_resourcePage = item.page;
                DrawPageItems(CollectPageItems(item.page), buffer);
                m_resourcePage = outer;
                item.page->ReleaseUse();
                break;
            }
            case 1: DrawLayer(item.layer, buffer); break;
            case 2:
                if (!Options.SkipAnnotations()) DrawAnnotations(item.annots);
                break;
            case 3:
                if (!Options.SkipSeals()) DrawSignatureStamp(item.stamp);
                break;
            default: break;
        }
    }
}

void CConvert_OFDToPDF::DrawLayer(CLayer* layer, std::string& buffer) {
    const int count = layer->GetObjectCount();
    for (int i = 0; i < count; ++i) {
        CGraphicObject* object = layer->GetObject(i);
        if (!object) continue;
        DrawContext context;
        // Layers of a template also name their resources in the real page's dictionary and use its
        // matrix, because their operators end up in that page's stream.
        context.target = m_pageDict;
        context.object = object;
        context.parent = m_pageMatrix;
        context.visible = m_visibleArea;
        DrawObject(context, buffer);
    }
}

// The single gate for objects from layers and blocks alike. Work is charged before the visibility
// and area tests, so hidden or off-page objects use up budget too.
void CConvert_OFDToPDF::DrawObject(const DrawContext& context, std::string& buffer) {
    CGraphicObject* object = context.object;
    if (!object || !ChargeRenderWork(kWorkObjects, 1)) return;
    const int kind = object->GetObjectKind();
    // Blocks are passed on before the tests below; visibility and area are judged for each child
    // instead.
    if (kind == kObjectPageBlock) {
        DrawPageBlock(context, buffer);
        return;
    }
    auto* unit = dynamic_cast<CGraphicUnit*>(object);
    if (!unit || !unit->IsVisible()) return;
    // The test uses the Boundary alone, not the CTM, and a Boundary without width or height counts
    // as having no area.
    const CFX_RectF bounds = context.parent.TransformRect(ToRect(unit->GetBoundary()));
    if (!HasArea(Intersect(bounds, context.visible))) return;
    switch (kind) {
        case kObjectText: DrawText(context, buffer); break;
        case kObjectPath: DrawPath(context, buffer); break;
        case kObjectImage: DrawImage(context, buffer); break;
        case kObjectComposite: DrawComposite(context, buffer); break;
        default: break;
    }
}

void CConvert_OFDToPDF::DrawPageBlock(const DrawContext& context, std::string& buffer) {
    // The cast relies on DrawObject having checked the object kind.
    auto* block = static_cast<CPageBlockObject*>(context.object);
    // Blocks can nest without end in a file; the renderer's path guard
    // bounds the depth.
    CRipPathGuard guard(block);
    if (!guard.Entered()) return;
    const int count = block->GetObjectCount();
    for (int i = 0; i < count; ++i) {
        CGraphicObject* child = block->GetObject(i);
        if (!child) continue;
        // Children take over the block's whole context, so a block adds no offset, clip or opacity
        // of its own.
        DrawContext inner = context;
        inner.object = child;
        DrawObject(inner, buffer);
    }
}

std::string CConvert_OFDToPDF::AddNamedResource(CPDF_Dictionary target, uint32_t objNum, const char* category) {
    // The check for an empty category also protects the use of its first letter below.
    if (objNum == 0 || !m_pdf || !target || !category || !*category) return {};
    CPDF_Dictionary resources = target.GetDictFor("Resources");
    if (!resources) resources = target.SetNewDictFor("Resources");
    CPDF_Dictionary names = resources.GetDictFor(category);
    if (!names) names = resources.SetNewDictFor(category);
    // Numbers are tried from 1 within the category's own dictionary: with JX1 and JX2 taken, the
    // next XObject is JX3, while the first ExtGState is still JE1. The name is returned without
    // the slash a content stream needs before it.
    for (int n = 1;; ++n) {
        std::string name = std::string("J") + category[0] + std::to_string(n);
        if (names.KeyExist(name)) continue;
        names.SetFor(name, m_pdf->NewReference(objNum));
        return name;
    }
}

}  // namespace XK
