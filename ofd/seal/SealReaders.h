// Readers over the DER tree of an electronic seal or a seal signature
// (GM/T 0031 and GB/T 38540 layouts): the seal inside a signature value,
// the seal picture, the signer certificate, the signature header fields and
// dotted OID text. Each picks elements at fixed positions and answers
// null / empty when a step is missing; none reads outside the tree's buffer.
//
// Results point into the buffer the tree was parsed from (see CDerNode.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ofd/seal/CDerNode.h"

namespace XK {

// The picture of a seal: bytes inside the parsed buffer, their count, and
// the width and height the seal states (millimetres in the seal formats).
// All zero / null when no picture was found.
struct SealPicture {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The tree of seal structure data: as CDerNode::Parse, except that input
// holding a single primitive element is kept, not dropped.
std::unique_ptr<CDerNode> ParseDer(const uint8_t* buffer, size_t size);

// The electronic seal inside a signature value: the second element of the
// signature's first element (the data that was signed). Null when missing.
const CDerNode* FindSealInSignature(const CDerNode* root);

// The picture of a seal: the seal information is the seal's first element,
// its fourth element the picture information, whose second element holds
// the picture bytes, followed by the width and the height as unsigned
// big-endian numbers. A missing width or height stays 0; so does one wider
// than 32 bits.
SealPicture ReadSealPicture(const CDerNode* seal);

// The signer certificate of a signature value: the second top-level element
// when there are at least three (the newer layout), else the sixth element
// of the signed data (the older layout). Null when missing.
const CDerNode* FindSignerCertInSignature(const CDerNode* root);

// The header fields of a signature value. version: "v1", "v2", "v3" or "v4"
// from the single version byte 00, 01, 02, 04 ("v2" for any other content);
// algorithmOid: the dotted text of the third top-level element; time: the
// content bytes of the third element of the signed data. Fields whose
// elements are missing are left as they are.
void ReadSignatureHeader(const CDerNode* root, std::string& version, std::string& algorithmOid,
                         std::string& time);

// The dotted text of OBJECT IDENTIFIER content octets ("1.2.156.10197.1.501").
// Empty for no octets, for content that ends inside a sub-identifier and for
// a sub-identifier wider than 64 bits. A text that would exceed
// kMaxOidTextLength characters keeps only the arcs that fit.
inline constexpr size_t kMaxOidTextLength = 259;
std::string OidToText(const uint8_t* content, size_t length);

}  // namespace XK
