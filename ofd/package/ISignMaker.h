// A signing of an OFD package: one new signature over every part of the
// package, written with the package to a new output.
//
// A caller runs Start, Continue, hands the signed value over when its proxy
// did not (CSign::SetSignedValue over the bytes of CSign::ReadSignatureFile),
// then Close, once each, on one thread; the document must not change
// meanwhile. Codes: 0 done; -1 bad arguments or a step out of order; -2 the
// signature is finished already; -3 the save failed (nothing is committed
// and the signature stays unfinished).
#pragma once

#include "ofd/package/IFileStream.h"

namespace XK {

class CSign;
class ISignProxy;

class ISignMaker {
public:
    virtual ~ISignMaker() = default;
    virtual int Start(IFileStream* output, CSign* sign, ISignProxy* proxy) = 0;
    virtual int Continue() = 0;
    virtual int Close() = 0;
};

}  // namespace XK
