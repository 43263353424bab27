// The module "PDF_Provider": the PDF provider (see IQD_PDF_Provider.h) as a
// module of the application. Made second at start-up; it registers itself
// with the provider manager, makes and registers the PDF file-type
// controller (which builds the PDF windows) and files the "Hand" tool.
//
// The destructor deactivates the current tool, deletes every tool and
// unregisters the provider. GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "app/IQD_Instance.h"
#include "docview/CQD_ToolRegistry.h"
#include "docview/pdf/IQD_PDF_Provider.h"

class CQD_PDF_FileTypeControl;
class IQD_App;

class CQD_PDF_ProviderInstance final : public IQD_Instance, public IQD_PDF_Provider {
public:
    explicit CQD_PDF_ProviderInstance(IQD_App* app);
    ~CQD_PDF_ProviderInstance() override;
    CQD_PDF_ProviderInstance(const CQD_PDF_ProviderInstance&) = delete;
    CQD_PDF_ProviderInstance& operator=(const CQD_PDF_ProviderInstance&) = delete;

    QString GetName() override { return QStringLiteral("PDF_Provider"); }
    CQD_PDF_FileTypeControl* GetFileTypeControl() { return m_control.get(); }

    void RegisterDocEventHandler(IQD_PDF_DocEventHandler* handler) override;
    IQD_ToolHandler* GetCurrentToolHandler() override { return m_tools.GetCurrent(); }
    IQD_ToolHandler* GetToolHandler(const QString& name) override { return m_tools.Get(name); }
    void SetCurrentTool(const QString& name) override { m_tools.SetCurrent(name); }
    QString GetCurrentToolName() override { return m_tools.GetCurrentName(); }
    void RegisterToolHandler(IQD_ToolHandler* tool) override { m_tools.Register(tool); }

    void BroadcastDocumentOpened(IQD_Base_Document* document) override;
    void BroadcastDocumentClosed(IQD_Base_Document* document) override;
    void BroadcastDocumentActivated(IQD_Base_Document* document) override;
    void BroadcastDocumentDeactivated(IQD_Base_Document* document) override;

private:
    template <typename Event>
    void Broadcast(Event event, IQD_Base_Document* document);

    IQD_App* m_app;
    std::unique_ptr<CQD_PDF_FileTypeControl> m_control;
    CQD_ToolRegistry m_tools;
    std::vector<IQD_PDF_DocEventHandler*> m_handlers;
};
