// PDF annotations to OFD annotations, through their normal appearances:
// the appearance becomes the annotation's page block, with its type,
// flags, modification date and creator.
#include <string>

#include "ofd/convert/CConvert_PDFToOFD.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/pdfext/CPDF_Form.h"
#include "ofd/pdfext/CPDF_Page.h"

namespace XK {
namespace {

// Gives each PDF annotation that has an appearance an OFD annotation in the page's list, then
// hands the appearance to Walk, which fills the annotation's block. The list is found or made
// first, and a missing document part ends the work quietly. A subtype without a number of its own,
// such as "Square", becomes 1.
int OfdAnnotType(const std::string& subtype) {
    if (subtype == "Highlight") return 2;
    if (subtype == "Stamp") return 3;
    if (subtype == "Watermark") return 4;
    if (subtype == "Link") return 0;
    return 1;
}

}  // namespace

void CConvert_PDFToOFD::ConvertAnnots(const CPDF_Page& page, int pageIndex, const CFX_Matrix& m) {
    if (page.GetAnnots().empty() || pageIndex < 0) return;
    CAnnotations* annotations = m_document->GetAnnotations();
    if (!annotations) annotations = m_document->CreateAnnotations();
    if (!annotations) return;
    CAnnots* list = annotations->AddPageAnnots(pageIndex);
    if (!list) list = annotations->GetPageAnnotsByPage(m_document->GetPage(pageIndex));
    if (!list) return;
    for (const CPDF_Page::Annot& annot : page.GetAnnots()) {
        if (!annot.appearance) continue;
        // Multiply blending outranks the subtype, so a "Stamp" drawn with multiply gets 2, the
        // highlight number, and not 3.
        const int type = annot.multiply ? 2 : OfdAnnotType(annot.subtype);
        CAnnot* made = list->InsertAnnot(type, -1);
        if (!made) continue;
        made->SetCreator(L"XK");
        // Flags: 1 Invisible, 2 Hidden, 3 Print, 4 NoZoom, 5 NoRotate, 6 NoView,
        // 7 ReadOnly (bits counted from 1).
        const int f = annot.flags;
        // One of three bits is enough to hide it. Flags of 68 (64 + 4) give a visible, printing,
        // read-only annotation.
        made->SetVisible((f & (1 | 2 | 32)) == 0);
        made->SetPrint((f & 4) != 0);
        made->SetNoZoom((f & 8) != 0);
        made->SetNoRotate((f & 16) != 0);
        made->SetReadOnly((f & 64) != 0);
        if (!annot.modified.empty()) {
            const std::wstring date = OfdDateOfPdfDate(annot.modified);
            if (!date.empty()) made->SetLastModDate(date);
        }
        CPageBlockObject* block = made->CreateAppearance();
        if (!block) continue;
        Container container;
        container.block = block;
        // The annotation's matrix acts first and the page's m second; swapped, the annotation's
        // offset would be taken in the page's output units.
        Walk(*annot.appearance, container, CFX_Matrix::Concat(annot.matrix, m), 255, nullptr, 1);
    }
}

}  // namespace XK
