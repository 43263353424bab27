// The snapshot tool "SnapShotHandler" of the OFD windows: a dragged
// rectangle, or a double-clicked page as a whole, is drawn at the view's
// zoom into a picture that goes to the clipboard (with a note unless the
// user turned it off) or, when the settings ask for files
// ("bSnapshotToFile"), into a PNG, JPEG or BMP file chosen in the save
// dialog. The picture is capped at 2^26 pixels and 32767 per side; a larger
// area is drawn at the largest scale that fits.
//
// Owned by the OFD provider. GUI thread only.
#pragma once

#include <QImage>

#include "docview/IQD_ToolHandler.h"
#include "docview/tools/CQD_ViewToolBand.h"

class IQD_App;

class CQD_OFD_SnapShot_ToolHandler final : public IQD_ToolHandler {
public:
    explicit CQD_OFD_SnapShot_ToolHandler(IQD_App* app) : m_app(app) {}

    QString GetName() override { return QStringLiteral("SnapShotHandler"); }
    void Activate() override;
    void ForgetDocument(IQD_Base_Document* /*document*/) override { m_band.Forget(); }
    bool HasCapture() override { return m_band.IsDragging(); }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseWheel(IQD_PageView* view, int /*delta*/, const QPoint& /*point*/) override {
        return view && !m_band.IsDragging();
    }
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // The last picture made (null before the first).
    const QImage& GetLastCapture() const { return m_last; }

private:
    // Draws the view rectangle of the page and hands the picture on.
    void Capture(IQD_PageView* view, const QRect& rect);
    static bool WriteImage(const QImage& image, const QString& path);

    IQD_App* m_app;
    CQD_ViewToolBand m_band;
    bool m_doubleClicked = false;
    QImage m_last;
};
