/*
 * Converts viewer preferences between their members and an ofd:VPreferences element. Modes and
 * layouts go through TextOf when written and CodeOf when read; the other members are handled in
 * place. Default values are left out on writing, so reading restores them only when ParseNode runs
 * on a fresh object, as VPreferencesSplitTraits::Load does.
 */
#include "ofd/document/CVPreferences.h"

#include <cmath>

#include "ofd/document/PartWriting.h"
#include "ofd/package/NumberText.h"

namespace XK {

namespace {

// The one table of codes and texts that serves writing and reading. A code
// missing here (None, OneColumn, Default) is never written.
struct CodeText {
    int32_t code;
    const wchar_t* text;
};

// The text of code 6 has always been spelt "UseAttatchs" by writers of this
// format; it is written that way and read in both spellings.
const CodeText kPageModes[] = {
    {kPageModeFullScreen, L"FullScreen"},
    {kPageModeUseOutlines, L"UseOutlines"},
    {kPageModeUseThumbs, L"UseThumbs"},
    {kPageModeUseCustomTags, L"UseCustomTags"},
    {kPageModeUseLayers, L"UseLayers"},
    {kPageModeUseAttachs, L"UseAttatchs"},
    {kPageModeUseAttachs, L"UseAttachs"},
    {kPageModeUseBookmarks, L"UseBookmarks"},
};
// OnePage is code 0 but not the default, so it needs its entry; the default, OneColumn, is code 1.
const CodeText kPageLayouts[] = {
    {kPageLayoutOnePage, L"OnePage"},       {kPageLayoutTwoPageL, L"TwoPageL"},
    {kPageLayoutTwoColumnL, L"TwoColumnL"}, {kPageLayoutTwoPageR, L"TwoPageR"},
    {kPageLayoutTwoColumnR, L"TwoColumnR"},
};
const CodeText kZoomModes[] = {
    {kZoomModeFitHeight, L"FitHeight"},
    {kZoomModeFitWidth, L"FitWidth"},
    {kZoomModeFitRect, L"FitRect"},
};

// The first entry with the code wins, so of the two spellings of code 6 the upper one,
// UseAttatchs, is written. Null for a code without an entry, which also covers numbers the setters
// let through, such as 99.
template <size_t N>
const wchar_t* TextOf(const CodeText (&table)[N], int32_t code) {
    for (const CodeText& entry : table)
        if (entry.code == code) return entry.text;
    return nullptr;
}

// Compares the exact text, case included: "fitwidth" finds nothing and gives fallback.
template <size_t N>
int32_t CodeOf(const CodeText (&table)[N], const std::wstring& text, int32_t fallback) {
    for (const CodeText& entry : table)
        if (text == entry.text) return entry.code;
    return fallback;
}

}  // namespace

bool CVPreferences::operator==(const CVPreferences& other) const {
    return m_pageMode == other.m_pageMode && m_pageLayout == other.m_pageLayout &&
           m_tabDisplay == other.m_tabDisplay && m_zoomMode == other.m_zoomMode &&
           m_zoom == other.m_zoom && m_hideToolbar == other.m_hideToolbar &&
           m_hideMenubar == other.m_hideMenubar && m_hideWindowUI == other.m_hideWindowUI;
}

XmlNodePtr CVPreferences::WriteNode(CSaveContext*, const std::string&) {
    XmlNodePtr root = XmlNewPrefixedElement(kOfdPrefix, "VPreferences");
    if (!root) return nullptr;
    if (const wchar_t* text = TextOf(kPageModes, m_pageMode)) XmlAppendTextElement(root, kOfdPrefix, "PageMode", text);
    if (const wchar_t* text = TextOf(kPageLayouts, m_pageLayout))
        XmlAppendTextElement(root, kOfdPrefix, "PageLayout", text);
    // Only 1 has a text; other values, 0 included, leave the element out.
    if (m_tabDisplay == 1) XmlAppendTextElement(root, kOfdPrefix, "TabDisplay", L"DocTitle");
    if (m_hideToolbar) XmlAppendTextElement(root, kOfdPrefix, "HideToolbar", L"true");
    if (m_hideMenubar) XmlAppendTextElement(root, kOfdPrefix, "HideMenubar", L"true");
    if (m_hideWindowUI) XmlAppendTextElement(root, kOfdPrefix, "HideWindowUI", L"true");
    if (const wchar_t* text = TextOf(kZoomModes, m_zoomMode)) XmlAppendTextElement(root, kOfdPrefix, "ZoomMode", text);
    // An infinite zoom (a huge number in the file) has no text worth
    // keeping; it is left out like a zoom of 0.
    if (m_zoom > 0 && std::isfinite(m_zoom))
        XmlAppendTextElement(root, kOfdPrefix, "Zoom", FloatToWString(6, m_zoom));
    return root;
}

// A member whose element is absent keeps its value: an object holding FullScreen still holds it
// after reading an element without PageMode. A repeated element overrides the earlier one.
bool CVPreferences::ParseNode(XmlNodePtr node) {
    if (!node) return false;
    XmlChildIteratorPtr children(XmlNewChildIterator(node));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        const std::string name = XmlGetNodeName(child);
        const std::wstring text = XmlGetText(child);
        if (name == "PageMode") {
            m_pageMode = CodeOf(kPageModes, text, kPageModeNone);
        } else if (name == "PageLayout") {
            m_pageLayout = CodeOf(kPageLayouts, text, kPageLayoutOneColumn);
        } else if (name == "ZoomMode") {
            m_zoomMode = CodeOf(kZoomModes, text, kZoomModeDefault);
        } else if (name == "TabDisplay") {
            m_tabDisplay = text == L"DocTitle" ? 1 : 0;
        } else if (name == "HideToolbar") {
            // Exactly "true" sets the flag; other text, such as "1", clears it.
            m_hideToolbar = text == L"true";
        } else if (name == "HideMenubar") {
            m_hideMenubar = text == L"true";
        } else if (name == "HideWindowUI") {
            m_hideWindowUI = text == L"true";
        } else if (name == "Zoom") {
            // Stored without a range check; WriteNode leaves out zero, negative and infinite
            // values.
            m_zoom = WStringToFloat(text);
        }
    }
    return true;
}

std::unique_ptr<CVPreferences> VPreferencesSplitTraits::Load(const std::string&, XmlNodePtr root) {
    auto element = std::make_unique<CVPreferences>();
    // Fails only for a null root; an element without children gives an object with the defaults.
    if (!element->ParseNode(root)) return nullptr;
    return element;
}

}  // namespace XK
