/*
 * Turns the pages of a PDF into pages of a new OFD document. Open sets up source and target,
 * Convert adds the pages, and Finish completes and writes the package, then lets both documents
 * go. Walk tries ConvertObject on the page objects in order and falls back to a drawn picture when
 * it returns false; a form leads ConvertObject back into Walk one level deeper. The matrix to
 * millimetres, the inherited alpha and the chain of Enclosing records travel down as arguments.
 */
#include "ofd/convert/CConvert_PDFToOFD.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "ofd/convert/OfdPackageOutput.h"
#include "ofd/convert/PageRange.h"
#include "ofd/document/CDocInfo.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CWriteCreator.h"
#include "ofd/page/CContent.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Form.h"
#include "ofd/pdfext/CPDF_FormObject.h"
#include "ofd/pdfext/CPDF_ImageObject.h"
#include "ofd/pdfext/CPDF_Page.h"
#include "ofd/pdfext/CPDF_PathObject.h"
#include "ofd/pdfext/CPDF_ShadingObject.h"
#include "ofd/pdfext/CPDF_TextObject.h"
#include "ofd/convert/PDFToOFD_p.h"

namespace XK {

// The remainder keeps its sign in C++, hence the added 4: -90 gives quarter -1, then 3, then 270.
// A value of 450 gives 5 % 4 = 1 and so 90.
int OfdRotationOfPdfRotate(int degrees) {
    if (degrees % 90 != 0) return 0;
    int quarter = (degrees / 90) % 4;
    if (quarter < 0) quarter += 4;
    return quarter * 90;
}

std::wstring OfdDateOfPdfDate(const std::string& pdfDate) {
    std::string text = pdfDate;
    if (text.rfind("D:", 0) == 0) text = text.substr(2);
    int fields[6] = {0, 1, 1, 0, 0, 0};
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        // Text that ends before a field is complete leaves that field and the later ones at their
        // defaults: D:202403 gives 2024-03-01 00:00:00. A year cut short gives an empty result.
        if (at + static_cast<size_t>(widths[i]) > text.size()) {
            if (i == 0) return {};
            break;
        }
        int value = 0;
        for (int k = 0; k < widths[i]; ++k) {
            const char c = text[at + static_cast<size_t>(k)];
            if (c < '0' || c > '9') return i == 0 ? std::wstring() : std::wstring();
            value = value * 10 + (c - '0');
        }
        fields[i] = value;
        at += static_cast<size_t>(widths[i]);
    }
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", fields[0], fields[1], fields[2], fields[3],
                  fields[4], fields[5]);
    return std::wstring(out, out + std::char_traits<char>::length(out));
}

CGraphicObject* CConvert_PDFToOFD::Container::Add(int kind) {
    if (layer) return layer->AddObject(kind, -1);
    if (block) return block->AddObject(kind, -1);
    return nullptr;
}

void CConvert_PDFToOFD::Container::RemoveLast() {
    if (layer && layer->GetObjectCount() > 0) layer->RemoveObject(layer->GetObjectCount() - 1);
    if (block && block->GetObjectCount() > 0) block->RemoveObject(block->GetObjectCount() - 1);
}

CConvert_PDFToOFD::CConvert_PDFToOFD(CStreamRef input, CStreamRef output, const ConvertOptions& options)
    : CConverter(std::move(input), std::move(output), options) {}

CConvert_PDFToOFD::~CConvert_PDFToOFD() {
    // The creator's documents go first; then the PDF.
    m_creator.reset();
    m_pdf.reset();
}

// m_currentPage counts from 0 and is shown from 1, so ConvertPage sets it before anything is
// noted. After 1000 entries further notes are dropped, which bounds the list.
void CConvert_PDFToOFD::Note(std::string text) {
    if (m_notes.size() < 1000) m_notes.push_back("page " + std::to_string(m_currentPage + 1) + ": " + std::move(text));
}

bool CConvert_PDFToOFD::Open() {
    if (!InputStream || !OutputStream) return false;
    std::string error;
    m_pdf = CPDF_Document::OpenForRewrite(InputStream.Get(), &error);
    if (!m_pdf) return false;
    m_creator.reset(CreateWriteCreator());
    m_document = m_creator ? m_creator->NewDocument(-1) : nullptr;
    return m_document != nullptr;
}

bool CConvert_PDFToOFD::Convert() {
    if (!m_pdf || !m_document) return false;
    // The result of ConvertPage is not passed on: a page that fails is passed over and does not
    // turn Convert false.
    return ForEachPageInRange(Options, m_pdf->GetPageCount(), [this](int32_t index) {
        ConvertPage(index);
        return true;
    });
}

bool CConvert_PDFToOFD::ConvertPage(int index) {
    m_currentPage = index;
    CPDF_Dictionary dict = m_pdf->GetPageDictionary(index);
    if (!dict) return false;  // no OFD page for a page the tree cannot give
    CPDF_Page page(m_pdf.get(), dict);
    if (!page.ParseContent()) Note("the page content cannot be read");
    for (const std::string& note : page.GetNotes()) Note(note);

    CPage* ofdPage = m_document->InsertPage(-1);
    if (!ofdPage) return false;
    int rotate = 0;
    if (page.GetRotate(rotate)) ofdPage->SetRotate(OfdRotationOfPdfRotate(rotate));
    const CFX_FloatRect box = page.GetPageBox();
    const float w = box.Width() * kMmPerPoint;
    const float h = box.Height() * kMmPerPoint;
    ofdPage->SetBox(0, CFX_RectF{0, 0, w, h});
    // The page box's top-left corner to (0, 0), y down, points to mm.
    const CFX_Matrix m(kMmPerPoint, 0, 0, -kMmPerPoint, -box.left * kMmPerPoint, box.top * kMmPerPoint);
    CContent* content = ofdPage->GetContent();
    if (!content) content = ofdPage->CreateContent();
    CLayer* layer = content ? content->AddLayer(-1) : nullptr;
    if (!layer) return false;
    Container container;
    container.layer = layer;
    Walk(page, container, m, 255, nullptr, 0);
    ConvertAnnots(page, m_document->GetPageIndex(ofdPage), m);
    if (Options.PageConverted) Options.PageConverted(Options.UserData, m_document, ofdPage);
    return true;
}

void CConvert_PDFToOFD::Walk(const CPDF_PageObjectHolder& holder, Container container, const CFX_Matrix& m, int alpha,
                             Enclosing* enclosing, int depth) {
    for (size_t i = 0; i < holder.GetPageObjectCount(); ++i) {
        const CPDF_PageObject* object = holder.GetPageObjectByIndex(i);
        if (!object) continue;
        CGraphicObject* made = nullptr;
        const bool native = ConvertObject(*object, container, m, alpha, enclosing, depth, made);
        // ConvertObject sets this flag on meeting a shading the form cannot keep. Objects already
        // put in the block can be left there, since the caller removes the block as a whole.
        if (enclosing && enclosing->rasterise) return;  // the form is drawn whole
        if (!native) {
            // On false, ConvertObject leaves nothing of its own behind, so the picture takes the
            // object's place in the drawing order.
            auto* image = dynamic_cast<CImageObject*>(container.Add(kObjectImage));
            if (!image) continue;
            if (!Rasterise(*object, image, m)) {
                container.RemoveLast();
                continue;
            }
            made = image;
        }
        auto* unit = dynamic_cast<CGraphicUnit*>(made);
        if (!unit) continue;
        if (alpha < 255) unit->SetAlpha(unit->GetAlpha() * alpha / 255);
        bool hidden = object->m_bHiddenByOC;
        // Hiding is inherited: one hidden form anywhere up the chain hides the object, which is
        // kept in the page as invisible and not dropped.
        for (const Enclosing* e = enclosing; e && !hidden; e = e->outer) hidden = e->hidden;
        if (hidden) unit->SetVisible(false);
        if (!native) ApplyClip(*object, unit, m);
    }
}

namespace {

// The clip of a form object applied to every object of its page block.
template <typename Apply>
void ForEachUnit(CPageBlockObject* block, Apply apply) {
    // Page blocks are entered and not passed to apply, so a clip reaches the objects at the bottom
    // of nested forms. An inner form finishes first, so its clip is applied before the outer one.
    for (int i = 0; i < block->GetObjectCount(); ++i) {
        CGraphicObject* child = block->GetObject(i);
        if (auto* inner = dynamic_cast<CPageBlockObject*>(child)) ForEachUnit(inner, apply);
        else if (auto* unit = dynamic_cast<CGraphicUnit*>(child)) apply(unit);
    }
}

}  // namespace

// Has three outcomes: true with made set is a converted object, true with made null is one to
// leave out, and false asks Walk for a picture. A branch that appended an object removes it before
// returning false, because Walk appends the picture straight after.
bool CConvert_PDFToOFD::ConvertObject(const CPDF_PageObject& object, Container container, const CFX_Matrix& m,
                                      int alpha, Enclosing* enclosing, int depth, CGraphicObject*& made) {
    made = nullptr;
    // A clip made of text outlines has no OFD form here: the object is
    // drawn as a picture, which keeps it.
    if (object.m_ClipPath.GetTextCount() > 0) return false;
    switch (object.GetType()) {
        case CPDF_PageObject::kText: {
            auto* text = dynamic_cast<CTextObject*>(container.Add(kObjectText));
            if (!text) return true;
            if (!ConvertText(static_cast<const CPDF_TextObject&>(object), text, m)) {
                container.RemoveLast();
                return false;
            }
            made = text;
            return true;
        }
        case CPDF_PageObject::kPath: {
            auto* path = dynamic_cast<CPathObject*>(container.Add(kObjectPath));
            if (!path) return true;
            if (!ConvertPath(static_cast<const CPDF_PathObject&>(object), path, m)) {
                container.RemoveLast();
                return false;
            }
            made = path;
            return true;
        }
        case CPDF_PageObject::kImage: {
            auto* image = dynamic_cast<CImageObject*>(container.Add(kObjectImage));
            if (!image) return true;
            if (!ConvertImage(static_cast<const CPDF_ImageObject&>(object), image, m)) {
                container.RemoveLast();
                return false;
            }
            made = image;
            return true;
        }
        case CPDF_PageObject::kShading: {
            const auto& shading = static_cast<const CPDF_ShadingObject&>(object);
            // Inside a form such a shading turns the whole form into a picture; true is returned
            // because Walk looks at the flag first. Directly on a page enclosing is null, and
            // ConvertShading decides for this one object.
            if (enclosing && !(shading.m_pInfo && shading.m_pInfo->simple)) {
                enclosing->rasterise = true;
                return true;
            }
            auto* path = dynamic_cast<CPathObject*>(container.Add(kObjectPath));
            if (!path) return true;
            if (!ConvertShading(shading, path, m)) {
                container.RemoveLast();
                return false;
            }
            made = path;
            return true;
        }
        case CPDF_PageObject::kForm: {
            const auto& form = static_cast<const CPDF_FormObject&>(object);
            // The depth test ends the recursion for forms that contain themselves; a form at the
            // limit is left out without a picture.
            if (!form.m_pForm || depth >= CPDF_Page::kMaxFormDepth) return true;
            auto* block = dynamic_cast<CPageBlockObject*>(container.Add(kObjectPageBlock));
            if (!block) return true;
            const CPDF_GeneralState::Data* general = form.m_GeneralState.GetObject();
            int formAlpha = alpha;
            if (general) {
                // A fillAlpha of 0.5 rounds to 128, giving 255 * 128 / 255 = 128 for the form; a
                // second such form inside it gets 128 * 128 / 255 = 64 by integer division.
                const int own = static_cast<int>(std::lround(general->fillAlpha * 255.0f));
                if (own != 255) formAlpha = alpha * own / 255;
            }
            Enclosing inner;
            inner.form = &form;
            inner.matrix = m;
            inner.outer = enclosing;
            inner.hidden = form.m_bHiddenByOC;
            Container blockContainer;
            blockContainer.block = block;
            Walk(*form.m_pForm, blockContainer, CFX_Matrix::Concat(form.m_FormMatrix, m), formAlpha, &inner, depth + 1);
            // The flag belongs to this form's record alone, so the innermost form around the
            // shading becomes the picture and an outer form can stay a page block.
            if (inner.rasterise) {
                // A form that holds a shading OFD cannot say is drawn whole.
                container.RemoveLast();
                Note("a form with a shading drawn as a picture");
                return false;
            }
            ForEachUnit(block, [&](CGraphicUnit* unit) { ApplyClip(form, unit, m); });
            made = block;
            return true;
        }
    }
    return true;
}

void CConvert_PDFToOFD::SetExtraPageImages(std::vector<ExtraPageImage> images) { m_extraImages = std::move(images); }

bool CConvert_PDFToOFD::Finish() {
    if (!m_creator || !m_pdf || !m_document || !OutputStream) return false;
    for (const ExtraPageImage& record : m_extraImages) {
        // Pages are counted in the new OFD document: 1 is its first page, index 0 for GetPage, and
        // a value below 1 yields no page.
        CPage* page = record.page >= 1 ? m_document->GetPage(record.page - 1) : nullptr;
        CLayer* layer = page ? page->GetLayer(0) : nullptr;
        if (!layer || record.bytes.empty()) continue;  // a record naming no page is skipped
        const uint32_t resource = AddImageResource(m_document, record.bytes, L"bmp");
        if (!resource) continue;
        auto* image = dynamic_cast<CImageObject*>(layer->AddObject(kObjectImage, -1));
        if (!image) continue;
        const float k = 0.3527f;
        // No flip is needed, as y already grows downwards. With x1 = 72 and x2 = 172 the left edge
        // is at 72 * 0.3527 = 25.39 mm and the width is 35.27 mm.
        const OfdBox boundary{static_cast<float>(record.x1 * k), static_cast<float>(record.y1 * k),
                              static_cast<float>((record.x2 - record.x1) * k),
                              static_cast<float>((record.y2 - record.y1) * k)};
        image->SetBoundary(boundary);
        image->SetResourceID(resource);
        // An OFD image fills a unit square that the CTM scales to the boundary's size; the offsets
        // are 0 because the boundary already carries the position.
        image->SetCTM(OfdMatrix{boundary.width, 0, 0, boundary.height, 0, 0});
    }
    m_extraImages.clear();
    if (CDocInfo* info = m_document->GetDocInfo(true)) {
        const std::wstring now = LocalDateTimeText();
        info->SetCreationDate(now);
        info->SetModDate(now);
    }
    const bool written = WriteOfdPackage(*m_creator, OutputStream.Get());
    // m_document belongs to the creator and is cleared with it, so GetOfdDocument gives null from
    // here on and another Finish returns false.
    m_creator.reset();
    m_document = nullptr;
    m_pdf.reset();
    return written;
}

std::unique_ptr<CConverter> MakePdfToOfdConverter(CStreamRef input, CStreamRef output, const ConvertOptions& options) {
    return std::make_unique<CConvert_PDFToOFD>(std::move(input), std::move(output), options);
}

}  // namespace XK
