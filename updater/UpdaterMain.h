// The updater program "KelvaneReaderUpdaterPer": one run of one mode.
//
//   KelvaneReaderUpdaterPer /CheckUpdate    look for a newer package and
//                                           download it (any letter case)
//   KelvaneReaderUpdaterPer /InstallUpdate  install the package found
//
// One updater per user runs at a time: a second copy ends at once with 1
// and neither logs nor touches a file. No mode or an unknown one ends with
// 0. Check mode ends with 0 whatever the server answered (the reader's next
// start checks again) and needs no display; install mode runs its window
// until the install has ended and ends with 1 when it could not start it.
#pragma once

#include <QString>

inline constexpr int kUpdaterExitOk = 0;
inline constexpr int kUpdaterExitFailed = 1;

enum class UpdaterMode { kNone, kCheck, kInstall };

// The mode of the first argument after the program (case-insensitive).
UpdaterMode UpdaterModeOf(int argc, char** argv);

int UpdaterMain(int argc, char** argv);
