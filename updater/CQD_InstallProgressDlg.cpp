/*
 * Builds the fixed-size install window and moves its bar from a repeating timer; m_value holds the
 * position, which onUpdateProgress advances on each tick until StopProgress stops the timer.
 */
#include "updater/CQD_InstallProgressDlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CQD_InstallProgressDlg", text); }

}  // namespace

CQD_InstallProgressDlg::CQD_InstallProgressDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CQD_InstallProgressDlg"));
    setWindowTitle(Tr("Kelvane阅读器个人版更新程序"));
    setFixedSize(480, 100);
    setWindowFlags((Qt::Dialog | Qt::FramelessWindowHint) & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::WindowModal);
    m_label = new QLabel(Tr("Kelvane阅读器个人版自动更新中"), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setGeometry(20, 20, 291, 20);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setGeometry(20, 50, 431, 23);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    // Shows the member's initial 10 at once, so the first tick, 1500 ms later, moves the bar to
    // 20.
    m_bar->setValue(m_value);
    // The timer is the dialog's own and goes with it.
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CQD_InstallProgressDlg::onUpdateProgress);
    m_timer->start(kTickMs);
}

// m_bar is a child widget, deleted by the base class destructor, so it is still valid here.
CQD_InstallProgressDlg::~CQD_InstallProgressDlg() { m_bar->setValue(100); }

void CQD_InstallProgressDlg::StopProgress() { m_timer->stop(); }

bool CQD_InstallProgressDlg::IsAnimating() const { return m_timer->isActive(); }

void CQD_InstallProgressDlg::onUpdateProgress() {
    // The modulus is 110 so that 100 itself is shown: 90 gives 100, then 110 % 110 gives 0.
    m_value = (m_value + 10) % 110;
    m_bar->setValue(m_value);
}
