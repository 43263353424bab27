// The start of the reader program: the Qt application object, names, the
// OFD library, the log, then the command line. The main window does not
// exist yet, so every run ends after the command line (or its help).
#pragma once

// The whole run; the process exit code (see CQD_CommandLine.h).
int ReaderMain(int argc, char** argv);

// Whether a run must use Qt's offscreen platform: QT_QPA_PLATFORM unset and
// either a window-less run or no display (neither DISPLAY nor
// WAYLAND_DISPLAY set).
bool NeedsOffscreenPlatform(bool windowless);
