/*
 * Routes the ribbon's find commands to one of two engines, picked by the active document's type,
 * and passes document events on to the engines and the advanced find dialog. Executing a command
 * makes the module on request, while the enabled query only looks up an existing one. Each engine
 * holds its own search text, so the find box is copied into the chosen engine before a step. The
 * dock lives outside the module behind a guarded pointer; handlers and the find manager reach its
 * dialog through free functions and skip it while it is absent.
 */
#include "docview/find/CQD_Find_Instance.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/ui/CQD_RibbonMenu.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/find/CQD_AdvFindDialog.h"
#include "docview/find/CQD_FindDockWidget.h"
#include "docview/find/CQD_FindMgr.h"
#include "docview/find/CQD_PDF_FindEngine.h"
#include "docview/find/CQD_OFDFind_DocEventHandler.h"
#include "docview/find/CQD_OFD_FindEngine.h"

namespace {

constexpr int kOfdKind = 2;
constexpr int kPdfKind = 3;

// One dock and dialog per process. The main window is their parent and
// deletes them with it.
QPointer<CQD_FindDockWidget>& Dock() {
    // The QPointer turns null when the main window deletes the dock, so later callers see no dock
    // instead of a dangling address.
    static QPointer<CQD_FindDockWidget> dock;
    return dock;
}

bool IsSearchable(IQD_Base_Document* document) {
    // A null document gets kind 0, which equals neither constant and so counts as not searchable.
    const int kind = document ? document->GetDocType() : 0;
    return kind == kOfdKind || kind == kPdfKind;
}

}  // namespace

CQD_Find_Instance::CQD_Find_Instance(IQD_App* app) : m_app(app) {
    // The engine comes before its handler because the handler keeps the raw engine pointer.
    // Without a provider the handler is still made but receives no events.
    m_ofdEngine = std::make_unique<CQD_OFD_FindEngine>(m_app);
    m_ofdHandler = std::make_unique<CQD_OFDFind_DocEventHandler>(m_app, m_ofdEngine.get());
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    if (IQD_OFD_Provider* ofd = providers ? providers->GetOFDProvider() : nullptr)
        ofd->RegisterDocEventHandler(m_ofdHandler.get());
    m_pdfEngine = std::make_unique<CQD_PDF_FindEngine>(m_app);
    m_pdfHandler = std::make_unique<CQD_PDFFind_DocEventHandler>(m_app, m_pdfEngine.get());
    if (IQD_PDF_Provider* pdf = providers ? providers->GetPDFProvider() : nullptr)
        pdf->RegisterDocEventHandler(m_pdfHandler.get());
    m_findMgr = std::make_unique<CQD_FindMgr>(m_app);
    if (m_app) m_app->SetFindMgr(m_findMgr.get());
}

CQD_Find_Instance::~CQD_Find_Instance() {
    // Clears the application's pointer before the manager is destroyed, and only when it is still
    // this one, so a manager installed later by other code stays in place.
    if (m_app && m_app->GetFindMgr() == m_findMgr.get()) m_app->SetFindMgr(nullptr);
    m_findMgr.reset();
    m_ofdEngine.reset();
    m_ofdHandler.reset();
    m_pdfEngine.reset();
    m_pdfHandler.reset();
}

void CQD_Find_Instance::OnAppClosing() {
    if (CQD_AdvFindDialog* dialog = GetAdvFindDialog()) dialog->StopSearch();
}

std::vector<CQD_FindEngine*> CQD_Find_Instance::GetEngines() { return {m_ofdEngine.get(), m_pdfEngine.get()}; }

void CQD_Find_Instance::ToggleAdvancedFind() {
    IQD_MainFrame* mainFrame = m_app ? m_app->GetMainFrame() : nullptr;
    if (!mainFrame) return;
    QPointer<CQD_FindDockWidget>& dock = Dock();
    // Three cases: no dock yet, so one is made, added and shown; a visible dock is taken out of
    // the frame; an existing but hidden dock is added again and shown, keeping the same dialog.
    // Adding and removing must use the same name.
    if (!dock) {
        dock = new CQD_FindDockWidget(m_app, m_app->GetMainWindow());
        mainFrame->AddDockWidget(QObject::tr("FindDocWidget"), dock);
        dock->show();
    } else if (dock->isVisible()) {
        mainFrame->RemoveDockWidget(QObject::tr("FindDocWidget"));
    } else {
        mainFrame->AddDockWidget(QObject::tr("FindDocWidget"), dock);
        dock->show();
    }
}

CQD_FindDockWidget* GetFindDock() { return Dock().data(); }

CQD_AdvFindDialog* GetAdvFindDialog() {
    CQD_FindDockWidget* dock = Dock().data();
    return dock ? dock->GetDialog() : nullptr;
}

CQD_FindEngine* CQD_Find_Instance::GetEngine() { return GetEngineFor(m_app ? m_app->GetActiveDocument() : nullptr); }

CQD_FindEngine* CQD_Find_Instance::GetEngineFor(IQD_Base_Document* document) {
    // Only the PDF kind is tested, so a null document or any other kind gets the OFD engine.
    // Callers that need a searchable document must check that themselves.
    if (document && document->GetDocType() == kPdfKind) return m_pdfEngine.get();
    return m_ofdEngine.get();
}

CQD_Find_Instance* CQD_Find_Instance::Get(IQD_App* app) {
    // The cast gives null when the instance under this name is of another class, so callers must
    // test the result even with a valid application.
    return app ? dynamic_cast<CQD_Find_Instance*>(app->GetInstance(QStringLiteral("OFD_Find"))) : nullptr;
}

CQD_Find_Instance* CQD_Find_Instance::Find(IQD_App* app) {
    return app ? dynamic_cast<CQD_Find_Instance*>(app->FindInstance(QStringLiteral("OFD_Find"))) : nullptr;
}

QLineEdit* CQD_Find_Instance::FindBox(IQD_App* app) {
    IQD_UIMgr* ui = app ? app->GetUIMgr() : nullptr;
    return ui ? ui->GetItemLineEdit(QStringLiteral("Ribbon_Item_Find_Edit")) : nullptr;
}

// ---- commands ------------------------------------------------------------------------

bool FindOnCommand(IQD_App* app, int id) {
    if (!app) return false;
    IQD_Base_Document* document = app->GetActiveDocument();
    switch (id) {
        case kCmdFindFullSearch: {
            CQD_Find_Instance* module = CQD_Find_Instance::Get(app);
            if (!module) return false;
            module->ToggleAdvancedFind();
            return true;
        }
        case kCmdFindEdit: {
            if (!document) return false;
            QLineEdit* box = CQD_Find_Instance::FindBox(app);
            // A missing or empty box starts no search, yet the command still counts as handled.
            if (box && !box->text().isEmpty()) {
                CQD_Find_Instance* module = CQD_Find_Instance::Get(app);
                CQD_FindEngine* engine = module ? module->GetEngine() : nullptr;
                if (!engine) return false;
                engine->SetSearchText(box->text());
                engine->FindNext(0);
            }
            return true;
        }
        case kCmdFindPrev:
        case kCmdFindNext: {
            if (!document) return false;
            QLineEdit* box = CQD_Find_Instance::FindBox(app);
            // An empty box ends the command here. With no box at all the step goes on, using the
            // text the engine already holds.
            if (box && box->text().isEmpty()) return true;
            CQD_Find_Instance* module = CQD_Find_Instance::Get(app);
            CQD_FindEngine* engine = module ? module->GetEngine() : nullptr;
            if (!engine) return false;
            if (box) engine->SetSearchText(box->text());
            engine->FindNext(id == kCmdFindPrev ? 1 : 0);
            return true;
        }
        default:
            return false;
    }
}

bool FindIsCommandEnabled(IQD_App* app, int id) {
    // Answered before the application and document checks, so the panel can be opened with no
    // document.
    if (id == kCmdFindFullSearch) return true;
    // Relies on the ids being contiguous: 11172 to 11175 pass. A new find command needs an id
    // inside this range or a test of its own.
    if (!app || id < kCmdFindEdit || id > kCmdFindNext) return false;
    IQD_Base_Document* document = app->GetActiveDocument();
    if (!IsSearchable(document)) return false;
    if (id == kCmdFindEdit || id == kCmdFindFilter) return true;
    QLineEdit* box = CQD_Find_Instance::FindBox(app);
    if (!box || box->text().isEmpty()) return false;
    // Without the module no document has a find state, so none searches.
    CQD_Find_Instance* module = CQD_Find_Instance::Find(app);
    CQD_FindEngine* engine = module ? module->GetEngineFor(document) : nullptr;
    // No module means no running search, so the buttons stay enabled. A document without a find
    // state reports 0, which is kFindIdle, and is enabled too; only a search in progress disables
    // previous and next.
    return !engine || engine->GetFindStatus(document) != kFindSearching;
}

bool FindIsCommandChecked(IQD_App* /*app*/, int id) {
    CQD_FindDockWidget* dock = GetFindDock();
    return id == kCmdFindFullSearch && dock && dock->isVisible();
}

namespace {

// The options menu of the filter button: two checkable items over bits of
// the find-box options word of the active document's engine.
void BuildFilterMenu(IQD_App* app, int /*id*/, QToolButton* button) {
    if (!button) return;
    IQD_UIMgr* ui = app ? app->GetUIMgr() : nullptr;
    const QString name = QStringLiteral("Ribbon_Menu_Find_Filter");
    CQD_RibbonMenu* menu = ui ? ui->CreateRibbonMenu(name, button->parentWidget()) : nullptr;
    if (!menu) menu = new CQD_RibbonMenu(name, button->parentWidget());
    struct Entry {
        const char* text;
        const char* name;
        int id;
        uint32_t bit;
    };
    static const Entry kEntries[] = {
        {"整词匹配(&W)", "Ribbon_Item_Find_WholeWord", 101, kFindWholeWord},
        {"区分大小写(&C)", "Ribbon_Item_Find_CaseSensitivity", 102, kFindMatchCase},
    };
    for (const Entry& entry : kEntries) {
        // Captured by value below, since the callbacks run long after this loop has ended.
        const uint32_t bit = entry.bit;
        menu->AddItem(
            QObject::tr(entry.text), QLatin1String(entry.name), entry.id,
            [app, bit] {
                CQD_Find_Instance* module = CQD_Find_Instance::Get(app);
                if (CQD_FindEngine* engine = module ? module->GetEngine() : nullptr)
                    engine->SetFindFlags(engine->GetFindFlags() ^ bit);
            },
            [app, bit] {
                CQD_Find_Instance* module = CQD_Find_Instance::Get(app);
                // Looked up on every query, so one menu shows the options of whichever engine
                // serves the active document at that moment.
                CQD_FindEngine* engine = module ? module->GetEngine() : nullptr;
                return engine && (engine->GetFindFlags() & bit) != 0;
            },
            true);
    }
    button->setMenu(menu);
    // InstantPopup opens the menu on a press, without triggering an action of the button itself.
    button->setPopupMode(QToolButton::InstantPopup);
}

}  // namespace

UiCommandSet FindCommandSet() {
    UiCommandSet set;
    set.name = QStringLiteral("OFD_Find");
    set.exec = FindOnCommand;
    set.enabled = FindIsCommandEnabled;
    set.checked = FindIsCommandChecked;
    // Only the active document's engine gets the typed text. After a switch to the other kind,
    // that engine still has its older text until the edit, previous or next command copies the box
    // again.
    set.textChanged = [](IQD_App* app, int /*id*/, const QVariant& text) {
        CQD_Find_Instance* module = CQD_Find_Instance::Get(app);
        if (CQD_FindEngine* engine = module ? module->GetEngine() : nullptr) engine->SetSearchText(text.toString());
    };
    set.buildMenu = BuildFilterMenu;
    return set;
}

// ---- document events and the find manager ------------------------------------------

void CQD_OFDFind_DocEventHandler::OnDocumentOpened(IQD_Base_Document* document) {
    if (CQD_AdvFindDialog* dialog = GetAdvFindDialog()) dialog->OnDocumentOpened(document);
}

void CQD_OFDFind_DocEventHandler::OnDocumentClosed(IQD_Base_Document* document) {
    // The state is dropped even when no dialog exists, because find-next works without the panel.
    if (m_engine) m_engine->ForgetDocument(document);
    if (CQD_AdvFindDialog* dialog = GetAdvFindDialog()) dialog->OnDocumentClosed(document);
}

void CQD_OFDFind_DocEventHandler::OnDocumentActivated(IQD_Base_Document* document) {
    if (CQD_AdvFindDialog* dialog = GetAdvFindDialog()) dialog->OnDocumentActivated(document);
}

void CQD_OFDFind_DocEventHandler::OnDocumentDeactivated(IQD_Base_Document* document) {
    if (CQD_AdvFindDialog* dialog = GetAdvFindDialog()) dialog->OnDocumentDeactivated(document);
}

void CQD_OFDFind_DocEventHandler::OnPagesChanging(IQD_Base_Document* document) {
    // Only marks the state; the restart waits for the document's next find, so several changes in
    // a row cost one restart.
    if (m_engine) m_engine->MarkDocumentChanged(document);
}

void CQD_OFDFind_DocEventHandler::OnPageContentChanged(IQD_Base_Document* document) {
    if (m_engine) m_engine->MarkDocumentChanged(document);
}

void CQD_PDFFind_DocEventHandler::OnDocumentOpened(IQD_Base_Document* document) {
    if (CQD_AdvFindDialog* dialog = GetAdvFindDialog()) dialog->OnDocumentOpened(document);
}

void CQD_PDFFind_DocEventHandler::OnDocumentClosed(IQD_Base_Document* document) {
    if (m_engine) m_engine->ForgetDocument(document);
    if (CQD_AdvFindDialog* dialog = GetAdvFindDialog()) dialog->OnDocumentClosed(document);
}

void CQD_PDFFind_DocEventHandler::OnDocumentActivated(IQD_Base_Document* document) {
    if (CQD_AdvFindDialog* dialog = GetAdvFindDialog()) dialog->OnDocumentActivated(document);
}

void CQD_PDFFind_DocEventHandler::OnDocumentDeactivated(IQD_Base_Document* document) {
    if (CQD_AdvFindDialog* dialog = GetAdvFindDialog()) dialog->OnDocumentDeactivated(document);
}

void CQD_FindMgr::ResetAdvancedFind() {
    // Does nothing before the panel is first shown, as there is no dialog to reset.
    if (CQD_AdvFindDialog* dialog = GetAdvFindDialog()) dialog->Reset();
}
