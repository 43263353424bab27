/*
 * Reads seals and electronic signatures out of a parsed DER tree by the position of their
 * elements. ParseDer gives the tree to the caller; the finders answer nodes inside it, and
 * ReadSealPicture answers a pointer rather than a copy, so tree and input must stay alive while
 * either is used. A missing element gives null or leaves a result unset.
 */
#include "ofd/seal/SealReaders.h"

#include <charconv>
#include <optional>

namespace XK {

namespace {

// An unsigned big-endian number; nullopt when it needs more than 32 bits.
// Leading zero octets (the sign octet of a DER INTEGER) do not count.
std::optional<uint32_t> ReadUnsigned(const CDerNode* node) {
    // The content 00 C8 loses its zero octet and gives 200; 01 00 00 00 00 keeps five octets and
    // gives nullopt. Empty content counts as 0.
    const uint8_t* bytes = node->GetContent();
    int32_t count = node->GetContentLength();
    while (count > 0 && *bytes == 0) {
        ++bytes;
        --count;
    }
    if (count > 4) return std::nullopt;
    uint32_t value = 0;
    for (int32_t i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// One base-128 sub-identifier starting at pos; nullopt when the content ends
// inside it or it is wider than 64 bits.
std::optional<uint64_t> ReadSubIdentifier(const uint8_t* content, size_t length, size_t& pos) {
    uint64_t value = 0;
    while (pos < length) {
        const uint8_t octet = content[pos++];
        // Tested before the shift, which would otherwise push high bits out unnoticed. The octets
        // 86 48 give 6, then 6 * 128 + 72 = 840.
        if (value > (UINT64_MAX >> 7)) return std::nullopt;
        value = (value << 7) | (octet & 0x7F);
        if ((octet & 0x80) == 0) return value;
    }
    return std::nullopt;
}

std::string NumberText(uint64_t value) {
    // The largest 64-bit number has 20 digits, so the conversion always fits; to_chars writes no
    // terminator, hence the explicit end.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::unique_ptr<CDerNode> ParseDer(const uint8_t* buffer, size_t size) {
    return CDerNode::Parse(buffer, size, CDerNode::LoneElement::kKeep);
}

const CDerNode* FindSealInSignature(const CDerNode* root) {
    if (!root) return nullptr;
    const CDerNode* signedData = root->GetFirstChild();
    return signedData ? signedData->GetChild(1) : nullptr;
}

SealPicture ReadSealPicture(const CDerNode* seal) {
    SealPicture picture;
    if (!seal) return picture;
    const CDerNode* info = seal->GetFirstChild();
    const CDerNode* pictureInfo = info ? info->GetChild(3) : nullptr;
    const CDerNode* data = pictureInfo ? pictureInfo->GetChild(1) : nullptr;
    if (!data) return picture;
    picture.data = data->GetContent();
    picture.length = static_cast<uint32_t>(data->GetContentLength());

    // Width and height are optional: the picture bytes are kept without them, and a number wider
    // than 32 bits becomes 0.
    const CDerNode* width = data->GetNextSibling();
    if (!width) return picture;
    picture.width = ReadUnsigned(width).value_or(0);
    const CDerNode* height = width->GetNextSibling();
    if (!height) return picture;
    picture.height = ReadUnsigned(height).value_or(0);
    return picture;
}

const CDerNode* FindSignerCertInSignature(const CDerNode* root) {
    if (!root) return nullptr;
    const CDerNode* signedData = root->GetFirstChild();
    const CDerNode* second = signedData ? signedData->GetNextSibling() : nullptr;
    if (!second) return nullptr;
    // Two layouts are told apart by their element count. With three or more elements the second is
    // the certificate; with two, it is the signature, and the certificate lies inside the signed
    // data.
    if (second->GetNextSibling()) return second;
    return signedData->GetChild(5);
}

// An output whose element is missing keeps what the caller put in it.
void ReadSignatureHeader(const CDerNode* root, std::string& version, std::string& algorithmOid,
                         std::string& time) {
    if (!root) return;
    const CDerNode* signedData = root->GetFirstChild();
    if (!signedData) return;
    if (const CDerNode* algorithm = signedData->GetSibling(2))
        algorithmOid = OidToText(algorithm->GetContent(), static_cast<size_t>(algorithm->GetContentLength()));

    const CDerNode* versionNode = signedData->GetFirstChild();
    if (!versionNode) return;
    // Stays "v2" for a version that is not a single octet or not listed: 04 gives "v4", 03 gives
    // "v2".
    version = "v2";
    if (versionNode->GetContentLength() == 1) {
        switch (versionNode->GetContent()[0]) {
            case 0x00: version = "v1"; break;
            case 0x01: version = "v2"; break;
            case 0x02: version = "v3"; break;
            case 0x04: version = "v4"; break;
            default: break;
        }
    }
    if (const CDerNode* timeNode = versionNode->GetSibling(2))
        time.assign(reinterpret_cast<const char*>(timeNode->GetContent()),
                    static_cast<size_t>(timeNode->GetContentLength()));
}

std::string OidToText(const uint8_t* content, size_t length) {
    if (!content || length == 0) return {};
    size_t pos = 0;
    const std::optional<uint64_t> first = ReadSubIdentifier(content, length, pos);
    if (!first) return {};
    // The first sub-identifier packs two arcs as 40 * x + y, with x at most 2. So 42 gives "1.2",
    // and 1079 gives "2.999" because y may pass 39 under 2.
    const uint64_t x = *first / 40 > 2 ? 2 : *first / 40;
    std::string text = NumberText(x) + "." + NumberText(*first - 40 * x);
    while (pos < length) {
        const std::optional<uint64_t> arc = ReadSubIdentifier(content, length, pos);
        // A broken arc voids the whole text, whereas one past the length limit only ends it after
        // the last complete arc.
        if (!arc) return {};
        std::string part = "." + NumberText(*arc);
        if (text.size() + part.size() > kMaxOidTextLength) break;
        text += part;
    }
    return text;
}

}  // namespace XK
