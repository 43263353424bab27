/*
 * Holds one run of text with its position and offsets, and converts it from and to XML. Each
 * offset list has a text form beside it: parsing keeps the attribute as read, while edits rebuild
 * it with ListText. WriteNode formats the lists afresh and does not use that stored text. The
 * setters report to the owner through Notify, which parsing does not call. GetText decodes escapes
 * into a new string and leaves the stored text alone.
 */
#include "ofd/page/CTextCode.h"

#include <algorithm>

#include "ofd/package/NumberText.h"
#include "ofd/page/CGraphicObject.h"
#include "ofd/page/ContentText_p.h"

namespace XK {

namespace {

// Wider than hexadecimal: GetText uses it to recognise the shape of an escape, and HexDigit then
// decides whether it can be decoded.
bool IsAsciiAlnum(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return static_cast<int>(c - L'0');
    if (c >= L'a' && c <= L'f') return static_cast<int>(c - L'a') + 10;
    if (c >= L'A' && c <= L'F') return static_cast<int>(c - L'A') + 10;
    return -1;
}

// The repeat flag selects the form, so a list read in "g" form is also rebuilt and written that
// way.
std::wstring ListText(const std::vector<float>& list, bool repeatForm) {
    return repeatForm ? DeltaListToWString(list, 6) : FloatArrayToWString(list, 6);
}

}  // namespace

void CTextCode::Notify() {
    // A run without an owner can be edited too; its changes are then reported to nobody.
    if (m_owner) m_owner->MarkModified(true);
}

void CTextCode::SetX(float x) {
    // Set even for an equal value, so SetX(0) on a new run makes WriteNode output X.
    m_mask |= kTextCodeX;
    if (x != m_x) {
        m_x = x;
        Notify();
    }
}

void CTextCode::SetY(float y) {
    m_mask |= kTextCodeY;
    if (y != m_y) {
        m_y = y;
        Notify();
    }
}

// With the list 5, 7, index 1 and index 9 both give 7, and index -1 gives 5.
float CTextCode::Entry(const std::vector<float>& list, int index) {
    if (list.empty()) return 0.0f;
    if (index < 0) index = 0;
    const size_t i = static_cast<size_t>(index);
    return i >= list.size() ? list.back() : list[i];
}

// Common body of InsertDeltaX and InsertDeltaY. In a list of 3 entries, index 1 inserts before the
// second and returns 1, while -1 or 3 appends and returns 3. The whole text is formatted again on
// each call.
int CTextCode::Insert(std::vector<float>& list, std::wstring& text, bool repeatForm, uint32_t bit,
                      float value, int index) {
    size_t at = list.size();
    if (index >= 0 && static_cast<size_t>(index) < list.size()) at = static_cast<size_t>(index);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), value);
    m_mask |= bit;
    text = ListText(list, repeatForm);
    Notify();
    return static_cast<int>(at);
}

int CTextCode::InsertDeltaX(float value, int index) {
    return Insert(m_deltaX, m_deltaXText, m_deltaXRepeat, kTextCodeDeltaX, value, index);
}

// Clearing the bit for an empty list keeps HasDeltaX in step with the list. The repeat flag stays
// as it was, and the owner is notified even when the new list equals the old one.
void CTextCode::SetDeltaXList(std::vector<float> values) {
    m_deltaX = std::move(values);
    if (m_deltaX.empty())
        m_mask &= ~kTextCodeDeltaX;
    else
        m_mask |= kTextCodeDeltaX;
    m_deltaXText = ListText(m_deltaX, m_deltaXRepeat);
    Notify();
}

int CTextCode::InsertDeltaY(float value, int index) {
    return Insert(m_deltaY, m_deltaYText, m_deltaYRepeat, kTextCodeDeltaY, value, index);
}

// Works as SetDeltaXList does, on the DeltaY list, text, bit and repeat flag.
void CTextCode::SetDeltaYList(std::vector<float> values) {
    m_deltaY = std::move(values);
    if (m_deltaY.empty())
        m_mask &= ~kTextCodeDeltaY;
    else
        m_mask |= kTextCodeDeltaY;
    m_deltaYText = ListText(m_deltaY, m_deltaYRepeat);
    Notify();
}

void CTextCode::SetText(const std::wstring& text) {
    // The comparison has to come before the assignment, after which the two texts would always be
    // equal.
    if (text != m_text) Notify();
    m_text = text;
}

std::wstring CTextCode::GetText() const {
    // A shorter text cannot hold an escape, which takes seven characters. It is returned whole,
    // including tabs and line feeds.
    if (m_text.size() < 6) return m_text;
    std::wstring out;
    out.reserve(m_text.size());
    for (size_t i = 0; i < m_text.size(); ++i) {
        const wchar_t c = m_text[i];
        if (c == L'\t' || c == L'\n') continue;
        // The bound makes sure that all seven characters exist before they are read, so an escape
        // cut off at the end of the text is copied as ordinary characters.
        if (c == L'\\' && i + 6 < m_text.size() && m_text[i + 1] == L'0' &&
            (m_text[i + 2] == L'x' || m_text[i + 2] == L'X') && IsAsciiAlnum(m_text[i + 3]) &&
            IsAsciiAlnum(m_text[i + 4]) && IsAsciiAlnum(m_text[i + 5]) && IsAsciiAlnum(m_text[i + 6])) {
            // The digits are at offsets 3 to 6. "\0x0041" gives 65 and becomes "A"; "\0x00G1" has
            // the shape but fails at G, so its seven characters are copied unchanged.
            uint32_t code = 0;
            bool hex = true;
            for (size_t k = 3; k < 7; ++k) {
                const int digit = HexDigit(m_text[i + k]);
                if (digit < 0) hex = false;
                else code = code * 16 + static_cast<uint32_t>(digit);
            }
            // A NUL or a surrogate would not be text: such an escape stays
            // as written, as one that is not hexadecimal does.
            if (hex && code != 0 && (code < 0xD800 || code > 0xDFFF)) out += static_cast<wchar_t>(code);
            else out.append(m_text, i, 7);
            // Six here and one from the loop header step over the seven characters of the escape.
            i += 6;
            continue;
        }
        out += c;
    }
    return out;
}

bool CTextCode::ParseNode(XmlNodePtr element) {
    if (XmlGetNodeType(element) != kXmlElementNode) return false;
    std::string name;
    std::wstring value;
    // Read before the attributes, because the limit for the offset lists depends on the text
    // length.
    m_text = XmlGetText(element);
    // One offset per gap between characters can be used: a "g" run that
    // claims more is not expanded far past the text (the floor keeps what
    // a short text's list carries, so it is written back as it was read).
    constexpr size_t kUsableFloor = 4096;
    // A text of 10 characters gives a limit of 4096, one of 10000 characters a limit of 10000.
    const size_t usable = std::max(m_text.size(), kUsableFloor);
    for (XmlAttrPtr a = XmlGetFirstAttribute(element); XmlNextAttribute(a, name, value);) {
        if (name == "X") {
            m_mask |= kTextCodeX;
            m_x = ReadContentNumber(value);
        } else if (name == "Y") {
            m_mask |= kTextCodeY;
            m_y = ReadContentNumber(value);
        } else if (name == "DeltaX" || name == "DeltaY") {
            const bool x = name == "DeltaX";
            // One branch serves both axes; x selects the bit, the list, the repeat flag and the
            // stored text together.
            m_mask |= x ? kTextCodeDeltaX : kTextCodeDeltaY;
            std::vector<float>& list = x ? m_deltaX : m_deltaY;
            bool repeat = false;
            ParseDeltaList(value, list, repeat, usable);
            MakeFinite(list);
            (x ? m_deltaXRepeat : m_deltaYRepeat) |= repeat;
            (x ? m_deltaXText : m_deltaYText) = value;
        }
    }
    return true;
}

XmlNodePtr CTextCode::WriteNode(CSaveContext*, const std::string&) {
    XmlNodePtr element = XmlNewPrefixedElement("ofd", "TextCode");
    if (!element) return nullptr;
    if (HasAttribute(kTextCodeX)) SetContentFloat(element, "X", m_x);
    if (HasAttribute(kTextCodeY)) SetContentFloat(element, "Y", m_y);
    // Built from the numbers, so the written text may differ in form from what GetDeltaXText
    // returns after reading. An empty result leaves the attribute out, whatever the presence bit
    // says.
    const std::wstring deltaX = ListText(m_deltaX, m_deltaXRepeat);
    if (!deltaX.empty()) XmlSetAttribute(element, "DeltaX", deltaX);
    const std::wstring deltaY = ListText(m_deltaY, m_deltaYRepeat);
    if (!deltaY.empty()) XmlSetAttribute(element, "DeltaY", deltaY);
    if (!m_text.empty()) XmlSetText(element, m_text);
    return element;
}

}  // namespace XK
