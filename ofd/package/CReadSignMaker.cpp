#include "ofd/package/CReadSignMaker.h"

#include <new>

#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CReadCreator.h"
#include "ofd/package/CSign.h"
#include "ofd/package/ICreator.h"
#include "ofd/package/SaveOptions.h"

namespace XK {

CReadSignMaker::CReadSignMaker(CParser* parser)
    : m_parser(parser), m_creator(parser ? new (std::nothrow) CReadCreator(parser) : nullptr) {}

CReadSignMaker::~CReadSignMaker() {
    if (m_started) Close();
}

CReadSignMaker* CreateReadSignMaker(CParser* parser) {
    if (!parser) return nullptr;
    return new (std::nothrow) CReadSignMaker(parser);
}

int CReadSignMaker::Start(IFileStream* output, CSign* sign, ISignProxy* proxy) {
    if (!m_creator || !output || !sign || !proxy || m_started) return -1;
    if (sign->IsSigned()) return -2;
    CDocument* document = GetDocumentRegistry()->Find(sign->GetDocumentKey());
    if (!document || document->GetParser() != m_parser) return -1;
    if (m_creator->Start(output, SaveOptions()) != kCreatorStarted) return -3;
    if (!m_creator->SetSignature(sign, m_parser->GetSealProxy())) return -3;
    sign->SetSignProxy(proxy);
    m_sign = sign;
    m_started = true;
    return 0;
}

int CReadSignMaker::Continue() {
    if (!m_started || m_continued) return -1;
    m_continued = true;
    return m_creator->Continue() == kCreatorDone ? 0 : -3;
}

int CReadSignMaker::Close() {
    if (!m_started) return 0;
    m_started = false;
    // Without Continue nothing of the signature was written: the creator
    // only copies the package.
    int result = m_creator->Close() == kCreatorDone ? 0 : -3;
    if (result == 0 && !m_continued) result = -1;
    // A finished signature dropped its proxy already; a failed one must not
    // keep a pointer the caller is about to delete.
    if (m_sign) m_sign->SetSignProxy(nullptr);
    m_sign = nullptr;
    return result;
}

}  // namespace XK
