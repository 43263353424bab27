// The seal pictures of a conversion: a package opened by a converter draws
// its signatures' stamps from the seal data itself, without the
// application's seal module.
//
// Holds no state, so one provider may serve any number of packages on any
// thread; it must outlive the parsers it is given to.
#pragma once

#include "ofd/package/IESealProxy.h"

namespace XK {

class CESealProvider final : public IESealProxy {
public:
    // The picture of the seal the signed value covers, else (a value without
    // a seal) the picture of the signature's seal file, as a new memory
    // stream over a copy of the bytes. False, image empty, for a null
    // signature, no signed value, malformed DER or a seal without picture.
    bool GetSealImage(CStreamRef& image, CSign* sign) override;
};

// The name the content-stream converter knows the provider by.
using CESProvider = CESealProvider;

}  // namespace XK
