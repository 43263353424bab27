// The one door to Qt Multimedia, which only sound and movie actions use:
// the player lives in the module kr_media (libkr_media.so beside the
// program, or in lib/kelvane-reader beside its bin folder), loaded on the
// first request, so that a start of the reader loads and relocates none of
// Qt Multimedia and the audio and codec libraries under it.
//
// GUI thread only.
#pragma once

#include <functional>

#include <QString>

class QObject;

// One request to play a media resource, from its temporary file.
struct MediaRequest {
    QString path;
    bool video = false;
    int volume = 100;  // 0..100
    int repeat = 1;
    int movieOperator = 0;  // XK::MovieOperator
};

// The module's entry: plays the request (or, for a movie operator other
// than play, controls the movie playing) and calls finished once the
// session it started ends (playing stopped or the window gone); false when
// nothing was done.
using MediaPlayFunction = bool (*)(const MediaRequest& request, QObject* window, const std::function<void()>& finished);
inline constexpr char kMediaPlayEntry[] = "KrMediaPlay";

// Plays through the module; false, with a log line the first time, when the
// module cannot be loaded.
bool PlayThroughMediaModule(const MediaRequest& request, QObject* window, const std::function<void()>& finished);
