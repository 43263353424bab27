// One control of a ribbon group: a button, a check button, a menu button,
// a line edit, a combo box or a colour button, found by its name. Buttons
// show a QAction (text, icon, checked and enabled state) and follow its
// visibility. GUI thread only; the group owns its items.
#pragma once

#include <QColor>
#include <QVariant>
#include <QWidget>

class CQD_RibbonMenu;
class QAction;
class QComboBox;
class QLineEdit;
class QToolButton;

class CQD_RibbonItem : public QWidget {
    Q_OBJECT
public:
    // kind: a UiItemType (1 button, 2 check, 3 menu button, 4 line edit,
    // 5 combo box, 6 colour button).
    CQD_RibbonItem(const QString& name, int kind, QWidget* parent = nullptr);

    QString GetName() const { return objectName(); }
    int GetKind() const { return m_kind; }
    QToolButton* GetToolButton() const { return m_button; }
    QLineEdit* GetLineEdit() const { return m_lineEdit; }
    QComboBox* GetComboBox() const { return m_comboBox; }

    // Buttons: the action the button shows; the item hides with it.
    void SetAction(QAction* action);
    QAction* GetAction() const { return m_action; }
    // Menu buttons: the menu and the popup mode (2: the menu opens at once).
    void SetMenu(CQD_RibbonMenu* menu, int popupMode = 2);
    CQD_RibbonMenu* GetMenu() const { return m_menu; }
    // Large: icon above the text; otherwise a small icon beside it.
    void SetLarge(bool large);
    bool IsLarge() const { return m_large; }
    void SetKeyTip(const QString& keyTip) { m_keyTip = keyTip; }
    QString GetKeyTip() const { return m_keyTip; }

    // The colour of a colour button; SetColor does not emit colorChanged.
    QColor GetColor() const { return m_color; }
    void SetColor(const QColor& color);

    // Shows a command's value, never as the user's choice (no signal): a
    // combo box the entry of that text (a fixed list takes a missing text
    // as a new entry, an editable box shows none), a colour button the
    // colour. An invalid value changes nothing.
    void ShowValue(const QVariant& value);

    // What a key tip does: clicks a button, opens a menu, focuses an edit.
    void Activate();

signals:
    // The user picked a colour on a colour button.
    void colorChanged(const QColor& color);

private:
    void PickColor();
    void UpdateColorIcon();

    int m_kind;
    bool m_large = true;
    QString m_keyTip;
    QToolButton* m_button = nullptr;
    QLineEdit* m_lineEdit = nullptr;
    QComboBox* m_comboBox = nullptr;
    QAction* m_action = nullptr;
    CQD_RibbonMenu* m_menu = nullptr;
    QColor m_color;
};
