// The reader as the program builds it (every module of the instance
// factory) over an in-memory settings store, its main window shown on the
// offscreen platform, for the tests that drive real document windows.
// Message boxes do not show: their texts are recorded and answered by
// MessageAnswer (No unless a test says otherwise).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "app/AppDialogs.h"
#include "app/CQD_App.h"
#include "app/CQD_InstanceFactory.h"
#include "app/CQD_MainWindow.h"
#include "app/ui/CQD_UIMgr.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_RenderEngine.h"
#include "tests/app/AppFakes.h"

namespace apptest {

class ReaderWindowTest : public ::testing::Test {
protected:
    explicit ReaderWindowTest(QSize windowSize = QSize(1024, 768)) : m_windowSize(windowSize) {}

    void SetUp() override {
        CQD_AppParts parts;
        parts.registry = [this] {
            std::unique_ptr<MemoryRegistry> store = NewSettingsStore();
            m_settings = store.get();
            return store;
        };
        parts.instanceFactory = &CreateInstanceByName;
        m_app = std::make_unique<CQD_App>(std::move(parts));
        m_window = std::make_unique<CQD_MainWindow>(m_app.get());
        m_window->InitMainFrame();
        m_window->SetMessageBox([this](QWidget*, const QString& text, int, const QStringList&, const QList<int>&) {
            m_messages.append(text);
            return MessageAnswer(text);
        });
        m_window->resize(m_windowSize);
        m_window->show();
    }
    void TearDown() override {
        if (m_window) m_window->CloseAllChildFrames();
        m_window.reset();
        m_app.reset();
    }

    // The answer to a message box showing text.
    virtual int MessageAnswer(const QString& /*text*/) { return kMessageBoxNo; }
    // The in-memory settings store the reader is built over.
    virtual std::unique_ptr<MemoryRegistry> NewSettingsStore() { return std::make_unique<MemoryRegistry>(); }

    // Every menu the UI manager would run from now on is recorded as
    // "menu" in menus and chooses nothing.
    void RecordMenus(QStringList& menus) {
        static_cast<CQD_UIMgr*>(m_app->GetUIMgr())->SetMenuChooser([&menus](QMenu*, const QPoint&) {
            menus.append("menu");
            return static_cast<QAction*>(nullptr);
        });
    }

    CQD_OFD_ChildFrame* ActiveFrame() { return dynamic_cast<CQD_OFD_ChildFrame*>(m_window->GetActiveChildFrame()); }
    CQD_OFD_DisplayView* ActiveView() {
        CQD_OFD_ChildFrame* frame = ActiveFrame();
        return frame ? frame->GetOFDDisplayView() : nullptr;
    }

    QSize m_windowSize;
    MemoryRegistry* m_settings = nullptr;
    std::unique_ptr<CQD_App> m_app;
    std::unique_ptr<CQD_MainWindow> m_window;
    QStringList m_messages;
};

// Page pageIndex of the file as the program exports it at 96 dpi (the
// program run with the folder's data and settings); a null image when the
// export fails.
inline QImage ExportedPage(const QString& file, int pageIndex, const QString& folder) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", folder + "/data");
    environment.insert("XDG_CONFIG_HOME", folder + "/config");
    process.setProcessEnvironment(environment);
    process.start(KR_READER_PROGRAM, {file, "/e", "dpi=96", "format=png", "dir=" + folder + "/out"});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return {};
    return QImage(QStringLiteral("%1/out/Page_%2.png").arg(folder).arg(pageIndex + 1));
}

// The share of pixels that are not white in a rectangle of an image; -1
// when the rectangle misses the image.
inline double InkShare(const QImage& image, const QRect& area) {
    const QRect box = area.intersected(image.rect());
    if (box.isEmpty()) return -1.0;
    qint64 ink = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++ink;
        }
    }
    return static_cast<double>(ink) / static_cast<double>(box.width() * box.height());
}

// A display view's picture of a page against the page drawn elsewhere at
// the view's scale: inside the page's rectangle on screen the share of ink
// agrees within one percentage point.
inline void ExpectPageMatches(CQD_DisplayViewBase* view, int pageIndex, const QImage& drawn) {
    ASSERT_FALSE(drawn.isNull());
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const RenderRect r = view->GetEngine()->GetPageViewRect(pageIndex);
    const QRect onScreen = QRect(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.width),
                                 static_cast<int>(r.height))
                               .intersected(shown.rect());
    ASSERT_FALSE(onScreen.isEmpty());
    const QRect inPage = onScreen.translated(-static_cast<int>(r.left), -static_cast<int>(r.top));
    const double screenShare = InkShare(shown, onScreen);
    const double drawnShare = InkShare(drawn.convertToFormat(QImage::Format_RGB32), inPage);
    EXPECT_GT(drawnShare, 0.0);
    EXPECT_NEAR(screenShare, drawnShare, 0.01) << "page " << pageIndex;
}

}  // namespace apptest
