// Building DER bytes in tests: elements with correct lengths, and seal and
// signature structures in the GM/T 0031 / GB/T 38540 layout.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace XK::test {

using Bytes = std::vector<uint8_t>;

inline Bytes Tlv(uint8_t tag, const Bytes& content) {
    Bytes out{tag};
    const size_t n = content.size();
    if (n < 0x80) {
        out.push_back(static_cast<uint8_t>(n));
    } else {
        Bytes length;
        for (size_t v = n; v; v >>= 8) length.insert(length.begin(), static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(0x80 | length.size()));
        out.insert(out.end(), length.begin(), length.end());
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes Seq(std::initializer_list<Bytes> parts) { return Tlv(0x30, Concat(parts)); }
inline Bytes Int(std::initializer_list<uint8_t> value) { return Tlv(0x02, Bytes(value)); }
inline Bytes Ia5(const std::string& text) { return Tlv(0x16, Bytes(text.begin(), text.end())); }
inline Bytes Octets(const Bytes& data) { return Tlv(0x04, data); }

// The picture information: type, data, and the width and height elements
// given (either may be left out by passing empty bytes).
inline Bytes PictureInfo(const Bytes& picture, const Bytes& width, const Bytes& height) {
    return Seq({Ia5("png"), Octets(picture), width, height});
}

// An electronic seal whose seal information holds the picture information.
inline Bytes Seal(const Bytes& pictureInfo) {
    const Bytes header = Seq({Ia5("ES"), Int({4}), Ia5("KV")});
    const Bytes property = Seq({Int({1}), Tlv(0x0C, {'s', 'e', 'a', 'l'})});
    const Bytes info = Seq({header, Ia5("5301"), property, pictureInfo});
    return Seq({info, Octets({0x30, 0x00}), Tlv(0x06, {0x2A, 0x81, 0x1C}), Tlv(0x03, {0x00, 0x01})});
}

inline Bytes SealWithPicture(const Bytes& picture, uint8_t width = 40, uint8_t height = 30) {
    return Seal(PictureInfo(picture, Int({width}), Int({height})));
}

// A version 4 signature value holding the seal: the signed data (version,
// seal, time, digest, property), the certificate, the algorithm, the value.
inline Bytes SignatureValue(const Bytes& seal) {
    const Bytes time = Tlv(0x18, {'2', '0', '2', '4', '0', '1', '0', '1', 'Z'});
    const Bytes signedData = Seq({Int({4}), seal, time, Tlv(0x03, {0x00, 0xAB}), Ia5("/Doc_0")});
    return Seq({signedData, Octets({0x30, 0x00}),
                Tlv(0x06, {0x2A, 0x81, 0x1C, 0xCF, 0x55, 0x01, 0x83, 0x75}), Tlv(0x03, {0x00, 0x01})});
}

}  // namespace XK::test
