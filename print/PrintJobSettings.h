// One print job's settings: what to print, how pages are placed on sheets,
// the printer's paper and resolution as measured, and the device settings
// that go to the printer. The print manager makes a fresh record with the
// defaults below for every job; the dialog edits it; the layout, the
// engine and the printer control read it and write the measured device
// values into it. The stored form of the silent-printing settings (group
// "quietprinter") is read by LoadPrintSettings.
//
// A plain value without widgets; one thread at a time.
#pragma once

#include <cstdint>

class CQD_PrinterControl;
class IQD_RegistryManager;

// Values of printType and layoutMode. layoutMode equals printType except
// for MultiPages, whose pages are scaled as FitPrintMargin.
enum PrintType {
    ActualSize = 0,
    FitPrintMargin = 1,
    ZoomToPrintArea = 2,
    MultiPages = 3,
    CustomScale = 4,
    LargePage = 5,  // one page over several sheets (a poster)
    Booklet = 6,
};

// Bits of printContent. kPrintContentPage stays set and is never
// consulted: page content always prints.
inline constexpr int kPrintContentPage = 0x1;
inline constexpr int kPrintContentAnnotations = 0x10;
inline constexpr int kPrintContentSeals = 0x100;
inline constexpr int kPrintContentTemplates = 0x1000;
inline constexpr int kPrintContentAll = 0x1111;

struct PrintJobSettings {
    bool reversePages = false;  // cleared once the layout applied it
    bool autoCenter = true;
    bool autoRotate = true;
    bool printBorder = false;       // a 1-pixel frame around every placed page
    int pagesPerSheetMode = 5;      // 0 = 2, 1 = 4, 2 = 6, 3 = 9, 4 = 16 pages, 5 = custom grid
    int horizPageCount = 2;         // pages across a sheet
    int vertPageCount = 2;          // pages down a sheet
    int duplexMode = 1;             // 1 one-sided, 2 long-edge flip, 3 short-edge flip
    int bookletSubset = 0;          // 0 both sides, 1 front sides only, 2 back sides only
    int bookletCover = 0;           // binding: 0 left, 1 right
    int severalPagesPerSheet = 0;   // 1: a grid of pages on each sheet (n-up, booklet)
    int layoutMode = FitPrintMargin;
    int printType = FitPrintMargin;
    int pageSubset = 0;             // 0 all, 1 odd page numbers, 2 even page numbers
    int rangeMode = 0;              // 0 all pages, 1 current page, 2 a typed range
    int pageOrder = 0;              // 0 "横向", 1 "逆页序横向", 2 "纵向", 3 "逆页序纵向"
    int orientation = 1;            // 1 portrait, 2 landscape
    int printContent = kPrintContentAll;
    float previewZoom = 1.0f;       // set by the preview; scales its gaps and margins
    float scaleFactor = 1.0f;       // custom or large-page scale (percent / 100)
    float pageGapCm = 0.07874f;     // gap between the pages of a sheet, or the booklet margin
    float edgeMarginInch = 0.02f;   // kept at each edge of the printable area
    int printerDpiX = 0;
    int printerDpiY = 0;
    int screenDpiX = 0;
    int screenDpiY = 0;
    int paperHeight = 0;            // the whole sheet, printer pixels
    int paperWidth = 0;
    int previewSheet = 0;
    int previewFirstSlot = 0;
    int printableOffsetX = 0;       // the printable area's distance from the sheet's left edge
    int printableOffsetY = 0;       // ... and from its top edge, printer pixels
    int paperSize = 9;              // paper code (9 A4)
    bool paperSizeByPage = false;   // paper chosen per page (print types 0 to 2 only)
    int copies = 1;
    int collate = 1;
    bool grayLocked = false;        // the caller fixed gray; the dialog may not change it
    bool gray = false;

    // printType := type; MultiPages also sets severalPagesPerSheet and
    // scales as FitPrintMargin. severalPagesPerSheet is never cleared here.
    void SetPrintType(int type);
    // Pages across (axis 0), down (1) or per sheet (2): 1 for one page per
    // sheet; 0 for another value of severalPagesPerSheet or axis.
    int SlotsPerSheet(int axis) const;
    // The grid of pagesPerSheetMode (1 x 1 for one page per sheet).
    void GridForPagesPerSheetMode(int& across, int& down) const;
    bool ChoosesPaperByPage() const;
    // Sheets for pageCount pages (pages per sheet below 1 count as 1).
    int SheetCountFor(int pageCount) const;

    // Lengths in pixels, to the nearest pixel (halves up).
    int PrinterGapPx(bool horizontal) const;
    int PrinterEdgePx(bool horizontal) const;
    int PreviewGapPx(bool horizontal) const;
    int PreviewEdgePx(bool horizontal) const;
    // Printer pixels as screen pixels (truncated); 0 while the printer's
    // resolution is unknown.
    int PaperWidthOnScreen() const;
    int PaperHeightOnScreen() const;
    int OffsetXOnScreen() const;
    int OffsetYOnScreen() const;
};

// Fills settings from the group "quietprinter" of the store, key by key
// (the keys hold no page range: silent printing prints every page). The
// printer control, when given, receives the stored "PrinterName" (its
// default printer when none is stored). Booleans stored as true/false or
// as 0/1 read alike; numbers are read without the locale.
void LoadPrintSettings(IQD_RegistryManager& store, PrintJobSettings& settings,
                       CQD_PrinterControl* printers = nullptr);
