// Annotations and seal stamps of the page-object writer. An annotation
// keeps its look: its Appearance block is made by a block maker into a
// Form XObject that becomes the PDF annotation's normal appearance. A seal
// stamp becomes a "Stamp" annotation whose appearance paints the seal's
// picture under the Multiply blend mode.
#include <cmath>

#include "ofd/convert/CPDFMaker.h"
#include "ofd/convert/OFDToPDF_p.h"
#include "ofd/convert/PDFMaker_doc.h"
#include "ofd/convert/PDFMaker_p.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/page/CCompositeObject.h"
#include "ofd/page/CCompositeUnit.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CResourceObject.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Form.h"
#include "ofd/pdfext/CPDF_FormObject.h"
#include "ofd/pdfext/CPDF_ImageObject.h"
#include "ofd/pdfext/SealImage.h"
#include "ofd/render/CSealRip.h"
#include "ofd/render/RipContent_p.h"

namespace XK {

using namespace ofdtopdf;

void CPDFMaker::AddQuadPoints(CPDF_Array& array, CPageBlockObject* block, const CFX_Matrix& matrix, float ox, float oy,
                              int depth) {
    if (!block || depth > CRipPathGuard::kMaxDepth) return;
    for (int i = 0; i < block->GetObjectCount(); ++i) {
        CGraphicObject* object = block->GetObject(i);
        if (!object) continue;
        switch (object->GetObjectKind()) {
            case kObjectComposite: {
                auto* composite = static_cast<CCompositeObject*>(object);
                auto* unit =
                    static_cast<CCompositeUnit*>(FindResource(composite->GetResourceID(), kResourceCompositeUnit));
                if (!unit) break;
                unit->EnsureLoaded();
                const OfdBox b = composite->GetBoundary();
                AddQuadPoints(array, UnitContent(unit), matrix, ox + b.x, oy + b.y, depth + 1);
                break;
            }
            case kObjectPageBlock: {
                AddQuadPoints(array, static_cast<CPageBlockObject*>(object), matrix, ox, oy, depth + 1);
                break;
            }
            case kObjectText:
            case kObjectPath:
            case kObjectImage: {
                const OfdBox b = static_cast<CGraphicUnit*>(object)->GetBoundary();
                const CFX_RectF r = matrix.TransformRect(CFX_RectF{b.x + ox, b.y + oy, b.width, b.height});
                // Upper left, upper right, lower left, lower right.
                for (float v : {r.left, r.top + r.height, r.left + r.width, r.top + r.height, r.left, r.top,
                                r.left + r.width, r.top})
                    array.AppendNumber(v);
                break;
            }
            default: break;
        }
    }
}

std::shared_ptr<CPDF_Form> CPDFMaker::MakeOfdSealForm(IFileStream* package, const CFX_RectF& rect) {
    if (!package || !HasArea(rect)) return nullptr;
    std::unique_ptr<CParser> parser(CreateParserFromStream(package->Retain()));
    CDocument* document = parser ? parser->GetDocument(DocRef{0, -1}) : nullptr;
    CPage* sealPage = document ? document->GetPage(0) : nullptr;
    if (!sealPage) return nullptr;
    sealPage->LoadContent(true);
    CFX_RectF visible;
    sealPage->GetVisibleBox(visible);
    std::shared_ptr<CPDF_Form> form;
    if (HasArea(visible)) {
        form = CPDF_Form::Create(m_pdf.get(), {rect.left, rect.top, rect.right(), rect.bottom()});
        if (form) {
            // A transparency group, so that the group multiplies into the
            // page as one, as the reader blends a seal.
            form->GetDict().SetNewDictFor("Group").SetNameFor("S", "Transparency");
            // The seal's visible box stretched onto the rectangle, y upwards.
            const CFX_Matrix matrix(rect.width / visible.width, 0, 0, -rect.height / visible.height,
                                    rect.left - visible.left * rect.width / visible.width,
                                    rect.bottom() + visible.top * rect.height / visible.height);
            // The seal's page is drawn as any page's, in its own space;
            // the writer's page then comes back.
            CPage* page = m_currentPage;
            CPage* resources = m_resourcePage;
            const CFX_Matrix pageMatrix = m_pageMatrix;
            const CFX_RectF effective = m_effectiveBox;
            m_currentPage = m_resourcePage = sealPage;
            m_pageMatrix = matrix;
            m_effectiveBox = visible;
            m_drawingSeal = true;
            PushGraphicState();
            m_graphic = PdfMakerState();
            DrawPage(sealPage, *form);
            PopGraphicState();
            m_drawingSeal = false;
            m_currentPage = page;
            m_resourcePage = resources;
            m_pageMatrix = pageMatrix;
            m_effectiveBox = effective;
            CPDF_FormObject holder;
            holder.m_pForm = form;
            WriteFormContent(holder);
        }
    }
    sealPage->ReleaseUse();
    // The package stays open while its fonts may still be written.
    m_sealPackages.push_back(std::move(parser));
    return form;
}

void CPDFMaker::WriteAnnotations() {
    if (!m_currentPage || !m_pageDict) return;
    int position = 0;
    for (CAnnots* list : m_document->GetPageAnnotLists(m_currentPage)) {
        const int count = list ? list->GetAnnotCount() : 0;
        for (int i = 0; i < count; ++i) {
            CAnnot* annot = list->GetAnnot(i);
            CPageBlockObject* appearance = annot ? annot->GetAppearance() : nullptr;
            if (!annot || !annot->IsVisible() || !appearance) continue;
            // The appearance's millimetres start at the Boundary's origin;
            // an annotation without a Boundary draws in page millimetres
            // over the page's effective box.
            CFX_RectF box = m_effectiveBox;
            float originX = 0, originY = 0;
            if (annot->HasAttribute(kAnnotAttrBoundary)) {
                float x = 0, y = 0, w = 0, h = 0;
                annot->GetBoundary(x, y, w, h);
                if (w > 0 && h > 0) {
                    box = Intersect({x, y, w, h}, m_effectiveBox);
                    originX = x;
                    originY = y;
                }
            }
            if (!HasArea(box)) continue;
            const CFX_RectF rect = m_pageMatrix.TransformRect(box);
            CPDF_Dictionary dict = m_documentParts->MakeAnnotDict(
                AnnotSubtype(annot->GetType(), annot->GetSubtype()), position++);
            if (!dict) continue;
            dict.SetIntegerFor("F", AnnotFlags(annot->IsPrint(), annot->IsNoZoom(), annot->IsNoRotate(),
                                               annot->IsReadOnly()));
            dict.SetFor("Rect", RectArray(*m_pdf, rect));
            // The appearance's own millimetres (origin at its Boundary's
            // corner) onto the form's points.
            CFX_Matrix appearanceMatrix = CFX_Matrix::Translation(originX - box.left, originY - box.top);
            appearanceMatrix.Concat(ComputePageMatrix(box.width, box.height));
            std::unique_ptr<CPDF_FormObject> form =
                MakeBlockForm(*this, appearance, {0, 0, box.width, box.height}, 255, appearanceMatrix);
            if (!form) continue;
            if (annot->GetType() == kAnnotHighlight) {
                // A highlight multiplies into the page.
                for (size_t k = 0; k < form->m_pForm->GetPageObjectCount(); ++k)
                    form->m_pForm->GetPageObjectByIndex(k)->m_GeneralState.SetBlendMode("Multiply");
                WriteFormContent(*form);
                CPDF_Array quads = m_pdf->NewArray();
                AddQuadPoints(quads, appearance, m_pageMatrix, originX, originY, 0);
                dict.SetFor("QuadPoints", quads);
            }
            const std::vector<float> vertices = ParseVertices(appearanceMatrix, annot->GetVertices());
            if (!vertices.empty()) {
                CPDF_Array array = m_pdf->NewArray();
                for (float v : vertices) array.AppendNumber(v);
                dict.SetFor("Vertices", array);
            }
            dict.SetNewDictFor("AP").SetReferenceFor("N", form->m_pForm->GetStream());
        }
    }
}

void CPDFMaker::WriteSealStamps() {
    if (!m_currentPage || !m_pageDict) return;
    for (auto it = m_currentPage->StampsBegin(); it != m_currentPage->StampsEnd(); ++it) {
        CStamp* stamp = *it;
        if (!stamp || stamp->GetPageRef() != m_currentPage->GetID()) continue;
        const OfdBox& boundary = stamp->GetBoundary();
        if (!(boundary.width > 0) || !(boundary.height > 0)) continue;
        const CFX_RectF placed = m_pageMatrix.TransformRect(ToRect(boundary));
        const CFX_RectF box = Intersect(ToRect(boundary), m_effectiveBox);
        if (!HasArea(box)) continue;
        const CFX_RectF rect = m_pageMatrix.TransformRect(box);
        // The stamp's Boundary in the appearance's space, whose origin is
        // the lower left corner of the box shown.
        const CFX_RectF inForm{placed.left - rect.left, placed.top - rect.top, placed.width, placed.height};
        // An OFD seal is drawn as page objects, so that a viewer draws its
        // strokes and glyphs at its own resolution as the reader does (a
        // grey stamp, which PDF cannot turn grey, is a picture). Otherwise
        // the seal's picture: an OFD seal drawn at 6 pixels a point, or the
        // decoded picture of the seal data.
        std::shared_ptr<CPDF_Form> sealForm;
        if (stamp->IsRawSealImage() && !stamp->IsGrey()) {
            CStreamRef package = stamp->GetRawSealImage();
            sealForm = MakeOfdSealForm(package.Get(), inForm);
        }
        std::unique_ptr<CFX_DIBitmap> picture;
        if (!sealForm) {
            if (stamp->IsRawSealImage()) {
                CStreamRef package = stamp->GetRawSealImage();
                picture = RenderOfdSeal(package.Get(), placed.width * 6, placed.height * 6);
            } else if (std::shared_ptr<const SealBitmap> seal = stamp->GetSealBitmap()) {
                picture = CSealRip::ToBitmap(*seal);
            }
            if (!picture) {
                ReportDiagnostic(DiagnosticSeverity::kError, "", "a seal's picture cannot be had; its stamp is left out");
                continue;
            }
            if (stamp->IsGrey()) picture->ConvertToGray();
        }
        auto form = std::make_unique<CPDF_FormObject>();
        form->m_pForm = NewFormForBox(box, m_pageMatrix);
        if (!form->m_pForm) continue;
        CPDF_Dictionary dict = m_documentParts->MakeAnnotDict("Stamp", -1);
        if (!dict) continue;
        dict.SetFor("Rect", RectArray(*m_pdf, rect));
        PushGraphicState();
        m_graphic = PdfMakerState();
        const OfdBox& clip = stamp->GetClip();
        if (clip.width > 0.0001f && clip.height > 0.0001f) {
            CFX_RectF mapped = m_pageMatrix.TransformRect(CSealRip::GetClipRect(boundary, clip));
            mapped.left -= rect.left;
            mapped.top -= rect.top;
            m_graphic.clip.AppendPath(CFX_PathData::FromRect(mapped), CPDF_ClipPath::kWinding);
        }
        m_graphic.general.SetBlendMode("Multiply");
        if (sealForm) {
            auto object = std::make_unique<CPDF_FormObject>();
            object->m_pForm = sealForm;
            ApplyGraphicState(*object, true, false, true);
            form->m_pForm->AppendPageObject(std::move(object));
        } else if (std::shared_ptr<CPDF_Image> image = ImageOfBitmap(*picture, false)) {
            auto object = std::make_unique<CPDF_ImageObject>();
            object->m_pImage = image;
            object->m_Matrix = CFX_Matrix(inForm.width, 0, 0, inForm.height, inForm.left, inForm.top);
            ApplyGraphicState(*object, true, false, true);
            form->m_pForm->AppendPageObject(std::move(object));
        }
        PopGraphicState();
        WriteFormContent(*form);
        dict.SetNewDictFor("AP").SetReferenceFor("N", form->m_pForm->GetStream());
    }
}

}  // namespace XK
