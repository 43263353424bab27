// The rules of the document-properties page without widgets: the usage
// and keyword texts of an OFD document's information, the PDF date text,
// the six permission lines of the security tab, and the initial view
// (viewer preferences) as the tab shows it and writes it back.
#pragma once

#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QString>

namespace XK {
class CDocInfo;
class CVPreferences;
}  // namespace XK

// "普通文档", "电子书", "电子报纸" or "电子期刊杂志" for the usage "Normal",
// "EBook", "ENewsPaper", "EMagzine" compared without case; an empty or
// unknown usage reads as "Normal".
QString DocUsageText(const QString& usage);

// The keywords joined by ",": each non-empty keyword followed by "," unless
// it is the last, so an empty last keyword leaves a trailing ",".
QString KeywordsText(const XK::CDocInfo& info);
// Replaces the keywords by the pieces of text split at the ASCII "," (empty
// pieces kept; the full-width "，" does not split). False, changing
// nothing, when text is what KeywordsText shows already.
bool WriteKeywords(XK::CDocInfo& info, const QString& text);

// A PDF date "D:YYYYMMDDHHmmSS..." as "YYYY-MM-DD HH:mm:SS": the 14
// characters after the first two, any time zone ignored; empty when fewer
// than 14 follow.
QString PdfDateText(const QByteArray& raw);

// FreeType's name of a font format code (XK::Font::GetFontFormat):
// "TrueType", "CFF", "Type 1", "CID Type 1", "Type 42", "BDF", "PCF", "PFR",
// "Windows FNT"; "未知" for any other code.
QString FontFormatName(int format);

// The six lines of the security tab, true for "允许".
struct SecurityLines {
    bool print = false;
    bool exportContent = false;
    bool modify = false;
    bool annotate = false;
    bool watermark = false;
    bool sign = false;
};
// For an OFD document (docType 2) or a PDF document (3) from its permission
// bits (4 print, 8 edit, 0x10 export, 0x20 annotate, 0x100 sign, 0x200
// watermark) and, for OFD, its print copies (0 forbids printing).
SecurityLines SecurityLinesOf(int docType, const std::function<bool(uint32_t)>& hasPermission, int printCopies);

// What the initial-view tab shows: the entries of its combo boxes and its
// check boxes.
struct InitialViewChoice {
    bool fullScreen = false;
    int navIndex = 0;     // "comboBox_nav": PageMode 0, 2 .. 7
    int layoutIndex = 1;  // "comboBox_pagelayout": PageLayout 0 .. 5
    bool hideToolbar = false;
    bool hideWindowUI = false;
    bool docTitle = false;  // TabDisplay 1
    int zoomIndex = 0;      // "comboBox_zoomMode": ZoomMode 0 .. 3
    double zoomPercent = 100.0;

    bool operator==(const InitialViewChoice&) const = default;
};

// The controls for the stored preferences; without a preferences part the
// defaults with the view's zoom. A Zoom outside 8.33 .. 6400 % shows 100.
InitialViewChoice InitialViewOf(const XK::CVPreferences& stored, bool hasPart, double viewZoomPercent);

// The preferences to store: the stored ones with each field whose control
// the user changed from what was loaded taken from the controls (Zoom only
// with the zoom mode "默认" and a percentage 0.0001 % or more from the one
// loaded). Fields without a control (HideMenubar) and codes the tables do
// not know stay as stored until the user changes their control.
XK::CVPreferences InitialViewToStore(const XK::CVPreferences& stored, const InitialViewChoice& loaded,
                                     const InitialViewChoice& shown);
