// The side panels in the reader's real main window: the window fixture, a
// corpus path helper, the side bar's button clicked to open a page, and the
// drop a tree's own drag would make (the offscreen platform runs no drag
// loop: QDrag::exec returns at once).
#pragma once

#include <filesystem>
#include <memory>

#include <QApplication>
#include <QMimeData>
#include <QString>
#include <QTest>
#include <QToolButton>

#include "app/CQD_PanelMgr.h"
#include "panels/CQD_TreeWidget.h"
#include "tests/app/ReaderWindowFixture.h"

namespace apptest {

// The corpus file at that path under the corpus folder; empty when missing.
inline QString PanelCorpusFile(const std::string& relative) {
    const std::filesystem::path path = std::filesystem::path(KR_CORPUS_DIR) / relative;
    return std::filesystem::exists(path) ? QString::fromStdString(path.string()) : QString();
}

// The payload of the tree's own drag of an item dropped at a point of the
// viewport, coming from source.
inline bool DropItem(CQD_TreeWidget* tree, QStandardItem* dragged, QPoint at, const QObject* source) {
    const std::unique_ptr<QMimeData> data(tree->CreateItemDragData(dragged));
    return tree->DropItemData(data.get(), at, source);
}

class PanelWindowTest : public ReaderWindowTest {
protected:
    void TearDown() override {
        m_ownPanel.reset();
        ReaderWindowTest::TearDown();
    }
    // Clicks the side bar's button of the key and answers the page it opens
    // as Page. A window that does not carry its side bar yet gets one beside
    // it, made by the same panel manager.
    template <typename Page>
    Page* OpenPanel(const QString& key) {
        CQD_Panel* panel = m_window->PanelMgr()->FindPanel(m_window->GetActiveChildFrame());
        if (!panel) {
            panel = dynamic_cast<CQD_Panel*>(m_window->PanelMgr()->CreatePanel(m_window->GetActiveChildFrame()));
            if (!panel) return nullptr;
            m_ownPanel.reset(panel);
            panel->resize(300, 600);
            panel->show();
        }
        QToolButton* button = panel->Button(key);
        if (!button) return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        if (panel->CurrentKey() != key) return nullptr;
        return dynamic_cast<Page*>(panel->FindPageWidget(key));
    }

    std::unique_ptr<CQD_Panel> m_ownPanel;
};

}  // namespace apptest
