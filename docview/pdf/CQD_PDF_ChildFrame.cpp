/*
 * Ties an open PDF document to its window: the constructor builds the view area over the document,
 * the calls in between go on to the document, the display view or the PDF provider, and the
 * destructor takes everything down in a fixed order. The provider is looked up through the
 * application at each call; without one, tool and activation calls do nothing.
 */
#include "docview/pdf/CQD_PDF_ChildFrame.h"

#include <QObject>

#include "app/IQD_App.h"
#include "app/IQD_PanelMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_RegistryManager.h"
#include "app/IQD_UIMgr.h"
#include "app/IUndoMgr.h"
#include "docview/IQD_ToolHandler.h"
#include "docview/pdf/CQD_PDF_DisplayView.h"
#include "docview/pdf/CQD_PDF_Document.h"
#include "docview/pdf/CQD_PDF_ViewArea.h"
#include "docview/pdf/IQD_PDF_Provider.h"

namespace {

const QString kPreferGroup = QStringLiteral("prefersetting");

}  // namespace

CQD_PDF_ChildFrame::CQD_PDF_ChildFrame(IQD_App* app, CQD_PDF_Document* document, QWidget* parent)
    : CQD_ViewChildFrame(app, parent), m_app(app), m_document(document) {
    // Closing the window thus runs the destructor, which deletes the view area and the document.
    setAttribute(Qt::WA_DeleteOnClose);
    m_area = new CQD_PDF_ViewArea(app, this);
    m_area->SetUp(this, document);
    SetupLayout(m_area, true, true, false);
}

CQD_PDF_ChildFrame::~CQD_PDF_ChildFrame() {
    // Comes first, while the view area, the document and its file path all still exist.
    SaveReadingHistoryOnClose();
    if (IQD_PDF_Provider* provider = Provider()) provider->BroadcastDocumentClosed(m_document);
    DestroySidePanels();
    // Cleared only after the broadcast, so the document still has its path while the handlers hear
    // of the closing.
    if (m_document) m_document->SetFilePath(QString());
    // Deleted by hand because Qt deletes child widgets in the QWidget base destructor, which runs
    // after this body, when the document is already gone.
    delete m_area;  // the display view goes with it, its sizing thread joined first
    m_area = nullptr;
    // The document's undo steps hold pointers into it; they go before it
    // does (after the handlers and the tool, which may still record a
    // last step as the window closes).
    if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr) undo->ForgetDocument(m_document);
    delete m_document;
    m_document = nullptr;
}

IQD_PDF_Provider* CQD_PDF_ChildFrame::Provider() {
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    return providers ? providers->GetPDFProvider() : nullptr;
}

CQD_PDF_DisplayView* CQD_PDF_ChildFrame::GetPDFDisplayView() const {
    return m_area ? m_area->GetDisplayView() : nullptr;
}

CQD_DisplayViewBase* CQD_PDF_ChildFrame::DisplayViewBase() const { return GetPDFDisplayView(); }

void CQD_PDF_ChildFrame::Activate() {
    if (IQD_PDF_Provider* provider = Provider()) provider->BroadcastDocumentActivated(m_document);
}

void CQD_PDF_ChildFrame::Deactivate() {
    if (IQD_PDF_Provider* provider = Provider()) provider->BroadcastDocumentDeactivated(m_document);
}

IQD_Base_Document* CQD_PDF_ChildFrame::GetDocument() { return m_document; }

QString CQD_PDF_ChildFrame::GetSourceFileName() { return m_document ? m_document->GetSourceFileName() : QString(); }

QString CQD_PDF_ChildFrame::GetCurrentToolName() {
    IQD_PDF_Provider* provider = Provider();
    IQD_ToolHandler* tool = provider ? provider->GetCurrentToolHandler() : nullptr;
    return tool ? tool->GetName() : QString();
}

void CQD_PDF_ChildFrame::SetCurrentTool(const QString& name) {
    if (IQD_PDF_Provider* provider = Provider()) provider->SetCurrentTool(name);
}

int CQD_PDF_ChildFrame::GetPageCount() { return m_document ? m_document->GetPageCount() : 0; }

void CQD_PDF_ChildFrame::GoToDestination(int pageIndex) {
    if (CQD_PDF_DisplayView* view = GetPDFDisplayView()) view->GoToPageTop(pageIndex);
}

// A preference that is unset or false changes nothing: this does not show a hidden bar again or
// leave full screen.
void CQD_PDF_ChildFrame::ApplyViewPreferences() {
    IQD_RegistryManager* settings = m_app ? m_app->GetRegistryManager() : nullptr;
    if (!settings) return;
    // Settings were found, so m_app is not null and needs no further check below.
    IQD_UIMgr* ui = m_app->GetUIMgr();
    IQD_PanelMgr* panels = ui ? ui->GetPanelMgr() : nullptr;
    const char* page = nullptr;
    switch (settings->Value(QStringLiteral("NavPanel"), 0, kPreferGroup).toInt()) {
        case 2: page = "ThumbnailPanel"; break;
        case 5: page = "FileAttachmentPanel"; break;
        case 6: page = "BookmarkPanel"; break;
        // Other values, the default 0 among them, leave page null and the side panel as it is.
        default: break;
    }
    if (page && panels) {
        panels->SetPanelVisible(this, true);
        // Without a loaded translation tr() returns the key itself, so ShowPage gets either the
        // translated name or the plain key.
        panels->ShowPage(this, QObject::tr(page));
    }
    if (settings->Value(QStringLiteral("HideStatusBar"), false, kPreferGroup).toBool() && GetStatusBarWidget()) {
        GetStatusBarWidget()->hide();
    }
    if (settings->Value(QStringLiteral("HideToolBar"), false, kPreferGroup).toBool()) m_app->MinimizeRibbon();
    if (settings->Value(QStringLiteral("FullScreen"), false, kPreferGroup).toBool()) m_app->EnterFullScreen();
}
