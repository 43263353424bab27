// The reader's real main window on the offscreen platform for the find and
// view-tool tests: every module of the factory over an in-memory settings
// store, the window at 1024 x 768, and a watcher that answers the real
// message boxes (recording their texts) while the code under test waits
// in them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/CQD_App.h"
#include "app/CQD_InstanceFactory.h"
#include "app/CQD_MainWindow.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/find/CQD_Find_Instance.h"
#include "docview/find/CQD_OFD_FindEngine.h"
#include "tests/app/AppFakes.h"

namespace findtest {

namespace fs = std::filesystem;

// Lets events run until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 5000) {
    for (int waited = 0; !condition(); waited += 10) {
        if (waited >= ms) return false;
        QTest::qWait(10);
    }
    return true;
}

// A corpus file by its path under the corpus folder; empty when missing.
inline QString Corpus(const char* relative) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / relative;
    return fs::exists(path) ? QString::fromStdString(path.string()) : QString();
}

// Answers every message box that becomes the active modal widget with the
// button of the given text (the first button when empty) and keeps the
// texts it saw.
class MessageAnswerer : public QObject {
public:
    MessageAnswerer() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    QStringList texts;
    QString answer;

private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == m_last) return;
        m_last = box;
        texts.append(box->text());
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : box->buttons())
            if (answer.isEmpty() || button->text() == answer) {
                chosen = button;
                break;
            }
        if (chosen) chosen->click();
        else box->reject();
    }
    QTimer m_timer;
    // A box at the address of one answered before is a new one.
    QPointer<QMessageBox> m_last;
};

class FindWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        CQD_AppParts parts;
        parts.registry = [this] {
            auto store = std::make_unique<apptest::MemoryRegistry>();
            m_settings = store.get();
            return store;
        };
        parts.instanceFactory = &CreateInstanceByName;
        m_app = std::make_unique<CQD_App>(std::move(parts));
        m_window = std::make_unique<CQD_MainWindow>(m_app.get());
        m_window->InitMainFrame();
        m_window->resize(1024, 768);
        m_window->show();
        m_settings->SetValue("PageLayout", 1, "prefersetting");
    }
    void TearDown() override {
        if (m_window) m_window->CloseAllChildFrames();
        m_window.reset();
        m_app.reset();
    }

    CQD_OFD_ChildFrame* ActiveFrame() { return dynamic_cast<CQD_OFD_ChildFrame*>(m_window->GetActiveChildFrame()); }
    CQD_OFD_DisplayView* ActiveView() {
        CQD_OFD_ChildFrame* frame = ActiveFrame();
        return frame ? frame->GetOFDDisplayView() : nullptr;
    }
    QLineEdit* Box() { return CQD_Find_Instance::FindBox(m_app.get()); }
    CQD_Find_Instance* Module() { return CQD_Find_Instance::Get(m_app.get()); }
    CQD_OFD_FindEngine* OfdEngine() { return Module() ? Module()->GetOFDEngine() : nullptr; }

    bool Open(const QString& path) { return !path.isEmpty() && m_window->OpenDocument(path); }
    // Writes bytes under the test's folder and returns the path.
    QString WriteFile(const QString& name, const std::string& bytes) {
        const QString path = m_dir.filePath(name);
        fs::create_directories(fs::path(path.toStdString()).parent_path());
        std::ofstream(path.toStdString(), std::ios::binary) << bytes;
        return path;
    }
    // Types the text into the find box once the action timer enabled it.
    void Type(const QString& text) {
        QLineEdit* box = Box();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(WaitFor([box] { return box->isEnabled(); }));
        box->clear();
        // Key by key; QTest's ASCII table has no ideographs.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        ASSERT_EQ(box->text(), text);
    }
    void Enter(bool shift = false) {
        QTest::keyClick(Box(), Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
    }
    // The pages whose view holds a text selection.
    std::vector<int> SelectedPages() {
        std::vector<int> pages;
        CQD_OFD_DisplayView* view = ActiveView();
        CQD_OFD_Document* document = view ? view->GetDocument() : nullptr;
        for (int i = 0; document && i < document->GetPageCount(); ++i) {
            std::vector<XK::CFX_RectF> rects;
            view->GetPageView(i)->GetTextSelectionRects(rects);
            if (!rects.empty()) pages.push_back(i);
        }
        return pages;
    }
    std::vector<XK::CFX_RectF> Selection(int page) {
        std::vector<XK::CFX_RectF> rects;
        ActiveView()->GetPageView(page)->GetTextSelectionRects(rects);
        return rects;
    }
    // Whether the first selected rectangle of the page lies in the view.
    bool SelectionInView(int page) {
        const std::vector<XK::CFX_RectF> rects = Selection(page);
        if (rects.empty()) return false;
        XK::CFX_RectF visible;
        ActiveView()->GetPageView(page)->GetVisibleArea(visible);
        const XK::CFX_RectF& r = rects.front();
        return visible.width > 0 && visible.left <= r.left && visible.top <= r.top && r.right() <= visible.right() &&
               r.bottom() <= visible.bottom();
    }

    QTemporaryDir m_dir;
    apptest::MemoryRegistry* m_settings = nullptr;
    std::unique_ptr<CQD_App> m_app;
    std::unique_ptr<CQD_MainWindow> m_window;
};

}  // namespace findtest
