// Test doubles of the application layer: modules, file-type controllers,
// documents, document windows and main frames that record what is asked
// of them, for the tests of the application object and of the modules
// that later lean on it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include "app/CQD_OFD_ExportMgr.h"
#include "app/CQD_ProviderMgr.h"
#include "app/CQD_SealProxy.h"
#include "app/IQD_App.h"
#include "app/IQD_Instance.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_RegistryManager.h"
#include "app/IUndoDataItem.h"
#include "docview/FileFilterItem.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_FileTypeControl.h"

namespace apptest {

// A shared record of events in the order they happened ("make A",
// "ready A", ...).
using EventLog = std::vector<std::string>;

// Converts to UTF-8 bytes, so names and paths outside ASCII can be compared in the log as well.
inline std::string Utf8(const QString& text) { return text.toStdString(); }

// A module that logs its construction, notifications and release. onMade
// runs at the end of its constructor (to look up other modules there).
class FakeInstance : public IQD_Instance {
public:
    FakeInstance(QString name, EventLog* log, std::function<void(FakeInstance&)> onMade = {})
        : m_name(std::move(name)), m_log(log) {
        // Logged before onMade runs, so if A's callback makes B the log reads "make A", "make B".
        Record("make");
        if (onMade) onMade(*this);
    }
    // The name and the log pointer are still usable in the destructor body, but the log itself is
    // not owned and must outlive the module.
    ~FakeInstance() override { Record("delete"); }

    QString GetName() override { return m_name; }
    void OnAppReady() override {
        ++readyCount;
        Record("ready");
    }
    void OnAppClosing() override { Record("closing"); }
    // Leaves "release X" followed by "delete X" in the log. The module deletes itself, so it has
    // to be created with new and must not be touched after this call.
    void Release() override {
        Record("release");
        delete this;
    }

    int readyCount = 0;
    void* found = nullptr;    // what onMade looked up, for the test to read
    void* service = nullptr;  // likewise

private:
    void Record(const char* what) {
        // A null log turns recording off; readyCount still counts, so a test can do without a log.
        if (m_log) m_log->push_back(std::string(what) + " " + Utf8(m_name));
    }
    QString m_name;
    EventLog* m_log;
};

// The plain fields of a fake document, which tests set and read.
struct FakeDocumentFields {
    // Changing this path alone does not give the document a source: IsUntitled looks at sourcePath
    // only.
    QString filePath;
    QString sourcePath;
    QByteArray bytes;
    // What Save will answer; set it to true to play a successful save.
    bool saveResult = false;
    bool modified = false;
    bool contentChanged = false;
    int setModifiedCalls = 0;
    int updateViewCalls = 0;
    int pageCount = 1;
    // Starts with all 32 bits granted. RestrictPermissions only takes bits away, so a test that
    // wants them back must assign this field.
    uint32_t permissions = 0xFFFFFFFFu;
};

// A document with plain fields; SetModified counts. Base is the document
// interface it implements (IQD_Base_Document or one derived from it, such
// as IQD_OFD_Document, whose own operations the test adds).
template <class Base>
class FakeDocumentOf : public Base, public FakeDocumentFields {
public:
    // The default type 2 is the one IsOfdDocument tests for, so a document made without arguments
    // counts as OFD and has no application. The application pointer is not owned.
    explicit FakeDocumentOf(IQD_App* app = nullptr, int docType = 2) : m_app(app), m_docType(docType) {}

    IQD_App* GetApp() override { return m_app; }
    QString GetFilePath() override { return filePath; }
    void SetFilePath(const QString& path) override { filePath = path; }
    bool IsOfdDocument() override { return m_docType == 2; }
    int GetDocType() override { return m_docType; }
    QString GetSourceFileName() override { return sourcePath; }
    // Writes nothing to disk. chosenPath is filled in even when the answer is false, and the
    // modified flag stays as it was.
    bool Save(QString& chosenPath) override {
        chosenPath = filePath;
        return saveResult;
    }
    bool SaveAs(const QString&) override { return false; }
    // Appends instead of replacing: a buffer that already holds "ab" ends as "abcd" when bytes is
    // "cd". An empty document succeeds too and adds nothing.
    bool SaveToBuffer(QByteArray& buffer) override {
        buffer.append(bytes);
        return true;
    }
    // Each call counts, including one that passes false or repeats the current value.
    void SetModified(bool value) override {
        modified = value;
        ++setModifiedCalls;
    }
    bool IsModified() override { return modified; }
    // Leaves setModifiedCalls alone, so a test can tell this call from SetModified(false).
    void ClearModified() override { modified = false; }
    bool IsUntitled() override { return sourcePath.isEmpty(); }
    int GetPageCount() override { return pageCount; }
    void RefreshPages() override {}
    // With every bit set, restricting 0x4 leaves 0xFFFFFFFB; restricting the same bit again
    // changes nothing.
    void RestrictPermissions(uint32_t bits) override { permissions &= ~bits; }
    uint32_t GetPermissions() override { return permissions; }
    // One matching bit is enough: with permissions at 0x4, asking for 0x6 answers true. Asking for
    // 0 answers false.
    bool HasPermission(uint32_t bits) override { return (permissions & bits) != 0; }
    int GetPrintCopies() override { return -1; }
    bool IsContentChanged() override { return contentChanged; }
    void SetContentChanged(bool changed) override { contentChanged = changed; }
    void UpdateView(bool) override { ++updateViewCalls; }
    // There are no page views at all, whatever pageCount says, so code under test gets null for
    // the current page and for every index.
    IQD_PageView* GetCurrentPageView() override { return nullptr; }
    IQD_PageView* GetPageView(int) override { return nullptr; }

private:
    IQD_App* m_app;
    int m_docType;
};

// Closes the template over the plain document interface and keeps its constructor and defaults.
// The widget frames and the frame-making controller further down build their documents from this
// type.
class FakeDocument : public FakeDocumentOf<IQD_Base_Document> {
public:
    using FakeDocumentOf::FakeDocumentOf;
};

// A document window over a document.
class FakeChildFrame : public IQD_ChildFrame {
public:
    // The document is borrowed: the test frees it, after the last use of this window.
    // FakeWidgetFrame differs here, as it deletes its document.
    explicit FakeChildFrame(IQD_Base_Document* document) : m_document(document) {}
    QWidget* GetWidget() override { return nullptr; }
    // A window without a document reports type 0.
    int GetDocType() override { return m_document ? m_document->GetDocType() : 0; }
    IQD_Base_Document* GetDocument() override { return m_document; }

private:
    IQD_Base_Document* m_document;
};

// A main frame with an active window (or none) that counts the calls the
// application forwards to it.
class FakeMainFrame : public IQD_MainFrame {
public:
    IQD_ChildFrame* GetActiveChildFrame() override { return active; }
    // Count and lookup both follow from active, so setting or clearing that one field keeps them
    // consistent: a window gives count 1 at index 0, none gives count 0 and null.
    int GetChildFrameCount() override { return active ? 1 : 0; }
    IQD_ChildFrame* GetChildFrame(int index) override { return index == 0 ? active : nullptr; }
    // Reports success without creating a window; active stays what the test set.
    bool OpenDocument(const QString& path) override {
        opened.append(path);
        return true;
    }
    // This call and those after it store only their name, in call order. Arguments such as the
    // colour are dropped, so a test sees that a call arrived but not with what.
    void EnterFullScreen() override { calls.append("EnterFullScreen"); }
    void ExitFullScreen() override { calls.append("ExitFullScreen"); }
    void MinimizeRibbon() override { calls.append("MinimizeRibbon"); }
    void CheckNameSpace() override { calls.append("CheckNameSpace"); }
    void SetTextColor(const QColor&) override { calls.append("SetTextColor"); }
    void SetOverlayWidget(QWidget*) override { calls.append("SetOverlayWidget"); }
    void OpenPendingDocuments() override { calls.append("OpenPendingDocuments"); }

    // Not owned; the test keeps the window alive while it is set.
    IQD_ChildFrame* active = nullptr;
    QStringList opened;
    QStringList calls;
};

// A file-type controller over fixed filter items: it claims the paths whose
// suffix one of its patterns names and records what it is asked to open.
class FakeFileTypeControl : public IQD_FileTypeControl {
public:
    struct Item {
        QString patterns, english, chinese;
    };
    // Each item sits in its own allocation and the list is filled only here, so the pointers
    // GetFilterInfo hands out stay valid for the life of the controller.
    explicit FakeFileTypeControl(const std::vector<Item>& items) {
        for (const Item& item : items)
            m_items.push_back(std::make_unique<FileFilterItem>(item.patterns, item.english, item.chinese));
    }

    int GetFilterCount() override { return static_cast<int>(m_items.size()); }
    FileFilterItem* GetFilterInfo(int index) override {
        // The range check comes before the cast, so a negative index answers null instead of
        // turning into a huge size_t.
        return index >= 0 && index < GetFilterCount() ? m_items[static_cast<size_t>(index)].get() : nullptr;
    }
    // The bool reference is left unwritten, so the caller has to initialise it.
    bool GetFilterForFile(const QString& path, bool&) override {
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        // A path without a dot has no suffix to match and is not claimed.
        if (dot < 0) return false;
        // Rebuilds the pattern from the last dot on: "/tmp/Report.OFD" gives "*.ofd", and
        // "a.tar.gz" gives "*.gz".
        const QString probe = QStringLiteral("*") + path.mid(dot).toLower();
        for (const auto& item : m_items)
            if (item->PatternList().contains(probe, Qt::CaseInsensitive)) return true;
        return false;
    }
    bool OpenFromMemory(const char* data, qint64 size, const QString& title) override {
        // QByteArray copies the bytes here, so the record stays readable after the caller frees
        // its buffer. The attempt is recorded even when openResult makes it fail.
        memoryOpens.push_back({QByteArray(data, static_cast<qsizetype>(size)), title});
        return openResult;
    }
    // Only the path is kept; the device is ignored and no file is read.
    bool OpenDocument(const QString& path, QIODevice*) override {
        fileOpens.append(path);
        return openResult;
    }
    bool CanSaveAs(const QString&, IQD_Base_Document*) override { return false; }
    bool SaveAs(const QString&) override { return false; }
    bool IsOwnSuffix(const QString&) override { return false; }

    struct MemoryOpen {
        QByteArray bytes;
        QString title;
    };
    std::vector<MemoryOpen> memoryOpens;
    QStringList fileOpens;
    // Decides the answer of both open calls; set it to false to play a controller that cannot open
    // what it claimed.
    bool openResult = true;

private:
    std::vector<std::unique_ptr<FileFilterItem>> m_items;
};

// A settings store in memory: the same paths as the real one, without a
// file behind it (for tests that write many entries).
class MemoryRegistry : public IQD_RegistryManager {
public:
    // The default comes back only when the path is absent; a stored value wins even if it is
    // empty.
    QVariant Value(const QString& key, const QVariant& defaultValue, const QString& group) override {
        return values.value(Path(key, group), defaultValue);
    }
    void SetValue(const QString& key, const QVariant& value, const QString& group) override {
        values.insert(Path(key, group), value);
    }
    bool Contains(const QString& key, const QString& group) override { return values.contains(Path(key, group)); }
    // Removes the entry and everything below it.
    void Remove(const QString& key, const QString& group) override {
        const QString path = Path(key, group);
        // Only an empty key together with an empty group gives an empty path; such a call removes
        // nothing.
        if (path.isEmpty()) return;
        values.remove(path);
        // The slash keeps neighbours apart: removing "view" also drops "view/zoom" but leaves
        // "viewer/zoom".
        const QString prefix = path + QLatin1Char('/');
        // erase already answers the next entry, so the loop header must not advance the iterator
        // again.
        for (auto it = values.begin(); it != values.end();)
            it = it.key().startsWith(prefix) ? values.erase(it) : std::next(it);
    }
    // A missing entry is an invalid QVariant, which converts to an empty list.
    QStringList StringList(const QString& key, const QString& group) override {
        return values.value(Path(key, group)).toStringList();
    }
    // Lists direct entries only: with "view/zoom" and "view/page/last" stored, the group "view"
    // answers just "zoom". An empty group lists the keys without a slash. QMap keeps its keys
    // sorted, so the result is in key order, not insertion order.
    QStringList ChildKeys(const QString& group) override {
        QStringList keys;
        const QString prefix = group.isEmpty() ? QString() : group + QLatin1Char('/');
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (!it.key().startsWith(prefix)) continue;
            const QString rest = it.key().mid(prefix.size());
            if (!rest.contains(QLatin1Char('/'))) keys.append(rest);
        }
        return keys;
    }

    // Keyed by the full path, such as "view/zoom", for tests that preset or inspect entries
    // directly.
    QMap<QString, QVariant> values;

private:
    // The key "zoom" in group "view" and the key "view/zoom" without a group name the same entry.
    static QString Path(const QString& key, const QString& group) {
        return group.isEmpty() ? key : group + QLatin1Char('/') + key;
    }
};

// An application object for module tests: settings in memory, a provider
// manager, modules registered by hand (never made), a main frame to set,
// the installed services stored, and the forwarded calls counted. It owns
// the modules registered with it.
class FakeApp : public IQD_App {
public:
    ~FakeApp() override {
        // Modules go in reverse order of registration, so one that leans on an earlier module is
        // released before it. The members are destroyed only after this body, so a module can
        // still reach the registry and providers while it is released. Release is used instead of
        // delete because a module disposes of itself.
        for (auto it = modules.rbegin(); it != modules.rend(); ++it) (*it)->Release();
    }

    IQD_UIMgr* GetUIMgr() override { return uiMgr; }
    IQD_MainFrame* GetMainFrame() override { return mainFrame; }
    QWidget* GetMainWindow() override { return mainWindow; }
    IQD_RegistryManager* GetRegistryManager() override { return &registry; }
    IQD_ProviderMgr* GetProviderMgr() override { return &providers; }
    CQD_FontMgr* GetFontMgr() override { return fontMgr; }
    IQD_Base_Document* GetActiveDocument() override {
        // A document set directly wins over the main frame's. Otherwise the answer follows the
        // active window, and is null when there is no main frame, no active window or no document
        // in it.
        if (activeDocument) return activeDocument;
        IQD_ChildFrame* frame = mainFrame ? mainFrame->GetActiveChildFrame() : nullptr;
        return frame ? frame->GetDocument() : nullptr;
    }
    // The same lookup as FindInstance, so a name that was not registered answers null here instead
    // of creating a module.
    IQD_Instance* GetInstance(const QString& name) override { return FindInstance(name); }
    IQD_Instance* FindInstance(const QString& name) override {
        for (IQD_Instance* module : modules)
            if (module->GetName() == name) return module;
        return nullptr;
    }
    bool RegisterInstance(IQD_Instance* module) override {
        // A refused module, null or with a name already taken, is not adopted: the caller still
        // owns it. Only modules that were accepted are released by the destructor.
        if (!module || FindInstance(module->GetName())) return false;
        modules.push_back(module);
        return true;
    }
    void RegisterFileTypeControl(IQD_FileTypeControl* control) override {
        // Controllers are borrowed, and the same one can be added twice; only null is turned away.
        if (control) controls.push_back(control);
    }
    // Asks the controllers in order of registration and takes the first that claims the path, so
    // order matters when two share a suffix.
    IQD_FileTypeControl* FindFileTypeControl(const QString& path) override {
        for (IQD_FileTypeControl* control : controls) {
            // Initialised afresh for each controller, since a controller may leave it unwritten;
            // the value itself is not used.
            bool package = false;
            if (control->GetFilterForFile(path, package)) return control;
        }
        return nullptr;
    }
    QStringList GetFileFilters() override { return {}; }
    // Keeps only the name, not the bytes; openBufferResult decides the answer.
    bool OpenDocumentFromBuffer(const char*, qint64, const QString& name) override {
        openedBuffers.append(name);
        return openBufferResult;
    }
    QString GetUserName() override { return userName; }
    void SetUserName(const QString& name) override { userName = name; }
    // Read from the settings on each call, so a test switches it by storing "bSnapshotToFile" in
    // the group "prefersetting"; without an entry it is true.
    bool IsSnapshotToFile() override { return registry.Value("bSnapshotToFile", true, "prefersetting").toBool(); }
    QString GetVersionText() override { return QStringLiteral("0.0.0"); }
    QString GetOfdVersionText() override { return QStringLiteral("0.0.0"); }
    float ConvertUnit(float value, int from, int to) override {
        const float perInch[] = {72.0f, 1.0f, 2.54f, 25.4f};
        // Guards the table index below; an unknown source unit gives 0.
        if (from < 0 || from > 3) return 0.0f;
        // Unit 1 and unknown targets both use the factor 1. For example 144 from unit 0 to unit 2
        // is 144 / 72 * 2.54 = 5.08.
        const float toSize = (to == 0 || to == 2 || to == 3) ? perInch[to] : 1.0f;
        return value / perInch[from] * toSize;
    }
    bool IsEmbedded() override { return false; }
    bool IsFullScreen() override { return fullScreen; }
    bool IsReadingMode() override { return readingMode; }
    uint8_t IsContextMenuEnabled() override { return 1; }
    bool IsAnnotEditBlocked() override { return false; }
    void SetShowMessagesFlag(bool show) override { showMessages = show; }
    bool GetShowMessagesFlag() override { return showMessages; }
    // This setter and the service setters below store a bare pointer and take no ownership. The
    // test that installs a service keeps it alive while the application object may hand it out,
    // and frees it afterwards.
    void SetUndoMgr(IUndoMgr* value) override { undo = value; }
    IUndoMgr* GetUndoMgr() override { return undo; }
    void SetEncryptService(IQD_EncryptMgr* value) override { encrypt = value; }
    IQD_EncryptMgr* GetEncryptService() override { return encrypt; }
    void SetSealTransition(IQD_SealTransition* value) override { seal = value; }
    IQD_SealTransition* GetSealTransition() override { return seal; }
    void SetAnnotPropertyMgr(IQD_AnnotPropertyMgr* value) override { annotProperties = value; }
    IQD_AnnotPropertyMgr* GetAnnotPropertyMgr() override { return annotProperties; }
    void SetPageObjectPropertyMgr(IQD_PageObjectPropertyMgr* value) override { objectProperties = value; }
    IQD_PageObjectPropertyMgr* GetPageObjectPropertyMgr() override { return objectProperties; }
    void SetPageObjectOperate(IQD_PageObjectOperate* value) override { objectOperate = value; }
    IQD_PageObjectOperate* GetPageObjectOperate() override { return objectOperate; }
    void SetPrintMgr(IQD_PrintMgr* value) override { print = value; }
    IQD_PrintMgr* GetPrintMgr() override { return print; }
    void SetFindMgr(IQD_FindMgr* value) override { find = value; }
    IQD_FindMgr* GetFindMgr() override { return find; }
    void RegisterFontSettingNotify(IQD_FontSettingNotify* listener) override { fontListeners.push_back(listener); }
    // A reference to the live list: later registrations show up in it, and can invalidate
    // iterators a caller still holds.
    const std::vector<IQD_FontSettingNotify*>& GetFontSettingNotifies() override { return fontListeners; }
    void SetTraceSourceCode(const QString& code) override { traceSource = code; }
    QString GetTraceSourceCode() override { return traceSource; }
    // Recorded here and not passed on to mainFrame, so a test that uses both objects must look in
    // this object's calls.
    void EnterFullScreen() override { calls.append("EnterFullScreen"); }
    void ExitFullScreen() override { calls.append("ExitFullScreen"); }
    void MinimizeRibbon() override { calls.append("MinimizeRibbon"); }
    void CheckNameSpace() override { calls.append("CheckNameSpace"); }
    void SetTextColor(const QColor&) override { calls.append("SetTextColor"); }
    void SetOverlayWidget(QWidget*) override { calls.append("SetOverlayWidget"); }
    void OpenPendingDocuments() override { calls.append("OpenPendingDocuments"); }
    uint8_t AddCoverupOverlays(int, XK::CRipContext*, int purpose) override {
        // Only the purpose is kept, once for each call, so the list also shows how often overlays
        // were asked for.
        coverupPurposes.push_back(purpose);
        return 0;
    }
    void DrawWatermark(int, XK::CPdfRenderContext*, XK::RenderDevice*, int) override {}
    void DoNothing(CQD_RenderPage*, int) override {}
    // The application's own proxy and export manager.
    std::unique_ptr<XK::IESealProxy> CreateSealProxy() override {
        // The leading :: is needed: inside the class the plain name finds this member, which takes
        // no argument. The unique_ptr takes ownership of the proxy the free function returns.
        return std::unique_ptr<XK::IESealProxy>(::CreateSealProxy(this));
    }
    std::unique_ptr<IQD_OFD_ExportMgr> CreateExportMgr() override { return CreateOfdExportMgr(); }
    // One record for each path; saving the same path again replaces the earlier one.
    void SaveReadingHistory(const ReadingHistoryRecord& record) override { history[record.path] = record; }
    bool LoadReadingHistory(const QString& path, ReadingHistoryRecord& record) override {
        const auto found = history.find(path);
        // An unknown path leaves the caller's record untouched.
        if (found == history.end()) return false;
        record = found->second;
        return true;
    }

    MemoryRegistry registry;
    CQD_ProviderMgr providers;
    CQD_FontMgr* fontMgr = nullptr;
    IQD_UIMgr* uiMgr = nullptr;
    IQD_MainFrame* mainFrame = nullptr;
    QWidget* mainWindow = nullptr;
    IQD_Base_Document* activeDocument = nullptr;  // else the main frame's
    // Owned and kept in registration order, which the destructor walks backwards. The pointers in
    // the other lists are borrowed.
    std::vector<IQD_Instance*> modules;
    std::vector<IQD_FileTypeControl*> controls;
    std::vector<IQD_FontSettingNotify*> fontListeners;
    std::vector<int> coverupPurposes;
    std::map<QString, ReadingHistoryRecord> history;
    QStringList openedBuffers;
    QStringList calls;
    QString userName = QStringLiteral("tester");
    QString traceSource;
    bool openBufferResult = true;
    bool fullScreen = false;
    bool readingMode = false;
    bool showMessages = true;
    IUndoMgr* undo = nullptr;
    IQD_EncryptMgr* encrypt = nullptr;
    IQD_SealTransition* seal = nullptr;
    IQD_AnnotPropertyMgr* annotProperties = nullptr;
    IQD_PageObjectPropertyMgr* objectProperties = nullptr;
    IQD_PageObjectOperate* objectOperate = nullptr;
    IQD_PrintMgr* print = nullptr;
    IQD_FindMgr* find = nullptr;
};

// An undo step that records when the service lets it go.
class ReleaseRecordingItem : public IUndoDataItem {
public:
    // The flag belongs to the test and must outlive the item, because it is read after the item
    // has deleted itself.
    explicit ReleaseRecordingItem(bool* released) : m_released(released) {}
    int GetType() override { return 0; }
    void Undo() override {}
    void Redo() override {}
    void Release() override {
        *m_released = true;
        // The flag is set first, as members are gone after this line. The item therefore has to be
        // created with new.
        delete this;
    }

private:
    bool* m_released;
};

}  // namespace apptest

// ---- side panels ------------------------------------------------------------

#include "app/IQD_PanelMgr.h"
#include "app/IQD_PanelProxy.h"

namespace apptest {

// A page widget that records InitPanel, StopPanel and the updates it gets
// in the shared log as "<what> <key>".
class FakePanelWidget : public IQD_PanelWidget {
public:
    // The proxy must not be null and must stay alive while the page records, because each log
    // entry asks it for its key.
    FakePanelWidget(IQD_PanelProxy* proxy, QWidget* parent, EventLog* log)
        : IQD_PanelWidget(parent), m_proxy(proxy), m_log(log) {}
    IQD_PanelProxy* GetProxy() override { return m_proxy; }
    void InitPanel(IQD_ChildFrame*) override { Record("init"); }
    void StopPanel() override { Record("stop"); }
    void UpdatePanel(IQD_Base_Document*) override { Record("update"); }
    void OnPageChanged(int pageIndex, bool flag) override {
        // For page 3 and true under the key "outline" the entry is "page 3 true outline". The
        // temporary string lives until Record returns, and Record copies it.
        Record(("page " + std::to_string(pageIndex) + (flag ? " true" : " false")).c_str());
    }
    void OnPagesChanged(int kind, int index, int count) override {
        // Numbers appear in parameter order, so kind 1, index 4 and count 2 give "pages 1 4 2"
        // followed by the key.
        Record(("pages " + std::to_string(kind) + " " + std::to_string(index) + " " + std::to_string(count)).c_str());
    }

private:
    void Record(const char* what) {
        if (m_log) m_log->push_back(std::string(what) + " " + Utf8(m_proxy->GetKey()));
    }
    IQD_PanelProxy* m_proxy;
    EventLog* m_log;
};

// A proxy of one key whose pages are FakePanelWidgets; "proxy delete <key>"
// is logged when it goes.
class FakePanelProxy : public IQD_PanelProxy {
public:
    FakePanelProxy(QString key, EventLog* log) : m_key(std::move(key)), m_log(log) {}
    ~FakePanelProxy() override {
        if (m_log) m_log->push_back("proxy delete " + Utf8(m_key));
    }
    QString GetKey() override { return m_key; }
    QString GetTitle() override { return m_key + QStringLiteral(" title"); }
    bool IsAvailable(IQD_ChildFrame*) override { return true; }
    // Each call makes a new page that points back to this proxy and shares its log.
    IQD_PanelWidget* CreateWidget(QWidget* parent) override { return new FakePanelWidget(this, parent, m_log); }
    // The page is looked up in the panel by key and not remembered here, so one proxy can serve
    // several panels. A panel without such a page is skipped and nothing is logged.
    void InitPanel(IQD_Panel* panel) override {
        if (IQD_PanelWidget* page = panel->FindPageWidget(m_key)) page->InitPanel(panel->GetChildFrame());
    }
    void StopPanel(IQD_Panel* panel) override {
        if (IQD_PanelWidget* page = panel->FindPageWidget(m_key)) page->StopPanel();
    }
    IQD_Base_Document* GetDocument() override { return m_document; }
    // Remembered but not owned.
    void SetDocument(IQD_Base_Document* document) override { m_document = document; }

private:
    QString m_key;
    EventLog* m_log;
    IQD_Base_Document* m_document = nullptr;
};

}  // namespace apptest

// ---- document windows with widgets ---------------------------------------------

#include <QCloseEvent>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QWidget>

#include "app/IQD_App.h"

namespace apptest {

// A document window as the document modules make them: a widget that owns
// its document, lays out the status bar it is given, asks the main frame
// to close it from its close event and deletes itself when closed.
class FakeWidgetFrame : public QWidget, public IQD_ChildFrame {
public:
    FakeWidgetFrame(IQD_App* app, FakeDocument* document, EventLog* log = nullptr)
        : m_app(app), m_document(document), m_log(log) {
        // Closing deletes the window, so it has to be created with new and must not be used after
        // a close.
        setAttribute(Qt::WA_DeleteOnClose);
        // Reads the document at once, so it must not be null. "/docs/a.ofd" gives the title
        // "a.ofd".
        setWindowTitle(QFileInfo(document->filePath).fileName());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The stretch takes up the free height, which pushes a status bar added later to the
        // bottom edge.
        layout->addStretch(1);
    }
    ~FakeWidgetFrame() override {
        // The log entry needs the document's path, so it is written before the document is
        // deleted.
        if (m_log) m_log->push_back("frame delete " + Utf8(QFileInfo(m_document->filePath).fileName()));
        delete m_document;
    }
    QWidget* GetWidget() override { return this; }
    int GetDocType() override { return m_document->GetDocType(); }
    IQD_Base_Document* GetDocument() override { return m_document; }
    QString GetSourceFileName() override { return m_document->sourcePath; }
    void SetStatusBarWidget(QWidget* bar) override {
        m_bar = bar;
        // Adding the bar to the layout makes this window its parent, so Qt deletes the bar
        // together with the window.
        layout()->addWidget(bar);
    }
    QWidget* GetStatusBarWidget() override { return m_bar; }
    void Activate() override { Record("activate"); }
    void Deactivate() override { Record("deactivate"); }
    void SetLayoutMode(int mode) override { layoutModes.push_back(mode); }
    // Keeps every request in order, with mode and factor together, and applies none of them.
    void SetZoom(int mode, float factor) override { zooms.push_back({mode, factor}); }
    void RefreshView() override { ++refreshes; }
    QWidget* GetDisplayView() override { return displayView; }

    QWidget* displayView = nullptr;  // not owned
    std::vector<int> layoutModes;
    std::vector<std::pair<int, float>> zooms;
    int refreshes = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        // The main frame is told while the window is still intact; deletion follows only after the
        // event is accepted. Without an application or a main frame the window simply closes.
        if (m_app && m_app->GetMainFrame()) m_app->GetMainFrame()->CloseChildFrame(this);
        event->accept();
    }

private:
    void Record(const char* what) {
        if (m_log) m_log->push_back(std::string(what) + " " + Utf8(QFileInfo(m_document->filePath).fileName()));
    }
    IQD_App* m_app;
    FakeDocument* m_document;
    EventLog* m_log;
    QWidget* m_bar = nullptr;
};

// A controller of one suffix that opens files into FakeWidgetFrames added
// to the application's main frame; paths in failing fail, saving goes
// through the suffixes in saveSuffixes.
class FrameMakingControl : public FakeFileTypeControl {
public:
    // Hands the base class a list of one item, so suffix matching and filter lookup work as they
    // do there. The application pointer must be valid by the time a document is opened.
    FrameMakingControl(IQD_App* app, const Item& item, int docType, EventLog* log = nullptr)
        : FakeFileTypeControl({item}), m_app(app), m_docType(docType), m_log(log) {}
    bool OpenDocument(const QString& path, QIODevice*) override {
        // Recorded before the failing check, so refused paths appear in fileOpens too.
        fileOpens.append(path);
        // Compares the whole path, and stops before a document or window is created. The inherited
        // openResult plays no part in this override.
        if (failing.contains(path)) return false;
        auto* document = new FakeDocument(m_app, m_docType);
        document->filePath = path;
        document->sourcePath = path;
        auto* frame = new FakeWidgetFrame(m_app, document, m_log);
        // Once the main frame accepts the window, it lives on until it is closed or deleted, and
        // its document with it.
        if (!m_app->GetMainFrame() || !m_app->GetMainFrame()->AddChildFrame(frame)) {
            // The window owns the document, so this frees both and, with a log, leaves a "frame
            // delete" entry.
            delete frame;
            return false;
        }
        return true;
    }
    // The suffix must equal an entry exactly, including case; the document is not looked at.
    bool CanSaveAs(const QString& suffix, IQD_Base_Document*) override { return saveSuffixes.contains(suffix); }
    // Records the path and reports success without writing a file or checking the suffix against
    // saveSuffixes.
    bool SaveAs(const QString& path) override {
        savedAs.append(path);
        return true;
    }
    QStringList failing;
    QStringList saveSuffixes;
    QStringList savedAs;

private:
    IQD_App* m_app;
    int m_docType;
    EventLog* m_log;
};

}  // namespace apptest
