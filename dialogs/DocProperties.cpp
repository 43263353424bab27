/*
 * Converts between stored document properties and what a properties page shows, using free
 * functions that keep no state. Most turn a raw value into display text or flags. InitialViewOf
 * and InitialViewToStore form a pair: the first maps stored view preferences to control choices,
 * and the second writes back only the choices that differ from those loaded.
 */
#include "dialogs/DocProperties.h"

#include <cmath>

#include <QCoreApplication>

#include "ofd/document/CDocInfo.h"
#include "ofd/document/CVPreferences.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CQD_DocPropertyBackstagePage", text); }

// PageMode code of each "comboBox_nav" entry.
constexpr int32_t kNavModes[] = {0, 2, 3, 4, 5, 6, 7};

}  // namespace

// Case is ignored, and an empty or unknown usage reads as an ordinary document.
QString DocUsageText(const QString& usage) {
    if (usage.compare(QLatin1String("EBook"), Qt::CaseInsensitive) == 0) return Tr("电子书");
    if (usage.compare(QLatin1String("ENewsPaper"), Qt::CaseInsensitive) == 0) return Tr("电子报纸");
    if (usage.compare(QLatin1String("EMagzine"), Qt::CaseInsensitive) == 0) return Tr("电子期刊杂志");
    return Tr("普通文档");
}

QString KeywordsText(const XK::CDocInfo& info) {
    QString text;
    const int count = info.GetKeywordCount();
    for (int i = 0; i < count; ++i) {
        std::wstring keyword;
        if (!info.GetKeyword(i, keyword) || keyword.empty()) continue;
        text += QString::fromStdWString(keyword);
        if (i != count - 1) text += QLatin1Char(',');
    }
    return text;
}

// Compares with the joined text first, so an untouched field leaves the stored keywords alone.
// Returns true only when the list was rebuilt.
bool WriteKeywords(XK::CDocInfo& info, const QString& text) {
    if (text == KeywordsText(info)) return false;
    info.RemoveAllKeywords();
    for (const QString& piece : text.split(QLatin1Char(','), Qt::KeepEmptyParts))
        info.InsertKeyword(piece.toStdWString(), -1);
    return true;
}

// Skips the two-character "D:" prefix and cuts the next 14 characters at fixed positions, ignoring
// a time zone after them. A date without its time part is too short and gives an empty string. The
// characters are not checked to be digits.
QString PdfDateText(const QByteArray& raw) {
    const QByteArray digits = raw.mid(2, 14);
    if (digits.size() != 14) return QString();
    const QString d = QString::fromLatin1(digits);
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(d.mid(0, 4), d.mid(4, 2), d.mid(6, 2), d.mid(8, 2), d.mid(10, 2), d.mid(12, 2));
}

// The format is an index into the table: 3 gives "CID Type 1", while -1 or 9 gives "未知".
QString FontFormatName(int format) {
    static const char* const kNames[] = {"TrueType", "CFF", "Type 1", "CID Type 1", "Type 42",
                                         "BDF",      "PCF", "PFR",    "Windows FNT"};
    if (format >= 0 && format < static_cast<int>(std::size(kNames))) return QLatin1String(kNames[format]);
    return Tr("未知");
}

SecurityLines SecurityLinesOf(int docType, const std::function<bool(uint32_t)>& has, int printCopies) {
    SecurityLines lines;
    lines.exportContent = has(0x10);
    lines.modify = has(0x8);
    lines.annotate = has(0x20);
    // Type 2 has separate bits for watermark and signing, and zero print copies rule out printing.
    // For other types the copy count is ignored, and these two lines repeat the answers for
    // annotating and modifying.
    if (docType == 2) {
        lines.print = has(0x4) && printCopies != 0;
        lines.watermark = has(0x200);
        lines.sign = has(0x100);
    } else {
        lines.print = has(0x4);
        lines.watermark = has(0x20);
        lines.sign = has(0x8);
    }
    return lines;
}

InitialViewChoice InitialViewOf(const XK::CVPreferences& stored, bool hasPart, double viewZoomPercent) {
    InitialViewChoice choice;
    // With nothing stored, the choice keeps its defaults and takes only the zoom from the current
    // view.
    if (!hasPart) {
        choice.zoomPercent = viewZoomPercent;
        return choice;
    }
    const int32_t mode = stored.GetPageMode();
    if (mode == XK::kPageModeFullScreen) {
        choice.fullScreen = true;
    } else {
        // Finds the entry by its code: mode 4 gives index 3. A mode not in the table, such as 1,
        // leaves the default entry.
        for (int i = 0; i < static_cast<int>(std::size(kNavModes)); ++i)
            if (kNavModes[i] == mode) choice.navIndex = i;
    }
    const int32_t layout = stored.GetPageLayout();
    if (layout >= 0 && layout <= 5) choice.layoutIndex = layout;
    choice.hideToolbar = stored.GetHideToolbar();
    choice.hideWindowUI = stored.GetHideWindowUI();
    choice.docTitle = stored.GetTabDisplay() == 1;
    const int32_t zoomMode = stored.GetZoomMode();
    choice.zoomIndex = zoomMode >= 1 && zoomMode <= 3 ? zoomMode : 0;
    const double percent = static_cast<double>(stored.GetZoom()) * 100.0;
    // Zoom is stored as a factor: 1.5 shows as 150, while 0.05 would be 5 percent, below the
    // range, and shows as 100.
    choice.zoomPercent = percent < 8.33 || percent > 6400.0 ? 100.0 : percent;
    return choice;
}

// Starts from a copy of the stored preferences and changes only what the user changed. A stored
// value that the controls cannot show, which InitialViewOf replaced by a default, thus survives
// when its control is left alone.
XK::CVPreferences InitialViewToStore(const XK::CVPreferences& stored, const InitialViewChoice& loaded,
                                     const InitialViewChoice& shown) {
    XK::CVPreferences result = stored;
    // Full screen and the navigation entry share one stored page mode, so a change in either
    // rewrites it; leaving full screen stores the selected entry's mode.
    if (shown.fullScreen != loaded.fullScreen || shown.navIndex != loaded.navIndex) {
        const int nav = shown.navIndex >= 0 && shown.navIndex < static_cast<int>(std::size(kNavModes)) ? shown.navIndex : 0;
        result.SetPageMode(shown.fullScreen ? XK::kPageModeFullScreen : kNavModes[nav]);
    }
    if (shown.layoutIndex != loaded.layoutIndex) result.SetPageLayout(shown.layoutIndex);
    if (shown.hideToolbar != loaded.hideToolbar) result.SetHideToolbar(shown.hideToolbar);
    if (shown.hideWindowUI != loaded.hideWindowUI) result.SetHideWindowUI(shown.hideWindowUI);
    if (shown.docTitle != loaded.docTitle) result.SetTabDisplay(shown.docTitle ? 1 : 0);
    if (shown.zoomIndex != loaded.zoomIndex) result.SetZoomMode(shown.zoomIndex);
    // The percentage counts only for zoom entry 0. The tolerance keeps rounding differences from
    // being taken for an edit.
    if (shown.zoomIndex == 0 && std::fabs(shown.zoomPercent - loaded.zoomPercent) >= 0.0001)
        result.SetZoom(static_cast<float>(shown.zoomPercent / 100.0));
    return result;
}
