/*
 * Reads a path object from its XML element, changes it through setters and writes it back.
 * ParseNode fills the drawing flags, the two colours and the path data with its outline, and
 * records which attributes were present; WriteNode relies on those presence marks to decide what
 * to emit. The path data is linked back to this object as its holder, so later edits of its
 * entries come in through OnPathDataChanged and rebuild the outline. Colours and path data get the
 * object's owner when they are attached, and the colours its layer too.
 */
#include "ofd/page/CPathObject.h"

#include "ofd/page/CTextObject.h"
#include "ofd/page/ContentText_p.h"

namespace XK {

CPathObject::~CPathObject() = default;

// The attribute is marked present even when the value stays the same, but MarkModified is called
// for a real change alone. SetStroke and SetRule follow the same pattern.
void CPathObject::SetFill(bool fill) {
    SetPresent(kAttrFill);
    if (fill != m_fill) {
        m_fill = fill;
        MarkModified(true);
    }
}

void CPathObject::SetStroke(bool stroke) {
    SetPresent(kAttrStroke);
    if (stroke != m_stroke) {
        m_stroke = stroke;
        MarkModified(true);
    }
}

void CPathObject::SetRule(int rule) {
    SetPresent(kAttrRule);
    if (rule != m_rule) {
        m_rule = rule;
        MarkModified(true);
    }
}

// Ownership passes to this object in either case: a path data that cannot be taken is deleted
// here, so the caller must not use the pointer after a false result.
bool CPathObject::SetPathData(CPathData* pathData) {
    if (m_pathData) {
        delete pathData;
        return false;
    }
    if (!pathData) return false;
    m_pathData.reset(pathData);
    UpdateFXPathData();
    m_pathData->SetOwner(GetOwner(), GetOwnerKind());
    m_pathData->SetHolder(this);
    MarkModified(true);
    return true;
}

void CPathObject::UpdateFXPathData() {
    if (!m_pathData) return;
    // BuildFXPathData appends to its target, so each rebuild starts from an empty outline. The
    // swap destroys the previous one; a pointer obtained earlier from GetFXPathData is invalid
    // after any rebuild.
    auto outline = std::make_unique<CFX_PathData>();
    m_pathData->BuildFXPathData(*outline, CFX_Matrix());
    m_outline = std::move(outline);
}

void CPathObject::OnPathDataChanged(CPathData*) { UpdateFXPathData(); }

// Null when a stroke colour already exists or CreateColor makes nothing for the kind. The result
// is borrowed. Owner and layer are set before MarkModified, so the colour is fully linked when the
// change is announced.
CColor* CPathObject::CreateStrokeColor(int kind) {
    if (m_strokeColor) return nullptr;
    std::unique_ptr<CColor> color = CreateColor(kind);
    if (!color) return nullptr;
    color->SetOwner(GetOwner(), GetOwnerKind());
    color->SetLayer(GetLayer());
    m_strokeColor = std::move(color);
    SetPresent(kAttrStrokeColor);
    MarkModified(true);
    return m_strokeColor.get();
}

CColor* CPathObject::CreateFillColor(int kind) {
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

CColor* CPathObject::GetStrokeColor(bool inherit) const {
    if (!inherit) return m_strokeColor.get();
    return FindEffectiveColor(*this, m_strokeColor.get(), HasAttribute(kAttrStrokeColor), true,
                              kDrawParamStrokeColor);
}

CColor* CPathObject::GetFillColor(bool inherit) const {
    if (!inherit) return m_fillColor.get();
    return FindEffectiveColor(*this, m_fillColor.get(), HasAttribute(kAttrFillColor), false,
                              kDrawParamFillColor);
}

// Restores the defaults of a new object: non-zero rule, stroked, not filled. Dropping colours and
// path data matters for the next ParseNode, which accepts each of them only while its pointer is
// empty.
void CPathObject::ResetPath() {
    m_rule = kRuleNonZero;
    m_fill = false;
    m_stroke = true;
    m_pathData.reset();
    m_outline.reset();
    m_strokeColor.reset();
    m_fillColor.reset();
}

bool CPathObject::ReadNode(XmlNodePtr node) {
    // Both checks run before the resets, so a node of the wrong kind or name leaves the object as
    // it was.
    if (XmlGetNodeType(node) != kXmlElementNode) return false;
    if (XmlGetNodeName(node) != (GetClipArea() ? "Path" : "PathObject")) return false;
    Reset();
    ResetPath();
    MarkModified(true);
    return ParseNode(node);
}

bool CPathObject::FromXmlString(const std::string& text) {
    return FromXmlStringAs(text, "PathObject", [this] { ResetPath(); });
}

// A second call on a parsed object returns true without reading the node. Unknown attributes and
// children are reported and do not make the parse fail.
bool CPathObject::ParseNode(XmlNodePtr node) {
    if (IsParsed()) return true;
    if (XmlGetNodeType(node) != kXmlElementNode) return false;
    SetElementName(XmlGetNodeName(node));
    SetObjectKind(kObjectPath);
    const std::string key = GetDocumentKey();

    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(node); XmlNextAttribute(a, name, value);) {
        if (ParseCommonAttribute(name, value)) continue;
        if (name == "Stroke") {
            SetPresent(kAttrStroke);
            // Each test falls back to the attribute's default. Stroke is on unless the text is
            // exactly "false", Fill is off unless it is exactly "true"; a value of "1" therefore
            // gives stroke on but fill off.
            m_stroke = value != L"false";
        } else if (name == "Fill") {
            SetPresent(kAttrFill);
            m_fill = value == L"true";
        } else if (name == "Rule") {
            SetPresent(kAttrRule);
            m_rule = value == L"Even-Odd" ? kRuleEvenOdd : kRuleNonZero;
        } else {
            ReportUnknownContent(key);
        }
    }

    XmlChildIteratorPtr it(XmlNewChildIterator(node));
    for (XmlNodePtr child = XmlChildIteratorNext(it.get()); child; child = XmlChildIteratorNext(it.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) {
            ReportUnknownNode(key, child);
            continue;
        }
        const std::string childName = XmlGetNodeName(child);
        if (ParseCommonChild(child, childName)) continue;
        // The first colour that parses wins. A second StrokeColor is then reported as unknown,
        // while one that follows a failed StrokeColor still gets its chance.
        if ((childName == "StrokeColor" && !m_strokeColor) || (childName == "FillColor" && !m_fillColor)) {
            const bool stroke = childName == "StrokeColor";
            std::unique_ptr<CColor> color = CreateColorFromNode(child);
            color->SetOwner(GetOwner(), GetOwnerKind());
            color->SetLayer(GetLayer());
            if (color->ParseNode(child, false)) {
                (stroke ? m_strokeColor : m_fillColor) = std::move(color);
                SetPresent(stroke ? kAttrStrokeColor : kAttrFillColor);
            }
        } else if (childName == "AbbreviatedData" && !m_pathData) {
            auto pathData = std::make_unique<CPathData>();
            auto outline = std::make_unique<CFX_PathData>();
            if (CPathData::ParseAbbreviatedData(pathData.get(), outline.get(), XmlGetText(child))) {
                // Owner and holder are linked after parsing, so the entries being read send no
                // notices and trigger no rebuilds; the parser has already filled the outline.
                pathData->SetOwner(GetOwner(), GetOwnerKind());
                pathData->SetHolder(this);
                m_pathData = std::move(pathData);
                m_outline = std::move(outline);
            }
        } else {
            ReportUnknownNode(key, child);
        }
    }
    SetParsed(true);
    return true;
}

XmlNodePtr CPathObject::WriteNode(CSaveContext* context, const std::string& name) {
    XmlNodePtr element = WriteCommonAttributes(context, name, "PathObject");
    if (!element) return nullptr;
    // Only values that differ from the defaults are written. After SetFill(false) the attribute is
    // present, yet no Fill appears, and reading the element back gives the same state.
    if (HasAttribute(kAttrStroke) && !m_stroke) XmlSetAttribute(element, "Stroke", L"false");
    if (HasAttribute(kAttrFill) && m_fill) XmlSetAttribute(element, "Fill", L"true");
    if (HasAttribute(kAttrRule) && m_rule == kRuleEvenOdd) XmlSetAttribute(element, "Rule", L"Even-Odd");
    WriteCommonChildren(context, element);
    if (HasAttribute(kAttrFillColor) && m_fillColor) {
        if (XmlNodePtr color = m_fillColor->WriteNode(context, "FillColor")) XmlAppendChild(element, color);
    }
    if (HasAttribute(kAttrStrokeColor) && m_strokeColor) {
        if (XmlNodePtr color = m_strokeColor->WriteNode(context, "StrokeColor")) XmlAppendChild(element, color);
    }
    if (m_pathData) {
        // The element is written even for a path data without entries, then with no text;
        // ParseNode takes no path data from an empty text.
        XmlNodePtr data = XmlNewPrefixedElement("ofd", "AbbreviatedData");
        std::wstring text;
        m_pathData->ToAbbreviatedData(6, text);
        if (!text.empty()) XmlSetText(data, text);
        XmlAppendChild(element, data);
    }
    return element;
}

}  // namespace XK
