// The annotation handler manager: the one entry through which the views
// reach the annotation handlers (one per subtype). The annotation module
// makes it and installs it in the OFD provider (SetAnnotModule); page views
// have it wrap, create, release, hit-test and draw their annotation
// objects, and the display view offers it the input on annotations.
//
// The first five operations after the destructor are pure; the input slots
// answer false and the others do nothing by default. GUI thread only.
#pragma once

#include <vector>

#include <QPoint>
#include <QString>

class IQD_Annot;
class IQD_AnnotHandler;
class IQD_Base_Document;
class IQD_PageView;
class QPaintDevice;
class QPainter;

namespace XK {
class CAnnot;
}

class IQD_AnnotHandlerMgr {
public:
    virtual ~IQD_AnnotHandlerMgr() = default;
    // Files the handler under its subtype (a later one replaces the earlier).
    virtual void RegisterHandler(IQD_AnnotHandler* handler) = 0;
    virtual IQD_AnnotHandler* GetHandler(IQD_Annot* annot) = 0;
    // The annotation object of a model annotation of the page view's page;
    // null when no handler takes its subtype.
    virtual IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) = 0;
    // A new model annotation of the subtype on the page and its object.
    virtual IQD_Annot* CreateAnnot(const QString& subtype, IQD_PageView* view) = 0;
    // Releases the object (never the model annotation); silent pushes no
    // undo item.
    virtual void ReleaseAnnot(IQD_Annot* annot, bool silent) = 0;
    virtual bool HitTest(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, const QPoint& /*point*/) { return false; }
    virtual bool OnKeyDown(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, int /*key*/) { return false; }
    virtual bool OnKeyUp(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, int /*key*/) { return false; }
    virtual bool OnChar(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, int /*character*/) { return false; }
    virtual bool OnLButtonDown(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, const QPoint& /*point*/) { return false; }
    virtual bool OnLButtonUp(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, const QPoint& /*point*/) { return false; }
    virtual bool OnLButtonDblClk(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, const QPoint& /*point*/) {
        return false;
    }
    virtual bool OnMouseMove(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, const QPoint& /*point*/) { return false; }
    virtual bool OnMouseWheel(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, int /*delta*/, const QPoint& /*point*/) {
        return false;
    }
    virtual bool OnRButtonDown(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, const QPoint& /*point*/) { return false; }
    virtual bool OnRButtonUp(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, const QPoint& /*point*/) { return false; }
    // Draws the object's marks over the page; device is the paint's target,
    // passed through unchanged.
    virtual void Draw(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, QPainter* /*painter*/, QPaintDevice* /*device*/) {}
    virtual void DeleteAnnot(IQD_Annot* /*annot*/) {}
    // A model annotation and the index of the page that holds it.
    struct AnnotOnPage {
        XK::CAnnot* annot = nullptr;
        int pageIndex = -1;
    };
    // Deletes the document's annotations as one undo step, each as the
    // canvas deletes one (its handler's consent, the in-place edit ended,
    // its pop-up closed, the release listener told, the unlocked seal
    // cleared, the annotation list told); an annotation that no handler
    // wraps (a watermark, a kind without a handler) goes as a bare model
    // annotation. The number deleted.
    virtual int DeleteAnnots(IQD_Base_Document* /*document*/, const std::vector<AnnotOnPage>& /*annots*/) {
        return 0;
    }
};
