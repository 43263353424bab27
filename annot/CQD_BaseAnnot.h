// The one implementation of IQD_Annot that every annotation class of the
// reader derives from: it reads and writes the model annotation's fields,
// caches the style of the appearance's first path object (fill and stroke
// colour, alpha, line width, dash list), stamps LastModDate on every
// change and tells the document, the annotation list and the pop-up of it.
//
// The wrapper never owns its model annotation nor its page view, both fixed
// for its life; it is made and released by the handler of its subtype.
// Wrapping changes nothing in the document: the constructor writes no
// field. LastModDate comes from the annotation clock (SetAnnotClock), the
// local time unless a test set another. GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QColor>
#include <QDateTime>

#include "docview/IQD_Annot.h"

class IQD_OFD_Document;
class IQD_PageView;

namespace XK {
class CColor;
class CGraphicUnit;
class CPathObject;
}  // namespace XK

// The application's clock (SetAppClock, AppNow), which LastModDate reads;
// an empty function restores the local time.
void SetAnnotClock(std::function<QDateTime()> clock);
QDateTime AnnotNow();
// The day of now as LastModDate keeps it (xs:date, "yyyy-MM-dd").
std::wstring AnnotDateText(const QDateTime& now);

class CQD_BaseAnnot : public IQD_Annot {
public:
    CQD_BaseAnnot(XK::CAnnot* annot, IQD_PageView* view);
    ~CQD_BaseAnnot() override;
    CQD_BaseAnnot(const CQD_BaseAnnot&) = delete;
    CQD_BaseAnnot& operator=(const CQD_BaseAnnot&) = delete;

    XK::CAnnot* GetXKAnnot() override { return m_annot; }
    int GetPageIndex() override;
    bool IsSelected() override { return m_selected; }
    void SetSelected(bool selected) override { m_selected = selected; }
    int GetType() override;
    std::wstring GetSubtype() override;
    // Writes the model only when its Subtype differs.
    void SetSubtype(const std::wstring& subtype) override;
    // The subtype's name from the display-name table, else the subtype.
    QString GetDisplayName() override;
    XK::CFX_RectF GetBoundary() override;
    void SetBoundary(const XK::CFX_RectF& boundary) override;
    std::wstring GetCreator() override;
    void SetCreator(const std::wstring& creator) override;
    std::wstring GetLastModDate() override;
    void UpdateLastModDate() override;
    void SetLastModDate(const std::wstring& date) override;
    bool IsReadOnly() override;
    void SetReadOnly(bool readOnly) override;
    std::wstring GetRemark() override;
    void SetRemark(const std::wstring& remark) override;
    QColor GetFillColor(bool& hasFill) override;
    void SetFillColor(const QColor& color) override;
    QColor GetStrokeColor(bool& hasStroke) override;
    void SetStrokeColor(const QColor& color) override;
    float GetLineWidth() override;
    void SetLineWidth(float width) override;
    int GetAlpha() override;
    void SetAlpha(int alpha) override;
    // One entry changes no object's pattern; none clears them.
    void SetDashPattern(std::vector<float> pattern) override;
    void GetDashPattern(std::vector<float>& pattern) override;
    XK::CPageBlockObject* GetAppearance() override;
    // Each path object with a transform gets its points mapped through it,
    // its own width scaled by the transform's area factor and the identity.
    void BakeTransform() override;
    void UpdateAppearance() override;

    // The box of the appearance's path objects in page millimetres, each
    // through its CTM and moved by the Boundary origin (boxes without width
    // and height skipped); the Boundary without an appearance or when they
    // give no box with width and height. Text, image and nested objects do
    // not count.
    static void GetAppearancePathBounds(IQD_Annot* annot, XK::CFX_RectF& out);
    static XK::CFX_RectF GetAppearancePathBounds(IQD_Annot* annot);

    // An empty appearance when there is none; null (nothing made) when
    // there is one.
    virtual XK::CPageBlockObject* GetOrCreateAppearance();
    virtual IQD_PageView* GetPageView() { return m_view; }
    virtual void SetVertices(const std::wstring& vertices);
    virtual std::wstring GetVertices();

    // After a change of a property: the date, the pop-up's date line, the
    // list row, the document modified, and with repaint the view.
    void NotifyChanged(bool repaint);
    // Re-reads the cached style from the appearance's first path object.
    void LoadStyleFromAppearance();
    // A colour of the model by its colour space (looked up in the page's
    // resources, then the document's): gray, RGB or CMYK; invalid for a
    // colour space that is found nowhere or of another kind.
    QColor ToQColor(XK::CColor* color);
    void SetFillAndStrokeColor(const QColor& color);
    // Drops the cached colour references (the model annotation was read
    // again), so that the next colour query loads the style.
    void ForgetStyle() {
        m_fillRef = nullptr;
        m_strokeRef = nullptr;
    }

protected:
    IQD_OFD_Document* Document();

private:
    void SetPathColor(const QColor& color, bool fill);

    XK::CAnnot* m_annot;
    IQD_PageView* m_view;
    bool m_selected = false;
    std::wstring m_subtype;
    bool m_hasFill = false;
    QColor m_fillColor;
    XK::CColor* m_fillRef = nullptr;
    bool m_hasStroke = false;
    QColor m_strokeColor;
    XK::CColor* m_strokeRef = nullptr;
    int m_alpha = 255;
    float m_lineWidth = 1.0f;
    std::vector<float> m_dash;
};
