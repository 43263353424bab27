// The small pictures the property dialogs show for a style: the line
// types' icons (a black line 150 × 1 pixels in the type's dash pattern)
// and a colour's swatch (the colour in a grey frame). Widget-free; they
// need a QGuiApplication, as every QPixmap does. GUI thread only.
#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QSize>

// The number of line types: 0 is solid, 1 to 6 dashed.
inline constexpr int kLineTypeCount = 7;

// The icon dash pattern of a line type, in pen widths (empty for solid
// and for a type out of range).
QList<qreal> LineTypeIconDashes(int lineType);

// The icon of a line type: a white 150 × 1 pixmap with the line drawn
// from (0, 0) to (149, 0) by a black pen of width 1 in the type's pattern.
QPixmap LineTypeIcon(int lineType);

// A colour's swatch of the size: the colour (opaque) inside a one-pixel
// frame of #cccccc.
QPixmap ColorSwatch(const QColor& color, const QSize& size);
