// The annotation test window on a copy of the generated text page with what
// the stamp tests share: the stamp tool and service, picture files and
// bytes made in the test, the stamps of a page and the checks of a stamp's
// picture object.
#pragma once

#include <vector>

#include <QByteArray>
#include <QColor>
#include <QString>

#include "tests/annot/graphic/DrawingWindow.h"

class CQD_StampToolHandler;
class IQD_StampAnnot;

namespace XK {
class CAnnot;
class CImageObject;
}  // namespace XK

namespace annottest {

class StampWindow : public DrawingWindow {
protected:
    void SetUp() override;

    CQD_StampToolHandler* StampTool();
    IQD_StampAnnot* Service();
    uint32_t PageId(int pageIndex);
    // A PNG of width × height pixels in the colour, opaque.
    static QByteArray Png(int width, int height, const QColor& color);
    // The PNG written as a file of the test folder; its path.
    QString PngFile(const QString& name, int width, int height, const QColor& color);
    // The model's stamp annotations of a page, in list order.
    static std::vector<XK::CAnnot*> Stamps(XK::CDocument* document, int pageIndex);
    // The appearance's only object as an image object; null otherwise.
    static XK::CImageObject* PictureOf(XK::CAnnot* annot);
};

}  // namespace annottest
