// How a viewer should present an OFD document: page mode, page layout, tab
// title, zoom and the hidden parts of its window.
//
// The document holds one CVPreferences by value and reads its "VPreferences"
// element into it on first request; each file of the split form
// ("VPreferencesLoc", CVPreferencesDir) holds one more. A CVPreferences is a
// plain value: copying copies every member, the element name included.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ofd/document/CSerialObject.h"

namespace XK {

// Codes of the page mode, page layout, tab display and zoom mode.
enum VPreferencesPageMode : int32_t {
    kPageModeNone = 0,
    kPageModeFullScreen = 1,
    kPageModeUseOutlines = 2,
    kPageModeUseThumbs = 3,
    kPageModeUseCustomTags = 4,
    kPageModeUseLayers = 5,
    kPageModeUseAttachs = 6,
    kPageModeUseBookmarks = 7,
};
enum VPreferencesPageLayout : int32_t {
    kPageLayoutOnePage = 0,
    kPageLayoutOneColumn = 1,
    kPageLayoutTwoPageL = 2,
    kPageLayoutTwoColumnL = 3,
    kPageLayoutTwoPageR = 4,
    kPageLayoutTwoColumnR = 5,
};
enum VPreferencesZoomMode : int32_t {
    kZoomModeDefault = 0,
    kZoomModeFitHeight = 1,
    kZoomModeFitWidth = 2,
    kZoomModeFitRect = 3,
};

class CVPreferences : public CSerialObject {
public:
    // Page mode none, one column, default tab and zoom mode, no zoom,
    // nothing hidden.
    CVPreferences() = default;

    int32_t GetPageMode() const { return m_pageMode; }
    void SetPageMode(int32_t value) { m_pageMode = value; }
    int32_t GetPageLayout() const { return m_pageLayout; }
    void SetPageLayout(int32_t value) { m_pageLayout = value; }
    // 1 shows the document title in the tab, 0 anything else.
    int32_t GetTabDisplay() const { return m_tabDisplay; }
    void SetTabDisplay(int32_t value) { m_tabDisplay = value; }
    int32_t GetZoomMode() const { return m_zoomMode; }
    void SetZoomMode(int32_t value) { m_zoomMode = value; }
    // 0 (or below) for none.
    float GetZoom() const { return m_zoom; }
    void SetZoom(float value) { m_zoom = value; }
    bool GetHideToolbar() const { return m_hideToolbar; }
    void SetHideToolbar(bool value) { m_hideToolbar = value; }
    bool GetHideMenubar() const { return m_hideMenubar; }
    void SetHideMenubar(bool value) { m_hideMenubar = value; }
    bool GetHideWindowUI() const { return m_hideWindowUI; }
    void SetHideWindowUI(bool value) { m_hideWindowUI = value; }

    // The four codes, Zoom (as floats) and the three hide flags equal; the
    // element name does not count.
    bool operator==(const CVPreferences& other) const;
    bool operator!=(const CVPreferences& other) const { return !(*this == other); }

    // "ofd:VPreferences" with the children whose values have a text and
    // differ from the defaults. Neither the context nor the name is used.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;

    // Reads the children of a "VPreferences" element into this object on
    // top of what it holds. Unknown texts fall back to the defaults; false
    // only for a null element.
    bool ParseNode(XmlNodePtr node);

private:
    int32_t m_pageMode = kPageModeNone;
    int32_t m_pageLayout = kPageLayoutOneColumn;
    int32_t m_tabDisplay = 0;
    int32_t m_zoomMode = kZoomModeDefault;
    float m_zoom = 0;
    bool m_hideToolbar = false;
    bool m_hideMenubar = false;
    bool m_hideWindowUI = false;
};

template <class Traits>
class CSplitPartDir;

// The split form: numbered "vpreferences_N.xml" files in a folder. Include
// ofd/document/CSplitPartDir.h to use it.
struct VPreferencesSplitTraits {
    using Element = CVPreferences;
    static constexpr const char* kFilePrefix = "vpreferences_";
    static constexpr const char* kRootName = "VPreferences";
    static constexpr const char* kWriteName = "";
    static std::unique_ptr<CVPreferences> Load(const std::string& documentKey, XmlNodePtr root);
    // Edits reach a stored file only through the entry's changed flag.
    static bool IsChanged(const CVPreferences&) { return false; }
};
using CVPreferencesDir = CSplitPartDir<VPreferencesSplitTraits>;

}  // namespace XK
