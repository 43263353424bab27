/*
 * Shows a column of item buttons beside a stack of pages, laid over a whole window. Items are
 * added first, by name, and may later be given a page or a function that makes one; ShowOver makes
 * the outstanding pages, announces the showing and then covers the window. A click goes through
 * Clicked, which either selects a page or closes the view and triggers the action. UpdateItem
 * derives each button's state from its page and action, and must run whenever either changes.
 */
#include "app/ui/CQD_RibbonBackstageView.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

CQD_RibbonBackstageView::CQD_RibbonBackstageView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RibbonBackstageView"));
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("RibbonBackstageColumn"));
    column->setAttribute(Qt::WA_StyledBackground, true);
    // At least 170 pixels, wider when a caption with its shortcut needs it,
    // so that no caption is cut short.
    column->setMinimumWidth(170);
    // Fixed width holds the column at its size hint, so the pages take all the remaining room.
    column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    column->setStyleSheet(QStringLiteral(
        "#RibbonBackstageColumn{background-color:rgb(43,87,154);}"
        "#RibbonBackstageColumn QToolButton{color:white;border:none;text-align:left;padding:8px 14px;font-size:14px;}"
        "#RibbonBackstageColumn QToolButton:hover{background-color:rgb(62,109,181);}"
        "#RibbonBackstageColumn QToolButton:checked{background-color:rgb(25,65,125);}"
        "#RibbonBackstageColumn QToolButton:disabled{color:rgb(140,160,190);}"));
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 8, 0, 8);
    m_column->setSpacing(0);
    auto* back = new QToolButton(column);
    back->setObjectName(QStringLiteral("RibbonBackstageBack"));
    back->setText(QStringLiteral("←"));
    back->setToolTip(tr("返回"));
    connect(back, &QToolButton::clicked, this, [this] { Close(); });
    m_column->addWidget(back);
    // The stretch must stay the last entry, since AddItem inserts in front of it to keep the
    // buttons packed at the top.
    m_column->addStretch(1);
    layout->addWidget(column);
    m_pages = new QStackedWidget(this);
    m_pages->setStyleSheet(QStringLiteral("QStackedWidget{background-color:white;}"));
    layout->addWidget(m_pages, 1);
    QWidget::setVisible(false);
}

CQD_RibbonBackstageView::Item* CQD_RibbonBackstageView::Find(const QString& name) {
    for (Item& item : m_items)
        if (item.name == name) return &item;
    return nullptr;
}

const CQD_RibbonBackstageView::Item* CQD_RibbonBackstageView::Find(const QString& name) const {
    for (const Item& item : m_items)
        if (item.name == name) return &item;
    return nullptr;
}

void CQD_RibbonBackstageView::AddItem(const QString& name, const QString& caption, const QString& tooltip,
                                      const QString& icon, QAction* action) {
    // The name is the key for every lookup, so a second item with the same name is ignored.
    if (Find(name)) return;
    auto* button = new QToolButton(m_column->parentWidget());
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(tooltip);
    if (!icon.isEmpty()) button->setIcon(QIcon(icon));
    button->setIconSize(QSize(20, 20));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCheckable(true);
    // SetCurrentPage alone decides which button is checked; exclusive buttons would not let
    // Clicked uncheck a command item.
    button->setAutoExclusive(false);
    // With the back button and the stretch present, count is 2 and the first item goes in at index
    // 1, between them.
    m_column->insertWidget(m_column->count() - 1, button);
    // Captures the name, not a pointer to the item, because m_items may move its elements when it
    // grows.
    connect(button, &QToolButton::clicked, this, [this, name] { Clicked(name); });
    m_items.push_back({name, 0, button, action, nullptr});
    if (action) connect(action, &QAction::changed, this, [this, name] {
        if (Item* item = Find(name)) UpdateItem(*item);
    });
    UpdateItem(m_items.back());
}

// Empty texts and a null page leave what the item already has. A given page takes the place of an
// earlier one and cancels a pending make function.
void CQD_RibbonBackstageView::AddPage(const QString& name, int id, const QString& caption, const QString& tooltip,
                                      QWidget* page) {
    if (!Find(name)) AddItem(name, caption, tooltip, QString(), nullptr);
    Item* item = Find(name);
    item->id = id;
    if (!caption.isEmpty()) item->button->setText(caption);
    if (!tooltip.isEmpty()) item->button->setToolTip(tooltip);
    if (page) {
        if (item->page) m_pages->removeWidget(item->page);
        item->page = page;
        item->make = nullptr;
        m_pages->addWidget(page);
    }
    UpdateItem(*item);
}

void CQD_RibbonBackstageView::AddPage(const QString& name, int id, const QString& caption, const QString& tooltip,
                                      std::function<QWidget*()> make) {
    // The cast picks the overload that takes a widget; a bare nullptr would also convert to
    // std::function.
    AddPage(name, id, caption, tooltip, static_cast<QWidget*>(nullptr));
    Item* item = Find(name);
    // A page that exists already wins, and the make function is dropped.
    if (item->page) return;
    item->make = std::move(make);
    UpdateItem(*item);
}

QWidget* CQD_RibbonBackstageView::PageOf(Item& item) {
    if (!item.page && item.make) {
        // Taken out of the item before the call, so a make function that asks for its own page
        // does not run twice, and one that returns null is not tried again. It must not add items,
        // as that could move the item referred to here.
        std::function<QWidget*()> make = std::move(item.make);
        item.make = nullptr;
        if (QWidget* page = make()) {
            item.page = page;
            m_pages->addWidget(page);
        }
        // If nothing was made, the item has lost its claim to a page and is hidden unless a
        // visible action remains.
        UpdateItem(item);
    }
    return item.page;
}

// An unknown name or an item without a page leaves the current page and the checked button as they
// are.
void CQD_RibbonBackstageView::SetCurrentPage(const QString& name) {
    Item* target = Find(name);
    if (!target || !PageOf(*target)) return;
    m_pages->setCurrentWidget(target->page);
    for (Item& item : m_items) item.button->setChecked(&item == target);
}

QWidget* CQD_RibbonBackstageView::GetCurrentPage() const { return m_pages->count() ? m_pages->currentWidget() : nullptr; }

QToolButton* CQD_RibbonBackstageView::FindItemButton(const QString& name) const {
    const Item* item = Find(name);
    return item ? item->button : nullptr;
}

QWidget* CQD_RibbonBackstageView::FindPage(const QString& name) const {
    // Making a page on request changes what the view holds, not what it shows.
    Item* item = const_cast<CQD_RibbonBackstageView*>(this)->Find(name);
    return item ? const_cast<CQD_RibbonBackstageView*>(this)->PageOf(*item) : nullptr;
}

QWidget* CQD_RibbonBackstageView::FindMadePage(const QString& name) const {
    const Item* item = Find(name);
    return item ? item->page : nullptr;
}

void CQD_RibbonBackstageView::ShowOver(QWidget* anchor, bool docProperty) {
    QWidget* window = anchor ? anchor->window() : nullptr;
    if (!window) return;
    if (parentWidget() != window) {
        // The view follows one window at a time; without this the former window's events would
        // still arrive in eventFilter.
        if (parentWidget()) parentWidget()->removeEventFilter(this);
        setParent(window);
        window->installEventFilter(this);
    }
    // Done before aboutToShow, so its listeners find the pages already made.
    for (Item& item : m_items) PageOf(item);
    emit aboutToShow(docProperty);
    setGeometry(window->rect());
    raise();
    // Must come after setParent, which hides a widget when it gives it a new parent.
    QWidget::setVisible(true);
    // The focus brings key presses to the view, so that Escape can close it.
    setFocus(Qt::OtherFocusReason);
}

void CQD_RibbonBackstageView::Close() {
    // Keeps aboutToHide to one signal per showing, however often Close is called.
    if (isHidden()) return;
    emit aboutToHide();
    QWidget::setVisible(false);
}

bool CQD_RibbonBackstageView::eventFilter(QObject* watched, QEvent* event) {
    // The view lies in no layout of the window, so it has to follow size changes itself. The event
    // is only observed and still reaches the window.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void CQD_RibbonBackstageView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CQD_RibbonBackstageView::Clicked(const QString& name) {
    Item* item = Find(name);
    if (!item) return;
    if (item->page || item->make) {
        SetCurrentPage(name);
        return;
    }
    // The click has just checked the button, but a command item has no page to mark as current.
    item->button->setChecked(false);
    // Closed before the action runs, so a dialog opened by the command does not appear over the
    // backstage.
    Close();
    if (item->action && item->action->isEnabled()) item->action->trigger();
}

// A page alone makes an item visible, but an action, if there is one, decides whether it is
// enabled: with a page and a disabled action the button shows greyed out.
void CQD_RibbonBackstageView::UpdateItem(Item& item) {
    const bool hasPage = item.page || item.make;
    const bool visible = hasPage || (item.action && item.action->isVisible());
    item.button->setVisible(visible);
    item.button->setEnabled(item.action ? item.action->isEnabled() : hasPage);
}
