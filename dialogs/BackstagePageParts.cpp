#include "dialogs/BackstagePageParts.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/CQD_RibbonBackstageWidgets.h"

void AddBackstageTitle(QWidget* page, QGridLayout* layout, const QString& text) {
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(text, page);
    title->setObjectName(QStringLiteral("label"));
    QFont font = title->font();
    font.setPointSize(27);
    font.setBold(false);
    title->setFont(font);
    title->setContentsMargins(0, 6, 0, 0);
    column->addWidget(title);
    auto* line = new CQD_RibbonBackstageSeparator(page);
    line->setObjectName(QStringLiteral("frame"));
    column->addWidget(line);
    layout->addLayout(column, 0, 1, 1, 3);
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
    button->setProperty("tabStyle", true);
    button->setProperty("flatStyle", true);
    return button;
}

QToolButton* NewBrowseButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("toolButton_browser"));
    button->setText(QCoreApplication::translate("CQD_OpenBackstagePage", "浏览"));
    button->setFixedSize(60, 60);
    button->setIcon(QIcon(QStringLiteral(":/res/open/open.png")));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    return button;
}
