// OPG packages made while the tests run: an "OPG.xml" over component
// entries, and package signatures whose check values and signed values are
// made with OpenSSL 3 (a test RSA CA with a leaf it issued, or a
// self-signed leaf; CMS SignedData, detached and binary, over the digest of
// the signature file). Header-only; the zips are written with libzip
// directly (ZipFixture.h).
#pragma once

#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ofd/package/OpenSslSupport.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/ZipArchive.h"
#include "support/ZipFixture.h"

namespace XK::test {

struct OpgKey {
    std::shared_ptr<EVP_PKEY> key;
    std::shared_ptr<X509> certificate;
};

// A certificate for a new RSA key, issued by issuer (self-signed without).
inline OpgKey MakeOpgKey(const std::string& commonName, const OpgKey* issuer, bool ca, long serial) {
    EnsureOpenSslProviders();
    OpgKey out;
    out.key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{2048}), EVP_PKEY_free);
    out.certificate.reset(X509_new(), X509_free);
    X509* c = out.certificate.get();
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 3600L * 24 * 365);
    X509_set_pubkey(c, out.key.get());
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    X509* signer = issuer ? issuer->certificate.get() : c;
    X509_set_issuer_name(c, X509_get_subject_name(signer));
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, signer, c, nullptr, nullptr, 0);
    const char* extensions[][2] = {
        {"basicConstraints", ca ? "critical,CA:TRUE" : "CA:FALSE"},
        {"keyUsage", ca ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature,nonRepudiation"},
        {"subjectKeyIdentifier", "hash"},
    };
    for (const auto& extension : extensions) {
        if (X509_EXTENSION* made = X509V3_EXT_conf(nullptr, &context, extension[0], extension[1])) {
            X509_add_ext(c, made, -1);
            X509_EXTENSION_free(made);
        }
    }
    X509_sign(c, issuer ? issuer->key.get() : out.key.get(), EVP_sha256());
    return out;
}

// The test CA, a leaf it issued and a self-signed leaf, made once per binary.
struct OpgKeys {
    OpgKey ca = MakeOpgKey("Kelvane OPG test CA", nullptr, true, 1);
    OpgKey leaf = MakeOpgKey("Kelvane OPG signer", &ca, false, 2);
    OpgKey selfSigned = MakeOpgKey("Kelvane OPG stranger", nullptr, false, 3);
};

inline const OpgKeys& TestOpgKeys() {
    static const OpgKeys keys;
    return keys;
}

// A trust store holding the test CA (the caller frees it).
inline X509_STORE* TestOpgTrust() {
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, TestOpgKeys().ca.certificate.get());
    return store;
}

// CMS SignedData, detached and binary, over the data; its DER.
inline std::string CmsSign(const OpgKey& signer, const std::string& data) {
    BIO* content = BIO_new_mem_buf(data.data(), static_cast<int>(data.size()));
    CMS_ContentInfo* cms =
        CMS_sign(signer.certificate.get(), signer.key.get(), nullptr, content, CMS_DETACHED | CMS_BINARY);
    std::string out;
    unsigned char* der = nullptr;
    const int size = cms ? i2d_CMS_ContentInfo(cms, &der) : -1;
    if (size > 0) out.assign(reinterpret_cast<char*>(der), static_cast<size_t>(size));
    OPENSSL_free(der);
    CMS_ContentInfo_free(cms);
    BIO_free(content);
    return out;
}

inline std::string Digest(const char* name, const std::string& data) {
    EnsureOpenSslProviders();
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out, &length, md, nullptr);
    EVP_MD_free(md);
    return std::string(reinterpret_cast<char*>(out), length);
}

inline std::string Base64(const std::string& bytes) {
    std::string out;
    Base64EncodeString(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
    return out;
}

inline std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One component: its entry name, bytes, title and compression.
struct OpgComponentSpec {
    std::string fileLoc;
    std::string bytes;
    std::string title;  // no attribute when empty
    int method = ZIP_CM_STORE;
};

inline std::string ComponentXml(const OpgComponentSpec& c) {
    std::string xml = "<Component";
    if (!c.title.empty()) xml += " Title=\"" + c.title + "\"";
    return xml + "><FileLoc>" + c.fileLoc + "</FileLoc></Component>";
}

// "OPG.xml" with the children of "Components" and extra root children.
inline std::string OpgXml(const std::string& components, const std::string& extra = {}) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OPG PackageType=\"Test\"><Components>" + components +
           "</Components>" + extra + "</OPG>";
}

// How a signature of the package is made.
struct OpgSignSpec {
    std::string checkMethod = "sha256";
    const char* digestName = "SHA256";
    std::vector<std::string> references;  // entry names; all components when empty
    const OpgKey* signer = nullptr;        // the CA's leaf when null
    std::string signedValue;               // made by CMS when empty
    // Changes applied after signing: a check value replaced, one byte of
    // the first component flipped.
    std::string forcedCheckValue;
    bool tamperFirst = false;
};

// A package of the components in one leading section, signed when sign is
// given (signature list "Signs/Signatures.xml", one "Sign_0").
inline std::string MakeOpg(const std::vector<OpgComponentSpec>& components, const OpgSignSpec* sign = nullptr,
                           const std::vector<FixtureEntry>& extraEntries = {}) {
    std::string list;
    std::vector<FixtureEntry> entries;
    for (const OpgComponentSpec& c : components) {
        list += ComponentXml(c);
        entries.push_back({c.fileLoc, c.bytes, c.method});
    }
    std::string extra;
    if (sign) {
        extra = "<Signatures>Signs/Signatures.xml</Signatures>";
        std::string references;
        std::vector<std::string> names = sign->references;
        if (names.empty())
            for (const OpgComponentSpec& c : components) names.push_back(c.fileLoc);
        for (const std::string& name : names) {
            std::string bytes;
            for (const OpgComponentSpec& c : components)
                if (c.fileLoc == name) bytes = c.bytes;
            const std::string value =
                sign->forcedCheckValue.empty() ? Base64(Digest(sign->digestName, bytes)) : sign->forcedCheckValue;
            references += "<Reference FileRef=\"/" + name + "\">" + value + "</Reference>";
        }
        const std::string signature =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Signature xmlns:ofd=\"http://www.ofdspec.org/2016\">"
            "<ofd:SignedInfo><ofd:Provider Provider=\"Kelvane\" Version=\"1.0\" Company=\"Test\"/>"
            "<ofd:SignatureMethod>1.2.840.113549.1.1.11</ofd:SignatureMethod>"
            "<ofd:SignatureDateTime>20240101120000</ofd:SignatureDateTime>"
            "<ofd:References CheckMethod=\"" +
            sign->checkMethod + "\">" + references +
            "</ofd:References><ofd:StampAnnot PageRef=\"1\" Boundary=\"10 10 40 40\"/></ofd:SignedInfo>"
            "<ofd:SignedValue>Sign_0/SignedValue.dat</ofd:SignedValue></ofd:Signature>";
        const OpgKey& signer = sign->signer ? *sign->signer : TestOpgKeys().leaf;
        const std::string value =
            sign->signedValue.empty() ? CmsSign(signer, Digest(sign->digestName, signature)) : sign->signedValue;
        if (sign->tamperFirst && !entries.empty() && !entries[0].data.empty()) entries[0].data.back() ^= 1;
        entries.push_back({"Signs/Signatures.xml",
                           "<?xml version=\"1.0\"?><Signatures><MaxSignId>1</MaxSignId>"
                           "<Signature Type=\"Seal\" BaseLoc=\"Sign_0/Signature.xml\"/></Signatures>"});
        entries.push_back({"Signs/Sign_0/Signature.xml", signature});
        entries.push_back({"Signs/Sign_0/SignedValue.dat", value});
    }
    entries.insert(entries.begin(), FixtureEntry{"OPG.xml", OpgXml(list, extra)});
    for (const FixtureEntry& e : extraEntries) entries.push_back(e);
    return MakeZip(entries);
}

// A zip written by hand, so that sizes can lie: each entry holds raw data
// (already deflated for method 8, stored for method 0) with the size and
// CRC the caller declares.
struct RawZipEntry {
    std::string name;
    std::string raw;
    int method = 0;
    uint32_t declaredSize = 0;
    uint32_t crc = 0;
};

inline std::string HandMadeZip(const std::vector<RawZipEntry>& entries) {
    auto le16 = [](std::string& s, uint32_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>((v >> 8) & 0xFF);
    };
    auto le32 = [&](std::string& s, uint32_t v) {
        le16(s, v & 0xFFFF);
        le16(s, v >> 16);
    };
    auto header = [&](std::string& s, const RawZipEntry& e) {
        le16(s, 0);
        le16(s, static_cast<uint32_t>(e.method));
        le16(s, 0);
        le16(s, 0x21);
        le32(s, e.crc);
        le32(s, static_cast<uint32_t>(e.raw.size()));
        le32(s, e.declaredSize);
        le16(s, static_cast<uint32_t>(e.name.size()));
        le16(s, 0);
    };
    std::string out;
    std::vector<uint32_t> offsets;
    std::vector<RawZipEntry> filled = entries;
    for (RawZipEntry& e : filled) {
        // Stored entries get their true CRC; a declared size of 0 is the raw size.
        if (e.method == 0 && e.crc == 0)
            e.crc = static_cast<uint32_t>(
                crc32(0L, reinterpret_cast<const Bytef*>(e.raw.data()), static_cast<uInt>(e.raw.size())));
        if (e.declaredSize == 0) e.declaredSize = static_cast<uint32_t>(e.raw.size());
    }
    for (const RawZipEntry& e : filled) {
        offsets.push_back(static_cast<uint32_t>(out.size()));
        le32(out, 0x04034b50);
        le16(out, 20);
        header(out, e);
        out += e.name;
        out += e.raw;
    }
    const uint32_t central = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < filled.size(); ++i) {
        le32(out, 0x02014b50);
        le16(out, 20);
        le16(out, 20);
        header(out, filled[i]);
        le16(out, 0);
        le16(out, 0);
        le16(out, 0);
        le32(out, 0);
        le32(out, offsets[i]);
        out += filled[i].name;
    }
    const uint32_t centralSize = static_cast<uint32_t>(out.size()) - central;
    le32(out, 0x06054b50);
    le16(out, 0);
    le16(out, 0);
    le16(out, static_cast<uint32_t>(entries.size()));
    le16(out, static_cast<uint32_t>(entries.size()));
    le32(out, centralSize);
    le32(out, central);
    le16(out, 0);
    return out;
}

// An OFD package of several documents made from one-document packages: each
// package's "Doc_0/" folder becomes "Doc_<k>/" and its DocBody (with the
// DocInfo as stored) the k-th DocBody of the new "OFD.xml"; edit, when
// given, may change each entry (its new name, its bytes) on the way. Empty
// when a package does not read.
inline std::string MergeOfdPackages(
    const std::vector<std::string>& packages,
    const std::function<void(size_t package, const std::string& name, std::string& bytes)>& edit = {}) {
    std::vector<FixtureEntry> entries;
    std::string bodies;
    for (size_t k = 0; k < packages.size(); ++k) {
        CStreamRef stream = CreateMemoryStreamCopy(packages[k].data(), packages[k].size());
        ZipArchiveHandle* zip = ZipOpenArchive(stream.Get());
        if (!zip) return {};
        const std::string folder = "Doc_" + std::to_string(k) + "/";
        for (uint64_t i = 0; i < ZipGetEntryCount(zip); ++i) {
            std::string name;
            const ZipEntryRecord* record = ZipGetEntryByIndex(zip, i);
            if (!ZipGetEntryNameAt(zip, i, name) || !record || name.back() == '/') continue;
            CStreamRef entry = CStreamRef::Adopt(ZipOpenEntryStream(zip, record, nullptr));
            std::string bytes;
            if (entry && ZipGetEntrySize(zip, record) > 0 && !ReadWholeStream(entry.Get(), bytes)) {
                ZipCloseArchive(zip);
                return {};
            }
            if (name == "OFD.xml") {
                const size_t start = bytes.find("<ofd:DocBody>");
                const size_t end = bytes.find("</ofd:DocBody>");
                if (start == std::string::npos || end == std::string::npos) {
                    ZipCloseArchive(zip);
                    return {};
                }
                std::string body = bytes.substr(start, end + 14 - start);
                const size_t root = body.find("Doc_0/");
                if (root != std::string::npos) body.replace(root, 6, folder);
                bodies += body;
            } else if (name.compare(0, 6, "Doc_0/") == 0) {
                if (edit) edit(k, name, bytes);
                entries.push_back({folder + name.substr(6), bytes, ZIP_CM_DEFLATE});
            }
        }
        ZipCloseArchive(zip);
    }
    entries.insert(entries.begin(),
                   FixtureEntry{"OFD.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:OFD xmlns:ofd=\""
                                           "http://www.ofdspec.org/2016\" Version=\"1.0\" DocType=\"OFD\">" +
                                               bodies + "</ofd:OFD>",
                                ZIP_CM_DEFLATE});
    return MakeZip(entries);
}

inline bool WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace XK::test
