/*
 * Gives the OFD library the picture of a signature's seal along one of two paths. A seal module,
 * when set, gets the whole request; otherwise the reader fetches the seal file and signed value,
 * and XK::GetSealImageStream makes the stream from them.
 */
#include "app/CQD_SealProxy.h"

#include <string>

#include <QString>

#include "app/IQD_App.h"
#include "app/IQD_Instance.h"
#include "app/helpers/DocHelpers.h"

#include "ofd/package/CFileStream.h"
#include "ofd/package/CSign.h"
#include "ofd/seal/SealImageData.h"

CQD_SealProxy::CQD_SealProxy(SignatureReader reader)
    : m_reader(reader ? reader : DefaultSignatureReader()) {}

CQD_SealProxy::SignatureReader CQD_SealProxy::DefaultSignatureReader() { return &ReadSignatureInputs; }

bool CQD_SealProxy::GetSealImage(XK::CStreamRef& image, XK::CSign* sign) {
    image.Reset();
    if (!sign) return false;
    // The module's answer is final: when it fails, the built-in path is not tried.
    if (m_module) return m_module->GetSealImage(image, sign);
    std::vector<uint8_t> sealFile;
    std::vector<uint8_t> signedValue;
    if (!m_reader(sign, sealFile, signedValue)) return false;
    image = XK::GetSealImageStream(sealFile, signedValue);
    return static_cast<bool>(image);
}

CQD_SealProxy* CreateSealProxy() { return new CQD_SealProxy(); }

CQD_SealProxy* CreateSealProxy(IQD_App* app) {
    auto* proxy = new CQD_SealProxy();
    IQD_Instance* module = app ? app->FindInstance(QStringLiteral("OFD_Seal")) : nullptr;
    // A missing module and one that is not an XK::IESealProxy both give null here, which leaves
    // the built-in path in use.
    proxy->SetSealModule(dynamic_cast<XK::IESealProxy*>(module));
    return proxy;
}

void DestroySealProxy(CQD_SealProxy* proxy) { delete proxy; }
