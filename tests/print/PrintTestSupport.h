// Helpers of the print tests: a document access over fixed page sizes and a
// printer control that only knows a default printer.
#pragma once

#include <vector>

#include <QSizeF>
#include <QString>

#include "print/CQD_PrintDocControl.h"
#include "print/CQD_PrinterControl.h"
#include "print/PrintJobSettings.h"

namespace printtest {

inline constexpr float kA4WidthPt = 595.2755905511812f;
inline constexpr float kA4HeightPt = 841.8897637795276f;
inline constexpr float kA5WidthPt = 419.5275590551181f;

// Pages of the given sizes in points; no page handles.
class SizedDocControl : public CQD_PrintDocControl {
public:
    explicit SizedDocControl(std::vector<QSizeF> sizes, bool ofd = true)
        : CQD_PrintDocControl(nullptr), m_sizes(std::move(sizes)), m_ofd(ofd) {
        m_pageCount = static_cast<int>(m_sizes.size());
    }
    PrintPageHandle GetPage(int) override { return {}; }
    void ReleasePage(int) override {}
    bool IsOfdDocument() override { return m_ofd; }

protected:
    bool PageSize(int index, float& width, float& height) override {
        width = static_cast<float>(m_sizes[static_cast<size_t>(index)].width());
        height = static_cast<float>(m_sizes[static_cast<size_t>(index)].height());
        return true;
    }

private:
    std::vector<QSizeF> m_sizes;
    bool m_ofd;
};

inline std::vector<QSizeF> A4Pages(int count) {
    return std::vector<QSizeF>(static_cast<size_t>(count), QSizeF(kA4WidthPt, kA4HeightPt));
}

// A4 portrait at 600 dpi with 100-pixel offsets, as a laser printer gives.
inline void SetA4At600(PrintJobSettings& settings) {
    settings.printerDpiX = settings.printerDpiY = 600;
    settings.paperWidth = 4961;
    settings.paperHeight = 7016;
    settings.printableOffsetX = settings.printableOffsetY = 100;
    settings.screenDpiX = settings.screenDpiY = 96;
}

class DefaultOnlyPrinters : public CQD_PrinterControl {
public:
    QString GetDefaultPrinterName() override { return QStringLiteral("kr-default"); }
};

}  // namespace printtest
