/*
 * Runs a package creator through its start, continue and close steps, stopping at the first that
 * fails, and stores pictures as multimedia resources of a document. Picture bytes are copied into
 * a memory stream and then take the same path as a stream handed in by the caller.
 */
#include "ofd/convert/OfdPackageOutput.h"

#include <ctime>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CWriteCreator.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CResources.h"

namespace XK {

bool WriteOfdPackage(CWriteCreator& creator, IFileStream* output) {
    if (!output) return false;
    if (creator.Start(output, SaveOptions{}) != kCreatorStarted) return false;
    if (creator.Continue() != kCreatorDone) return false;
    return creator.Close() == kCreatorDone;
}

uint32_t AddImageResource(CDocument* document, const std::string& bytes, const std::wstring& format) {
    if (bytes.empty()) return 0;
    return AddImageResource(document, CreateMemoryStreamCopy(bytes.data(), bytes.size()), format);
}

uint32_t AddImageResource(CDocument* document, const CStreamRef& stream, const std::wstring& format) {
    CResources* resources = document ? document->GetResources() : nullptr;
    if (!resources || !stream) return 0;
    auto* media = dynamic_cast<CMultimedia*>(resources->NewResource(kResourceMultimedia));
    if (!media) return 0;
    media->SetMediaType(L"Image");
    if (!media->SetMediaFileData(stream, L"Image", format)) {
        // The resource is already registered when its data is refused, so it has to be taken out
        // again; otherwise the document would keep an image entry that has no file.
        resources->RemoveResource(std::to_string(media->GetID()), true);
        return 0;
    }
    return media->GetID();
}

std::wstring LocalDateTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

}  // namespace XK
