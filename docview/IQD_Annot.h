// An annotation object: the application-side wrapper of one OFD annotation
// (XK::CAnnot) of one page, made by the annotation handler of its subtype
// (IQD_AnnotHandlerMgr::WrapAnnot or CreateAnnot). Page views keep the
// wrappers of their page, the document's annotation selection and current
// annotation point at them, and the handlers, the undo items, the property
// dialog and the annotation list work through them.
//
// Every operation has a neutral body (null, false, empty, no effect; the
// page index answers -1, the type 5, the line width 1.0); the annotation
// classes derive from one base that implements them all. The wrapper never
// owns its OFD annotation, which belongs to the page's annotation list.
// GUI thread only.
#pragma once

#include <string>
#include <vector>

#include <QColor>
#include <QPoint>
#include <QString>

#include "ofd/pdfext/CFX_RectF.h"

namespace XK {
class CAnnot;
class CPageBlockObject;
}  // namespace XK

class IQD_Annot {
public:
    virtual ~IQD_Annot() = default;
    virtual XK::CAnnot* GetXKAnnot() { return nullptr; }
    // The index of the page view the wrapper belongs to.
    virtual int GetPageIndex() { return -1; }
    virtual bool IsSelected() { return false; }
    virtual void SetSelected(bool /*selected*/) {}
    // The OFD annotation's Type code (XK::AnnotType).
    virtual int GetType() { return 5; }
    virtual std::wstring GetSubtype() { return {}; }
    virtual void SetSubtype(const std::wstring& /*subtype*/) {}
    virtual QString GetDisplayName() { return {}; }
    // Page millimetres.
    virtual XK::CFX_RectF GetBoundary() { return {}; }
    virtual void SetBoundary(const XK::CFX_RectF& /*boundary*/) {}
    virtual std::wstring GetCreator() { return {}; }
    virtual void SetCreator(const std::wstring& /*creator*/) {}
    virtual std::wstring GetLastModDate() { return {}; }
    virtual void UpdateLastModDate() {}
    virtual void SetLastModDate(const std::wstring& /*date*/) {}
    virtual bool IsReadOnly() { return false; }
    virtual void SetReadOnly(bool /*readOnly*/) {}
    virtual std::wstring GetRemark() { return {}; }
    virtual void SetRemark(const std::wstring& /*remark*/) {}
    virtual QColor GetFillColor(bool& hasFill) {
        hasFill = false;
        return {};
    }
    virtual void SetFillColor(const QColor& /*color*/) {}
    virtual QColor GetStrokeColor(bool& hasStroke) {
        hasStroke = false;
        return {};
    }
    virtual void SetStrokeColor(const QColor& /*color*/) {}
    virtual float GetLineWidth() { return 1.0f; }
    virtual void SetLineWidth(float /*width*/) {}
    virtual int GetAlpha() { return 0; }
    virtual void SetAlpha(int /*alpha*/) {}
    virtual void SetDashPattern(std::vector<float> /*pattern*/) {}
    virtual void GetDashPattern(std::vector<float>& /*pattern*/) {}
    virtual bool HasPopup() { return false; }
    virtual QPoint GetPopupAnchor() { return {}; }
    virtual XK::CPageBlockObject* GetAppearance() { return nullptr; }
    virtual void BakeTransform() {}
    virtual void UpdateAppearance() {}
    virtual void ReloadGeometry() {}
};
