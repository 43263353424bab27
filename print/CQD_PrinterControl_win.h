// The printer control over the CUPS client library (the name is the one
// the rest of printing knows it by). The printers are the destinations
// CUPS enumerates: the queues of the CUPS server (CUPS_SERVER, or the
// system's) and the IPP Everywhere printers DNS-SD finds within 250 ms.
// A printer DNS-SD found is asked for its state over a connection of its
// own, at the address avahi-daemon resolves (DnssdResolve.h), else through
// CUPS's own resolver.
//
// Each printer has a record of the job's device settings (copies,
// collation, duplex, paper code, orientation), made from the printer's
// defaults when the printers are loaded; the operations read and write it,
// and answer false for what the printer does not support (asked of the
// printer's own attributes through cupsCopyDestInfo, once per printer).
// CreatePrinterDC answers the device of the job: 600 dpi, the paper of the
// record's paper code (or the printer's default medium) with its margins.
//
// Paper codes are those of the print dialog (9 A4, 8 A3, 11 A5, 1 letter,
// 5 legal, ...); a medium without one gets a code above 256, kept for the
// life of the control.
//
// GUI thread only. No widget.
#pragma once

#include <map>
#include <memory>

#include <QString>
#include <QStringList>

#include "print/CQD_PrinterControl.h"

class CQD_PrinterControl_win : public CQD_PrinterControl {
public:
    CQD_PrinterControl_win();
    ~CQD_PrinterControl_win() override;
    CQD_PrinterControl_win(const CQD_PrinterControl_win&) = delete;
    CQD_PrinterControl_win& operator=(const CQD_PrinterControl_win&) = delete;

    PrinterDevice* GetDC() override { return m_dc.get(); }
    // "无法获取打印机信息。" for a name not listed.
    PrinterDevice* CreatePrinterDC(const QString& name, int paperCode) override;
    void QueryDeviceMetrics(PrintJobSettings& settings) override;
    bool HasPrinter() override;
    bool LoadPrinters() override;
    void GetPrinterNames(QStringList& names) override;
    QString GetPrinterStatusText(const QString& name) override;
    QString GetDefaultPrinterName() override;
    bool PaperSize(const QString& name, int& code, bool set) override;
    bool Copies(const QString& name, int& count, bool set) override;
    bool Collate(const QString& name, bool& flag, bool set) override;
    bool Duplex(const QString& name, int& value, bool set) override;
    void SetOrientation(const QString& name, int orientation) override;
    // From the media the printer lists (cupsGetDestMediaByIndex), sizes in
    // hundredths of a millimetre rounded to tenths.
    bool PaperSizes(const QString& name, std::vector<Paper>& papers) override;
    int Orientation(const QString& name) override;
    void CommitDevMode(const QString& name) override;
    // Over the printer's own connection (a DNS-SD printer's, else the
    // server's): Create-Job with "copies", "multiple-document-handling",
    // "sides", "media" and "print-color-mode" (each only when the printer
    // supports it), then the file as application/pdf.
    bool SubmitPdf(const QString& name, const QString& path, const PrintSubmission& job, int* jobId,
                   QString* error) override;

    // What the printer supports beyond the record: colour, and the copies
    // it takes (1 to 1 when it names no range). False for a name not listed.
    bool SupportsColor(const QString& name);
    bool CopiesRange(const QString& name, int& lowest, int& highest);
    // The media it lists, as PWG names.
    QStringList MediaNames(const QString& name);
    // The record a job keeps (after CommitDevMode).
    struct DeviceRecord {
        int copies = 1;
        bool collate = true;
        int duplex = 1;      // 1 one-sided, 2 long edge, 3 short edge
        int paperCode = 9;
        int orientation = 1;  // 1 portrait, 2 landscape
    };
    bool CommittedRecord(const QString& name, DeviceRecord& record) const;

    // Paper codes and PWG media names, both ways; 0 and empty when unknown.
    static int PaperCodeForMedia(const QString& media);
    static QString MediaForPaperCode(int code);

    struct Printer;

private:
    Printer* Find(const QString& name);
    bool Supports(Printer& printer, const char* option, const char* value);
    void FreePrinters();
    int CodeForMedia(const QString& media);

    std::map<QString, std::unique_ptr<Printer>> m_printers;
    std::unique_ptr<PrinterDevice> m_dc;
    // Media without a code of the table, numbered from 257 on.
    std::map<QString, int> m_extraMedia;
};
