// A parser for annotation exchange packages (".ffd"): OFD packages whose
// entry file is "FFD.xml" (laid out as "OFD.xml", DocType "FFD") instead of
// "OFD.xml". Everything past the entry file is read as CParser reads it.
#pragma once

#include <string>

#include "ofd/package/CParser.h"

namespace XK {

class CFFDParser final : public CParser {
public:
    explicit CFFDParser(IESealProxy* sealProxy = nullptr);
    ~CFFDParser() override;

    // "FFD" when the entry file gives no DocType.
    std::wstring GetDocType() override;

    // Mounts the package and loads "FFD.xml". The parser keeps a reference
    // of its own to the stream. False for a null stream, a stream that is no
    // zip, a package without "FFD.xml", or an entry file that does not load.
    // A protected package reads its "Encryptions.xml" as CParser::Open does.
    bool Open(IFileStream* stream) override;
};

// Takes over the caller's reference to the stream, also on failure; null
// when the package does not open as an exchange package.
CFFDParser* CreateFFDParserFromStream(IFileStream* stream);

}  // namespace XK
