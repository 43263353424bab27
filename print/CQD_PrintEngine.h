// The page layout of a print job: an ordered list of page slots, one per
// page to print plus blank fillers, and for every slot the sheet it lies
// on, its cell in the sheet's grid, its scale and its device rectangle.
// The same sums serve the preview (screen resolution and the preview
// zoom) and printing (the printer's resolution), for every print type: one
// page per sheet at actual size, fitted, shrunk or at a custom scale;
// several pages per sheet; large pages tiled over several sheets;
// booklets.
//
// Printer rectangles start at the top-left corner of the printable area
// and are inclusive (right = left + width - 1). Centring uses the margins
// as if the right and bottom ones equalled the left and top ones; a paper
// whose margins differ (CUPS media may) is centred off by half the
// difference (PrinterDevice gives all four).
//
// Layout steps, in this order: PrepareSheets, LoadSlotGeometry,
// ApplyAutoRotate, CalcAllTiles, UpdatePrintScales; for booklets
// ArrangeBooklet runs before them. The largest slot of each sheet is found
// in one pass over the slots and kept until the slots change through the
// engine; a caller that changes a slot's scale or size itself calls
// InvalidateLayout.
//
// The engine lives for one job. The GUI thread builds and lays out; while
// a job prints on the print thread only cancelRequested and the progress
// receiver are touched from the GUI thread (both are safe to).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <QPoint>
#include <QPointer>
#include <QObject>
#include <QRect>

#include "app/CoverupSnapshot.h"
#include "print/CQD_PrintDocControl.h"

class CQD_PrintEngine;
class CQD_PrintProgressEvent;
class CQD_PrinterControl;
class IQD_App;
class IQD_Base_Document;
class QThread;
struct PrintJobSettings;
namespace XK {
struct XmlNodeTag;
}

// One page placed on a sheet.
class PrintPageSlot {
public:
    PrintPageSlot(CQD_PrintEngine* engine, int pageIndex, bool isOfd);

    CQD_PrintEngine* engine;
    bool isOfd;
    int pageIndex;               // -1 for a blank filler
    int sheetIndex = -1;
    bool onPreviewSheet = false;
    float pageBoxMm[4] = {0, 0, 0, 0};  // x, y, width, height
    float originX = 0;
    float originY = 0;
    float widthPt = 0;           // the page's size after rotation
    float heightPt = 0;
    int row = -1;
    int column = -1;
    float previewScale = 1.0f;
    float printScale = 1.0f;
    int rotation = 0;            // 0, or 270 when auto-rotated
    int paperCode = -1;          // chosen per page; -1 none
    // The paper of the slot's own sheet when the paper is chosen per page
    // (printer pixels, as PrinterDevice has them); 0 wide: the job's.
    int sheetPaperWidth = 0;
    int sheetPaperHeight = 0;
    int sheetOffsetX = 0;
    int sheetOffsetY = 0;
    int firstTile = -1;
    int tilesAcross = 1;
    int tilesDown = 1;

    bool IsBlank() const { return pageIndex < 0; }
    // The page for drawing, asked of the document access on first use and
    // held (counted) until the slot goes; none for a blank filler.
    PrintPageHandle GetPage();
    void DropPage() { m_page.reset(); }

    int WidthOnPrinterPx() const;
    int HeightOnPrinterPx() const;
    int WidthOnScreenPx() const;
    int HeightOnScreenPx() const;

private:
    PrintPageHandle m_page;
};

class CQD_PrintEngine {
public:
    explicit CQD_PrintEngine(IQD_App* app);
    virtual ~CQD_PrintEngine();
    CQD_PrintEngine(const CQD_PrintEngine&) = delete;
    CQD_PrintEngine& operator=(const CQD_PrintEngine&) = delete;

    // The job: its settings, document and printers (not owned). Building a
    // job clears a cancel left from before; a cancel from then on is kept.
    void Init(PrintJobSettings* settings, CQD_PrintDocControl* docControl, CQD_PrinterControl* printerControl);

    // Runs the job; the layout engine prints nothing.
    virtual bool Print() { return false; }
    virtual void PrepareBooklet(const QString& /*printerName*/) {}
    virtual int MatchPaperSize(const QString& /*printerName*/, PrintPageSlot* /*slot*/) { return -1; }

    // ---- slots ---------------------------------------------------------------
    void ClearSlots();
    PrintPageSlot* AddPage(int pageIndex);
    int SlotCount() const { return static_cast<int>(m_slots.size()); }
    PrintPageSlot* Slot(int index) const;
    void LoadSlotGeometry();
    void LoadGeometry(int position);
    void SetRotation(PrintPageSlot* slot, int degrees);

    // ---- layout steps ----------------------------------------------------------
    void PrepareSheets();
    void ReverseSheets();
    void ApplyAutoRotate();
    void CalcAllTiles();
    void CalcTiles(PrintPageSlot* slot);
    void UpdatePrintScales();
    void ArrangeBooklet();
    // The slots or their scales were changed from outside the engine.
    void InvalidateLayout() { m_extentsValid = false; }

    // ---- queries ---------------------------------------------------------------
    int SheetCount();
    // Empty (0, 0, -1, -1) for no slot or a blank filler.
    QRect SlotRect(const PrintPageSlot* slot);
    QRect TileRect(int slotIndex, int tile);
    QPoint SheetCentreOffset(int sheet);
    QPoint TileCentreOffset(int slotIndex);
    // The scale at which a page of pageWidth x pageHeight fills one cell of
    // rect less the gap spans (never above 1 when only shrinking).
    float FitScale(const QRect& rect, float pageWidth, float pageHeight, int gapSpanX, int gapSpanY);
    float FitScaleForSlot(const PrintPageSlot* slot);
    float SlotPrintScale(int index) const;
    int MaxSlotWidthPx(int sheet, bool preview);
    int MaxSlotHeightPx(int sheet, bool preview);
    int SheetContentWidthPx(int sheet, bool preview);
    int SheetContentHeightPx(int sheet, bool preview);
    int GapSpanAcross(bool preview) const;
    int GapSpanDown(bool preview) const;
    void ResetPaperCodes();
    // With the paper chosen per page: every page's paper matched and its
    // size taken from the printer (GUI thread, before the job); the job's
    // own paper is made again afterwards. Nothing otherwise.
    void PreparePagePapers(const QString& printerName);
    PrintPageHandle GetDocPage(int index);
    void ReleaseDocPage(int index);

    // ---- the running job ---------------------------------------------------------
    PrintJobSettings* GetSettings() const { return m_settings; }
    CQD_PrintDocControl* GetDocControl() const { return m_docControl; }
    CQD_PrinterControl* GetPrinterControl() const { return m_printerControl; }
    IQD_App* GetApp() const { return m_app; }
    // The receiver of the job's progress; registered before the job starts
    // and cleared (with the receiver it names) when the receiver goes, so
    // the job never reports to a receiver not yet there or gone.
    void SetProgressReceiver(CQD_PrintProgressEvent* receiver);
    void ClearProgressReceiver(CQD_PrintProgressEvent* receiver);
    // What the job reports: sheet index of total done, and the end.
    void ReportProgress(int index, int total);
    void ReportEnd();
    void RequestCancel() { m_cancelRequested.store(true); }
    bool IsCancelRequested() const { return m_cancelRequested.load(); }
    // The cover-up rectangles the job lays over its OFD pages: taken on the
    // GUI thread, before the job starts, for the printed document and the
    // slots' pages (none for a file that is not open, or with printing of
    // cover-ups off); the job's thread reads only this copy.
    void TakeCoverupSnapshot(IQD_Base_Document* printed);
    const CoverupSnapshot& GetCoverupSnapshot() const { return m_coverups; }
    // The print thread (owned from here on); waited for when the engine goes.
    void SetThread(std::unique_ptr<QThread> thread);
    QThread* GetThread() const { return m_thread.get(); }

    // ---- running a job -------------------------------------------------------------
    // Starts Print on a print thread of the engine's own; the printing mark
    // is cleared when the job ends. The caller set it (SetPrinting(true)).
    void StartPrintThread();
    // Print on the calling thread, then the printing mark cleared.
    bool PrintDirect();
    // The OFD provider's printing mark.
    void SetPrinting(bool on);
    // The record of a finished job ("event" "print" with the parameters
    // "result", "pages", "printer", "PrinterStatus", "copies"): the caller
    // owns it. "pages" gives the first and the last slot's page numbers,
    // 0 for a blank filler, "0-0" for a job without slots.
    XK::XmlNodeTag* BuildPrintEvent(bool ok) const;
    // Hands the record to the OFD provider, on the GUI thread.
    void ReportPrintEvent(bool ok);

private:
    struct SheetExtent {
        float firstPrintW = 0, firstPrintH = 0, firstPreviewW = 0, firstPreviewH = 0;
        float maxPrintW = 0, maxPrintH = 0, maxPreviewW = 0, maxPreviewH = 0;
        bool seen = false;
    };
    void BuildExtents();
    const SheetExtent* Extent(int sheet);
    int Columns() const;
    int Rows() const;
    int PerSheet() const;

    IQD_App* m_app;
    PrintJobSettings* m_settings = nullptr;
    CQD_PrintDocControl* m_docControl = nullptr;
    CQD_PrinterControl* m_printerControl = nullptr;
    std::mutex m_progressMutex;
    CQD_PrintProgressEvent* m_progress = nullptr;
    std::vector<std::unique_ptr<PrintPageSlot>> m_slots;
    std::atomic<bool> m_cancelRequested{false};
    std::unique_ptr<QThread> m_thread;
    CoverupSnapshot m_coverups;
    // What the job's thread hands its marks and record to on the GUI
    // thread: the main window, so that nothing reaches an application
    // that has gone (taken on the GUI thread by Init).
    QPointer<QObject> m_guiContext;
    std::vector<SheetExtent> m_extents;
    bool m_extentsValid = false;
};
