// The dimmed overlay of the drag-view tool: a raised child of the main
// window covering it whole (the main window keeps it at its size), black
// at alpha 150 with the enlarged picture in the middle; a click anywhere
// closes and deletes it and clears the application's overlay. A child
// rather than a frameless window at screen coordinates, which Wayland
// cannot place. GUI thread only.
#pragma once

#include <QImage>
#include <QWidget>

class IQD_App;

class CQD_ShadowWidget : public QWidget {
    Q_OBJECT

public:
    CQD_ShadowWidget(IQD_App* app, QWidget* parent);
    void SetImage(const QImage& image);
    const QImage& GetImage() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    IQD_App* m_app;
    QImage m_image;
};
