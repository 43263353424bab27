// The document-kind providers: the OFD provider module registers its
// provider at start-up, the PDF provider module its own. The application
// object owns the manager; the providers stay owned by their modules.
// GUI thread only.
#pragma once

class IQD_OFD_Provider;
class IQD_PDF_Provider;

class IQD_ProviderMgr {
public:
    virtual ~IQD_ProviderMgr() = default;
    // Null before the module registered it.
    virtual IQD_OFD_Provider* GetOFDProvider() = 0;
    virtual void SetOFDProvider(IQD_OFD_Provider* provider) = 0;
    virtual IQD_PDF_Provider* GetPDFProvider() = 0;
    virtual void SetPDFProvider(IQD_PDF_Provider* provider) = 0;
};
