// The document-seal service that the seal module installs in the OFD
// provider (SetDocSeal) for other modules: they let the user choose a seal
// and get its picture as a PNG file (to show or place it), then apply the
// chosen seal to the active OFD document at a place of their choice, with
// the seal tool's checks and messages. GUI thread only; the seal module
// owns the service, the provider keeps it without owning it.
#pragma once

#include <QRectF>
#include <QString>

class IQD_DocSeal {
public:
    virtual ~IQD_DocSeal() = default;
    // The path of a PNG file with the picture of the seal the user chose;
    // empty when nothing was chosen, the seal has no picture or the file
    // could not be written.
    virtual QString PrepareSealImage() { return {}; }
    // Applies the seal chosen by the last PrepareSealImage at rect (page
    // millimetres) on the page of the active OFD document. Whether the seal
    // is in the document's file.
    virtual bool ApplySeal(int /*pageIndex*/, const QRectF& /*rect*/) { return false; }
};
