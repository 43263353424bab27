// The annotation module "OFD_BaseAnnot": it owns the annotation handler
// manager (installed in the OFD provider, where the modules of the
// annotation kinds register their handlers), the property manager with the
// dialog "标注属性" (installed in the application) and the document-event
// handler that keeps selections consistent. Its command set "OFD_BaseAnnot"
// serves the context menu "Annot" (删除, 属性, 注释弹出框) and the exchange
// commands 导入 and 导出. GUI thread only.
#pragma once

#include <memory>

#include "annot/AnnotUiSeams.h"
#include "app/IQD_Instance.h"

class CQD_AnnotHandlerMgr;
class CQD_AnnotPropertyMgr;
class CQD_BA_DocEventHandler;
class IQD_App;

inline constexpr int kCommandAnnotDelete = 10970;
inline constexpr int kCommandAnnotProperties = 10971;
inline constexpr int kCommandAnnotPopup = 10973;

class CQD_BA_Instance final : public IQD_Instance {
public:
    explicit CQD_BA_Instance(IQD_App* app);
    ~CQD_BA_Instance() override;
    CQD_BA_Instance(const CQD_BA_Instance&) = delete;
    CQD_BA_Instance& operator=(const CQD_BA_Instance&) = delete;

    QString GetName() override;

    CQD_AnnotHandlerMgr* GetHandlerMgr() const { return m_handlers.get(); }
    CQD_AnnotPropertyMgr* GetPropertyMgr() const { return m_properties.get(); }
    // The module's dialogs and messages (tests replace them).
    AnnotUiSeams& Seams() { return m_seams; }

private:
    IQD_App* m_app;
    AnnotUiSeams m_seams;
    std::unique_ptr<CQD_AnnotHandlerMgr> m_handlers;
    std::unique_ptr<CQD_AnnotPropertyMgr> m_properties;
    std::unique_ptr<CQD_BA_DocEventHandler> m_events;
};

// The context-menu commands of the active document's current annotation.
bool ExecuteAnnotCommand(IQD_App* app, int id);
bool IsAnnotCommandEnabled(IQD_App* app, int id);
bool IsAnnotCommandVisible(IQD_App* app, int id);
// The module registered in the application, or null.
CQD_BA_Instance* FindAnnotModule(IQD_App* app);
