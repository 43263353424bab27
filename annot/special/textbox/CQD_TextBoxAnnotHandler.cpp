/*
 * Completes a resize drag on a text box and creates the graphic object that wraps its annotation.
 * OnResizeEnd rewrites the working path first, then the Boundary around it, then rebuilds the
 * appearance, and only after that looks at the text objects the appearance holds. The order
 * matters because the last step works on the rebuilt appearance.
 */
#include "annot/special/textbox/CQD_TextBoxAnnotHandler.h"

#include "annot/special/textbox/CQD_TextBoxAnnot.h"
#include "annot/special/textbox/IQD_AnnotEditTool.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CTextObject.h"

namespace {

// The comparison is exact and includes the shift, so a matrix that only moves (e or f not 0) does
// not count as identity.
bool IsIdentity(const XK::CFX_Matrix& m) {
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0;
}

}  // namespace

CQD_TextBoxAnnotHandler::CQD_TextBoxAnnotHandler(IQD_App* app)
    : CQD_FrameAnnotHandler(app, QStringLiteral("TextBox"), QStringLiteral("TextBoxAnnotHandler"), true) {}

CQD_Graphic_BaseAnnot* CQD_TextBoxAnnotHandler::MakeObject(XK::CAnnot* annot, IQD_PageView* view) {
    return new CQD_TextBoxAnnot(annot, view);
}

bool CQD_TextBoxAnnotHandler::IsBeingEdited(IQD_Annot* annot) { return IsToolEditingAnnot(m_app, "TextBox", annot); }

void CQD_TextBoxAnnotHandler::OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    CQD_Graphic_BaseAnnot* box = Graphic(annot);
    if (!m_view || !view || !box) return;
    // Read before the transform is baked and the path rewritten, because the check further down
    // needs the matrix the frame had until now.
    const XK::CFX_Matrix frameCtm = box->GetAppearancePathCTM();
    annot->BakeTransform();
    XK::CFX_RectF r;
    if (!ResizedBox(view, r)) return;
    SetRectanglePath(box->GetWorkingPath(), r, false);
    // A frame at (10, 20) of 40 × 15 gets the Boundary (7, 17, 46, 21).
    if (XK::CAnnot* model = annot->GetXKAnnot()) model->SetBoundary(r.left - 3, r.top - 3, r.width + 6, r.height + 6);
    annot->UpdateAppearance();
    XK::CPageBlockObject* appearance = annot->GetAppearance();
    if (!IsIdentity(frameCtm) && appearance && appearance->GetObjectCount() > 1) {
        for (int i = 0; i < appearance->GetObjectCount(); ++i) {
            XK::CGraphicObject* object = appearance->GetObject(i);
            if (!object || object->GetObjectKind() != XK::kObjectText) continue;
            auto* text = static_cast<XK::CTextObject*>(object);
            const XK::OfdMatrix m = text->GetCTM();
            if (IsIdentity({m.a, m.b, m.c, m.d, m.e, m.f})) continue;
            const XK::OfdBox own = text->GetBoundary();
            text->SetBoundary(XK::OfdBox{(1 - m.a) * 3 + r.left, (1 - m.d) * 3 + r.top, own.width, own.height});
        }
    }
    EndGesture(view);
}
