/*
 * Builds the common widgets of the backstage pages in code. BuildBackstagePage sets up the frame
 * around tab buttons and a content widget that the caller has already created, so tabs from
 * NewBackstageTab have to exist before it is called. AddRecentFolderColumn fills a box layout and
 * returns the two widgets a page still has to work with. Nothing here connects signals or fills
 * lists; that is left to the callers. Widgets are owned through their Qt parents.
 */
#include "dialogs/BackstagePageParts.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/CQD_RibbonBackstageWidgets.h"

void BuildBackstagePage(QWidget* page, const char* objectName, const QString& title,
                        std::initializer_list<QAbstractButton*> tabs, QWidget* content) {
    page->setObjectName(QLatin1String(objectName));
    page->setWindowTitle(QStringLiteral("Form"));
    page->resize(715, 475);
    // font() gives a read-only reference, so a copy is changed and set back. This comes before the
    // title label is made, which then starts from the page's font and overrides only size and
    // weight.
    QFont pageFont = page->font();
    pageFont.setPointSize(11);
    page->setFont(pageFont);

    auto* grid = new QGridLayout(page);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 9, 0);

    auto* heading = new QVBoxLayout;
    heading->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(title, page);
    label->setObjectName(QStringLiteral("label"));
    QFont titleFont = label->font();
    titleFont.setPointSize(27);
    titleFont.setBold(false);
    label->setFont(titleFont);
    // A little room above the title, as the page starts at the top edge.
    label->setContentsMargins(0, 6, 0, 0);
    heading->addWidget(label);
    auto* line = new CQD_RibbonBackstageSeparator(page);
    line->setObjectName(QStringLiteral("frame"));
    heading->addWidget(line);
    // Spans columns 1 to 3, so the title starts above the tab buttons, to the right of the
    // 40-pixel gap in column 0.
    grid->addLayout(heading, 0, 1, 1, 3);

    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 0);
    auto* buttons = new QVBoxLayout;
    for (QAbstractButton* tab : tabs) buttons->addWidget(tab);
    // The stretch takes the spare height below the last tab; without it the buttons would spread
    // over the column.
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 2);
    grid->addWidget(content, 1, 3);
    // Only the content's column and row have a stretch factor, so extra room in the window goes
    // there.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(1, 1);
}

CQD_RibbonBackstageButton* NewBackstageTab(QWidget* parent, const char* objectName, const QString& text,
                                           const QString& icon) {
    auto* button = new CQD_RibbonBackstageButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setText(text);
    button->setFixedSize(200, 47);
    QFont font = button->font();
    font.setPointSize(12);
    button->setFont(font);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCheckable(true);
    // The properties are set by name, and a misspelt name would raise no compile error.
    button->setProperty("tabStyle", true);
    button->setProperty("flatStyle", true);
    return button;
}

// The returned pointers are for access only: both widgets are children of column and are deleted
// with it.
BackstageFolderColumn AddRecentFolderColumn(QWidget* column, QVBoxLayout* box, const char* context) {
    auto* label = new QLabel(QCoreApplication::translate(context, "最近打开的位置"), column);
    label->setObjectName(QStringLiteral("label_2"));
    box->addWidget(label);
    auto* line = new CQD_RibbonBackstageSeparator(column);
    line->setObjectName(QStringLiteral("frame_2"));
    box->addWidget(line);

    BackstageFolderColumn parts;
    parts.list = new QListWidget(column);
    parts.list->setObjectName(QStringLiteral("listWidget_dirList"));
    parts.list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // 30 pixels is the height of one folder row as FillRecentFolderList sizes it, so one row stays
    // visible in a small window.
    parts.list->setMinimumHeight(30);
    box->addWidget(parts.list);

    parts.browse = new QToolButton(column);
    parts.browse->setObjectName(QStringLiteral("toolButton_browser"));
    parts.browse->setText(QCoreApplication::translate(context, "浏览"));
    parts.browse->setFixedSize(60, 60);
    parts.browse->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    parts.browse->setIcon(QIcon(QStringLiteral(":/res/open/open.png")));
    parts.browse->setIconSize(QSize(32, 32));
    parts.browse->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    parts.browse->setAutoRaise(true);
    box->addWidget(parts.browse);
    return parts;
}
