// The child of page_export's FirstPageFreshLibrary cases: a program of the
// OFD library alone (no Qt) that starts the library, opens the package,
// draws its first page at 200 dpi with annotations, templates and seals, and
// ends. Exit code 0 when the page was drawn.
//
//   first_page_child FILE
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Library.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/FontAnswerCache.h"
#include "ofd/render/RenderPage.h"
#include "ofd/render/RipOptions.h"

namespace {

bool DrawFirstPage(const char* path) {
    std::unique_ptr<XK::CParser> parser(XK::CreateParser(XK::Utf8ToWide(path)));
    XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    XK::CPage* page = document ? document->GetPage(0) : nullptr;
    if (!page) return false;
    XK::CFX_RectF box;
    page->GetVisibleBox(box);
    const int turns = (page->GetRotate() / 90) % 4;
    const bool sideways = turns % 2 != 0;
    const int width = static_cast<int>(std::lround((sideways ? box.height : box.width) / 25.4 * 200));
    const int height = static_cast<int>(std::lround((sideways ? box.width : box.height) / 25.4 * 200));
    if (width <= 0 || height <= 0) return false;
    XK::CFX_Matrix matrix;
    XK::CPage::GetDisplayMatrix(matrix, box, 0, 0, width, height, turns);
    XK::RipOptions options;
    options.SetShowAnnotations(true);
    options.SetShowSeals(true, false);
    return XK::RenderPageToNewBitmap(page, matrix, width, height, 0xFFFFFFFF, &options) != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: first_page_child FILE\n");
        return 2;
    }
    // The reader pins the time zone at its start (app/ReaderMain.cpp), so
    // that the zip entries' dates do not make glibc read the zone file
    // again for each entry; so does this child.
    if (!std::getenv("TZ")) setenv("TZ", ":/etc/localtime", 1);
    if (!XK::InitLibrary()) return 3;
    // The font answers kept on disk, as the reader keeps them.
    XK::SetFontAnswerFile(XK::DefaultFontAnswerFile());
    const bool drawn = DrawFirstPage(argv[1]);
    XK::DestroyLibrary();
    return drawn ? 0 : 1;
}
