// The backstage view: a column of items on the left and a stack of pages,
// shown over the whole window when the ribbon's file button is clicked.
// An item with a page shows its page; an item without a page runs its
// command (its action) and closes the view; an item with neither is
// hidden. Items follow the enabled and visible state of their actions.
// GUI thread only; the ribbon bar owns the view, the view its pages.
#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "app/ui/IQD_RibbonBackstageView.h"

class QAction;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

class CQD_RibbonBackstageView : public QWidget, public IQD_RibbonBackstageView {
    Q_OBJECT
public:
    explicit CQD_RibbonBackstageView(QWidget* parent = nullptr);

    // An item of the column, in order; action may be null.
    void AddItem(const QString& name, const QString& caption, const QString& tooltip, const QString& icon,
                 QAction* action);
    // Gives the item name (made when missing) a page; the view owns it.
    void AddPage(const QString& name, int id, const QString& caption, const QString& tooltip, QWidget* page);
    // The same with a page that make makes when it is first needed: when
    // the view is first shown, its page chosen or asked for (FindPage), so
    // that building the ribbon makes none of them.
    void AddPage(const QString& name, int id, const QString& caption, const QString& tooltip,
                 std::function<QWidget*()> make);
    void SetCurrentPage(const QString& name);
    QWidget* GetCurrentPage() const;
    QToolButton* FindItemButton(const QString& name) const;
    // The page of the item name (made now when still to make); null when it
    // has none.
    QWidget* FindPage(const QString& name) const;
    // The page only when it is made already; null otherwise.
    QWidget* FindMadePage(const QString& name) const;

    // Shows the view over the window of anchor; docProperty asks for the
    // document-properties page (aboutToShow tells the listeners first).
    void ShowOver(QWidget* anchor, bool docProperty);

    void Close() override;
    bool IsVisible() override { return isVisible(); }
    QWidget* GetWidget() override { return this; }

signals:
    void aboutToShow(bool docProperty);
    void aboutToHide();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Item {
        QString name;
        int id = 0;
        QToolButton* button = nullptr;
        QAction* action = nullptr;
        QWidget* page = nullptr;
        std::function<QWidget*()> make;  // the page not made yet
    };
    Item* Find(const QString& name);
    const Item* Find(const QString& name) const;
    void Clicked(const QString& name);
    void UpdateItem(Item& item);
    // The item's page, made now when it is still to make.
    QWidget* PageOf(Item& item);

    QVBoxLayout* m_column;
    QStackedWidget* m_pages;
    std::vector<Item> m_items;
};
