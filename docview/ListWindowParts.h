// The parts the list windows share (the OPG window's list mode and the
// multi-document window): a centred tool bar of icon buttons that reports
// the pressed button's id, the thumbnail list in icon mode, and the icon of
// a page bitmap. GUI thread only; the parts are Qt children of the parent
// given.
#pragma once

#include <vector>

#include <QIcon>
#include <QString>

class QButtonGroup;
class QListView;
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
// The icon of an opaque BGRA page bitmap.
QIcon IconFromBitmap(const XK::CFX_DIBitmap& bitmap);

// The largest thumbnail the lists show.
inline constexpr int kListThumbWidth = 210;
inline constexpr int kListThumbHeight = 297;
