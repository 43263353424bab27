// The one page-object wrapper for text, path and image objects of an OFD
// page. Boundary, CTM and Alpha are read from and written to the wrapped
// object on every call; the styling (fill and stroke with their colours,
// font, size, line width, dash pattern) is cached for the property editors
// by LoadProperties and kept in step by the setters here.
//
// The graphic object belongs to its layer or page block, never to the
// wrapper; the page view that made the wrapper keeps it and deletes it.
// GUI thread only.
#pragma once

#include <vector>

#include <QColor>
#include <QString>

#include "docview/IQD_PageObject.h"

class IQD_PageView;

namespace XK {
class CColor;
class CDocument;
class CGraphicUnit;
}  // namespace XK

class CQD_BasePageObject final : public IQD_PageObject {
public:
    CQD_BasePageObject(XK::CGraphicUnit* object, IQD_PageView* view);
    ~CQD_BasePageObject() override = default;
    CQD_BasePageObject(const CQD_BasePageObject&) = delete;
    CQD_BasePageObject& operator=(const CQD_BasePageObject&) = delete;

    // IQD_PageObject
    XK::CGraphicObject* GetXKObject() override;
    int GetPageIndex() override { return m_pageIndex; }
    bool IsSelected() override { return m_selected; }
    void SetSelected(bool selected) override { m_selected = selected; }
    int GetObjectType() override;
    XK::CFX_RectF GetBoundary() override;
    // A width or height of 0 or less, or a value that is not finite,
    // changes nothing.
    void SetBoundary(float x, float y, float width, float height) override;
    int GetAlpha() override;
    void SetAlpha(int alpha) override;
    XK::CFX_Matrix GetCTM() override;
    // A value that is not finite changes nothing.
    void SetCTM(float a, float b, float c, float d, float e, float f) override;
    int GetUndoHolders() override { return m_undoHolders; }
    void AddUndoHolder(int delta) override { m_undoHolders += delta; }

    IQD_PageView* GetPageView() const { return m_view; }
    XK::CGraphicUnit* GetUnit() const { return m_object; }

    // Fills the cache; again only with force.
    void LoadProperties(bool force);
    bool IsLoaded() const { return m_loaded; }
    // enabled is the side's flag; only when it is set, plain says whether
    // the colour is a plain one and colour is its QColor.
    void GetFillColor(bool& enabled, QColor& color, bool& plain) const;
    void GetStrokeColor(bool& enabled, QColor& color, bool& plain) const;
    // The colour of one side (text and path objects): the effective colour
    // object changed in place (it may be a draw parameter's, shared by other
    // objects), else a new plain colour of the object in the document's RGB
    // colour space.
    void SetColor(bool fill, const QColor& color);
    // Text objects: the side switched on with a colour, black when it has
    // none or one that cannot be shown.
    void EnsureColor(bool fill);
    // Text objects: 1 fill, 2 stroke, 3 both, 4 neither; other modes only
    // clear the cached flags.
    void SetTextRenderMode(int mode);
    float GetLineWidth() const { return m_lineWidth; }
    // Path objects only.
    void SetLineWidth(float width);
    void GetDashPattern(std::vector<float>& out) const;
    // Path objects only: an empty list removes the dash pattern; one value
    // is kept in the cache only (the model wants two or more).
    void SetDashPattern(const std::vector<float>& pattern);
    float GetFontSize() const { return m_fontSize; }
    float GetHScale() const { return m_hScale; }
    QString GetFontName() const { return m_fontName; }
    int GetCachedAlpha() const { return m_objectAlpha; }
    // The QColor of a colour through its colour space (gray, RGB, CMYK);
    // invalid for no colour or another space.
    QColor ResolveColor(XK::CColor* color) const;

private:
    XK::CDocument* SdkDocument() const;
    XK::CColor*& ColorObject(bool fill) { return fill ? m_fillObject : m_strokeObject; }

    XK::CGraphicUnit* m_object;
    IQD_PageView* m_view;
    int m_pageIndex;
    // The kind, kept: the wrapper is released after its object left the page.
    int m_kind;
    bool m_selected = false;
    bool m_loaded = false;
    int m_undoHolders = 0;
    bool m_fill = false;
    QColor m_fillColor;
    XK::CColor* m_fillObject = nullptr;
    int m_fillKind = 0;
    int m_fillAlpha = 255;
    bool m_stroke = false;
    QColor m_strokeColor;
    XK::CColor* m_strokeObject = nullptr;
    int m_strokeKind = 0;
    int m_strokeAlpha = 255;
    int m_objectAlpha = 255;
    float m_fontSize = 0;
    float m_hScale = 1;
    QString m_fontName;
    float m_lineWidth = 0;
    std::vector<float> m_dash;
};
