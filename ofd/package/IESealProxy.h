// The application's seal service as the signature records use it: the
// picture of a seal, taken from a signature's seal file and signed value.
//
// A parser is given the proxy when it is made (CreateParser); the proxy is
// owned by the application and must outlive the parsers that hold it. It is
// called on the thread that reads or copies a signature.
#pragma once

#include "ofd/package/IFileStream.h"

namespace XK {

class CSign;

class IESealProxy {
public:
    virtual ~IESealProxy() = default;

    // The seal picture of the signature (image file bytes: PNG, JPEG, BMP,
    // GIF, TIFF, or a format the library cannot decode, which the renderer
    // then receives raw) into image. False, image left empty, when the
    // signature has no picture or the seal cannot be read. The signature's
    // GetSealFile and GetSignedValue give the inputs.
    virtual bool GetSealImage(CStreamRef& image, CSign* sign) = 0;
};

}  // namespace XK
