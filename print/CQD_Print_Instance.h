// The print module "OFD_Print", fourth of the start-up order: it owns the
// print manager and installs it with IQD_App::SetPrintMgr (and removes it
// again when it goes). The print command (10005, Ctrl+P, the quick-access
// item "Ribbon_QA_Print") reaches the manager through the runner the
// composition root installs with the module. GUI thread only.
#pragma once

#include <memory>

#include <QString>

#include "app/IQD_Instance.h"

class CQD_PrintMgr;
class IQD_App;

class CQD_Print_Instance : public IQD_Instance {
public:
    explicit CQD_Print_Instance(IQD_App* app);
    ~CQD_Print_Instance() override;
    CQD_Print_Instance(const CQD_Print_Instance&) = delete;
    CQD_Print_Instance& operator=(const CQD_Print_Instance&) = delete;

    QString GetName() override { return QStringLiteral("OFD_Print"); }
    CQD_PrintMgr* GetManager() { return m_printMgr.get(); }

    // The module of the application; null without one.
    static CQD_Print_Instance* Get(IQD_App* app);

private:
    IQD_App* m_app;
    std::unique_ptr<CQD_PrintMgr> m_printMgr;
};
