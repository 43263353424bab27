// The tool strip of a side-panel page: a 25-pixel strip of icon buttons at
// the top of the page (buttons sit at its right end, in the order they are
// added, after an expanding spacer) and a hidden action menu that the page
// pops up as its context menu. Buttons and menu actions carry integer
// action ids (each panel numbers its own from 1001 up) that are delivered
// to the owning page's OnPanelAction.
//
// The buttons and the menu are Qt children of the strip; the owner is not
// owned. Built without a strip, only the menu exists (AddButton, AddStretch
// and AddWidget then do nothing). GUI thread only.
#pragma once

#include <map>

#include <QString>
#include <QToolButton>
#include <QWidget>

class IQD_PanelWidget;
class QAction;
class QHBoxLayout;
class QIcon;
class QMenu;

class CQD_PanelActionsMgr : public QWidget {
    Q_OBJECT
public:
    CQD_PanelActionsMgr(IQD_PanelWidget* owner, QWidget* parent, bool withStrip = true);

    // A tool button appended to the strip under the id. A later button of
    // the same id takes the id over; the earlier one stays in the strip and
    // then triggers -1.
    void AddButton(const QIcon& icon, int actionId, const QString& toolTip, const QString& text = QString(),
                   Qt::ToolButtonStyle style = Qt::ToolButtonIconOnly);
    // An action appended to the menu; id -1 appends a separator (text and
    // tool tip unused).
    void AddMenuAction(const QString& text, int actionId, const QString& toolTip = QString());
    // An expanding 40 x 20 spacer appended to the strip.
    void AddStretch();
    // Any widget (a filter field) appended to the strip.
    void AddWidget(QWidget* widget);
    // The menu when it holds at least one action (separators count), else
    // null.
    QMenu* GetMenu() const;
    // The button mapped to the id and the first menu action with the id.
    void SetActionEnabled(int actionId, bool enabled);
    // The button mapped to the id, or null.
    QWidget* GetButton(int actionId) const;

public slots:
    // A strip button was clicked: the owner gets the id the button is
    // mapped under (-1 when it is not).
    void on_Trigger();
    // A menu action was triggered: the owner gets its id.
    void on_Trigger(QAction* action);

private:
    IQD_PanelWidget* m_owner;
    std::map<int, QWidget*> m_buttons;
    QHBoxLayout* m_layout = nullptr;
    QMenu* m_menu = nullptr;
};
