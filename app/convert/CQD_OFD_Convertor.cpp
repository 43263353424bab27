/*
 * Turns one source file into one OFD package, choosing the route by suffix, and makes blank
 * documents in memory. Convert checks source, kind and target before a route starts, lends the
 * route a progress window, and keeps the reason of a failure in m_lastError. The PDF and CEB route
 * runs the library's conversion with a callback that carries progress out and a cancel in. The
 * blank document is written to a memory stream and opened from its bytes, so it has no file.
 */
#include "app/convert/CQD_OFD_Convertor.h"

#include <algorithm>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QFileInfo>

#include "app/IQD_App.h"
#include "app/IQD_UIMgr.h"
#include "app/SafeFileWriter.h"
#include "app/WidgetStyles.h"
#include "app/convert/ImageToOfd.h"
#include "app/convert/TextToOfd.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/DocHelpers.h"
#include "app/helpers/FontHelpers.h"
#include "app/ui/IQD_UIProgress.h"
#include "ofd/convert/ConvertEntry.h"
#include "ofd/convert/ConvertOptions.h"
#include "ofd/convert/OfdPackageOutput.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CWriteCreator.h"
#include "ofd/page/CPage.h"

namespace {

enum class Route { kNone, kImage, kText, kPdf, kCeb };

// Expects the suffix in lower case, as Convert passes it, because these comparisons are
// case-sensitive.
Route RouteOf(const QString& suffix) {
    static const QStringList images = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                       QStringLiteral("gif"), QStringLiteral("bmp"),  QStringLiteral("tif"),
                                       QStringLiteral("tiff")};
    if (images.contains(suffix)) return Route::kImage;
    if (suffix == QLatin1String("txt")) return Route::kText;
    if (suffix == QLatin1String("pdf")) return Route::kPdf;
    if (suffix == QLatin1String("ceb")) return Route::kCeb;
    return Route::kNone;
}

bool SameFile(const QString& a, const QString& b) {
    // Canonical paths resolve links and relative parts, so two spellings of one file compare
    // equal. The path of a missing file is empty; without the emptiness test two missing files
    // would count as the same one.
    const QString first = QFileInfo(a).canonicalFilePath();
    return !first.isEmpty() && first == QFileInfo(b).canonicalFilePath();
}

// What the PDF and CEB conversions report to.
struct PdfProgress {
    IQD_UIProgress* progress = nullptr;
    bool show = false;
    XK::ConvertOptions* options = nullptr;
};

// Before each page: a cancel on the window stops the conversion before its
// next page; otherwise, when shown, the share of pages reached.
void ConversionProgressCallback(void* userData, int32_t total, int32_t current) {
    auto* state = static_cast<PdfProgress*>(userData);
    if (!state || !state->progress) return;
    if (state->progress->IsCanceled()) {
        // Besides asking the library to stop, the flag later makes ConvertPdfOrCeb reject the
        // output and report a cancel.
        state->options->Cancel = 1;
        return;
    }
    if (!state->show || total <= 0) return;
    int percent = static_cast<int>(static_cast<double>(current) / total * 100.0);
    // Page 1 of 300 is 0.33 percent, cut to 0 and raised to 1, so the window shows movement from
    // the first report on.
    percent = std::clamp(percent, 1, 100);
    state->progress->SetValue(percent);
}

}  // namespace

CQD_OFD_Convertor::CQD_OFD_Convertor(IQD_App* app) : m_app(app), m_dpi(GetLogicalDpiX()) {}

QString CQD_OFD_Convertor::TextFont() const { return m_family.isEmpty() ? GetDefaultFontFamily() : m_family; }

bool CQD_OFD_Convertor::Convert(const QString& source, const QString& target, IQD_UIProgress* progress,
                                bool showProgress) {
    // Cleared on entry, so that a reason from an earlier call is not read after this one.
    m_lastError.clear();
    const QFileInfo info(source);
    if (source.isEmpty() || !info.isFile()) {
        m_lastError = QStringLiteral("%1: no such file").arg(source);
        return false;
    }
    const QString suffix = info.suffix().toLower();
    const Route route = RouteOf(suffix);
    if (route == Route::kNone) {
        m_lastError = QStringLiteral("%1: files of this kind are not converted").arg(source);
        return false;
    }
    // Tested before any route runs, since each route replaces its target and would otherwise write
    // over its own source.
    if (target.isEmpty() || SameFile(source, target)) {
        m_lastError = QStringLiteral("%1: is no target for this source").arg(target);
        return false;
    }
    if (route == Route::kImage) {
        // The image route takes neither a window nor a cancel. It returns from here, so its
        // failure is left in m_lastError and does not reach the log line at the end.
        const ImageConversionResult result = ConvertImageFile(source, target, suffix);
        m_lastError = result.error;
        return result.ok;
    }

    // The text, PDF and CEB routes show a window of their own when the
    // caller wants progress and gave none.
    IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr;
    IQD_UIProgress* own = nullptr;
    if (!progress && showProgress && ui) {
        own = ui->CreateProgress(QCoreApplication::translate("CQD_OFD_Convertor", "转换中"), m_app->GetMainWindow(), true);
        // The text route is left out because it sets its window to 0 itself.
        if (own && route != Route::kText) {
            own->SetRange(0, 100);
            own->SetValue(0);
        }
    }
    // May still be null, when the caller gave no window and none was made; both routes below
    // accept that.
    IQD_UIProgress* window = own ? own : progress;
    bool ok = false;
    if (route == Route::kText) {
        const TextConversionResult result = ConvertTextFile(source, target, window, showProgress, TextFont(), m_dpi);
        ok = result.ok;
        m_lastError = result.canceled ? QStringLiteral("canceled") : result.error;
    } else {
        ok = ConvertPdfOrCeb(source, target, route == Route::kCeb ? XK::kConvertCebToOfd : XK::kConvertPdfToOfd,
                             window, showProgress);
    }
    // Only a window made here is closed; the caller's stays open for the caller.
    if (own) ui->CloseProgress(own);
    if (!ok) WriteLog(QStringLiteral("CQD_OFD_Convertor::Convert %1: %2").arg(source, m_lastError), QStringLiteral("OFD_General"));
    return ok;
}

bool CQD_OFD_Convertor::ConvertPdfOrCeb(const QString& source, const QString& target, int type,
                                        IQD_UIProgress* progress, bool showProgress) {
    XK::ConvertOptions options;
    options.Type = type;
    // The state points to the options and the options point back to the state. Both are locals,
    // which is enough because the conversion runs and ends within this call.
    PdfProgress state{progress, showProgress, &options};
    options.Progress = &ConversionProgressCallback;
    options.UserData = &state;
    options.Cancel = 0;
    XK::CStreamRef input = XK::CStreamRef::Adopt(XK::OpenFileStream(source.toStdWString(), XK::kFileReadOnly));
    if (!input) {
        m_lastError = QStringLiteral("%1: cannot be read").arg(source);
        return false;
    }
    QString error;
    bool converted = false;
    const bool ok = WriteStreamSafely(target, TargetRule::kReplace, [&](XK::IFileStream* output) {
        converted = XK::ConvertStreams(input.Get(), output, &options, false);
        // The flag is looked at again after the conversion returns, so output finished despite a
        // late cancel is still refused and an existing target stays.
        return converted && !options.Cancel;
    }, &error);
    // A cancel is named first, since it also makes the write fail. With converted true the
    // conversion went through and the writer's error is the cause; with it false the conversion
    // itself failed.
    if (!ok) m_lastError = options.Cancel ? QStringLiteral("canceled") : converted ? error : QStringLiteral("%1: the conversion failed").arg(source);
    return ok;
}

QByteArray CQD_OFD_Convertor::BlankDocumentBytes() {
    std::unique_ptr<XK::CWriteCreator> creator(XK::CreateWriteCreator());
    XK::CDocument* document = creator ? creator->NewDocument(-1) : nullptr;
    if (!document) return {};
    const XK::CFX_RectF a4{0, 0, kTextPageWidth, kTextPageHeight};
    document->SetPageArea(0, XK::OfdBox{0, 0, kTextPageWidth, kTextPageHeight});
    TouchDocInfoDates(document);
    XK::CPage* page = document->InsertPage(-1);
    if (!page) return {};
    page->SetBox(0, a4);
    page->SetBox(4, a4);
    XK::CStreamRef stream = XK::CreateNamedMemoryStreamShared(L"blank.ofd");
    if (!stream || !XK::WriteOfdPackage(*creator, stream.Get())) return {};
    std::string bytes;
    if (!XK::ReadWholeStream(stream.Get(), bytes)) return {};
    // Copies the bytes out of the local string, which ends with this function.
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool CQD_OFD_Convertor::CreateBlankDocument(IQD_App* app) {
    // The application passed in wins; the one given at construction stands in for a null.
    IQD_App* target = app ? app : m_app;
    if (!target) return false;
    const QByteArray bytes = BlankDocumentBytes();
    if (bytes.isEmpty()) return false;
    return target->OpenDocumentFromBuffer(bytes.constData(), bytes.size(), QString());
}
