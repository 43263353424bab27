/*
 * Opens .ofd files into windows and writes the active document out as a package, text or pictures.
 * GetFilterForFile opens a package to count its documents and keeps it in m_probe, a single slot
 * that OpenDocument or TakeCountedPackage then uses up, so the file need not be read and unlocked
 * twice. A successful open ends in ShowInWindow, which hands the document to the window factory
 * or, without one, to BuildWindow. BuildWindow connects frame, view, provider and panels, then
 * applies view preferences, open actions and the signature check in that order.
 */
#include "docview/CQD_OFD_FileTypeControl.h"

#include <memory>

#include <QFileInfo>
#include <QIODevice>
#include <QObject>

#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_PanelMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_RegistryManager.h"
#include "app/IQD_SealTransition.h"
#include "app/IQD_UIMgr.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_OFD_ActionMgr.h"
#include "docview/IQD_OFD_ExportMgr.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAction.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CVPreferences.h"
#include "ofd/package/CSigns.h"

namespace {

// The resolution of pages saved as pictures, the command line's default.
constexpr int kSaveAsPictureDpi = 300;

// The suffix comes without its dot and in any case: "PNG" matches, ".png" does not.
bool IsExportSuffix(const QString& suffix) {
    static const QStringList suffixes = {QStringLiteral("txt"), QStringLiteral("jpg"), QStringLiteral("png"),
                                         QStringLiteral("bmp")};
    return suffixes.contains(suffix.toLower());
}

}  // namespace

// An empty window factory is allowed; ShowInWindow then builds the window itself.
CQD_OFD_FileTypeControl::CQD_OFD_FileTypeControl(IQD_App* app, WindowFactory windows)
    : m_app(app),
      m_windows(std::move(windows)),
      m_item(QObject::tr("*.ofd"), QObject::tr("OFD Files(*.ofd)"), QObject::tr("OFD文档(*.ofd)")) {}

CQD_OFD_FileTypeControl::~CQD_OFD_FileTypeControl() = default;

FileFilterItem* CQD_OFD_FileTypeControl::GetFilterInfo(int /*index*/) { return &m_item; }

// Returns true when this controller should open the file as a single document. A count of 1 gives
// true; 3 gives false with isPackage set; -1, a cancelled prompt, gives false with isPackage
// clear. A count of -2 still gives true, so that the open which follows can report the failure.
bool CQD_OFD_FileTypeControl::GetFilterForFile(const QString& path, bool& isPackage) {
    isPackage = false;
    // Dropped before the suffix test, so a probe of an earlier file never outlives a new query.
    m_probe = {};
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("ofd"), Qt::CaseInsensitive) != 0) return false;
    int count = -2;
    std::unique_ptr<CQD_OFD_Document> probe = CQD_OFD_Document::OpenProbe(m_app, path, count);
    if (count > 1) isPackage = true;
    // Kept for the open that follows, by this controller or, for a package
    // of several documents, by the multi-document one.
    m_probe.path = path;
    m_probe.count = count;
    // Size and time are the stamp that TakeProbe compares to notice a file changed in between.
    m_probe.size = info.size();
    m_probe.modified = info.lastModified();
    m_probe.document = std::move(probe);
    return count <= 1 && count != -1;
}

// Hands over the count, and for several documents the opened package, once for the path probed
// last. False means the caller has to count for itself: another path was probed, or the file
// changed since.
bool CQD_OFD_FileTypeControl::TakeCountedPackage(const QString& path, int& count,
                                                 std::unique_ptr<CQD_OFD_Document>& package) {
    if (m_probe.path.isEmpty() || m_probe.path != path) return false;
    // Read before TakeProbe, which empties m_probe.
    count = m_probe.count;
    package = count > 1 ? TakeProbe(path) : nullptr;
    m_probe = {};
    // For a count of 1 or less no package is handed over and the null pointer is no failure.
    return count <= 1 || package != nullptr;
}

std::unique_ptr<CQD_OFD_Document> CQD_OFD_FileTypeControl::TakeProbe(const QString& path) {
    // The slot is emptied before any test, so a probe is used at most once, and one for another
    // path is discarded too.
    Probe probe = std::move(m_probe);
    m_probe = {};
    if (!probe.document || probe.path != path) return nullptr;
    // A file changed since it was counted is read afresh.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != probe.size || info.lastModified() != probe.modified) return nullptr;
    return std::move(probe.document);
}

// Takes ownership in every case. If the factory refuses, the unique_ptr still holds the document
// and destroys it on return.
bool CQD_OFD_FileTypeControl::ShowInWindow(std::unique_ptr<CQD_OFD_Document> document, const QString& title) {
    if (!m_windows) return BuildWindow(document.release(), title);
    CQD_OFD_Document* shown = document.get();
    if (!m_windows(shown, title)) return false;
    document.release();  // the window owns it now
    return true;
}

bool CQD_OFD_FileTypeControl::OpenDocument(const QString& path, QIODevice* device) {
    // A device has its own bytes, so the probe of the path is not used for it. Without a usable
    // probe, control falls through to a fresh Open.
    if (std::unique_ptr<CQD_OFD_Document> probed = device ? nullptr : TakeProbe(path)) {
        // A failure here is final: the path is not opened a second time.
        if (!probed->OpenProbed()) return false;
        return ShowInWindow(std::move(probed), QFileInfo(path).fileName());
    }
    m_probe = {};
    auto document = std::make_unique<CQD_OFD_Document>(m_app);
    if (device) {
        const qint64 size = device->size();
        const QByteArray bytes = device->read(size);
        // An empty device or a short read is refused, so a truncated package never reaches the
        // parser.
        if (size <= 0 || bytes.size() != size) return false;
        if (!document->OpenFromMemory(bytes.constData(), bytes.size())) return false;
        // A document from memory has no path of its own, so it takes the one it was asked for
        // under.
        document->SetFilePath(path);
    } else if (!document->Open(path)) {
        return false;
    }
    return ShowInWindow(std::move(document), QFileInfo(path).fileName());
}

bool CQD_OFD_FileTypeControl::OpenPackageDocument(const QString& path, int index) {
    auto document = std::make_unique<CQD_OFD_Document>(m_app);
    if (!document->Open(path, index)) return false;
    // Gives each document of a package its own path: index 1 of "a.ofd" becomes "a.ofd#2". The
    // window title stays the plain file name.
    document->SetFilePath(QStringLiteral("%1#%2").arg(path).arg(index + 1));
    return ShowInWindow(std::move(document), QFileInfo(path).fileName());
}

bool CQD_OFD_FileTypeControl::OpenPackageVersion(const QString& path, int version) {
    // Open takes -1 as "no particular version", so a negative number would open the document in
    // its ordinary state instead of failing.
    if (version < 0) return false;
    auto document = std::make_unique<CQD_OFD_Document>(m_app);
    if (!document->Open(path, 0, version)) return false;
    // An earlier version is shown to be read, not changed.
    document->RestrictPermissions(kPermissionEdit | kPermissionAnnot);
    // Versions count from 0 but are shown from 1: version 0 of "a.ofd" becomes "a.ofd@v1".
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

// Saving as OFD needs no permission here; text and pictures need the export permission.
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
    // A package is saved by the document itself; the other formats go through an exporter working
    // on the model.
    if (suffix == QLatin1String("ofd")) return document->SaveAs(path);
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
    XK::CDocument* model = ofd ? ofd->GetSdkDocument() : nullptr;
    if (!model) return false;
    const std::unique_ptr<IQD_OFD_ExportMgr> exporter = m_app->CreateExportMgr();
    if (!exporter) return false;
    if (suffix == QLatin1String("txt")) return exporter->ExportDocumentText(model, path);
    // The pictures go into the target's folder under a base name: "out/report.png" passes "out",
    // "report_page" and "png".
    return exporter->ExportDocumentPageImages(model, target.absolutePath(), target.completeBaseName() + QStringLiteral("_page"),
                                             suffix, kSaveAsPictureDpi);
}

namespace {

IQD_PanelMgr* PanelMgrOf(IQD_App* app) {
    IQD_UIMgr* ui = app ? app->GetUIMgr() : nullptr;
    return ui ? ui->GetPanelMgr() : nullptr;
}

// The side-panel page of a "NavPanel" value for one OFD window: 1 to 6
// open a page; other values leave the panel as the main window made it.
void ApplyNavPanel(IQD_App* app, IQD_ChildFrame* frame, int value) {
    static const char* const kPages[] = {"OutlinePanel", "ThumbnailPanel", "SemanticTreePanel",
                                         "LayerPanel", "FileAttachmentPanel", "BookmarkPanel"};
    IQD_PanelMgr* panels = PanelMgrOf(app);
    if (!panels) return;
    // Checked before the table is indexed with value - 1: 1 picks "OutlinePanel", 6
    // "BookmarkPanel".
    if (value < 1 || value > 6) return;
    panels->SetPanelVisible(frame, true);
    // The page is asked for by its translated name, so these strings must stay the same as the
    // names the pages are registered under.
    panels->ShowPage(frame, QObject::tr(kPages[value - 1]));
}

// The layout mode of a "PageLayout" value (also a viewer preference's).
int LayoutModeOf(int value) {
    // Values 1 and 2 trade places and the rest map to themselves. A value out of range gives mode
    // 2, the same as value 1.
    static const int kModes[] = {0, 2, 1, 3, 4, 5};
    return value >= 0 && value <= 5 ? kModes[value] : 2;
}

}  // namespace

// Takes over the raw pointer, so the early exit without a main frame has to delete the document.
bool CQD_OFD_FileTypeControl::BuildWindow(CQD_OFD_Document* document, const QString& title) {
    if (!m_app || !m_app->GetMainFrame()) {
        delete document;
        return false;
    }
    auto* frame = new CQD_OFD_ChildFrame(m_app, document, m_app->GetMainWindow());
    if (!CQD_ViewChildFrame::AddToMainWindow(m_app, frame, title)) return false;
    // The document reaches its page views and repaints through this frame, so it is set before the
    // view is initialized.
    document->SetChildFrame(frame);
    CQD_OFD_DisplayView* view = frame->GetOFDDisplayView();
    view->Initialize();
    frame->UpdateStatusBar(true);
    IQD_ProviderMgr* providers = m_app->GetProviderMgr();
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    if (provider) {
        provider->SetCurrentTool(QStringLiteral("Hand"));
        provider->BroadcastDocumentOpened(document);
    }
    if (IQD_PanelMgr* panels = PanelMgrOf(m_app)) panels->UpdatePanels(frame, document);
    // Runs after UpdatePanels, so the panel page chosen by a preference is applied to panels
    // already updated for this document.
    ApplyViewPreferences(frame, document);
    XK::CDocument* model = document->GetSdkDocument();
    // The document's open actions, in order, through the action manager
    // (which asks before it opens anything).
    if (IQD_OFD_ActionMgr* actions = provider ? provider->GetActionMgr() : nullptr) {
        if (XK::CActions* list = model ? model->GetActions() : nullptr) actions->DoActions(frame, list, XK::kEventDO);
    }
    XK::CSigns* signatures = model ? model->GetSignatures() : nullptr;
    IQD_SealTransition* seal = m_app->GetSealTransition();
    // Verification on open is off unless the user turned it on, and is skipped for a document
    // without signatures.
    if (seal && signatures && signatures->GetSignCount() > 0 &&
        m_app->GetRegistryManager()->Value(QStringLiteral("bOpenVerify"), false, QStringLiteral("prefersetting")).toBool()) {
        seal->VerifyAllSignatures();
    }
    return true;
}

// The document's own viewer preferences, else the reader's.
void CQD_OFD_FileTypeControl::ApplyViewPreferences(CQD_OFD_ChildFrame* frame, CQD_OFD_Document* document) {
    XK::CDocument* model = document->GetSdkDocument();
    XK::CVPreferences preferences;
    // If the part is absent or cannot be read, the reader's settings below apply instead.
    if (model && model->HasPart(XK::kPartVPreferences) && model->GetVPreferences(preferences)) {
        const int pageMode = preferences.GetPageMode();
        if (pageMode == XK::kPageModeFullScreen) {
            m_app->EnterFullScreen();
        } else if (pageMode >= 2 && pageMode <= 7) {
            ApplyNavPanel(m_app, frame, pageMode - 1);
        }
        frame->SetLayoutMode(LayoutModeOf(preferences.GetPageLayout()));
        switch (preferences.GetZoomMode()) {
            case XK::kZoomModeDefault:
                // A zoom of zero or less is ignored and the view keeps its own. For the fit modes
                // below, the first argument selects the fit and the current zoom is just passed
                // along.
                if (preferences.GetZoom() > 0.0f) frame->SetZoom(0, preferences.GetZoom());
                break;
            case XK::kZoomModeFitHeight: frame->SetZoom(1, frame->GetZoom()); break;
            case XK::kZoomModeFitWidth: frame->SetZoom(2, frame->GetZoom()); break;
            case XK::kZoomModeFitRect: frame->SetZoom(5, frame->GetZoom()); break;
            default: break;
        }
        if (preferences.GetHideToolbar()) m_app->MinimizeRibbon();
        if (preferences.GetHideWindowUI() && frame->GetStatusBarWidget()) frame->GetStatusBarWidget()->hide();
        // The two sources are not mixed: once the document's preferences are read, none of the
        // reader's settings apply, even where the document leaves something unset.
        return;
    }
    IQD_RegistryManager* settings = m_app->GetRegistryManager();
    const QString group = QStringLiteral("prefersetting");
    // The default 0 lies outside 1 to 6, so without a stored setting the panel is left alone.
    ApplyNavPanel(m_app, frame, settings->Value(QStringLiteral("NavPanel"), 0, group).toInt());
    if (settings->Value(QStringLiteral("HideStatusBar"), false, group).toBool() && frame->GetStatusBarWidget()) {
        frame->GetStatusBarWidget()->hide();
    }
    if (settings->Value(QStringLiteral("HideToolBar"), false, group).toBool()) m_app->MinimizeRibbon();
    if (settings->Value(QStringLiteral("FullScreen"), false, group).toBool()) m_app->EnterFullScreen();
}
