/*
 * Shows the previewed sheet as a set of cached page images. SetDialog picks a rendering engine for
 * the document's kind; Refresh recomputes the slots' scales when asked, marks that engine dirty
 * and repaints. The next paint then has the engine walk the print engine's slots, ask the widget
 * for each page's rectangle and turn the part inside the widget into a tile. Scales must be set
 * before rectangles are asked for, since a page's size and its place in its cell come from its
 * slot's previewScale.
 */
#include "print/CQD_PrintPreview.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "app/IQD_App.h"
#include "app/helpers/BitmapImage.h"
#include "docview/IQD_Base_Document.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/render/CRipContext.h"
#include "ofd/render/IRipEngine.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RipOptions.h"
#include "print/CQD_PrintEngine.h"
#include "print/PrintJobSettings.h"
#include "print/PrinterDialog.h"

namespace {

// The document type SetDialog takes as OFD; an active document of another type gets the PDF
// engine.
constexpr int kOfdKind = 2;

// A white bitmap of the clip's size, or none for an empty or huge clip.
std::unique_ptr<XK::CFX_DIBitmap> WhiteBitmap(const QRect& clip) {
    std::unique_ptr<XK::CFX_DIBitmap> bitmap =
        XK::CFX_DIBitmap::Create(clip.width(), clip.height(), XK::DibFormat::kBgra);
    if (bitmap) bitmap->Clear(0xFFFFFFFF);
    return bitmap;
}

QImage TileImage(const XK::CFX_DIBitmap& bitmap, bool gray) {
    // The deep copy gives the tile its own pixels, since the bitmap is a local of DrawPage and is
    // gone when the tile is painted.
    QImage image = BitmapOverWhite(&bitmap).copy();
    // Gray as the printer's monochrome mode gives it.
    if (gray) image = image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    return image;
}

}  // namespace

// ---- preview engines ---------------------------------------------------------------

std::unique_ptr<CQD_PreviewEngine> CreatePreviewEngine(bool ofd) {
    if (ofd) return std::make_unique<COFD_PreviewEngine>();
    return std::make_unique<CPDF_PreviewEngine>();
}

// Without a preview the clip is empty and DrawPage makes no tile. In a 430 x 450 widget, a page at
// (-20, 10) of 300 x 400 gives a clip at (0, 10) of 280 x 400.
QRect CQD_PreviewEngine::ClipFor(const QRect& rect) const {
    if (!preview) return QRect();
    return preview->rect().intersected(rect);
}

void CQD_PreviewEngine::RenderSheet() {
    // Cleared before the checks, so a preview without engine or settings shows no stale pages.
    ClearTiles();
    ++renderCount;
    CQD_PrintEngine* engine = preview ? preview->GetEngine() : nullptr;
    PrintJobSettings* settings = preview ? preview->GetSettings() : nullptr;
    if (!engine || !settings) return;
    for (int i = 0; i < engine->SlotCount(); ++i) {
        PrintPageSlot* slot = engine->Slot(i);
        if (!slot || slot->IsBlank() || !slot->onPreviewSheet) continue;
        DrawPage(preview->GetPageRect(i), *slot);
        // With one page per sheet the first slot that matches is the whole sheet.
        if (!settings->severalPagesPerSheet) break;
    }
}

void CQD_PreviewEngine::PaintTiles(QPainter& painter) {
    if (dirty) {
        // Cleared before rendering, so a Refresh that came in during the render would leave the
        // flag set for another round.
        dirty = false;
        RenderSheet();
    }
    for (const Tile& tile : tiles) painter.drawImage(tile.position, tile.image);
}

void COFD_PreviewEngine::DrawPage(const QRect& rect, PrintPageSlot& slot) {
    CQD_PrintEngine* engine = preview->GetEngine();
    const PrintJobSettings* settings = preview->GetSettings();
    XK::RipOptions options;
    // Gray is asked of the renderer here, so TileImage below gets false; the PDF engine converts
    // its finished tile instead.
    options.ColorMode = settings->gray ? 5 : 0;
    options.SetShowAnnotations((settings->printContent & kPrintContentAnnotations) != 0);
    options.SetShowSeals((settings->printContent & kPrintContentSeals) != 0, false);
    const uint32_t templates =
        XK::RIP_NO_FOREGROUND_TEMPLATES | XK::RIP_NO_BODY_TEMPLATES | XK::RIP_NO_BACKGROUND_TEMPLATES;
    // The flags are negative: setting them hides the templates, so the content bit clears all
    // three or sets all three.
    if (settings->printContent & kPrintContentTemplates)
        options.Flags &= ~templates;
    else
        options.Flags |= templates;
    options.Flags |= XK::RIP_SUBSTITUTION;

    const QRect clip = ClipFor(rect);
    if (clip.isEmpty()) return;
    PrintPageHandle handle = engine->GetDocPage(slot.pageIndex);
    XK::CPage* page = handle ? handle->GetOfdPage() : nullptr;
    std::unique_ptr<XK::CFX_DIBitmap> bitmap = WhiteBitmap(clip);
    if (!page || !bitmap) return;
    XK::CFX_RectF box;
    page->GetVisibleBox(box);
    // The slot's rotation and the document's own turns for the page add up: 270 degrees gives 3,
    // with 2 more turns (3 + 2) % 4 = 1 quarter turn.
    const int turns = ((slot.rotation / 90) % 4 + engine->GetDocControl()->GetPageQuarterTurns(slot.pageIndex)) % 4;
    // The page onto its rectangle, seen from the tile's corner: the tile
    // shows the part of the page inside the widget.
    XK::CFX_Matrix matrix;
    // The offset is zero or negative: for a page at x = -20 clipped to 0 it is -20, which pushes
    // the hidden strip off the tile while the page keeps its full scale.
    XK::CPage::GetDisplayMatrix(matrix, box, rect.x() - clip.x(), rect.y() - clip.y(), rect.width(), rect.height(),
                                turns);
    std::unique_ptr<XK::RenderDevice> device = XK::RenderDevice::Create(bitmap.get());
    if (!device) return;
    XK::CRenderBudgetScope budget;
    std::unique_ptr<XK::CRipContext> context;
    XK::CreateRipContext(std::move(device), context);
    if (!context) return;
    context->AddItem(page, nullptr);
    context->SetMatrix(matrix);
    context->SetOptions(std::make_unique<XK::RipOptions>(options));
    // Added after the page item, and with the same page index, so the overlays belong to the page
    // being drawn.
    if (IQD_App* app = engine->GetApp()) app->AddCoverupOverlays(slot.pageIndex, context.get(), 1);
    std::unique_ptr<XK::IRipEngine> rip = XK::CreateRipEngine();
    rip->Render(std::move(context));
    tiles.push_back(Tile{TileImage(*bitmap, false), clip.topLeft()});
    engine->ReleaseDocPage(slot.pageIndex);
}

void CPDF_PreviewEngine::DrawPage(const QRect& rect, PrintPageSlot& slot) {
    CQD_PrintEngine* engine = preview->GetEngine();
    const PrintJobSettings* settings = preview->GetSettings();
    const QRect clip = ClipFor(rect);
    if (clip.isEmpty()) return;
    PrintPageHandle handle = engine->GetDocPage(slot.pageIndex);
    XK::PdfPage* page = handle ? handle->GetPdfPage() : nullptr;
    std::unique_ptr<XK::CFX_DIBitmap> bitmap = WhiteBitmap(clip);
    if (!page || !bitmap) return;
    const XK::PdfPageGeometry& geometry = page->GetGeometry();
    XK::CFX_Matrix shownToTile;
    XK::CPage::GetDisplayMatrix(shownToTile, XK::CFX_RectF{0, 0, geometry.width, geometry.height},
                                rect.x() - clip.x(), rect.y() - clip.y(), rect.width(), rect.height(),
                                (slot.rotation / 90) % 4);
    // Two steps in one matrix: from PDF user space to the page as shown, then from there to the
    // tile with the slot's rotation and the clip offset.
    const XK::CFX_Matrix matrix = XK::CFX_Matrix::Concat(geometry.userToPage, shownToTile);
    std::unique_ptr<XK::RenderDevice> device = XK::RenderDevice::Create(bitmap.get());
    if (!device) return;
    // Run as it prints, so the preview shows what prints.
    page->RunForPrint(matrix, *device);
    // The device is let go before its bitmap is read, so nothing still draws on the pixels the
    // tile copies.
    device.reset();
    tiles.push_back(Tile{TileImage(*bitmap, settings->gray), clip.topLeft()});
    engine->ReleaseDocPage(slot.pageIndex);
}

// ---- the widget --------------------------------------------------------------------

CQD_PrintPreview::CQD_PrintPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CQD_PrintPreview"));
    resize(430, 450);
    setAutoFillBackground(true);
    setMouseTracking(true);
}

CQD_PrintPreview::~CQD_PrintPreview() = default;

void CQD_PrintPreview::SetDialog(PrinterDialog* dialog) {
    m_dialog = dialog;
    m_engine = dialog ? dialog->GetPrintEngine() : nullptr;
    m_settings = m_engine ? m_engine->GetSettings() : nullptr;
    IQD_App* app = dialog ? dialog->GetApp() : nullptr;
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    bool ofd = document ? document->GetDocType() == kOfdKind : false;
    // A job of a file not open in a window: its own kind.
    if (!document && m_engine && m_engine->GetDocControl()) ofd = m_engine->GetDocControl()->IsOfdDocument();
    // Replaces the former engine along with its tiles. The new one starts dirty, so the next paint
    // renders without a Refresh.
    m_previewEngine = CreatePreviewEngine(ofd);
    m_previewEngine->preview = this;
}

void CQD_PrintPreview::Refresh(bool recomputeScales) {
    if (recomputeScales && m_engine) {
        // Must come before the repaint below, which places the pages by these scales.
        ComputePageScales();
        m_engine->UpdatePrintScales();
    }
    if (m_previewEngine) m_previewEngine->dirty = true;
    // Paints at once when the widget is visible; while it is hidden the dirty flag waits for the
    // first paint after it is shown.
    repaint();
}

void CQD_PrintPreview::ComputePageScales() {
    if (!m_engine || !m_settings) return;
    const PrintJobSettings& s = *m_settings;
    const float W = static_cast<float>(width()), H = static_cast<float>(height());
    const float PW = static_cast<float>(s.PaperWidthOnScreen()), PH = static_cast<float>(s.PaperHeightOnScreen());
    // The scale that fits the whole paper into the widget: 800 x 1000 paper in a 400 x 450 widget
    // gives min(0.5, 0.45) = 0.45. Paper without a size gives 1.
    const float paperScale = PW > 0 && PH > 0 ? std::min(W / PW, H / PH) : 1.0f;
    // The pixels across that pages cannot use: the offset on both sides, the gaps and both edges.
    // Offset 10 at zoom 0.5, gaps of 6 and an edge of 4 give 10 + 6 + 8 = 24.
    const int extraW = static_cast<int>(s.OffsetXOnScreen() * s.previewZoom * 2 + m_engine->GapSpanAcross(true) +
                                        2 * s.PreviewEdgePx(true));
    const int extraH = static_cast<int>(s.OffsetYOnScreen() * s.previewZoom * 2 + m_engine->GapSpanDown(true) +
                                        2 * s.PreviewEdgePx(false));
    for (int i = 0; i < m_engine->SlotCount(); ++i) {
        PrintPageSlot* slot = m_engine->Slot(i);
        if (!slot || slot->IsBlank() || !slot->onPreviewSheet) continue;
        const float w = static_cast<float>(slot->WidthOnScreenPx()), h = static_cast<float>(slot->HeightOnScreenPx());
        auto fit = [&] { return m_engine->FitScale(rect(), w, h, extraW, extraH); };
        switch (s.layoutMode) {
        case ActualSize: slot->previewScale = paperScale; break;
        // A page smaller than the paper both ways keeps its actual size; one that equals or
        // exceeds it in either direction is fitted.
        case ZoomToPrintArea: slot->previewScale = (w < PW && h < PH) ? paperScale : fit(); break;
        case CustomScale: slot->previewScale = s.scaleFactor * paperScale; break;
        default: slot->previewScale = fit(); break;
        }
    }
    // Done after the loop, when the slots have their new scales, so that later layout sums are
    // worked out from these.
    m_engine->InvalidateLayout();
}

// Centres what the sheet takes up, counting the offset twice because GetPageRect adds it once on
// the near side. Width 430, no offset, one gap of 10, edges of 5 and content of 290 give x = (430
// - 10 - 10 - 290) / 2 = 60. Content larger than the widget gives a negative origin.
QPoint CQD_PrintPreview::GetSheetOrigin(int sheet) {
    if (!m_settings || !m_settings->autoCenter || !m_engine) return QPoint(0, 0);
    const PrintJobSettings& s = *m_settings;
    const int x = (width() - static_cast<int>(s.OffsetXOnScreen() * s.previewZoom * 2) - m_engine->GapSpanAcross(true) -
                   2 * s.PreviewEdgePx(true) - m_engine->SheetContentWidthPx(sheet, true)) /
                  2;
    const int y = (height() - static_cast<int>(s.OffsetYOnScreen() * s.previewZoom * 2) - m_engine->GapSpanDown(true) -
                   2 * s.PreviewEdgePx(false) - m_engine->SheetContentHeightPx(sheet, true)) /
                  2;
    return QPoint(x, y);
}

// The cells of a sheet share the size of its largest slot, and a page is centred in its cell. With
// origin 60, cells 145 wide, gap 10, edge 5 and no offset, a page 120 wide in column 1 starts at
// 60 + 155 + 5 + 12 = 232. A page larger than its cell starts at the cell's corner, and a negative
// column or row counts as 0.
QRect CQD_PrintPreview::GetPageRect(int slotIndex) {
    PrintPageSlot* slot = m_engine ? m_engine->Slot(slotIndex) : nullptr;
    if (!slot || slot->IsBlank() || !m_settings) return QRect();
    const PrintJobSettings& s = *m_settings;
    const int cw = m_engine->MaxSlotWidthPx(slot->sheetIndex, true);
    const int ch = m_engine->MaxSlotHeightPx(slot->sheetIndex, true);
    const int sw = static_cast<int>(slot->WidthOnScreenPx() * slot->previewScale);
    const int sh = static_cast<int>(slot->HeightOnScreenPx() * slot->previewScale);
    const QPoint origin = GetSheetOrigin(slot->sheetIndex);
    const int left = origin.x() + (cw + s.PreviewGapPx(true)) * std::max(0, slot->column) + s.PreviewEdgePx(true) +
                     static_cast<int>(std::lround(s.OffsetXOnScreen() * s.previewZoom)) + std::max(0, (cw - sw) / 2);
    const int top = origin.y() + (ch + s.PreviewGapPx(false)) * std::max(0, slot->row) + s.PreviewEdgePx(false) +
                    std::max(0, (ch - sh) / 2) + static_cast<int>(std::lround(s.OffsetYOnScreen() * s.previewZoom));
    return QRect(left, top, sw, sh);
}

void CQD_PrintPreview::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_previewEngine) m_previewEngine->PaintTiles(painter);
    // The frame comes last so that tiles cannot cover it; one pixel less each way keeps its right
    // and bottom lines inside the widget.
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
