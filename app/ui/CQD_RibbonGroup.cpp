#include "app/ui/CQD_RibbonGroup.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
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

void CQD_RibbonGroup::AddItem(CQD_RibbonItem* item) {
    if (!item) return;
    m_items.push_back(item);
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
    for (const CQD_RibbonItem* item : m_items)
        if (!item->isHidden()) return true;
    return false;
}

void CQD_RibbonGroup::paintEvent(QPaintEvent*) {
    // The separator line at the group's right edge.
    QPainter painter(this);
    painter.setPen(QColor(213, 218, 226));
    painter.drawLine(width() - 1, 4, width() - 1, height() - 4);
}
