#include "app/ui/CQD_RibbonTab.h"

#include <QHBoxLayout>

#include "app/ui/CQD_RibbonGroup.h"

// The page widget takes setVisible as the page's wish to be shown and
// leaves the actual showing to the ribbon bar, which shows only the page
// of the current tab.
class CQD_RibbonTab::PageWidget : public QWidget {
public:
    PageWidget(QWidget* parent, std::function<void()> changed) : QWidget(parent), m_changed(std::move(changed)) {
        QWidget::setVisible(false);
    }
    void setVisible(bool visible) override {
        if (m_wanted == visible) return;
        m_wanted = visible;
        if (m_changed) m_changed();
    }
    void Show(bool show) {
        if (isHidden() == show) QWidget::setVisible(show);
    }
    bool m_wanted = true;

private:
    std::function<void()> m_changed;
};

CQD_RibbonTab::CQD_RibbonTab(const QString& name, const QString& title, QWidget* pageParent,
                             std::function<void()> changed)
    : m_name(name), m_title(title), m_changed(changed) {
    m_page = new PageWidget(pageParent, std::move(changed));
    m_page->setObjectName(name);
    m_layout = new QHBoxLayout(m_page);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
}

QWidget* CQD_RibbonTab::GetWidget() const { return m_page; }

CQD_RibbonGroup* CQD_RibbonTab::AddGroup(const QString& name, const QString& title) {
    auto* group = new CQD_RibbonGroup(name, title, m_page);
    m_layout->insertWidget(static_cast<int>(m_groups.size()), group);
    m_groups.push_back(group);
    return group;
}

CQD_RibbonGroup* CQD_RibbonTab::FindGroup(const QString& name) const {
    for (CQD_RibbonGroup* group : m_groups)
        if (group->GetName() == name) return group;
    return nullptr;
}

bool CQD_RibbonTab::IsWanted() const { return m_page->m_wanted; }

void CQD_RibbonTab::SetAutoHidden(bool hidden) {
    if (m_autoHidden == hidden) return;
    m_autoHidden = hidden;
    if (m_changed) m_changed();
}

void CQD_RibbonTab::ShowPage(bool show) { m_page->Show(show); }
