/*
 * Paints each picture into a pixmap of its own; the line icon takes its pattern from
 * LineTypeIconDashes, where an empty list leaves the pen solid.
 */
#include "app/helpers/StyleIcons.h"

#include <QPainter>
#include <QPen>

// Lengths alternate between dash and gap: type 4 draws 6, skips 2, draws 2, skips 2, and repeats
// every 12 pixels.
QList<qreal> LineTypeIconDashes(int lineType) {
    switch (lineType) {
    case 1: return {3, 3};
    case 2: return {6, 2};
    case 3: return {12, 2};
    case 4: return {6, 2, 2, 2};
    case 5: return {12, 2, 2, 2};
    case 6: return {12, 2, 2, 2, 2, 2};
    default: return {};
    }
}

QPixmap LineTypeIcon(int lineType) {
    QPixmap icon(150, 1);
    icon.fill(Qt::white);
    QPen pen(Qt::black, 1);
    const QList<qreal> dashes = LineTypeIconDashes(lineType);
    if (!dashes.isEmpty()) pen.setDashPattern(dashes);
    QPainter painter(&icon);
    painter.setPen(pen);
    painter.drawLine(0, 0, 149, 0);
    painter.end();
    return icon;
}

QPixmap ColorSwatch(const QColor& color, const QSize& size) {
    QPixmap swatch(size);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setPen(QColor(0xcc, 0xcc, 0xcc));
    painter.setBrush(QColor(color.red(), color.green(), color.blue()));
    // A one-pixel outline reaches one pixel past the rectangle's size, so a 16 × 16 swatch needs a
    // 15 × 15 rectangle.
    painter.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    painter.end();
    return swatch;
}
