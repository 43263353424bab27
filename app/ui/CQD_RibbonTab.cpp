#include "app/ui/CQD_RibbonTab.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>

#include "app/ui/CQD_RibbonGroup.h"

// The page widget takes setVisible as the page's wish to be shown and
// leaves the actual showing to the ribbon bar, which shows only the page
// of the current tab. A page narrower than its groups want folds the
// labels of small buttons, a column at a time from the right, so that no
// label is cut and every button stays on screen.
class CQD_RibbonTab::PageWidget : public QWidget {
public:
    PageWidget(QWidget* parent, std::function<void()> changed) : QWidget(parent), m_changed(std::move(changed)) {
        QWidget::setVisible(false);
    }
    void Fit() {
        m_fitPending = false;
        if (isHidden() || !layout()) return;
        const int room = width();
        for (CQD_RibbonGroup* group : m_groups) group->SetFoldedColumnCount(0);
        const auto fits = [&] {
            layout()->invalidate();
            return layout()->sizeHint().width() <= room;
        };
        for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it) {
            CQD_RibbonGroup* group = *it;
            if (group->isHidden()) continue;
            for (int folded = 1; folded <= group->SmallColumnCount(); ++folded) {
                if (fits()) return;
                group->SetFoldedColumnCount(folded);
            }
        }
    }
    // A later fit, once for any number of items shown or hidden meanwhile.
    void RequestFit() {
        if (m_fitPending) return;
        m_fitPending = true;
        QTimer::singleShot(0, this, [this] { Fit(); });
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
    std::vector<CQD_RibbonGroup*> m_groups;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        Fit();
    }
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        Fit();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) RequestFit();
        return QWidget::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
    bool m_fitPending = false;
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
    m_page->m_groups.push_back(group);
    group->installEventFilter(m_page);
    group->SetItemsShownOrHidden([page = m_page] { page->RequestFit(); });
    return group;
}

CQD_RibbonGroup* CQD_RibbonTab::FindGroup(const QString& name) const {
    Build();
    for (CQD_RibbonGroup* group : m_groups)
        if (group->GetName() == name) return group;
    return nullptr;
}

const std::vector<CQD_RibbonGroup*>& CQD_RibbonTab::Groups() const {
    Build();
    return m_groups;
}

void CQD_RibbonTab::SetBuilder(std::function<void(CQD_RibbonTab*)> builder, QStringList itemNames) {
    m_builder = std::move(builder);
    m_itemNames = std::move(itemNames);
}

void CQD_RibbonTab::Build() const {
    if (!m_builder) return;
    // Cleared first: what the builder does may ask for the groups again.
    const std::function<void(CQD_RibbonTab*)> builder = std::move(m_builder);
    m_builder = nullptr;
    auto* self = const_cast<CQD_RibbonTab*>(this);
    builder(self);
    if (m_built) m_built(self);
}

bool CQD_RibbonTab::Holds(const QString& itemName) const {
    if (!IsBuilt()) return m_itemNames.contains(itemName);
    for (CQD_RibbonGroup* group : m_groups)
        if (group->FindItem(itemName)) return true;
    return false;
}

bool CQD_RibbonTab::IsWanted() const { return m_page->m_wanted; }

void CQD_RibbonTab::SetAutoHidden(bool hidden) {
    if (m_autoHidden == hidden) return;
    m_autoHidden = hidden;
    if (m_changed) m_changed();
}

void CQD_RibbonTab::ShowPage(bool show) { m_page->Show(show); }
