/*
 * Adds to the annotation window what the stamp tests need, on top of the provider and document
 * that the base fixture opens. Pictures are made in memory and, where a path is needed, written to
 * the test's temporary folder. The other helpers read the document model instead of the view, so a
 * test can act through the window and then check what was stored. They work alike on the open
 * document and on one reopened after saving.
 */
#include "tests/annot/stamp/StampWindow.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include "annot/special/stamp/CQD_StampToolHandler.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"

namespace annottest {

void StampWindow::SetUp() {
    DrawingWindow::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the lines below would run on a half-built fixture.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NE(StampTool(), nullptr);
    ASSERT_NE(Service(), nullptr);
}

CQD_StampToolHandler* StampWindow::StampTool() {
    return dynamic_cast<CQD_StampToolHandler*>(m_provider->GetToolHandler(QStringLiteral("StampToolHandler")));
}

IQD_StampAnnot* StampWindow::Service() { return m_provider->GetStampService(); }

// Gives 0 when the document has no page at that index.
uint32_t StampWindow::PageId(int pageIndex) {
    XK::CPage* page = Document()->GetSdkDocument()->GetPage(pageIndex);
    return page ? page->GetID() : 0;
}

QByteArray StampWindow::Png(int width, int height, const QColor& color) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString StampWindow::PngFile(const QString& name, int width, int height, const QColor& color) {
    const QString path = TempPath(name);
    QFile file(path);
    // An empty path tells the caller that the file could not be created.
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(Png(width, height, color));
    return path;
}

// A page can hold several annotation lists; their stamps are joined in order. A null document or a
// missing page gives an empty result.
std::vector<XK::CAnnot*> StampWindow::Stamps(XK::CDocument* document, int pageIndex) {
    std::vector<XK::CAnnot*> out;
    if (!document || !document->GetPage(pageIndex)) return out;
    for (XK::CAnnots* list : document->GetPageAnnotLists(document->GetPage(pageIndex)))
        for (int j = 0; j < list->GetAnnotCount(); ++j)
            if (list->GetAnnot(j)->GetType() == XK::kAnnotStamp) out.push_back(list->GetAnnot(j));
    return out;
}

XK::CImageObject* StampWindow::PictureOf(XK::CAnnot* annot) {
    XK::CPageBlockObject* appearance = annot ? annot->GetAppearance() : nullptr;
    if (!appearance || appearance->GetObjectCount() != 1) return nullptr;
    XK::CGraphicObject* first = appearance->GetObject(0);
    // The kind is checked first because static_cast does no check of its own.
    return first && first->GetObjectKind() == XK::kObjectImage ? static_cast<XK::CImageObject*>(first) : nullptr;
}

}  // namespace annottest
