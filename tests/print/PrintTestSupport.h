// Helpers of the print tests: a document access over fixed page sizes and a
// printer control that only knows a default printer.
#pragma once

#include <vector>

#include <QFile>
#include <QSizeF>
#include <QString>
#include <QStringList>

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

namespace printtest {

// Printers that exist only in the test: named printers with A4 at 600 dpi
// and every setting supported; a job's file is copied into a folder of the
// test and its request recorded. names empty: no printer at all.
class RecordingPrinters : public CQD_PrinterControl {
public:
    struct Job {
        QString printer;
        QString file;  // the copy of the job's PDF
        PrintSubmission request;
    };

    RecordingPrinters(QStringList names, QString folder) : m_names(std::move(names)), m_folder(std::move(folder)) {}

    PrinterDevice* GetDC() override { return m_dc.printerName.isEmpty() ? nullptr : &m_dc; }
    PrinterDevice* CreatePrinterDC(const QString& name, int paperCode) override {
        if (!m_names.contains(name)) return nullptr;
        if (paperCode != -1) m_paper = paperCode;
        m_dc = PrinterDevice{};
        m_dc.printerName = name;
        m_dc.dpiX = m_dc.dpiY = 600;
        // The papers of PaperSizes at 600 dpi; A4 for another code.
        switch (m_paper) {
        case 8: m_dc.paperWidth = 7016, m_dc.paperHeight = 9921; break;
        case 11: m_dc.paperWidth = 3496, m_dc.paperHeight = 4961; break;
        case 1: m_dc.paperWidth = 5100, m_dc.paperHeight = 6600; break;
        default: m_dc.paperWidth = 4961, m_dc.paperHeight = 7016; break;
        }
        m_dc.offsetX = m_dc.offsetY = m_dc.rightMargin = m_dc.bottomMargin = 100;
        return &m_dc;
    }
    void QueryDeviceMetrics(PrintJobSettings& settings) override {
        if (m_dc.printerName.isEmpty()) return;
        settings.printerDpiX = settings.printerDpiY = 600;
        settings.paperWidth = m_dc.paperWidth;
        settings.paperHeight = m_dc.paperHeight;
        settings.printableOffsetX = m_dc.offsetX;
        settings.printableOffsetY = m_dc.offsetY;
    }
    bool HasPrinter() override { return !m_names.isEmpty(); }
    bool LoadPrinters() override { return !m_names.isEmpty(); }
    void GetPrinterNames(QStringList& names) override { names.append(m_names); }
    QString GetDefaultPrinterName() override { return m_names.isEmpty() ? QString() : m_names.first(); }
    bool PaperSize(const QString& name, int& code, bool set) override {
        if (!m_names.contains(name)) return false;
        if (set) m_paper = code; else code = m_paper;
        return true;
    }
    bool Copies(const QString& name, int& count, bool set) override {
        if (!m_names.contains(name)) return false;
        if (set) m_copies = count; else count = m_copies;
        return true;
    }
    bool Collate(const QString& name, bool& flag, bool set) override {
        if (!m_names.contains(name)) return false;
        if (set) m_collate = flag; else flag = m_collate;
        return true;
    }
    bool Duplex(const QString& name, int& value, bool set) override {
        if (!m_names.contains(name)) return false;
        if (set) m_duplex = value; else value = m_duplex;
        return true;
    }
    bool SubmitPdf(const QString& name, const QString& path, const PrintSubmission& job, int* jobId,
                   QString* error) override {
        if (!m_names.contains(name)) {
            if (error) *error = QStringLiteral("the printer is gone");
            return false;
        }
        Job recorded{name, QStringLiteral("%1/job-%2.pdf").arg(m_folder).arg(jobs.size() + 1), job};
        QFile::copy(path, recorded.file);
        jobs.push_back(recorded);
        if (jobId) *jobId = static_cast<int>(jobs.size());
        return true;
    }
    bool PaperSizes(const QString& name, std::vector<Paper>& papers) override {
        if (!m_names.contains(name)) return false;
        // A4, A3, A5, letter, in tenths of a millimetre.
        papers = {{9, 2100, 2970}, {8, 2970, 4200}, {11, 1480, 2100}, {1, 2159, 2794}};
        return true;
    }
    int Orientation(const QString&) override { return m_orientation; }
    void SetOrientation(const QString& name, int orientation) override {
        if (m_names.contains(name)) m_orientation = orientation < 0 ? 3 - m_orientation : orientation;
    }
    // The printer goes away (its name is no longer listed).
    void Remove(const QString& name) { m_names.removeAll(name); }

    std::vector<Job> jobs;

private:
    QStringList m_names;
    QString m_folder;
    PrinterDevice m_dc;
    int m_paper = 9;
    int m_copies = 1;
    bool m_collate = true;
    int m_duplex = 1;
    int m_orientation = 1;
};

}  // namespace printtest
