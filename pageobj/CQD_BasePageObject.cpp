/*
 * Gives editors and undo items one interface to a graphic unit, whatever its kind. Geometry and
 * alpha go straight to the unit, while styling is copied into fields by LoadProperties, which has
 * to run before the styling getters can show the unit's values. Styling setters write to the unit
 * and to those fields. The colour objects found while loading are remembered as plain pointers,
 * and the colour setters change them in place or create one where none was found.
 */
#include "pageobj/CQD_BasePageObject.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/helpers/DocHelpers.h"
#include "docview/IQD_PageView.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextObject.h"

namespace {

// Test and cast in one: the kind is checked before the static_cast, and null or another kind gives
// null. Callers use that to ignore objects a setting does not apply to.
XK::CTextObject* AsText(XK::CGraphicUnit* object) {
    return object && object->GetObjectKind() == XK::kObjectText ? static_cast<XK::CTextObject*>(object) : nullptr;
}

XK::CPathObject* AsPath(XK::CGraphicUnit* object) {
    return object && object->GetObjectKind() == XK::kObjectPath ? static_cast<XK::CPathObject*>(object) : nullptr;
}

// False for NaN and for both infinities, so one bad value makes the caller reject the whole set.
bool Finite(std::initializer_list<float> values) {
    for (const float value : values)
        if (!std::isfinite(value)) return false;
    return true;
}

// The effective colour of one side of a text or path object.
XK::CColor* EffectiveColor(XK::CGraphicUnit* object, bool fill) {
    // An image object has neither side and gives null.
    if (XK::CTextObject* text = AsText(object)) return fill ? text->GetFillColor(true) : text->GetStrokeColor(true);
    if (XK::CPathObject* path = AsPath(object)) return fill ? path->GetFillColor(true) : path->GetStrokeColor(true);
    return nullptr;
}

// Asks for colour kind 0, the kind the getters report as plain. Null for an image object.
XK::CColor* CreatePlainColor(XK::CGraphicUnit* object, bool fill) {
    if (XK::CTextObject* text = AsText(object)) return fill ? text->CreateFillColor(0) : text->CreateStrokeColor(0);
    if (XK::CPathObject* path = AsPath(object)) return fill ? path->CreateFillColor(0) : path->CreateStrokeColor(0);
    return nullptr;
}

// Writes only the unit's own flag; the cached m_fill and m_stroke are the caller's task.
void SwitchSide(XK::CGraphicUnit* object, bool fill, bool on) {
    if (XK::CTextObject* text = AsText(object)) fill ? text->SetFill(on) : text->SetStroke(on);
    if (XK::CPathObject* path = AsPath(object)) fill ? path->SetFill(on) : path->SetStroke(on);
}

}  // namespace

// Page index and kind are copied once, so both can still be read when the unit is no longer on its
// page. Without a view the index is -1.
CQD_BasePageObject::CQD_BasePageObject(XK::CGraphicUnit* object, IQD_PageView* view)
    : m_object(object), m_view(view), m_pageIndex(view ? view->GetPageIndex() : -1),
      m_kind(object ? object->GetObjectKind() : 6) {}

XK::CGraphicObject* CQD_BasePageObject::GetXKObject() { return m_object; }

int CQD_BasePageObject::GetObjectType() { return m_kind; }

XK::CFX_RectF CQD_BasePageObject::GetBoundary() {
    if (!m_object) return {};
    const XK::OfdBox box = m_object->GetBoundary();
    return {box.x, box.y, box.width, box.height};
}

void CQD_BasePageObject::SetBoundary(float x, float y, float width, float height) {
    // Only the size has to be positive; x and y may be zero or negative.
    if (!m_object || !Finite({x, y, width, height}) || !(width > 0) || !(height > 0)) return;
    m_object->SetBoundary(XK::OfdBox{x, y, width, height});
}

int CQD_BasePageObject::GetAlpha() { return m_object ? m_object->GetAlpha() : 0; }

void CQD_BasePageObject::SetAlpha(int alpha) {
    // Out-of-range values are moved to the nearest end: 300 becomes 255 and -5 becomes 0.
    if (m_object) m_object->SetAlpha(std::clamp(alpha, 0, 255));
}

XK::CFX_Matrix CQD_BasePageObject::GetCTM() {
    if (!m_object) return {};
    const XK::OfdMatrix m = m_object->GetCTM();
    return {m.a, m.b, m.c, m.d, m.e, m.f};
}

void CQD_BasePageObject::SetCTM(float a, float b, float c, float d, float e, float f) {
    if (!m_object || !Finite({a, b, c, d, e, f})) return;
    m_object->SetCTM(XK::OfdMatrix{a, b, c, d, e, f});
}

// Looked up by key on each call, not kept. Null when there is no unit, no key or no registry;
// callers then go on without resources.
XK::CDocument* CQD_BasePageObject::SdkDocument() const {
    XK::CDocumentRegistry* registry = XK::GetDocumentRegistry();
    const std::string key = m_object ? m_object->GetDocumentKey() : std::string();
    return registry && !key.empty() ? registry->Find(key) : nullptr;
}

QColor CQD_BasePageObject::ResolveColor(XK::CColor* color) const {
    if (!color) return {};
    const XK::IColorSpaceValues* space = color->FindColorSpace(color->GetColorSpaceID());
    // A colour without a colour space is read as RGB, packed with red highest: 0xFF8000 gives 255,
    // 128, 0.
    if (!space) {
        const uint32_t rgb = color->GetRGB(true);
        return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    switch (space->GetType()) {
        case 1: {
            // The single gray level serves as red, green and blue alike.
            const int gray = static_cast<int>(color->GetGray(true) & 0xFF);
            return QColor(gray, gray, gray);
        }
        case 2: {
            const uint32_t rgb = color->GetRGB(true);
            return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        }
        case 3: {
            // Packed with cyan in the highest byte and black in the lowest, so 0x00FF0000 is full
            // magenta.
            const uint32_t cmyk = color->GetCMYK(true);
            return QColor::fromCmyk((cmyk >> 24) & 0xFF, (cmyk >> 16) & 0xFF, (cmyk >> 8) & 0xFF, cmyk & 0xFF);
        }
        default:
            // An invalid QColor marks a colour that cannot be shown; EnsureColor tests for it and
            // puts black in its place.
            return {};
    }
}

// Reads the unit's styling into the cache. The remembered colour pointers are cleared first, so an
// image object ends up with none.
void CQD_BasePageObject::LoadProperties(bool force) {
    if (!m_object || (m_loaded && !force)) return;
    m_loaded = true;
    m_fillObject = nullptr;
    m_strokeObject = nullptr;
    XK::CDocument* document = SdkDocument();
    XK::CResources* resources = document ? document->GetResources() : nullptr;
    GetRgbColorSpaceId(resources);
    // One side: its colour object, kind, QColor and alpha (a path caches
    // the QColor of a plain colour only).
    auto loadSide = [this](bool fill, bool plainOnly) {
        // A reference to the member itself, so the assignment below stores the pointer for later
        // use by SetColor and EnsureColor.
        XK::CColor*& object = ColorObject(fill);
        object = EffectiveColor(m_object, fill);
        int& kind = fill ? m_fillKind : m_strokeKind;
        QColor& color = fill ? m_fillColor : m_strokeColor;
        int& alpha = fill ? m_fillAlpha : m_strokeAlpha;
        const bool enabled = fill ? m_fill : m_stroke;
        if (!object) {
            // A side that is on but has no colour object counts as plain.
            if (enabled) kind = 0;
            return;
        }
        kind = object->GetColorKind();
        if (plainOnly && kind != 0) return;
        color = ResolveColor(object);
        alpha = object->GetAlpha();
    };
    if (XK::CTextObject* text = AsText(m_object)) {
        m_fontSize = text->GetSize();
        m_hScale = text->GetHScale();
        if (resources) {
            // The shared pointer keeps the resource alive while the name is copied. The ID may
            // belong to something other than a font, hence the dynamic_cast; the font name then
            // stays as it was.
            const std::shared_ptr<XK::CResourceObject> resource = resources->GetResourceByID(text->GetFontID());
            if (auto* font = dynamic_cast<XK::CFont*>(resource.get()))
                m_fontName = QString::fromStdWString(font->GetFontName());
        }
        // Each flag is read before its loadSide call, because the lambda looks at m_stroke or
        // m_fill.
        m_stroke = text->IsStroke();
        loadSide(false, false);
        m_fill = text->IsFill();
        loadSide(true, false);
    } else if (XK::CPathObject* path = AsPath(m_object)) {
        m_lineWidth = path->GetLineWidth(true);
        m_dash = path->GetDashPattern(true);
        m_stroke = path->IsStroke();
        loadSide(false, true);
        m_fill = path->IsFill();
        loadSide(true, true);
    }
    m_objectAlpha = m_object->GetAlpha();
}

// Answers from the cache alone: before LoadProperties or a setter has run, the side reads as off,
// and color and plain keep the caller's values.
void CQD_BasePageObject::GetFillColor(bool& enabled, QColor& color, bool& plain) const {
    enabled = m_fill;
    if (!enabled) return;
    plain = m_fillKind == 0;
    color = m_fillColor;
}

void CQD_BasePageObject::GetStrokeColor(bool& enabled, QColor& color, bool& plain) const {
    enabled = m_stroke;
    if (!enabled) return;
    plain = m_strokeKind == 0;
    color = m_strokeColor;
}

// Works on the colour object remembered by LoadProperties. Without a load before it, none is known
// and a new plain colour is created.
void CQD_BasePageObject::SetColor(bool fill, const QColor& color) {
    if (!AsText(m_object) && !AsPath(m_object)) return;
    XK::CDocument* document = SdkDocument();
    const uint32_t rgbSpace = GetRgbColorSpaceId(document ? document->GetResources() : nullptr);
    (fill ? m_fill : m_stroke) = true;
    // Also a reference, so a colour created below is remembered for the next call.
    XK::CColor*& object = ColorObject(fill);
    if (object) {
        // Only a path's flag is switched here; for text the unit's flags are written by
        // SetTextRenderMode.
        if (AsPath(m_object)) SwitchSide(m_object, fill, true);
    } else {
        if (AsPath(m_object)) SwitchSide(m_object, fill, true);
        object = CreatePlainColor(m_object, fill);
        if (!object) return;
        // With ID 0 the new colour gets no colour space, and ResolveColor then reads it as RGB.
        if (rgbSpace) object->SetColorSpace(rgbSpace);
        (fill ? m_fillKind : m_strokeKind) = 0;
    }
    object->SetRGB(color.red(), color.green(), color.blue());
    // Uses the alpha cached by the last load, 255 if there was none. The clamp comes before the
    // narrowing cast, where 256 would wrap round to 0.
    object->SetAlpha(static_cast<uint8_t>(std::clamp(m_objectAlpha, 0, 255)));
    (fill ? m_fillColor : m_strokeColor) = ResolveColor(object);
}

// Three cases: a colour that can be shown is left alone, one that cannot is overwritten with
// black, and a missing one is created as black.
void CQD_BasePageObject::EnsureColor(bool fill) {
    if (!AsText(m_object)) return;
    (fill ? m_fill : m_stroke) = true;
    XK::CDocument* document = SdkDocument();
    const uint32_t rgbSpace = GetRgbColorSpaceId(document ? document->GetResources() : nullptr);
    XK::CColor*& object = ColorObject(fill);
    QColor& cached = fill ? m_fillColor : m_strokeColor;
    if (object) {
        if (cached.isValid()) return;
        if (rgbSpace) object->SetColorSpace(rgbSpace);
        object->SetRGB(0, 0, 0);
        cached = QColor(0, 0, 0);
        return;
    }
    (fill ? m_fillKind : m_strokeKind) = 0;
    object = CreatePlainColor(m_object, fill);
    if (!object) return;
    if (rgbSpace) object->SetColorSpace(rgbSpace);
    object->SetRGB(0, 0, 0);
    cached = ResolveColor(object);
}

// Both cached flags are cleared first and EnsureColor sets the ones the mode needs, so mode 2 ends
// with stroke on and fill off in the cache as well as in the text object.
void CQD_BasePageObject::SetTextRenderMode(int mode) {
    m_fill = false;
    m_stroke = false;
    XK::CTextObject* text = AsText(m_object);
    if (!text) return;
    switch (mode) {
        case 1:
            text->SetFill(true);
            text->SetStroke(false);
            EnsureColor(true);
            break;
        case 2:
            text->SetFill(false);
            text->SetStroke(true);
            EnsureColor(false);
            break;
        case 3:
            text->SetFill(true);
            text->SetStroke(true);
            EnsureColor(true);
            EnsureColor(false);
            break;
        // EnsureColor is not called here, since it would switch the cached flag back on.
        case 4:
            text->SetFill(false);
            text->SetStroke(false);
            break;
        default:
            break;
    }
}

void CQD_BasePageObject::SetLineWidth(float width) {
    XK::CPathObject* path = AsPath(m_object);
    if (!path || !std::isfinite(width)) return;
    m_lineWidth = width;
    path->SetLineWidth(width);
}

// Appends to the list and does not clear it: an out of {1} and a dash pattern of {3, 2} give {1,
// 3, 2}.
void CQD_BasePageObject::GetDashPattern(std::vector<float>& out) const { out.insert(out.end(), m_dash.begin(), m_dash.end()); }

void CQD_BasePageObject::SetDashPattern(const std::vector<float>& pattern) {
    XK::CPathObject* path = AsPath(m_object);
    if (!path) return;
    // All values are checked before anything is written, so a bad one leaves both the path and the
    // cache as they were.
    for (const float value : pattern)
        if (!std::isfinite(value)) return;
    if (pattern.empty()) {
        path->ClearDashPattern();
        m_dash.clear();
        return;
    }
    path->SetDashPattern(pattern);
    m_dash = pattern;
}
