/*
 * Builds the widgets of a list window. MakeListPage stacks the bar from MakeListToolBar over the
 * list from MakeThumbnailList and returns the pointers that ConnectListPage needs; no signal is
 * connected here. Qt parentage owns every widget, so the pointers in ListPage are valid only as
 * long as the page.
 */
#include "docview/ListWindowParts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QImage>
#include <QListView>
#include <QPixmap>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/helpers/BitmapImage.h"
#include "ofd/pdfext/CFX_DIBitmap.h"

// group is purely an output: its old value is overwritten, and the new group is a child of the bar
// and dies with it.
QWidget* MakeListToolBar(QWidget* parent, const std::vector<ListToolButton>& buttons, QButtonGroup*& group) {
    auto* bar = new QWidget(parent);
    bar->setFixedHeight(32);
    bar->setStyleSheet(QStringLiteral("QWidget{background-color:rgb(249,250,255)}"));
    auto* layout = new QHBoxLayout(bar);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    // This spacer and its twin after the buttons expand equally, which keeps the buttons centred
    // at any width.
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    group = new QButtonGroup(bar);
    for (const ListToolButton& spec : buttons) {
        auto* button = new QToolButton(bar);
        button->setObjectName(spec.objectName);
        button->setIcon(QIcon(spec.icon));
        button->setText(spec.text);
        button->setToolTip(spec.toolTip);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setStyleSheet(QStringLiteral(
            "QToolButton{border:none;background:transparent;margin-left:15px;margin-right:15px}"
            "                             QToolButton:hover{border:1px solid gray;}"));
        button->setEnabled(spec.enabled);
        // The id passed here is what idClicked reports. QButtonGroup takes -1 as a request to
        // assign an id itself, so spec.id must not be -1.
        group->addButton(button, spec.id);
        layout->addWidget(button);
    }
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return bar;
}

QListView* MakeThumbnailList(QWidget* parent) {
    auto* list = new QListView(parent);
    list->setViewMode(QListView::IconMode);
    list->setMovement(QListView::Static);
    list->setIconSize(QSize(kListThumbWidth, kListThumbHeight));
    // Without Adjust the list would keep the columns of its first layout when the window is
    // resized.
    list->setResizeMode(QListView::Adjust);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setStyleSheet(QStringLiteral(
        "QListView::item{border: 3px solid rgb(231, 238, 250);                            "
        "background-color:rgb(217, 217, 217);margin:30px 30px 0px 45px}                           "
        "QListView::item:selected{border-color:rgb(68, 134, 208)}                           "
        "QListView::item:hover{border-color:#6a6ea9;}                           "
        "QListView{background-color:rgb(171, 171, 171)}"));
    return list;
}

ListPage MakeListPage(QWidget* parent, const std::vector<ListToolButton>& buttons) {
    ListPage made;
    made.page = new QWidget(parent);
    auto* layout = new QVBoxLayout(made.page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MakeListToolBar(made.page, buttons, made.buttons));
    made.list = MakeThumbnailList(made.page);
    // Stretch 1 against the bar's 0 gives the list all the remaining height.
    layout->addWidget(made.list, 1);
    return made;
}

QIcon IconFromBitmap(const XK::CFX_DIBitmap& bitmap) {
    return QIcon(QPixmap::fromImage(BitmapToImage(&bitmap)));
}
