// The engine every print job runs on (the name the rest of printing knows
// it by, although it prints through CUPS): it draws the laid-out sheets as
// the pages of one vector PDF (XK::PrintSheetWriter, 600 device pixels per
// inch, the printable area's corner the origin) in a private temporary
// folder and hands that file to the job's printer with the job's copies,
// collation, sides, paper and colour; the printer makes the copies, so
// each sheet is drawn once. The file goes when the job was sent.
//
// A job opens its file at its first sheet, so a job without sheets sends
// nothing (and did not print: "result" 0, "pages" "0-0"). Cancel ends the
// job after the sheet being drawn and sends what was drawn. The job printed ("result" 1) only when every sheet was drawn
// whole and the printer accepted the file; a page that cannot be drawn
// fails the job and the log names it.
//
// Print runs on the job's thread (the print thread or, for a silent job,
// the GUI thread); everything else on the GUI thread before it.
#pragma once

#include <memory>

#include <QRect>
#include <QString>

#include "print/CQD_PrintEngine.h"

namespace XK {
class PrintSheetWriter;
class RenderDevice;
}  // namespace XK

class CQD_OFD_PrintEngine_win : public CQD_PrintEngine {
public:
    explicit CQD_OFD_PrintEngine_win(IQD_App* app);
    ~CQD_OFD_PrintEngine_win() override;

    bool Print() override;
    // Booklets only: one sheet per two pages side by side, landscape, both
    // sides flipped on the short edge (front or back sides alone one-sided),
    // then the booklet order.
    void PrepareBooklet(const QString& printerName) override;
    // The printer's paper that best fits the slot's page (tenths of a
    // millimetre, the papers turned when the printer is set landscape): an
    // exact fit, else the nearest paper larger both ways, else the nearest
    // smaller both ways, else A4 (9); papers of the other shape are not
    // considered. Stored in the slot's paperCode and answered; the slot is
    // left alone (-1 answered) when the page has no size or the printer
    // lists no paper.
    int MatchPaperSize(const QString& printerName, PrintPageSlot* slot) override;

    // The three ways of sending sheets; false when a sheet failed.
    bool PrintPages();
    bool PrintSheets();
    bool PrintTiles();

    // The job's name at the printer: the document's file name (at most 259
    // characters), or "打印文档".
    QString JobName() const;
    // After Print: the printer's number of the job (0 when none was sent),
    // the sheets drawn, and why the job failed (empty when it printed).
    int GetJobId() const { return m_jobId; }
    int GetSheetsDrawn() const { return m_sheetsDrawn; }
    QString GetJobError() const { return m_jobError; }
    // Where the job's PDF is written before it is sent; a test may keep a
    // copy by naming a file of its own (nothing is sent then).
    void SetOutputFileForTesting(const QString& path) { m_outputFile = path; }

private:
    bool BeginSheet();
    bool EndSheet();
    // Draws the slot's page into the device rectangle (inclusive corners);
    // true for a blank filler or an empty rectangle, which draw nothing.
    bool DrawSlot(PrintPageSlot* slot, const QRect& rect);
    bool DrawOfdPage(PrintPageSlot* slot, const QRect& rect);
    // The page run as it prints (its annotations included).
    bool DrawPdfPage(PrintPageSlot* slot, const QRect& rect);
    void DrawSlotBorder(const QRect& rect);
    bool Fail(const QString& why);
    bool Submit(const QString& path);

    std::unique_ptr<XK::PrintSheetWriter> m_writer;
    QString m_folder;
    QString m_file;
    QString m_outputFile;
    int m_jobId = 0;
    int m_sheetsDrawn = 0;
    QString m_jobError;
};
