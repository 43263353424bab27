/*
 * Takes a seal from the chooser to a place in a document. The chosen seal is kept in the signing
 * service, not in this class; PrepareSealImage selects it there and returns the path of its PNG,
 * and ApplySeal hands page and rectangle to the provider's seal tool. The two free functions write
 * one picture and clear out old ones, tied to the rest only by the "seal_*.png" names that
 * PrepareSealImage builds.
 */
#include "seal/CQD_DocSeal_Interface.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_SealTransition.h"
#include "app/helpers/AppDirs.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/package/SafeSave.h"
#include "seal/CQD_OESLibraryMgr.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CQD_Seal_OFD_ToolHandler.h"
#include "seal/CSeal_SealSelectDlg.h"
#include "seal/CSeal_Sign.h"

QString CQD_DocSeal_Interface::PrepareSealImage() {
    CQD_Seal_Instance* module = CQD_Seal_Instance::From(m_app);
    if (!module) return {};
    if (module->GetOESLibraryMgr()->GetProviderCount() == 0) {
        ShowMessageBox(m_app->GetMainWindow(), QObject::tr("没有可用的印模进行应用签章"), kIconInformation);
        return {};
    }
    IQD_SealTransition* transition = m_app->GetSealTransition();
    // One seal at one place: the chooser offers no cross-page seal.
    CSeal_SealSelectDlg dialog(m_app, transition ? transition->GetUserId() : QString(), false, m_app->GetMainWindow());
    if (dialog.exec() != QDialog::Accepted) return {};
    CSeal_Sign* sign = module->GetSealSign();
    // The selection must come first: GetCurrentSeal below reads what SelectSeal stored in the
    // service.
    if (!sign->SelectSeal(dialog.GetSealName())) return {};
    const std::shared_ptr<SealInfo> seal = sign->GetCurrentSeal();
    if (!seal || seal->imageInfo.pImage.isNull()) return {};
    const QString folder = GetDataDir();
    QDir().mkpath(folder);
    // Local time to the second: at 14:07:09 the name ends in "140709.png". RemoveOldSealPictures
    // finds these files by prefix and suffix, so a change of name has to be made there too.
    const QString path =
        folder + QStringLiteral("/seal_%1.png").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    return WriteSealPicture(seal->imageInfo.pImage, path) ? path : QString();
}

bool CQD_DocSeal_Interface::ApplySeal(int pageIndex, const QRectF& rect) {
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    // A missing handler and one of another class both come out of the cast as null, and the answer
    // is then false.
    auto* tool = provider ? dynamic_cast<CQD_Seal_OFD_ToolHandler*>(provider->GetToolHandler(QStringLiteral("Seal Tool")))
                          : nullptr;
    return tool && tool->AddSeal(pageIndex, rect);
}

bool WriteSealPicture(const QImage& picture, const QString& path) {
    QByteArray png;
    QBuffer buffer(&png);
    // The PNG is encoded in memory first, so a picture that cannot be encoded leaves a file
    // already at path untouched.
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) return false;
    // A link planted under the name is refused, not followed; a file of an
    // earlier call is replaced and loses any wider mode. Unsynced: the
    // picture is made again for the next seal.
    XK::CSafeFile file;
    return file.Open(QFile::encodeName(path).toStdString(), XK::SafeTargetRule::kReplace, XK::SafeFileSync::kUnsynced,
                     0600) &&
           file.Write(png.constData(), static_cast<size_t>(png.size())) && file.Commit();
}

int RemoveOldSealPictures(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    const int dirFd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 0;
    // On success the DIR owns dirFd and closedir closes it; only the failure branch closes the
    // descriptor itself.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QString file = QFile::decodeName(entry->d_name);
        if (!file.startsWith(QLatin1String("seal_")) || !file.endsWith(QLatin1String(".png"))) continue;
        // Looked at without following a link; unlinking never follows one.
        struct stat info {};
        // Looking and unlinking both go through dirFd, so they stay in the opened folder even if
        // its path is renamed meanwhile.
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        // A file that cannot be removed is left out of the count and the loop goes on.
        if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}
