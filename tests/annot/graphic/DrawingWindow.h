// The annotation test window on a copy of the generated text page
// (samples/text: one A4 page, one line of text near its top) at 100 %, with
// what the drawing tests share: choosing a tool by name, its style in the
// settings, page millimetres to view pixels, the drawing's points in page
// millimetres, records of a saved document, pixel probes and Shift-held
// moves. It needs no corpus.
#pragma once

#include <vector>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QString>

#include "ofd/page/CPathPoint.h"
#include "tests/annot/support/AnnotWindow.h"

class IQD_OFD_Provider;
class IQD_ToolHandler;

namespace XK {
class CAnnot;
class CDocument;
}  // namespace XK

namespace annottest {

class DrawingWindow : public AnnotWindow {
protected:
    void SetUp() override;
    void TearDown() override;

    void Use(const QString& tool);
    IQD_ToolHandler* Tool(const char* name);
    // The tool's style in the settings: red lines of width, blue fill.
    void Style(const QString& subtype, float width, bool filled);
    // A page point of page 0 (millimetres) in view pixels.
    QPoint At(float x, float y) { return Device(0, x, y); }
    // The first appearance path's records in page millimetres.
    static std::vector<XK::CPathPoint> PagePoints(IQD_Annot* annot);
    static XK::CAnnot* FindAnnot(XK::CDocument* document, int page, uint32_t id);
    // The pixel of a page rendering at scale that shows the page point.
    static QColor Pixel(const QImage& picture, XK::CDocument* document, const QPointF& point, float scale);
    static bool IsColour(const QColor& c, const QColor& want);
    // Whether a pixel within radius of the point has the colour.
    static bool NearColour(const QImage& image, const QPoint& point, const QColor& want, int radius);
    void ShiftMove(const QPoint& at);

    IQD_OFD_Provider* m_provider = nullptr;
};

}  // namespace annottest
