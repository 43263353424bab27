#include "docview/CQD_OFD_FileTypeControl.h"

#include <QFileInfo>
#include <QIODevice>
#include <QObject>

#include "app/CQD_OFD_ExportMgr.h"
#include "app/IQD_App.h"
#include "app/OfdPageTextSource.h"
#include "docview/CQD_OFD_Document.h"

namespace {

// The resolution of pages saved as pictures, the command line's default.
constexpr int kSaveAsPictureDpi = 300;

bool IsExportSuffix(const QString& suffix) {
    static const QStringList suffixes = {QStringLiteral("txt"), QStringLiteral("jpg"), QStringLiteral("png"),
                                         QStringLiteral("bmp")};
    return suffixes.contains(suffix.toLower());
}

}  // namespace

CQD_OFD_FileTypeControl::CQD_OFD_FileTypeControl(IQD_App* app, WindowFactory windows)
    : m_app(app),
      m_windows(std::move(windows)),
      m_item(QObject::tr("*.ofd"), QObject::tr("OFD Files(*.ofd)"), QObject::tr("OFD文档(*.ofd)")) {}

CQD_OFD_FileTypeControl::~CQD_OFD_FileTypeControl() = default;

FileFilterItem* CQD_OFD_FileTypeControl::GetFilterInfo(int /*index*/) { return &m_item; }

bool CQD_OFD_FileTypeControl::GetFilterForFile(const QString& path, bool& isPackage) {
    isPackage = false;
    if (QFileInfo(path).suffix().compare(QLatin1String("ofd"), Qt::CaseInsensitive) != 0) return false;
    const int count = CQD_OFD_Document::CountPackageDocuments(m_app, path);
    if (count > 1) isPackage = true;
    return count <= 1 && count != -1;
}

bool CQD_OFD_FileTypeControl::ShowInWindow(std::unique_ptr<CQD_OFD_Document> document, const QString& title) {
    if (!m_windows) return false;
    CQD_OFD_Document* shown = document.get();
    if (!m_windows(shown, title)) return false;
    document.release();  // the window owns it now
    return true;
}

bool CQD_OFD_FileTypeControl::OpenDocument(const QString& path, QIODevice* device) {
    auto document = std::make_unique<CQD_OFD_Document>(m_app);
    if (device) {
        const qint64 size = device->size();
        const QByteArray bytes = device->read(size);
        if (size <= 0 || bytes.size() != size) return false;
        if (!document->OpenFromMemory(bytes.constData(), bytes.size())) return false;
        document->SetFilePath(path);
    } else if (!document->Open(path)) {
        return false;
    }
    return ShowInWindow(std::move(document), QFileInfo(path).fileName());
}

bool CQD_OFD_FileTypeControl::OpenPackageDocument(const QString& path, int index) {
    auto document = std::make_unique<CQD_OFD_Document>(m_app);
    if (!document->Open(path, index)) return false;
    document->SetFilePath(QStringLiteral("%1#%2").arg(path).arg(index + 1));
    return ShowInWindow(std::move(document), QFileInfo(path).fileName());
}

bool CQD_OFD_FileTypeControl::OpenPackageVersion(const QString& path, int version) {
    if (version < 0) return false;
    auto document = std::make_unique<CQD_OFD_Document>(m_app);
    if (!document->Open(path, 0, version)) return false;
    // An earlier version is shown to be read, not changed.
    document->RestrictPermissions(kPermissionEdit | kPermissionAnnot);
    document->SetFilePath(QStringLiteral("%1@v%2").arg(path).arg(version + 1));
    return ShowInWindow(std::move(document), QFileInfo(path).fileName());
}

bool CQD_OFD_FileTypeControl::OpenFromMemory(const char* data, qint64 size, const QString& title) {
    auto document = std::make_unique<CQD_OFD_Document>(m_app);
    if (!document->OpenFromMemory(data, size)) return false;
    const QString name = title.isEmpty() ? QStringLiteral("无标题.ofd") : title;
    document->SetFilePath(name);
    return ShowInWindow(std::move(document), name);
}

bool CQD_OFD_FileTypeControl::CanSaveAs(const QString& suffix, IQD_Base_Document* document) {
    if (!document || document->GetDocType() != 2) return false;
    if (suffix.compare(QLatin1String("ofd"), Qt::CaseInsensitive) == 0) return true;
    return IsExportSuffix(suffix) && document->HasPermission(kPermissionExport);
}

bool CQD_OFD_FileTypeControl::SaveAs(const QString& path) {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    const QFileInfo target(path);
    const QString suffix = target.suffix().toLower();
    if (!document || !CanSaveAs(suffix, document)) return false;
    if (suffix == QLatin1String("ofd")) return document->SaveAs(path);
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
    XK::CDocument* model = ofd ? ofd->GetSdkDocument() : nullptr;
    if (!model) return false;
    OfdPageTextSource text;
    CQD_OFD_ExportMgr exporter(nullptr, &text);
    if (suffix == QLatin1String("txt")) return exporter.ExportDocumentText(model, path);
    return exporter.ExportDocumentPageImages(model, target.absolutePath(), target.completeBaseName() + QStringLiteral("_page"),
                                             suffix, kSaveAsPictureDpi);
}
