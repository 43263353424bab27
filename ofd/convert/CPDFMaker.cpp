/*
 * Writes the pages of an OFD document into a new PDF. The calls go SetOutput, Build, Finish, and
 * m_stage enforces this: 3 once an output is set, 4 after Finish. ConvertPage draws the templates
 * and layers of a page into forms or, when too many objects need pictures, writes the page as one
 * image, then stores its content. The current page, resource page, page matrix and effective box
 * are state of the page in hand, while the image and unit form caches serve the whole document
 * until ReleaseDocument empties them.
 */
#include "ofd/convert/CPDFMaker.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ofd/convert/OFDToPDF_p.h"
#include "ofd/convert/PDFMaker_doc.h"
#include "ofd/convert/PDFMaker_p.h"
#include "ofd/convert/PageRange.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/page/CBorder.h"
#include "ofd/page/CClips.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageArea.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResourceObject.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTemplatePage.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CPDF_ContentWriter.h"
#include "ofd/pdfext/CPDF_Creator.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Form.h"
#include "ofd/pdfext/CPDF_FormObject.h"
#include "ofd/pdfext/CPDF_Image.h"
#include "ofd/pdfext/CPDF_ImageObject.h"
#include "ofd/pdfext/CPDF_Page.h"
#include "ofd/pdfext/PdfImageSource.h"
#include "ofd/render/CDecodedImage.h"
#include "ofd/render/CImageRip.h"
#include "ofd/render/CRipPubFun.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RenderPage.h"
#include "ofd/render/RipContent_p.h"
#include "ofd/render/RipStyle.h"

namespace XK {

using namespace ofdtopdf;

namespace {

// Template ZOrder and layer Type share their codes (0 Body, 1 Foreground,
// 2 Background); anything else counts as Body.
int GroupOf(int code) { return code == kLayerBackground || code == kLayerForeground ? code : kLayerBody; }

// Pixels of a length at the picture resolution, halves away from zero.
double PicturePixels(float millimetres) {
    return std::round(static_cast<double>(millimetres) * CPDFMaker::kPicturePixelsPerMm);
}

// A missing colour counts as plain, so an object without fill or stroke colour is not turned into
// a picture on that account.
bool IsPatternOrShading(const CColor* color) { return color && !color->IsPlain(); }

// A 24-bit picture as Flate-coded RGB rows, each after the PNG filter
// (none, left or up) that leaves the smallest differences: a drawn page is
// paper, rules, print and smooth shadings, which the filters turn into runs
// of zeros, and the samples stay exactly the drawing's. False when memory
// or zlib fails.
bool FlatePictureRows(const CFX_DIBitmap& bitmap, std::string& out) {
    // The loop below reads three bytes per pixel, so other formats are refused.
    if (bitmap.GetFormat() != DibFormat::kBgr) return false;
    const size_t width = static_cast<size_t>(bitmap.GetWidth()), height = static_cast<size_t>(bitmap.GetHeight());
    const size_t stride = width * 3;
    try {
        // Each row has one byte more than its samples, for the filter number: 100 pixels take 301
        // bytes.
        std::string filtered(height * (stride + 1), '\0');
        // The row above the first one counts as zeros, as the PNG filters define it.
        std::vector<uint8_t> previous(stride, 0), current(stride, 0);
        // The sample the filter predicts: 0 none, 1 the one to the left,
        // 2 the one above.
        auto predicted = [&](int filter, size_t i) -> uint8_t {
            // The left neighbour is the same colour component of the previous pixel, three bytes
            // back. The first pixel has none and is predicted as 0.
            return filter == 1 ? (i >= 3 ? current[i - 3] : uint8_t{0}) : filter == 2 ? previous[i] : uint8_t{0};
        };
        for (size_t y = 0; y < height; ++y) {
            const uint8_t* in = bitmap.GetScanline(static_cast<int>(y));
            for (size_t x = 0; x < stride; x += 3) {
                // The bitmap stores blue first, while the PDF samples are red, green, blue.
                current[x] = in[x + 2];
                current[x + 1] = in[x + 1];
                current[x + 2] = in[x];
            }
            // The filter whose differences, taken as signed bytes, add up
            // to the least (the usual PNG choice).
            uint64_t cost[3] = {0, 0, 0};
            // Differences wrap at 256 and are weighed as signed bytes, so a difference of 250
            // counts as 6 and not as 250.
            for (int filter = 0; filter < 3; ++filter)
                for (size_t i = 0; i < stride; ++i)
                    cost[filter] += static_cast<uint64_t>(
                        std::abs(static_cast<int8_t>(static_cast<uint8_t>(current[i] - predicted(filter, i)))));
            // Ties go to no filter first, then to left. Costs of 90, 40 and 40 choose left; 40, 40
            // and 40 choose none.
            const int filter = cost[1] < cost[0] && cost[1] <= cost[2] ? 1 : cost[2] < cost[0] ? 2 : 0;
            char* row = filtered.data() + y * (stride + 1);
            // The numbers 0, 1 and 2 are also the PNG filter tags for none, sub and up, so the
            // choice is stored as it is.
            row[0] = static_cast<char>(filter);
            for (size_t i = 0; i < stride; ++i)
                row[1 + i] = static_cast<char>(static_cast<uint8_t>(current[i] - predicted(filter, i)));
            // The unfiltered samples become the row above, because a decoder also predicts from
            // rows it has already restored.
            previous.swap(current);
        }
        // The buffer has zlib's worst-case size, and compress2 then sets size to the length really
        // used, to which the string is cut below.
        uLongf size = compressBound(static_cast<uLong>(filtered.size()));
        out.assign(size, '\0');
        if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(filtered.data()),
                      static_cast<uLong>(filtered.size()), Z_BEST_SPEED) != Z_OK)
            return false;
        out.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        // Covers the filter buffers and the output alike. The caller then falls back to another
        // coding.
        return false;
    }
}

}  // namespace

// ---- life cycle -------------------------------------------------------------------------

CPDFMaker::CPDFMaker(CDocument* document, const ConvertOptions& options) : m_document(document), m_options(options) {}

CPDFMaker::~CPDFMaker() { ReleaseDocument(); }

// Called by Finish and by the destructor. After a Finish, the second call finds the containers
// empty and the pointers null.
void CPDFMaker::ReleaseDocument() {
    // Handles go before their document.
    m_fonts.clear();
    m_unitForms.clear();
    m_images.clear();
    m_imagesByResource.clear();
    m_savedStates.clear();
    m_graphic = PdfMakerState();
    m_pageDict = CPDF_Dictionary();
    // The document parts were built over a raw pointer to m_pdf, so they have to go before it.
    m_documentParts.reset();
    m_pdf.reset();
    m_sealPackages.clear();
}

std::unique_ptr<IPDFMaker> CPDFMaker::Create(CDocument* document, const ConvertOptions& options) {
    if (!document) return nullptr;
    return std::make_unique<CPDFMaker>(document, options);
}

int CPDFMaker::SetOutput(IFileStream* stream) {
    // After Finish no new output is accepted, so one maker writes one PDF.
    if (!stream || m_stage == 4) return -1;
    // A second call before Finish keeps the PDF already begun and changes only the stream it will
    // be written to.
    if (!m_pdf) {
        m_pdf = CPDF_Document::CreateNew();
        if (!m_pdf) return -1;
        m_documentParts = std::make_unique<CPdfDocumentParts>(m_document, m_pdf.get());
    }
    m_output = CStreamRef::Share(stream);
    m_stage = 3;
    return 0;
}

int CPDFMaker::Build() {
    if (m_stage != 3 || !m_pdf) return -1;
    const int32_t count = m_document->GetPageCount();
    // Every page of the range is known before the first is written, so that
    // an action may go to a page written after it.
    if (const std::optional<PageRange> range = ResolvePageRange(m_options, count))
        for (int32_t i = range->first; i < range->end; ++i)
            if (CPage* page = m_document->GetPage(i)) m_documentParts->ExpectPage(page->GetID());
    // The result of ConvertPage is dropped on purpose of the loop: the callback returns true even
    // for a page that was left out, so the remaining pages are still converted.
    const bool converted = ForEachPageInRange(m_options, count, [&](int32_t index) {
        ConvertPage(m_document->GetPage(index), index);
        return true;
    });
    if (!converted) return -1;
    // Destinations that waited for a later page can be settled only now, when the pages of the
    // range have been written.
    m_documentParts->ResolvePendingDestinations();
    CPDF_Dictionary catalog = m_pdf->GetRoot();
    m_documentParts->WriteOutlines(catalog);
    m_documentParts->WriteDocumentInfo();
    m_documentParts->WriteEmbeddedFiles(catalog);
    FinishFonts();
    return 0;
}

int CPDFMaker::Finish() {
    if (m_stage != 3 || !m_pdf || !m_output) return -1;
    CPDF_Creator creator(m_pdf.get(), m_output.Get());
    const bool written = creator.Create();
    if (!written) ReportDiagnostic(DiagnosticSeverity::kError, "", "the PDF file was not written: " + creator.GetErrorText());
    // The document is released whether or not the write succeeded. Stage 4 then makes a further
    // SetOutput, Build or Finish return -1.
    ReleaseDocument();
    m_output.Reset();
    m_stage = 4;
    m_pageMatrix = CFX_Matrix();
    return written ? 0 : -1;
}

// ---- pages ------------------------------------------------------------------------------

CFX_Matrix CPDFMaker::ComputePageMatrix(float width, float height) {
    (void)width;
    // OFD measures millimetres downwards from the top, PDF measures points upwards from the
    // bottom. With a height of 297, y = 0 lands at 297 mm in points and y = 297 at 0; x is only
    // scaled.
    return {kPointsPerMm, 0, 0, -kPointsPerMm, 0, kPointsPerMm * height};
}

bool CPDFMaker::ConvertPage(CPage* page, int index) {
    if (!page) return false;
    // The use is held while the page is written, so that no release frees
    // its content under the makers.
    page->LoadContent(true);
    if (!page->GetContentProblem().empty()) {
        // A page that cannot be read gets no PDF page; the pages after it
        // follow in order.
        ReportDiagnostic(DiagnosticSeverity::kError, "page " + std::to_string(index + 1),
                         "the page cannot be read and is left out of the PDF: " + page->GetContentProblem());
        page->ReleaseUse();
        page->ReleaseContentIfUnused();
        return false;
    }
    // Both start as the page itself. DrawPage points m_resourcePage at a template while drawing
    // it, while m_currentPage stays on the page being converted.
    m_currentPage = m_resourcePage = page;
    m_pageBox = page->GetBox(kPhysicalBox);
    m_pageMatrix = ComputePageMatrix(m_pageBox.width, m_pageBox.height);
    m_effectiveBox = ComputeEffectiveBox(page);
    const CFX_RectF media = m_pageMatrix.TransformRect(m_pageBox);
    m_pageDict = m_pdf->CreateNewPage(-1, {media.left, media.top, media.left + media.width, media.top + media.height});
    if (!m_pageDict) {
        page->ReleaseUse();
        m_currentPage = m_resourcePage = nullptr;
        return false;
    }
    m_pageDict.SetFor("MediaBox", RectArray(*m_pdf, media));
    m_pageDict.SetFor("CropBox", RectArray(*m_pdf, m_pageMatrix.TransformRect(page->GetBox(kCropBox))));
    m_pageDict.SetNewDictFor("Resources");
    m_pageDict.SetIntegerFor("Rotate", page->GetRotate());
    m_documentParts->AddPage(page->GetID(), m_pageDict, m_pageMatrix);
    m_documentParts->SetCurrentPage(page, m_pageDict);

    {
        CPDF_Page pdfPage(m_pdf.get(), m_pageDict);
        m_rasterCount = 0;
        m_tooMany = false;
        // Pictures are counted only while DrawPage runs, so those made later for annotations or
        // stamps cannot turn the page into one picture.
        m_countPictures = true;
        {
            // The reader's work budget of a page drawing bounds the page's
            // writing too: a page that would take without end stops where
            // the reader's drawing stops.
            CRenderBudgetScope budget;
            DrawPage(page, pdfPage);
            // Asked inside the scope, while the budget object that holds the outcome still exists.
            if (RenderBudgetSpent())
                ReportDiagnostic(DiagnosticSeverity::kError, "page " + std::to_string(index + 1),
                                 "the page needs more work than a page drawing may take; its PDF page stops there: " +
                                     budget.Outcome().problem);
        }
        m_countPictures = false;
        if (m_tooMany) {
            m_pagesRenderedWhole.push_back(index);
            ReportDiagnostic(DiagnosticSeverity::kWarning, "page " + std::to_string(index + 1),
                             "more than 15 objects of the page need pictures: the page is written as one picture");
            RenderPageAsPicture(pdfPage);
        }
        WritePageContents(pdfPage);
    }
    // A page written as one picture gets no annotations, stamps or actions from these calls.
    if (!m_tooMany) {
        if (!m_options.SkipAnnotations()) WriteAnnotations();
        if (!m_options.SkipSeals()) WriteSealStamps();
        WritePageActions(page);
    }
    // The document parts let go of the page before its content may be released below.
    m_documentParts->SetCurrentPage(nullptr, {});
    m_pageDict = CPDF_Dictionary();
    page->ReleaseUse();
    page->ReleaseContentIfUnused();
    m_currentPage = m_resourcePage = nullptr;
    return true;
}

// Calls itself for templates, which may have templates of their own. Their forms go into the same
// PDF page, in drawing order.
void CPDFMaker::DrawPage(CPage* page, CPDF_PageObjectHolder& pdfPage) {
    if (m_tooMany) return;
    std::vector<CTemplatePage*> templates[3];
    std::vector<CLayer*> layers[3];
    const unsigned templateCount = page->GetTemplateCount();
    for (unsigned i = 0; i < templateCount; ++i) {
        CTemplateRef reference;
        if (!page->GetTemplate(i, reference)) continue;
        CTemplatePage* templatePage = page->GetTemplatePage(i);
        if (!templatePage) continue;
        // A ZOrder given on the page's reference wins over the one of the template page itself.
        const int zOrder =
            (reference.mask & CTemplateRef::kHasZOrder) ? reference.zOrder : templatePage->GetZOrder();
        // GroupOf returns only 0, 1 or 2, which keeps the index inside the three lists whatever
        // the file says.
        templates[GroupOf(zOrder)].push_back(templatePage);
    }
    const int layerCount = page->GetLayerCount();
    for (int i = 0; i < layerCount; ++i)
        if (CLayer* layer = page->GetLayer(i)) layers[GroupOf(layer->GetType())].push_back(layer);
    // Drawing order is written out because it is not the order of the codes: 2, then 0, then 1.
    // Within a group the templates come first, so the page's own layers lie over them.
    for (int group : {kLayerBackground, kLayerBody, kLayerForeground}) {
        for (CTemplatePage* templatePage : templates[group]) {
            if (m_options.SkipTemplates()) break;
            // Each template costs one unit of the page's budget. Once that is spent, the rest of
            // this page level is left out.
            if (!ChargeRenderWork(kWorkObjects, 1)) return;
            // A template page that names itself, directly or further down,
            // is drawn once, at its first place on the path.
            CRipPathGuard guard(templatePage);
            if (!guard.Entered()) continue;
            templatePage->LoadContent(true);
            // Resource IDs are looked up through m_resourcePage, so it has to name the template
            // while its objects are drawn and the outer page again for the layers that follow.
            CPage* outer = m_resourcePage;
            m_resourcePage = templatePage;
            DrawPage(templatePage, pdfPage);
            m_resourcePage = outer;
            // Comes before the test of m_tooMany, so that the use taken by LoadContent is given
            // back on both ways out.
            templatePage->ReleaseUse();
            if (m_tooMany) return;
        }
        for (CLayer* layer : layers[group]) {
            auto formObject = std::make_unique<CPDF_FormObject>();
            // The form's box keeps its place on the page, matching the objects, which are made
            // with the page matrix as well.
            formObject->m_pForm = NewFormForArea(m_effectiveBox, m_pageMatrix);
            if (!formObject->m_pForm) continue;
            DrawLayerObjects(*formObject->m_pForm, layer);
            // The half-drawn layer can be dropped, because RenderPageAsPicture clears the page and
            // draws it anew.
            if (m_tooMany) return;
            if (formObject->m_pForm->GetPageObjectCount() == 0) continue;
            // The content is generated while formObject still owns the form; after the move below
            // the pointer is null. A layer that produced no objects adds no form at all.
            WriteFormContent(*formObject);
            pdfPage.AppendPageObject(std::move(formObject));
        }
    }
}

void CPDFMaker::DrawLayerObjects(CPDF_PageObjectHolder& holder, CLayer* layer) {
    const int count = layer->GetObjectCount();
    for (int i = 0; i < count && !m_tooMany; ++i)
        if (CGraphicObject* object = layer->GetObject(i)) MakeObject(*this, holder, object, m_pageMatrix, 255);
}

// Tells whether another picture may be made. Exactly kMaxPictures are allowed on a page; the next
// one sets m_tooMany, which ends the loops in DrawPage and DrawLayerObjects. Outside the counted
// part the answer is always true.
bool CPDFMaker::CountPicture() {
    if (!m_countPictures) return true;
    if (++m_rasterCount > kMaxPictures) m_tooMany = true;
    return !m_tooMany;
}

std::unique_ptr<CFX_DIBitmap> CPDFMaker::RenderPageBitmap() {
    if (!m_currentPage) return nullptr;
    CFX_RectF box;
    m_currentPage->GetVisibleBox(box);
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(box.width > 0) || !(box.height > 0)) return nullptr;
    const double w = PicturePixels(box.width), h = PicturePixels(box.height);
    // The range is tested before the casts, since converting a NaN or a far too large double to an
    // integer is undefined.
    if (!(w >= 1 && h >= 1 && w <= 1e6 && h <= 1e6) ||
        !CFX_DIBitmap::IsSizeAllowed(static_cast<int64_t>(w), static_cast<int64_t>(h)))
        return nullptr;
    // The scale comes from the rounded pixel counts, so the box fills the bitmap exactly: a width
    // of 10.3 rounded to 41 pixels is scaled by 41 / 10.3. The offsets bring the left and top
    // edges of the box to pixel 0.
    const CFX_Matrix matrix(static_cast<float>(w / box.width), 0, 0, static_cast<float>(h / box.height),
                            static_cast<float>(-box.left * w / box.width), static_cast<float>(-box.top * h / box.height));
    std::unique_ptr<CFX_DIBitmap> drawn =
        RenderPageToNewBitmap(m_currentPage, matrix, static_cast<int>(w), static_cast<int>(h), 0xFFFFFFFF, nullptr);
    // FlatePictureRows accepts only this format.
    return drawn ? drawn->CloneConvert(DibFormat::kBgr) : nullptr;
}

bool CPDFMaker::RenderPageAsPicture(CPDF_Page& pdfPage) {
    // Objects drawn before the limit was passed would otherwise appear a second time, beside the
    // picture.
    pdfPage.ClearPageObjects();
    std::unique_ptr<CFX_DIBitmap> bitmap = RenderPageBitmap();
    if (!bitmap) return false;
    auto image = std::make_shared<CPDF_Image>(m_pdf.get());
    // The page's own pixels, losslessly: such a page is mostly fine lines
    // and small print in colour, which a JPEG's ringing and halved colour
    // resolution blur (JPEG only when the lossless stream cannot be made).
    std::string samples;
    CPDF_Stream stream;
    if (FlatePictureRows(*bitmap, samples)) {
        stream = NewCodedImage(*m_pdf, bitmap->GetWidth(), bitmap->GetHeight(), 3, "FlateDecode", samples);
        // The rows carry their PNG filters.
        CPDF_Dictionary parameters = stream ? stream.GetDict().SetNewDictFor("DecodeParms") : CPDF_Dictionary();
        // Predictor 15 announces PNG rows with a filter number each. The other entries give the
        // row length: 3 colours of 8 bits over 100 columns make 300 bytes after that number.
        const bool described =
            parameters && parameters.SetIntegerFor("Predictor", 15) && parameters.SetIntegerFor("Colors", 3) &&
            parameters.SetIntegerFor("BitsPerComponent", 8) && parameters.SetIntegerFor("Columns", bitmap->GetWidth());
        // Without complete parameters the filtered rows would be decoded as plain samples, so the
        // stream is given up and the lossy coding below takes over.
        if (!described) stream = CPDF_Stream();
    }
    if (stream) {
        image->SetStream(stream);
        image->SetInfo(bitmap->GetWidth(), bitmap->GetHeight(), false);
    } else if (!SetImageBitmap(*image, PdfImageSource{bitmap.get(), {}, false}, kImageLossy)) {
        return false;
    }
    CFX_RectF visible;
    m_currentPage->GetVisibleBox(visible);
    const CFX_RectF placed = m_pageMatrix.TransformRect(visible);
    PushGraphicState();
    auto object = std::make_unique<CPDF_ImageObject>();
    object->m_pImage = image;
    // A PDF image fills the unit square, so the matrix stretches it to the placed width and height
    // and moves it to the corner of the visible box.
    object->m_Matrix = CFX_Matrix(placed.width, 0, 0, placed.height, placed.left, placed.top);
    ApplyGraphicState(*object, true, false, true);
    pdfPage.AppendPageObject(std::move(object));
    PopGraphicState();
    return true;
}

void CPDFMaker::WritePageContents(CPDF_Page& pdfPage) {
    std::string buffer;
    buffer.reserve(20480);
    CPDF_ContentWriter writer;
    writer.GeneratePageContent(buffer, &pdfPage);
    if (!pdfPage.SetContentBytes(buffer))
        ReportDiagnostic(DiagnosticSeverity::kError, "", "a page's content could not be stored in the PDF");
}

void CPDFMaker::WritePageActions(CPage* page) {
    CActions* actions = page->GetActions();
    if (!actions || actions->GetCount() == 0) return;
    // The Screen annotation of the page's own actions covers the page's
    // effective box.
    m_documentParts->AttachActions(actions, m_pageMatrix.TransformRect(m_effectiveBox));
}

// ---- graphics state ---------------------------------------------------------------------

void CPDFMaker::PushGraphicState() { m_savedStates.push_back(m_graphic); }

void CPDFMaker::PopGraphicState() {
    // A pop without a matching push leaves the current state as it is.
    if (m_savedStates.empty()) return;
    m_graphic = std::move(m_savedStates.back());
    m_savedStates.pop_back();
}

// Clip and general state go onto the object in any case; colour, text and line state only when the
// caller asks for them.
void CPDFMaker::ApplyGraphicState(CPDF_PageObject& object, bool colour, bool text, bool line) {
    object.m_ClipPath = m_graphic.clip;
    object.m_GeneralState = m_graphic.general;
    if (colour) object.m_ColorState = m_graphic.colour;
    if (text) object.m_TextState = m_graphic.text;
    if (line) object.m_GraphState = m_graphic.graph;
}

// ---- resources and images ---------------------------------------------------------------

CResourceObject* CPDFMaker::FindResource(uint32_t id, int kind) {
    // ID 0 stands for no reference, as with the mask of an image that has none.
    if (id == 0) return nullptr;
    CResourceObject* resource = CRipPubFun::GetResourceByID(m_resourcePage ? m_resourcePage : m_currentPage, id);
    // The document's resources are asked directly only when no page is in hand.
    if (!resource && !m_resourcePage && !m_currentPage)
        if (CResources* resources = m_document->GetResources()) resource = resources->GetResourceByID(id).get();
    // Also runs when the ID was found but names a resource of another kind, since the same ID may
    // be found again under the wanted kind.
    if (!resource || resource->GetType() != kind)
        resource = FindPageResourceOfType(m_resourcePage, std::to_string(id), kind);
    // The kind is tested once more, because callers cast the result to the matching class without
    // a test of their own.
    return resource && resource->GetType() == kind ? resource : nullptr;
}

std::shared_ptr<CPDF_Image> CPDFMaker::FindImageByDigest(const CFX_DIBitmap& bitmap, std::string& digest) {
    // The digest is handed back even when nothing is found, so that the caller can register the
    // new image without hashing the pixels again.
    digest = PixelDigest(bitmap);
    auto it = m_images.find(digest);
    return it == m_images.end() ? nullptr : it->second;
}

void CPDFMaker::RegisterImage(const std::shared_ptr<CPDF_Image>& image, const std::string& digest) {
    if (image && !digest.empty()) m_images.emplace(digest, image);
}

std::shared_ptr<CPDF_Image> CPDFMaker::ImageOfBitmap(const CFX_DIBitmap& bitmap, bool lossy) {
    std::string digest;
    // The digest does not record the coding, so pixels already stored losslessly are reused even
    // when lossy is asked for, and the other way round.
    if (std::shared_ptr<CPDF_Image> found = FindImageByDigest(bitmap, digest)) return found;
    // A 1-bit picture (JBIG2) draws black where it is set and clear
    // elsewhere, as the reader draws it.
    std::unique_ptr<CFX_DIBitmap> converted;
    const CFX_DIBitmap* source = &bitmap;
    if (bitmap.GetFormat() == DibFormat::kMask) {
        // Only the source of the new image changes. The digest stays that of the 1-bit picture,
        // under which the next equal one will be found.
        converted = bitmap.CloneConvert(DibFormat::kBgra);
        if (!converted) return nullptr;
        source = converted.get();
    }
    auto image = std::make_shared<CPDF_Image>(m_pdf.get());
    if (!SetImageBitmap(*image, PdfImageSource{source, {}, false}, lossy ? kImageLossy : kImageLossless))
        return nullptr;
    RegisterImage(image, digest);
    return image;
}

std::shared_ptr<CPDF_Image> CPDFMaker::ImageOfResource(uint32_t resourceId, uint32_t maskId) {
    const auto key = std::make_pair(resourceId, maskId);
    if (auto it = m_imagesByResource.find(key); it != m_imagesByResource.end()) return it->second;
    std::shared_ptr<CPDF_Image> made;
    auto* resource = static_cast<CMultimedia*>(FindResource(resourceId, kResourceMultimedia));
    std::vector<uint8_t> bytes;
    // The bytes are filled by the decoding and kept until the end, because a plain JPEG is
    // embedded from them rather than from the decoded pixels.
    std::unique_ptr<CDecodedImage> decoded = DecodeResource(resource, bytes);
    if (!decoded) {
        ReportDiagnostic(DiagnosticSeverity::kError, "ResourceID " + std::to_string(resourceId),
                         "the image is missing or cannot be decoded; it is left out of the PDF");
        // The failure is remembered as null, so a broken image used many times is decoded and
        // reported once for each pair of image and mask.
        m_imagesByResource[key] = nullptr;
        return nullptr;
    }
    const CFX_DIBitmap* bitmap = decoded->GetBitmap();
    std::unique_ptr<CFX_DIBitmap> masked;
    if (maskId != 0) {
        std::vector<uint8_t> maskBytes;
        std::unique_ptr<CDecodedImage> maskImage =
            DecodeResource(static_cast<CMultimedia*>(FindResource(maskId, kResourceMultimedia)), maskBytes);
        // Only a 1-bit picture serves as a mask, as the reader takes it.
        if (const CFX_DIBitmap* mask = maskImage ? maskImage->GetMaskBitmap() : nullptr) {
            // The mask may have other dimensions than the image, so it is brought to the image's
            // size before its values go into the alpha channel.
            std::unique_ptr<CFX_DIBitmap> sized = MaskAtSize(*mask, bitmap->GetWidth(), bitmap->GetHeight());
            masked = bitmap->CloneConvert(DibFormat::kBgra);
            if (sized && masked) {
                masked->MultiplyAlphaByMask(*sized);
                // Until this line bitmap points at the decoded picture, so without a usable mask
                // the image goes in unmasked.
                bitmap = masked.get();
            }
        }
    }
    std::string digest;
    // A second lookup, now by pixels: two resources with different IDs but equal pictures share
    // one image in the PDF.
    made = FindImageByDigest(*bitmap, digest);
    if (!made) {
        const ImageInfo& info = decoded->GetInfo();
        // A masked picture cannot pass its file through, since the JPEG data does not contain the
        // mask.
        if (bitmap != masked.get() && IsPlainJpeg(info)) {
            // A JPEG file is the image's data as it stands: no second loss.
            CPDF_Stream stream =
                NewCodedImage(*m_pdf, info.width, info.height, info.components, "DCTDecode",
                              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            if (stream) {
                made = std::make_shared<CPDF_Image>(m_pdf.get());
                made->SetStream(stream);
                made->SetInfo(info.width, info.height, false);
                RegisterImage(made, digest);
            }
        } else {
            made = ImageOfBitmap(*bitmap, false);
        }
    }
    m_imagesByResource[key] = made;
    return made;
}

// ---- forms ------------------------------------------------------------------------------

std::shared_ptr<CPDF_Form> CPDFMaker::NewFormForBox(const CFX_RectF& box, const CFX_Matrix& matrix) {
    // Only the size of the mapped box is used and the form starts at the origin. A box mapped to
    // left 50, top 100, width 200 and height 80 gives 0, 0, 200, 80 here, but 50, 100, 250, 180 in
    // NewFormForArea.
    const CFX_RectF mapped = matrix.TransformRect(box);
    return CPDF_Form::Create(m_pdf.get(), {0, 0, mapped.width, mapped.height});
}

std::shared_ptr<CPDF_Form> CPDFMaker::NewFormForArea(const CFX_RectF& box, const CFX_Matrix& matrix) {
    const CFX_RectF mapped = matrix.TransformRect(box);
    return CPDF_Form::Create(m_pdf.get(),
                             {mapped.left, mapped.top, mapped.left + mapped.width, mapped.top + mapped.height});
}

void CPDFMaker::WriteFormContent(CPDF_FormObject& formObject) {
    if (!formObject.m_pForm || !formObject.m_pForm->GetStream()) return;
    std::string buffer;
    buffer.reserve(20480);
    CPDF_ContentWriter writer;
    writer.GenerateFormContent(buffer, &formObject);
    formObject.m_pForm->SetContentBytes(buffer);
}

CPageBlockObject* CPDFMaker::UnitContent(CCompositeUnit* unit) {
    // The cache is made on the first composite unit, so documents without one do without it.
    if (!m_unitContent) m_unitContent = std::make_unique<CRipContentCache>();
    return m_unitContent->GetUnitContent(unit);
}

// The key is the unit's address together with the alpha, so the same unit drawn at another opacity
// gets a form of its own.
std::shared_ptr<CPDF_Form> CPDFMaker::FindUnitForm(const CCompositeUnit* unit, uint8_t alpha) const {
    auto it = m_unitForms.find({unit, alpha});
    return it == m_unitForms.end() ? nullptr : it->second;
}

void CPDFMaker::KeepUnitForm(const CCompositeUnit* unit, uint8_t alpha, std::shared_ptr<CPDF_Form> form) {
    // Assignment replaces a form kept earlier under the same key, whereas RegisterImage keeps the
    // first.
    m_unitForms[{unit, alpha}] = std::move(form);
}

// ---- borders ----------------------------------------------------------------------------

bool CPDFMaker::BuildBorderPath(CFX_PathData& path, const CFX_RectF& box, const CBorder* border, bool& rounded) {
    rounded = false;
    path.Clear();
    // False means there is no border to build: none given, or a box without area.
    if (!border || !(box.width > 0) || !(box.height > 0)) return false;
    // A width of practically zero returns true with an empty path, which lets the caller tell an
    // invisible border from a missing one.
    if (std::fabs(border->GetLineWidth()) < 0.001f) return true;
    const float a = border->GetHorizonalCornerRadius(), b = border->GetVerticalCornerRadius();
    // Corners are rounded only when both radii are positive; radii of 3 and 0 give a plain
    // rectangle.
    if (a > 0 && b > 0) {
        path = BuildRoundRectPath(box, a, b);
        rounded = true;
        return true;
    }
    path = CFX_PathData::FromRect(box);
    return true;
}

CFX_PathData CPDFMaker::BuildRoundRectPath(const CFX_RectF& box, float a, float b) {
    // The reader's rounded rectangle: four lines and four quarter curves.
    CFX_PathData path;
    CImageRip::BuildRoundedRectPath(path, box, a, b);
    return path;
}

// ---- pictures of objects -----------------------------------------------------------------

bool CPDFMaker::NeedsRaster(CGraphicObject* object) {
    // Decides from the object's properties alone and draws nothing. The first feature that calls
    // for a picture ends the search; kinds not listed in the switch never need one here.
    auto* unit = dynamic_cast<CGraphicUnit*>(object);
    if (!unit) return false;
    switch (object->GetObjectKind()) {
        case kObjectText: {
            auto* text = static_cast<CTextObject*>(object);
            if (IsPatternOrShading(text->GetFillColor(true)) || IsPatternOrShading(text->GetStrokeColor(true)))
                return true;
            // Only the weights 400 and 700 get by; a weight of 500, for example, makes the text a
            // picture.
            if (text->GetWeight() != 400 && text->GetWeight() != 700) return true;
            break;
        }
        case kObjectPath: {
            auto* path = static_cast<CPathObject*>(object);
            if (IsPatternOrShading(path->GetFillColor(true)) || IsPatternOrShading(path->GetStrokeColor(true)))
                return true;
            break;
        }
        case kObjectImage: {
            const CBorder* border = static_cast<CImageObject*>(object)->GetBorder();
            if (border && IsPatternOrShading(border->GetBorderColor())) return true;
            break;
        }
        // A composite is judged by its own clips alone; the objects inside it are not looked at
        // here.
        case kObjectComposite: break;
        default: return false;
    }
    const CClips* clips = unit->GetClips();
    for (int c = 0; clips && c < clips->GetClipCount(); ++c) {
        const CClip* clip = clips->GetClip(c);
        if (!clip) continue;
        // The limit applies to each clip: two clips of one area each pass this test, while one
        // clip of two areas does not.
        if (clip->GetAreaCount() > 1) return true;
        for (int a = 0; a < clip->GetAreaCount(); ++a) {
            const CClipArea* area = clip->GetArea(a);
            if (!area) continue;
            if (!ToMatrix(area->GetCTM()).IsIdentity()) return true;
            if (const CPathObject* path = area->GetPath(); path && path->IsStroke()) return true;
            // Stricter than for drawn text: a weight of 700 passes above, but as clip text it
            // makes the object a picture.
            if (const CTextObject* text = area->GetText(); text && (text->IsStroke() || text->GetWeight() != 400))
                return true;
        }
    }
    return false;
}

std::unique_ptr<CFX_DIBitmap> CPDFMaker::RenderObjectBitmap(CGraphicObject* object) {
    auto* unit = dynamic_cast<CGraphicUnit*>(object);
    // The drawing below goes through the page that owns the object, so without a resource page
    // there is nothing to draw from.
    if (!unit || object->GetObjectKind() == kObjectPageBlock || !m_resourcePage) return nullptr;
    const OfdBox b = unit->GetBoundary();
    if (!(b.width > 0) || !(b.height > 0)) return nullptr;
    const double w = PicturePixels(b.width), h = PicturePixels(b.height);
    // Sizes come from the document: a picture the bitmap cap refuses is
    // not drawn.
    if (!(w >= 1 && h >= 1 && w <= 1e6 && h <= 1e6) ||
        !CFX_DIBitmap::IsSizeAllowed(static_cast<int64_t>(w), static_cast<int64_t>(h)))
        return nullptr;
    // This format has an alpha channel, unlike the page picture, because the object is placed
    // among others on the page.
    auto bitmap = CFX_DIBitmap::Create(static_cast<int>(w), static_cast<int>(h), DibFormat::kBgra);
    if (!bitmap) return nullptr;
    // Maps the object's boundary onto the whole bitmap: with x = 30 and a width of 20, position 30
    // lands on column 0 and position 50 on the right edge.
    const CFX_Matrix matrix(static_cast<float>(w / b.width), 0, 0, static_cast<float>(h / b.height),
                            static_cast<float>(-b.x * w / b.width), static_cast<float>(-b.y * h / b.height));
    if (!RenderPageToBitmap(m_resourcePage, matrix, bitmap.get(), nullptr, object)) return nullptr;
    return bitmap;
}

}  // namespace XK
