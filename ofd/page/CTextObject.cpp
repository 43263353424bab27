/*
 * Turns one text element into members and back: attributes, two colours and an ordered list of
 * groups. ParseNode sets a present bit for each text attribute it meets, the setters set the same
 * bits, and WriteNode skips an attribute whose bit is clear, so a value stored without its bit is
 * lost on saving. Groups keep a pointer to the text object and mark it modified when their content
 * is created, inserted or removed. Inherited colours are not stored here but looked up through the
 * draw parameters on each call.
 */
#include "ofd/page/CTextObject.h"

#include <charconv>

#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/ContentText_p.h"

namespace XK {

namespace {

// Only the three exact quarter turns give a code: "270" becomes 3, which WriteNode turns back into
// 3 * 90 = 270. Other numbers, such as 45, become 0, and WriteNode leaves a 0 direction out.
int ReadDirectionCode(const std::wstring& text) {
    const float degrees = ReadContentNumber(text);
    if (degrees == 90.0f) return 1;
    if (degrees == 180.0f) return 2;
    if (degrees == 270.0f) return 3;
    return 0;
}

// Accepts only whole hundreds from 100 to 900, which a float holds exactly, so the equality test
// is reliable. "700" gives 700, while "450" or "1000" falls back to the normal weight 400.
int ReadWeight(const std::wstring& text) {
    const float weight = ReadContentNumber(text);
    for (int w = 100; w <= 900; w += 100) {
        if (weight == static_cast<float>(w)) return w;
    }
    return 400;
}

// Tells the setters whether the value differed, so that setting an equal value does not mark the
// object modified. The setters set the present bit before this test, because an explicitly set
// value needs its bit even when it equals the default.
template <typename T>
bool Store(T& member, T value) {
    const bool changed = member != value;
    member = value;
    return changed;
}

}  // namespace

// ---- groups -------------------------------------------------------------------

CCGTransform* CTextCodeGroup::GetCGTransform(int index) const {
    if (index < 0 || index >= GetCGTransformCount()) return nullptr;
    return m_transforms[static_cast<size_t>(index)].get();
}

CTextCode* CTextCodeGroup::CreateTextCode() {
    // An existing text code is never replaced here, so a pointer handed out earlier by GetTextCode
    // stays valid.
    if (m_textCode) return nullptr;
    m_textCode = std::make_unique<CTextCode>(m_owner);
    if (m_owner) m_owner->MarkModified(true);
    return m_textCode.get();
}

CCGTransform* CTextCodeGroup::InsertCGTransform(int index) {
    auto transform = std::make_unique<CCGTransform>(m_owner);
    // The raw pointer is taken before the move, which leaves the unique_ptr empty.
    CCGTransform* result = transform.get();
    // With two transforms, index 1 inserts between them, while 2 or -1 appends. Ownership goes to
    // the vector, and the caller only borrows the result.
    if (index < 0 || index >= GetCGTransformCount()) m_transforms.push_back(std::move(transform));
    else m_transforms.insert(m_transforms.begin() + index, std::move(transform));
    if (m_owner) m_owner->MarkModified(true);
    return result;
}

// Unlike insertion, an index out of range is refused here. The transform is destroyed, so pointers
// to it become invalid, and later transforms move down by one.
bool CTextCodeGroup::RemoveCGTransform(int index) {
    if (index < 0 || index >= GetCGTransformCount()) return false;
    m_transforms.erase(m_transforms.begin() + index);
    if (m_owner) m_owner->MarkModified(true);
    return true;
}

// ---- text object: members -------------------------------------------------------

CTextObject::~CTextObject() = default;

void CTextObject::SetFontID(uint32_t id) {
    SetPresent(kAttrFont);
    char digits[16];
    // A uint32_t has at most ten decimal digits, so the buffer always suffices and the end pointer
    // gives the length without a terminator. The text is replaced together with the ID, so that
    // GetFont does not go on returning a font name read earlier.
    m_fontText.assign(digits, std::to_chars(digits, digits + sizeof digits, id).ptr);
    if (Store(m_fontID, id)) MarkModified(true);
}

void CTextObject::SetSize(float size) {
    SetPresent(kAttrSize);
    if (Store(m_size, size)) MarkModified(true);
}

void CTextObject::SetHScale(float scale) {
    SetPresent(kAttrHScale);
    if (Store(m_hScale, scale)) MarkModified(true);
}

void CTextObject::SetWeight(int weight) {
    SetPresent(kAttrWeight);
    if (Store(m_weight, weight)) MarkModified(true);
}

void CTextObject::SetItalic(bool italic) {
    SetPresent(kAttrItalic);
    if (Store(m_italic, italic)) MarkModified(true);
}

void CTextObject::SetFill(bool fill) {
    SetPresent(kAttrFill);
    if (Store(m_fill, fill)) MarkModified(true);
}

void CTextObject::SetStroke(bool stroke) {
    SetPresent(kAttrStroke);
    if (Store(m_stroke, stroke)) MarkModified(true);
}

CTextCodeGroup* CTextObject::GetTextCodeGroup(int index) const {
    if (index < 0 || index >= GetTextCodeGroupCount()) return nullptr;
    return m_groups[static_cast<size_t>(index)].get();
}

// The new group starts empty and adds nothing to the written element until a transform or text
// code is created in it.
CTextCodeGroup* CTextObject::InsertTextCodeGroup(int index) {
    auto group = std::make_unique<CTextCodeGroup>(this);
    CTextCodeGroup* result = group.get();
    if (index < 0 || index >= GetTextCodeGroupCount()) m_groups.push_back(std::move(group));
    else m_groups.insert(m_groups.begin() + index, std::move(group));
    MarkModified(true);
    return result;
}

CColor* CTextObject::CreateStrokeColor(int kind) {
    if (m_strokeColor) return nullptr;
    std::unique_ptr<CColor> color = CreateColor(kind);
    if (!color) return nullptr;
    // Owner and layer are handed on once, at creation. The present bit below is as necessary as
    // the pointer: without it WriteNode and the inherited lookup both pass over the colour.
    color->SetOwner(GetOwner(), GetOwnerKind());
    color->SetLayer(GetLayer());
    m_strokeColor = std::move(color);
    SetPresent(kAttrStrokeColor);
    MarkModified(true);
    return m_strokeColor.get();
}

CColor* CTextObject::CreateFillColor(int kind) {
    if (m_fillColor) return nullptr;
    std::unique_ptr<CColor> color = CreateColor(kind);
    if (!color) return nullptr;
    color->SetOwner(GetOwner(), GetOwnerKind());
    color->SetLayer(GetLayer());
    m_fillColor = std::move(color);
    SetPresent(kAttrFillColor);
    MarkModified(true);
    return m_fillColor.get();
}

// Picks the colour to draw with, trying the nearest source first. The own colour wins only when
// its attribute is present and it is usable; ownBlackDefault is passed on to that test. When no
// draw parameter is found, the own colour is returned even if it failed the test, so the result
// may be null.
CColor* FindEffectiveColor(const CGraphicUnit& object, CColor* own, bool ownCarried, bool ownBlackDefault,
                           uint32_t drawParamBit) {
    if (ownCarried && own && !own->IsUnusable(ownBlackDefault)) return own;
    const IDrawParamValues* param = object.FindInheritedDrawParam(drawParamBit);
    if (!param) return own;
    // One lambda serves both colours: the stroke bit selects the stroke colour, and any other bit
    // selects the fill colour.
    auto colorOf = [drawParamBit](const IDrawParamValues* p) {
        return drawParamBit == kDrawParamStrokeColor ? p->GetStrokeColor() : p->GetFillColor();
    };
    CColor* color = colorOf(param);
    // Colours from draw parameters are tested with the black default on, for stroke as well as
    // fill, unlike an own stroke colour.
    if (param->HasAttribute(drawParamBit) && color && !color->IsUnusable(true)) return color;
    // Relative is followed for one step only, so a chain of references cannot loop here. An ID of
    // 0 means there is no relative.
    if (param->HasAttribute(kDrawParamRelative) && param->GetRelative() != 0) {
        if (const IDrawParamValues* relative = object.FindDrawParam(param->GetRelative(), drawParamBit)) {
            CColor* relativeColor = colorOf(relative);
            if (relative->HasAttribute(drawParamBit) && relativeColor && !relativeColor->IsUnusable(true))
                return relativeColor;
        }
    }
    return color;
}

CColor* CTextObject::GetStrokeColor(bool inherit) const {
    if (!inherit) return m_strokeColor.get();
    return FindEffectiveColor(*this, m_strokeColor.get(), HasAttribute(kAttrStrokeColor), false,
                              kDrawParamStrokeColor);
}

CColor* CTextObject::GetFillColor(bool inherit) const {
    if (!inherit) return m_fillColor.get();
    return FindEffectiveColor(*this, m_fillColor.get(), HasAttribute(kAttrFillColor), true,
                              kDrawParamFillColor);
}

// ---- reading ------------------------------------------------------------------

void CTextObject::ResetText() {
    // These values must match the member initialisers in the class, because ParseNode assigns only
    // attributes that are present. An element without Fill therefore ends up filled, and one
    // without Weight at 400.
    m_size = 0.0f;
    m_fontID = 0;
    m_fontText.clear();
    m_hScale = 1.0f;
    m_readDirection = 0;
    m_charDirection = 0;
    m_weight = 400;
    m_italic = false;
    m_fill = true;
    m_stroke = false;
    m_strokeColor.reset();
    m_fillColor.reset();
    m_groups.clear();
}

// A node of the wrong type or name is refused before anything is cleared, so the object keeps its
// content. After that the old content is gone, and both resets must come before ParseNode, which
// only adds to what it finds.
bool CTextObject::ReadNode(XmlNodePtr node) {
    if (XmlGetNodeType(node) != kXmlElementNode) return false;
    if (XmlGetNodeName(node) != (GetClipArea() ? "Text" : "TextObject")) return false;
    Reset();
    ResetText();
    MarkModified(true);
    return ParseNode(node);
}

bool CTextObject::FromXmlString(const std::string& text) {
    return FromXmlStringAs(text, "TextObject", [this] { ResetText(); });
}

bool CTextObject::ParseNode(XmlNodePtr node) {
    // An object already parsed reports success without reading the node again, so a second call
    // cannot double the groups.
    if (IsParsed()) return true;
    if (XmlGetNodeType(node) != kXmlElementNode) return false;
    SetElementName(XmlGetNodeName(node));
    SetObjectKind(kObjectText);
    const std::string key = GetDocumentKey();

    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(node); XmlNextAttribute(a, name, value);) {
        // The base class takes its own attributes first, and only those it declines reach the
        // names below.
        if (ParseCommonAttribute(name, value)) continue;
        if (name == "Font") {
            SetPresent(kAttrFont);
            m_fontText = WideToUtf8(value);
            // "12" gives ID 12 with text "12", while "F1" gives ID 0 with text "F1". The ID 0 is
            // what later makes WriteNode use the text.
            m_fontID = IsAllDigits(value) ? ReadContentID(value) : 0;
        } else if (name == "Size") {
            SetPresent(kAttrSize);
            m_size = ReadContentNumber(value);
        } else if (name == "Stroke") {
            SetPresent(kAttrStroke);
            // Stroke is switched on only by the exact word "true", and Fill below is switched off
            // only by "false". Any other text, such as "1", thus leaves both at their defaults.
            m_stroke = value == L"true";
        } else if (name == "Fill") {
            SetPresent(kAttrFill);
            m_fill = value != L"false";
        } else if (name == "HScale") {
            SetPresent(kAttrHScale);
            m_hScale = ReadContentNumber(value);
        } else if (name == "ReadDirection") {
            SetPresent(kAttrReadDirection);
            m_readDirection = ReadDirectionCode(value);
        } else if (name == "CharDirection") {
            SetPresent(kAttrCharDirection);
            m_charDirection = ReadDirectionCode(value);
        } else if (name == "Weight") {
            SetPresent(kAttrWeight);
            m_weight = ReadWeight(value);
        } else if (name == "Italic") {
            SetPresent(kAttrItalic);
            m_italic = value == L"true";
        } else {
            ReportUnknownContent(key);
        }
    }

    // Collects transforms until the TextCode they belong to arrives. The children CGTransform,
    // CGTransform, TextCode, TextCode make two groups: the first with two transforms, the second
    // with none.
    std::unique_ptr<CTextCodeGroup> pending;
    XmlChildIteratorPtr it(XmlNewChildIterator(node));
    for (XmlNodePtr child = XmlChildIteratorNext(it.get()); child; child = XmlChildIteratorNext(it.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) {
            ReportUnknownNode(key, child);
            continue;
        }
        const std::string childName = XmlGetNodeName(child);
        if (ParseCommonChild(child, childName)) continue;
        // The first colour of each sort that parses is kept, and a further one falls through to
        // ReportUnknownNode. When the first fails to parse, the member stays null and the next
        // gets its chance.
        if ((childName == "StrokeColor" && !m_strokeColor) || (childName == "FillColor" && !m_fillColor)) {
            const bool stroke = childName == "StrokeColor";
            std::unique_ptr<CColor> color = CreateColorFromNode(child);
            color->SetOwner(GetOwner(), GetOwnerKind());
            color->SetLayer(GetLayer());
            if (color->ParseNode(child, false)) {
                (stroke ? m_strokeColor : m_fillColor) = std::move(color);
                SetPresent(stroke ? kAttrStrokeColor : kAttrFillColor);
            }
        } else if (childName == "CGTransform") {
            if (!pending) pending = std::make_unique<CTextCodeGroup>(this);
            auto transform = std::make_unique<CCGTransform>(this);
            transform->ParseNode(child);
            pending->m_transforms.push_back(std::move(transform));
        } else if (childName == "TextCode") {
            if (!pending) pending = std::make_unique<CTextCodeGroup>(this);
            pending->m_textCode = std::make_unique<CTextCode>(this);
            pending->m_textCode->ParseNode(child);
            // The move leaves pending null, which makes the next transform or text code start a
            // new group.
            m_groups.push_back(std::move(pending));
        } else {
            ReportUnknownNode(key, child);
        }
    }
    // Transforms after the last TextCode still form a group, so they are written back on saving.
    if (pending) m_groups.push_back(std::move(pending));
    SetParsed(true);
    return true;
}

// ---- writing ------------------------------------------------------------------

XmlNodePtr CTextObject::WriteNode(CSaveContext* context, const std::string& name) {
    XmlNodePtr element = WriteCommonAttributes(context, name, "TextObject");
    if (!element) return nullptr;
    if (HasAttribute(kAttrFont)) {
        if (m_fontID != 0) {
            uint32_t font = m_fontID;
            // When the save renumbers resources, the font follows the map: if 12 maps to 40, Font
            // is written as 40. A result outside 1 to UINT32_MAX becomes 0, and the attribute is
            // left out rather than written with the old ID.
            if (context && context->HasIDMap()) {
                const int64_t mapped = context->MapResourceID(m_fontID);
                font = (mapped > 0 && mapped <= UINT32_MAX) ? static_cast<uint32_t>(mapped) : 0;
            }
            if (font != 0) SetContentUInt(element, "Font", font);
        } else if (!m_fontText.empty()) {
            XmlSetAttribute(element, "Font", Utf8ToWide(m_fontText));
        }
    }
    // Size is written whenever its bit is set. The attributes after it are also left out at their
    // default values, which ResetText restores on reading.
    if (HasAttribute(kAttrSize)) SetContentFloat(element, "Size", m_size);
    if (HasAttribute(kAttrStroke) && m_stroke) XmlSetAttribute(element, "Stroke", L"true");
    if (HasAttribute(kAttrFill) && !m_fill) XmlSetAttribute(element, "Fill", L"false");
    if (HasAttribute(kAttrHScale) && m_hScale != 1.0f) SetContentFloat(element, "HScale", m_hScale);
    if (HasAttribute(kAttrReadDirection) && m_readDirection != 0)
        XmlSetAttributeInt(element, "ReadDirection", m_readDirection * 90);
    if (HasAttribute(kAttrCharDirection) && m_charDirection != 0)
        XmlSetAttributeInt(element, "CharDirection", m_charDirection * 90);
    if (HasAttribute(kAttrWeight) && m_weight != 400) XmlSetAttributeInt(element, "Weight", m_weight);
    if (HasAttribute(kAttrItalic) && m_italic) XmlSetAttribute(element, "Italic", L"true");

    WriteCommonChildren(context, element);
    if (HasAttribute(kAttrFillColor) && m_fillColor) {
        if (XmlNodePtr color = m_fillColor->WriteNode(context, "FillColor")) XmlAppendChild(element, color);
    }
    if (HasAttribute(kAttrStrokeColor) && m_strokeColor) {
        if (XmlNodePtr color = m_strokeColor->WriteNode(context, "StrokeColor")) XmlAppendChild(element, color);
    }
    // Transforms go before their text code because ParseNode joins them to the next TextCode. A
    // group without a text code therefore keeps its identity on reading only if it is last;
    // otherwise its transforms join the following group.
    for (const auto& group : m_groups) {
        for (const auto& transform : group->m_transforms) {
            if (XmlNodePtr node = transform->WriteNode(context, {})) XmlAppendChild(element, node);
        }
        if (group->m_textCode) {
            if (XmlNodePtr node = group->m_textCode->WriteNode(context, {})) XmlAppendChild(element, node);
        }
    }
    return element;
}

}  // namespace XK
