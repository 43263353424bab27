// The reader as the program builds it (every module of the instance
// factory) over an in-memory settings store, its main window shown on the
// offscreen platform, for the tests that drive real document windows.
// Message boxes do not show: their texts are recorded and answered by
// MessageAnswer (No unless a test says otherwise).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <QSize>
#include <QString>
#include <QStringList>

#include "app/AppDialogs.h"
#include "app/CQD_App.h"
#include "app/CQD_InstanceFactory.h"
#include "app/CQD_MainWindow.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "tests/app/AppFakes.h"

namespace apptest {

class ReaderWindowTest : public ::testing::Test {
protected:
    explicit ReaderWindowTest(QSize windowSize = QSize(1024, 768)) : m_windowSize(windowSize) {}

    void SetUp() override {
        CQD_AppParts parts;
        parts.registry = [this] {
            auto store = std::make_unique<MemoryRegistry>();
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

}  // namespace apptest
