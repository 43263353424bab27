/*
 * Creates the prompt service and lends the application a plain pointer to it.
 */
#include "seal/protect/CQD_Encrypt_Instance.h"

#include "app/IQD_App.h"
#include "seal/protect/CEncryptMgr.h"

CQD_Encrypt_Instance::CQD_Encrypt_Instance(IQD_App* app)
    : m_app(app), m_service(std::make_unique<CEncryptMgr>(app)) {
    if (m_app) m_app->SetEncryptService(m_service.get());
}

CQD_Encrypt_Instance::~CQD_Encrypt_Instance() {
    // The comparison leaves a service installed by someone else in place.
    if (m_app && m_app->GetEncryptService() == m_service.get()) m_app->SetEncryptService(nullptr);
    m_service.reset();
}
