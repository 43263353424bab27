// Where a new image object goes and what it shows, without widget or
// document: the picture file read and its size in pixels, and its CTM and
// Boundary in a box on a page turned by its Rotate, so that the picture
// fills the box in one direction, is centred in the other and stands
// upright on screen.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include "ofd/package/NumberText.h"
#include "ofd/pdfext/CFX_RectF.h"

// A page's Rotate (degrees) in quarter turns, 0-3: -90 is 3.
int QuarterTurnsOf(int rotate);

struct ImagePlacement {
    XK::OfdMatrix ctm;
    XK::OfdBox boundary;
};

// The picture of width × height pixels in the box (page millimetres) on a
// page of that Rotate. (W, H) is the box's size, swapped for a quarter or
// three quarters; s = min(W / width, H / height); the picture's
// (s·width, s·height) centred in (W, H), then turned by -q × 90 degrees
// and moved back into the box: by (0, h) for q = 1, (w, h) for 2, (w, 0)
// for 3. The Boundary is the box. Zeros of the turn are exact.
ImagePlacement PlaceUprightImage(const XK::CFX_RectF& box, int width, int height, int rotate);

enum class PictureRead {
    kRead,
    // No such file, or it cannot be opened: nothing to tell the user.
    kMissing,
    // Neither Qt's reader nor the renderer's decoder reads it as a
    // picture the reader can draw.
    kNotPicture,
};

struct PictureFile {
    // The file's bytes, unchanged.
    QByteArray bytes;
    QSize size;
    // The file's suffix as it stands ("JPG" stays upper case).
    QString suffix;
};

// Reads the file (at most the library's part cap) and its picture size:
// first from Qt's image reader, whose header read is taken while the image
// stays within Qt's allocation limit (256 MB by default), else from the
// renderer's header reader, taken when the renderer can draw it (within
// its pixel cap; JPEG and JPEG 2000 decode reduced).
PictureRead ReadPictureFile(const QString& path, PictureFile& out);
// The same for bytes in memory.
PictureRead ReadPictureBytes(const QByteArray& bytes, QSize& size);
