/*
 * Makes a new annotation record on a page of the model. The first overload takes the model of the
 * active document, null when that is not an OFD document, and hands it to the second, which does
 * the work.
 */
#include "annot/CreateSdkAnnotation.h"

#include "annot/CQD_BaseAnnot.h"
#include "app/IQD_App.h"
#include "docview/IQD_OFD_Document.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"

XK::CAnnot* CreateSdkAnnotation(IQD_App* app, int pageIndex, const QString& subtype, int type) {
    auto* document = app ? dynamic_cast<IQD_OFD_Document*>(app->GetActiveDocument()) : nullptr;
    return CreateSdkAnnotation(app, document ? document->GetSdkDocument() : nullptr, pageIndex, subtype, type);
}

XK::CAnnot* CreateSdkAnnotation(IQD_App* app, XK::CDocument* model, int pageIndex, const QString& subtype,
                                int type) {
    // Checked before anything is made, so that a missing model or a wrong index leaves the
    // document unchanged; with 3 pages, 0 to 2 pass.
    if (!model || pageIndex < 0 || pageIndex >= model->GetPageCount()) return nullptr;
    XK::CAnnotations* index = model->GetAnnotations();
    if (!index) index = model->CreateAnnotations();
    XK::CAnnots* list = index ? index->GetPageAnnots(pageIndex) : nullptr;
    if (!list && index) list = index->AddPageAnnots(pageIndex);
    if (!list) return nullptr;
    XK::CAnnot* annot = list->InsertAnnot(type, -1);
    if (!annot) return nullptr;
    annot->SetCreator((app ? app->GetUserName() : QString()).toStdWString());
    annot->SetLastModDate(AnnotDateText(AnnotNow()));
    annot->SetSubtype(subtype.toStdWString());
    annot->SetReadOnly(false);
    return annot;
}
