// The bases of the backstage pages: the page itself, the tab-like buttons
// of its left column and the separator lines. GUI thread only.
#pragma once

#include <QFrame>
#include <QToolButton>
#include <QWidget>

class CQD_RibbonBackstagePage : public QWidget {
public:
    explicit CQD_RibbonBackstagePage(QWidget* parent = nullptr);

    // What the main window asks of the pages. Each time the backstage
    // shows, the Open and Save As pages reload their recent lists and the
    // document-properties page loads the active document, then writes its
    // edits back every second until the backstage hides. That page also
    // refreshes what may be edited when a document window is activated,
    // opened or saved. The base does nothing.
    virtual void ReloadRecentLists() {}
    virtual void LoadActiveDocument() {}
    virtual void UpdateModifyFlag() {}
    virtual void RefreshForDocument() {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A checkable button. The dynamic properties "tabStyle" (drawn as a tab of
// the page, selected while checked) and "flatStyle" (no frame until
// hovered) choose its look; the page's form sets them.
class CQD_RibbonBackstageButton : public QToolButton {
public:
    explicit CQD_RibbonBackstageButton(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void ApplyStyle();
};

// A thin horizontal (or vertical) line between the parts of a page.
class CQD_RibbonBackstageSeparator : public QFrame {
public:
    explicit CQD_RibbonBackstageSeparator(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);
};
