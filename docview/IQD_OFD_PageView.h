// The OFD page view beyond IQD_PageView: the page of the document model,
// its text data, its annotations (the objects the annotation handlers made
// and the plain model annotations) and the page objects under edit.
// CQD_PageView implements it. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docview/IQD_PageView.h"

class IQD_Annot;
class IQD_PageObject;

namespace XK {
class CAnnot;
class CDataManager;
class CDest;
class CGraphicObject;
class CPage;
struct XmlNodeTag;
}  // namespace XK

class IQD_OFD_PageView : public IQD_PageView {
public:
    // The page of the document model (owned by it), its content loaded;
    // null when the document has no page at the index.
    virtual XK::CPage* GetSdkPage() = 0;
    // The IDs of the text objects the selection touches, each once.
    virtual void GetSelectedObjectIds(std::vector<uint32_t>& out) = 0;
    // A new shared reference to the page's text data (made on first call).
    virtual std::shared_ptr<XK::CDataManager> GetTextData() = 0;

    // Lists an annotation the model has just gained, once the page's
    // annotations are loaded.
    virtual void AddVisibleAnnot(XK::CAnnot* annot) = 0;
    // A new model annotation of the type on the page, read from the element.
    virtual XK::CAnnot* CreateSdkAnnot(XK::XmlNodeTag* node, int type, const std::wstring& subtype) = 0;
    // A new annotation of the subtype with its object, made by the handler.
    virtual IQD_Annot* CreateAnnotObject(const QString& subtype) = 0;
    // Takes the annotation out of the lists and out of the model; the
    // annotation-list panel is told only with notify. The object is not
    // released.
    virtual void DeleteAnnot(XK::CAnnot* annot, bool notify) = 0;
    // The annotation under a device point: the current annotation when hit,
    // else the first hit.
    virtual XK::CAnnot* GetAnnotAtPoint(const QPoint& point) = 0;
    virtual IQD_Annot* FindAnnotObject(XK::CAnnot* annot) = 0;
    // Every annotation of the page once, without the signatures' unwrapped
    // "SignatureInFile" stamps.
    virtual void LoadAnnots(std::vector<XK::CAnnot*>& out) = 0;

    // A wrapper for a new object of the type (0 text, 1 path, 2 image), kept
    // with the page's first layer.
    virtual IQD_PageObject* CreatePageObject(int objectType) = 0;
    // A wrapper for an existing object of the page, kept with its layer.
    virtual IQD_PageObject* CreatePageObject(XK::CGraphicObject* object) = 0;
    // A new object of the type in layer layerIndex, read from the element,
    // inserted before index (appended for -1 or an index past the end);
    // null, nothing changed, without such a layer.
    virtual IQD_PageObject* AddPageObject(XK::XmlNodeTag* node, int layerIndex, int objectType, int index = -1) = 0;
    // Takes the object out of the selection, the page and the lists, and
    // lets the undo items go of the wrapper, which the caller releases.
    // Then reloads the page (ReloadPage).
    virtual void DeletePageObject(IQD_PageObject* object) = 0;
    // As DeletePageObject without the reload, for a caller that takes many
    // objects away and reloads the page once after them.
    virtual void RemovePageObject(IQD_PageObject* object) = 0;
    // The topmost wrapped object (reverse drawing order) that the page-object
    // module's HitTest hits; the first call wraps every text, path and
    // image object of the page (page blocks entered). Null when none.
    virtual IQD_PageObject* GetPageObjectAtPoint(const QPoint& point) = 0;
    // The view's wrapper of the graphic object; null when it has none.
    virtual IQD_PageObject* FindPageObject(XK::CGraphicObject* object) = 0;
    virtual void GetPageObjects(std::vector<IQD_PageObject*>& out) = 0;
    // The index of the object's layer in the page's content; 0 when unknown.
    virtual int GetPageObjectLayerIndex(IQD_PageObject* object) = 0;
    // After the page's content changed: tells the document-event handlers,
    // then builds the text again.
    virtual void ReloadPage() = 0;
    // Builds the annotation lists again from the model.
    virtual void ReloadAnnots() = 0;
    virtual void GoToOfdDest(const XK::CDest& dest) = 0;
    // The cover-up rectangles (page units) laid over the page when it is
    // shown or printed.
    virtual std::vector<XK::CFX_RectF> GetCoverupRects() const = 0;
};
