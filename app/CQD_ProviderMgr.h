// The provider manager of the application object: two stored pointers.
#pragma once

#include "app/IQD_ProviderMgr.h"

class CQD_ProviderMgr : public IQD_ProviderMgr {
public:
    IQD_OFD_Provider* GetOFDProvider() override { return m_ofd; }
    void SetOFDProvider(IQD_OFD_Provider* provider) override { m_ofd = provider; }
    IQD_PDF_Provider* GetPDFProvider() override { return m_pdf; }
    void SetPDFProvider(IQD_PDF_Provider* provider) override { m_pdf = provider; }

private:
    IQD_OFD_Provider* m_ofd = nullptr;
    IQD_PDF_Provider* m_pdf = nullptr;
};
