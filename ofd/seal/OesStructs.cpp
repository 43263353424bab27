// Readers of the seal (SESeal / SES_Seal) and seal signature
// (SES_Signature) structures of GM/T 0031-2014 and GB/T 38540-2020 over the
// bounded DER tree: the tree guarantees that every element lies inside the
// one that encloses it; on top of it the readers check the standards'
// element order and tags, and copy what they record.
#include "ofd/seal/Oes.h"

#include <climits>
#include <memory>

#include "ofd/seal/CDerNode.h"
#include "ofd/seal/SealReaders.h"

namespace XK {

namespace {

constexpr uint8_t kInteger = 0x02;
constexpr uint8_t kBitString = 0x03;
constexpr uint8_t kOctetString = 0x04;
constexpr uint8_t kOid = 0x06;
constexpr uint8_t kUtf8String = 0x0C;
constexpr uint8_t kIa5String = 0x16;
constexpr uint8_t kUtcTime = 0x17;
constexpr uint8_t kGeneralizedTime = 0x18;
constexpr uint8_t kSequence = 0x30;

constexpr int kMinSignatureLength = 12;
constexpr int kMinSealLength = 5;

int EndOf(const CDerNode* node) {
    return node->GetOffset() + node->GetHeaderLength() + node->GetContentLength();
}

// Copies the node's content into out (see OesElement).
bool Copy(const CDerNode* node, OesElement& out) {
    const uint8_t* content = node->GetContent();
    int length = node->GetContentLength();
    int offset = node->GetOffset() + node->GetHeaderLength();
    out = OesElement();
    out.tag = node->GetTag();
    if (node->GetTag() == kBitString) {
        if (length < 1) return false;
        ++content;
        ++offset;
        --length;
    }
    if (node->GetTag() == kOid) {
        const std::string text = OidToText(content, static_cast<size_t>(length));
        if (text.empty()) return false;
        out.content.assign(text.begin(), text.end());
    } else {
        out.content.assign(content, content + length);
    }
    out.offset = offset;
    out.length = static_cast<int>(out.content.size());
    out.present = true;
    return true;
}

// The children of one element, taken in order with their expected tags.
class CChildWalk {
public:
    explicit CChildWalk(const CDerNode* parent)
        : m_next(parent ? parent->GetFirstChild() : nullptr) {}

    const CDerNode* Peek() const { return m_next; }

    // The next child when it has the tag; null otherwise (nothing taken).
    const CDerNode* Take(uint8_t tag) {
        if (!m_next || m_next->GetTag() != tag) return nullptr;
        const CDerNode* node = m_next;
        m_next = node->GetNextSibling();
        return node;
    }

    bool Record(uint8_t tag, OesElement& out) {
        const CDerNode* node = Take(tag);
        return node && Copy(node, out);
    }

private:
    const CDerNode* m_next;
};

// The tree of the buffer's one element: a buffer with bytes after its
// outer element is no seal structure (a byte appended to a signed value
// must not leave it valid). The zero fill of a PDF signature's Contents is
// taken off by the PDF readers before they get here.
std::unique_ptr<CDerNode> ParseFirstElement(const uint8_t* buffer, int length) {
    if (!buffer || length < 2) return nullptr;
    if (DerElementLength(buffer, length) != length) return nullptr;
    return ParseDer(buffer, static_cast<size_t>(length));
}

// The seal information's header, seal id and leading property fields, the
// same in both editions up to the certificate-list type.
bool ReadSealHeader(CChildWalk& info, OesSealRecord& r) {
    CChildWalk header(info.Take(kSequence));
    return header.Record(kIa5String, r.id) && header.Record(kInteger, r.version) &&
           header.Record(kIa5String, r.vendorId) && info.Record(kIa5String, r.sealId);
}

bool ReadPicture(CChildWalk& info, OesSealRecord& r) {
    CChildWalk picture(info.Take(kSequence));
    return picture.Record(kIa5String, r.pictureType) &&
           picture.Record(kOctetString, r.pictureData) &&
           picture.Record(kInteger, r.pictureWidth) && picture.Record(kInteger, r.pictureHeight);
}

// Extension data: a SEQUENCE recorded whole when it is not empty; an empty
// one is passed over, and a missing one is allowed.
bool ReadExtension(CChildWalk& walk, OesElement& out) {
    const CDerNode* extension = walk.Take(kSequence);
    if (extension && extension->GetContentLength() > 0) return Copy(extension, out);
    return true;
}

// A seal at node, GB/T 38540 SES_Seal (edition 4) or GM/T 0031 SESeal
// (edition 1); end becomes the offset just past its signed value. Edition 1
// has no certificate-list type, UTCTime dates, and its signing information
// (certificate, algorithm, signature data) in a SEQUENCE of its own.
bool ReadSealNode(const CDerNode* seal, int edition, OesSealRecord& r, int& end) {
    r.edition = edition;
    if (!seal || seal->GetTag() != kSequence) return false;
    const bool v4 = edition == 4;
    const uint8_t timeTag = v4 ? kGeneralizedTime : kUtcTime;
    CChildWalk walk(seal);
    CChildWalk info(walk.Take(kSequence));
    if (!ReadSealHeader(info, r)) return false;
    CChildWalk property(info.Take(kSequence));
    const bool propertyRead =
        property.Record(kInteger, r.type) && property.Record(kUtf8String, r.name) &&
        (!v4 || property.Record(kInteger, r.certListType)) &&
        property.Record(kSequence, r.certList) && property.Record(timeTag, r.createDate) &&
        property.Record(timeTag, r.validStart) && property.Record(timeTag, r.validEnd);
    if (!propertyRead || !ReadPicture(info, r) || !ReadExtension(info, r.extension)) return false;
    CChildWalk signInfo(v4 ? seal : walk.Take(kSequence));
    if (v4) signInfo.Take(kSequence);  // the seal information, read above
    const CDerNode* value = nullptr;
    const bool signRead = signInfo.Record(kOctetString, r.makerCert) &&
                          signInfo.Record(kOid, r.signAlgorithm) &&
                          (value = signInfo.Peek()) != nullptr &&
                          signInfo.Record(kBitString, r.signedValue);
    if (!signRead) return false;
    end = EndOf(value);
    return true;
}

// The tree of a seal signature and its to-be-signed part; null when the
// value is shorter than a signature can be or is not SEQUENCE { SEQUENCE }.
std::unique_ptr<CDerNode> ParseSignature(const uint8_t* buffer, int length,
                                         const CDerNode*& toBeSigned) {
    toBeSigned = nullptr;
    if (!buffer || length < kMinSignatureLength) return nullptr;
    std::unique_ptr<CDerNode> root = ParseFirstElement(buffer, length);
    if (!root || root->GetTag() != kSequence) return nullptr;
    const CDerNode* first = root->GetFirstChild();
    if (!first || first->GetTag() != kSequence) return nullptr;
    toBeSigned = first;
    return root;
}

int CopyElement(const CDerNode* node, std::vector<uint8_t>& element) {
    const int size = node->GetHeaderLength() + node->GetContentLength();
    element.assign(node->GetElement(), node->GetElement() + size);
    return size;
}

}  // namespace

int ReadElementHeader(const uint8_t* end, const uint8_t*& cursor, int& offset) {
    if (!cursor || !end || cursor >= end || end - cursor < 2) return -1;
    const uint8_t* p = cursor + 1;
    const uint8_t first = *p++;
    int64_t length = first;
    if (first & 0x80) {
        const int octets = first & 0x7F;
        // 0x80 is the indefinite form, which DER forbids; five or more
        // octets describe more than a 32-bit offset can reach.
        if (octets == 0 || octets > 4 || end - p < octets) return -1;
        length = 0;
        for (int i = 0; i < octets; ++i) length = (length << 8) | *p++;
    }
    if (length > INT_MAX || length > end - p) return -1;
    if (p - cursor > INT_MAX - offset) return -1;
    offset += static_cast<int>(p - cursor);
    cursor = p;
    return static_cast<int>(length);
}

int DerElementLength(const uint8_t* buffer, int length) {
    if (!buffer || length < 2) return -1;
    const uint8_t* cursor = buffer;
    int offset = 0;
    const int content = ReadElementHeader(buffer + length, cursor, offset);
    if (content < 0) return -1;
    return offset + content;
}

int ReadSealV4(const uint8_t* buffer, int length, OesSealRecord& record) {
    record = OesSealRecord();
    if (!buffer || length < kMinSealLength) return -1;
    std::unique_ptr<CDerNode> root = ParseFirstElement(buffer, length);
    int end = 0;
    return ReadSealNode(root.get(), 4, record, end) ? end : -1;
}

int ReadSealV1(const uint8_t* buffer, int length, OesSealRecord& record) {
    record = OesSealRecord();
    if (!buffer || length < kMinSealLength) return -1;
    std::unique_ptr<CDerNode> root = ParseFirstElement(buffer, length);
    int end = 0;
    return ReadSealNode(root.get(), 1, record, end) ? end : -1;
}

int ReadSignatureV4(const uint8_t* buffer, int length, OesSignatureRecord& record) {
    record = OesSignatureRecord();
    record.edition = 4;
    const CDerNode* toBeSigned = nullptr;
    std::unique_ptr<CDerNode> root = ParseSignature(buffer, length, toBeSigned);
    if (!root) return -1;
    CChildWalk tbs(toBeSigned);
    if (!tbs.Record(kInteger, record.version)) return -1;
    // GB/T 38540 signatures state version 4; anything up to 3 is an older
    // layout that this reader does not know.
    if (record.version.content.empty() || record.version.content[0] <= 3) return -1;
    int sealEnd = 0;
    if (!ReadSealNode(tbs.Take(kSequence), 4, record.seal, sealEnd)) return -1;
    if (!tbs.Record(kGeneralizedTime, record.signTime) || !tbs.Record(kBitString, record.dataHash) ||
        !tbs.Record(kIa5String, record.propertyInfo) || !ReadExtension(tbs, record.extension))
        return -1;

    CChildWalk walk(root.get());
    walk.Take(kSequence);
    if (!walk.Record(kOctetString, record.signerCert) || !walk.Record(kOid, record.signAlgorithm) ||
        !walk.Record(kBitString, record.signature))
        return -1;
    // The time stamp only in its universal BIT STRING form, and only when
    // it holds something.
    const CDerNode* stamp = walk.Peek();
    if (stamp && stamp->GetTag() == kBitString && stamp->GetContentLength() > 1 &&
        !Copy(stamp, record.timeStamp))
        return -1;
    return 0;
}

int ReadSignatureV1(const uint8_t* buffer, int length, OesSignatureRecord& record) {
    record = OesSignatureRecord();
    record.edition = 1;
    const CDerNode* toBeSigned = nullptr;
    std::unique_ptr<CDerNode> root = ParseSignature(buffer, length, toBeSigned);
    if (!root) return -1;
    CChildWalk tbs(toBeSigned);
    if (!tbs.Record(kInteger, record.version)) return -1;
    int sealEnd = 0;
    if (!ReadSealNode(tbs.Take(kSequence), 1, record.seal, sealEnd)) return -1;
    if (!tbs.Record(kBitString, record.signTime) || !tbs.Record(kBitString, record.dataHash) ||
        !tbs.Record(kIa5String, record.propertyInfo) ||
        !tbs.Record(kOctetString, record.signerCert) || !tbs.Record(kOid, record.signAlgorithm))
        return -1;
    CChildWalk walk(root.get());
    walk.Take(kSequence);
    return walk.Record(kBitString, record.signature) ? 0 : -1;
}

void FreeSignatureRecord(OesSignatureRecord& record) { record = OesSignatureRecord(); }

int GetSealInfoElement(const uint8_t* buffer, int length, std::vector<uint8_t>& element) {
    element.clear();
    const CDerNode* toBeSigned = nullptr;
    std::unique_ptr<CDerNode> root = ParseSignature(buffer, length, toBeSigned);
    CChildWalk tbs(toBeSigned);
    if (!root || !tbs.Take(kInteger)) return -1;
    const CDerNode* seal = tbs.Take(kSequence);
    const CDerNode* info = seal ? seal->GetFirstChild() : nullptr;
    if (!info || info->GetTag() != kSequence || info->GetContentLength() == 0) return -1;
    return CopyElement(info, element);
}

int GetToBeSignedElement(const uint8_t* buffer, int length, std::vector<uint8_t>& element) {
    element.clear();
    const CDerNode* toBeSigned = nullptr;
    std::unique_ptr<CDerNode> root = ParseSignature(buffer, length, toBeSigned);
    if (!root) return -1;
    return CopyElement(toBeSigned, element);
}

int GetSignerCertV4(const uint8_t* buffer, int length, std::vector<uint8_t>& certificate) {
    certificate.clear();
    const CDerNode* toBeSigned = nullptr;
    std::unique_ptr<CDerNode> root = ParseSignature(buffer, length, toBeSigned);
    const CDerNode* node = toBeSigned ? toBeSigned->GetNextSibling() : nullptr;
    if (!root || !node || node->GetTag() != kOctetString) return -1;
    certificate.assign(node->GetContent(), node->GetContent() + node->GetContentLength());
    return 0;
}

int GetSignerCertV1(const uint8_t* buffer, int length, std::vector<uint8_t>& certificate) {
    certificate.clear();
    const CDerNode* toBeSigned = nullptr;
    std::unique_ptr<CDerNode> root = ParseSignature(buffer, length, toBeSigned);
    CChildWalk tbs(toBeSigned);
    const bool passed = root && tbs.Take(kInteger) && tbs.Take(kSequence) && tbs.Take(kBitString) &&
                        tbs.Take(kBitString) && tbs.Take(kIa5String);
    const CDerNode* node = passed ? tbs.Take(kOctetString) : nullptr;
    if (!node) return -1;
    certificate.assign(node->GetContent(), node->GetContent() + node->GetContentLength());
    return 0;
}

int GetSignatureVersion(const uint8_t* buffer, int length) {
    const CDerNode* toBeSigned = nullptr;
    std::unique_ptr<CDerNode> root = ParseSignature(buffer, length, toBeSigned);
    if (!root) return -1;
    const CDerNode* next = toBeSigned->GetNextSibling();
    return next && next->GetTag() == kBitString ? 2 : 4;
}

}  // namespace XK
