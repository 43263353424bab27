// One-page OFD packages with one signature, built by the seal tests: its
// provider texts, methods and References come from the SignedPackageSpec
// the test fills, its check values are digests of the parts it names, and
// its signed value is made
// from the bytes of its Signature.xml (by default a seal signature over
// their SM3, made with the keystores of tests/fixtures/seal/).
// Header-only.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <functional>
#include <string>
#include <vector>

#include "ofd/seal/Oes.h"
#include "support/OfdFixture.h"
#include "support/SealFixtureBuilder.h"
#include "support/ZipFixture.h"

namespace sealtest {

using XK::test::Bytes;

struct SignedPackageSpec {
    std::string providerName = "TestOES";
    std::string company = "TestSealCo";
    std::string method = "1.2.156.10197.1.501";
    std::string checkMethod = "1.2.156.10197.1.401";
    std::string type = "Seal";
    // The digest of the check values.
    const EVP_MD* (*referenceDigest)() = &EVP_sm3;
    // References: the page content and Document.xml; none when false.
    bool references = true;
    // One more Reference, to a part the package does not have.
    bool missingPart = false;
    // The signed value from the Signature.xml bytes.
    std::function<Bytes(const std::string& signatureXml)> value;
};

inline Bytes DigestOf(const EVP_MD* md, const std::string& data) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &size, md, nullptr);
    out.resize(size);
    return out;
}

inline std::string Base64Of(const Bytes& bytes) {
    std::string text;
    XK::Base64EncodeToString(static_cast<int>(bytes.size()), bytes.data(), text);
    return text;
}

// The Base64 text of a certificate's PEM, as the built-in issuer row 4
// holds its roots.
inline std::string PemBase64(X509* certificate) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    const Bytes pem(data, data + size);
    BIO_free(bio);
    return Base64Of(pem);
}

// A root made at test time with a seal maker and a signer under it; the
// tests put the root into a built-in issuer row to trust it.
struct TestPki {
    XK::test::SealKey root = XK::test::MakeSm2Key("Kelvane test root", nullptr, 21);
    XK::test::SealKey maker = XK::test::MakeSm2Key("Kelvane test maker", &root, 22);
    XK::test::SealKey signer = XK::test::MakeSm2Key("Kelvane test signer", &root, 23);
};

inline const TestPki& Pki() {
    static const TestPki pki;
    return pki;
}

// A seal signature over SM3 of the Signature.xml bytes by the maker and
// signer given.
inline std::function<Bytes(const std::string&)> SealOver(const XK::test::SealKey& maker,
                                                          const XK::test::SealKey& signer) {
    return [&maker, &signer](const std::string& signatureXml) {
        XK::test::SealSpec spec;
        return XK::test::BuildSignedValue(spec, maker, signer, DigestOf(EVP_sm3(), signatureXml));
    };
}

inline std::string SignedPackage(const SignedPackageSpec& spec) {
    const std::string ns = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";
    const std::string page =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page " + ns +
        "><ofd:Content><ofd:Layer ID=\"2\"><ofd:PathObject ID=\"3\" Boundary=\"10 10 20 20\"><ofd:AbbreviatedData>"
        "M 0 0 L 20 0 L 20 20 C</ofd:AbbreviatedData></ofd:PathObject></ofd:Layer></ofd:Content></ofd:Page>";
    const std::string document = XK::test::DocumentXml(
        "<ofd:MaxUnitID>10</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>"
        "</ofd:PageArea>",
        "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>");
    std::string references;
    const EVP_MD* md = spec.referenceDigest();
    if (spec.references) {
        for (const auto& [name, data] : {std::pair<std::string, std::string>{"/Doc_0/Pages/Page_0/Content.xml", page},
                                         {"/Doc_0/Document.xml", document}})
            references += "<ofd:Reference FileRef=\"" + name + "\"><ofd:CheckValue>" +
                          Base64Of(DigestOf(md, data)) + "</ofd:CheckValue></ofd:Reference>";
    }
    if (spec.missingPart)
        references += "<ofd:Reference FileRef=\"/Doc_0/Res/missing.png\"><ofd:CheckValue>" +
                      Base64Of(DigestOf(md, "x")) + "</ofd:CheckValue></ofd:Reference>";
    const std::string signature =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Signature " + ns +
        "><ofd:SignedInfo><ofd:Provider ProviderName=\"" + spec.providerName + "\" Company=\"" + spec.company +
        "\" Version=\"1.0\"/><ofd:SignatureMethod>" + spec.method +
        "</ofd:SignatureMethod><ofd:SignatureDateTime>20250101120000Z</ofd:SignatureDateTime>"
        "<ofd:References CheckMethod=\"" +
        spec.checkMethod + "\">" + references +
        "</ofd:References><ofd:StampAnnot ID=\"1\" PageRef=\"1\" Boundary=\"10 10 40 40\"/></ofd:SignedInfo>"
        "<ofd:SignedValue>/Doc_0/Signs/Sign_0/SignedValue.dat</ofd:SignedValue></ofd:Signature>";
    const Bytes value = spec.value ? spec.value(signature)
                                   : SealOver(XK::test::SealBuilderKey(), XK::test::UserKey())(signature);
    const std::string ofd =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD " + ns +
        " DocType=\"OFD\" Version=\"1.0\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>0123456789abcdef0123456789abcdef"
        "</ofd:DocID></ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot><ofd:Signatures>"
        "/Doc_0/Signs/Signatures.xml</ofd:Signatures></ofd:DocBody></ofd:OFD>";
    const std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Signatures " + ns +
                             "><ofd:MaxSignId>1</ofd:MaxSignId><ofd:Signature ID=\"1\" Type=\"" + spec.type +
                             "\" BaseLoc=\"Sign_0/Signature.xml\"/></ofd:Signatures>";
    return XK::test::MakeZip({{"OFD.xml", ofd, ZIP_CM_DEFLATE},
                              {"Doc_0/Document.xml", document, ZIP_CM_DEFLATE},
                              {"Doc_0/Pages/Page_0/Content.xml", page, ZIP_CM_DEFLATE},
                              {"Doc_0/Signs/Signatures.xml", list, ZIP_CM_DEFLATE},
                              {"Doc_0/Signs/Sign_0/Signature.xml", signature, ZIP_CM_DEFLATE},
                              {"Doc_0/Signs/Sign_0/SignedValue.dat", std::string(value.begin(), value.end()),
                               ZIP_CM_STORE}});
}

}  // namespace sealtest
