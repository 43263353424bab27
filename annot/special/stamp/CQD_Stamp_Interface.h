// The stamp service (IQD_StampAnnot) of the stamp module: it finds the
// page of the active OFD document by its ID and has the stamp tool lay the
// picture there (CQD_StampToolHandler::PlaceStampInBox). GUI thread only;
// owned by the module.
#pragma once

#include "docview/IQD_StampAnnot.h"

class IQD_App;
class IQD_PageView;

class CQD_Stamp_Interface : public IQD_StampAnnot {
public:
    explicit CQD_Stamp_Interface(IQD_App* app) : m_app(app) {}

    bool AddStamp(uint32_t pageId, const QString& path, const XK::CFX_RectF& boundary, const XK::CFX_RectF& clip,
                  bool rotateWithPage, const QString& subtype) override;
    bool AddStampData(uint32_t pageId, const QByteArray& bytes, const QString& suffix, const XK::CFX_RectF& boundary,
                      const XK::CFX_RectF& clip, bool rotateWithPage, const QString& subtype) override;

private:
    // The page view of the active OFD document's page with the ID; null
    // when there is none.
    IQD_PageView* FindPageView(uint32_t pageId);

    IQD_App* m_app;
};
