// The signature-image service a module may install in the OFD provider
// (SetSignImageService) for the stamp commands: it lets the user choose a
// signature picture, and applies a picture as a signature. The stamp
// module arms the stamp tool with a chosen picture (subtype "SignStamp"),
// and hands over the picture of a stamp dialog accepted with "应用签名"
// together with its printed size. No module of the reader installs one
// yet; without it those routes do nothing. GUI thread only; the provider
// keeps the service without owning it.
#pragma once

#include <QByteArray>
#include <QString>

class IQD_SignImageService {
public:
    virtual ~IQD_SignImageService() = default;
    // The path of the chosen picture file; empty when none was chosen.
    virtual QString PrepareSignImage() = 0;
    // The picture as the bytes of an image file of the suffix's kind
    // ("png"), and its printed size in millimetres.
    virtual void ApplySignImage(const QByteArray& picture, const QString& suffix, float widthMm,
                                float heightMm) = 0;
};
