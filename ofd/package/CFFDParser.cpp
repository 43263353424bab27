#include "ofd/package/CFFDParser.h"

#include <memory>

#include "ofd/package/CPackageArchive.h"

namespace XK {

namespace {

constexpr const wchar_t* kExchangeEntryName = L"FFD.xml";
constexpr const wchar_t* kEncryptionsEntryName = L"Encryptions.xml";

}  // namespace

CFFDParser::CFFDParser(IESealProxy* sealProxy) : CParser(sealProxy) {}

// The base destructor drops the document keys from the registry.
CFFDParser::~CFFDParser() = default;

std::wstring CFFDParser::GetDocType() {
    std::wstring value;
    if (XmlDocHandle* entry = GetEntryFile())
        XmlGetAttribute(XmlGetRootElement(entry), "DocType", value);
    return value.empty() ? L"FFD" : value;
}

bool CFFDParser::Open(IFileStream* stream) {
    if (!stream) return false;
    auto archive = std::make_unique<CPackageArchive>();
    if (!archive->Open(stream)) return false;
    const bool hasEntry = archive->HasEntry(kExchangeEntryName);
    // Exchange packages are written plain; a protected one would need the
    // enciphered name of its entry file, which the provider does not map.
    if (!hasEntry || archive->HasEntry(kEncryptionsEntryName)) return false;
    // OpenArchive mounts the archive; its own search for "OFD.xml" fails on
    // an exchange package (or loads the documents of a package that carries
    // both, which the load of "FFD.xml" below replaces).
    OpenArchive(std::move(archive));
    CStreamRef entry = CStreamRef::Adopt(GetArchive()->OpenEntry(kExchangeEntryName));
    if (!entry) return false;
    return LoadEntryFileFrom(entry.Get());
}

CFFDParser* CreateFFDParserFromStream(IFileStream* stream) {
    CStreamRef adopted = CStreamRef::Adopt(stream);
    if (!adopted) return nullptr;
    auto parser = std::make_unique<CFFDParser>();
    if (!parser->Open(adopted.Get())) return nullptr;
    return parser.release();
}

}  // namespace XK
