// The PDF a print job sends to its printer, written sheet by sheet as
// vector output: each sheet is a page of the paper's size, and the devices
// it hands out draw in the job's device pixels (600 per inch, the origin at
// the top-left corner of the printable area), mapped to the page's points.
// Paths, clips, text (fonts embedded) and images stay what they are; no
// sheet is drawn into a bitmap (a drawing makes pictures only of what a
// vector sheet cannot take, at kPictureDpi).
//
// The file is made new (mode 0600, an existing file or link at the path
// refused). Each sheet goes into it when the sheet ends, and the writer
// lets go of what it wrote, so a job holds about one sheet however long it
// is; the file holds the whole job once Finish succeeded. One thread uses a
// writer. The header shows no MuPDF type.
#pragma once

#include <memory>
#include <string>

#include "ofd/pdfext/RenderDevice.h"

namespace XK {

class PrintSheetWriter {
public:
    // Device pixels per inch of the sheets.
    static constexpr int kDpi = 600;
    // Pixels per inch of the pictures drawings make for a sheet.
    static constexpr int kPictureDpi = 300;

    // Null when the file cannot be made or MuPDF is not started.
    static std::unique_ptr<PrintSheetWriter> Create(const std::string& path);
    ~PrintSheetWriter();
    PrintSheetWriter(const PrintSheetWriter&) = delete;
    PrintSheetWriter& operator=(const PrintSheetWriter&) = delete;

    // Starts a sheet of the paper's width x height device pixels whose
    // printable area begins at (originX, originY) of the paper. False after
    // a failure or while a sheet is open.
    bool BeginSheet(int paperWidth, int paperHeight, int originX, int originY);
    // A device over the open sheet (device pixels of the printable area, the
    // paper's size); any number, each dropped before EndSheet. Null without
    // an open sheet.
    std::unique_ptr<RenderDevice> CreateSheetDevice(int deviceClass = kDevicePrinter);
    bool EndSheet();
    // Writes the file; false when any step failed (the file is then removed).
    bool Finish();

    int GetSheetCount() const { return m_sheets; }
    // Why the writer failed; empty while it has not.
    const std::string& GetError() const { return m_error; }

private:
    struct Impl;
    explicit PrintSheetWriter(std::unique_ptr<Impl> impl);
    bool Fail(const std::string& why);

    std::unique_ptr<Impl> m_impl;
    int m_sheets = 0;
    std::string m_error;
};

}  // namespace XK
