/*
 * Makes the print manager and installs it in the application; on destruction it is taken out only
 * if the application still holds this same one, so a replacement stays installed.
 */
#include "print/CQD_Print_Instance.h"

#include "app/IQD_App.h"
#include "print/CQD_PrintMgr.h"

CQD_Print_Instance::CQD_Print_Instance(IQD_App* app) : m_app(app), m_printMgr(std::make_unique<CQD_PrintMgr>(app)) {
    if (m_app) m_app->SetPrintMgr(m_printMgr.get());
}

CQD_Print_Instance::~CQD_Print_Instance() {
    if (m_app && m_app->GetPrintMgr() == m_printMgr.get()) m_app->SetPrintMgr(nullptr);
}

CQD_Print_Instance* CQD_Print_Instance::Get(IQD_App* app) {
    return app ? dynamic_cast<CQD_Print_Instance*>(app->FindInstance(QStringLiteral("OFD_Print"))) : nullptr;
}
