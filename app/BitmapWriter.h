// Writing page bitmaps as image files: PNG through ISA-L's igzip (8-bit RGB,
// every row filtered with Up, deflated at level 1; 8-bit RGBA for pictures
// kept with their transparency), JPEG (quality 75) and
// BMP through Qt's image writers, GIF through giflib (a 256-colour palette
// made by median cut) and TIFF through libtiff (8-bit RGB, LZW).
//
// Each file is encoded in memory and then written through CSafeFileWriter,
// so a failed write leaves no file, and no half-written one, behind. The pixels
// are taken as opaque RGB; a kBgra pixel that is not opaque is composed
// over white first (EncodeAlphaPng alone keeps the alpha).
//
// Reentrant: the functions may run on several threads at once; the PNG
// encoder keeps its buffers per thread for the next page.
#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

#include "app/SafeFileWriter.h"
#include "ofd/pdfext/CFX_DIBitmap.h"

enum class ImageFileFormat { kJpeg, kBmp, kPng, kGif, kTiff };

// The format named by a file suffix or format option, without the dot and
// in any letter case: "jpg"/"jpeg", "bmp", "png", "gif", "tif"/"tiff".
std::optional<ImageFileFormat> ImageFileFormatFromSuffix(const QString& suffix);

// The file bytes of the bitmap (kBgra, kBgr or kGray) in the format; false
// for a mask bitmap, a size the format cannot hold, or an encoder failure.
bool EncodeBitmap(const XK::CFX_DIBitmap& bitmap, ImageFileFormat format, QByteArray& out);

// The PNG bytes of a kBgra bitmap with its transparency: 8-bit RGBA with
// straight colours (unpremultiplied, rounded to nearest; a clear pixel all
// zero), rows filtered with Up and deflated by igzip at level 1. False, out
// empty, for another format, an empty bitmap, a size PNG cannot hold or an
// encoder failure.
bool EncodeAlphaPng(const XK::CFX_DIBitmap& bitmap, QByteArray& out);

// Encodes and writes the file at path (its folder must exist). False, and no
// file at path, when encoding, creating or writing fails (the reason in
// error, when one is given and the write failed); by rule, an existing
// regular file is replaced only by a complete new one, or anything there is
// kept and the write fails.
// With FileSync::kUnsynced the file is not flushed to disk first.
bool WriteBitmapFile(const XK::CFX_DIBitmap& bitmap, ImageFileFormat format, const QString& path,
                     TargetRule rule = TargetRule::kReplace, QString* error = nullptr,
                     FileSync sync = FileSync::kSynced);

// The page-image writer by export format code (ExportNaming.h): kExportJpeg,
// kExportBmp or kExportPng. False for a null bitmap, any other code (nothing is written)
// and every failure of WriteBitmapFile.
bool WriteBitmap(const XK::CFX_DIBitmap* bitmap, int formatCode, const QString& path);

// A multi-page TIFF (8-bit RGB, LZW, the resolution given, inches) written
// page by page into a new file beside its target: each AddPage encodes one
// directory and writes it out, so one page at a time is in memory. Commit
// puts the file in place; a writer let go without Commit, or any failure,
// leaves no file at the target (a file that was there stays as it was).
// One thread at a time.
class CTiffPageWriter {
public:
    CTiffPageWriter();
    ~CTiffPageWriter();
    CTiffPageWriter(const CTiffPageWriter&) = delete;
    CTiffPageWriter& operator=(const CTiffPageWriter&) = delete;

    // Starts the file for target; rule as for WriteBitmapFile.
    bool Open(const QString& target, float xResolution, float yResolution, TargetRule rule = TargetRule::kReplace);
    // Appends the bitmap as the next page.
    bool AddPage(const XK::CFX_DIBitmap& bitmap);
    int PageCount() const { return m_pages; }
    // Ends the file and gives it the target's name; false without a page.
    bool Commit();
    void Cancel();
    const QString& ErrorText() const { return m_error; }

    struct Io;

private:
    bool Fail(const QString& reason);

    std::unique_ptr<Io> m_io;
    CSafeFileWriter m_file;
    float m_xResolution = 96;
    float m_yResolution = 96;
    int m_pages = 0;
    bool m_failed = false;
    QString m_error;
};
