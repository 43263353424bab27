// The application object: one per process, made after the log at
// start-up (see IQD_App.h for what it offers).
//
// The constructor makes, in order, the provider manager, the settings
// store, the font manager and the cover-up overlay manager; the destructor
// first closes the modules (OnAppClosing in creation order, Release in
// reverse), then deletes the font manager, the overlay manager right after
// it, the settings store and the provider manager.
//
// The main window, when it exists, hands itself over with SetMainWindow
// and SetUIMgr; until then every call that needs it answers null or does
// nothing. GUI thread only, but for IQD_App.h's exceptions.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "app/CQD_InstanceFactory.h"
#include "app/IQD_App.h"

class CQD_CoverupOverlayMgr;

// What the application object is made of. An empty member means the
// program's own; tests hand in stand-ins.
struct CQD_AppParts {
    std::function<std::unique_ptr<IQD_ProviderMgr>()> providerMgr;
    std::function<std::unique_ptr<IQD_RegistryManager>()> registry;
    std::function<std::unique_ptr<CQD_FontMgr>()> fontMgr;
    std::function<std::unique_ptr<CQD_CoverupOverlayMgr>(IQD_App*)> overlayMgr;
    InstanceFactory instanceFactory;
};

class CQD_App : public IQD_App {
public:
    explicit CQD_App(CQD_AppParts parts = {});
    ~CQD_App() override;
    CQD_App(const CQD_App&) = delete;
    CQD_App& operator=(const CQD_App&) = delete;

    // The main window and its UI manager (null to forget them).
    void SetMainWindow(IQD_MainFrame* frame, QWidget* window);
    void SetUIMgr(IQD_UIMgr* uiMgr);
    // Called by LoadSubInstances after the modules are made and before they
    // are told the application is ready: binds the UI items to them.
    void SetUiBindingHook(std::function<void()> hook);

    // Makes and registers the modules of StartupInstanceNames in order
    // (a module already made on request is kept; a name the factory does
    // not know is logged and skipped), runs the UI binding hook, then tells
    // each module it made, in order, that the application is ready.
    void LoadSubInstances();
    // OnAppClosing of every module in creation order, once (the exit order
    // tells them before the document windows close).
    void NotifyAppClosing();
    // NotifyAppClosing when nobody did, then Release in reverse order. The
    // destructor does it when nobody did.
    void CloseSubInstances();

    IQD_UIMgr* GetUIMgr() override { return m_uiMgr; }
    IQD_MainFrame* GetMainFrame() override { return m_mainFrame; }
    QWidget* GetMainWindow() override { return m_mainWindow; }
    IQD_RegistryManager* GetRegistryManager() override { return m_registry.get(); }
    IQD_ProviderMgr* GetProviderMgr() override { return m_providerMgr.get(); }
    CQD_FontMgr* GetFontMgr() override { return m_fontMgr.get(); }
    IQD_Base_Document* GetActiveDocument() override;

    IQD_Instance* GetInstance(const QString& name) override;
    IQD_Instance* FindInstance(const QString& name) override;
    bool RegisterInstance(IQD_Instance* instance) override;

    void RegisterFileTypeControl(IQD_FileTypeControl* control) override;
    IQD_FileTypeControl* FindFileTypeControl(const QString& path) override;
    // The registered controllers, in registration order.
    const std::vector<IQD_FileTypeControl*>& GetFileTypeControls() const { return m_fileTypeControls; }
    QStringList GetFileFilters() override;
    bool OpenDocumentFromBuffer(const char* data, qint64 size, const QString& name) override;

    QString GetUserName() override;
    void SetUserName(const QString& name) override { m_userName = name; }
    bool IsSnapshotToFile() override;
    QString GetVersionText() override;
    QString GetOfdVersionText() override;
    float ConvertUnit(float value, int fromUnit, int toUnit) override;

    bool IsEmbedded() override { return false; }
    bool IsFullScreen() override { return m_fullScreen; }
    bool IsReadingMode() override { return m_readingMode; }
    uint8_t IsContextMenuEnabled() override { return m_contextMenuEnabled; }
    bool IsAnnotEditBlocked() override { return m_annotEditBlocked; }
    // Nothing in the reader blocks annotation editing; tests do.
    void SetAnnotEditBlocked(bool blocked) { m_annotEditBlocked = blocked; }
    void SetShowMessagesFlag(bool show) override { m_showMessages = show; }
    bool GetShowMessagesFlag() override { return m_showMessages; }

    void SetUndoMgr(IUndoMgr* undo) override { m_undoMgr = undo; }
    IUndoMgr* GetUndoMgr() override { return m_undoMgr; }
    void SetEncryptService(IQD_EncryptMgr* service) override { m_encryptService = service; }
    IQD_EncryptMgr* GetEncryptService() override { return m_encryptService; }
    std::unique_ptr<XK::IESealProxy> CreateSealProxy() override;
    std::unique_ptr<IQD_OFD_ExportMgr> CreateExportMgr() override;
    void SetSealTransition(IQD_SealTransition* transition) override { m_sealTransition = transition; }
    IQD_SealTransition* GetSealTransition() override { return m_sealTransition; }
    void SetAnnotPropertyMgr(IQD_AnnotPropertyMgr* manager) override { m_annotPropertyMgr = manager; }
    IQD_AnnotPropertyMgr* GetAnnotPropertyMgr() override { return m_annotPropertyMgr; }
    void SetPageObjectPropertyMgr(IQD_PageObjectPropertyMgr* manager) override { m_pageObjectPropertyMgr = manager; }
    IQD_PageObjectPropertyMgr* GetPageObjectPropertyMgr() override { return m_pageObjectPropertyMgr; }
    void SetPageObjectOperate(IQD_PageObjectOperate* operate) override { m_pageObjectOperate = operate; }
    IQD_PageObjectOperate* GetPageObjectOperate() override { return m_pageObjectOperate; }
    void SetPrintMgr(IQD_PrintMgr* manager) override { m_printMgr = manager; }
    IQD_PrintMgr* GetPrintMgr() override { return m_printMgr; }
    void SetFindMgr(IQD_FindMgr* manager) override { m_findMgr = manager; }
    IQD_FindMgr* GetFindMgr() override { return m_findMgr; }

    void RegisterFontSettingNotify(IQD_FontSettingNotify* listener) override;
    const std::vector<IQD_FontSettingNotify*>& GetFontSettingNotifies() override { return m_fontListeners; }
    void SetTraceSourceCode(const QString& code) override { m_traceSourceCode = code; }
    QString GetTraceSourceCode() override { return m_traceSourceCode; }

    void EnterFullScreen() override;
    void ExitFullScreen() override;
    void MinimizeRibbon() override;
    void CheckNameSpace() override;
    void SetTextColor(const QColor& color) override;
    void SetOverlayWidget(QWidget* overlay) override;
    void OpenPendingDocuments() override;

    uint8_t AddCoverupOverlays(int pageIndex, XK::CRipContext* context, int purpose) override;
    CoverupSnapshot TakeCoverupSnapshot(IQD_Base_Document* document, const std::vector<int>& pageIndices,
                                        int purpose) override;
    void DrawWatermark(int, XK::CPdfRenderContext*, XK::RenderDevice*, int) override {}
    void DoNothing(CQD_RenderPage*, int) override {}

    void SaveReadingHistory(const ReadingHistoryRecord& record) override;
    bool LoadReadingHistory(const QString& path, ReadingHistoryRecord& record) override;

private:
    IQD_Instance* MakeInstance(const QString& name);
    IQD_FileTypeControl* FindControlByFirstPattern(const QString& pattern);

    InstanceFactory m_factory;
    std::unique_ptr<IQD_ProviderMgr> m_providerMgr;
    std::unique_ptr<IQD_RegistryManager> m_registry;
    std::unique_ptr<CQD_FontMgr> m_fontMgr;
    std::unique_ptr<CQD_CoverupOverlayMgr> m_overlayMgr;

    std::vector<IQD_Instance*> m_instances;  // owned, in registration order
    std::set<QString> m_making;               // names whose module is being made
    bool m_loading = false;                   // inside LoadSubInstances
    bool m_closingNotified = false;           // OnAppClosing told
    std::vector<IQD_Instance*> m_awaitingReady;
    std::vector<IQD_FileTypeControl*> m_fileTypeControls;
    std::vector<IQD_FontSettingNotify*> m_fontListeners;
    std::function<void()> m_uiBindingHook;

    IQD_MainFrame* m_mainFrame = nullptr;
    QWidget* m_mainWindow = nullptr;
    IQD_UIMgr* m_uiMgr = nullptr;
    QWidget* m_overlayWidget = nullptr;

    IUndoMgr* m_undoMgr = nullptr;
    IQD_EncryptMgr* m_encryptService = nullptr;
    IQD_SealTransition* m_sealTransition = nullptr;
    IQD_AnnotPropertyMgr* m_annotPropertyMgr = nullptr;
    IQD_PageObjectPropertyMgr* m_pageObjectPropertyMgr = nullptr;
    IQD_PageObjectOperate* m_pageObjectOperate = nullptr;
    IQD_PrintMgr* m_printMgr = nullptr;
    IQD_FindMgr* m_findMgr = nullptr;

    QString m_userName;
    QString m_traceSourceCode;
    uint8_t m_contextMenuEnabled = 1;
    bool m_showMessages = true;
    bool m_fullScreen = false;
    bool m_readingMode = false;
    bool m_annotEditBlocked = false;
};
