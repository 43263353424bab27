/*
 * Holds the program's shared managers, its modules and the file-type controllers, and passes
 * window calls on to the main frame. Modules are made by name through the factory, either by
 * LoadSubInstances or by the first GetInstance, and both go through MakeInstance, which registers
 * them in m_instances. While m_loading is set, new modules queue in m_awaitingReady, and they hear
 * OnAppReady together once the UI hook has run. Closing tells the modules first and releases them
 * afterwards, while the managers still exist. File lookups walk the controllers in registration
 * order, so the first match wins.
 */
#include "app/CQD_App.h"

#include <algorithm>
#include <array>

#include "app/CQD_CoverupOverlayMgr.h"
#include "app/CQD_FontMgr.h"
#include "app/CQD_OFD_ExportMgr.h"
#include "app/CQD_ProviderMgr.h"
#include "app/CQD_RegistryManager.h"
#include "app/CQD_SealProxy.h"
#include "app/IQD_Instance.h"
#include "app/IQD_MainFrame.h"
#include "app/PreferenceKeys.h"
#include "app/ReadingHistory.h"
#include "app/helpers/AppLog.h"
#include "docview/FileFilterItem.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_FileTypeControl.h"
#include "ofd/package/Library.h"

namespace {

const QString kGeneral = QStringLiteral("OFD_General");

}  // namespace

// A factory handed in wins over the installed one. The overlay manager is made last because it
// receives this object, whose other managers exist by then.
CQD_App::CQD_App(CQD_AppParts parts) : m_factory(std::move(parts.instanceFactory)) {
    if (!m_factory && InstalledProgramParts().createInstance) m_factory = InstalledProgramParts().createInstance;
    m_providerMgr = parts.providerMgr ? parts.providerMgr() : std::make_unique<CQD_ProviderMgr>();
    m_registry = parts.registry ? parts.registry() : std::make_unique<CQD_RegistryManager>();
    m_fontMgr = parts.fontMgr ? parts.fontMgr() : std::make_unique<CQD_FontMgr>();
    m_overlayMgr = parts.overlayMgr ? parts.overlayMgr(this) : std::make_unique<CQD_CoverupOverlayMgr>(this);
}

CQD_App::~CQD_App() {
    // Modules go first because their OnAppClosing and Release may still call the managers that are
    // deleted below.
    CloseSubInstances();
    m_fontMgr.reset();
    m_overlayMgr.reset();
    m_registry.reset();
    m_providerMgr.reset();
}

void CQD_App::SetMainWindow(IQD_MainFrame* frame, QWidget* window) {
    m_mainFrame = frame;
    m_mainWindow = window;
}

void CQD_App::SetUIMgr(IQD_UIMgr* uiMgr) { m_uiMgr = uiMgr; }

void CQD_App::SetUiBindingHook(std::function<void()> hook) { m_uiBindingHook = std::move(hook); }

IQD_Base_Document* CQD_App::GetActiveDocument() {
    IQD_ChildFrame* frame = m_mainFrame ? m_mainFrame->GetActiveChildFrame() : nullptr;
    return frame ? frame->GetDocument() : nullptr;
}

// Modules

IQD_Instance* CQD_App::MakeInstance(const QString& name) {
    // A module whose constructor asks for itself (or for a module that
    // asks back) gets null rather than a second copy.
    if (name.isEmpty() || m_making.count(name)) return nullptr;
    m_making.insert(name);
    IQD_Instance* instance = m_factory ? m_factory(name, this) : nullptr;
    m_making.erase(name);
    if (!instance) return nullptr;
    // A module may have registered itself while it was being made, so it is looked up by pointer
    // before it is registered here. If its name is already taken, registration fails and the new
    // module is released at once.
    const bool registered = std::find(m_instances.begin(), m_instances.end(), instance) != m_instances.end();
    if (!registered && !RegisterInstance(instance)) {
        WriteLog(QStringLiteral("CQD_App-MakeInstance refused %1").arg(name), kGeneral);
        instance->Release();
        return nullptr;
    }
    return instance;
}

void CQD_App::LoadSubInstances() {
    WriteLog(QStringLiteral("LoadSubInstances-start"), kGeneral);
    m_loading = true;
    static const QStringList kNone;
    const auto names = InstalledProgramParts().startupInstanceNames;
    for (const QString& name : names ? names() : kNone) {
        // An earlier module may have requested this one while it was being made. GetInstance has
        // then queued it already, and a second entry is not needed.
        if (FindInstance(name)) continue;
        IQD_Instance* instance = MakeInstance(name);
        if (!instance) {
            WriteLog(QStringLiteral("LoadSubInstances-skip %1").arg(name), kGeneral);
            continue;
        }
        m_awaitingReady.push_back(instance);
    }
    // m_loading is still set here, so a module that the hook requests is queued with the others
    // instead of being told before them.
    if (m_uiBindingHook) m_uiBindingHook();
    m_loading = false;
    // Modules made on request while loading wait here too, so that no
    // module hears of a ready application before every module exists.
    // OnAppReady may make further modules, which are told at once.
    std::vector<IQD_Instance*> ready;
    // The swap empties the member before any module is called, and the local list fixes who is
    // told in this round.
    ready.swap(m_awaitingReady);
    // OnAppReady may append to m_instances, which would invalidate iterators; an index stays
    // valid. Modules appended on the way are not in ready and are skipped here, since GetInstance
    // has told them itself.
    for (size_t i = 0; i < m_instances.size(); ++i) {
        IQD_Instance* instance = m_instances[i];
        if (std::find(ready.begin(), ready.end(), instance) != ready.end()) instance->OnAppReady();
    }
    WriteLog(QStringLiteral("LoadSubInstances-end"), kGeneral);
}

void CQD_App::NotifyAppClosing() {
    if (m_closingNotified) return;
    // Set before the loop, so that a module which triggers closing from its own OnAppClosing does
    // not start a second round.
    m_closingNotified = true;
    for (size_t i = 0; i < m_instances.size(); ++i) m_instances[i]->OnAppClosing();
}

void CQD_App::CloseSubInstances() {
    NotifyAppClosing();
    std::vector<IQD_Instance*> instances;
    // The list is emptied before the first Release, so a lookup made during one cannot return a
    // module that is already gone.
    instances.swap(m_instances);
    m_awaitingReady.clear();
    for (auto it = instances.rbegin(); it != instances.rend(); ++it) (*it)->Release();
}

IQD_Instance* CQD_App::FindInstance(const QString& name) {
    for (IQD_Instance* instance : m_instances)
        if (instance->GetName() == name) return instance;
    return nullptr;
}

IQD_Instance* CQD_App::GetInstance(const QString& name) {
    if (IQD_Instance* found = FindInstance(name)) return found;
    IQD_Instance* instance = MakeInstance(name);
    if (!instance) return nullptr;
    if (m_loading)
        m_awaitingReady.push_back(instance);
    else
        instance->OnAppReady();
    return instance;
}

bool CQD_App::RegisterInstance(IQD_Instance* instance) {
    if (!instance || FindInstance(instance->GetName())) return false;
    // The name test misses a module whose GetName answer has changed since it was registered. A
    // second entry for the same pointer would be released twice.
    if (std::find(m_instances.begin(), m_instances.end(), instance) != m_instances.end()) return false;
    m_instances.push_back(instance);
    return true;
}

// File-type controllers

void CQD_App::RegisterFileTypeControl(IQD_FileTypeControl* control) {
    if (control) m_fileTypeControls.push_back(control);
}

IQD_FileTypeControl* CQD_App::FindFileTypeControl(const QString& path) {
    for (IQD_FileTypeControl* control : m_fileTypeControls) {
        bool isPackage = false;
        if (control->GetFilterForFile(path, isPackage)) return control;
    }
    return nullptr;
}

// Gives one entry per filter and puts a combined entry in front. A pattern shared by several
// filters appears once in it: filters with *.ofd and with *.ofd *.pdf give (*.ofd *.pdf). Without
// any pattern there is no combined entry.
QStringList CQD_App::GetFileFilters() {
    QStringList entries;
    QStringList patterns;
    for (IQD_FileTypeControl* control : m_fileTypeControls) {
        const int count = control->GetFilterCount();
        for (int i = 0; i < count; ++i) {
            const FileFilterItem* item = control->GetFilterInfo(i);
            if (!item) continue;
            entries.append(item->chineseText);
            for (const QString& pattern : item->PatternList())
                if (!patterns.contains(pattern)) patterns.append(pattern);
        }
    }
    if (!patterns.isEmpty())
        entries.prepend(QStringLiteral("所有支持的文件(%1)").arg(patterns.join(QLatin1Char(' '))));
    return entries;
}

// Only the first pattern of a controller's first filter counts, compared without regard to case. A
// controller that lists the pattern in a later place is not found.
IQD_FileTypeControl* CQD_App::FindControlByFirstPattern(const QString& pattern) {
    for (IQD_FileTypeControl* control : m_fileTypeControls) {
        if (control->GetFilterCount() <= 0) continue;
        const FileFilterItem* item = control->GetFilterInfo(0);
        if (!item) continue;
        const QStringList list = item->PatternList();
        if (!list.isEmpty() && list.first().compare(pattern, Qt::CaseInsensitive) == 0) return control;
    }
    return nullptr;
}

bool CQD_App::OpenDocumentFromBuffer(const char* data, qint64 size, const QString& name) {
    if (!data || size <= 0) return false;
    // Four bytes cover the longer signature, %PDF. fromRawData does not copy, so head must not
    // outlive data. The controller gets the whole buffer, and a buffer of one byte matches neither
    // signature.
    const QByteArray head = QByteArray::fromRawData(data, static_cast<qsizetype>(std::min<qint64>(size, 4)));
    QString pattern;
    if (head.startsWith("PK"))
        pattern = QStringLiteral("*.ofd");
    else if (head.startsWith("%PDF"))
        pattern = QStringLiteral("*.pdf");
    else
        return false;
    IQD_FileTypeControl* control = FindControlByFirstPattern(pattern);
    return control && control->OpenFromMemory(data, size, name);
}

// Names, versions, units

QString CQD_App::GetUserName() {
    if (!m_userName.isEmpty()) return m_userName;
    const QString home = PreferenceDefault(QStringLiteral("qsUserName")).toString();
    const QString stored = m_registry->Value(QStringLiteral("qsUserName"), home, kGroupPreferences).toString();
    // An empty stored name counts as not set and falls back to the default. The result is cached
    // until SetUserName replaces it; setting an empty name makes the next call read the store
    // again.
    m_userName = stored.isEmpty() ? home : stored;
    return m_userName;
}

bool CQD_App::IsSnapshotToFile() {
    const QString key = QStringLiteral("bSnapshotToFile");
    return m_registry->Value(key, PreferenceDefault(key), kGroupPreferences).toBool();
}

QString CQD_App::GetVersionText() { return QStringLiteral(KR_VERSION); }

QString CQD_App::GetOfdVersionText() { return QString::fromStdString(XK::GetLibraryVersion()); }

float CQD_App::ConvertUnit(float value, int fromUnit, int toUnit) {
    // Units per inch of point, inch, centimetre and millimetre.
    static constexpr std::array<float, 4> kPerInch = {72.0f, 1.0f, 2.54f, 25.4f};
    if (fromUnit < kUnitPoint || fromUnit > kUnitMillimetre) return 0.0f;
    // Goes through inches: 144 points to centimetres is 144 / 72 * 2.54 = 5.08. Any other target,
    // inches included, leaves the value in inches, while an unknown source unit gives 0.
    const bool knownTarget = toUnit == kUnitPoint || toUnit == kUnitCentimetre || toUnit == kUnitMillimetre;
    const float toSize = knownTarget ? kPerInch[static_cast<size_t>(toUnit)] : 1.0f;
    return value / kPerInch[static_cast<size_t>(fromUnit)] * toSize;
}

// Font listeners

void CQD_App::RegisterFontSettingNotify(IQD_FontSettingNotify* listener) {
    if (listener) m_fontListeners.push_back(listener);
}

// The main window's modes

void CQD_App::EnterFullScreen() {
    if (!m_mainFrame) return;
    m_mainFrame->EnterFullScreen();
    // The flag changes only when there is a frame to switch, so IsFullScreen does not report a
    // mode that no window has entered.
    m_fullScreen = true;
}

void CQD_App::ExitFullScreen() {
    if (!m_mainFrame) return;
    m_mainFrame->ExitFullScreen();
    m_fullScreen = false;
}

void CQD_App::MinimizeRibbon() {
    if (m_mainFrame) m_mainFrame->MinimizeRibbon();
}

void CQD_App::CheckNameSpace() {
    if (m_mainFrame) m_mainFrame->CheckNameSpace();
}

void CQD_App::SetTextColor(const QColor& color) {
    if (m_mainFrame) m_mainFrame->SetTextColor(color);
}

void CQD_App::SetOverlayWidget(QWidget* overlay) {
    m_overlayWidget = overlay;
    if (m_mainFrame) m_mainFrame->SetOverlayWidget(overlay);
}

void CQD_App::OpenPendingDocuments() {
    if (m_mainFrame) m_mainFrame->OpenPendingDocuments();
}

uint8_t CQD_App::AddCoverupOverlays(int pageIndex, XK::CRipContext* context, int purpose) {
    return m_overlayMgr->AddCoverupOverlays(pageIndex, context, purpose);
}

CoverupSnapshot CQD_App::TakeCoverupSnapshot(IQD_Base_Document* document, const std::vector<int>& pageIndices,
                                             int purpose) {
    return m_overlayMgr->TakeSnapshot(document, pageIndices, purpose);
}

// Reading history

void CQD_App::SaveReadingHistory(const ReadingHistoryRecord& record) { ::SaveReadingHistory(*m_registry, record); }

bool CQD_App::LoadReadingHistory(const QString& path, ReadingHistoryRecord& record) {
    // The leading :: reaches the free function; without it, name lookup would stop at this member.
    return ::LoadReadingHistory(*m_registry, path, record);
}

std::unique_ptr<XK::IESealProxy> CQD_App::CreateSealProxy() {
    return std::unique_ptr<XK::IESealProxy>(::CreateSealProxy(this));
}

std::unique_ptr<IQD_OFD_ExportMgr> CQD_App::CreateExportMgr() { return CreateOfdExportMgr(); }

ProgramParts& InstalledProgramParts() {
    // constinit rules out run-time initialisation, so a static initialiser in another source file
    // can fill in the parts whatever the order. Callers share this one object by reference.
    static constinit ProgramParts parts;
    return parts;
}
