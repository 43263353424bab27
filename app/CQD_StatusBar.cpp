/*
 * Builds the row of labels, zoom button and slider, and carries zoom requests from them to the
 * active child frame. Values from the views come in through the setters and end in a widget, while
 * the user's input leaves through OnSliderMoved and OnZoomButtonMenuActionTriggered. Both handlers
 * look the frame up through the application at the moment of use and keep no pointer to it. The
 * manager at the end passes the same setters on to whichever bar is active.
 */
#include "app/CQD_StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QToolButton>

#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/ZoomSlider.h"
#include "dialogs/CQD_DialogZoomto.h"
#include "docview/IQD_ChildFrame.h"

namespace {

// Null at either step, no application or no main frame, gives null, so callers test just the
// result.
IQD_ChildFrame* ActiveFrame(IQD_App* app) {
    IQD_MainFrame* frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetActiveChildFrame() : nullptr;
}

}  // namespace

CQD_StatusBar::CQD_StatusBar(IQD_App* app, QWidget* parent) : QWidget(parent), m_app(app) {
    setObjectName(QStringLiteral("CQD_StatusBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->setSpacing(8);
    m_coordinates = new QLabel(this);
    m_coordinates->setObjectName(QStringLiteral("StatusCoordinates"));
    m_coordinates->setMinimumWidth(120);
    layout->addWidget(m_coordinates);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("StatusPageProblem"));
    m_problem->setStyleSheet(QStringLiteral("color: rgb(170, 0, 0);"));
    m_problem->hide();
    layout->addWidget(m_problem);
    layout->addStretch(1);
    m_page = new QLabel(this);
    m_page->setObjectName(QStringLiteral("StatusPage"));
    layout->addWidget(m_page);

    m_zoomButton = new QToolButton(this);
    m_zoomButton->setObjectName(QStringLiteral("StatusZoomButton"));
    m_zoomButton->setText(QStringLiteral("100.00%"));
    m_zoomButton->setPopupMode(QToolButton::InstantPopup);
    m_zoomButton->setAutoRaise(true);
    // The button is the menu's parent because setMenu does not take ownership; the menu goes with
    // the button.
    m_zoomMenu = new QMenu(m_zoomButton);
    m_zoomTo = m_zoomMenu->addAction(tr("缩放至(&T)..."));
    m_zoomButton->setMenu(m_zoomMenu);
    connect(m_zoomMenu, &QMenu::triggered, this, &CQD_StatusBar::OnZoomButtonMenuActionTriggered);
    layout->addWidget(m_zoomButton);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("StatusZoomSlider"));
    m_slider->setRange(0, 200);
    // Set before the connect below, so the starting value does not zoom a window.
    m_slider->setValue(100);
    m_slider->setFixedWidth(140);
    connect(m_slider, &QSlider::valueChanged, this, &CQD_StatusBar::OnSliderMoved);
    layout->addWidget(m_slider);
    ShowPage();
}

void CQD_StatusBar::SetStatusText(const QString& text) { m_zoomButton->setText(text); }

void CQD_StatusBar::SetPageProblem(const QString& text) {
    // An empty text hides the label, which is how a problem is cleared.
    m_problem->setText(text);
    m_problem->setVisible(!text.isEmpty());
}

void CQD_StatusBar::SetPageCount(int count) {
    // A negative count becomes 0, which ShowPage shows as an empty label.
    m_pageCount = std::max(count, 0);
    ShowPage();
}

void CQD_StatusBar::SetCurrentPageIndex(int index) {
    m_pageIndex = std::max(index, 0);
    ShowPage();
}

// The stored index counts from 0 and the label from 1: index 2 of 10 pages reads "3 / 10".
void CQD_StatusBar::ShowPage() {
    m_page->setText(m_pageCount > 0 ? QStringLiteral("%1 / %2").arg(m_pageIndex + 1).arg(m_pageCount)
                                    : QString());
}

QString CQD_StatusBar::PageText() const { return m_page->text(); }
QString CQD_StatusBar::CoordinatesText() const { return m_coordinates->text(); }

void CQD_StatusBar::SetZoomSliderValue(int value) {
    // The views report the zoom they show: no zoom back.
    const QSignalBlocker blocker(m_slider);
    // QSlider bounds the value to its range, so a zoom beyond it rests at the end, 0 or 200.
    m_slider->setValue(value);
}

void CQD_StatusBar::SetCoordinates(float x, float y) {
    // Two decimals at all times: 10.5 and 20 read "10.50, 20.00".
    m_coordinates->setText(QStringLiteral("%1, %2").arg(x, 0, 'f', 2).arg(y, 0, 'f', 2));
}

void CQD_StatusBar::OnSliderMoved(int value) {
    // The slider's value is turned into a percentage first, and SetZoom takes a factor: 150
    // percent is passed as 1.5.
    if (IQD_ChildFrame* frame = ActiveFrame(m_app))
        frame->SetZoom(0, static_cast<float>(ZoomFromSliderValue(value) / 100.0));
}

void CQD_StatusBar::OnZoomButtonMenuActionTriggered(QAction* action) {
    IQD_ChildFrame* frame = ActiveFrame(m_app);
    // The signal comes from the menu as a whole, so an action other than the zoom-to entry is
    // turned away here.
    if (!frame || action != m_zoomTo) return;
    CQD_DialogZoomto dialog(m_app, 1.0f, nullptr);
    // A runner set in place of exec has to return a QDialog result code, since only Accepted goes
    // on to zoom.
    const int result = m_runner ? m_runner(dialog) : dialog.exec();
    if (result != QDialog::Accepted) return;
    // The window may have gone while the dialog ran.
    if (IQD_ChildFrame* active = ActiveFrame(m_app)) active->SetZoom(0, dialog.GetZoomPercent() / 100.0f);
}

// m_bar is a QPointer and turns null when its bar is destroyed, so calls that come after a window
// has closed are dropped here and in the forwards below.
void CQD_StatusBarMgr::SetStatusText(const QString& text) {
    if (m_bar) m_bar->SetStatusText(text);
}
void CQD_StatusBarMgr::SetPageProblem(const QString& text) {
    if (m_bar) m_bar->SetPageProblem(text);
}
void CQD_StatusBarMgr::SetPageCount(int count) {
    if (m_bar) m_bar->SetPageCount(count);
}
// Without a bar the answer is 0, the same as for the first page.
int CQD_StatusBarMgr::GetCurrentPageIndex() { return m_bar ? m_bar->GetCurrentPageIndex() : 0; }
void CQD_StatusBarMgr::SetCurrentPageIndex(int index) {
    if (m_bar) m_bar->SetCurrentPageIndex(index);
}
void CQD_StatusBarMgr::SetZoomSliderValue(int value) {
    if (m_bar) m_bar->SetZoomSliderValue(value);
}
void CQD_StatusBarMgr::SetCoordinates(float x, float y) {
    if (m_bar) m_bar->SetCoordinates(x, y);
}
