// Fuzz target of the protection descriptions: the bytes are read as an
// envelope's "Envelope.xml" and as a package's "Encryptions.xml" (with the
// encrypter it describes).
#include <cstddef>
#include <cstdint>

#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CEnvelope.h"
#include "ofd/package/CFileStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XK::CStreamRef stream = XK::CreateMemoryStreamCopy(data, size);
    if (!stream) return 0;
    XK::CEnvelope envelope;
    envelope.ReadXml(stream.Get());
    XK::CEncrypterMgr manager;
    manager.Read(stream.Get());
    return 0;
}
