// A titled group of a ribbon page. Large items take the group's full
// height, small ones stack three to a column. A page short of room folds
// the labels of the group's small columns from the right, leaving their
// icons (the label stays the tooltip). GUI thread only; the page owns its
// groups.
#pragma once

#include <functional>
#include <vector>

#include <QWidget>

class CQD_RibbonItem;
class QGridLayout;
class QLabel;

class CQD_RibbonGroup : public QWidget {
public:
    CQD_RibbonGroup(const QString& name, const QString& title, QWidget* parent = nullptr);

    QString GetName() const { return objectName(); }
    QString GetTitle() const;
    // Takes the item over and lays it out after the others.
    void AddItem(CQD_RibbonItem* item);
    // The widget that holds the items: an item made as its child is not
    // moved (and its style worked out again) when it is added.
    QWidget* ItemParent() const;
    CQD_RibbonItem* FindItem(const QString& name) const;
    const std::vector<CQD_RibbonItem*>& Items() const { return m_items; }
    // True when some item is not hidden.
    bool HasVisibleItem() const;
    // The number of columns of small buttons, and how many of them, from
    // the right, show icons only.
    int SmallColumnCount() const;
    int FoldedColumnCount() const { return m_folded; }
    void SetFoldedColumnCount(int count);
    // Called when one of the items is shown or hidden.
    void SetItemsShownOrHidden(std::function<void()> changed) { m_itemsShownOrHidden = std::move(changed); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGridLayout* m_grid;
    int m_folded = 0;
    std::function<void()> m_itemsShownOrHidden;
    QLabel* m_title;
    std::vector<CQD_RibbonItem*> m_items;
    int m_column = 0;    // next free column
    int m_smallRow = 0;  // next row in the current small column, 0 when none is open
};
