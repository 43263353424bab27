// The stamp service that the stamp module installs in the OFD provider
// (SetStampService) for other modules: it lays a picture on a page of the
// active OFD document as a stamp annotation, in a given page box, selected
// but not current and without an undo item. The seal module lays its seal
// picture this way before signing (subtype "SignAdjust", which the active
// document then records as its unlocked seal) and turns a signature's stamp
// entries back into stamps (subtype "Stamp").
//
// Boxes are page millimetres (x, y, width, height); a clip of zero width
// and height means none, else it is the clip rectangle in the picture's
// box. rotateWithPage turns the picture against the page's Rotate so that
// it stands upright on screen. Both calls answer true also when no page of
// the active document has the ID (nothing is placed then) and when there
// is no active document. GUI thread only; the module owns the service, the
// provider keeps it without owning it.
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

#include "ofd/pdfext/CFX_RectF.h"

class IQD_StampAnnot {
public:
    virtual ~IQD_StampAnnot() = default;
    // The picture read from the file at path (once, now).
    virtual bool AddStamp(uint32_t pageId, const QString& path, const XK::CFX_RectF& boundary,
                          const XK::CFX_RectF& clip, bool rotateWithPage, const QString& subtype) = 0;
    // The picture from memory: bytes of an image file whose kind the suffix
    // names ("png"); no file is written.
    virtual bool AddStampData(uint32_t pageId, const QByteArray& bytes, const QString& suffix,
                              const XK::CFX_RectF& boundary, const XK::CFX_RectF& clip, bool rotateWithPage,
                              const QString& subtype) = 0;
};
