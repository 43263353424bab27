#include "annot/special/stamp/CQD_Stamp_Interface.h"

#include "annot/graphic/GraphicRoutines.h"
#include "annot/special/stamp/CQD_StampToolHandler.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CDocument.h"

namespace {

CQD_StampToolHandler* StampTool(IQD_App* app) {
    IQD_OFD_Provider* provider = OfdProviderOf(app);
    return provider ? dynamic_cast<CQD_StampToolHandler*>(provider->GetToolHandler(QStringLiteral("StampToolHandler")))
                    : nullptr;
}

}  // namespace

IQD_PageView* CQD_Stamp_Interface::FindPageView(uint32_t pageId) {
    IQD_OFD_Document* document = ActiveOfdDocument(m_app);
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    XK::CPage* page = model && pageId != 0 ? model->GetPageByID(pageId) : nullptr;
    const int index = page ? model->GetPageIndex(page) : -1;
    return index >= 0 ? document->GetPageView(index) : nullptr;
}

bool CQD_Stamp_Interface::AddStamp(uint32_t pageId, const QString& path, const XK::CFX_RectF& boundary,
                                   const XK::CFX_RectF& clip, bool rotateWithPage, const QString& subtype) {
    CQD_StampToolHandler* tool = StampTool(m_app);
    IQD_PageView* view = tool ? FindPageView(pageId) : nullptr;
    if (!view) return true;
    tool->SetStampSubtype(subtype);
    tool->PlaceStampInBox(view, path, boundary, clip, rotateWithPage);
    return true;
}

bool CQD_Stamp_Interface::AddStampData(uint32_t pageId, const QByteArray& bytes, const QString& suffix,
                                       const XK::CFX_RectF& boundary, const XK::CFX_RectF& clip,
                                       bool rotateWithPage, const QString& subtype) {
    CQD_StampToolHandler* tool = StampTool(m_app);
    IQD_PageView* view = tool ? FindPageView(pageId) : nullptr;
    if (!view) return true;
    tool->SetStampSubtype(subtype);
    tool->PlaceStampDataInBox(view, bytes, suffix, boundary, clip, rotateWithPage);
    return true;
}
