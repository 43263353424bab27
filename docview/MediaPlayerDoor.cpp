/*
 * Finds the media module at one of two fixed places, resolves its entry and forwards play requests
 * to it. The outcome of the first attempt, success or failure, holds for the rest of the process.
 */
#include "docview/MediaPlayerDoor.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

#include "app/helpers/AppLog.h"

namespace {

MediaPlayFunction LoadModule() {
    const QString folder = QCoreApplication::applicationDirPath();
    QStringList tried;
    for (const QString& path : {folder + QStringLiteral("/libkr_media.so"),
                                folder + QStringLiteral("/../lib/kelvane-reader/libkr_media.so")}) {
        // The library stays loaded for the rest of the process (its player
        // objects may outlive any one request).
        QLibrary library(path);
        if (!library.load()) {
            tried.append(library.errorString());
            continue;
        }
        // A library that loads but lacks the entry counts as a failure too, and the next path is
        // tried. The cast is unchecked, so the module's function must match MediaPlayFunction
        // exactly.
        if (auto play = reinterpret_cast<MediaPlayFunction>(library.resolve(kMediaPlayEntry))) return play;
        tried.append(path + QStringLiteral(": no ") + QLatin1String(kMediaPlayEntry));
    }
    WriteLog(QStringLiteral("the media module did not load: %1").arg(tried.join(QStringLiteral("; "))),
             QStringLiteral("Action"));
    return nullptr;
}

}  // namespace

bool PlayThroughMediaModule(const MediaRequest& request, QObject* window, const std::function<void()>& finished) {
    // The static is initialised on the first call only, so a failed load is neither retried nor
    // logged again. With a null entry the answer is false and finished is not called.
    static const MediaPlayFunction play = LoadModule();
    return play && play(request, window, finished);
}
