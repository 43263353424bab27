// The start of the reader program and its end, in this order:
//  1. the Qt application (offscreen for a verb run without a display; a
//     window run without a display ends with "KelvaneReaderPer: no
//     display", exit 1);
//  2. for a window run, the single-instance guard: when another reader of
//     this user answers, it gets the single argument (an existing file, as
//     an absolute path) or "/ActiveMainWindow", and this run ends with 1;
//  3. names, icon, the OFD library, Qt's own texts in Chinese when a
//     catalogue is there (QtTranslationFile);
//  4. the log and the application object;
//  5. and 6. the command line's kind; a normal run checks for an update;
//  7. the main window, built (offscreen and never shown for a verb run),
//     which loads the modules;
//  8. the command line: a verb run ends with its code;
//  9. "/fromUpdaterInstall" says the update is done; "-register" registers
//     silently and ends with 0; otherwise the window shows, the files
//     named open in order and the event loop runs.
// At the end the modules hear the application is closing, every document
// window closes (its document and its scans with it), then the main
// window, the application object (releasing the modules), the OFD library
// and the translator go, the Qt application last.
#pragma once

#include <functional>
#include <memory>

#include <QString>

class CQD_App;
class CQD_MainWindow;

// What tests and benchmarks change in a run; empty members keep the
// program's own.
struct ReaderMainHooks {
    // Called once the main window is shown, inside the event loop; the
    // run ends when it returns false.
    std::function<bool(CQD_App& app, CQD_MainWindow& window)> onShown;
    // Stops the OFD library (XK::DestroyLibrary by default).
    std::function<void()> destroyLibrary;
    // Called after the application object is made, before the window.
    std::function<void(CQD_App& app)> onAppMade;
};

// The end of a run: the modules told the application is closing, every
// document window closed (its document, parser and scans with it), the
// main window and the application object (which releases the modules)
// deleted, then the library stopped.
void EndReaderRun(std::unique_ptr<CQD_App>& app, std::unique_ptr<CQD_MainWindow>& window,
                  const std::function<void()>& destroyLibrary);

// The whole run; the process exit code (see CQD_CommandLine.h).
int ReaderMain(int argc, char** argv, const ReaderMainHooks& hooks = {});

// The catalogue of Qt's own texts in Chinese (the standard buttons, the
// file and colour dialogs, the edit menus): "langs/qt_zh_CN.qm" in the
// program folder appDir when it is there, else "qt_zh_CN.qm" of the
// installed Qt in qtTranslations (which brings its modules' catalogues);
// empty when neither is there.
QString QtTranslationFile(const QString& appDir, const QString& qtTranslations);

// Whether a run must use Qt's offscreen platform: QT_QPA_PLATFORM unset and
// either a window-less run or no display (neither DISPLAY nor
// WAYLAND_DISPLAY set).
bool NeedsOffscreenPlatform(bool windowless);

// Whether a display is there for a window: QT_QPA_PLATFORM set, or DISPLAY
// or WAYLAND_DISPLAY.
bool HasDisplay();

// Without TZ, glibc checks /etc/localtime again on every local-time
// conversion (libzip converts each entry's date when a package opens: 10,000
// pages are 10,000 checks). Naming the file once keeps what it read. Run at
// the program's start, before any thread; an existing TZ is kept.
void PinLocalTimeZone();
