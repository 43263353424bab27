// The find module "OFD_Find": made on the first request for it, owned by
// the application until exit. It owns the two find engines (OFD and PDF
// documents), a document-event handler for each kind and the find manager,
// and serves the ribbon's find box (text, options menu, previous, next)
// and the command that shows or hides the advanced find panel.
//
// The commands reach it through the command set "OFD_Find"
// (FindCommandSet), registered by the shell at start-up, so that the find
// box's state shows before the module exists. GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "app/IQD_Instance.h"
#include "app/ui/UiCommandSet.h"

class CQD_AdvFindDialog;
class CQD_FindDockWidget;
class CQD_FindEngine;
class CQD_FindMgr;
class CQD_PDF_FindEngine;
class CQD_OFDFind_DocEventHandler;
class CQD_PDFFind_DocEventHandler;
class CQD_OFD_FindEngine;
class IQD_App;
class IQD_Base_Document;
class QLineEdit;

// Command ids of the find box and the advanced find panel.
enum FindCommandId {
    kCmdFindFullSearch = 11171,
    kCmdFindEdit = 11172,
    kCmdFindFilter = 11173,
    kCmdFindPrev = 11174,
    kCmdFindNext = 11175,
};

class CQD_Find_Instance : public IQD_Instance {
public:
    explicit CQD_Find_Instance(IQD_App* app);
    ~CQD_Find_Instance() override;

    QString GetName() override { return QStringLiteral("OFD_Find"); }
    void OnAppClosing() override;

    // The engine of the active document's kind: the PDF engine for a PDF
    // document, the OFD engine otherwise.
    CQD_FindEngine* GetEngine();
    CQD_FindEngine* GetEngineFor(IQD_Base_Document* document);
    CQD_OFD_FindEngine* GetOFDEngine() { return m_ofdEngine.get(); }
    CQD_PDF_FindEngine* GetPDFEngine() { return m_pdfEngine.get(); }
    // Both engines, OFD first.
    std::vector<CQD_FindEngine*> GetEngines();
    // Shows the advanced find panel (made on first use) or hides it.
    void ToggleAdvancedFind();

    // The module of the application, made on request; null without one.
    static CQD_Find_Instance* Get(IQD_App* app);
    // The module when it exists; never makes it.
    static CQD_Find_Instance* Find(IQD_App* app);
    // The ribbon's find box; null when the ribbon has none.
    static QLineEdit* FindBox(IQD_App* app);

private:
    IQD_App* m_app;
    std::unique_ptr<CQD_FindMgr> m_findMgr;
    std::unique_ptr<CQD_OFD_FindEngine> m_ofdEngine;
    std::unique_ptr<CQD_OFDFind_DocEventHandler> m_ofdHandler;
    std::unique_ptr<CQD_PDF_FindEngine> m_pdfEngine;
    std::unique_ptr<CQD_PDFFind_DocEventHandler> m_pdfHandler;
};

// The process's advanced find dock and its dialog; null until the panel
// was first shown (and after the main window took them with it).
CQD_FindDockWidget* GetFindDock();
CQD_AdvFindDialog* GetAdvFindDialog();

bool FindOnCommand(IQD_App* app, int id);
bool FindIsCommandEnabled(IQD_App* app, int id);
bool FindIsCommandChecked(IQD_App* app, int id);
// The set of "OFD_Find": the commands above, the find box's text hook and
// the options menu of the filter button.
UiCommandSet FindCommandSet();
