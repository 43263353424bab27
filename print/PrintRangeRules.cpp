/*
 * Holds the print dialog's arithmetic as free functions without state: typed text becomes page
 * indexes, a length becomes a label, and a paper becomes a preview size with its zoom.
 */
#include "print/PrintRangeRules.h"

#include <algorithm>
#include <cmath>

#include <QStringList>

QString PageRangePattern() { return QStringLiteral("^([0-9]+[,-，]?)*([1-9]+)$"); }

namespace {

int ReadWhole(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

}  // namespace

std::vector<int> ParsePageRangeText(const QString& input, int pageCount, bool* empty) {
    QString text = input;
    // Lets a half-typed "1,3," count as "1,3" while the user is still writing.
    if (!text.isEmpty() && !text.back().isDigit()) text.chop(1);
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (empty) *empty = parts.isEmpty();
    std::vector<int> pages;
    if (pageCount <= 0) return pages;
    for (const QString& part : parts) {
        int first = 0, last = 0;
        if (part.contains(QLatin1Char('-'))) {
            const QStringList pieces = part.split(QLatin1Char('-'));
            first = ReadWhole(pieces.first());
            last = ReadWhole(pieces.last());
        } else {
            first = last = ReadWhole(part);
        }
        first = std::min(std::max(first, 1), pageCount);
        last = std::min(std::max(last, 1), pageCount);
        // Counts upwards from the smaller end and stores indexes: "3-1,9" in a document of 5 pages
        // gives 0, 1, 2 and 4.
        for (int i = std::min(first, last); i <= std::max(first, last); ++i) pages.push_back(i - 1);
    }
    return pages;
}

QString FormatCentimetres(double x) {
    // 20.99 stays 20.99 here and is then shown as "21.0".
    const double hundredths = std::trunc((x + 0.005) * 100.0) / 100.0;
    return QString::asprintf("%.1f", hundredths);
}

QSize PreviewSizeFor(int paperWidth, int paperHeight, float* zoom) {
    if (paperWidth <= 0 || paperHeight <= 0) {
        if (zoom) *zoom = 1.0f;
        return QSize(0, 0);
    }
    // The tighter side decides: for 793 x 1122 the width gives about 0.303, and the preview comes
    // out 339 high.
    const float z = std::min(240.0f / static_cast<float>(paperWidth), 340.0f / static_cast<float>(paperHeight));
    if (zoom) *zoom = z;
    return QSize(static_cast<int>(static_cast<float>(paperWidth) * z), static_cast<int>(static_cast<float>(paperHeight) * z));
}
