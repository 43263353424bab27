/*
 * Opens a zip package through its "OPG.xml", hands out its components as streams and checks its
 * signatures. OpgOpenPackage does the structural work at once: it parses the main document and
 * collects sections, property parts and signature records, which the getters then only read. A
 * signature record has to go through OpgLoadSignature before OpgVerifySignature, because the
 * digest method, references and signed value path are filled in there. Verification works from the
 * referenced entries to the signature file and then to the signed value. The XML nodes kept along
 * the way are borrowed from documents that the package owns.
 */
#include "ofd/package/OpgPackage.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ofd/package/CFileStream.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/OpenSslSupport.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/ZipArchive.h"

namespace XK {

// Owns the archive and the parsed documents. The members components, signaturesElement and the
// nodes inside the sections point into main, so main must not be replaced once they are set.
struct OpgPackage {
    CStreamRef stream;
    ZipArchiveHandle* archive = nullptr;
    XmlDocumentPtr main;
    XmlNodePtr components = nullptr;
    XmlNodePtr signaturesElement = nullptr;
    // Shared, so a caller can keep a section longer than the package. Its node pointers still end
    // with main and must not be followed after that.
    std::vector<std::shared_ptr<opgsection>> sections;
    std::wstring packageType;
    std::wstring propertyDir;
    std::vector<std::string> propertyParts;
    std::wstring signaturesPath;
    XmlDocumentPtr signatureList;
    // Stays "0" when the package has no readable signature list or the list has no "MaxSignId".
    std::wstring maxSignId = L"0";
    std::vector<std::unique_ptr<OpgSignature>> signatures;

    // Drops the borrowers before the documents, and the documents before the archive. The member
    // stream is declared first and therefore released last, after the archive opened over it has
    // been closed.
    ~OpgPackage() {
        signatures.clear();
        signatureList.reset();
        sections.clear();
        main.reset();
        ZipCloseArchive(archive);
    }
};

// Defined here because the header only declares OpgPackage, and delete needs the full type to run
// the destructor.
void OpgPackageDeleter::operator()(OpgPackage* package) const noexcept { delete package; }

namespace {

// Kept per thread, so an open that fails on one thread does not overwrite the message another
// thread is about to read.
thread_local std::string t_lastMessage;

void Say(const char* message) {
    t_lastMessage = message;
    std::fputs(message, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::wstring TextOf(XmlNodePtr node) { return node ? XmlGetText(node) : std::wstring(); }

std::wstring AttributeOf(XmlNodePtr node, const char* name) {
    std::wstring value;
    XmlGetAttribute(node, name, value);
    return value;
}

// The entry of a package path: a leading "/" names it from the root.
const ZipEntryRecord* FindEntry(const OpgPackage* package, const std::wstring& path) {
    if (!package || !package->archive || path.empty()) return nullptr;
    // Drops one "/" only: "/Doc/a.xml" is looked up as "Doc/a.xml", while "//a.xml" is looked up
    // as "/a.xml".
    const std::wstring name = path[0] == L'/' ? path.substr(1) : path;
    return ZipFindEntry(package->archive, name);
}

CStreamRef OpenEntry(const OpgPackage* package, const ZipEntryRecord* record) {
    // Accepts the null of a failed lookup, so callers can pass the result of FindEntry straight in
    // and test only the stream.
    if (!record) return {};
    return CStreamRef::Adopt(ZipOpenEntryStream(package->archive, record, nullptr));
}

XmlDocumentPtr ParseEntry(const OpgPackage* package, const std::wstring& path) {
    CStreamRef entry = OpenEntry(package, FindEntry(package, path));
    if (!entry) return nullptr;
    return XmlDocumentPtr(XmlParseStream(entry.Get()));
}

// The folder of the signature list: its path up to the last "/", "\" or ":".
std::wstring ListFolder(const std::wstring& listPath) {
    // "Signs/Signatures.xml" gives "Signs". Both "Signatures.xml" and "/Signatures.xml" give an
    // empty folder, which stands for the package root.
    const size_t cut = listPath.find_last_of(L"/\\:");
    return cut == std::wstring::npos ? std::wstring() : listPath.substr(0, cut);
}

// A path of the signature list or a signature file: absolute paths stay,
// others are resolved against the list's folder.
std::wstring ResolveSignPath(const OpgPackage* package, const std::wstring& path) {
    // An empty path stays empty instead of turning into the folder itself, so an absent element is
    // still seen as absent later. The base comes from signaturesPath, which ReadSignatureList sets
    // before it resolves the first record.
    if (path.empty() || path[0] == L'/') return path;
    const std::wstring base = ListFolder(package->signaturesPath);
    std::wstring joined = JoinPackagePath(base, path);
    // A base of the package root leaves the path relative to it.
    if (base.empty() && !joined.empty() && joined[0] == L'/' && path[0] != L'/') joined.erase(0, 1);
    return joined;
}

// Groups by document order, since "Section" and "Component" are siblings under "Components". The
// children Component a, Section, Component b, Component c give two sections: {a} with a null
// element, then {b, c}. A "Section" with no component after it stays as an empty section.
void BuildSections(OpgPackage& package) {
    std::shared_ptr<opgsection> current;
    for (XmlNodePtr child : XmlChildElements(package.components)) {
        const std::string name = XmlGetNodeName(child);
        if (name == "Section") {
            current = std::make_shared<opgsection>();
            current->element = child;
            package.sections.push_back(current);
        } else if (name == "Component") {
            if (!current) {
                current = std::make_shared<opgsection>();
                package.sections.push_back(current);
            }
            current->components.push_back(child);
        }
        // "Catalogue" and anything else take no part in sections.
    }
}

// Matches entry names by a lower-cased prefix. With "Props" as the directory the prefix is
// "props/property", so "Props/Property_1.xml" is listed and "Props/Property.xml" is left out. The
// name is kept with its original case.
void ListPropertyParts(OpgPackage& package) {
    if (package.propertyDir.empty()) return;
    const std::string prefix = ToLowerA(WideToUtf8(package.propertyDir)) + "/property";
    const uint64_t count = ZipGetEntryCount(package.archive);
    for (uint64_t i = 0; i < count; ++i) {
        std::string utf8;
        if (!ZipGetEntryNameAt(package.archive, i, utf8)) continue;
        const std::string lower = ToLowerA(utf8);
        if (lower.compare(0, prefix.size(), prefix) != 0) continue;
        // The prefix has matched, so the name is at least that long, and compare accepts a
        // position equal to the size. A name that ends right after the prefix is therefore handled
        // without an exception.
        if (lower.compare(prefix.size(), 4, ".xml") == 0) continue;
        const ZipEntryRecord* record = ZipGetEntryByIndex(package.archive, i);
        if (!record || ZipGetEntrySize(package.archive, record) <= 0) continue;
        package.propertyParts.push_back(utf8);
    }
}

// Each early return leaves the package usable with no signatures, which is why nothing is reported
// to OpgOpenPackage.
void ReadSignatureList(OpgPackage& package) {
    package.maxSignId = L"0";
    package.signaturesElement = XmlFirstChildElement(XmlGetRootElement(package.main.get()), "Signatures");
    if (!package.signaturesElement) return;
    package.signaturesPath = XmlGetText(package.signaturesElement);
    if (package.signaturesPath.empty()) return;
    // The list's own name is looked up as written.
    CStreamRef entry = OpenEntry(&package, ZipFindEntry(package.archive, package.signaturesPath));
    if (!entry) return;
    package.signatureList.reset(XmlParseStream(entry.Get()));
    for (XmlNodePtr child : XmlChildElements(XmlGetRootElement(package.signatureList.get()))) {
        const std::string name = XmlGetNodeName(child);
        if (name == "MaxSignId") {
            package.maxSignId = XmlGetText(child);
        } else if (name == "Signature") {
            auto record = std::make_unique<OpgSignature>();
            record->type = AttributeOf(child, "Type");
            record->baseLoc = ResolveSignPath(&package, AttributeOf(child, "BaseLoc"));
            record->file = ParseEntry(&package, record->baseLoc);
            // A record is kept only when its file parses and has a root, which OpgLoadSignature
            // relies on. Signature indexes thus count readable files, not elements: if the second
            // of three is broken, the count is 2 and index 1 is the third element.
            if (record->file && XmlGetRootElement(record->file.get())) package.signatures.push_back(std::move(record));
        }
    }
}

struct MdDeleter {
    void operator()(EVP_MD* md) const noexcept { EVP_MD_free(md); }
};
struct MdContextDeleter {
    void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};

// Names under which EVP_MD_fetch finds the digest. The codes here and in OpgDigestLength have to
// match: a method with a length but no name would pass the first test of OpgVerifySignature and
// then fail on every entry.
const char* DigestName(int32_t method) {
    switch (method) {
        case kOpgDigestSm3: return "SM3";
        case kOpgDigestMd5: return "MD5";
        case kOpgDigestSha1: return "SHA1";
        case kOpgDigestSha256: return "SHA256";
        default: return nullptr;
    }
}

// The digest of an entry of the package by the method; false when the entry
// is absent, empty, larger than the cap or does not read whole.
bool DigestEntry(const OpgPackage* package, const std::wstring& path, int32_t method, uint64_t cap,
                 std::vector<uint8_t>& digest) {
    const ZipEntryRecord* record = FindEntry(package, path);
    // The -1 for an absent entry lets one test reject absent and empty entries alike, and it keeps
    // negative sizes away from the unsigned casts below.
    const int64_t size = record ? ZipGetEntrySize(package->archive, record) : -1;
    if (size <= 0 || static_cast<uint64_t>(size) > cap) return false;
    CStreamRef entry = OpenEntry(package, record);
    return entry && OpgDigestStream(entry.Get(), static_cast<uint64_t>(size), method, digest);
}

// ---- the signed-value check --------------------------------------------------

struct CmsDeleter {
    void operator()(CMS_ContentInfo* cms) const noexcept { CMS_ContentInfo_free(cms); }
};
struct StoreDeleter {
    void operator()(X509_STORE* store) const noexcept { X509_STORE_free(store); }
};
struct StoreContextDeleter {
    void operator()(X509_STORE_CTX* context) const noexcept { X509_STORE_CTX_free(context); }
};
struct BioDeleter {
    void operator()(BIO* bio) const noexcept { BIO_free(bio); }
};
struct CertStackDeleter {
    // Frees the certificates along with the stack. That fits CMS_get1_certs, which gives the
    // caller its own reference to each one.
    void operator()(STACK_OF(X509) * stack) const noexcept { sk_X509_pop_free(stack, X509_free); }
};

// Accepts the plain SM2 identifier as well as the one combined with SM3, as either may stand in
// the signature algorithm field.
bool IsSm2Algorithm(const X509_ALGOR* algorithm) {
    if (!algorithm) return false;
    const ASN1_OBJECT* object = nullptr;
    X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
    const int nid = OBJ_obj2nid(object);
    return nid == NID_sm2 || nid == NID_SM2_with_SM3;
}

// Looks at the key itself, which also finds an SM2 signer whose algorithm field names something
// else. The key is borrowed from the certificate and is not freed here.
bool IsSm2Key(X509* certificate) {
    EVP_PKEY* key = certificate ? X509_get0_pubkey(certificate) : nullptr;
    return key && EVP_PKEY_is_a(key, "SM2");
}

// Returns a pointer borrowed from the stack, or null when the signer's certificate is not
// embedded. A null stack counts as -1 entries, so the loop does not run.
X509* SignerOf(CMS_SignerInfo* info, STACK_OF(X509) * certificates) {
    for (int i = 0; i < sk_X509_num(certificates); ++i) {
        X509* certificate = sk_X509_value(certificates, i);
        if (CMS_SignerInfo_cert_cmp(info, certificate) == 0) return certificate;
    }
    return nullptr;
}

// Sorts chain errors into the package's codes: validity dates give 51, a chain that ends at no
// trusted root gives 39. The rest, such as a revoked certificate or an unsuitable purpose, gives
// 48.
int ChainResult(int error) {
    switch (error) {
        case X509_V_OK: return 0;
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_CERT_NOT_YET_VALID: return 51;
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_CERT_UNTRUSTED: return 39;
        default: return 48;
    }
}

}  // namespace

const std::string& OpgLastOpenMessage() { return t_lastMessage; }

OpgPackagePtr OpgOpenPackage(IFileStream* stream) {
    // Cleared first, so a message found afterwards belongs to this call. Some failures below
    // return null without a message, and the text then stays empty.
    t_lastMessage.clear();
    // Adopted before anything can fail, so each return path releases the caller's reference.
    CStreamRef held = CStreamRef::Adopt(stream);
    OpgPackagePtr package(new OpgPackage);
    package->archive = held ? ZipOpenArchive(held.Get()) : nullptr;
    if (!package->archive) {
        Say("mcopen == null");
        return nullptr;
    }
    package->stream = std::move(held);
    const ZipEntryRecord* main = ZipFindEntry(package->archive, L"OPG.xml");
    if (!main) {
        Say("OPG.xml打开失败");
        return nullptr;
    }
    CStreamRef entry = OpenEntry(package.get(), main);
    if (!entry) return nullptr;
    package->main.reset(XmlParseStream(entry.Get()));
    // The document is already built, so the entry stream need not stay open while further entries
    // are read.
    entry.Reset();
    XmlNodePtr root = XmlGetRootElement(package->main.get());
    if (!root) return nullptr;
    if (XmlGetNodeName(root) != "OPG") {
        Say("不是OPG文件");
        return nullptr;
    }
    package->packageType = AttributeOf(root, "PackageType");
    package->components = XmlFirstChildElement(root, "Components");
    if (!package->components) return nullptr;
    package->propertyDir = TextOf(XmlFirstChildElement(root, "PropertyDir"));
    // These steps depend on the fields set above: BuildSections reads components,
    // ListPropertyParts reads propertyDir, and ReadSignatureList starts from main. None of them
    // can make the open fail.
    BuildSections(*package);
    ListPropertyParts(*package);
    ReadSignatureList(*package);
    return package;
}

int OpgGetSectionCount(const OpgPackage* package) {
    return package ? static_cast<int>(package->sections.size()) : 0;
}

std::shared_ptr<opgsection> OpgGetSection(const OpgPackage* package, int index) {
    if (!package || index < 0 || index >= static_cast<int>(package->sections.size())) return nullptr;
    return package->sections[static_cast<size_t>(index)];
}

int OpgGetComponentCount(const OpgPackage* /*package*/, const opgsection* section) {
    return section ? static_cast<int>(section->components.size()) : 0;
}

XmlNodePtr OpgGetComponent(const OpgPackage* package, const opgsection* section, int index) {
    if (!package || !section || index < 0 || index >= static_cast<int>(section->components.size())) return nullptr;
    return section->components[static_cast<size_t>(index)];
}

// Hands a stored entry straight through and copies a deflated one into memory, so callers get a
// readable stream either way.
CStreamRef OpgOpenComponent(OpgPackage* package, const opgsection* section, int index) {
    XmlNodePtr component = OpgGetComponent(package, section, index);
    if (!component) return {};
    const std::wstring location = TextOf(XmlFirstChildElement(component, "FileLoc"));
    if (location.empty()) return {};
    // FileLoc names the entry exactly; a leading "/" is not dropped.
    const ZipEntryRecord* record = ZipFindEntry(package->archive, location);
    const int64_t size = record ? ZipGetEntrySize(package->archive, record) : -1;
    if (size <= 0) return {};
    CStreamRef entry = OpenEntry(package, record);
    if (!entry) return {};
    // Returned before the size cap is tested, because nothing is allocated for a stored entry.
    if (ZipIsEntryStored(package->archive, record)) return entry;
    if (static_cast<uint64_t>(size) > kOpgMaxComponentBytes) return {};
    // malloc reports a failed allocation as null, where a vector would throw. This function frees
    // the block only when the read fails; afterwards the memory stream is given it.
    auto* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (!bytes) return {};
    if (!ReadExact(entry.Get(), bytes, 0, static_cast<size_t>(size))) {
        std::free(bytes);
        return {};
    }
    return CreateMemoryStreamShared(bytes, static_cast<size_t>(size), true);
}

std::wstring OpgGetPackageType(const OpgPackage* package) { return package ? package->packageType : std::wstring(); }

std::wstring OpgGetMaxSignId(const OpgPackage* package) { return package ? package->maxSignId : std::wstring(); }

const std::vector<std::string>& OpgGetPropertyParts(const OpgPackage* package) {
    // Gives a null package something to refer to, since the function returns a reference.
    static const std::vector<std::string> none;
    return package ? package->propertyParts : none;
}

int OpgGetSignatureCount(const OpgPackage* package) {
    return package ? static_cast<int>(package->signatures.size()) : 0;
}

// "Sm3" and "1.2.156.10197.1.401" both give kOpgDigestSm3. A spelling with a hyphen such as
// "SHA-256" matches nothing and gives kOpgDigestNone, on which OpgVerifySignature returns -1.
int32_t OpgDigestMethodOf(const std::wstring& checkMethod) {
    const std::wstring lower = ToLowerW(checkMethod);
    if (checkMethod == L"1.2.156.10197.1.401" || lower == L"sm3") return kOpgDigestSm3;
    if (checkMethod == L"1.2.840.113549.2.5" || lower == L"md5") return kOpgDigestMd5;
    if (checkMethod == L"1.3.14.3.2.26" || lower == L"sha1") return kOpgDigestSha1;
    if (checkMethod == L"2.16.840.1.101.3.4.2.1" || lower == L"sha256") return kOpgDigestSha256;
    return kOpgDigestNone;
}

size_t OpgDigestLength(int32_t method) {
    switch (method) {
        case kOpgDigestSm3: return 32;
        case kOpgDigestMd5: return 16;
        case kOpgDigestSha1: return 20;
        case kOpgDigestSha256: return 32;
        default: return 0;
    }
}

// Fills the record in place and returns a pointer to it. The package keeps ownership, so the
// pointer must not be deleted or used after the package is gone.
OpgSignature* OpgLoadSignature(OpgPackage* package, int index) {
    if (!package || index < 0 || index >= static_cast<int>(package->signatures.size())) return nullptr;
    OpgSignature& record = *package->signatures[static_cast<size_t>(index)];
    // Reset so that a file without "References" ends with no method and cannot verify. The lists
    // below are appended to, so they have to be emptied as well.
    record.methodCode = kOpgDigestNone;
    record.parameters.clear();
    record.references.clear();
    record.stamps.clear();
    for (XmlNodePtr child : XmlChildElements(XmlGetRootElement(record.file.get()))) {
        const std::string name = XmlGetNodeName(child);
        // The signed value's path stands beside "SignedInfo", not inside it, so it is taken at
        // this level.
        if (name == "SignedValue") {
            record.signedValue = ResolveSignPath(package, XmlGetText(child));
            continue;
        }
        if (name != "SignedInfo") continue;
        for (XmlNodePtr item : XmlChildElements(child)) {
            const std::string itemName = XmlGetNodeName(item);
            if (itemName == "Provider") {
                record.provider = AttributeOf(item, "Provider");
                record.version = AttributeOf(item, "Version");
                record.company = AttributeOf(item, "Company");
            } else if (itemName == "SignatureMethod") {
                record.signatureMethod = XmlGetText(item);
            } else if (itemName == "SignatureDateTime") {
                record.signatureTime = XmlGetText(item);
            } else if (itemName == "Parameters") {
                for (XmlNodePtr parameter : XmlChildElements(item, "Parameter"))
                    record.parameters.push_back({AttributeOf(parameter, "Name"), AttributeOf(parameter, "Type"),
                                                 XmlGetText(parameter)});
            } else if (itemName == "References") {
                record.checkMethod = AttributeOf(item, "CheckMethod");
                record.methodCode = OpgDigestMethodOf(record.checkMethod);
                // "FileRef" is stored as written and not resolved against the list's folder.
                // DigestEntry later looks it up from the package root.
                for (XmlNodePtr reference : XmlChildElements(item, "Reference"))
                    record.references.push_back({AttributeOf(reference, "FileRef"), XmlGetText(reference)});
            } else if (itemName == "StampAnnot") {
                record.stamps.push_back({AttributeOf(item, "PageRef"), AttributeOf(item, "Boundary"), {}});
            } else if (itemName == "Seal") {
                record.sealFile = ResolveSignPath(package, TextOf(XmlFirstChildElement(item, "BaseLoc")));
                record.sealImage = ResolveSignPath(package, TextOf(XmlFirstChildElement(item, "ImageLoc")));
            }
        }
    }
    return &record;
}

// Reads through a fixed buffer, so memory use does not grow with size. On failure digest is left
// empty; a size of 0 gives the digest of empty input.
bool OpgDigestStream(IFileStream* stream, uint64_t size, int32_t method, std::vector<uint8_t>& digest) {
    digest.clear();
    const char* name = DigestName(method);
    if (!stream || !name || !EnsureOpenSslProviders()) return false;
    // Fetching by name returns null when no loaded provider offers the digest, so a missing
    // algorithm shows up here as a plain failure.
    std::unique_ptr<EVP_MD, MdDeleter> md(EVP_MD_fetch(nullptr, name, nullptr));
    std::unique_ptr<EVP_MD_CTX, MdContextDeleter> context(EVP_MD_CTX_new());
    if (!md || !context || EVP_DigestInit_ex(context.get(), md.get(), nullptr) != 1) return false;
    std::vector<uint8_t> buffer(size_t{64} << 10);
    uint64_t offset = 0;
    while (offset < size) {
        // The last round asks only for what is left. With 65536 bytes of buffer, a size of 150000
        // is read as 65536, 65536 and 18928.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size - offset));
        if (!ReadExact(stream, buffer.data(), static_cast<FileSize>(offset), want)) return false;
        if (EVP_DigestUpdate(context.get(), buffer.data(), want) != 1) return false;
        offset += want;
    }
    unsigned int length = 0;
    // EVP_DigestFinal_ex writes up to this many bytes, so the room has to exist first. The vector
    // is then cut to the real length, such as 32 for SM3.
    digest.resize(static_cast<size_t>(EVP_MAX_MD_SIZE));
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) {
        digest.clear();
        return false;
    }
    digest.resize(length);
    return true;
}

int OpgVerifySignedValue(const uint8_t* data, size_t length, const uint8_t* signature, size_t signatureLength,
                         X509_STORE* trust, int flags, std::vector<uint8_t>* signer) {
    (void)flags;
    if (signer) signer->clear();
    // BIO_new_mem_buf takes the data length as an int, hence the INT_MAX limit. The cap on the
    // signature also keeps its cast to long in range.
    if (!data || length == 0 || length > INT_MAX || !signature || signatureLength == 0 ||
        signatureLength > kOpgMaxSignedValueBytes) {
        return 41;
    }
    if (!EnsureOpenSslProviders()) return 41;
    // d2i_CMS_ContentInfo advances the pointer it is given, so it gets a copy.
    const unsigned char* cursor = signature;
    std::unique_ptr<CMS_ContentInfo, CmsDeleter> cms(
        d2i_CMS_ContentInfo(nullptr, &cursor, static_cast<long>(signatureLength)));
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) {
        // Failed calls leave entries in the thread's OpenSSL error queue. They are removed so that
        // later code does not read them as its own.
        ERR_clear_error();
        return 40;
    }
    // Borrowed from cms and not freed here, unlike the certificates fetched below.
    STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms.get());
    if (sk_CMS_SignerInfo_num(infos) <= 0) return 41;
    std::unique_ptr<STACK_OF(X509), CertStackDeleter> certificates(CMS_get1_certs(cms.get()));
    X509* signerCertificate = nullptr;
    // Each signer is tested for SM2, but only the first one supplies the certificate that is
    // reported and whose chain is checked.
    for (int i = 0; i < sk_CMS_SignerInfo_num(infos); ++i) {
        CMS_SignerInfo* info = sk_CMS_SignerInfo_value(infos, i);
        X509_ALGOR* signatureAlgorithm = nullptr;
        CMS_SignerInfo_get0_algs(info, nullptr, nullptr, nullptr, &signatureAlgorithm);
        X509* certificate = SignerOf(info, certificates.get());
        // SM2 signers need the GM/T 0009 user ID that CMS_verify does not set.
        if (IsSm2Algorithm(signatureAlgorithm) || IsSm2Key(certificate)) return 40;
        if (i == 0) signerCertificate = certificate;
    }
    if (!signerCertificate) return 41;
    // Filled before the checks below, so a certificate can be present along with a code such as 49
    // or 39. Only the return value tells whether it verified.
    if (signer) {
        // With a null pointer i2d_X509 allocates the buffer itself, so it has to go back through
        // OPENSSL_free.
        unsigned char* der = nullptr;
        const int size = i2d_X509(signerCertificate, &der);
        if (size > 0) signer->assign(der, der + size);
        OPENSSL_free(der);
    }

    // The signature over the data first, then the signer's chain, so that
    // an untrusted signer is told from a broken signature.
    std::unique_ptr<BIO, BioDeleter> content(BIO_new_mem_buf(data, static_cast<int>(length)));
    if (!content) return 41;
    // Emptied so that the reason read after a failure comes from this CMS_verify call.
    ERR_clear_error();
    // CMS_BINARY stops the digest bytes from being treated as text with line ends to convert. The
    // other flag leaves the signer's chain to the separate check further down.
    if (CMS_verify(cms.get(), certificates.get(), nullptr, content.get(), nullptr,
                   CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1) {
        // CMS_verify queues its own reason after those of the inner calls, so the last entry is
        // the one to read. It must be fetched before the queue is cleared.
        const int reason = ERR_GET_REASON(ERR_peek_last_error());
        ERR_clear_error();
        return reason == CMS_R_CONTENT_VERIFY_ERROR ? 49 : 39;
    }
    // Holds a store only when the caller gave none, so a caller's store is not freed here. It is
    // declared before the context and thus outlives it.
    std::unique_ptr<X509_STORE, StoreDeleter> ownStore;
    if (!trust) {
        ownStore.reset(X509_STORE_new());
        if (!ownStore || X509_STORE_set_default_paths(ownStore.get()) != 1) return 41;
        trust = ownStore.get();
    }
    std::unique_ptr<X509_STORE_CTX, StoreContextDeleter> context(X509_STORE_CTX_new());
    if (!context || X509_STORE_CTX_init(context.get(), trust, signerCertificate, certificates.get()) != 1) return 41;
    // Adds the key usage check for signing. A certificate not meant for that fails the chain and
    // ends as 48.
    X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SMIME_SIGN);
    const int verified = X509_verify_cert(context.get());
    const int error = X509_STORE_CTX_get_error(context.get());
    ERR_clear_error();
    if (verified == 1) return 0;
    // A failure that carries no error code must not reach ChainResult, which would turn X509_V_OK
    // into 0 and report a valid signature.
    return error == X509_V_OK ? 48 : ChainResult(error);
}

// Ties the parts together step by step: the entries must match the check values in the signature
// file, and the signed value must match the digest of that file. A changed entry therefore fails
// at its reference, a changed check value at the signed value.
int OpgVerifySignature(OpgPackage* package, const OpgSignature* record, const OpgVerifyOptions& options) {
    if (!package || !record || !record->file) return -1;
    const int32_t method = record->methodCode;
    const size_t digestLength = OpgDigestLength(method);
    // Also catches a record that has not been through OpgLoadSignature, as its method is still
    // kOpgDigestNone.
    if (digestLength == 0) return -1;
    bool failed = false;
    for (const OpgReference& reference : record->references) {
        // Every reference is checked, also after a failure.
        std::vector<uint8_t> digest;
        std::vector<uint8_t> expected;
        if (!DigestEntry(package, reference.fileRef, method, kOpgMaxReferenceBytes, digest) ||
            !Base64DecodeWString(reference.checkValue, expected) || expected.size() != digestLength ||
            expected != digest) {
            failed = true;
        }
    }
    if (failed) return -1;
    std::vector<uint8_t> fileDigest;
    // Uses the same method as the references, but the signature file has its own cap,
    // kMaxPartBytes.
    if (!DigestEntry(package, record->baseLoc, method, kMaxPartBytes, fileDigest)) return -1;
    std::vector<uint8_t> signedValue;
    // The result is not tested: on failure signedValue is empty, and OpgVerifySignedValue answers
    // an empty signature with 41. A verifier given in the options has to expect a length of 0 too.
    OpgReadSignedValue(package, record, signedValue);
    const OpgSignedValueVerifier& verifier = options.verifier;
    // An empty std::function tests as false, which selects the built-in verifier.
    if (verifier) {
        return verifier(fileDigest.data(), fileDigest.size(), signedValue.data(), signedValue.size(), options.trust, 0,
                        options.signer);
    }
    return OpgVerifySignedValue(fileDigest.data(), fileDigest.size(), signedValue.data(), signedValue.size(),
                                options.trust, 0, options.signer);
}

// Needs the path that OpgLoadSignature puts in signedValue. Without it FindEntry gets an empty
// path, finds nothing, and the function returns false.
bool OpgReadSignedValue(OpgPackage* package, const OpgSignature* record, std::vector<uint8_t>& out) {
    out.clear();
    if (!package || !record || !package->archive) return false;
    const ZipEntryRecord* entryRecord = FindEntry(package, record->signedValue);
    const int64_t size = entryRecord ? ZipGetEntrySize(package->archive, entryRecord) : -1;
    if (size <= 0 || static_cast<uint64_t>(size) > kOpgMaxSignedValueBytes) return false;
    CStreamRef entry = OpenEntry(package, entryRecord);
    if (!entry) return false;
    out.resize(static_cast<size_t>(size));
    if (!ReadExact(entry.Get(), out.data(), 0, out.size())) {
        // Leaves no partly read bytes behind, so callers that look only at out see an empty value.
        out.clear();
        return false;
    }
    return true;
}

}  // namespace XK
