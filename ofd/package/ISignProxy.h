// What the application hands the library to sign a package: the proxy that
// turns each written part into its check value and, optionally, signs the
// finished Signature.xml.
//
// The application (its seal or certificate code) creates, owns and deletes
// its proxy; the library only calls it, on the thread that runs the signing,
// from CSignMaker's Start to its Close. The library never deletes a proxy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ofd/package/IFileStream.h"

namespace XK {

class CSign;

class ISignProxy {
public:
    virtual ~ISignProxy() = default;

    // Called once per signing with the Signature.xml just built (a memory
    // stream holding exactly the bytes written to the package). True with
    // the signed value in value; false leaves the value to the caller, who
    // hands it over with CSign::SetSignedValue before the maker's Close.
    virtual bool SignSignatureFile(CSign* sign, IFileStream* signatureFile,
                                   std::vector<uint8_t>& value) = 0;
    // Called once per written part: the check value of the part's bytes
    // (read the whole stream from offset 0), stored verbatim as the
    // Reference's CheckValue. Empty when the digest cannot be made; the
    // signing then fails.
    virtual std::wstring ComputeDigest(CSign* sign, IFileStream* part) = 0;
    // Verification only (never called while signing): whether the part's
    // digest, made with the signature's CheckMethod, equals checkValue.
    virtual bool CheckDigest(CSign* sign, IFileStream* part, const std::wstring& checkValue) = 0;
};

}  // namespace XK
