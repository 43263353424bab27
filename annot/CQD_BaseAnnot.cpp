/*
 * Wraps one annotation record of the OFD model together with the page view that shows it. Plain
 * values are read from and written to the record, and most setters end in NotifyChanged, which
 * stamps the date and brings popup, panel, modified flag and view up to date. Style lives in the
 * path objects of the appearance: it is read from the first path into cached members and written
 * to every path at the top level. With no record, getters return defaults and setters leave the
 * model alone.
 */
#include "annot/CQD_BaseAnnot.h"

#include <cmath>
#include <map>

#include <QCoreApplication>
#include <QWidget>

#include "annot/IQD_PopupMgr.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/ColorHelpers.h"
#include "app/helpers/DateTimeText.h"
#include "app/helpers/DocHelpers.h"
#include "docview/IQD_AnnotsPanel.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CColorSpace.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResources.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CQD_BaseAnnot", text); }

// Subtype → display name, shared by every wrapper.
const std::map<std::wstring, const char*>& DisplayNames() {
    // Built once, at the first call. Keys are compared exactly, case included; a subtype without
    // an entry is shown by its raw name in GetDisplayName.
    static const std::map<std::wstring, const char*> names = {
        {L"Line", "直线"},           {L"Arrow", "箭头"},          {L"Ellipse", "椭圆"},
        {L"Rectangle", "矩形"},      {L"Pencil", "铅笔"},         {L"Link", "链接"},
        {L"TextBox", "文本框"},      {L"CallOut", "注释框"},      {L"Highlight", "高亮"},
        {L"Underline", "下划线"},    {L"Squiggly", "下划波浪线"}, {L"Strikeout", "删除线"},
        {L"Stamp", "图章"},          {L"PreSign", "预盖章"},      {L"DocNumStamp", "文号章"},
        {L"DateStamp", "日期章"},    {L"SignStamp", "署名章"},    {L"Note", "批注"},
        {L"Delete", "删除"},         {L"Insert", "插入"},         {L"Replace", "替换"},
        {L"IncreaseSpace", "加空"},  {L"ReduceSpace", "减空"},    {L"MoveBack", "后移"},
        {L"MoveForword", "前移"},    {L"TransferTo", "移出"},     {L"TransferFrom", "移入"},
        {L"ChangeFont", "改变字体"}, {L"FarExchange", "远对调"},  {L"NearExchange", "近对调"},
        {L"Polygon", "多边形"},      {L"PolyLine", "折线"},       {L"Cloudy", "云朵"},
        {L"SoftPen", "软笔"},        {L"CoverBox", "封面附件"},   {L"FAAction", "图标附件"},
    };
    return names;
}

// The kind is tested before the static_cast. Null comes back for a null object as well as for
// another kind, so loops can pass GetObject(i) straight in.
XK::CPathObject* AsPath(XK::CGraphicObject* object) {
    return object && object->GetObjectKind() == XK::kObjectPath ? static_cast<XK::CPathObject*>(object) : nullptr;
}

// Compares exactly: a matrix that differs from the identity by mere rounding still counts as a
// transform and is baked.
bool IsIdentity(const XK::OfdMatrix& m) {
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0;
}

// Maps the points of a path through m; an arc's parameter entries stay.
void MapPathPoints(XK::CPathData* data, const XK::OfdMatrix& m) {
    if (!data) return;
    // Counts the entries still to be skipped after an arc entry. With the arc entry at index 4,
    // entries 4, 5 and 6 stay and 7 is mapped again. The counter is tested before the type, so a
    // parameter entry is never taken for a point.
    int arcParameters = 0;
    for (size_t i = 0; i < data->GetPointCount(); ++i) {
        XK::CPathPoint point = *data->GetPoint(i);
        if (arcParameters > 0) {
            --arcParameters;
            continue;
        }
        if (point.type == XK::kPathArcTo) {
            arcParameters = 2;
            continue;
        }
        // Both old coordinates are saved first, since point.x is overwritten before point.y is
        // computed. With a = d = 2, e = 10 and the rest 0, the point (3, 4) becomes (16, 8).
        const float x = point.x;
        const float y = point.y;
        point.x = m.a * x + m.c * y + m.e;
        point.y = m.b * x + m.d * y + m.f;
        data->SetPoint(point, i);
    }
}

}  // namespace

// Replaces the clock of the whole application, not one of the annotations alone; AnnotNow reads
// the same one.
void SetAnnotClock(std::function<QDateTime()> clock) { SetAppClock(std::move(clock)); }

QDateTime AnnotNow() { return AppNow(); }

// The text holds the date without the time, so two edits on one day leave the same value.
std::wstring AnnotDateText(const QDateTime& now) { return DateOnlyText(now).toStdWString(); }

CQD_BaseAnnot::CQD_BaseAnnot(XK::CAnnot* annot, IQD_PageView* view) : m_annot(annot), m_view(view) {
    // Read now: the object answers its subtype also after its record is gone
    // (the handler that releases it is found by it).
    if (m_annot) m_subtype = m_annot->GetSubtype();
}

CQD_BaseAnnot::~CQD_BaseAnnot() = default;

IQD_OFD_Document* CQD_BaseAnnot::Document() {
    // Null without a view or when the view's document is not an OFD document. NotifyChanged then
    // stops after stamping the date.
    return m_view ? dynamic_cast<IQD_OFD_Document*>(m_view->GetDocument()) : nullptr;
}

int CQD_BaseAnnot::GetPageIndex() { return m_view ? m_view->GetPageIndex() : -1; }

int CQD_BaseAnnot::GetType() { return m_annot ? m_annot->GetType() : XK::kAnnotNone; }

std::wstring CQD_BaseAnnot::GetSubtype() {
    // A subtype that was empty at construction is looked up again here, until the record has one.
    if (m_subtype.empty() && m_annot) m_subtype = m_annot->GetSubtype();
    return m_subtype;
}

// Writes the record only on a real difference and does not call NotifyChanged, so the date and the
// modified flag are left to the caller.
void CQD_BaseAnnot::SetSubtype(const std::wstring& subtype) {
    m_subtype = subtype;
    if (m_annot && m_annot->GetSubtype() != subtype) m_annot->SetSubtype(subtype);
}

QString CQD_BaseAnnot::GetDisplayName() {
    const std::wstring subtype = GetSubtype();
    const auto it = DisplayNames().find(subtype);
    return it != DisplayNames().end() ? Tr(it->second) : QString::fromStdWString(subtype);
}

XK::CFX_RectF CQD_BaseAnnot::GetBoundary() {
    XK::CFX_RectF box;
    if (m_annot) m_annot->GetBoundary(box.left, box.top, box.width, box.height);
    return box;
}

void CQD_BaseAnnot::SetBoundary(const XK::CFX_RectF& boundary) {
    if (m_annot) m_annot->SetBoundary(boundary.left, boundary.top, boundary.width, boundary.height);
    // False: the document is marked modified, but the view is not redrawn here.
    NotifyChanged(false);
}

std::wstring CQD_BaseAnnot::GetCreator() { return m_annot ? m_annot->GetCreator() : std::wstring(); }

void CQD_BaseAnnot::SetCreator(const std::wstring& creator) {
    if (m_annot) m_annot->SetCreator(creator);
    NotifyChanged(false);
}

std::wstring CQD_BaseAnnot::GetLastModDate() { return m_annot ? m_annot->GetLastModDate() : std::wstring(); }

// Must not call NotifyChanged, which itself calls this method first.
void CQD_BaseAnnot::UpdateLastModDate() {
    if (m_annot) m_annot->SetLastModDate(AnnotDateText(AnnotNow()));
}

// Sets the date as given and skips NotifyChanged, which would replace it with today's.
void CQD_BaseAnnot::SetLastModDate(const std::wstring& date) {
    if (m_annot) m_annot->SetLastModDate(date);
}

bool CQD_BaseAnnot::IsReadOnly() { return m_annot && m_annot->IsReadOnly(); }

void CQD_BaseAnnot::SetReadOnly(bool readOnly) {
    if (m_annot) m_annot->SetReadOnly(readOnly);
    NotifyChanged(false);
}

std::wstring CQD_BaseAnnot::GetRemark() { return m_annot ? m_annot->GetRemark() : std::wstring(); }

void CQD_BaseAnnot::SetRemark(const std::wstring& remark) {
    if (m_annot) m_annot->SetRemark(remark);
    NotifyChanged(false);
}

std::wstring CQD_BaseAnnot::GetVertices() { return m_annot ? m_annot->GetVertices() : std::wstring(); }

// Only the record changes here; neither the date nor the document's modified flag follows.
void CQD_BaseAnnot::SetVertices(const std::wstring& vertices) {
    if (m_annot) m_annot->SetVertices(vertices);
}

XK::CPageBlockObject* CQD_BaseAnnot::GetAppearance() { return m_annot ? m_annot->GetAppearance() : nullptr; }

// Asks the record to create an appearance, so this can change the model; use GetAppearance for
// mere reading.
XK::CPageBlockObject* CQD_BaseAnnot::GetOrCreateAppearance() { return m_annot ? m_annot->CreateAppearance() : nullptr; }

// The common end of most setters. The date is stamped first, so that the popup and the panel
// refreshed below find the new one, and it is stamped even when there is no document. Style
// changes pass repaint as true; changes of boundary, creator, remark or read-only state pass
// false.
void CQD_BaseAnnot::NotifyChanged(bool repaint) {
    UpdateLastModDate();
    IQD_OFD_Document* document = Document();
    if (!document) return;
    if (HasPopup()) {
        IQD_ProviderMgr* providers = document->GetApp() ? document->GetApp()->GetProviderMgr() : nullptr;
        IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
        if (IQD_PopupMgr* popups = provider ? provider->GetPopupMgr() : nullptr)
            if (popups->IsPopupVisible(document, this)) popups->RefreshPopupModDate(document, this);
    }
    if (IQD_AnnotsPanel* panel = FindAnnotsPanel(document->GetApp(), document)) panel->UpdateAnnot(this);
    document->SetModified(true);
    if (repaint) {
        document->UpdateView(true);
        // QWidget::update only schedules a paint, so several changes in a row can end in one
        // redraw of the widget.
        if (QWidget* widget = m_view ? m_view->GetDisplayView() : nullptr) widget->update();
    }
}

// ---- style ---------------------------------------------------------------------------------

QColor CQD_BaseAnnot::ToQColor(XK::CColor* color) {
    // An invalid QColor is the answer for no colour and for a colour space that cannot be
    // resolved; callers can tell it by isValid.
    if (!color) return {};
    const uint32_t id = color->GetColorSpaceID();
    int kind = 0;
    if (id == 0) {
        // A colour without a ColorSpace is RGB, as the renderer reads it.
        kind = 2;
    } else {
        // Holds the resource while its type is read. The page's own resources are asked first and
        // those of the document only when the page has none with this id.
        std::shared_ptr<XK::CResourceObject> found;
        auto* view = dynamic_cast<IQD_OFD_PageView*>(m_view);
        XK::CPage* page = view ? view->GetSdkPage() : nullptr;
        if (XK::CResources* resources = page ? page->GetPageRes() : nullptr) found = resources->GetResourceByID(id);
        if (!found) {
            IQD_OFD_Document* document = Document();
            XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
            if (XK::CResources* resources = model ? model->GetResources() : nullptr)
                found = resources->GetResourceByID(id);
        }
        // The id may belong to a resource of another kind; the type test has to come before the
        // cast below.
        if (!found || found->GetType() != XK::kResourceColorSpace) return {};
        kind = static_cast<XK::CColorSpace*>(found.get())->GetType();
    }
    switch (kind) {
        case 1: {
            const int g = static_cast<int>(color->GetGray(true) & 0xFF);
            return QColor(g, g, g);
        }
        case 2: {
            return ColorFromRgb(color->GetRGB(true));
        }
        case 3: {
            // Four components of 0 to 255 packed with cyan in the top byte and black in the
            // lowest: 0x00FF0000 gives pure magenta.
            const uint32_t v = color->GetCMYK(true);
            return QColor::fromCmyk(v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        }
        default:
            return {};
    }
}

// Fills the cached style from the first path at the top level of the appearance; paths inside
// nested page blocks are not searched. The two references are cleared first, so none from an
// earlier appearance survives. Without a path the other cached values keep what they had.
void CQD_BaseAnnot::LoadStyleFromAppearance() {
    m_fillRef = nullptr;
    m_strokeRef = nullptr;
    XK::CPageBlockObject* appearance = GetAppearance();
    if (!appearance) return;
    XK::CPathObject* path = nullptr;
    for (int i = 0; i < appearance->GetObjectCount() && !path; ++i) path = AsPath(appearance->GetObject(i));
    if (!path) return;
    m_lineWidth = path->GetLineWidth(true);
    m_dash = path->GetDashPattern(true);
    m_hasStroke = path->IsStroke();
    if (m_hasStroke) {
        if (XK::CColor* stroke = path->GetStrokeColor(true)) {
            m_strokeRef = stroke;
            m_strokeColor = ToQColor(stroke);
            m_alpha = stroke->GetAlpha();
        }
    }
    m_hasFill = path->IsFill();
    if (m_hasFill) {
        if (XK::CColor* fill = path->GetFillColor(true)) {
            m_fillRef = fill;
            m_fillColor = ToQColor(fill);
            // One opacity is kept for both colours and the fill, read last, wins: with a stroke
            // alpha of 128 and a fill alpha of 255, m_alpha ends as 255.
            m_alpha = fill->GetAlpha();
        }
    }
}

QColor CQD_BaseAnnot::GetFillColor(bool& hasFill) {
    // A null reference means the style was not read yet or the path has no fill colour; in the
    // second case each call reads the path again. The colour can be invalid although hasFill is
    // true, when its colour space is unknown.
    if (!m_fillRef) LoadStyleFromAppearance();
    hasFill = m_hasFill;
    return m_fillColor;
}

QColor CQD_BaseAnnot::GetStrokeColor(bool& hasStroke) {
    if (!m_strokeRef) LoadStyleFromAppearance();
    hasStroke = m_hasStroke;
    return m_strokeColor;
}

// The one place where both colours are written. The cache is set even without an appearance;
// otherwise every top-level path gets the colour, and a path lacking a colour object gets a new
// one.
void CQD_BaseAnnot::SetPathColor(const QColor& color, bool fill) {
    (fill ? m_hasFill : m_hasStroke) = true;
    (fill ? m_fillColor : m_strokeColor) = color;
    XK::CPageBlockObject* appearance = GetAppearance();
    IQD_OFD_Document* document = Document();
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    for (int i = 0; appearance && i < appearance->GetObjectCount(); ++i) {
        XK::CPathObject* path = AsPath(appearance->GetObject(i));
        if (!path) continue;
        XK::CColor* reference = fill ? path->GetFillColor(false) : path->GetStrokeColor(false);
        if (!reference) reference = fill ? path->CreateFillColor(XK::kColorPlain) : path->CreateStrokeColor(XK::kColorPlain);
        if (!reference) continue;
        // The colour may have been gray or CMYK until now, so its space is switched to RGB along
        // with the components.
        reference->SetColorSpace(GetRgbColorSpaceId(model ? model->GetResources() : nullptr));
        reference->SetRGB(color.red(), color.green(), color.blue());
        // Applies the cached opacity again, so that a colour object created just now matches the
        // rest.
        reference->SetAlpha(static_cast<uint8_t>(m_alpha));
        // Without this flag LoadStyleFromAppearance, which asks IsFill and IsStroke first, would
        // not read the colour back.
        fill ? path->SetFill(true) : path->SetStroke(true);
        (fill ? m_fillRef : m_strokeRef) = reference;
    }
    NotifyChanged(true);
}

void CQD_BaseAnnot::SetFillColor(const QColor& color) { SetPathColor(color, true); }

void CQD_BaseAnnot::SetStrokeColor(const QColor& color) { SetPathColor(color, false); }

// Runs SetPathColor twice, so listeners are notified twice as well.
void CQD_BaseAnnot::SetFillAndStrokeColor(const QColor& color) {
    SetFillColor(color);
    SetStrokeColor(color);
}

// Reads the first path each time, so a width changed in the model is seen at once. No appearance
// gives 1; an appearance without a path gives the cached width.
float CQD_BaseAnnot::GetLineWidth() {
    XK::CPageBlockObject* appearance = GetAppearance();
    if (!appearance) return 1.0f;
    for (int i = 0; i < appearance->GetObjectCount(); ++i) {
        if (XK::CPathObject* path = AsPath(appearance->GetObject(i))) {
            m_lineWidth = path->GetLineWidth(true);
            return m_lineWidth;
        }
    }
    return m_lineWidth;
}

// Leaves m_lineWidth alone; GetLineWidth fetches the new value from the path.
void CQD_BaseAnnot::SetLineWidth(float width) {
    XK::CPageBlockObject* appearance = GetAppearance();
    for (int i = 0; appearance && i < appearance->GetObjectCount(); ++i)
        if (XK::CPathObject* path = AsPath(appearance->GetObject(i))) path->SetLineWidth(width);
    NotifyChanged(true);
}

// The first top-level object that is neither a path nor a page block decides, even if a path
// stands before it. Otherwise, and for CallOut and TextBox in every case, the cached m_alpha is
// returned, as last set or loaded; this method does not load it.
int CQD_BaseAnnot::GetAlpha() {
    XK::CPageBlockObject* appearance = GetAppearance();
    const std::wstring subtype = GetSubtype();
    if (appearance && subtype != L"CallOut" && subtype != L"TextBox") {
        for (int i = 0; i < appearance->GetObjectCount(); ++i) {
            XK::CGraphicObject* object = appearance->GetObject(i);
            if (object && !AsPath(object) && object->GetObjectKind() != XK::kObjectPageBlock)
                return static_cast<XK::CGraphicUnit*>(object)->GetAlpha();
        }
    }
    return m_alpha;
}

// Expects 0 to 255: the cast for path colours keeps the low 8 bits, so 256 would turn into 0.
void CQD_BaseAnnot::SetAlpha(int alpha) {
    m_alpha = alpha;
    XK::CPageBlockObject* appearance = GetAppearance();
    for (int i = 0; appearance && i < appearance->GetObjectCount(); ++i) {
        XK::CGraphicObject* object = appearance->GetObject(i);
        if (!object || object->GetObjectKind() == XK::kObjectPageBlock) continue;
        if (XK::CPathObject* path = AsPath(object)) {
            // A path carries its opacity in its colours. A missing colour is not created here;
            // SetPathColor gives it m_alpha when it makes one.
            if (XK::CColor* fill = path->GetFillColor(false)) fill->SetAlpha(static_cast<uint8_t>(alpha));
            if (XK::CColor* stroke = path->GetStrokeColor(false)) stroke->SetAlpha(static_cast<uint8_t>(alpha));
        } else {
            static_cast<XK::CGraphicUnit*>(object)->SetAlpha(alpha);
        }
    }
    NotifyChanged(true);
}

void CQD_BaseAnnot::SetDashPattern(std::vector<float> pattern) {
    XK::CPageBlockObject* appearance = GetAppearance();
    for (int i = 0; appearance && i < appearance->GetObjectCount(); ++i) {
        XK::CPathObject* path = AsPath(appearance->GetObject(i));
        if (!path) continue;
        // An empty pattern stands for a solid line and removes the dashes from each path.
        if (pattern.empty())
            path->ClearDashPattern();
        else
            path->SetDashPattern(pattern);
    }
    NotifyChanged(true);
}

void CQD_BaseAnnot::GetDashPattern(std::vector<float>& pattern) {
    // Appends to what the caller passes in, so start with an empty vector to get the pattern
    // alone. The values are those in m_dash, which LoadStyleFromAppearance fills.
    pattern.insert(pattern.end(), m_dash.begin(), m_dash.end());
}

// Moves each path's matrix into its points and line width, then resets the matrix. A second call
// finds identity matrices and changes nothing.
void CQD_BaseAnnot::BakeTransform() {
    XK::CPageBlockObject* appearance = GetAppearance();
    bool changed = false;
    for (int i = 0; appearance && i < appearance->GetObjectCount(); ++i) {
        XK::CPathObject* path = AsPath(appearance->GetObject(i));
        if (!path) continue;
        const XK::OfdMatrix ctm = path->GetCTM();
        if (IsIdentity(ctm)) continue;
        MapPathPoints(path->GetPathData(), ctm);
        // The square root of the determinant's size is the mean scale of both axes: a = 2 and d =
        // 8 give 4, so a width of 0.5 becomes 2. A pure rotation gives 1 and a mirror image does
        // not turn the width negative.
        const float scale = std::sqrt(std::fabs(ctm.a * ctm.d - ctm.b * ctm.c));
        path->SetLineWidth(path->GetLineWidth(true) * scale);
        // Points and width now include the matrix; left in place, it would be applied a second
        // time when drawing.
        path->SetCTM(XK::OfdMatrix{1, 0, 0, 1, 0, 0});
        changed = true;
    }
    // If no path had a transform, the date and the modified flag stay untouched.
    if (changed) NotifyChanged(true);
}

// Stamps the date only; no path is rebuilt and the document is not marked modified.
void CQD_BaseAnnot::UpdateAppearance() { UpdateLastModDate(); }
