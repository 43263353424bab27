// Fuzz target of the annotation exchange package (.ffd): the bytes are opened
// as one, the way the reader imports annotations.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ofd/package/CFFDParser.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XK::CStreamRef stream = XK::CreateMemoryStreamCopy(data, size);
    if (!stream) return 0;
    std::unique_ptr<XK::CFFDParser> exchange(XK::CreateFFDParserFromStream(stream.Detach()));
    if (exchange) exchange->GetDocument(XK::DocRef{0, -1});
    return 0;
}
