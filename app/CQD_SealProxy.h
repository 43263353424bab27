// The application's seal service for the OFD library: the picture of a
// signature's seal, from the signature's stored seal file and its signed
// value, for the renderer to draw in the stamp annotation.
//
// A parser is given the proxy when it is made; the proxy must outlive the
// parsers that hold it. GetSealImage may be called on any thread that reads
// a signature.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ofd/package/IESealProxy.h"

class IQD_App;

class CQD_SealProxy final : public XK::IESealProxy {
public:
    // Reads the two inputs of a signature: the stored seal file (empty when
    // the signature has none) and the signed value. False when the signature
    // cannot be read.
    using SignatureReader = bool (*)(XK::CSign* sign, std::vector<uint8_t>& sealFile,
                                     std::vector<uint8_t>& signedValue);

    // A null reader uses DefaultSignatureReader().
    explicit CQD_SealProxy(SignatureReader reader = nullptr);

    // Pictures come from the seal module when one is given (not owned; it
    // outlives every document), else from the built-in algorithm.
    void SetSealModule(XK::IESealProxy* module) { m_module = module; }

    // The seal module's picture when there is a module; otherwise the seal
    // picture of the signature (GetSealImageBytes over its inputs) in a new
    // memory stream; false, image emptied, when there is none.
    bool GetSealImage(XK::CStreamRef& image, XK::CSign* sign) override;

    // The reader over the library's signature records: CSign::GetSealFile
    // and CSign::GetSignedValue.
    static SignatureReader DefaultSignatureReader();

private:
    SignatureReader m_reader;
    XK::IESealProxy* m_module = nullptr;
};

// A new seal proxy owned by the caller, for opening packages that hold seals.
CQD_SealProxy* CreateSealProxy();
// The same for a document of the application: it forwards to the module
// "OFD_Seal" when the application has one. The module is looked up here,
// on the GUI thread (modules are made at start-up, before any document
// opens), since renderers ask the proxy for pictures on their own threads.
CQD_SealProxy* CreateSealProxy(IQD_App* app);
// Deletes the proxy; nothing for null.
void DestroySealProxy(CQD_SealProxy* proxy);

// Owns a proxy made by CreateSealProxy.
struct SealProxyDeleter {
    void operator()(CQD_SealProxy* proxy) const { DestroySealProxy(proxy); }
};
using SealProxyPtr = std::unique_ptr<CQD_SealProxy, SealProxyDeleter>;
