/*
 * Holds an envelope's description in memory and converts it to and from XML. WriteXml builds a
 * document from the members and ReadXml fills the same members from a parsed one, so the two must
 * agree on the element names and on the words for cipher and key type. Texts are kept as wide
 * strings, and SetEvp and GetEvp convert the payload text at the border.
 */
#include "ofd/package/CEnvelope.h"

#include "ofd/package/CFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

namespace {

constexpr const char* kOfdUri = "http://www.ofdspec.org/2016";
// Bit 6 lies just above the bits SetFlag accepts, so neither setter disturbs the other: from zero,
// SetFlag(2, true) gives 0x04, and SetTexts with a true flag then makes it 0x44.
constexpr int kTextsFlag = 6;

}  // namespace

void CEnvelope::SetFlag(int index, bool value) {
    if (index < 0 || index > 5) return;
    const uint32_t bit = uint32_t{1} << index;
    m_flags = value ? (m_flags | bit) : (m_flags & ~bit);
}

bool CEnvelope::GetFlag(int index) const {
    if (index < 0 || index > 5) return false;
    return (m_flags >> index) & 1u;
}

void CEnvelope::SetTexts(const std::wstring& a, const std::wstring& b, bool flag) {
    const uint32_t bit = uint32_t{1} << kTextsFlag;
    m_flags = flag ? (m_flags | bit) : (m_flags & ~bit);
    m_textA = a;
    m_textB = b;
}

// The result is true even when no texts were set; both texts are then empty and the flag is false.
bool CEnvelope::GetTexts(std::wstring& a, std::wstring& b, bool& flag) const {
    a = m_textA;
    b = m_textB;
    flag = (m_flags >> kTextsFlag) & 1u;
    return true;
}

void CEnvelope::SetEvp(const std::string& utf8) { m_evp = Utf8ToWide(utf8); }

// CEnvParser::CheckPassword feeds this text, still in base64, into the key derivation, so a change
// in its spelling gives a different key.
std::string CEnvelope::GetEvp() const { return WideToUtf8(m_evp); }

IFileStream* CEnvelope::WriteXml() const {
    XmlDocumentPtr document(XmlNewDocument("ofd", "Envelope"));
    if (!document || !XmlAddNamespace(document.get(), "ofd", kOfdUri)) return nullptr;
    XmlNodePtr root = XmlGetRootElement(document.get());
    XmlNodePtr key = XmlAppendTextElement(root, "ofd", "Key", {});
    if (!key) return nullptr;
    // Only types 1 and 2 have a word. Others are written as empty text, which ReadXml takes for
    // AES: type 3, written and read back, becomes 1. An unknown key type comes back as password in
    // the same way.
    const wchar_t* arithmetic = m_cipherType == 1 ? L"AES" : m_cipherType == 2 ? L"SM4" : L"";
    const wchar_t* type = m_keyType == kEnvelopeKeyCertificate ? L"CERT"
                          : m_keyType == kEnvelopeKeyPassword  ? L"PASSWORD"
                                                               : L"";
    if (!XmlAppendTextElement(key, "", "Arithmetic", arithmetic) ||
        !XmlAppendTextElement(key, "", "Type", type) ||
        !XmlAppendTextElement(key, "", "DecryptSeed", m_decryptSeed))
        return nullptr;
    XmlNodePtr permission = XmlAppendTextElement(root, "ofd", "Permission", {});
    if (!permission) return nullptr;
    // An empty Evp is left out, while its Permission parent is written either way.
    if (!m_evp.empty() && !XmlAppendTextElement(permission, "", "Evp", m_evp)) return nullptr;

    CStreamRef stream = CreateNamedMemoryStreamShared(std::wstring());
    if (!stream || !XmlSaveToStream(document.get(), stream.Get())) return nullptr;
    return stream.Detach();
}

bool CEnvelope::ReadXml(IFileStream* stream) {
    if (!stream) return false;
    XmlDocumentPtr document(XmlParseStream(stream));
    if (!document) return false;
    // The document is parsed completely before a member changes, so a failed parse leaves the
    // object intact. The root's own name is not checked, unknown elements are skipped, and a
    // repeated element overwrites the value read before it.
    ForEachChildElement(
        XmlGetRootElement(document.get()), [&](XmlNodePtr child, const std::string& name) {
            if (name == "Key") {
                ForEachChildElement(child, [&](XmlNodePtr field, const std::string& fieldName) {
                    if (fieldName == "Arithmetic") {
                        m_cipherType = XmlGetText(field) == L"SM4" ? 2 : 1;
                    } else if (fieldName == "DecryptSeed") {
                        m_decryptSeed = XmlGetText(field);
                    } else if (fieldName == "Type") {
                        m_keyType = XmlGetText(field) == L"CERT" ? kEnvelopeKeyCertificate
                                                                 : kEnvelopeKeyPassword;
                    }
                });
            } else if (name == "Permission") {
                ForEachChildElement(child, [&](XmlNodePtr field, const std::string& fieldName) {
                    if (fieldName == "Evp") m_evp = XmlGetText(field);
                });
            }
        });
    return true;
}

}  // namespace XK
