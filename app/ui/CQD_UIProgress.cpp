/*
 * Shows the progress of a long operation in a window that stays hidden while the operation looks
 * short. SetValue(0) starts a clock and a timer; later values either predict a long run and show
 * the window, or leave that to the timer. The cancel button and outside close requests only set a
 * flag, which the operation has to poll through IsCanceled. Close is the one path on which the
 * close event is accepted and the window deleted.
 */
#include "app/ui/CQD_UIProgress.h"

#include <climits>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

CQD_UIProgress::CQD_UIProgress(QWidget* parent, bool showCancel) : QDialog(parent) {
    setObjectName(QStringLiteral("CQD_UIProgress"));
    setWindowTitle(QString());
    resize(360, 70);
    // An accepted close deletes the window, so its pointer must not be used after Close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    setWindowModality(Qt::WindowModal);
    // Leaves the corners outside the frame's rounded border unpainted.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setStyleSheet(QStringLiteral("QFrame{background-color:rgb(230,230,230);border:none;border-radius:10px;}"));
    outer->addWidget(frame);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(15, 9, 15, 9);
    m_label = new QLabel(QCoreApplication::translate("CQD_UIProgress", "执行中....."), frame);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_label->setMaximumHeight(30);
    inner->addWidget(m_label);
    auto* row = new QWidget(frame);
    row->setObjectName(QStringLiteral("widget"));
    row->setMaximumHeight(30);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    m_bar = new QProgressBar(row);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setStyleSheet(QStringLiteral(
        "QProgressBar{text-align:center;;background-color:rgb(210,210,210);border-radius:6px;}"
        "                        QProgressBar::chunk{background-color:rgb(125,125,125);border-radius:6px;}"));
    // Any start value other than 0 makes the first SetValue(0) a change; with 0 here that call
    // would be skipped as equal and the clock would not start.
    m_bar->setValue(24);
    rowLayout->addWidget(m_bar);
    m_cancel = new QToolButton(row);
    m_cancel->setObjectName(QStringLiteral("toolButton"));
    m_cancel->setText(QCoreApplication::translate("CQD_UIProgress", "取消"));
    m_cancel->setMinimumSize(60, 24);
    m_cancel->setStyleSheet(QStringLiteral("border:none"));
    m_cancel->setVisible(showCancel);
    rowLayout->addWidget(m_cancel);
    inner->addWidget(row);

    m_forceShow = new QTimer(this);
    connect(m_forceShow, &QTimer::timeout, this, [this] { ForceShow(); });
    connect(m_cancel, &QToolButton::clicked, this, [this] { m_canceled.store(true, std::memory_order_release); });
}

CQD_UIProgress::~CQD_UIProgress() { m_forceShow->stop(); }

void CQD_UIProgress::SetText(const QString& text) { m_label->setText(text); }
void CQD_UIProgress::SetRange(int minimum, int maximum) { m_bar->setRange(minimum, maximum); }
int CQD_UIProgress::GetValue() { return m_bar->value(); }

void CQD_UIProgress::SetValue(int value) {
    const int current = m_bar->value();
    // A bar with minimum 0 reports -1 after a reset; the maximum then counts as no change.
    const bool same = value == current || (current == -1 && value == m_bar->maximum());
    if (!same) {
        m_bar->setValue(value);
        if (!m_shown) {
            if (value == 0) {
                // Zero marks the start of a run: the clock and the timer begin anew, and no events
                // are processed on this call.
                m_clock.start();
                m_forceShow->start(m_minimumDuration);
                return;
            }
            const qint64 elapsed = m_clock.isValid() ? m_clock.elapsed() : 0;
            bool show = elapsed >= m_minimumDuration;
            if (!show) {
                // The first 50 ms are too short for an estimate; leaving here also keeps elapsed
                // above zero for the division below.
                if (elapsed <= 50) return;
                const qint64 total = static_cast<qint64>(m_bar->maximum()) - m_bar->minimum();
                qint64 done = static_cast<qint64>(value) - m_bar->minimum();
                if (done == 0) done = 1;
                const qint64 rest = total - done;
                // Scales the time spent to the work left: at 10 of 100 after 200 ms, 90 * 200 / 10
                // gives 1800 ms, which reaches a minimum of 1000 and shows the window. When the
                // product would get near INT_MAX, the division comes first.
                const qint64 estimate = rest >= INT_MAX / elapsed ? (rest / done) * elapsed : (rest * elapsed) / done;
                show = estimate >= m_minimumDuration;
            }
            if (show) ShowNow();
        }
    }
    // Cancel clicks and repaints are handled here, so the caller's other slots may run inside
    // SetValue. An unchanged value gets here too.
    if (windowModality() != Qt::NonModal) QCoreApplication::processEvents();
}

void CQD_UIProgress::SetMinimumDuration(int milliseconds) {
    m_minimumDuration = milliseconds;
    // At 0 the run has already started, so its timer restarts with the new length; at other values
    // the length is only stored.
    if (m_bar->value() == 0) {
        m_forceShow->stop();
        m_forceShow->start(milliseconds);
    }
}

void CQD_UIProgress::ProcessEvents() {
    if (m_shown && isVisible() && windowModality() != Qt::NonModal) QCoreApplication::processEvents();
}

void CQD_UIProgress::ShowNow() {
    m_shown = true;
    show();
}

void CQD_UIProgress::ForceShow() {
    // The timer repeats, so it is stopped before anything else. An operation canceled before the
    // window appeared does not bring it up.
    m_forceShow->stop();
    if (m_shown || IsCanceled()) return;
    ShowNow();
}

void CQD_UIProgress::Close() {
    // Set before close(), which calls closeEvent at once and reads the flag there.
    m_closing = true;
    close();
}

void CQD_UIProgress::closeEvent(QCloseEvent* event) {
    m_canceled.store(true, std::memory_order_release);
    // Only Close ends the window; any other close request only cancels, the
    // operation that holds the window closes it when it has stopped.
    if (!m_closing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CQD_UIProgress::keyPressEvent(QKeyEvent* event) {
    // Escape neither closes nor cancels.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
