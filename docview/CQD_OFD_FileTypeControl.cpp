#include "docview/CQD_OFD_FileTypeControl.h"

#include <QFileInfo>
#include <QIODevice>
#include <QObject>

#include "app/IQD_App.h"
#include "docview/CQD_OFD_Document.h"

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

bool CQD_OFD_FileTypeControl::OpenFromMemory(const char* data, qint64 size, const QString& title) {
    auto document = std::make_unique<CQD_OFD_Document>(m_app);
    if (!document->OpenFromMemory(data, size)) return false;
    const QString name = title.isEmpty() ? QStringLiteral("无标题.ofd") : title;
    document->SetFilePath(name);
    return ShowInWindow(std::move(document), name);
}

bool CQD_OFD_FileTypeControl::CanSaveAs(const QString& suffix, IQD_Base_Document* document) {
    if (!document || document->GetDocType() != 2) return false;
    return suffix.compare(QLatin1String("ofd"), Qt::CaseInsensitive) == 0;
}

bool CQD_OFD_FileTypeControl::SaveAs(const QString& path) {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!document || !CanSaveAs(QFileInfo(path).suffix(), document)) return false;
    return document->SaveAs(path);
}
