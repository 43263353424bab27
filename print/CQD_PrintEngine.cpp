/*
 * Lays the pages of a document out as slots on printed sheets, and holds the thread, progress and
 * logging parts of a print job. The slot list is the shared state: order and position in it decide
 * the sheet and cell, and later steps derive rotation, scale and tile counts from the slot sizes.
 * Rotation therefore has to be settled before scales and tiles, and scales before any rectangle is
 * asked for. Per-sheet maxima are cached and rebuilt on demand after a layout step clears
 * m_extentsValid. The settings, document access and printer control are borrowed pointers, and
 * most methods answer a neutral value while they are null.
 */
#include "print/CQD_PrintEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>
#include <QThread>
#include <QWidget>

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/package/XmlLayer.h"
#include "print/CQD_PrinterControl.h"
#include "print/CQD_PrintProgressEvent.h"
#include "print/PrintJobSettings.h"

namespace {

// Adds a half and lets the cast cut the fraction, so 793.33 gives 793 and 793.5 gives 794. The
// cast cuts toward zero, so this rounds correctly only for values that are not negative, such as
// the page sizes used here.
int RoundHalfUp(double value) { return static_cast<int>(value + 0.5); }

// QRect counts its right and bottom edges as inside, so corners (0,0) and (-1,-1) give width and
// height 0. A rectangle from (0,0) to (0,0) would still cover one pixel.
const QRect kEmptyRect(QPoint(0, 0), QPoint(-1, -1));

}  // namespace

// ---- slots --------------------------------------------------------------------

PrintPageSlot::PrintPageSlot(CQD_PrintEngine* owner, int page, bool ofd)
    : engine(owner), isOfd(ofd), pageIndex(page) {}

// Fetches the page at the first call and keeps the handle, so the page stays alive as long as this
// slot does. A blank filler gives an empty handle, and a page that could not be had is asked for
// again at the next call.
PrintPageHandle PrintPageSlot::GetPage() {
    if (!m_page && pageIndex >= 0 && engine) m_page = engine->GetDocPage(pageIndex);
    return m_page;
}

// Points are 1/72 inch: 595 pt at 600 dpi is 4958.33, so 4958 pixels. The slot's rotation is
// already in widthPt, but printScale is not applied; callers multiply by it themselves.
int PrintPageSlot::WidthOnPrinterPx() const {
    const PrintJobSettings* settings = engine ? engine->GetSettings() : nullptr;
    return settings ? RoundHalfUp(settings->printerDpiX * static_cast<double>(widthPt) / 72.0) : 0;
}

int PrintPageSlot::HeightOnPrinterPx() const {
    const PrintJobSettings* settings = engine ? engine->GetSettings() : nullptr;
    return settings ? RoundHalfUp(settings->printerDpiY * static_cast<double>(heightPt) / 72.0) : 0;
}

// The same conversion at screen resolution: 595 pt at 96 dpi gives 793 pixels. CalcTiles relies on
// it, so tile counts come from screen pixels while tile rectangles use printer pixels.
int PrintPageSlot::WidthOnScreenPx() const {
    const PrintJobSettings* settings = engine ? engine->GetSettings() : nullptr;
    return settings ? RoundHalfUp(settings->screenDpiX * static_cast<double>(widthPt) / 72.0) : 0;
}

int PrintPageSlot::HeightOnScreenPx() const {
    const PrintJobSettings* settings = engine ? engine->GetSettings() : nullptr;
    return settings ? RoundHalfUp(settings->screenDpiY * static_cast<double>(heightPt) / 72.0) : 0;
}

// ---- engine -------------------------------------------------------------------

CQD_PrintEngine::CQD_PrintEngine(IQD_App* app) : m_app(app) {}

// The thread works on this object and its slots, so it must have finished before either goes.
// Destroying a QThread that is still running is a fatal error in Qt, hence the wait before the
// reset.
CQD_PrintEngine::~CQD_PrintEngine() {
    if (m_thread) m_thread->wait();
    m_thread.reset();
    m_slots.clear();
}

// Stores the three pointers without taking ownership, so they must outlive their use here,
// including by the print thread. A cancel request left from an earlier job is cleared. The slots
// are kept; ClearSlots empties them. The main window becomes the target through which the print
// thread hands calls to the GUI thread.
void CQD_PrintEngine::Init(PrintJobSettings* settings, CQD_PrintDocControl* docControl,
                           CQD_PrinterControl* printerControl) {
    m_settings = settings;
    m_docControl = docControl;
    m_printerControl = printerControl;
    m_cancelRequested.store(false);
    m_extentsValid = false;
    m_guiContext = m_app ? static_cast<QObject*>(m_app->GetMainWindow()) : nullptr;
}

// At least 1, because the column count is used as a divisor in LoadGeometry and FitScale.
int CQD_PrintEngine::Columns() const { return m_settings ? std::max(1, m_settings->SlotsPerSheet(0)) : 1; }
int CQD_PrintEngine::Rows() const { return m_settings ? std::max(1, m_settings->SlotsPerSheet(1)) : 1; }
// A stored grid of 0 cells lays out as one page per sheet rather than
// dividing by zero.
int CQD_PrintEngine::PerSheet() const { return m_settings ? std::max(1, m_settings->SlotsPerSheet(2)) : 1; }

void CQD_PrintEngine::ClearSlots() {
    m_slots.clear();
    m_extentsValid = false;
}

// Appends a slot for the page, or a blank filler for -1. The slot has no size, sheet or cell until
// its geometry is loaded. The list owns it; the returned pointer survives growth of the list,
// since the slots are held by pointer, but not the slot's removal.
PrintPageSlot* CQD_PrintEngine::AddPage(int pageIndex) {
    const bool ofd = m_docControl && m_docControl->IsOfdDocument();
    m_slots.push_back(std::make_unique<PrintPageSlot>(this, pageIndex, ofd));
    m_extentsValid = false;
    return m_slots.back().get();
}

PrintPageSlot* CQD_PrintEngine::Slot(int index) const {
    return index >= 0 && index < SlotCount() ? m_slots[static_cast<size_t>(index)].get() : nullptr;
}

void CQD_PrintEngine::LoadSlotGeometry() {
    for (int i = 0; i < SlotCount(); ++i) LoadGeometry(i);
    m_extentsValid = false;
}

// Takes the position in the slot list, not the page index. Sheet and cell follow from that
// position, so adding, dropping or rearranging slots makes them stale until this runs again. It
// also resets the rotation to 0 and restores the unrotated size, so any rotation has to be applied
// afterwards.
void CQD_PrintEngine::LoadGeometry(int position) {
    PrintPageSlot* slot = Slot(position);
    if (!slot || !m_settings) return;
    if (!slot->IsBlank() && m_docControl) {
        const float width = m_docControl->GetPageWidth(slot->pageIndex);
        const float height = m_docControl->GetPageHeight(slot->pageIndex);
        // The page box in millimetres as drawing maps it (the visible box
        // for OFD; the page's size for PDF).
        slot->pageBoxMm[0] = 0;
        slot->pageBoxMm[1] = 0;
        // Points to millimetres: 595 pt * 25.4 / 72 is about 209.9 mm.
        slot->pageBoxMm[2] = width * 25.4f / 72.0f;
        slot->pageBoxMm[3] = height * 25.4f / 72.0f;
        slot->rotation = 0;
        slot->originX = slot->originY = 0;
        slot->widthPt = width;
        slot->heightPt = height;
    }
    // Blank fillers get their sheet and cell as well, so that a sheet's
    // slots are those that name it after the sheets were reordered.
    const int perSheet = PerSheet();
    const int cols = Columns();
    const int rows = Rows();
    // With 4 slots a sheet, position 6 is on sheet 1 and is cell k = 2 there.
    slot->sheetIndex = position / perSheet;
    const int k = position % perSheet;
    if (perSheet == 1) {
        slot->row = 0;
        slot->column = 0;
    } else {
        // Cases 2 and 3 fill column by column, the others row by row; 1 and 3 start from the
        // right. In a 2 by 2 grid the second slot (k = 1) lands, as row and column, at (0,1) by
        // default, (0,0) in case 1, (1,0) in case 2 and (1,1) in case 3.
        switch (m_settings->pageOrder) {
        case 1:
            slot->row = k / cols;
            slot->column = cols - 1 - k % cols;
            break;
        case 2:
            slot->row = k % rows;
            slot->column = k / rows;
            break;
        case 3:
            slot->row = k % rows;
            slot->column = cols - 1 - k / rows;
            break;
        default:
            slot->row = k / cols;
            slot->column = k % cols;
            break;
        }
    }
    m_extentsValid = false;
}

void CQD_PrintEngine::SetRotation(PrintPageSlot* slot, int degrees) {
    if (!slot) return;
    slot->rotation = degrees;
    // Starts again from the document's unrotated size, so that setting 90 or 270 twice on a page
    // does not swap width and height back.
    if (!slot->IsBlank() && m_docControl) {
        slot->widthPt = m_docControl->GetPageWidth(slot->pageIndex);
        slot->heightPt = m_docControl->GetPageHeight(slot->pageIndex);
    }
    if (degrees == 90 || degrees == 270) std::swap(slot->widthPt, slot->heightPt);
    m_extentsValid = false;
}

// ---- layout steps ---------------------------------------------------------------

void CQD_PrintEngine::PrepareSheets() {
    if (!m_settings) return;
    // The flag is cleared once the slots are reversed; otherwise a second call would turn them
    // back into the original order.
    if (m_settings->reversePages) {
        ReverseSheets();
        m_settings->reversePages = false;
    }
    const int first = m_settings->previewFirstSlot;
    const int last = first + PerSheet() - 1;
    for (int i = 0; i < SlotCount(); ++i) m_slots[static_cast<size_t>(i)]->onPreviewSheet = first <= i && i <= last;
    m_extentsValid = false;
}

// Swaps whole sheets from the outside in and keeps the order of slots within each. With 10 slots,
// 4 a sheet, two fillers make 12, then sheets 0 and 2 change places. The slots keep the
// sheetIndex, row and column they had, so loading the geometry again afterwards would renumber the
// sheets by their new positions.
void CQD_PrintEngine::ReverseSheets() {
    const int n = PerSheet();
    const int count = SlotCount();
    const int full = count / n;
    const int rest = count % n;
    if (rest != 0) {
        // Completes the last sheet before the swap, which needs equal blocks of n. The fillers get
        // the number of that last, partly filled sheet, because no geometry is loaded for them
        // here.
        for (int i = 0; i < n - rest; ++i) AddPage(-1)->sheetIndex = full;
    }
    const int sheets = SlotCount() / n;
    for (int j = 0; j < sheets / 2; ++j) {
        for (int p = 0; p < n; ++p)
            std::swap(m_slots[static_cast<size_t>(j * n + p)], m_slots[static_cast<size_t>((sheets - 1 - j) * n + p)]);
    }
    m_extentsValid = false;
}

// Turns pages whose orientation differs from that of their cell. It compares the document's own
// sizes rather than the slot's, so calling it again gives the same result. A square page is never
// turned. It has to come before the scales are worked out, which depend on the swapped size.
void CQD_PrintEngine::ApplyAutoRotate() {
    if (!m_settings || !m_docControl || !m_settings->autoRotate || m_settings->layoutMode == LargePage) return;
    bool portraitCell = false;
    if (m_settings->severalPagesPerSheet == 1) {
        const int down = std::max(1, m_settings->vertPageCount);
        const int across = std::max(1, m_settings->horizPageCount);
        // The cell's shape counts, not the sheet's. On paper of 4960 by 7016 with two pages down
        // and one across, a cell is 3508 high and 4960 wide, so portrait pages are the ones
        // turned.
        portraitCell = m_settings->paperHeight / down > m_settings->paperWidth / across;
    } else {
        portraitCell = m_settings->paperHeight > m_settings->paperWidth;
    }
    for (const auto& slot : m_slots) {
        if (slot->IsBlank()) continue;
        const float w = m_docControl->GetPageWidth(slot->pageIndex);
        const float h = m_docControl->GetPageHeight(slot->pageIndex);
        if ((portraitCell && w > h) || (!portraitCell && w < h)) SetRotation(slot.get(), 270);
    }
    m_extentsValid = false;
}

void CQD_PrintEngine::CalcAllTiles() {
    if (!m_settings || m_settings->layoutMode != LargePage) return;
    for (const auto& slot : m_slots)
        if (!slot->IsBlank()) CalcTiles(slot.get());
}

// Counts how many printable areas the scaled page spans, rounded up. With paper 794 pixels wide
// and an offset of 20 on each side, 754 remain, and a page 1600 pixels wide at scale 1 needs
// ceil(2.12) = 3 tiles across.
void CQD_PrintEngine::CalcTiles(PrintPageSlot* slot) {
    if (!slot || !m_settings) return;
    const int across = m_settings->PaperWidthOnScreen() - 2 * m_settings->OffsetXOnScreen();
    const int down = m_settings->PaperHeightOnScreen() - 2 * m_settings->OffsetYOnScreen();
    // A paper with no printable area (or no resolution yet) gets one tile.
    slot->tilesAcross =
        across > 0 ? static_cast<int>(std::ceil(slot->WidthOnScreenPx() * static_cast<double>(m_settings->scaleFactor) / across))
                   : 1;
    slot->tilesDown =
        down > 0 ? static_cast<int>(std::ceil(slot->HeightOnScreenPx() * static_cast<double>(m_settings->scaleFactor) / down))
                 : 1;
    // A page without size would give 0 tiles; with at least one it still counts as a sheet, and
    // TileRect can divide by the number across.
    slot->tilesAcross = std::max(1, slot->tilesAcross);
    slot->tilesDown = std::max(1, slot->tilesDown);
}

// Sets printScale, which the extents and rectangles multiply by. The fitted modes measure each
// slot in its rotated size, so this belongs after rotation and grid are set. Blank slots and
// layout modes not named here keep the scale they have.
void CQD_PrintEngine::UpdatePrintScales() {
    if (!m_settings) return;
    for (const auto& slot : m_slots) {
        if (slot->IsBlank()) continue;
        switch (m_settings->layoutMode) {
        case ActualSize:
            slot->printScale = 1.0f;
            break;
        case FitPrintMargin:
        case ZoomToPrintArea:
        case Booklet:
            slot->printScale = FitScaleForSlot(slot.get());
            break;
        case CustomScale:
        case LargePage:
            slot->printScale = m_settings->scaleFactor;
            break;
        default:
            break;
        }
    }
    m_extentsValid = false;
}

// Puts the slots into folding order, two to a printed side. An empty list stays empty. Sheet and
// cell numbers are not updated here, so LoadSlotGeometry has to follow.
void CQD_PrintEngine::ArrangeBooklet() {
    if (!m_settings) return;
    m_extentsValid = false;
    // 1. Odd or even page numbers only.
    if ((m_settings->rangeMode == 0 || m_settings->rangeMode == 2) && m_settings->pageSubset != 0) {
        // A slot goes when its page number modulo 2 equals this. With pageSubset 1 it is 0, so
        // even numbers go and pages 1, 3, 5 stay; any other nonzero value drops the odd ones.
        const int dropRemainder = m_settings->pageSubset == 1 ? 0 : 1;  // page number even : odd
        std::erase_if(m_slots, [&](const std::unique_ptr<PrintPageSlot>& slot) {
            return !slot->IsBlank() && (slot->pageIndex + 1) % 2 == dropRemainder;
        });
    }
    // 2. One page: a blank half beside it.
    const int n = SlotCount();
    // A single page returns here, so it is neither padded to four halves nor filtered by
    // bookletSubset. bookletCover decides which half the page takes.
    if (n == 1) {
        auto blank = std::make_unique<PrintPageSlot>(this, -1, m_slots.front()->isOfd);
        if (m_settings->bookletCover == 0)
            m_slots.push_back(std::move(blank));
        else
            m_slots.insert(m_slots.begin(), std::move(blank));
        return;
    }
    // 3. Whole sheets of paper: four sides' halves each.
    while (SlotCount() % 4 != 0) AddPage(-1);
    const int total = SlotCount();
    // 4. The folding order, two numbers a printed side.
    std::vector<std::pair<int, int>> pairs;
    // The pairs work inwards from both ends and change sides each time. For 8 slots and
    // bookletCover 0 they are 1 8, 7 2, 3 6, 5 4; for any other value 8 1, 2 7, 6 3, 4 5.
    for (int i = 0; i < total / 2; ++i) {
        const std::pair<int, int> outer(i + 1, total - i);
        const std::pair<int, int> inner(total - i, i + 1);
        const bool even = i % 2 == 0;
        pairs.push_back((even == (m_settings->bookletCover == 0)) ? outer : inner);
    }
    // 5. Front sides (pairs 0, 2, ...) or back sides (1, 3, ...) only.
    std::vector<int> kept;
    for (size_t p = 0; p < pairs.size(); ++p) {
        if (m_settings->bookletSubset == 1 && p % 2 != 0) continue;
        if (m_settings->bookletSubset == 2 && p % 2 == 0) continue;
        kept.push_back(pairs[p].first);
        kept.push_back(pairs[p].second);
    }
    // 6. The list in that order; numbers not kept go.
    std::vector<std::unique_ptr<PrintPageSlot>> arranged;
    arranged.reserve(kept.size());
    // Each number occurs in just one pair, so no slot is moved out twice. The slots not moved are
    // destroyed when the new list replaces the old one.
    for (int number : kept) arranged.push_back(std::move(m_slots[static_cast<size_t>(number - 1)]));
    m_slots = std::move(arranged);
}

// ---- queries ----------------------------------------------------------------------

int CQD_PrintEngine::SheetCount() {
    // Not a pure query: in LargePage mode it also numbers the tiles, so it must run after
    // CalcAllTiles and before TileRect.
    if (!m_settings || m_slots.empty()) return 0;
    if (m_settings->layoutMode == LargePage) {
        int tiles = 0;
        for (const auto& slot : m_slots) {
            if (slot->IsBlank()) continue;
            // Tiles are numbered through the whole job. A page of 2 by 3 tiles followed by one of
            // a single tile gets firstTile 0 and 6, and the total is 7.
            slot->firstTile = tiles;
            tiles += slot->tilesAcross * slot->tilesDown;
        }
        return tiles;
    }
    if (m_settings->printType == MultiPages || m_settings->layoutMode == Booklet)
        return m_settings->SheetCountFor(SlotCount());
    return m_settings->rangeMode == 1 ? 1 : SlotCount();
}

// Collects for each sheet the size of its first slot in list order and the largest width and
// height, for print and preview scale alike. Slots are grouped by sheetIndex, not position, so the
// result also holds after ReverseSheets. Width and height are maximised separately and may come
// from different slots.
void CQD_PrintEngine::BuildExtents() {
    m_extents.clear();
    for (const auto& slot : m_slots) {
        if (slot->sheetIndex < 0) continue;
        const size_t sheet = static_cast<size_t>(slot->sheetIndex);
        if (sheet >= m_extents.size()) m_extents.resize(sheet + 1);
        SheetExtent& extent = m_extents[sheet];
        const float printW = slot->printScale * slot->widthPt, printH = slot->printScale * slot->heightPt;
        const float previewW = slot->previewScale * slot->widthPt, previewH = slot->previewScale * slot->heightPt;
        if (!extent.seen) {
            extent.seen = true;
            extent.firstPrintW = extent.maxPrintW = printW;
            extent.firstPrintH = extent.maxPrintH = printH;
            extent.firstPreviewW = extent.maxPreviewW = previewW;
            extent.firstPreviewH = extent.maxPreviewH = previewH;
            continue;
        }
        extent.maxPrintW = std::max(extent.maxPrintW, printW);
        extent.maxPrintH = std::max(extent.maxPrintH, printH);
        extent.maxPreviewW = std::max(extent.maxPreviewW, previewW);
        extent.maxPreviewH = std::max(extent.maxPreviewH, previewH);
    }
    m_extentsValid = true;
}

// Rebuilds the cache when it is stale. Null means that no slot names the sheet, which covers gaps
// in the numbering as well as numbers out of range. The pointer holds only until the next rebuild,
// so it should not be kept.
const CQD_PrintEngine::SheetExtent* CQD_PrintEngine::Extent(int sheet) {
    if (!m_extentsValid) BuildExtents();
    if (sheet < 0 || static_cast<size_t>(sheet) >= m_extents.size() || !m_extents[static_cast<size_t>(sheet)].seen)
        return nullptr;
    return &m_extents[static_cast<size_t>(sheet)];
}

// The cell width of a sheet in pixels. In a grid, all cells are as wide as the widest scaled slot,
// so columns line up; with severalPagesPerSheet 0 the first slot alone decides.
int CQD_PrintEngine::MaxSlotWidthPx(int sheet, bool preview) {
    const SheetExtent* extent = Extent(sheet);
    if (!extent || !m_settings) return 0;
    const bool grid = m_settings->severalPagesPerSheet != 0;
    const float points = preview ? (grid ? extent->maxPreviewW : extent->firstPreviewW)
                                 : (grid ? extent->maxPrintW : extent->firstPrintW);
    return RoundHalfUp(points * static_cast<double>(preview ? m_settings->screenDpiX : m_settings->printerDpiX) / 72.0);
}

int CQD_PrintEngine::MaxSlotHeightPx(int sheet, bool preview) {
    const SheetExtent* extent = Extent(sheet);
    if (!extent || !m_settings) return 0;
    const bool grid = m_settings->severalPagesPerSheet != 0;
    const float points = preview ? (grid ? extent->maxPreviewH : extent->firstPreviewH)
                                 : (grid ? extent->maxPrintH : extent->firstPrintH);
    return RoundHalfUp(points * static_cast<double>(preview ? m_settings->screenDpiY : m_settings->printerDpiY) / 72.0);
}

// The cells alone; the gaps between them are counted separately by GapSpanAcross and GapSpanDown.
int CQD_PrintEngine::SheetContentWidthPx(int sheet, bool preview) { return Columns() * MaxSlotWidthPx(sheet, preview); }
int CQD_PrintEngine::SheetContentHeightPx(int sheet, bool preview) { return Rows() * MaxSlotHeightPx(sheet, preview); }

// Only gaps between cells count, so 3 columns have 2 gaps and a single column has none. The edge
// margins are not included.
int CQD_PrintEngine::GapSpanAcross(bool preview) const {
    if (!m_settings) return 0;
    return (Columns() - 1) * (preview ? m_settings->PreviewGapPx(true) : m_settings->PrinterGapPx(true));
}

int CQD_PrintEngine::GapSpanDown(bool preview) const {
    if (!m_settings) return 0;
    return (Rows() - 1) * (preview ? m_settings->PreviewGapPx(false) : m_settings->PrinterGapPx(false));
}

// Half the room left in the printable area once cells, gaps and edges are taken off. Paper 4960
// wide with an offset of 100 and content of 4000 gives (4960 - 200 - 4000) / 2 = 380. Content
// larger than the area gives a negative offset, which moves it out equally on both sides.
QPoint CQD_PrintEngine::SheetCentreOffset(int sheet) {
    if (!m_settings || !m_settings->autoCenter) return QPoint(0, 0);
    const int cols = Columns(), rows = Rows();
    const int w = cols * MaxSlotWidthPx(sheet, false);
    const int h = rows * MaxSlotHeightPx(sheet, false);
    const int gx = (cols - 1) * m_settings->PrinterGapPx(true) + 2 * m_settings->PrinterEdgePx(true);
    const int gy = (rows - 1) * m_settings->PrinterGapPx(false) + 2 * m_settings->PrinterEdgePx(false);
    return QPoint((m_settings->paperWidth - 2 * m_settings->printableOffsetX - gx - w) / 2,
                  (m_settings->paperHeight - 2 * m_settings->printableOffsetY - gy - h) / 2);
}

// Places the slot in its cell in printer pixels: column times cell plus gap, then the sheet's
// centring and edge, then half of what the page leaves free in the cell. That last part is held at
// 0 or more, because a page can be larger than the cell when only the first slot set its size, or
// by rounding.
QRect CQD_PrintEngine::SlotRect(const PrintPageSlot* slot) {
    if (!slot || slot->IsBlank() || !m_settings) return kEmptyRect;
    const QPoint c = SheetCentreOffset(slot->sheetIndex);
    const int mw = MaxSlotWidthPx(slot->sheetIndex, false);
    const int mh = MaxSlotHeightPx(slot->sheetIndex, false);
    const int w = static_cast<int>(slot->WidthOnPrinterPx() * slot->printScale);
    const int h = static_cast<int>(slot->HeightOnPrinterPx() * slot->printScale);
    const int left = (mw + m_settings->PrinterGapPx(true)) * slot->column + c.x() + m_settings->PrinterEdgePx(true) +
                     std::max((mw - w) / 2, 0);
    const int top = (mh + m_settings->PrinterGapPx(false)) * slot->row + c.y() + m_settings->PrinterEdgePx(false) +
                    std::max((mh - h) / 2, 0);
    // QRect takes the last pixel inside as its corner, hence the - 1; without it, width() would
    // answer w + 1.
    return QRect(QPoint(left, top), QPoint(left + w - 1, top + h - 1));
}

// Centres the page on all its tiles joined together, where neighbouring sheets share their
// unprintable margins. Two sheets of 4960 with an offset of 100 join to 9920 - 200 = 9720, so a
// page 8000 wide starts at 860.
QPoint CQD_PrintEngine::TileCentreOffset(int slotIndex) {
    const PrintPageSlot* slot = Slot(slotIndex);
    if (!slot || !m_settings || !m_settings->autoCenter) return QPoint(0, 0);
    const int w = static_cast<int>(slot->WidthOnPrinterPx() * slot->printScale);
    const int h = static_cast<int>(slot->HeightOnPrinterPx() * slot->printScale);
    return QPoint((slot->tilesAcross * m_settings->paperWidth -
                   (slot->tilesAcross - 1) * 2 * m_settings->printableOffsetX - w) / 2,
                  (slot->tilesDown * m_settings->paperHeight -
                   (slot->tilesDown - 1) * 2 * m_settings->printableOffsetY - h) / 2);
}

// Gives the whole scaled page, not just a part of it, shifted so that the wanted tile falls on the
// paper. The tile number is the job-wide one: with firstTile 6 and 2 tiles across, tile 9 is t =
// 3, row 1, column 1.
QRect CQD_PrintEngine::TileRect(int slotIndex, int tile) {
    const PrintPageSlot* slot = Slot(slotIndex);
    if (!slot || slot->IsBlank() || !m_settings) return kEmptyRect;
    const int across = std::max(1, slot->tilesAcross);
    const int t = tile - slot->firstTile;
    const int tileRow = t / across;
    const int tileColumn = t % across;
    QPoint origin = TileCentreOffset(slotIndex);
    // One step is the printable width, the same measure CalcTiles divides by in screen pixels, so
    // the next sheet continues where the last one stopped.
    origin.rx() -= (m_settings->paperWidth - 2 * m_settings->printableOffsetX) * tileColumn;
    origin.ry() -= (m_settings->paperHeight - 2 * m_settings->printableOffsetY) * tileRow;
    const int w = static_cast<int>(slot->WidthOnPrinterPx() * slot->printScale);
    const int h = static_cast<int>(slot->HeightOnPrinterPx() * slot->printScale);
    return QRect(origin, QPoint(origin.x() + w - 1, origin.y() + h - 1));
}

// The largest scale at which the page fits one cell both ways. The rectangle, page size and gaps
// must share one unit. ZoomToPrintArea only shrinks; the other modes may enlarge. With a rectangle
// 4960 by 7016, two columns, one row and no gaps, a page of 4958 by 7016 gets min(2480 / 4958, 1),
// about 0.5.
float CQD_PrintEngine::FitScale(const QRect& rect, float pageWidth, float pageHeight, int gapSpanX, int gapSpanY) {
    // A page without extent has nothing to fit.
    if (pageWidth <= 0 || pageHeight <= 0 || !m_settings) return 1.0f;
    const double fx = (static_cast<double>(rect.right() - rect.left() - gapSpanX + 1) / Columns()) / pageWidth;
    const double fy = (static_cast<double>(rect.bottom() - rect.top() - gapSpanY + 1) / Rows()) / pageHeight;
    double scale = std::min(fx, fy);
    if (m_settings->layoutMode == ZoomToPrintArea && scale > 1.0) scale = 1.0;
    return static_cast<float>(scale);
}

float CQD_PrintEngine::FitScaleForSlot(const PrintPageSlot* slot) {
    if (!slot || !m_settings) return 1.0f;
    // The unprintable margins and the edges are passed as part of the gap, so the full paper can
    // serve as the rectangle and they are still taken off before it is divided into cells.
    const int gapX = (Columns() - 1) * m_settings->PrinterGapPx(true) + 2 * m_settings->PrinterEdgePx(true) +
                     2 * m_settings->printableOffsetX;
    const int gapY = (Rows() - 1) * m_settings->PrinterGapPx(false) + 2 * m_settings->PrinterEdgePx(false) +
                     2 * m_settings->printableOffsetY;
    const QRect sheet(QPoint(0, 0), QPoint(m_settings->paperWidth - 1, m_settings->paperHeight - 1));
    return FitScale(sheet, static_cast<float>(slot->WidthOnPrinterPx()), static_cast<float>(slot->HeightOnPrinterPx()),
                    gapX, gapY);
}

// A blank slot answers with the scale of the slot after it, so that a sheet starting with a filler
// still reports a page's scale. A blank at the end of the list gives its own, and an index out of
// range gives 0.
float CQD_PrintEngine::SlotPrintScale(int index) const {
    if (m_slots.empty()) return 0.0f;
    const PrintPageSlot* slot = Slot(index);
    if (!slot) return 0.0f;
    if (slot->IsBlank()) {
        const PrintPageSlot* next = Slot(index + 1);
        return next ? next->printScale : slot->printScale;
    }
    return slot->printScale;
}

void CQD_PrintEngine::ResetPaperCodes() {
    for (const auto& slot : m_slots) {
        slot->paperCode = -1;
        slot->sheetPaperWidth = slot->sheetPaperHeight = 0;
    }
}

// Measures the paper matched to each page by creating a printer DC for it. A slot whose
// sheetPaperWidth and sheetPaperHeight stay 0 has no measured paper of its own: it is blank,
// nothing matched, or the DC could not be created.
void CQD_PrintEngine::PreparePagePapers(const QString& printerName) {
    if (!m_settings || !m_printerControl || !m_settings->ChoosesPaperByPage()) return;
    for (const auto& slot : m_slots) {
        slot->sheetPaperWidth = slot->sheetPaperHeight = 0;
        if (slot->IsBlank()) continue;
        const int code = MatchPaperSize(printerName, slot.get());
        if (code <= 0 || !m_printerControl->CreatePrinterDC(printerName, code)) continue;
        // Measured into a copy, since QueryDeviceMetrics writes the paper size and offsets, and
        // the job's own settings must not take on those of a single page.
        PrintJobSettings measured = *m_settings;
        m_printerControl->QueryDeviceMetrics(measured);
        slot->sheetPaperWidth = measured.paperWidth;
        slot->sheetPaperHeight = measured.paperHeight;
        slot->sheetOffsetX = measured.printableOffsetX;
        slot->sheetOffsetY = measured.printableOffsetY;
    }
    // The loop leaves the printer control on the last page's paper, so the DC is made again for
    // the job's own paper and its metrics are read back.
    if (m_printerControl->CreatePrinterDC(printerName, m_settings->paperSize))
        m_printerControl->QueryDeviceMetrics(*m_settings);
}

PrintPageHandle CQD_PrintEngine::GetDocPage(int index) {
    return m_docControl ? m_docControl->GetPage(index) : PrintPageHandle();
}

void CQD_PrintEngine::ReleaseDocPage(int index) {
    if (m_docControl) m_docControl->ReleasePage(index);
}

// ---- the running job -------------------------------------------------------------

void CQD_PrintEngine::SetProgressReceiver(CQD_PrintProgressEvent* receiver) {
    std::lock_guard<std::mutex> lock(m_progressMutex);
    m_progress = receiver;
}

// Clears only if this receiver is still the current one, so that an old receiver going away does
// not cut off a newer one. Once it returns, no report is still running on the receiver, because
// reports hold the same lock.
void CQD_PrintEngine::ClearProgressReceiver(CQD_PrintProgressEvent* receiver) {
    std::lock_guard<std::mutex> lock(m_progressMutex);
    if (m_progress == receiver) m_progress = nullptr;
}

// The lock is held during the call, so the receiver cannot be detached halfway through.
// SetProgress must not set or clear the receiver on the same thread: the mutex is not recursive
// and would deadlock.
void CQD_PrintEngine::ReportProgress(int index, int total) {
    std::lock_guard<std::mutex> lock(m_progressMutex);
    if (m_progress) m_progress->SetProgress(index, total);
}

void CQD_PrintEngine::ReportEnd() {
    std::lock_guard<std::mutex> lock(m_progressMutex);
    if (m_progress) m_progress->EndPrint();
}

// Empties the previous job's snapshot first, so nothing of it remains when there is no document to
// take a new one from. Pages go in slot order, one entry per slot, so a page laid out twice is
// listed twice. The slot list must therefore be final by now.
void CQD_PrintEngine::TakeCoverupSnapshot(IQD_Base_Document* printed) {
    m_coverups = CoverupSnapshot();
    if (!m_app || !printed) return;
    std::vector<int> pages;
    pages.reserve(m_slots.size());
    for (const auto& slot : m_slots)
        if (!slot->IsBlank()) pages.push_back(slot->pageIndex);
    m_coverups = m_app->TakeCoverupSnapshot(printed, pages, 1);
}

// Waits for the earlier thread, since replacing it destroys it. The caller is blocked until that
// job ends.
void CQD_PrintEngine::SetThread(std::unique_ptr<QThread> thread) {
    if (m_thread) m_thread->wait();
    m_thread = std::move(thread);
}

// ---- running a job -------------------------------------------------------------------

namespace {

// The job's thread: the engine's Print, then the printing mark cleared.
class CPrintThread : public QThread {
public:
    explicit CPrintThread(CQD_PrintEngine* engine) : m_engine(engine) {}

protected:
    // The printing mark is cleared only after Print has returned, whatever it returned. Both calls
    // run on this thread, which is why SetPrinting has to pass its change on to the GUI thread.
    void run() override {
        m_engine->Print();
        m_engine->SetPrinting(false);
    }

private:
    CQD_PrintEngine* m_engine;
};

IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

}  // namespace

// The thread is handed to the engine before it starts, so an earlier job is waited for first and
// two never run on the same slots. The raw pointer is needed because the unique_ptr is empty after
// the move.
void CQD_PrintEngine::StartPrintThread() {
    auto thread = std::make_unique<CPrintThread>(this);
    CPrintThread* raw = thread.get();
    SetThread(std::move(thread));
    raw->start(QThread::InheritPriority);
}

// Prints on the calling thread and returns when the job is done, with the result that the threaded
// way does not pass on.
bool CQD_PrintEngine::PrintDirect() {
    const bool printed = Print();
    SetPrinting(false);
    return printed;
}

// Applies the mark at once on the GUI thread or without an application object, otherwise queues it
// there. The lambda captures the app and not this, so a queued call does not touch an engine
// destroyed in the meantime. Off the GUI thread without a main window, the change is dropped.
void CQD_PrintEngine::SetPrinting(bool on) {
    IQD_App* app = m_app;
    auto apply = [app, on] {
        if (IQD_OFD_Provider* provider = OfdProvider(app)) provider->SetPrintingFlag(on ? 1 : 0);
    };
    // The provider is the GUI thread's.
    if (!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread())
        apply();
    else if (QObject* context = m_guiContext.data())
        QMetaObject::invokeMethod(context, apply, Qt::QueuedConnection);
}

// Returns a new node that the caller owns, or null if none could be made.
XK::XmlNodeTag* CQD_PrintEngine::BuildPrintEvent(bool ok) const {
    XK::XmlNodePtr event = XK::XmlNewElement("event");
    if (!event) return nullptr;
    XK::XmlSetAttribute(event, "name", L"print");
    XK::XmlSetAttribute(event, "sender", L"KelvaneReader");
    XK::XmlSetAttribute(
        event, "time",
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdWString());
    // Page numbers start at 1; 0 stands for a blank slot or an empty list. The range names the
    // first and last slot in list order, so a job of ten pages in reverse reads "10-1".
    auto pageNumber = [](const PrintPageSlot* slot) { return slot && !slot->IsBlank() ? slot->pageIndex + 1 : 0; };
    const PrintPageSlot* first = m_slots.empty() ? nullptr : m_slots.front().get();
    const PrintPageSlot* last = m_slots.empty() ? nullptr : m_slots.back().get();
    const QString printer = m_printerControl ? m_printerControl->PrinterName() : QString();
    const QString status = m_printerControl ? m_printerControl->GetPrinterStatusText(printer) : QString();
    const std::pair<const char*, QString> parameters[] = {
        {"result", ok ? QStringLiteral("1") : QStringLiteral("0")},
        {"pages", QStringLiteral("%1-%2").arg(pageNumber(first)).arg(pageNumber(last))},
        {"printer", printer},
        {"PrinterStatus", status},
        {"copies", QString::number(m_settings ? m_settings->copies : 1)},
    };
    for (const auto& [name, text] : parameters) {
        XK::XmlNodePtr parameter = XK::XmlNewElement("parameter");
        XK::XmlSetAttribute(parameter, "name", QString::fromLatin1(name).toStdWString());
        XK::XmlSetText(parameter, text.toStdWString());
        XK::XmlAppendChild(event, parameter);
    }
    return event;
}

// Posts the event under the same thread rule as SetPrinting. The event is built on the calling
// thread, so it shows the slots and printer status of this moment, not of the time the GUI thread
// gets to it.
void CQD_PrintEngine::ReportPrintEvent(bool ok) {
    XK::XmlNodePtr event = BuildPrintEvent(ok);
    if (!event) return;
    IQD_App* app = m_app;
    // Freed unless the provider took it (also when the call never runs).
    struct HeldEvent {
        XK::XmlNodeTag* node = nullptr;
        ~HeldEvent() {
            if (node) XK::XmlFreeNode(node);
        }
    };
    // Shared because the lambda may be copied when it is queued; the last copy to go frees the
    // node. The exchange empties the holder as the provider receives the node, so it is not freed
    // a second time here.
    auto held = std::make_shared<HeldEvent>();
    held->node = event;
    auto post = [app, held] {
        if (IQD_OFD_Provider* provider = OfdProvider(app)) provider->PostPrintEvent(std::exchange(held->node, nullptr));
    };
    if (!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread())
        post();
    else if (QObject* context = m_guiContext.data())
        QMetaObject::invokeMethod(context, post, Qt::QueuedConnection);
}
