// The seal module's document-seal service (IQD_DocSeal): the user chooses a
// seal in the seal chooser, its picture goes to "seal_<time>.png" in the
// data folder (readable by the user only), and the chosen seal is applied
// through the OFD seal tool's AddSeal. The pictures of earlier runs are
// removed when the module starts (RemoveOldSealPictures).
//
// Made and owned by the seal module, installed in the OFD provider. GUI
// thread only.
#pragma once

#include <QString>

#include "docview/IQD_DocSeal.h"

class IQD_App;
class QImage;

class CQD_DocSeal_Interface : public IQD_DocSeal {
public:
    explicit CQD_DocSeal_Interface(IQD_App* app) : m_app(app) {}

    // Without a loaded seal provider the message "没有可用的印模进行应用签章"
    // and an empty path; a cancelled chooser or a seal without a picture
    // give an empty path too. Two calls in the same second write the same
    // file, the second picture over the first.
    QString PrepareSealImage() override;
    // The OFD seal tool's answer; false without the tool.
    bool ApplySeal(int pageIndex, const QRectF& rect) override;

private:
    IQD_App* m_app;
};

// The picture as PNG at path, created or emptied with mode 0600 and never
// through a link. Whether it was written whole.
bool WriteSealPicture(const QImage& picture, const QString& path);
// Removes the regular files "seal_*.png" of the folder (links, folders and
// other names stay); how many went.
int RemoveOldSealPictures(const QString& folder);
