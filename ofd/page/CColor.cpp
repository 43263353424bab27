/*
 * Turns a colour's stored text or palette index into gray, RGB, ARGB or CMYK numbers on demand.
 * Evaluate converts once and keeps the result in m_cached and m_state: -1 for not evaluated, 0 for
 * a usable value, 1 for a fallback. What the number means depends on the colour space, which is
 * looked up through the parent, the owner's page or document and the document's default, so owner
 * and parent must be set before a colour is evaluated or written. The rest reads and writes the
 * shared attributes and picks the colour class from an element's children.
 */
#include "ofd/page/CColor.h"

#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/page/CGouraudShading.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPattern.h"
#include "ofd/page/CShading.h"
#include "ofd/page/ContentText_p.h"
#include "ofd/page/OwnerNotice.h"

namespace XK {

namespace {

bool IsBlankOnly(const std::wstring& text) { return text.find_first_not_of(L' ') == std::wstring::npos; }

}  // namespace

XmlNodePtr CColor::WriteNode(CSaveContext*, const std::string&) { return nullptr; }

bool CColor::ParseNode(XmlNodePtr, bool) { return false; }

void CColor::MarkModified(bool flag) { NotifyOwnerModified(m_owner, m_ownerKind, flag); }

void CColor::SetAlpha(uint8_t alpha) {
    const bool changed = alpha != m_alpha;
    m_alpha = alpha;
    SetPresent(kColorAlpha);
    if (changed) MarkModified(true);
}

void CColor::SetColorSpace(uint32_t id) {
    const bool changed = id != m_colorSpace;
    m_colorSpace = id;
    SetPresent(kColorSpaceAttr);
    if (changed) {
        MarkModified(true);
        // The same text gives another number in another space, so the next getter must convert
        // again.
        m_state = -1;
    }
}

void CColor::SetRGB(int red, int green, int blue) {
    const IColorSpaceValues* space = FindColorSpace(m_colorSpace);
    // The three numbers are packed for the kind of the current space, RGB when none is found.
    const int type = space ? space->GetType() : kColorKindRgb;
    const uint32_t value = PackColorComponents(type, red, green, blue);
    if (value != m_cached) MarkModified(true);
    SetPresent(kColorValue);
    m_cached = value;
    // The packed value is already the result, so Evaluate will not parse the text; m_value is
    // renewed for writing and for a conversion after a later SetColorSpace.
    m_state = 0;
    m_value = ColorToWString(type, value);
}

// ---- colour spaces ------------------------------------------------------------

const IColorSpaceValues* CColor::FindColorSpaceIn(IResourceLookup* list, uint32_t id) {
    if (!list || id == 0) return nullptr;
    return list->FindColorSpace(id);
}

const IColorSpaceValues* CColor::FindColorSpace(uint32_t id) const {
    uint32_t resolved = 0;
    return FindColorSpaceResolved(id, resolved);
}

const IColorSpaceValues* CColor::FindColorSpaceResolved(uint32_t id, uint32_t& resolved) const {
    // Only the direct parent's own ID is asked, not that of its parent. resolved is updated at
    // each stage and so holds the ID tried even when null is returned.
    if (id == 0 && m_parent) id = m_parent->m_colorSpace;
    resolved = id;
    IContentResolver* resolver = GetContentResolver();
    if (m_ownerKind == kOwnerPage || m_ownerKind == kOwnerAnnotationList) {
        if (!m_owner) return nullptr;
        CPage* page = m_ownerKind == kOwnerPage ? static_cast<CPage*>(m_owner)
                                                : static_cast<IContentOwner*>(m_owner)->GetOwnerPage();
        if (!page) return nullptr;
        const std::string& key = page->GetDocumentKey();
        CDocument* document = key.empty() ? nullptr : GetDocumentRegistry()->Find(key);
        if (id == 0 && document) id = document->GetDefaultCS();
        resolved = id;
        if (!resolver) return nullptr;
        // The page's resources come before the document's, so an ID found in both takes the page's
        // space.
        if (const IColorSpaceValues* found = FindColorSpaceIn(resolver->GetPageResources(page), id))
            return found;
        return document ? FindColorSpaceIn(resolver->GetDocumentResources(key), id) : nullptr;
    }
    CDocument* document = nullptr;
    if (m_ownerKind == kOwnerDocument) {
        document = static_cast<CDocument*>(m_owner);
    } else if (m_ownerKind == kOwnerResourceFile && m_owner) {
        const std::string key = static_cast<IContentOwner*>(m_owner)->GetOwnerDocumentKey();
        document = key.empty() ? nullptr : GetDocumentRegistry()->Find(key);
    }
    // Other owner kinds, and a document that was not found, end here without a space; Evaluate
    // then treats the colour as RGB.
    if (!document) return nullptr;
    if (id == 0) id = document->GetDefaultCS();
    resolved = id;
    if (!resolver) return nullptr;
    return FindColorSpaceIn(resolver->GetDocumentResources(document->GetDocumentKey()), id);
}

// ---- evaluation -----------------------------------------------------------------

bool CColor::ConvertValue(const IColorSpaceValues* space, int type, bool blackDefault,
                          uint32_t& value) const {
    const int components = type == kColorKindGray ? 1 : type == kColorKindCmyk ? 4 : 3;
    const int bits = space ? space->GetBitsPerComponent() : 8;
    // The fallback goes in first and stays if nothing below replaces it. For CMYK, black is full
    // ink in all four bytes and white is 0, the reverse of gray and RGB.
    if (type == kColorKindGray) value = blackDefault ? 0 : 255;
    else if (type == kColorKindCmyk) value = blackDefault ? 0xFFFFFFFFu : 0;
    else value = blackDefault ? 0x000000 : 0xFFFFFF;

    bool ok = false;
    if (HasAttribute(kColorValue) && !IsBlankOnly(m_value)) {
        uint32_t parsed = 0;
        if (ParseColorValue(m_value, components, bits, parsed)) {
            value = parsed;
            ok = true;
        }
    }
    if (space && !space->GetPalette().empty()) {
        uint32_t entry = 0;
        const std::vector<std::wstring>& palette = space->GetPalette();
        // In a space with a palette the index alone decides success: a Value parsed above no
        // longer counts. With 4 entries, index 3 is tried, while 4 and -1 fail.
        ok = m_index >= 0 && static_cast<size_t>(m_index) < palette.size() &&
             GetPaletteColor(type, bits, palette, m_index, entry);
        if (ok) value = entry;
    }
    return ok;
}

int CColor::Evaluate(bool blackDefault) {
    // The space is looked up on every call because its kind is returned, even when the value is
    // cached.
    const IColorSpaceValues* space = FindColorSpace(m_colorSpace);
    const int type = space ? space->GetType() : kColorKindRgb;
    // blackDefault thus takes effect only in the call that converts; later calls get the cached
    // value whatever they pass.
    if (m_state != -1) return type;
    uint32_t value = 0;
    const bool ok = ConvertValue(space, type, blackDefault, value);
    // The state goes last: a renderer that sees it sees the value.
    m_cached = value;
    // A failed colour with the white fallback becomes fully transparent; with the black fallback
    // it keeps its alpha.
    if (!ok && !blackDefault) m_alpha = 0;
    m_state = ok ? 0 : 1;
    return type;
}

uint32_t CColor::GetGray(bool blackDefault) {
    switch (Evaluate(blackDefault)) {
        case kColorKindGray: return m_cached & 0xFF;
        case kColorKindRgb: return RgbToGray(m_cached & 0xFFFFFF);
        case kColorKindCmyk: return CmykToGray(m_cached);
        default: return 0;
    }
}

uint32_t CColor::GetRGB(bool blackDefault) {
    switch (Evaluate(blackDefault)) {
        // Repeats the gray byte in all three channels: 0x80 gives 0x808080.
        case kColorKindGray: return (m_cached & 0xFF) * 0x010101u;
        case kColorKindRgb: return m_cached & 0xFFFFFF;
        case kColorKindCmyk: return CmykToArgb(0, m_cached) & 0xFFFFFF;
        default: return 0;
    }
}

uint32_t CColor::GetARGB(bool blackDefault) {
    // Evaluated before m_alpha is read, since a failed conversion may set it to 0; GetRGB then
    // finds the value cached. Alpha 255 with RGB 0x102030 gives 0xFF102030.
    const int type = Evaluate(blackDefault);
    if (type != kColorKindGray && type != kColorKindRgb && type != kColorKindCmyk) return 0;
    return (static_cast<uint32_t>(m_alpha) << 24) | GetRGB(blackDefault);
}

uint32_t CColor::GetCMYK(bool blackDefault) {
    switch (Evaluate(blackDefault)) {
        // Ink is the complement of brightness: white 255 gives 0, black 0 gives 255 in the lowest
        // byte.
        case kColorKindGray: return 255 - (m_cached & 0xFF);
        case kColorKindRgb: return RgbToCmyk(m_cached & 0xFFFFFF);
        case kColorKindCmyk: return m_cached;
        default: return 0;
    }
}

uint8_t CColor::GetEvaluatedAlpha(bool blackDefault) {
    Evaluate(blackDefault);
    return m_alpha;
}

int CColor::IsUnusable(bool blackDefault) {
    Evaluate(blackDefault);
    return m_state == 1 ? 1 : 0;
}

// ---- reading and writing ---------------------------------------------------------

void CColor::ParseColorAttributes(XmlNodePtr element, bool plain) {
    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(element); XmlNextAttribute(a, name, value);) {
        if (name == "ColorSpace") {
            SetPresent(kColorSpaceAttr);
            m_colorSpace = ReadContentID(value);
        } else if (name == "Alpha") {
            SetPresent(kColorAlpha);
            const float alpha = ReadContentNumber(value);
            // 300 and -1 become 255, opaque, and 127.9 is cut to 127. The range is tested first
            // because casting a float that does not fit is undefined.
            m_alpha = (alpha < 0.0f || alpha > 255.0f) ? 255 : static_cast<uint8_t>(alpha);
        } else if (plain && name == "Value") {
            SetPresent(kColorValue);
            m_value = value;
        } else if (plain && name == "Index") {
            SetPresent(kColorIndex);
            const int index = ReadContentInt(value);
            // Every negative index becomes -1, which ConvertValue rejects when the space has a
            // palette.
            m_index = index < 0 ? -1 : index;
        }
    }
}

void CColor::WriteColorAttributes(CSaveContext* context, XmlNodePtr element, bool plain) const {
    if (plain && HasAttribute(kColorValue) && !m_value.empty()) XmlSetAttribute(element, "Value", m_value);
    if (plain && HasAttribute(kColorIndex)) XmlSetAttributeInt(element, "Index", m_index);
    const bool mapping = context && context->HasIDMap();
    if (HasAttribute(kColorSpaceAttr)) {
        if (!mapping) {
            SetContentUInt(element, "ColorSpace", m_colorSpace);
        } else if (m_colorSpace != 0) {
            // When the map gives no usable ID the attribute is left out rather than written with a
            // wrong number.
            const int64_t mapped = context->MapResourceID(m_colorSpace);
            if (mapped > 0 && mapped <= UINT32_MAX) SetContentUInt(element, "ColorSpace", static_cast<uint32_t>(mapped));
        } else {
            SetContentUInt(element, "ColorSpace", 0);
        }
    } else if (plain && mapping) {
        // The copy must name the colour space the colour used implicitly
        // (the parent's or the document's default) in the target document.
        uint32_t resolved = 0;
        if (FindColorSpaceResolved(0, resolved) && resolved != 0) {
            const int64_t mapped = context->MapResourceID(resolved);
            if (mapped > 0 && mapped <= UINT32_MAX) SetContentUInt(element, "ColorSpace", static_cast<uint32_t>(mapped));
        }
    }
    if (HasAttribute(kColorAlpha) && m_alpha != 255) XmlSetAttributeInt(element, "Alpha", m_alpha);
}

void CColor::Adopt(CColor& child) {
    // Owner and layer are copied as they are now, so a later change here does not reach the child.
    // The parent link lets a child without a colour space of its own use this colour's.
    child.SetOwner(m_owner, m_ownerKind);
    child.SetLayer(m_layer);
    child.SetParent(this);
}

XmlNodePtr CBaseColor::WriteNode(CSaveContext* context, const std::string& name) {
    if (name.empty()) return nullptr;
    XmlNodePtr element = XmlNewPrefixedElement("ofd", name);
    if (!element) return nullptr;
    WriteColorAttributes(context, element, true);
    return element;
}

bool CBaseColor::ParseNode(XmlNodePtr element, bool) {
    if (XmlGetNodeType(element) != kXmlElementNode) return false;
    SetElementName(XmlGetNodeName(element));
    ParseColorAttributes(element, true);
    return true;
}

// ---- factories ---------------------------------------------------------------------

std::unique_ptr<CColor> CreateColor(int kind) {
    switch (kind) {
        case kColorPlain: return std::make_unique<CBaseColor>();
        case kColorPattern: return std::make_unique<CPattern>();
        case kColorAxial: return std::make_unique<CAxialShading>();
        case kColorRadial: return std::make_unique<CRadiaShading>();
        case kColorGouraud: return std::make_unique<CGouraudShading>();
        case kColorLaGouraud: return std::make_unique<CLaGouraudShading>();
        default: return nullptr;
    }
}

namespace {

// The order is fixed: position + 1 is the kind given to CreateColor, so "GouraudShd" at position 3
// must be kind 4.
constexpr const char* kContentChildren[] = {"Pattern", "AxialShd", "RadialShd", "GouraudShd",
                                            "LaGouraudShd"};

}  // namespace

std::unique_ptr<CColor> CreateColorFromNode(XmlNodePtr element) {
    if (!element) return nullptr;
    for (int kind = 0; kind < 5; ++kind) {
        // The table's order decides, not the document's: an element with both "AxialShd" and
        // "Pattern" becomes a pattern.
        if (XmlFindFirstChild(element, kContentChildren[kind])) return CreateColor(kind + 1);
    }
    return CreateColor(kColorPlain);
}

std::unique_ptr<CColor> ReadColor(XmlNodePtr element, bool flag) {
    std::unique_ptr<CColor> color = CreateColorFromNode(element);
    // The result of ParseNode is not looked at: the caller gets the object even when reading
    // failed. A null element gives null.
    if (color) color->ParseNode(element, flag);
    return color;
}

bool HasColorContentChild(XmlNodePtr element) {
    for (const char* name : kContentChildren) {
        if (XmlFindFirstChild(element, name)) return true;
    }
    return false;
}

}  // namespace XK
