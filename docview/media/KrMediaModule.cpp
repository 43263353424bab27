// The module kr_media: the reader's media player over Qt Multimedia,
// reached only through docview/MediaPlayerDoor.h. One QMediaPlayer per
// request; a movie shows in a window of its own. The player and its window
// go when playing stops or the document window closes.
#include <algorithm>
#include <functional>
#include <memory>

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVideoWidget>

#include "docview/MediaPlayerDoor.h"
#include "ofd/document/CAction.h"

namespace {

// One playback that frees itself: it goes through deleteLater when the player stops or the
// document window is destroyed, and its destructor reports the end. KrMediaPlay therefore never
// deletes a session.
class MediaSession : public QObject {
public:
    MediaSession(const MediaRequest& request, QObject* window, std::function<void()> finished)
        : m_finished(std::move(finished)) {
        m_player.setAudioOutput(&m_audio);
        // Qt takes 0.0 to 1.0: a volume of 50 gives 0.5, and 150 is clamped to 100 and gives 1.0.
        m_audio.setVolume(static_cast<float>(std::clamp(request.volume, 0, 100)) / 100.0f);
        // Zero or a negative repeat loops without end, so such a session does not stop by reaching
        // the end of the file.
        m_player.setLoops(request.repeat <= 0 ? QMediaPlayer::Infinite : request.repeat);
        if (request.video) {
            m_video = std::make_unique<QVideoWidget>();
            // m_video owns the widget; if closing deleted it too, it would be freed twice.
            m_video->setAttribute(Qt::WA_DeleteOnClose, false);
            m_video->resize(640, 480);
            m_player.setVideoOutput(m_video.get());
            m_video->show();
        }
        m_player.setSource(QUrl::fromLocalFile(request.path));
        QObject::connect(&m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState s) {
            // The signal comes from m_player, a member of this object, so deletion has to wait for
            // the event loop.
            if (s == QMediaPlayer::StoppedState) deleteLater();
        });
        if (window) QObject::connect(window, &QObject::destroyed, this, [this] { deleteLater(); });
        m_player.play();
    }
    ~MediaSession() override {
        m_player.stop();
        m_player.setSource(QUrl());
        // Runs however the session ended, after the player has let go of the file.
        if (m_finished) m_finished();
    }
    QMediaPlayer& Player() { return m_player; }

private:
    std::function<void()> m_finished;
    QMediaPlayer m_player;
    QAudioOutput m_audio;
    std::unique_ptr<QVideoWidget> m_video;
};

// The movie started last. The QPointer turns null when its session is deleted, so later operators
// find no movie.
QPointer<MediaSession>& CurrentMovie() {
    static QPointer<MediaSession> movie;
    return movie;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool KrMediaPlay(const MediaRequest& request, QObject* window,
                                                                    const std::function<void()>& finished) {
    QPointer<MediaSession>& movie = CurrentMovie();
    // Stop, pause and resume act on the running movie and ignore the request's path, window and
    // callback. Sound requests skip this block and start a new session.
    if (request.video && request.movieOperator != XK::kMoviePlay) {
        if (!movie) return false;
        switch (request.movieOperator) {
            case XK::kMovieStop: movie->Player().stop(); break;
            case XK::kMoviePause: movie->Player().pause(); break;
            case XK::kMovieResume: movie->Player().play(); break;
            default: return false;
        }
        return true;
    }
    auto* session = new MediaSession(request, window, finished);
    if (request.video) movie = session;
    return true;
}

// The entry has the door's type.
static_assert(std::is_same_v<decltype(&KrMediaPlay), MediaPlayFunction>);
