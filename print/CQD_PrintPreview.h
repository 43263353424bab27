// The print dialog's preview: the paper of the previewed sheet with the
// document's pages placed on it as they will print. It uses the print
// engine's slots and layout sums with screen pixels for printer dots,
// scaled by the preview zoom (the widget is the paper times previewZoom),
// and has the pages drawn into tiles (QImage) by a preview engine:
// COFD_PreviewEngine through the OFD render engine with the dialog's
// content bits and gray, CPDF_PreviewEngine by running the PDF page as it
// prints (usage "Print", so the preview shows the annotations that print),
// gray as the printer's monochrome mode gives it.
//
// Tiles are drawn only on the first paint after Refresh; a paint in between
// copies the cached tiles. Each tile covers only the part of its page
// inside the widget.
//
// GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

class CQD_PrintEngine;
class CQD_PrintPreview;
class PrintPageSlot;
class PrinterDialog;
struct PrintJobSettings;

class CQD_PreviewEngine {
public:
    struct Tile {
        QImage image;
        QPoint position;  // top-left corner in preview coordinates
    };

    virtual ~CQD_PreviewEngine() = default;
    // Draws the slot's page into rect (preview coordinates) and appends the
    // tiles made; the base draws nothing.
    virtual void DrawPage(const QRect& /*rect*/, PrintPageSlot& /*slot*/) {}

    void ClearTiles() { tiles.clear(); }
    // The tiles of the previewed sheet drawn anew.
    void RenderSheet();
    // Renders first when dirty, then copies the tiles onto the painter's
    // device.
    void PaintTiles(class QPainter& painter);

    bool isOfd = false;
    bool dirty = true;
    CQD_PrintPreview* preview = nullptr;
    std::vector<Tile> tiles;
    // How often the sheet was rendered (tests and benchmarks).
    int renderCount = 0;

protected:
    // A white tile of the clip's size at the clip's corner; the part of
    // rect inside the widget, empty when none.
    QRect ClipFor(const QRect& rect) const;
};

class COFD_PreviewEngine : public CQD_PreviewEngine {
public:
    COFD_PreviewEngine() { isOfd = true; }
    void DrawPage(const QRect& rect, PrintPageSlot& slot) override;
};

class CPDF_PreviewEngine : public CQD_PreviewEngine {
public:
    void DrawPage(const QRect& rect, PrintPageSlot& slot) override;
};

std::unique_ptr<CQD_PreviewEngine> CreatePreviewEngine(bool ofd);

class CQD_PrintPreview : public QWidget {
    Q_OBJECT
public:
    explicit CQD_PrintPreview(QWidget* parent = nullptr);
    ~CQD_PrintPreview() override;

    // Takes the dialog's engine and settings and makes the preview engine
    // for the active document's kind (OFD, else PDF).
    void SetDialog(PrinterDialog* dialog);
    // Scales recomputed when asked, then redrawn at the next paint.
    void Refresh(bool recomputeScales);
    // The slot's page in preview coordinates; empty for a blank filler.
    QRect GetPageRect(int slotIndex);
    QPoint GetSheetOrigin(int sheet);
    void ComputePageScales();

    CQD_PrintEngine* GetEngine() const { return m_engine; }
    PrintJobSettings* GetSettings() const { return m_settings; }
    CQD_PreviewEngine* GetPreviewEngine() const { return m_previewEngine.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PrinterDialog* m_dialog = nullptr;
    CQD_PrintEngine* m_engine = nullptr;
    PrintJobSettings* m_settings = nullptr;
    std::unique_ptr<CQD_PreviewEngine> m_previewEngine;
};
