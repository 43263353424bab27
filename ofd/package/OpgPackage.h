// The OPG reader: a zip package ("OPG.xml" at its root) that bundles whole
// OFD packages and PDF files as components, grouped in sections, with
// optional package signatures. Free functions over an opaque package
// handle; the system reads OPG packages and never writes one.
//
// Components, signatures and signed values are outside input: every size
// read from the archive is bounded before anything is allocated. A stored
// component is read in place through its entry stream over the package; a
// deflated one is copied once into memory (kOpgMaxComponentBytes) and its
// real length checked against the declared one. Digests are streamed over
// entry streams, never read whole.
//
// Nothing throws; every function runs on the calling thread. A package is
// used by one thread at a time; the zip layer guards its archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ofd/package/IFileStream.h"
#include "ofd/package/XmlLayer.h"

typedef struct x509_store_st X509_STORE;

namespace XK {

// The most bytes a deflated component is inflated into memory.
inline constexpr uint64_t kOpgMaxComponentBytes = uint64_t{1} << 30;
// The most bytes a referenced entry is digested over.
inline constexpr uint64_t kOpgMaxReferenceBytes = uint64_t{1} << 30;
// The most bytes of a signed value.
inline constexpr uint64_t kOpgMaxSignedValueBytes = uint64_t{16} << 20;

// One section of the package: its "Section" element (null for the leading
// section of the components that stand before every "Section") and its
// "Component" elements in document order. The elements point into the
// package's "OPG.xml" and stay valid while the package lives.
struct opgsection {
    XmlNodePtr element = nullptr;
    std::wstring name;  // always empty
    std::vector<XmlNodePtr> components;
};

// Digest method codes of a signature's "CheckMethod".
enum OpgDigestMethod : int32_t {
    kOpgDigestNone = 0,
    kOpgDigestMd5 = 4,
    kOpgDigestSha1 = 64,
    kOpgDigestSha256 = 672,
    kOpgDigestSm3 = 1148,
};

struct OpgParameter {
    std::wstring name;
    std::wstring type;
    std::wstring value;
};

struct OpgReference {
    std::wstring fileRef;
    std::wstring checkValue;  // Base64 of the entry's digest
};

struct OpgStampEntry {
    std::wstring pageRef;
    std::wstring boundary;
    std::wstring extra;  // left empty
};

// One package signature, owned by its package. Paths are resolved against
// the signature list's folder; an absolute path keeps its leading "/".
struct OpgSignature {
    XmlDocumentPtr file;  // the parsed signature file
    std::wstring type;
    std::wstring provider;
    std::wstring version;
    std::wstring company;
    std::wstring signatureMethod;
    std::wstring signatureTime;
    std::wstring checkMethod;  // as written
    int32_t methodCode = kOpgDigestNone;
    std::vector<OpgParameter> parameters;
    std::vector<OpgReference> references;
    std::vector<OpgStampEntry> stamps;
    std::wstring baseLoc;
    std::wstring sealFile;
    std::wstring sealImage;
    std::wstring signedValue;
};

struct OpgPackage;
struct OpgPackageDeleter {
    void operator()(OpgPackage* package) const noexcept;
};
using OpgPackagePtr = std::unique_ptr<OpgPackage, OpgPackageDeleter>;

// Opens the package in the stream, taking over the caller's reference also
// on failure. Null for no zip ("mcopen == null"), no "OPG.xml" ("OPG.xml
// 打开失败"), an "OPG.xml" that does not parse, a root other than "OPG"
// ("不是OPG文件") or one without "Components"; the quoted messages go to
// standard output. Missing or broken signature parts are no failure.
OpgPackagePtr OpgOpenPackage(IFileStream* stream);
// The last failure message of OpgOpenPackage on this thread ("" when it
// wrote none), for callers that log it.
const std::string& OpgLastOpenMessage();

int OpgGetSectionCount(const OpgPackage* package);
std::shared_ptr<opgsection> OpgGetSection(const OpgPackage* package, int index);
int OpgGetComponentCount(const OpgPackage* package, const opgsection* section);
XmlNodePtr OpgGetComponent(const OpgPackage* package, const opgsection* section, int index);
// A stream over the component's bytes (one reference for the caller): the
// entry named exactly by its "FileLoc" text. Null when the entry is absent,
// empty, deflated past kOpgMaxComponentBytes or shorter than declared.
CStreamRef OpgOpenComponent(OpgPackage* package, const opgsection* section, int index);

std::wstring OpgGetPackageType(const OpgPackage* package);
std::wstring OpgGetMaxSignId(const OpgPackage* package);
// The property parts found under "PropertyDir" (UTF-8 entry names).
const std::vector<std::string>& OpgGetPropertyParts(const OpgPackage* package);

int OpgGetSignatureCount(const OpgPackage* package);
// The record at index, filled from its signature file (a second load
// starts from empty lists); null out of range.
OpgSignature* OpgLoadSignature(OpgPackage* package, int index);

// The check of a signed value: data (the signature file's digest), the
// signed value, the trust store (null for the system's CA paths) and
// flags; the signer's certificate (DER) goes to signer when given.
// 0 valid, 39 invalid or untrusted signer, 40 neither PKCS#7 nor CMS (an
// SM2 signer too), 41 bad argument or unusable, 48 certificate chain, 49
// content digest, 51 expired signer.
using OpgSignedValueVerifier =
    std::function<int(const uint8_t* data, size_t length, const uint8_t* signature, size_t signatureLength,
                      X509_STORE* trust, int flags, std::vector<uint8_t>* signer)>;

// The interim verifier over OpenSSL's CMS_verify: CMS or PKCS#7 SignedData,
// RSA or ECDSA signers, the signer chained to the trust store with its
// validity and key usage.
int OpgVerifySignedValue(const uint8_t* data, size_t length, const uint8_t* signature, size_t signatureLength,
                         X509_STORE* trust, int flags, std::vector<uint8_t>* signer);

struct OpgVerifyOptions {
    X509_STORE* trust = nullptr;      // null: the system's CA paths
    OpgSignedValueVerifier verifier;  // empty: OpgVerifySignedValue
    std::vector<uint8_t>* signer = nullptr;
};

// 0 valid; -1 for bad arguments, an unknown method, or any reference that
// does not check (absent, unreadable, empty or too large entries, a check
// value of the wrong length or bytes); else the verifier's code.
int OpgVerifySignature(OpgPackage* package, const OpgSignature* record, const OpgVerifyOptions& options = {});

// The signed value's bytes; false when absent, empty or past
// kOpgMaxSignedValueBytes.
bool OpgReadSignedValue(OpgPackage* package, const OpgSignature* record, std::vector<uint8_t>& out);

// The digest of a stream by method code over its first size bytes; false
// for method 0, a read error or a stream shorter than size.
bool OpgDigestStream(IFileStream* stream, uint64_t size, int32_t method, std::vector<uint8_t>& digest);
// The code of a "CheckMethod" text (identifiers with case, names lower-cased).
int32_t OpgDigestMethodOf(const std::wstring& checkMethod);
// The digest length of a method code; 0 for none.
size_t OpgDigestLength(int32_t method);

}  // namespace XK
