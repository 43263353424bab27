// The printed size of a stamp's picture, without widgets or documents (the
// picture's matrix on a turned page is GraphicRoutines' UprightImageMatrix).
#pragma once

#include <QSizeF>

// The printed size in millimetres of a picture of width × height pixels at
// dpi: pixels × 25.4 / dpi, then limited to 50 mm wide (the height kept in
// proportion) or else to 15.5 mm high (the width in proportion). The height
// is not tested again after the width rule, so a tall picture may stay
// higher than 15.5 mm. Empty for an empty picture or a dpi of 0 or less.
QSizeF StampPrintedSize(int width, int height, int dpi);
