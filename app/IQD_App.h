// The application object as the modules see it: the services of the
// process (settings store, providers, fonts, undo, the services modules
// install for each other), the module registry, the file-type controllers,
// the main window's parts, the reading history and a few application-wide
// flags. CQD_App implements it; there is one per process.
//
// GUI thread only, except GetRegistryManager (the store is thread-safe)
// and AddCoverupOverlays, which the print thread calls. Whatever needs the
// main window answers null or does nothing before the window exists. The
// application keeps the services installed through the setters without
// owning them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/CoverupSnapshot.h"
#include "app/ReadingHistoryRecord.h"

class CQD_FontMgr;
class CQD_RenderPage;
class IQD_AnnotPropertyMgr;
class IQD_Base_Document;
class IQD_EncryptMgr;
class IQD_FileTypeControl;
class IQD_FindMgr;
class IQD_FontSettingNotify;
class IQD_Instance;
class IQD_MainFrame;
class IQD_OFD_ExportMgr;
class IQD_PageObjectOperate;
class IQD_PageObjectPropertyMgr;
class IQD_PrintMgr;
class IQD_ProviderMgr;
class IQD_RegistryManager;
class IQD_SealTransition;
class IQD_UIMgr;
class IUndoMgr;
class QColor;
class QWidget;

namespace XK {
class CPdfRenderContext;
class CRipContext;
class IESealProxy;
class RenderDevice;
}  // namespace XK

// Length units of ConvertUnit.
enum AppUnit { kUnitPoint = 0, kUnitInch = 1, kUnitCentimetre = 2, kUnitMillimetre = 3 };

class IQD_App {
public:
    virtual ~IQD_App() = default;

    // The main window's parts; null before the window exists.
    virtual IQD_UIMgr* GetUIMgr() = 0;
    virtual IQD_MainFrame* GetMainFrame() = 0;
    // The parent of dialogs, docks and message boxes.
    virtual QWidget* GetMainWindow() = 0;
    // Never null.
    virtual IQD_RegistryManager* GetRegistryManager() = 0;
    virtual IQD_ProviderMgr* GetProviderMgr() = 0;
    virtual CQD_FontMgr* GetFontMgr() = 0;
    // The document of the active document window; null without one.
    virtual IQD_Base_Document* GetActiveDocument() = 0;

    // The registered module of that name; a module the factory knows but
    // that does not exist yet is made, registered and told the
    // application is ready first. Null for an unknown name.
    virtual IQD_Instance* GetInstance(const QString& name) = 0;
    // The registered module of that name; never makes one.
    virtual IQD_Instance* FindInstance(const QString& name) = 0;
    // Appends the module, which the application owns from then on; false
    // (the caller keeps it) for a null module or a name already taken.
    virtual bool RegisterInstance(IQD_Instance* instance) = 0;

    // Controllers are kept in registration order, not owned; null ignored.
    virtual void RegisterFileTypeControl(IQD_FileTypeControl* control) = 0;
    // The first controller that claims the path; null when none does.
    virtual IQD_FileTypeControl* FindFileTypeControl(const QString& path) = 0;
    // The open dialog's filters: "所有支持的文件(...)" over every pattern,
    // then each controller's items' Chinese texts.
    virtual QStringList GetFileFilters() = 0;
    // Opens bytes in memory ("PK": an OFD package, "%PDF": a PDF file) in
    // a window titled name; the new document is then the active one.
    virtual bool OpenDocumentFromBuffer(const char* data, qint64 size, const QString& name) = 0;

    // The user name written as an annotation's Creator.
    virtual QString GetUserName() = 0;
    // Replaces the held name; stores nothing.
    virtual void SetUserName(const QString& name) = 0;
    virtual bool IsSnapshotToFile() = 0;
    virtual QString GetVersionText() = 0;
    virtual QString GetOfdVersionText() = 0;
    // value converted between AppUnit codes: 0 for a from-unit outside
    // 0..3; inches for a to-unit other than 0, 2 and 3.
    virtual float ConvertUnit(float value, int fromUnit, int toUnit) = 0;

    virtual bool IsEmbedded() = 0;
    virtual bool IsFullScreen() = 0;
    virtual bool IsReadingMode() = 0;
    virtual uint8_t IsContextMenuEnabled() = 0;
    virtual bool IsAnnotEditBlocked() = 0;
    // The main window shows its open-failure message only while set, and
    // sets it again after every failed open.
    virtual void SetShowMessagesFlag(bool show) = 0;
    virtual bool GetShowMessagesFlag() = 0;

    // Made for the caller, who owns what they make. A seal proxy for a
    // document of the application (its parser holds it, so it must outlive
    // the parser): it forwards to the module "OFD_Seal" when there is one,
    // else draws the built-in seal pictures; the module is looked up here,
    // on the GUI thread, since renderers ask the proxy on their own threads.
    // An export manager that draws with the render engine and reads the OFD
    // page text.
    virtual std::unique_ptr<XK::IESealProxy> CreateSealProxy() = 0;
    virtual std::unique_ptr<IQD_OFD_ExportMgr> CreateExportMgr() = 0;

    // Services that modules install; null until installed.
    virtual void SetUndoMgr(IUndoMgr* undo) = 0;
    virtual IUndoMgr* GetUndoMgr() = 0;
    virtual void SetEncryptService(IQD_EncryptMgr* service) = 0;
    virtual IQD_EncryptMgr* GetEncryptService() = 0;
    virtual void SetSealTransition(IQD_SealTransition* transition) = 0;
    virtual IQD_SealTransition* GetSealTransition() = 0;
    virtual void SetAnnotPropertyMgr(IQD_AnnotPropertyMgr* manager) = 0;
    virtual IQD_AnnotPropertyMgr* GetAnnotPropertyMgr() = 0;
    virtual void SetPageObjectPropertyMgr(IQD_PageObjectPropertyMgr* manager) = 0;
    virtual IQD_PageObjectPropertyMgr* GetPageObjectPropertyMgr() = 0;
    virtual void SetPageObjectOperate(IQD_PageObjectOperate* operate) = 0;
    virtual IQD_PageObjectOperate* GetPageObjectOperate() = 0;
    virtual void SetPrintMgr(IQD_PrintMgr* manager) = 0;
    virtual IQD_PrintMgr* GetPrintMgr() = 0;
    virtual void SetFindMgr(IQD_FindMgr* manager) = 0;
    virtual IQD_FindMgr* GetFindMgr() = 0;

    // Listeners of the ribbon's font controls, told in registration order.
    virtual void RegisterFontSettingNotify(IQD_FontSettingNotify* listener) = 0;
    virtual const std::vector<IQD_FontSettingNotify*>& GetFontSettingNotifies() = 0;
    virtual void SetTraceSourceCode(const QString& code) = 0;
    virtual QString GetTraceSourceCode() = 0;

    // Forwarded to the main window; nothing without it.
    virtual void EnterFullScreen() = 0;
    virtual void ExitFullScreen() = 0;
    virtual void MinimizeRibbon() = 0;
    virtual void CheckNameSpace() = 0;
    virtual void SetTextColor(const QColor& color) = 0;
    virtual void SetOverlayWidget(QWidget* overlay) = 0;
    virtual void OpenPendingDocuments() = 0;

    // Drawing hooks: the cover-up rectangles of the active OFD document
    // added to a page's render context (purpose 0 view, 1 print; the
    // result is not used); the overlay items of a PDF page; the page hook
    // of the OFD render proxy. The last two do nothing.
    virtual uint8_t AddCoverupOverlays(int pageIndex, XK::CRipContext* context, int purpose) = 0;
    // For a print job (GUI thread, before the job starts): the cover-up
    // rectangles of those pages of document (the one printed, whichever
    // window is active), when the switch of purpose (1 printing) is on;
    // empty for a document that is not OFD, or none. The job adds them on
    // its own thread (CoverupSnapshot::AddTo).
    virtual CoverupSnapshot TakeCoverupSnapshot(IQD_Base_Document* /*document*/,
                                                const std::vector<int>& /*pageIndices*/, int /*purpose*/) {
        return {};
    }
    virtual void DrawWatermark(int pageIndex, XK::CPdfRenderContext* context, XK::RenderDevice* device,
                               int flags) = 0;
    virtual void DoNothing(CQD_RenderPage* page, int flags) = 0;

    // The reading position of a file under "HistoryRecord".
    virtual void SaveReadingHistory(const ReadingHistoryRecord& record) = 0;
    // True, with record filled, when the file has a stored position.
    virtual bool LoadReadingHistory(const QString& path, ReadingHistoryRecord& record) = 0;
};
