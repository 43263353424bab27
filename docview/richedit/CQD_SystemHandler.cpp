/*
 * Forwards an editor's host requests to Qt: repaints and cursors to a weakly held widget, text to
 * the application clipboard, menus to one runner shared by the whole process. Targets are looked
 * up on each call, and an absent one makes the call do nothing or answer an empty string or -1.
 */
#include "docview/richedit/CQD_SystemHandler.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

#include "app/helpers/GeometryHelpers.h"

namespace {

// Blocks until the menu closes. Separators count in the index: with Cut, a separator and Copy,
// choosing Copy gives 2. Dismissal, or an action inside a submenu, gives -1.
int ExecMenu(QMenu& menu, const QPoint& globalPos) {
    QAction* chosen = menu.exec(globalPos);
    return chosen ? static_cast<int>(menu.actions().indexOf(chosen)) : -1;
}

// Built on first use, so a runner can be set even during static initialisation; setters assign
// through the reference.
CQD_SystemHandler::MenuRunner& Runner() {
    static CQD_SystemHandler::MenuRunner runner = ExecMenu;
    return runner;
}

}  // namespace

CQD_SystemHandler::CQD_SystemHandler(IQD_App* app, QWidget* widget) : m_app(app), m_widget(widget) {}

CQD_SystemHandler::~CQD_SystemHandler() = default;

void CQD_SystemHandler::SetWidget(QWidget* widget) { m_widget = widget; }

void CQD_SystemHandler::Invalidate() {
    // update() only schedules a paint, so repeated calls before the event loop runs merge.
    if (QWidget* widget = m_widget.data()) widget->update();
}

void CQD_SystemHandler::SetCursor(int cursorType) {
    if (QWidget* widget = m_widget.data()) widget->setCursor(CreateCursorByType(cursorType));
}

QString CQD_SystemHandler::GetClipboardText() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

void CQD_SystemHandler::SetClipboardText(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

int CQD_SystemHandler::RunPopupMenu(QMenu& menu, const QPoint& globalPos) {
    const MenuRunner& runner = Runner();
    // Calling an empty std::function would throw, so an empty runner counts as nothing chosen.
    return runner ? runner(menu, globalPos) : -1;
}

void CQD_SystemHandler::SetMenuRunner(MenuRunner runner) { Runner() = std::move(runner); }

void CQD_SystemHandler::ResetMenuRunner() { Runner() = ExecMenu; }
