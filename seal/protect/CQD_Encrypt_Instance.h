// The module "Doc_Encrypt": owns the prompt service for protected documents
// (CEncryptMgr) and installs it in the application when made
// (IQD_App::SetEncryptService). It has no commands, tools or handlers.
// GUI thread only.
#pragma once

#include <memory>

#include <QString>

#include "app/IQD_Instance.h"

class CEncryptMgr;
class IQD_App;

class CQD_Encrypt_Instance : public IQD_Instance {
public:
    explicit CQD_Encrypt_Instance(IQD_App* app);
    // Takes the service out of the application before deleting it, so that
    // nobody is handed a deleted service.
    ~CQD_Encrypt_Instance() override;
    CQD_Encrypt_Instance(const CQD_Encrypt_Instance&) = delete;
    CQD_Encrypt_Instance& operator=(const CQD_Encrypt_Instance&) = delete;

    QString GetName() override { return QStringLiteral("Doc_Encrypt"); }
    void OnAppClosing() override {}

    CEncryptMgr* GetService() const { return m_service.get(); }

private:
    IQD_App* m_app;
    std::unique_ptr<CEncryptMgr> m_service;
};
