#include "print/CQD_OFD_PrintEngine_win.h"

#include <algorithm>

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
    return XK::FX_RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

}  // namespace

CQD_OFD_PrintEngine_win::CQD_OFD_PrintEngine_win(IQD_App* app) : CQD_PrintEngine(app) {}

CQD_OFD_PrintEngine_win::~CQD_OFD_PrintEngine_win() {
    m_writer.reset();
    if (!m_folder.isEmpty()) QDir(m_folder).removeRecursively();
}

QString CQD_OFD_PrintEngine_win::JobName() const {
    const QString path = GetDocControl() ? GetDocControl()->GetFilePath() : QString();
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? DefaultJobName() : name.left(kMaxJobNameLength);
}

bool CQD_OFD_PrintEngine_win::Fail(const QString& why) {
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
            folder.setAutoRemove(false);
            m_folder = folder.path();
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            m_file = m_folder + QStringLiteral("/job.pdf");
        } else {
            m_file = m_outputFile;
        }
        m_writer = XK::PrintSheetWriter::Create(QFile::encodeName(m_file).toStdString());
        if (!m_writer) return Fail(QStringLiteral("the job's file cannot be made"));
    }
    if (!m_writer->BeginSheet(settings->paperWidth, settings->paperHeight, settings->printableOffsetX,
                              settings->printableOffsetY))
        return Fail(QString::fromStdString(m_writer->GetError()));
    return true;
}

bool CQD_OFD_PrintEngine_win::EndSheet() {
    if (!m_writer || !m_writer->EndSheet())
        return Fail(m_writer ? QString::fromStdString(m_writer->GetError()) : QString());
    ++m_sheetsDrawn;
    return true;
}

bool CQD_OFD_PrintEngine_win::DrawSlot(PrintPageSlot* slot, const QRect& rect) {
    if (!slot || slot->IsBlank() || rect.right() < rect.left() || rect.bottom() < rect.top()) return true;
    return slot->isOfd ? DrawOfdPage(slot, rect) : DrawPdfPage(slot, rect);
}

bool CQD_OFD_PrintEngine_win::DrawPdfPage(PrintPageSlot* slot, const QRect& rect) {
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
        const XK::CFX_Matrix matrix = XK::CFX_Matrix::Concat(geometry.userToPage, shownToDevice);
        device->SaveState();
        device->SetClip_Rect(DeviceRect(rect));
        drawn = page->RunForPrint(matrix, *device);
        device->RestoreState();
    }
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
    const int turns = ((slot->rotation / 90) % 4 + GetDocControl()->GetPageQuarterTurns(slot->pageIndex)) % 4;
    XK::CFX_Matrix matrix;
    XK::CPage::GetDisplayMatrix(matrix, box, rect.left(), rect.top(), rect.width(), rect.height(), turns);

    device->SaveState();
    device->SetClip_Rect(DeviceRect(rect));
    XK::CRenderBudgetScope budget;
    std::unique_ptr<XK::CRipContext> context;
    XK::CreateRipContext(std::move(device), context);
    if (!context) return Fail(QStringLiteral("page %1 cannot be drawn").arg(slot->pageIndex + 1));
    context->AddItem(page, nullptr);
    context->SetMatrix(matrix);
    context->SetOptions(std::make_unique<XK::RipOptions>(options));
    GetCoverupSnapshot().AddTo(slot->pageIndex, context.get());
    std::unique_ptr<XK::IRipEngine> engine = XK::CreateRipEngine();
    const bool drawn = engine->Render(std::move(context));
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
    path.AppendPoint(l, t, XK::CFX_PathData::kLineTo);
    XK::CFX_GraphStateData state;
    state.lineWidth = 1.0f;
    device->DrawPath(path, nullptr, &state, 0, 0xFF000000, XK::kFillWinding);
}

bool CQD_OFD_PrintEngine_win::PrintPages() {
    const int count = SlotCount();
    bool result = true;
    for (int i = 0; i < count && result && !IsCancelRequested(); ++i) {
        result = BeginSheet();
        if (result) {
            PrintPageSlot* slot = Slot(i);
            result = DrawSlot(slot, SlotRect(slot));
            result = EndSheet() && result;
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
            for (int i = 0; i < SlotCount(); ++i) {
                PrintPageSlot* slot = Slot(i);
                if (slot->sheetIndex != sheet) continue;
                const QRect rect = SlotRect(slot);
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
                if (slot->IsBlank() || tile < slot->firstTile ||
                    tile >= slot->firstTile + slot->tilesAcross * slot->tilesDown)
                    continue;
                result = DrawSlot(slot, TileRect(i, tile));
                break;
            }
            result = EndSheet() && result;
        }
        ReportProgress(tile, total);
    }
    return result;
}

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
    if (!settings->paperSizeByPage) job.media = CQD_PrinterControl_win::MediaForPaperCode(settings->paperSize);
    if (!printers) return Fail(QStringLiteral("no printer"));
    QString why;
    if (!printers->SubmitPdf(name, path, job, &m_jobId, &why)) return Fail(why);
    return true;
}

bool CQD_OFD_PrintEngine_win::Print() {
    m_jobId = 0;
    m_sheetsDrawn = 0;
    m_jobError.clear();
    bool result = GetSettings() && GetDocControl();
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
        const bool written = m_writer->Finish();
        if (!written) result = Fail(QString::fromStdString(m_writer->GetError()));
        m_writer.reset();
        if (written && m_outputFile.isEmpty()) result = Submit(m_file) && result;
        if (!m_folder.isEmpty()) QDir(m_folder).removeRecursively();
        m_folder.clear();
    }
    ReportEnd();
    ReportPrintEvent(result);
    return result;
}

void CQD_OFD_PrintEngine_win::PrepareBooklet(const QString& printerName) {
    PrintJobSettings* settings = GetSettings();
    if (!settings || settings->printType != Booklet) return;
    settings->severalPagesPerSheet = 1;
    CQD_PrinterControl* printers = GetPrinterControl();
    if (printers) printers->SetOrientation(printerName, 2);
    int duplex = settings->bookletSubset == 0 ? 3 : 1;
    if (printers) printers->Duplex(printerName, duplex, true);
    settings->duplexMode = duplex;
    settings->vertPageCount = 1;
    settings->horizPageCount = 2;
    if (printers) printers->QueryDeviceMetrics(*settings);
    ArrangeBooklet();
}
