// The shell set up for the UI tests: an application object over settings
// in memory and a fake main frame, a host window with the ribbon built
// from the shipped description, and the shell's own command sets.
#pragma once

#include <memory>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "app/CQD_App.h"
#include "app/ui/AppCommands.h"
#include "app/ui/CQD_RibbonBar.h"
#include "app/ui/CQD_UI_Engine.h"
#include "tests/app/AppFakes.h"
#include "tests/app/ui/UiFakes.h"

namespace apptest {

inline CQD_AppParts MemoryParts(MemoryRegistry** registry) {
    CQD_AppParts parts;
    parts.registry = [registry] {
        auto store = std::make_unique<MemoryRegistry>();
        if (registry) *registry = store.get();
        return store;
    };
    return parts;
}

// A window holding a ribbon built from ":/res/ui_data_reader.xml".
struct RibbonHost {
    MemoryRegistry* registry = nullptr;
    CQD_App app{MemoryParts(&registry)};
    FakeMainFrame mainFrame;
    QWidget window;
    CQD_RibbonBar* bar = nullptr;
    CQD_UI_Engine engine{&app};

    RibbonHost() {
        RegisterShellCommandSets();
        app.SetMainWindow(&mainFrame, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        bar = new CQD_RibbonBar(&window);
        layout->addWidget(bar);
        layout->addStretch(1);
        window.resize(1400, 400);
    }
    ~RibbonHost() { app.SetMainWindow(nullptr, nullptr); }

    void Build() {
        engine.Load(QStringLiteral(":/res/ui_data_reader.xml"));
        engine.BuildRibbon(bar, &window);
        engine.GetTimer()->Stop();  // the tests tick by hand
    }
    void Show() {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

}  // namespace apptest
