// The printers as printing sees them: which exist, their names and state,
// one record of device settings per printer that a job changes (copies,
// collation, duplex, paper, orientation), the printer handle a job prints
// on, and the device metrics the layout needs. CQD_PrinterControl_win is
// the implementation over the CUPS client library. The print manager keeps
// one control for its life, so the list and the per-printer records last
// from job to job until the printers are loaded again.
//
// In every operation that takes a name the name selects the printer
// exactly (case-sensitive); an empty or unknown name does nothing and
// answers false, none or an empty text. set chooses between writing the
// given value into the printer's record (true) and reading it (false).
//
// GUI thread (and the thread of a silent job, which is the GUI thread).
// The base answers as a control without printers. No widget.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

struct PrintJobSettings;
class QWidget;

// The device a job prints on (made by CreatePrinterDC, owned by the
// control): the printer, its resolution and the paper with its margins, in
// device pixels.
struct PrinterDevice {
    QString printerName;
    int dpiX = 0;
    int dpiY = 0;
    int paperWidth = 0;   // the whole sheet
    int paperHeight = 0;
    int offsetX = 0;      // the printable area's left margin
    int offsetY = 0;      // ... and top margin
    int rightMargin = 0;  // the two others, for the centring shift of unequal margins
    int bottomMargin = 0;
    QString media;        // the paper's PWG name
};

// What a job asks of its printer beside the document: the printer makes
// the copies and collates them, prints on one or both sides, on the paper
// named (nothing when empty) and in colour or gray.
struct PrintSubmission {
    QString title;        // the job's name
    int copies = 1;
    bool collate = true;
    int duplex = 1;       // 1 one-sided, 2 long edge, 3 short edge
    QString media;        // PWG name; empty: the printer's choice
    bool gray = false;
};

class CQD_PrinterControl {
public:
    virtual ~CQD_PrinterControl() = default;

    // The device of the last CreatePrinterDC; none before one was made.
    virtual PrinterDevice* GetDC() { return nullptr; }
    // Makes the device for the printer (a paper code other than -1 is
    // written into its record first); none for a printer not listed.
    virtual PrinterDevice* CreatePrinterDC(const QString& /*name*/, int /*paperCode*/) { return nullptr; }
    // The device's resolution, paper and printable offsets into settings.
    virtual void QueryDeviceMetrics(PrintJobSettings& /*settings*/) {}
    virtual bool HasPrinter() { return false; }
    // Lists the printers anew; every record's changes are dropped.
    virtual bool LoadPrinters() { return false; }
    // The listed names, ascending, appended to names.
    virtual void GetPrinterNames(QStringList& /*names*/) {}
    // The printer's state as a text ("就绪" for a printer without trouble);
    // empty for a name not listed.
    virtual QString GetPrinterStatusText(const QString& /*name*/) { return QStringLiteral("就绪"); }
    virtual QString GetDefaultPrinterName() { return QString(); }
    // The driver's own dialog; there is none here.
    virtual bool ShowPrinterProperties(QWidget* /*parent*/, const QString& /*name*/,
                                       PrintJobSettings& /*settings*/) {
        return false;
    }
    // False when the printer does not know the setting; the caller then
    // keeps its own value.
    virtual bool PaperSize(const QString& /*name*/, int& /*code*/, bool /*set*/) { return false; }
    virtual bool Copies(const QString& /*name*/, int& /*count*/, bool /*set*/) { return false; }
    virtual bool Collate(const QString& /*name*/, bool& /*flag*/, bool /*set*/) { return false; }
    virtual bool Duplex(const QString& /*name*/, int& /*value*/, bool /*set*/) { return false; }
    // 1 portrait, 2 landscape; a negative value toggles.
    virtual void SetOrientation(const QString& /*name*/, int /*orientation*/) {}
    // The papers the printer lists, in its order: paper code and size in
    // tenths of a millimetre (portrait). False when it lists none.
    struct Paper {
        int code = 0;
        int width = 0;
        int height = 0;
    };
    virtual bool PaperSizes(const QString& /*name*/, std::vector<Paper>& /*papers*/) { return false; }
    // The orientation of the printer's record: 1 portrait, 2 landscape.
    virtual int Orientation(const QString& /*name*/) { return 1; }
    // Keeps the printer's record as the job's settings.
    virtual void CommitDevMode(const QString& /*name*/) {}
    // Sends the PDF file as one job; true once the printer accepted it
    // (jobId, when given, its number). Runs on the thread of the job; the
    // control is otherwise left alone meanwhile. error says why not.
    virtual bool SubmitPdf(const QString& /*name*/, const QString& /*path*/, const PrintSubmission& /*job*/,
                           int* /*jobId*/, QString* error) {
        if (error) *error = QStringLiteral("no printer");
        return false;
    }

    void SetPrinterName(const QString& name) { m_printerName = name; }
    QString PrinterName() const { return m_printerName; }

private:
    QString m_printerName;
};
