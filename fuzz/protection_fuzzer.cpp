// Fuzz target of the protection descriptions: the bytes are read as an
// envelope's "Envelope.xml", as a package's "Encryptions.xml" (with the
// encrypter it describes), and as the seed part and the deciphered entries
// map of the built-in GM/T 0099 cipher, whose password check then runs
// over them (the bytes standing in for the stored map as well).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CEnvelope.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/Gmt0099Cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XK::CStreamRef stream = XK::CreateMemoryStreamCopy(data, size);
    if (!stream) return 0;
    XK::CEnvelope envelope;
    envelope.ReadXml(stream.Get());
    XK::CEncrypterMgr manager;
    manager.Read(stream.Get());

    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<XK::Gmt0099MapRecord> records;
    XK::ReadGmt0099EntriesMap(text, records);
    XK::CGmt0099Cipher cipher;
    if (cipher.Init(text)) {
        cipher.OpenWithPassword("12345678", 8, text);
        std::string plain;
        cipher.Decipher(data, size, plain);
    }
    return 0;
}
