// The print dialog's rules that need no widget: the page-range text, the
// centimetre labels and the size of the preview. The dialog applies them;
// tests check them as tables.
#pragma once

#include <vector>

#include <QSize>
#include <QString>

// The pattern the range box accepts while typing: runs of digits, each
// followed by at most one character of the range from "," to "，" (so
// "-" and "," and, as the pattern stands, letters), ending in digits.
QString PageRangePattern();

// The pages (0-based, in order, repeats kept) a range text names in a
// document of pageCount pages: parts split at ",", each a page or
// "first-last" (the first and last piece of a part with several "-"),
// read as whole numbers (anything else 0), each raised to 1 and lowered to
// pageCount, a reversed pair counted upwards. A last character that is no
// digit is dropped first. empty: the text has no part (the slots stay).
std::vector<int> ParsePageRangeText(const QString& text, int pageCount, bool* empty = nullptr);

// x to two decimals (x + 0.005 truncated to hundredths) shown with one.
QString FormatCentimetres(double x);

// The preview's size for a paper of w x h screen pixels, fitted into the
// 240 x 340 box at its own aspect ratio; zoom receives the factor.
QSize PreviewSizeFor(int paperWidth, int paperHeight, float* zoom);
