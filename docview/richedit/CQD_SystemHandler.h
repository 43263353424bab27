// The host services of the in-place rich-text editors (CQD_RichEdit and its
// subclasses): the widget they sit on (cursor, repaint, the parent of the
// context menu), the plain-text clipboard and the context menu itself. One
// per editor, owned by it. GUI thread only.
#pragma once

#include <functional>

#include <QPoint>
#include <QPointer>
#include <QString>

class IQD_App;
class QMenu;
class QWidget;

class CQD_SystemHandler {
public:
    // Runs a context menu at a global point and answers the index of the
    // chosen action among menu.actions(), or -1. Replaceable so that tests
    // choose an entry without a modal loop.
    using MenuRunner = std::function<int(QMenu& menu, const QPoint& globalPos)>;

    // The widget may be given later (SetWidget); the application may be null.
    explicit CQD_SystemHandler(IQD_App* app, QWidget* widget = nullptr);
    ~CQD_SystemHandler();
    CQD_SystemHandler(const CQD_SystemHandler&) = delete;
    CQD_SystemHandler& operator=(const CQD_SystemHandler&) = delete;

    IQD_App* GetApp() const { return m_app; }
    void SetWidget(QWidget* widget);
    // Null once the widget is gone.
    QWidget* GetWidget() const { return m_widget.data(); }

    // Repaints the widget (nothing without one).
    void Invalidate();
    // The widget's cursor from the application's cursor codes
    // (CreateCursorByType: 1 arrow, 3 I-beam, ...).
    void SetCursor(int cursorType);

    // The clipboard's plain text; empty without a clipboard.
    QString GetClipboardText() const;
    void SetClipboardText(const QString& text);

    // The menu runs through the process's runner (MenuRunner): by default
    // QMenu::exec at the point.
    int RunPopupMenu(QMenu& menu, const QPoint& globalPos);
    static void SetMenuRunner(MenuRunner runner);
    static void ResetMenuRunner();

private:
    IQD_App* m_app;
    QPointer<QWidget> m_widget;
};
