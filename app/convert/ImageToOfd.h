// A raster image file into a one-page OFD document: the page as large as
// the image at its stored resolution, one image object over it whose
// multimedia resource holds the file's bytes unchanged. Only the header is
// read (size and resolution); nothing is decoded or re-encoded.
//
// Any thread.
#pragma once

#include <QByteArray>
#include <QString>

// What the header of an image file says.
struct ImagePageSize {
    int width = 0;   // pixels
    int height = 0;
    int dpi = 0;     // the resolution the page is laid out at
    float widthMm = 0;
    float heightMm = 0;
};

// The page of an image of bytes: width and height from the header, the
// resolution trunc(dots per metre x 2.54 / 100) of its x resolution, or 96
// when it has none or one below 1 dpi. False, with why, for a header that
// cannot be read or a size above the bitmap pixel limit.
bool ReadImagePageSize(const QByteArray& bytes, ImagePageSize& out, QString* why = nullptr);

struct ImageConversionResult {
    bool ok = false;
    QString error;
    ImagePageSize page;
    // The images the file holds (the pages of a TIFF, the frames of a GIF);
    // only the first is laid out, and a file of several says so in the log.
    int images = 1;
};

// source (an image file, suffix the media file's extension) into an OFD
// package at target, written beside it and renamed only when whole.
ImageConversionResult ConvertImageFile(const QString& source, const QString& target, const QString& suffix);
