// The parts the list windows share (the OPG window's list mode and the
// multi-document window): a centred tool bar of icon buttons that reports
// the pressed button's id, the thumbnail list in icon mode, and the icon of
// a page bitmap. GUI thread only; the parts are Qt children of the parent
// given.
#pragma once

#include <vector>

#include <QButtonGroup>
#include <QIcon>
#include <QListView>
#include <QString>

class QWidget;
namespace XK {
class CFX_DIBitmap;
}

struct ListToolButton {
    int id;
    QString icon;
    QString text;
    QString toolTip;
    QString objectName;
    bool enabled;
};

// A bar of fixed height 32 with the buttons between two stretching
// spacers; the group reports idClicked.
QWidget* MakeListToolBar(QWidget* parent, const std::vector<ListToolButton>& buttons, QButtonGroup*& group);
// A list in icon mode: static movement, icons of 210 x 297, adjusted on
// resize, with the list windows' style sheet.
QListView* MakeThumbnailList(QWidget* parent);
// The page of a list window: the tool bar over the thumbnail list, which
// takes the rest of the page.
struct ListPage {
    QWidget* page = nullptr;
    QButtonGroup* buttons = nullptr;
    QListView* list = nullptr;
};
ListPage MakeListPage(QWidget* parent, const std::vector<ListToolButton>& buttons);
// The page's buttons and clicks to the window's slots toolbarButtonsClicked,
// OnListItemClicked and OnListItemDbClicked.
template <class Window>
void ConnectListPage(const ListPage& page, Window* window) {
    QObject::connect(page.buttons, &QButtonGroup::idClicked, window, &Window::toolbarButtonsClicked);
    QObject::connect(page.list, &QListView::clicked, window, &Window::OnListItemClicked);
    QObject::connect(page.list, &QListView::doubleClicked, window, &Window::OnListItemDbClicked);
}
// The icon of an opaque BGRA page bitmap.
QIcon IconFromBitmap(const XK::CFX_DIBitmap& bitmap);

// The largest thumbnail the lists show.
inline constexpr int kListThumbWidth = 210;
inline constexpr int kListThumbHeight = 297;
