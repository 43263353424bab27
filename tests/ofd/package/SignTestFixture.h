// Fixtures of the signature tests: a sign proxy whose check values are
// base64 SHA-256 digests, a seal proxy handing out fixed picture bytes,
// packages with a signature list, and one signing run through the maker.
// Header-only; used by test_package and test_document.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CReadCreator.h"
#include "ofd/package/ICreator.h"
#include "ofd/package/CReadSignMaker.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/IESealProxy.h"
#include "ofd/package/ISignProxy.h"
#include "ofd/package/TextEncoding.h"
#include "support/OfdFixture.h"

namespace XK::test {

inline const char kSignNs[] = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// Base64 of the SHA-256 of the bytes; empty when OpenSSL fails.
inline std::wstring Sha256Base64(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr))
        return {};
    std::wstring text;
    Base64EncodeWString(digest, length, text);
    return text;
}

class FakeSignProxy : public ISignProxy {
public:
    // With signValue the proxy answers SignSignatureFile with
    // "SIGNED:" + the digest of the file; otherwise it leaves the value to
    // the caller. failDigests makes every digest empty.
    explicit FakeSignProxy(bool signValue = true, bool failDigests = false)
        : m_signValue(signValue), m_failDigests(failDigests) {}

    bool SignSignatureFile(CSign*, IFileStream* signatureFile,
                           std::vector<uint8_t>& value) override {
        ++signCalls;
        signedFile = StreamBytes(signatureFile);
        if (!m_signValue) return false;
        const std::string text = "SIGNED:" + WideToUtf8(Sha256Base64(signedFile));
        value.assign(text.begin(), text.end());
        return true;
    }
    std::wstring ComputeDigest(CSign*, IFileStream* part) override {
        ++digestCalls;
        if (m_failDigests) return {};
        digests.push_back(Sha256Base64(StreamBytes(part)));
        return digests.back();
    }
    bool CheckDigest(CSign*, IFileStream* part, const std::wstring& checkValue) override {
        return Sha256Base64(StreamBytes(part)) == checkValue;
    }

    int signCalls = 0;
    int digestCalls = 0;
    std::vector<std::wstring> digests;  // in call order
    std::string signedFile;

private:
    bool m_signValue;
    bool m_failDigests;
};

class FakeSealProxy : public IESealProxy {
public:
    explicit FakeSealProxy(std::string picture) : m_picture(std::move(picture)) {}
    bool GetSealImage(CStreamRef& image, CSign*) override {
        ++calls;
        if (m_picture.empty()) return false;
        image = CreateMemoryStreamCopy(m_picture.data(), m_picture.size());
        return true;
    }
    int calls = 0;

private:
    std::string m_picture;
};

// OFD.xml of one document, naming the signature list when signatures is
// not empty.
inline std::string SignOfdXml(const std::string& signatures) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD ") + kSignNs +
           " DocType=\"OFD\" Version=\"1.0\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>"
           "0123456789abcdef0123456789abcdef</ofd:DocID></ofd:DocInfo>"
           "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot>" +
           (signatures.empty() ? "" : "<ofd:Signatures>" + signatures + "</ofd:Signatures>") +
           "</ofd:DocBody></ofd:OFD>";
}

inline std::string SignaturesXml(const std::string& children) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Signatures ") + kSignNs +
           ">" + children + "</ofd:Signatures>";
}

// A Signature.xml with the SignedInfo children and the signed-value path.
inline std::string SignatureXml(const std::string& signedInfo, const std::string& signedValue,
                                const std::string& rootAttributes = {}) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Signature ") + kSignNs +
           rootAttributes + "><ofd:SignedInfo><ofd:Provider ProviderName=\"P\"/>" + signedInfo +
           "</ofd:SignedInfo><ofd:SignedValue>" + signedValue +
           "</ofd:SignedValue></ofd:Signature>";
}

// The parts of a document Doc_0 with pages of IDs 1..pageCount
// (Pages/Page_i/Content.xml), MaxUnitID 100, a PublicRes and an annotation
// index with one list for page 1; the OFD.xml names signatures (when not
// empty). Further parts are appended.
inline std::vector<PartText> SignedDocumentParts(int pageCount, const std::string& signatures,
                                                 std::vector<PartText> further = {}) {
    std::string pages;
    for (int i = 0; i < pageCount; ++i)
        pages += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" +
                 std::to_string(i) + "/Content.xml\"/>";
    std::vector<PartText> parts = {
        {"OFD.xml", SignOfdXml(signatures)},
        {"Doc_0/Document.xml",
         DocumentXml(
             "<ofd:MaxUnitID>100</ofd:MaxUnitID><ofd:PublicRes>PublicRes.xml</ofd:PublicRes>",
             pages, "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>")},
        {"Doc_0/PublicRes.xml",
         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Res ") + kSignNs +
             " BaseLoc=\"Res\"/>"},
        {"Doc_0/Annots/Annotations.xml",
         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Annotations ") + kSignNs +
             "><ofd:Page PageID=\"1\"><ofd:FileLoc>Page_0/Annotation.xml</ofd:FileLoc>"
             "</ofd:Page></ofd:Annotations>"},
        {"Doc_0/Annots/Page_0/Annotation.xml",
         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:PageAnnot ") + kSignNs +
             "><ofd:Annot ID=\"50\" Type=\"Link\"/></ofd:PageAnnot>"},
    };
    for (int i = 0; i < pageCount; ++i)
        parts.push_back({"Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml", PageXml()});
    for (PartText& part : further) parts.push_back(std::move(part));
    return parts;
}

struct SignOpened {
    std::string bytes;
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

inline SignOpened OpenSigned(const std::string& bytes, IESealProxy* sealProxy = nullptr) {
    SignOpened opened;
    opened.bytes = bytes;
    CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    opened.parser.reset(CreateParserFromStream(stream.Detach(), sealProxy));
    if (opened.parser) opened.document = opened.parser->GetDocument(DocRef{0, -1});
    return opened;
}

// A new signature appended to the document's list (made when missing),
// with provider data and, for a seal, the seal file and one stamp per
// given page ID.
inline CSign* AddTestSign(CDocument& document, const std::wstring& type,
                          const std::vector<uint32_t>& stampPages = {1}) {
    CSigns* list = document.GetSignatures();
    if (!list) list = document.CreateSignatures();
    if (!list) return nullptr;
    CSign* sign = list->AddSign(-1);
    if (!sign) return nullptr;
    sign->SetProviderName(L"Test Provider");
    sign->SetCompany(L"Kelvane");
    sign->SetVersion(L"1.0");
    sign->SetType(type, false);
    sign->SetCheckMethod(L"2.16.840.1.101.3.4.2.1");
    sign->SetSignatureMethod(L"1.2.840.10045.4.3.2");
    sign->SetSignatureDateTime(L"20240102030405Z");
    if (type != L"Sign") {
        const std::string seal = "seal file bytes";
        sign->SetSealFile(CreateMemoryStreamCopy(seal.data(), seal.size()));
        for (uint32_t page : stampPages) {
            if (CStamp* stamp = sign->AddStampAnnot(page, -1))
                stamp->SetBoundary(OfdBox{10, 20, 40, 40});
        }
    }
    return sign;
}

struct SignRun {
    int start = 99;
    int proceed = 99;
    int close = 99;
    std::string output;  // the output's bytes after Close
    CStreamRef stream;   // the output stream
};

// One signing through the maker into a memory stream. With setValue the
// caller's part (a signed value over ReadSignatureFile) runs between
// Continue and Close.
inline SignRun RunSigning(CParser* parser, CSign* sign, ISignProxy* proxy, bool setValue = false) {
    SignRun run;
    run.stream = CreateNamedMemoryStreamShared(L"signed.ofd");
    std::unique_ptr<CReadSignMaker> maker(CreateReadSignMaker(parser));
    if (!maker) return run;
    run.start = maker->Start(run.stream.Get(), sign, proxy);
    run.proceed = maker->Continue();
    if (setValue && sign) {
        const std::string file = StreamBytes(sign->ReadSignatureFile().Get());
        const std::string value = "LATE:" + WideToUtf8(Sha256Base64(file));
        sign->SetSignedValue(reinterpret_cast<const uint8_t*>(value.data()), value.size());
    }
    run.close = maker->Close();
    run.output = StreamBytes(run.stream.Get());
    return run;
}

// The package saved whole through the read creator (no signature); empty
// on failure.
inline std::string SaveWhole(CParser* parser) {
    CStreamRef output = CreateNamedMemoryStreamShared(L"saved.ofd");
    std::unique_ptr<CReadCreator> creator(CreateReadCreator(parser));
    if (!creator || creator->Start(output.Get(), SaveOptions{}) != kCreatorStarted) return {};
    if (creator->Continue() != kCreatorDone || creator->Close() != kCreatorDone) return {};
    return StreamBytes(output.Get());
}

}  // namespace XK::test
