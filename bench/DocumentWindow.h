// The window benchmarks' reader with one OFD document open: the reader's
// main window shown offscreen (WindowBench.h's ReaderWindow), a writable
// copy of the file in the run's folder opened in it, the view zoomed, and
// the frame, display view, first page view and OFD provider at hand. The
// benchmark's main is WindowBenchMain, which makes the run's folder and
// removes it at the end.
#pragma once

#include <filesystem>
#include <string>

#include <QApplication>
#include <QString>

#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/IQD_ProviderMgr.h"
#include "bench/WindowBench.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"

namespace windowbench {

// The run's folder (UseRunHome), made when missing.
inline std::filesystem::path RunFolder() {
    const std::filesystem::path home = qEnvironmentVariable("KR_BENCH_HOME").toStdString();
    std::filesystem::create_directories(home);
    return home;
}

// The child frame's zoom as its SetZoom takes it: a mode and a factor.
struct Zoom {
    int mode;
    float factor;
};
// 100 %.
inline constexpr Zoom kActualSize{4, 1.0f};

struct DocumentWindow : ReaderWindow {
    explicit DocumentWindow(const std::filesystem::path& file, Zoom zoom = kActualSize, int width = 1280,
                            int height = 900)
        : ReaderWindow(width, height) {
        // Corpus files are read-only; a save never replaces a write-protected
        // file.
        const std::filesystem::path copy =
            RunFolder() / ("open_" + std::to_string(++serial) + file.extension().string());
        std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(copy, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
        window.OpenDocument(QString::fromStdString(copy.string()));
        frame = dynamic_cast<CQD_OFD_ChildFrame*>(window.GetActiveChildFrame());
        if (frame) frame->SetZoom(zoom.mode, zoom.factor);
        QApplication::processEvents();
        view = frame ? frame->GetOFDDisplayView() : nullptr;
        page = view ? view->GetPageView(0) : nullptr;
        provider = app.GetProviderMgr()->GetOFDProvider();
    }

    CQD_OFD_Document* Document() { return dynamic_cast<CQD_OFD_Document*>(app.GetActiveDocument()); }

    static inline int serial = 0;
    CQD_OFD_ChildFrame* frame = nullptr;
    CQD_OFD_DisplayView* view = nullptr;
    CQD_PageView* page = nullptr;
    IQD_OFD_Provider* provider = nullptr;
};

}  // namespace windowbench
