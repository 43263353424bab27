// The font manager of the application object: the installed font families
// offered by the font choosers, over the process's installed-font list
// (XK::CInstalledFontList). The list is built on the first question, not
// at start-up, so that a run that never shows a font chooser does not pay
// for the scan.
//
// GUI thread; the list itself may be read from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QStringList>

namespace XK {
class CInstalledFontList;
class Font;
struct InstalledFontRecord;
}  // namespace XK

class CQD_FontMgr {
public:
    CQD_FontMgr();
    virtual ~CQD_FontMgr();
    CQD_FontMgr(const CQD_FontMgr&) = delete;
    CQD_FontMgr& operator=(const CQD_FontMgr&) = delete;

    // The family names, in the list's order.
    QStringList GetFontNames();
    // The charset and script coverage bits of a family name (ASCII case
    // ignored); 0 for a name not installed.
    uint32_t GetCoverageBits(const QString& name);
    // A new font over the family's regular face; null when not installed.
    std::unique_ptr<XK::Font> LoadFont(const QString& name);

private:
    const XK::InstalledFontRecord* FindRecord(const QString& name);
    void EnsureLoaded();

    std::shared_ptr<XK::CInstalledFontList> m_list;
    std::vector<const XK::InstalledFontRecord*> m_fonts;
};
