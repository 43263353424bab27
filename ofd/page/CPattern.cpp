/*
 * Reads, edits and writes the "Pattern" child of a colour element. ParseNode and the setters store
 * values together with presence marks, and WriteNode uses those marks to leave out optional
 * attributes that were never given. The cell content is carried as a kept element, with its
 * thumbnail ID held separately so that it can be mapped to a new resource ID on saving.
 */
#include "ofd/page/CPattern.h"

#include "ofd/package/CSaveContext.h"
#include "ofd/page/ContentText_p.h"

namespace XK {

namespace {

// Null for a value outside the four methods; WriteNode then omits the attribute.
const wchar_t* ReflectName(int method) {
    switch (method) {
        case kReflectNormal: return L"Normal";
        case kReflectRow: return L"Row";
        case kReflectColumn: return L"Column";
        case kReflectRowAndColumn: return L"RowAndColumn";
        default: return nullptr;
    }
}

// An exact comparison without tolerance, used to detect a change and to recognise the identity
// matrix on writing. A matrix that is off by rounding counts as different.
bool SameMatrix(const OfdMatrix& x, const OfdMatrix& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.e == y.e && x.f == y.f;
}

// Stores the value and tells whether it differed from the old one, which lets the setters call
// MarkModified for real changes only.
template <typename T>
bool Store(T& member, T value) {
    const bool changed = member != value;
    member = value;
    return changed;
}

}  // namespace

void CPattern::SetWidth(float width) {
    SetPresent(kPatternWidth);
    if (Store(m_width, width)) MarkModified(true);
}
void CPattern::SetHeight(float height) {
    SetPresent(kPatternHeight);
    if (Store(m_height, height)) MarkModified(true);
}
// Presence is set before the comparison: SetXStep(0) on a new pattern changes no value and does
// not call MarkModified, yet WriteNode will now write XStep.
void CPattern::SetXStep(float step) {
    SetPresent(kPatternXStep);
    if (Store(m_xStep, step)) MarkModified(true);
}
void CPattern::SetYStep(float step) {
    SetPresent(kPatternYStep);
    if (Store(m_yStep, step)) MarkModified(true);
}
// The value is not checked. WriteNode writes 0 as "Page" and leaves out everything else, which
// reads back as the default 1.
void CPattern::SetRelativeTo(int relativeTo) {
    SetPresent(kPatternRelativeTo);
    if (Store(m_relativeTo, relativeTo)) MarkModified(true);
}
void CPattern::SetReflectMethod(int method) {
    SetPresent(kPatternReflectMethod);
    if (Store(m_reflectMethod, method)) MarkModified(true);
}
void CPattern::SetCTM(const OfdMatrix& matrix) {
    SetPresent(kPatternCTM);
    const bool changed = !SameMatrix(m_ctm, matrix);
    m_ctm = matrix;
    if (changed) MarkModified(true);
}

// The new element is empty and stays owned by the pattern; an existing cell content is not
// replaced.
CKeptElement* CPattern::CreateCellContent() {
    if (m_cellContent) return nullptr;
    m_cellContent = std::make_unique<CKeptElement>();
    MarkModified(true);
    return m_cellContent.get();
}

// An element without a "Pattern" child is still accepted, and the pattern fields then keep their
// values. Values are stored directly, without MarkModified.
bool CPattern::ParseNode(XmlNodePtr element, bool) {
    if (XmlGetNodeType(element) != kXmlElementNode) return false;
    SetElementName(XmlGetNodeName(element));
    SetColorKind(kColorPattern);
    ParseColorAttributes(element, false);
    XmlNodePtr pattern = XmlFindFirstChild(element, "Pattern");
    if (!pattern) return true;
    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(pattern); XmlNextAttribute(a, name, value);) {
        if (name == "Width") {
            SetPresent(kPatternWidth);
            m_width = ReadContentNumber(value);
        } else if (name == "Height") {
            SetPresent(kPatternHeight);
            m_height = ReadContentNumber(value);
        } else if (name == "XStep") {
            SetPresent(kPatternXStep);
            m_xStep = ReadContentNumber(value);
        } else if (name == "YStep") {
            SetPresent(kPatternYStep);
            m_yStep = ReadContentNumber(value);
        } else if (name == "ReflectMethod") {
            SetPresent(kPatternReflectMethod);
            // "Normal" and unknown texts leave the field alone, which is kReflectNormal in a new
            // pattern.
            if (value == L"Row") m_reflectMethod = kReflectRow;
            else if (value == L"Column") m_reflectMethod = kReflectColumn;
            else if (value == L"RowAndColumn") m_reflectMethod = kReflectRowAndColumn;
        } else if (name == "RelativeTo") {
            SetPresent(kPatternRelativeTo);
            if (value == L"Page") m_relativeTo = 0;
        } else if (name == "CTM") {
            SetPresent(kPatternCTM);
            // Cleared first so that entries a short or malformed text does not set cannot keep
            // values of an earlier matrix.
            m_ctm = OfdMatrix{};
            ParseMatrix(value, m_ctm);
            MakeFinite(m_ctm);
        }
    }
    if (XmlNodePtr cell = XmlFindFirstChild(pattern, "CellContent")) {
        int32_t thumbnail = 0;
        // Thumbnail sits on the CellContent element, not on Pattern. Values below 1 are ignored,
        // so 0 in the field means no thumbnail.
        if (XmlGetAttributeInt(cell, "Thumbnail", thumbnail)) {
            SetPresent(kPatternThumbnail);
            if (thumbnail >= 1) m_thumbnail = static_cast<uint32_t>(thumbnail);
        }
        if (!m_cellContent) {
            auto kept = std::make_unique<CKeptElement>();
            if (kept->ParseNode(cell)) m_cellContent = std::move(kept);
        }
    }
    return true;
}

XmlNodePtr CPattern::WriteNode(CSaveContext* context, const std::string& name) {
    if (name.empty()) return nullptr;
    XmlNodePtr element = XmlNewPrefixedElement("ofd", name);
    if (!element) return nullptr;
    WriteColorAttributes(context, element, false);
    XmlNodePtr pattern = XmlNewPrefixedElement("ofd", "Pattern");
    // Width and Height are written even when they were never set, unlike the steps and the other
    // attributes below.
    SetContentFloat(pattern, "Width", m_width);
    SetContentFloat(pattern, "Height", m_height);
    if (HasAttribute(kPatternXStep)) SetContentFloat(pattern, "XStep", m_xStep);
    if (HasAttribute(kPatternYStep)) SetContentFloat(pattern, "YStep", m_yStep);
    if (HasAttribute(kPatternReflectMethod)) {
        if (const wchar_t* reflect = ReflectName(m_reflectMethod)) XmlSetAttribute(pattern, "ReflectMethod", reflect);
    }
    if (HasAttribute(kPatternRelativeTo) && m_relativeTo == 0) XmlSetAttribute(pattern, "RelativeTo", L"Page");
    if (HasAttribute(kPatternCTM) && !SameMatrix(m_ctm, OfdMatrix{1, 0, 0, 1, 0, 0}))
        XmlSetAttribute(pattern, "CTM", MatrixToWString(m_ctm, 6));
    if (m_cellContent) {
        if (XmlNodePtr cell = m_cellContent->WriteNode(context, "CellContent")) {
            // The thumbnail is written on the cell element, so without a cell content it is not
            // saved.
            if (m_thumbnail != 0) {
                uint32_t thumbnail = m_thumbnail;
                if (context && context->HasIDMap()) {
                    const int64_t mapped = context->MapResourceID(m_thumbnail);
                    // An ID that cannot be mapped drops the attribute instead of keeping the old
                    // number. The upper bound guards the cast: 4294967297 would be cut to 1 and
                    // point to a different resource.
                    thumbnail = (mapped > 0 && mapped <= UINT32_MAX) ? static_cast<uint32_t>(mapped) : 0;
                }
                if (thumbnail != 0) SetContentUInt(cell, "Thumbnail", thumbnail);
            }
            XmlAppendChild(pattern, cell);
        }
    }
    XmlAppendChild(element, pattern);
    return element;
}

}  // namespace XK
