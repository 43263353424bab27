/*
 * Paints a translucent black layer with a picture centred on it, and removes itself on the first
 * mouse press.
 */
#include "docview/tools/CQD_ShadowWidget.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/IQD_App.h"

CQD_ShadowWidget::CQD_ShadowWidget(IQD_App* app, QWidget* parent) : QWidget(parent), m_app(app) {
    setObjectName(QStringLiteral("CQD_ShadowWidget"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
}

void CQD_ShadowWidget::SetImage(const QImage& image) {
    m_image = image;
    update();
}

void CQD_ShadowWidget::paintEvent(QPaintEvent* /*event*/) {
    if (m_image.isNull()) return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 150));
    // A 700 pixel picture in a 1000 pixel widget starts at 150; a larger one gets a negative
    // offset and loses both edges equally.
    const int left = static_cast<int>((width() - m_image.width()) / 2.0);
    const int top = static_cast<int>((height() - m_image.height()) / 2.0);
    painter.drawImage(QPoint(left, top), m_image);
}

void CQD_ShadowWidget::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    m_image = QImage();
    // Deregistered before close(), which deletes the widget through WA_DeleteOnClose.
    if (m_app) m_app->SetOverlayWidget(nullptr);
    close();
}

void CQD_ShadowWidget::resizeEvent(QResizeEvent* event) {
    update();
    QWidget::resizeEvent(event);
}
