/*
 * Lays ribbon items out in a three-row grid above a title and can shrink its columns of small
 * buttons to icons. AddItem fills the grid through a cursor, m_column and m_smallRow, that only
 * moves forward. Folding reads the columns back from the grid, so it needs no record of its own
 * beyond the current count. Showing or hiding an item is passed on through a callback.
 */
#include "app/ui/CQD_RibbonGroup.h"

#include <algorithm>
#include <climits>
#include <set>

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/CQD_RibbonItem.h"

CQD_RibbonGroup::CQD_RibbonGroup(const QString& name, const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 2, 4, 1);
    outer->setSpacing(0);
    auto* area = new QWidget(this);
    m_grid = new QGridLayout(area);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(1);
    m_grid->setVerticalSpacing(0);
    outer->addWidget(area, 1);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("RibbonGroupTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    outer->addWidget(m_title);
}

QString CQD_RibbonGroup::GetTitle() const { return m_title->text(); }

QWidget* CQD_RibbonGroup::ItemParent() const { return m_grid->parentWidget(); }

// Whether the item is large is read here, so it must be set beforehand. Three small items fill
// column 0, a large one then takes column 1 and a small one row 0 of column 2. Another large item
// closes that unfinished column and goes to column 3.
void CQD_RibbonGroup::AddItem(CQD_RibbonItem* item) {
    if (!item) return;
    m_items.push_back(item);
    item->installEventFilter(this);
    if (item->IsLarge()) {
        if (m_smallRow > 0) {
            ++m_column;
            m_smallRow = 0;
        }
        m_grid->addWidget(item, 0, m_column++, 3, 1);
        return;
    }
    m_grid->addWidget(item, m_smallRow, m_column, Qt::AlignLeft | Qt::AlignVCenter);
    if (++m_smallRow == 3) {
        m_smallRow = 0;
        ++m_column;
    }
}

CQD_RibbonItem* CQD_RibbonGroup::FindItem(const QString& name) const {
    for (CQD_RibbonItem* item : m_items)
        if (item->GetName() == name) return item;
    return nullptr;
}

bool CQD_RibbonGroup::HasVisibleItem() const {
    // isHidden looks at the item's own state, so the answer also holds while the page is off
    // screen.
    for (const CQD_RibbonItem* item : m_items)
        if (!item->isHidden()) return true;
    return false;
}

namespace {

// The grid columns holding small buttons, left to right.
std::vector<int> SmallColumns(QGridLayout* grid, const std::vector<CQD_RibbonItem*>& items) {
    // The set sorts the columns and drops repeats. Items without a tool button, such as line edits
    // and combo boxes, have no label to fold and are left out.
    std::set<int> columns;
    for (CQD_RibbonItem* item : items) {
        if (item->IsLarge() || !item->GetToolButton()) continue;
        const int index = grid->indexOf(item);
        if (index < 0) continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        columns.insert(column);
    }
    return {columns.begin(), columns.end()};
}

}  // namespace

int CQD_RibbonGroup::SmallColumnCount() const { return static_cast<int>(SmallColumns(m_grid, m_items).size()); }

void CQD_RibbonGroup::SetFoldedColumnCount(int count) {
    const std::vector<int> columns = SmallColumns(m_grid, m_items);
    count = std::clamp(count, 0, static_cast<int>(columns.size()));
    if (count == m_folded) return;
    m_folded = count;
    // With small columns 0, 2 and 3 and a count of 2, the first folded column is columns[1], which
    // is 2, so 2 and 3 lose their labels. A count of 0 would index past the end; INT_MAX folds
    // nothing instead.
    const int firstFolded = count == 0 ? INT_MAX : columns[columns.size() - static_cast<size_t>(count)];
    for (CQD_RibbonItem* item : m_items) {
        QToolButton* button = item->GetToolButton();
        if (item->IsLarge() || !button) continue;
        const int index = m_grid->indexOf(item);
        if (index < 0) continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        m_grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        const Qt::ToolButtonStyle style = column >= firstFolded ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
        if (button->toolButtonStyle() == style) continue;
        button->setToolButtonStyle(style);
        if (item->layout()) item->layout()->invalidate();
        item->updateGeometry();
    }
    // The size hints up to the page are fresh at once, for the page that
    // measures itself fold by fold.
    m_grid->invalidate();
    if (QWidget* area = m_grid->parentWidget()) area->updateGeometry();
    if (layout()) layout()->invalidate();
    updateGeometry();
}

// ShowToParent and HideToParent come even when the page itself is not on screen, unlike Show and
// Hide. The event is only observed and still reaches the item.
bool CQD_RibbonGroup::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) && m_itemsShownOrHidden)
        m_itemsShownOrHidden();
    return QWidget::eventFilter(watched, event);
}

void CQD_RibbonGroup::paintEvent(QPaintEvent*) {
    // The separator line at the group's right edge.
    QPainter painter(this);
    painter.setPen(QColor(213, 218, 226));
    painter.drawLine(width() - 1, 4, width() - 1, height() - 4);
}
