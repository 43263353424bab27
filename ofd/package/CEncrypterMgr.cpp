#include "ofd/package/CEncrypterMgr.h"

#include <utility>

#include "ofd/package/CFileStream.h"

namespace XK {

CEncrypterMgr::CEncrypterMgr() = default;

CEncrypterMgr::~CEncrypterMgr() = default;

bool CEncrypterMgr::Read(IFileStream* stream) {
    if (!stream) return false;
    std::string text;
    if (!ReadWholeStream(stream, text) || text.empty()) return false;
    XmlDocumentPtr document(XmlParseMemory(text.data(), text.size()));
    if (!document) return false;
    m_document = std::move(document);
    m_source = std::move(text);
    return true;
}

void CEncrypterMgr::SetDefaultEncrypter(std::unique_ptr<CEncrypter> encrypter) {
    m_default = std::move(encrypter);
}

void CEncrypterMgr::ClearDefaultEncrypter() { m_default.reset(); }

}  // namespace XK
