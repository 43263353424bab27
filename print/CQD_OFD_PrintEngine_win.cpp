/*
 * Draws the laid-out slots of a print job onto the sheets of one PDF file and submits that file to
 * the printer. Print picks one of three loops by print type; each loop brackets a sheet with
 * BeginSheet and EndSheet and draws its slots in between through DrawSlot, which branches on OFD
 * or PDF pages. The loops share m_writer, which the first BeginSheet creates and Print finishes
 * before it submits anything. Failures travel back as false, with the reason kept in m_jobError by
 * Fail.
 */
#include "print/CQD_OFD_PrintEngine_win.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/helpers/AppLog.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/CFX_GraphStateData.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PrintSheetWriter.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/render/CRipContext.h"
#include "ofd/render/IRipEngine.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RipOptions.h"
#include "print/CQD_PrinterControl.h"
#include "print/CQD_PrinterControl_win.h"
#include "print/PrintJobSettings.h"

namespace {

constexpr int kMaxJobNameLength = 259;

QString DefaultJobName() { return QCoreApplication::translate("CQD_OFD_PrintEngine_win", "打印文档"); }

// A slot rectangle (inclusive corners) as the device's half-open one.
XK::FX_RECT DeviceRect(const QRect& rect) {
    // A QRect starting at 0 with width 100 has right() 99; adding 1 gives 100, so the last column
    // and row stay inside the clip.
    return XK::FX_RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

}  // namespace

CQD_OFD_PrintEngine_win::CQD_OFD_PrintEngine_win(IQD_App* app) : CQD_PrintEngine(app) {}

CQD_OFD_PrintEngine_win::~CQD_OFD_PrintEngine_win() {
    // The writer goes before the folder its file lies in. A folder can still be here when the
    // writer could not be created, since Print removes it only together with a writer.
    m_writer.reset();
    if (!m_folder.isEmpty()) QDir(m_folder).removeRecursively();
}

QString CQD_OFD_PrintEngine_win::JobName() const {
    const QString path = GetDocControl() ? GetDocControl()->GetFilePath() : QString();
    const QString name = QFileInfo(path).fileName();
    // The cut counts UTF-16 units, as QString does. No document control, or a path without a file
    // name, leads to the default name.
    return name.isEmpty() ? DefaultJobName() : name.left(kMaxJobNameLength);
}

bool CQD_OFD_PrintEngine_win::Fail(const QString& why) {
    // The first reason stays, so a later failure that merely follows from it does not hide the
    // cause. An empty reason leaves room for a later one. The fixed false lets callers fail and
    // return in one statement.
    if (m_jobError.isEmpty()) m_jobError = why;
    return false;
}

bool CQD_OFD_PrintEngine_win::BeginSheet() {
    PrintJobSettings* settings = GetSettings();
    if (!m_writer) {
        // The job's file opens with its first sheet.
        if (m_outputFile.isEmpty()) {
            QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kr-print-XXXXXX"));
            if (!folder.isValid()) return Fail(QStringLiteral("no temporary folder for the job"));
            // The QTemporaryDir object ends with this block and would delete the folder before a
            // sheet is written. From here m_folder stands for it, and Print or the destructor
            // removes it.
            folder.setAutoRemove(false);
            m_folder = folder.path();
            // Only the owner may enter the folder, as the file in it holds the document's pages.
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            m_file = m_folder + QStringLiteral("/job.pdf");
        } else {
            m_file = m_outputFile;
        }
        m_writer = XK::PrintSheetWriter::Create(QFile::encodeName(m_file).toStdString());
        if (!m_writer) return Fail(QStringLiteral("the job's file cannot be made"));
    }
    // Paper size and offsets are read from the settings anew for each sheet; PrintPages relies on
    // this when it changes them for a single page.
    if (!m_writer->BeginSheet(settings->paperWidth, settings->paperHeight, settings->printableOffsetX,
                              settings->printableOffsetY))
        return Fail(QString::fromStdString(m_writer->GetError()));
    return true;
}

bool CQD_OFD_PrintEngine_win::EndSheet() {
    if (!m_writer || !m_writer->EndSheet())
        return Fail(m_writer ? QString::fromStdString(m_writer->GetError()) : QString());
    // Counts sheets the writer closed, including one on which a page failed, because the loops end
    // a sheet whatever DrawSlot answered.
    ++m_sheetsDrawn;
    return true;
}

bool CQD_OFD_PrintEngine_win::DrawSlot(PrintPageSlot* slot, const QRect& rect) {
    // Corners are inclusive, so a rectangle one pixel wide has right equal to left and is still
    // drawn; only a smaller right or bottom means empty.
    if (!slot || slot->IsBlank() || rect.right() < rect.left() || rect.bottom() < rect.top()) return true;
    return slot->isOfd ? DrawOfdPage(slot, rect) : DrawPdfPage(slot, rect);
}

bool CQD_OFD_PrintEngine_win::DrawPdfPage(PrintPageSlot* slot, const QRect& rect) {
    // The handle is held until the function returns, so the page stays alive while it is drawn
    // even if the document control's cache lets it go.
    PrintPageHandle handle = slot->GetPage();
    XK::PdfPage* page = handle ? handle->GetPdfPage() : nullptr;
    std::unique_ptr<XK::RenderDevice> device = m_writer ? m_writer->CreateSheetDevice() : nullptr;
    bool drawn = page && device;
    if (drawn) {
        // The page as the reader shows it onto the slot, turned by the
        // slot's rotation (the page's own is in its size already).
        const XK::PdfPageGeometry& geometry = page->GetGeometry();
        XK::CFX_Matrix shownToDevice;
        XK::CPage::GetDisplayMatrix(shownToDevice, XK::CFX_RectF{0, 0, geometry.width, geometry.height}, rect.left(),
                                    rect.top(), rect.width(), rect.height(), (slot->rotation / 90) % 4);
        // Two steps in one matrix: user space to the page as shown, then the shown page to the
        // slot's rectangle. A slot rotation of 270 gives 3 quarter turns in the second step.
        const XK::CFX_Matrix matrix = XK::CFX_Matrix::Concat(geometry.userToPage, shownToDevice);
        // Save and restore bracket the clip, so it ends with this page and does not cut whatever
        // is drawn on the sheet afterwards.
        device->SaveState();
        device->SetClip_Rect(DeviceRect(rect));
        drawn = page->RunForPrint(matrix, *device, GetSettings()->gray);
        device->RestoreState();
    }
    // A null page, a null device and a run that reported failure all end here; the log and the
    // message count pages from 1.
    if (!drawn) {
        WriteLog(QStringLiteral("CQD_OFD_PrintEngine_win::DrawPdfPage page %1 not drawn").arg(slot->pageIndex + 1),
                 QStringLiteral("OFD_Print"));
        return Fail(QStringLiteral("page %1 was not drawn whole").arg(slot->pageIndex + 1));
    }
    return true;
}

bool CQD_OFD_PrintEngine_win::DrawOfdPage(PrintPageSlot* slot, const QRect& rect) {
    PrintJobSettings* settings = GetSettings();
    PrintPageHandle handle = slot->GetPage();
    XK::CPage* page = handle ? handle->GetOfdPage() : nullptr;
    std::unique_ptr<XK::RenderDevice> device = m_writer ? m_writer->CreateSheetDevice() : nullptr;
    if (!page || !device) {
        WriteLog(QStringLiteral("CQD_OFD_PrintEngine_win::DrawOfdPage page %1 cannot be read").arg(slot->pageIndex + 1),
                 QStringLiteral("OFD_Print"));
        return Fail(QStringLiteral("page %1 cannot be read").arg(slot->pageIndex + 1));
    }
    XK::RipOptions options;
    options.ColorMode = settings->gray ? 5 : 0;
    options.SetShowAnnotations((settings->printContent & kPrintContentAnnotations) != 0);
    options.SetShowSeals((settings->printContent & kPrintContentSeals) != 0, false);
    options.Flags |= XK::RIP_SUBSTITUTION;
    // These flags switch templates off, so the mask is cleared to print templates and set to leave
    // them out.
    const uint32_t templates =
        XK::RIP_NO_FOREGROUND_TEMPLATES | XK::RIP_NO_BODY_TEMPLATES | XK::RIP_NO_BACKGROUND_TEMPLATES;
    if (settings->printContent & kPrintContentTemplates)
        options.Flags &= ~templates;
    else
        options.Flags |= templates;

    // The visible box onto the slot's rectangle, turned by the slot's
    // rotation and the page's own.
    XK::CFX_RectF box;
    page->GetVisibleBox(box);
    // Unlike DrawPdfPage, the page's own turns are added here, because the visible box is
    // unrotated. A slot rotation of 270 gives 3 turns; with 2 from the page that is 5, so 1 after
    // the remainder.
    const int turns = ((slot->rotation / 90) % 4 + GetDocControl()->GetPageQuarterTurns(slot->pageIndex)) % 4;
    XK::CFX_Matrix matrix;
    XK::CPage::GetDisplayMatrix(matrix, box, rect.left(), rect.top(), rect.width(), rect.height(), turns);

    device->SaveState();
    device->SetClip_Rect(DeviceRect(rect));
    // The scope is opened before the context is made and stays open through Render, so that
    // Outcome() can tell what went wrong in between.
    XK::CRenderBudgetScope budget;
    std::unique_ptr<XK::CRipContext> context;
    // The device moves into the context here, so the local pointer is empty from now on. It comes
    // back through DetachDevice after rendering.
    XK::CreateRipContext(std::move(device), context);
    if (!context) return Fail(QStringLiteral("page %1 cannot be drawn").arg(slot->pageIndex + 1));
    context->AddItem(page, nullptr);
    context->SetMatrix(matrix);
    context->SetOptions(std::make_unique<XK::RipOptions>(options));
    GetCoverupSnapshot().AddTo(slot->pageIndex, context.get());
    std::unique_ptr<XK::IRipEngine> engine = XK::CreateRipEngine();
    bool drawn = engine->Render(std::move(context));
    // A drawing call the sheet refused leaves a hole in the page.
    const std::unique_ptr<XK::RenderDevice> used = engine->DetachDevice();
    if (used && used->HasFailed()) drawn = false;
    // Rendering can answer true and still leave a problem text; either sign fails the page, since
    // a job counts as printed only with whole pages.
    const XK::RenderOutcome outcome = budget.Outcome();
    if (!drawn || !outcome.problem.empty()) {
        WriteLog(QStringLiteral("CQD_OFD_PrintEngine_win::DrawOfdPage page %1 not drawn whole: %2")
                     .arg(slot->pageIndex + 1)
                     .arg(QString::fromStdString(outcome.problem)),
                 QStringLiteral("OFD_Print"));
        return Fail(QStringLiteral("page %1 was not drawn whole").arg(slot->pageIndex + 1));
    }
    return true;
}

void CQD_OFD_PrintEngine_win::DrawSlotBorder(const QRect& rect) {
    // Nothing is reported back: a border that cannot be drawn leaves the job's result as it was.
    if (!GetSettings()->printBorder || !m_writer) return;
    std::unique_ptr<XK::RenderDevice> device = m_writer->CreateSheetDevice();
    if (!device) return;
    XK::CFX_PathData path;
    const float l = static_cast<float>(rect.left()), t = static_cast<float>(rect.top());
    const float r = static_cast<float>(rect.right()), b = static_cast<float>(rect.bottom());
    path.AppendPoint(l, t, XK::CFX_PathData::kMoveTo);
    path.AppendPoint(r, t, XK::CFX_PathData::kLineTo);
    path.AppendPoint(r, b, XK::CFX_PathData::kLineTo);
    path.AppendPoint(l, b, XK::CFX_PathData::kLineTo);
    // Returning to the first corner closes the frame; without this point the left side would stay
    // open.
    path.AppendPoint(l, t, XK::CFX_PathData::kLineTo);
    XK::CFX_GraphStateData state;
    state.lineWidth = 1.0f;
    device->DrawPath(path, nullptr, &state, 0, 0xFF000000, XK::kFillWinding);
}

bool CQD_OFD_PrintEngine_win::PrintPages() {
    const int count = SlotCount();
    bool result = true;
    PrintJobSettings* settings = GetSettings();
    // A copy by value, because the loop overwrites the live settings for pages with a paper of
    // their own and needs the job's values to put back.
    const PrintJobSettings jobPaper = *settings;
    for (int i = 0; i < count && result && !IsCancelRequested(); ++i) {
        PrintPageSlot* slot = Slot(i);
        // A page with a paper of its own: its sheet in that size, the page
        // scaled and centred on it.
        const bool ownPaper = slot && slot->sheetPaperWidth > 0 && slot->sheetPaperHeight > 0;
        if (ownPaper) {
            settings->paperWidth = slot->sheetPaperWidth;
            settings->paperHeight = slot->sheetPaperHeight;
            settings->printableOffsetX = slot->sheetOffsetX;
            settings->printableOffsetY = slot->sheetOffsetY;
            // In these two modes the scale depends on the paper, so it is worked out again, after
            // the settings above have taken the page's own size. Other modes keep the scale they
            // had.
            if (settings->layoutMode == FitPrintMargin || settings->layoutMode == ZoomToPrintArea)
                slot->printScale = FitScaleForSlot(slot);
            // Drops the layout made for the previous paper, so that SlotRect below works with this
            // sheet's size.
            InvalidateLayout();
        }
        result = BeginSheet();
        if (result) {
            result = DrawSlot(slot, SlotRect(slot));
            // EndSheet stands first so that it also runs after a failed draw; with the operands
            // swapped the sheet would stay open.
            result = EndSheet() && result;
        }
        // Done whether or not the sheet succeeded, so the next page and the code after the job
        // find the job's own paper again.
        if (ownPaper) {
            settings->paperWidth = jobPaper.paperWidth;
            settings->paperHeight = jobPaper.paperHeight;
            settings->printableOffsetX = jobPaper.printableOffsetX;
            settings->printableOffsetY = jobPaper.printableOffsetY;
            InvalidateLayout();
        }
        ReportProgress(i, count);
    }
    return result;
}

bool CQD_OFD_PrintEngine_win::PrintSheets() {
    const int count = SheetCount();
    bool result = true;
    for (int sheet = 0; sheet < count && result && !IsCancelRequested(); ++sheet) {
        result = BeginSheet();
        if (result) {
            // Each sheet looks through all slots for those with its index, so the slots need not
            // be ordered by sheet.
            for (int i = 0; i < SlotCount(); ++i) {
                PrintPageSlot* slot = Slot(i);
                if (slot->sheetIndex != sheet) continue;
                const QRect rect = SlotRect(slot);
                // DrawSlot stands first, so the remaining slots of a sheet are still drawn after
                // one has failed; the outer loop then stops at the next sheet.
                result = DrawSlot(slot, rect) && result;
                if (!slot->IsBlank()) DrawSlotBorder(rect);
            }
            result = EndSheet() && result;
        }
        ReportProgress(sheet, count);
    }
    return result;
}

bool CQD_OFD_PrintEngine_win::PrintTiles() {
    const int total = SheetCount();
    bool result = true;
    for (int tile = 0; tile < total && result && !IsCancelRequested(); ++tile) {
        result = BeginSheet();
        if (result) {
            for (int i = 0; i < SlotCount(); ++i) {
                PrintPageSlot* slot = Slot(i);
                // A slot owns the tiles from firstTile up to firstTile plus across times down, the
                // end excluded. With firstTile 4, 3 across and 2 down these are tiles 4 to 9.
                if (slot->IsBlank() || tile < slot->firstTile ||
                    tile >= slot->firstTile + slot->tilesAcross * slot->tilesDown)
                    continue;
                // DrawSlot maps the whole page onto the rectangle it is given, so the page is run
                // again for each of its tiles and only the rectangle differs.
                result = DrawSlot(slot, TileRect(i, tile));
                break;
            }
            result = EndSheet() && result;
        }
        ReportProgress(tile, total);
    }
    return result;
}

// Print calls this only after the writer has finished the file, and not when the output file was
// named by the caller.
bool CQD_OFD_PrintEngine_win::Submit(const QString& path) {
    CQD_PrinterControl* printers = GetPrinterControl();
    PrintJobSettings* settings = GetSettings();
    const QString name = printers ? printers->PrinterName() : QString();
    PrintSubmission job;
    job.title = JobName();
    job.copies = settings->copies;
    job.collate = settings->collate != 0;
    job.duplex = settings->duplexMode;
    job.gray = settings->gray;
    // Paper chosen per page is in each sheet's own size.
    if (!settings->ChoosesPaperByPage()) job.media = CQD_PrinterControl_win::MediaForPaperCode(settings->paperSize);
    // The name above is empty without a printer control; the job is turned away here before that
    // name is used.
    if (!printers) return Fail(QStringLiteral("no printer"));
    QString why;
    if (!printers->SubmitPdf(name, path, job, &m_jobId, &why)) return Fail(why);
    return true;
}

bool CQD_OFD_PrintEngine_win::Print() {
    // An engine may run again, so the number, count and reason of an earlier job are cleared
    // first.
    m_jobId = 0;
    m_sheetsDrawn = 0;
    m_jobError.clear();
    // Without settings or a document control no sheet is drawn and m_jobError stays empty, yet
    // both reports at the end are still sent.
    bool result = GetSettings() && GetDocControl();
    // A job without a page prints nothing, which is no success.
    if (result && SlotCount() == 0) result = Fail(QStringLiteral("no page to print"));
    if (result) {
        const PrintJobSettings* settings = GetSettings();
        if (settings->printType == MultiPages || settings->printType == Booklet)
            result = PrintSheets();
        else if (settings->printType == LargePage)
            result = PrintTiles();
        else
            result = PrintPages();
    }
    // What was drawn is sent, also after a cancel; nothing without a sheet.
    if (m_writer) {
        // Finish completes the file. Its error has to be read before the reset below, which
        // destroys the writer.
        const bool written = m_writer->Finish();
        if (!written) result = Fail(QString::fromStdString(m_writer->GetError()));
        m_writer.reset();
        // Submit stands first, so sheets drawn before a failure are sent too while the result
        // stays false. After a cancel without a failure the result is whatever Submit answers.
        if (written && m_outputFile.isEmpty()) result = Submit(m_file) && result;
        // The file goes as soon as Submit returns, so SubmitPdf must be done with it by then.
        if (!m_folder.isEmpty()) QDir(m_folder).removeRecursively();
        m_folder.clear();
    }
    ReportEnd();
    ReportPrintEvent(result);
    return result;
}

int CQD_OFD_PrintEngine_win::MatchPaperSize(const QString& printerName, PrintPageSlot* slot) {
    CQD_PrinterControl* printers = GetPrinterControl();
    // The page box must have a width and a height; otherwise the slot's paperCode is left
    // untouched.
    if (!slot || !printers || slot->pageBoxMm[2] <= 0 || slot->pageBoxMm[3] <= 0) return -1;
    // Tenths of a millimetre, as the printer's table has them (so a page
    // of 210 x 297 mm read back from points still fits A4 exactly).
    const double w = static_cast<double>(std::lround(slot->pageBoxMm[2] * 10.0));
    const double h = static_cast<double>(std::lround(slot->pageBoxMm[3] * 10.0));
    std::vector<CQD_PrinterControl::Paper> papers;
    if (!printers->PaperSizes(printerName, papers)) return -1;
    const bool landscape = printers->Orientation(printerName) == 2;
    int exact = -1, larger = -1, smaller = -1;
    double largerDistance = 0, smallerDistance = 0;
    for (const CQD_PrinterControl::Paper& paper : papers) {
        // The table lists papers upright, so for a landscape printer width and height change
        // places before they are compared with the page.
        const double pw = landscape ? paper.height : paper.width;
        const double ph = landscape ? paper.width : paper.height;
        // A paper of the other shape does not fit the page.
        if ((pw > ph && h > w) || (ph > pw && w > h)) continue;
        // A side measured as 209.97 mm was rounded to 2100 tenths, so A4's 2100 gives a difference
        // of exactly 0.
        const double dx = pw - w, dy = ph - h;
        if (dx == 0 && dy == 0) {
            exact = paper.code;
            break;
        }
        const double ix = std::trunc(dx), iy = std::trunc(dy);
        const double distance = std::sqrt(ix * ix + iy * iy);
        // Both sides must differ in the same direction. For a page of 2000 x 2800, A4 (2100 x
        // 2970) is off by 100 and 170, a distance of about 197, and A3 (2970 x 4200) by about
        // 1703, so A4 wins.
        if (dx > 0 && dy > 0) {
            // The comparison is strict, so of two papers equally far away the one listed first
            // stays.
            if (larger < 0 || distance < largerDistance) {
                larger = paper.code;
                largerDistance = distance;
            }
        } else if (dx < 0 && dy < 0) {
            // The largest of the papers smaller than the page.
            if (smaller < 0 || distance < smallerDistance) {
                smaller = paper.code;
                smallerDistance = distance;
            }
        }
    }
    // -1 marks a group without a candidate, so only codes above 0 count here.
    const int chosen = exact > 0 ? exact : larger > 0 ? larger : smaller > 0 ? smaller : 9;
    slot->paperCode = chosen;
    return chosen;
}

void CQD_OFD_PrintEngine_win::PrepareBooklet(const QString& printerName) {
    PrintJobSettings* settings = GetSettings();
    if (!settings || settings->printType != Booklet) return;
    settings->severalPagesPerSheet = 1;
    CQD_PrinterControl* printers = GetPrinterControl();
    if (printers) printers->SetOrientation(printerName, 2);
    // Both sides need duplex code 3, the short-edge flip; a subset of front or back sides needs 1,
    // one-sided. The printer and the settings both get the value, so they agree.
    int duplex = settings->bookletSubset == 0 ? 3 : 1;
    if (printers) printers->Duplex(printerName, duplex, true);
    settings->duplexMode = duplex;
    settings->vertPageCount = 1;
    settings->horizPageCount = 2;
    // Asked for only after orientation and duplex are set, so the metrics describe the landscape
    // sheet that ArrangeBooklet then fills.
    if (printers) printers->QueryDeviceMetrics(*settings);
    ArrangeBooklet();
}
