// Fuzz target of the whole path a user's file takes: the bytes are opened as
// a package, its first document read, and each of its first pages loaded
// and drawn at a low resolution (the page's PhysicalBox at about 10 dpi,
// within 64 x 64 pixels). Work per input is bounded by the page count and
// the bitmap size; the library runs started, as in the reader.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <memory>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Library.h"
#include "ofd/page/CPage.h"
#include "ofd/render/RenderPage.h"

namespace {

constexpr int kMaxPages = 8;
constexpr int kSide = 64;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    XK::InitLibrary();
    // The library is stopped before the leak check at exit: fontconfig keeps
    // its configuration's patterns through offsets, which the check cannot
    // follow from the catalogue that holds the configuration.
    std::atexit([] {
        if (XK::IsLibraryStarted()) XK::DestroyLibrary();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!XK::IsLibraryStarted()) XK::InitLibrary();
    XK::CStreamRef stream = XK::CreateMemoryStreamCopy(data, size);
    if (!stream) return 0;
    std::unique_ptr<XK::CParser> parser(XK::CreateParserFromStream(stream.Detach()));
    if (!parser) return 0;
    XK::CDocument* document = parser->GetDocument(XK::DocRef{0, -1});
    if (!document) return 0;
    const int pages = std::min(document->GetPageCount(), kMaxPages);
    for (int i = 0; i < pages; ++i) {
        XK::CPage* page = document->GetPage(i);
        if (!page) continue;
        page->LoadContent(false);
        const XK::CFX_RectF box = page->GetBox(0);
        const float longest = std::max(box.width, box.height);
        const float scale = longest > 0 ? kSide / longest : 1.0f;
        const XK::CFX_Matrix matrix(scale, 0, 0, scale, -box.left * scale, -box.top * scale);
        XK::RenderPageToNewBitmap(page, matrix, kSide, kSide, 0xFFFFFFFF, nullptr);
    }
    return 0;
}
