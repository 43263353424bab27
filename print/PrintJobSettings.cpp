/*
 * Turns a job's choices into the numbers that layout and preview need: how many pages share a
 * sheet, how many sheets a page count takes, and how long gaps, margins and paper are in printer
 * or screen pixels. The conversions read the resolutions kept in the same record, so those must be
 * measured before a length is asked for. The loader fills such a record from the silent-printing
 * group of the store, and it reads the print type early because the scale and gap keys depend on
 * it.
 */
#include "print/PrintJobSettings.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include "app/IQD_RegistryManager.h"
#include "app/PreferenceKeys.h"
#include "print/CQD_PrinterControl.h"

namespace {

// The cast cuts towards zero, so adding a half gives the nearest pixel for values from zero
// upwards: 2.5 becomes 3.
int RoundHalfUp(double value) { return static_cast<int>(value + 0.5); }

// Divides in double before scaling, so no inches are lost to integer division: 4960 pixels at 600
// dpi on a 96 dpi screen give 793.6, cut to 793.
int PrinterToScreen(int printerPixels, int printerDpi, int screenDpi) {
    if (printerDpi <= 0) return 0;
    return static_cast<int>(static_cast<double>(printerPixels) / printerDpi * screenDpi);
}

// A text as stored: an INI value with an unquoted comma comes back as a
// list, which is the same text.
QString StoredText(const QVariant& value) {
    // A list of "3" and "1" becomes "3,1" again, ready for the split in LoadPrintSettings.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

}  // namespace

void PrintJobSettings::SetPrintType(int type) {
    printType = type;
    if (type == MultiPages) {
        severalPagesPerSheet = 1;
        layoutMode = FitPrintMargin;
    } else {
        layoutMode = type;
    }
}

int PrintJobSettings::SlotsPerSheet(int axis) const {
    // The count follows severalPagesPerSheet and not printType, so whoever sets up a grid must set
    // that flag as well as the two page counts.
    if (severalPagesPerSheet == 0) return 1;
    if (severalPagesPerSheet != 1) return 0;
    switch (axis) {
    case 0:
        return horizPageCount;
    case 1:
        return vertPageCount;
    case 2:
        return horizPageCount * vertPageCount;
    default:
        return 0;
    }
}

void PrintJobSettings::GridForPagesPerSheetMode(int& across, int& down) const {
    if (severalPagesPerSheet == 0) {
        across = down = 1;
        return;
    }
    const bool portrait = orientation == 1;
    // Six pages stand 2 across and 3 down on a portrait sheet and 3 across and 2 down on a
    // landscape one. Modes outside 0 to 4 take the counts as entered.
    switch (pagesPerSheetMode) {
    case 0:
        across = portrait ? 1 : 2;
        down = portrait ? 2 : 1;
        break;
    case 1:
        across = down = 2;
        break;
    case 2:
        across = portrait ? 2 : 3;
        down = portrait ? 3 : 2;
        break;
    case 3:
        across = down = 3;
        break;
    case 4:
        across = down = 4;
        break;
    default:
        across = horizPageCount;
        down = vertPageCount;
        break;
    }
}

bool PrintJobSettings::ChoosesPaperByPage() const {
    return (printType == ActualSize || printType == FitPrintMargin || printType == ZoomToPrintArea) &&
           paperSizeByPage;
}

int PrintJobSettings::SheetCountFor(int pageCount) const {
    // A grid of no cells (a stored count of 0) holds one page a sheet
    // rather than dividing by zero.
    int perSheet = SlotsPerSheet(2);
    if (perSheet < 1) perSheet = 1;
    if (pageCount <= 0) return 0;
    // Rounds up, so a partly filled last sheet counts: 5 pages at 4 a sheet give (5 + 3) / 4 = 2.
    return (pageCount + perSheet - 1) / perSheet;
}

int PrintJobSettings::PrinterGapPx(bool horizontal) const {
    // A gap of 0.1 cm at 600 dpi is 23.6 pixels and becomes 24. The two axes are kept apart
    // because a printer may resolve them differently.
    return RoundHalfUp(pageGapCm / 2.54 * (horizontal ? printerDpiX : printerDpiY));
}

int PrintJobSettings::PrinterEdgePx(bool horizontal) const {
    return RoundHalfUp(edgeMarginInch * (horizontal ? printerDpiX : printerDpiY));
}

int PrintJobSettings::PreviewGapPx(bool horizontal) const {
    return RoundHalfUp(previewZoom * pageGapCm / 2.54 * (horizontal ? screenDpiX : screenDpiY));
}

int PrintJobSettings::PreviewEdgePx(bool horizontal) const {
    return RoundHalfUp(edgeMarginInch * previewZoom * (horizontal ? screenDpiX : screenDpiY));
}

int PrintJobSettings::PaperWidthOnScreen() const { return PrinterToScreen(paperWidth, printerDpiX, screenDpiX); }
int PrintJobSettings::PaperHeightOnScreen() const { return PrinterToScreen(paperHeight, printerDpiY, screenDpiY); }
int PrintJobSettings::OffsetXOnScreen() const { return PrinterToScreen(printableOffsetX, printerDpiX, screenDpiX); }
int PrintJobSettings::OffsetYOnScreen() const { return PrinterToScreen(printableOffsetY, printerDpiY, screenDpiY); }

void LoadPrintSettings(IQD_RegistryManager& store, PrintJobSettings& settings, CQD_PrinterControl* printers) {
    const QString& group = kGroupQuietPrinter;
    auto value = [&](const char* key, const QVariant& fallback) {
        return store.Value(QString::fromLatin1(key), fallback, group);
    };

    if (printers) {
        const QString fallback = printers->GetDefaultPrinterName();
        printers->SetPrinterName(value("PrinterName", fallback).toString());
    }
    // A text variant reads as false when it is empty, "0" or "false", which is why 0/1 and
    // true/false both work here.
    settings.collate = value("Collate", QStringLiteral("1")).toBool() ? 1 : 0;
    settings.gray = value("Gray", false).toBool();
    settings.grayLocked = false;
    // The fallback 4369 is 0x1111, the same bits as kPrintContentAll. The mask and the cast
    // through uint32_t bring back the bit pattern that the dialog stores as an unsigned number.
    settings.printContent = static_cast<int>(static_cast<uint32_t>(
        value("PrintContent", QStringLiteral("4369")).toULongLong() & 0xFFFFFFFFu));
    settings.reversePages = value("ReversePages", false).toBool();
    settings.autoCenter = value("AutoCenter", true).toBool();
    settings.autoRotate = value("AutoRotate", true).toBool();
    settings.copies = value("PrintCopiesPrintDuplex", 1).toInt();

    // "print type,layout mode"; anything but two whole numbers keeps both.
    const QStringList scaleType =
        StoredText(value("PrintScaleType", QStringLiteral("0"))).split(QLatin1Char(','), Qt::KeepEmptyParts);
    // The fallback "0" splits into one part, so a store without this key leaves the type and mode
    // that the record already had.
    if (scaleType.size() == 2) {
        bool typeOk = false, modeOk = false;
        const int type = scaleType[0].trimmed().toInt(&typeOk, 10);
        const int mode = scaleType[1].trimmed().toInt(&modeOk, 10);
        if (typeOk && modeOk) {
            settings.printType = type;
            settings.layoutMode = mode;
        }
    }
    // Needs the type read just above: a poster has a scale of its own. A stored 150 becomes the
    // factor 1.5.
    const char* scaleKey = settings.printType == LargePage ? "LargePage/PageScale" : "PrintScale/CustomScale";
    settings.scaleFactor = static_cast<float>(value(scaleKey, QStringLiteral("100.0")).toDouble()) / 100.0f;
    // Types other than these two keep the gap the record came with.
    if (settings.printType == MultiPages)
        settings.pageGapCm = value("MultiPages/Margins", QStringLiteral("0.1")).toFloat();
    else if (settings.printType == Booklet)
        settings.pageGapCm = value("booklet/Margins", QStringLiteral("0.1")).toFloat();
    settings.paperSizeByPage = value("PrintScale/PaperSizeByPage", true).toBool();
    settings.pageOrder = value("MultiPages/PageOrder", 0).toInt();
    settings.pagesPerSheetMode = value("MultiPages/PagesPerSheetMode", 0).toInt();
    settings.horizPageCount = value("MultiPages/HorizPageCount", 1).toInt();
    settings.vertPageCount = value("MultiPages/VertPageCount", 0).toInt();
    settings.printBorder = value("MultiPages/PrintBorder", false).toBool();
    settings.bookletCover = value("booklet/Cover", 1).toInt();
    settings.bookletSubset = value("booklet/Subset", 0).toInt();
    if (value("booklet/Duplex", false).toBool()) settings.duplexMode = 3;
}
