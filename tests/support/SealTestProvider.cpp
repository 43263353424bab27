// A seal provider library for the tests and benchmarks: the whole OES
// interface of seal/OesProvider.h over seals built with the fixture
// builder (tests/support/SealFixtureBuilder.h) and the keystores of
// tests/fixtures/seal/.
//
//   provider   name "TestOES" (built with KR_OES_BUILTIN: "Quenlark_OES"),
//              company "TestSealCo", version "1.0"
//   seals      ids "s1".."s5", names "测试章一".."测试章五" (UTF-8); the user
//              "u2" has "测试章二" and "测试章四", every other user none
//   pictures   PNG (s1, s2, s4), an OFD package (s3), "%PDF" (s5); s5 is a
//              GM/T 0031 (edition 1) seal, the others GB/T 38540
//   signing    "20250101120000Z", SM2 with SM3 "1.2.156.10197.1.501", SM3
//              "1.2.156.10197.1.401"; OES_Sign makes an edition 4 seal
//              signature with USER.p12 over its data hash
//   verifying  0 when the SM2 signature holds and its data hash equals the
//              digest; 31 (value unreadable), 32 (no signer key), 33
//              (signature fails), 34 (data hash differs) otherwise
//
// Every export keeps the output protocol: a null buffer sets the length
// and answers 0, a length too small answers 8, success sets the bytes
// written.
//
// What it does is set by the options: the text of the file
// "kr_test_oes.conf" in the current folder when the library is loaded,
// then the environment variable KR_TEST_OES at each call, both
// comma-separated:
//   Name=code     the first call of OES_Name answers code
//   Name2=code    the second call of OES_Name writes its output and
//                 answers code
//   nokey         OES_GetSealList answers 9 to the null call
//   seals=n       n seals (the names past five are "测试章<n>")
//   dupname       s2 is named as s1
//   gbid          s1's id is the GB18030 bytes of "印章1"
//   gbcompany     the company is the GB18030 bytes of "测试印章公司"
//   company=text  another company text
//   time=text     another signing time
//   sig=raw       signatures with a raw r || s value
//   sig=v1        edition 1 signatures
//   log=path      every call appends a line to the file: the function's
//                 name, for OES_GetSeal also the id in hex
//   extra=path    OES_Sign_BM and OES_Verify_BM append their extra text
//                 to the file
//   signlog=path  every OES_Sign and OES_Sign_BM call appends a line
//                 "<function> <document property> <digest length>
//                 <length|buffer>" (a null or a given output buffer)
//   nomsg         OES_GetErrMessage has no text for any code
//   signpad=n     OES_Sign's value has n zero bytes appended
//   keys=folder   seals are made with the key and certificate of
//                 folder/maker.pem and signed with those of
//                 folder/signer.pem (each a PEM private key and its PEM
//                 certificate) in place of the keystores; OES_GetSealInfo
//                 gives that signer's certificate
// Built with KR_OES_MINIMAL it lacks OES_Verify_BM and OES_GetUserSealList;
// with KR_OES_BROKEN it lacks OES_GetProviderInfo; with KR_OES_NOSIGNBM it
// lacks OES_Sign_BM.
#include <openssl/asn1.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/SealFixtureBuilder.h"
#include "tests/support/ZipFixture.h"

// The library's own provider set-up: it links libcrypto only. What this
// copy loads it unloads when it is unloaded itself.
namespace {
OSSL_PROVIDER* g_legacy = nullptr;
OSSL_PROVIDER* g_default = nullptr;
__attribute__((destructor)) void UnloadOpenSslProviders() {
    if (g_legacy) OSSL_PROVIDER_unload(g_legacy);
    if (g_default) OSSL_PROVIDER_unload(g_default);
    g_legacy = g_default = nullptr;
}
}  // namespace

namespace XK {
bool EnsureOpenSslProviders() {
    static const bool loaded = [] {
        g_legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        g_default = OSSL_PROVIDER_load(nullptr, "default");
        return g_default != nullptr;
    }();
    return loaded;
}
}  // namespace XK

namespace {

using XK::test::Bytes;

constexpr int kTooSmall = 8;

std::string& LoadOptions() {
    static std::string options;
    return options;
}

__attribute__((constructor)) void ReadConfigFile() {
    std::ifstream in("kr_test_oes.conf");
    std::getline(in, LoadOptions());
}

std::map<std::string, std::string> Options() {
    std::map<std::string, std::string> options;
    std::string text = LoadOptions();
    if (const char* env = std::getenv("KR_TEST_OES")) text += std::string(",") + env;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        if (!item.empty()) {
            const size_t equals = item.find('=');
            options[item.substr(0, equals)] = equals == std::string::npos ? "" : item.substr(equals + 1);
        }
        start = end + 1;
    }
    return options;
}

bool Has(const std::map<std::string, std::string>& o, const std::string& key) { return o.count(key) != 0; }

void Log(const std::string& line) {
    const auto options = Options();
    const auto found = options.find("log");
    if (found == options.end()) return;
    std::ofstream out(found->second, std::ios::app);
    out << line << '\n';
}

int Fault(const char* name) {
    const auto options = Options();
    const auto found = options.find(name);
    return found == options.end() ? 0 : std::atoi(found->second.c_str());
}

// One output of the protocol.
int Put(const Bytes& data, unsigned char* out, int* length) {
    if (!length) return 1;
    if (!out) {
        *length = static_cast<int>(data.size());
        return 0;
    }
    if (*length < static_cast<int>(data.size())) return kTooSmall;
    if (!data.empty()) std::memcpy(out, data.data(), data.size());
    *length = static_cast<int>(data.size());
    return 0;
}

// The second-call fault of a function: after writing, this code.
int Written(const char* name, int result) {
    const int second = Fault((std::string(name) + "2").c_str());
    return result == 0 && second != 0 ? second : result;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// ---- pictures ---------------------------------------------------------------

void PutU32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PngChunk(Bytes& png, const char* type, const Bytes& data) {
    PutU32(png, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutU32(png, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A 40 x 40 RGBA PNG: a red disc on transparent.
Bytes RedDiscPng() {
    constexpr int kSize = 40;
    Bytes raw;
    for (int y = 0; y < kSize; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < kSize; ++x) {
            const int dx = 2 * x + 1 - kSize, dy = 2 * y + 1 - kSize;
            const bool inside = dx * dx + dy * dy <= (kSize - 4) * (kSize - 4);
            raw.insert(raw.end(), {static_cast<uint8_t>(inside ? 0xE0 : 0), 0, 0,
                                   static_cast<uint8_t>(inside ? 0xFF : 0)});
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    PutU32(header, kSize);
    PutU32(header, kSize);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PngChunk(png, "IHDR", header);
    PngChunk(png, "IDAT", packed);
    PngChunk(png, "IEND", {});
    return png;
}

// A one-page OFD package, 40 x 40 mm, with a red square in the middle.
Bytes RedSquareOfd() {
    const std::string ns = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";
    const std::string ofd =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD " + ns +
        " DocType=\"OFD\" Version=\"1.0\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>0123456789abcdef0123456789abcdef"
        "</ofd:DocID></ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>";
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Document " + ns +
        "><ofd:CommonData><ofd:MaxUnitID>10</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 40 40"
        "</ofd:PhysicalBox></ofd:PageArea></ofd:CommonData><ofd:Pages><ofd:Page ID=\"1\" "
        "BaseLoc=\"Pages/Page_0/Content.xml\"/></ofd:Pages></ofd:Document>";
    const std::string page =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page " + ns +
        "><ofd:Content><ofd:Layer ID=\"2\"><ofd:PathObject ID=\"3\" Boundary=\"10 10 20 20\" Fill=\"true\" "
        "Stroke=\"false\"><ofd:FillColor Value=\"224 0 0\"/><ofd:AbbreviatedData>M 0 0 L 20 0 L 20 20 L 0 20 C"
        "</ofd:AbbreviatedData></ofd:PathObject></ofd:Layer></ofd:Content></ofd:Page>";
    const std::string zip = XK::test::MakeZip(
        {{"OFD.xml", ofd}, {"Doc_0/Document.xml", document}, {"Doc_0/Pages/Page_0/Content.xml", page}});
    return Bytes(zip.begin(), zip.end());
}

// ---- seals ------------------------------------------------------------------

const char* const kNames[] = {"测试章一", "测试章二", "测试章三", "测试章四", "测试章五"};

int SealCount() {
    const auto options = Options();
    const auto found = options.find("seals");
    return found == options.end() ? 5 : std::max(0, std::atoi(found->second.c_str()));
}

std::string SealId(int n) {
    if (n == 1 && Has(Options(), "gbid")) return "\xd3\xa1\xd5\xc2" "1";  // "印章1" in GB18030
    return "s" + std::to_string(n);
}

std::string SealName(int n) {
    if (n == 2 && Has(Options(), "dupname")) return kNames[0];
    return n >= 1 && n <= 5 ? kNames[n - 1] : "测试章" + std::to_string(n);
}

Bytes List(const std::vector<int>& seals) {
    Bytes out;
    for (int n : seals) {
        for (const std::string& piece : {SealId(n), SealName(n)}) {
            out.insert(out.end(), piece.begin(), piece.end());
            out.push_back(0);
        }
    }
    return out;
}

std::mutex g_sealMutex;

// A key and its certificate from a PEM file; empty when it does not read.
XK::test::SealKey ReadPemKey(const std::string& path) {
    XK::test::SealKey out;
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return out;
    EVP_PKEY* key = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
    std::rewind(file);
    X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    if (!key || !certificate) {
        EVP_PKEY_free(key);
        X509_free(certificate);
        return out;
    }
    out.key.reset(key, EVP_PKEY_free);
    out.certificate.reset(certificate, X509_free);
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    if (length > 0) out.der.assign(der, der + length);
    OPENSSL_free(der);
    return out;
}

// The folder of keys=, empty for the keystores.
std::string KeyFolder() {
    const auto options = Options();
    const auto found = options.find("keys");
    return found == options.end() ? std::string() : found->second;
}

// The key of role ("maker" or "signer") in the folder, read once.
const XK::test::SealKey& FolderKey(const std::string& folder, const char* role) {
    static std::map<std::string, XK::test::SealKey> keys;
    std::lock_guard<std::mutex> lock(g_sealMutex);
    const std::string path = folder + "/" + role + ".pem";
    auto found = keys.find(path);
    if (found == keys.end()) found = keys.emplace(path, ReadPemKey(path)).first;
    return found->second;
}

const XK::test::SealKey& MakerKey() {
    const std::string folder = KeyFolder();
    return folder.empty() ? XK::test::SealBuilderKey() : FolderKey(folder, "maker");
}

const XK::test::SealKey& SignerKey() {
    const std::string folder = KeyFolder();
    return folder.empty() ? XK::test::UserKey() : FolderKey(folder, "signer");
}

// The seal of number n, made once for each key folder.
const Bytes& Seal(int n) {
    static std::map<std::pair<std::string, int>, Bytes> seals;
    const XK::test::SealKey& maker = MakerKey();
    const XK::test::SealKey& signer = SignerKey();
    std::lock_guard<std::mutex> lock(g_sealMutex);
    Bytes& seal = seals[{KeyFolder(), n}];
    if (!seal.empty()) return seal;
    XK::test::SealSpec spec;
    const int kind = (n - 1) % 5 + 1;
    if (kind == 3) {
        spec.pictureType = "ofd";
        spec.picture = RedSquareOfd();
    } else if (kind == 5) {
        spec.pictureType = "pdf";
        spec.picture = XK::test::kPdfPicture;
        spec.edition = 1;
    } else {
        spec.picture = RedDiscPng();
    }
    // The seal names the signer that signs with it.
    spec.certList = {signer.der};
    const Bytes info = XK::test::BuildSealInfo(spec);
    const Bytes signature = XK::test::SignSm2(maker.key.get(), XK::test::SealToBeSigned(spec, info, maker.der));
    seal = XK::test::AssembleSeal(spec, info, maker.der, signature);
    return seal;
}

int SealNumber(const unsigned char* id, int length) {
    if (!id || length <= 0) return 0;
    const std::string text(reinterpret_cast<const char*>(id), static_cast<size_t>(length));
    for (int n = 1; n <= SealCount(); ++n)
        if (text == SealId(n)) return n;
    return 0;
}

std::string Hex(const unsigned char* data, int length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; data && i < length; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

// ---- signatures -------------------------------------------------------------

Bytes SignValue(const unsigned char* sealId, int sealIdLength, const unsigned char* property, int propertyLength,
                const unsigned char* digest, int digestLength, const unsigned char* time, int timeLength) {
    const int n = SealNumber(sealId, sealIdLength);
    if (n == 0) return {};
    const auto options = Options();
    XK::test::SealSpec spec;
    if (Has(options, "sig") && options.at("sig") == "v1") {
        spec.edition = 1;
        spec.version = 1;
    }
    spec.property = std::string(reinterpret_cast<const char*>(property), static_cast<size_t>(std::max(0, propertyLength)));
    spec.signTime = std::string(reinterpret_cast<const char*>(time), static_cast<size_t>(std::max(0, timeLength)));
    const Bytes dataHash(digest, digest + std::max(0, digestLength));
    const XK::test::SealKey& signer = SignerKey();
    const Bytes tbs = XK::test::BuildToBeSigned(spec, Seal(n), dataHash, signer.der);
    const bool raw = Has(options, "sig") && options.at("sig") == "raw";
    const Bytes signature =
        XK::test::SignSm2(signer.key.get(), tbs, raw ? XK::test::SigForm::kRaw : XK::test::SigForm::kDer);
    return XK::test::AssembleSignature(spec, tbs, signer.der, signature);
}

// The DER of element i of a SEQUENCE (whole, header included), or empty.
Bytes Element(const Bytes& der, int index) {
    const unsigned char* p = der.data();
    long length = 0;
    int tag = 0, cls = 0;
    if (der.empty() || (ASN1_get_object(&p, &length, &tag, &cls, static_cast<long>(der.size())) & 0x80) ||
        tag != V_ASN1_SEQUENCE)
        return {};
    const unsigned char* end = p + length;
    for (int i = 0; p < end; ++i) {
        const unsigned char* start = p;
        if (ASN1_get_object(&p, &length, &tag, &cls, end - p) & 0x80) return {};
        p += length;
        if (i == index) return Bytes(start, p);
    }
    return {};
}

// The content octets of a primitive element.
Bytes Content(const Bytes& element) {
    const unsigned char* p = element.data();
    long length = 0;
    int tag = 0, cls = 0;
    if (element.empty() || (ASN1_get_object(&p, &length, &tag, &cls, static_cast<long>(element.size())) & 0x80))
        return {};
    return Bytes(p, p + length);
}

int VerifyValue(const unsigned char* digest, int digestLength, const unsigned char* value, int valueLength) {
    if (!value || valueLength <= 0) return 31;
    const Bytes signed_(value, value + valueLength);
    const Bytes tbs = Element(signed_, 0);
    const Bytes certificate = Content(Element(signed_, 1));
    Bytes signature = Content(Element(signed_, 3));
    if (tbs.empty() || certificate.empty() || signature.size() < 2) return 31;
    signature.erase(signature.begin());  // the unused-bits octet
    const unsigned char* cursor = certificate.data();
    X509* x509 = d2i_X509(nullptr, &cursor, static_cast<long>(certificate.size()));
    EVP_PKEY* key = x509 ? X509_get0_pubkey(x509) : nullptr;
    if (!key) {
        X509_free(x509);
        return 32;
    }
    if (signature.size() == 64) {
        // Raw r || s: into DER for OpenSSL.
        Bytes r(signature.begin(), signature.begin() + 32), s(signature.begin() + 32, signature.end());
        auto integer = [](Bytes v) {
            while (v.size() > 1 && v[0] == 0 && !(v[1] & 0x80)) v.erase(v.begin());
            if (v[0] & 0x80) v.insert(v.begin(), 0);
            return XK::test::Tlv(0x02, v);
        };
        signature = XK::test::Tlv(0x30, XK::test::Concat({integer(r), integer(s)}));
    }
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    EVP_PKEY_CTX* pctx = nullptr;
    const bool ok = md && EVP_DigestVerifyInit_ex(md, &pctx, "SM3", nullptr, nullptr, key, nullptr) == 1 &&
                    EVP_PKEY_CTX_set1_id(pctx, "1234567812345678", 16) == 1 &&
                    EVP_DigestVerify(md, signature.data(), signature.size(), tbs.data(), tbs.size()) == 1;
    EVP_MD_CTX_free(md);
    X509_free(x509);
    if (!ok) return 33;
    Bytes dataHash = Content(Element(tbs, 3));
    if (!dataHash.empty()) dataHash.erase(dataHash.begin());
    if (dataHash != Bytes(digest, digest + std::max(0, digestLength))) return 34;
    return 0;
}

void LogSignCall(const char* function, const unsigned char* property, int propertyLength, int digestLength,
                 const unsigned char* value) {
    const auto options = Options();
    const auto found = options.find("signlog");
    if (found == options.end()) return;
    std::ofstream out(found->second, std::ios::app);
    out << function << ' '
        << std::string(reinterpret_cast<const char*>(property), property ? static_cast<size_t>(std::max(0, propertyLength)) : 0)
        << ' ' << digestLength << ' ' << (value ? "buffer" : "length") << '\n';
}

void LogExtra(const unsigned char* extra, int length) {
    const auto options = Options();
    const auto found = options.find("extra");
    if (found == options.end()) return;
    std::ofstream out(found->second, std::ios::app);
    out << std::string(reinterpret_cast<const char*>(extra), static_cast<size_t>(std::max(0, length))) << '\n';
}

}  // namespace

#define KR_OES_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef KR_OES_BROKEN
KR_OES_EXPORT int OES_GetProviderInfo(unsigned char* name, int* nameLength, unsigned char* company,
                                      int* companyLength, unsigned char* version, int* versionLength,
                                      unsigned char* extension, int* extensionLength) {
    Log("OES_GetProviderInfo");
    const bool first = !name && !company;
    if (first) {
        if (const int fault = Fault("GetProviderInfo")) return fault;
    }
    const auto options = Options();
#ifdef KR_OES_BUILTIN
    const std::string ownName = "Quenlark_OES";
#else
    const std::string ownName = "TestOES";
#endif
    std::string companyText = "TestSealCo";
    if (Has(options, "company")) companyText = options.at("company");
    if (Has(options, "gbcompany")) companyText = "\xb2\xe2\xca\xd4\xd3\xa1\xd5\xc2\xb9\xab\xcb\xbe";
    for (auto [text, out, length] :
         {std::tuple{ownName, name, nameLength}, std::tuple{companyText, company, companyLength},
          std::tuple{std::string("1.0"), version, versionLength}, std::tuple{std::string(), extension, extensionLength}})
        if (const int result = Put(Text(text), out, length)) return result;
    return first ? 0 : Written("GetProviderInfo", 0);
}
#endif

KR_OES_EXPORT int OES_GetSealList(unsigned char* list, int* listLength) {
    Log("OES_GetSealList");
    if (!list) {
        if (Has(Options(), "nokey")) return 9;
        if (const int fault = Fault("GetSealList")) return fault;
    }
    std::vector<int> seals;
    for (int n = 1; n <= SealCount(); ++n) seals.push_back(n);
    const int result = Put(List(seals), list, listLength);
    return list ? Written("GetSealList", result) : result;
}

#ifndef KR_OES_MINIMAL
KR_OES_EXPORT int OES_GetUserSealList(const unsigned char* userId, int userIdLength, unsigned char* list,
                                      int* listLength) {
    Log("OES_GetUserSealList");
    if (!list) {
        if (const int fault = Fault("GetUserSealList")) return fault;
    }
    const std::string user(reinterpret_cast<const char*>(userId), static_cast<size_t>(std::max(0, userIdLength)));
    const int result = Put(user == "u2" ? List({2, 4}) : Bytes{}, list, listLength);
    return list ? Written("GetUserSealList", result) : result;
}
#endif

KR_OES_EXPORT int OES_GetSeal(const unsigned char* sealId, int sealIdLength, unsigned char* seal, int* sealLength) {
    Log("OES_GetSeal " + Hex(sealId, sealIdLength));
    if (!seal) {
        if (const int fault = Fault("GetSeal")) return fault;
    }
    const int n = SealNumber(sealId, sealIdLength);
    if (n == 0) return 21;
    const int result = Put(Seal(n), seal, sealLength);
    return seal ? Written("GetSeal", result) : result;
}

KR_OES_EXPORT int OES_GetSealInfo(const unsigned char* sealData, int sealLength, unsigned char* out1, int* length1,
                                  unsigned char* out2, int* length2, unsigned char* out3, int* length3,
                                  unsigned char* out4, int* length4, unsigned char* out5, int* length5,
                                  unsigned char* out6, int* length6, unsigned char* out7, int* length7,
                                  unsigned char* out8, int* length8, unsigned char* out9, int* length9,
                                  unsigned char* out10, int* length10, unsigned char* out11, int* length11) {
    Log("OES_GetSealInfo");
    if (!out1) {
        if (const int fault = Fault("GetSealInfo")) return fault;
    }
    if (!sealData || sealLength <= 0) return 31;
    const Bytes seal(sealData, sealData + sealLength);
    const Bytes info = Element(seal, 0);
    const Bytes header = Element(info, 0);
    const Bytes property = Element(info, 2);
    const Bytes texts[11] = {
        Content(Element(info, 1)),     Content(Element(header, 1)), Content(Element(header, 2)),
        Content(Element(property, 0)), Content(Element(property, 1)), SignerKey().der,
        Content(Element(property, 4)), Content(Element(property, 6)), Text("20250101120000Z"),
        Text("测试用户"),              Text("1.2.156.10197.1.501")};
    unsigned char* outs[11] = {out1, out2, out3, out4, out5, out6, out7, out8, out9, out10, out11};
    int* lengths[11] = {length1, length2, length3, length4, length5, length6, length7, length8, length9, length10, length11};
    for (int i = 0; i < 11; ++i)
        if (const int result = Put(texts[i], outs[i], lengths[i])) return result;
    return out1 ? Written("GetSealInfo", 0) : 0;
}

namespace {
int Attribute(const char* name, const std::string& value, unsigned char* out, int* length) {
    Log(std::string("OES_") + name);
    if (!out) {
        if (const int fault = Fault(name)) return fault;
    }
    const int result = Put(Text(value), out, length);
    return out ? Written(name, result) : result;
}
}  // namespace

KR_OES_EXPORT int OES_GetSignDateTime(unsigned char* time, int* length) {
    const auto options = Options();
    return Attribute("GetSignDateTime", Has(options, "time") ? options.at("time") : "20250101120000Z", time, length);
}

KR_OES_EXPORT int OES_GetSignMethod(unsigned char* method, int* length) {
    return Attribute("GetSignMethod", "1.2.156.10197.1.501", method, length);
}

KR_OES_EXPORT int OES_GetDigestMethod(unsigned char* method, int* length) {
    return Attribute("GetDigestMethod", "1.2.156.10197.1.401", method, length);
}

KR_OES_EXPORT int OES_Digest(const unsigned char* data, int dataLength, const unsigned char* /*method*/,
                             int /*methodLength*/, unsigned char* digest, int* digestLength) {
    Log("OES_Digest");
    if (!digest) {
        if (const int fault = Fault("Digest")) return fault;
    }
    Bytes out(32);
    unsigned int size = 0;
    XK::EnsureOpenSslProviders();
    EVP_MD* sm3 = EVP_MD_fetch(nullptr, "SM3", nullptr);
    const bool ok = sm3 && EVP_Digest(data, static_cast<size_t>(std::max(0, dataLength)), out.data(), &size, sm3,
                                      nullptr) == 1;
    EVP_MD_free(sm3);
    if (!ok) return 35;
    return Put(out, digest, digestLength);
}

namespace {
// OES_Sign's work, shared by OES_Sign_BM (which does not count as a call of
// OES_Sign).
int SignInto(const unsigned char* sealId, int sealIdLength, const unsigned char* property, int propertyLength,
             const unsigned char* digest, int digestLength, const unsigned char* time, int timeLength,
             unsigned char* value, int* valueLength);
}  // namespace

KR_OES_EXPORT int OES_Sign(const unsigned char* sealId, int sealIdLength, const unsigned char* property,
                           int propertyLength, const unsigned char* digest, int digestLength,
                           const unsigned char* /*method*/, int /*methodLength*/, const unsigned char* time,
                           int timeLength, unsigned char* value, int* valueLength) {
    Log("OES_Sign");
    LogSignCall("OES_Sign", property, propertyLength, digestLength, value);
    return SignInto(sealId, sealIdLength, property, propertyLength, digest, digestLength, time, timeLength, value,
                    valueLength);
}

namespace {
int SignInto(const unsigned char* sealId, int sealIdLength, const unsigned char* property, int propertyLength,
             const unsigned char* digest, int digestLength, const unsigned char* time, int timeLength,
             unsigned char* value, int* valueLength) {
    if (!value) {
        if (const int fault = Fault("Sign")) return fault;
    }
    // An SM2 signature changes with every signing, and so may its DER length:
    // the length call and the call that writes are given the same value.
    static std::mutex lastMutex;
    static std::string lastInput;
    static Bytes lastValue;
    auto text = [](const unsigned char* data, int length) {
        return std::to_string(length) + ":" +
               std::string(reinterpret_cast<const char*>(data), data ? static_cast<size_t>(std::max(0, length)) : 0);
    };
    std::string input = text(sealId, sealIdLength) + text(property, propertyLength) + text(digest, digestLength) +
                        text(time, timeLength);
    for (const auto& [key, option] : Options()) input += key + "=" + option + ";";
    Bytes signed_;
    {
        std::lock_guard<std::mutex> lock(lastMutex);
        if (input == lastInput && !lastValue.empty()) {
            signed_ = lastValue;
        } else {
            signed_ = SignValue(sealId, sealIdLength, property, propertyLength, digest, digestLength, time, timeLength);
            lastInput = input;
            lastValue = signed_;
        }
    }
    if (signed_.empty()) return 21;
    const auto padOptions = Options();
    const auto pad = padOptions.find("signpad");
    if (pad != padOptions.end()) signed_.resize(signed_.size() + std::strtoul(pad->second.c_str(), nullptr, 10));
    const int result = Put(signed_, value, valueLength);
    return value ? Written("Sign", result) : result;
}
}  // namespace

#ifndef KR_OES_NOSIGNBM
KR_OES_EXPORT int OES_Sign_BM(const unsigned char* sealId, int sealIdLength, const unsigned char* property,
                              int propertyLength, const unsigned char* digest, int digestLength,
                              const unsigned char* /*method*/, int /*methodLength*/, const unsigned char* time,
                              int timeLength, const unsigned char* extra, int extraLength,
                              const unsigned char* /*unused1*/, int /*unused1Length*/,
                              const unsigned char* /*unused2*/, int /*unused2Length*/, unsigned char* value,
                              int* valueLength) {
    Log("OES_Sign_BM");
    LogSignCall("OES_Sign_BM", property, propertyLength, digestLength, value);
    if (!value) LogExtra(extra, extraLength);
    return SignInto(sealId, sealIdLength, property, propertyLength, digest, digestLength, time, timeLength, value,
                    valueLength);
}
#endif

KR_OES_EXPORT int OES_Verify(const unsigned char* /*seal*/, int /*sealLength*/, const unsigned char* /*property*/,
                             int /*propertyLength*/, const unsigned char* digest, int digestLength,
                             const unsigned char* /*method*/, int /*methodLength*/, const unsigned char* /*time*/,
                             int /*timeLength*/, const unsigned char* value, int valueLength, int /*online*/) {
    Log("OES_Verify");
    if (const int fault = Fault("Verify")) return fault;
    return VerifyValue(digest, digestLength, value, valueLength);
}

#ifndef KR_OES_MINIMAL
KR_OES_EXPORT int OES_Verify_BM(const unsigned char* /*seal*/, int /*sealLength*/, const unsigned char* /*property*/,
                                int /*propertyLength*/, const unsigned char* digest, int digestLength,
                                const unsigned char* /*method*/, int /*methodLength*/, const unsigned char* /*time*/,
                                int /*timeLength*/, const unsigned char* extra, int extraLength,
                                const unsigned char* /*unused1*/, int /*unused1Length*/,
                                const unsigned char* /*unused2*/, int /*unused2Length*/, const unsigned char* value,
                                int valueLength, int /*online*/) {
    Log("OES_Verify_BM");
    LogExtra(extra, extraLength);
    if (const int fault = Fault("Verify")) return fault;
    return VerifyValue(digest, digestLength, value, valueLength);
}
#endif

KR_OES_EXPORT int OES_GetErrMessage(int code, unsigned char* text, int* length) {
    Log("OES_GetErrMessage");
    if (code == 77 || Has(Options(), "nomsg")) return Put({}, text, length);
    return Put(Text("测试错误" + std::to_string(code)), text, length);
}
