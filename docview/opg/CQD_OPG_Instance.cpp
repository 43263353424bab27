/*
 * Makes OPG files known to the application and opens them in a window. The instance registers a
 * file type control, which matches paths by suffix and, on opening, loads the document before
 * building the window that takes it over.
 */
#include "docview/opg/CQD_OPG_Instance.h"

#include <QFileInfo>
#include <QObject>

#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "docview/opg/CQD_OPG_ChildFrame.h"
#include "docview/opg/CQD_OPG_Document.h"

CQD_OPG_FileTypeControl::CQD_OPG_FileTypeControl(IQD_App* app)
    : m_app(app), m_item(QObject::tr("*.opg"), QObject::tr("OPG Files(*.opg)"), QObject::tr("OPG文档(*.opg)")) {}

FileFilterItem* CQD_OPG_FileTypeControl::GetFilterInfo(int /*index*/) { return &m_item; }

bool CQD_OPG_FileTypeControl::IsOwnSuffix(const QString& suffix) {
    return suffix.compare(QLatin1String("opg"), Qt::CaseInsensitive) == 0;
}

bool CQD_OPG_FileTypeControl::GetFilterForFile(const QString& path, bool& isPackage) {
    isPackage = false;
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty()) return false;
    // The suffix is lowered first, so "a.OPG" becomes "*.opg" and matches the filter pattern.
    return QStringLiteral("*.%1").arg(suffix.toLower()) == m_item.patterns;
}

bool CQD_OPG_FileTypeControl::OpenDocument(const QString& path, QIODevice* device) {
    // Opening works from a path only; a call that passes a device is refused.
    if (device || !m_app || !m_app->GetMainFrame()) return false;
    auto document = std::make_unique<CQD_OPG_Document>(m_app);
    // On failure the document is freed here, before a window exists.
    if (!document->Open(path)) return false;
    // From release() on, the window owns the document.
    auto* frame = new CQD_OPG_ChildFrame(m_app, document.release(), m_app->GetMainWindow());
    // A refused window is deleted with its document.
    if (!CQD_ViewChildFrame::AddToMainWindow(m_app, frame, QFileInfo(path).fileName())) return false;
    // The window starts in list mode, without its status bar.
    if (QWidget* bar = frame->GetStatusBarWidget()) bar->hide();
    return true;
}

CQD_OPG_Instance::CQD_OPG_Instance(IQD_App* app) : m_control(std::make_unique<CQD_OPG_FileTypeControl>(app)) {
    // The application receives a bare pointer while this object keeps ownership, so the control
    // lives only as long as the instance.
    if (app) app->RegisterFileTypeControl(m_control.get());
}

CQD_OPG_Instance::~CQD_OPG_Instance() = default;
