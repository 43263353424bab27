/*
 * Shows a running job's progress and stays open until the job reports its end. Reports arrive
 * through SetProgress and EndPrint, which only emit signals; queued connections carry them to the
 * slots that touch the widgets. The flag m_ended, set by on_endPrint, decides whether closing is
 * allowed and whether a dialog shown late closes at once.
 */
#include "print/CQD_PrintProgressDialog.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>

#include "print/CQD_PrintEngine.h"

CQD_PrintProgressDialog::CQD_PrintProgressDialog(CQD_PrintEngine* engine, QWidget* parent)
    : QDialog(parent), m_engine(engine) {
    setObjectName(QStringLiteral("CQD_PrintProgressDialog"));
    resize(474, 81);
    setContextMenuPolicy(Qt::NoContextMenu);
    setWindowIcon(QIcon(QStringLiteral(":/res/app.ico")));
    setWindowTitle(tr("打印进度条"));
    // No close or help button in the title bar.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint &
                   ~Qt::WindowContextHelpButtonHint);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setGeometry(20, 20, 321, 16);
    m_progressBar->setTextVisible(false);
    m_progressBar->setValue(24);
    m_pushButton = new QPushButton(tr("取消"), this);
    m_pushButton->setObjectName(QStringLiteral("pushButton"));
    m_pushButton->setGeometry(390, 20, 75, 23);
    // Keeps Enter from pressing Cancel as the dialog's default button.
    m_pushButton->setAutoDefault(false);
    m_label = new QLabel(tr("打印："), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setGeometry(30, 50, 311, 16);
    connect(m_pushButton, &QPushButton::clicked, this, &CQD_PrintProgressDialog::on_pushButton_clicked);

    // Queued even from this thread, so that an end reported before exec()
    // closes the dialog from within its loop.
    connect(this, &CQD_PrintProgressDialog::sigSetProgressRangeAndPos, this,
            &CQD_PrintProgressDialog::on_setProgressRangeAndPos, Qt::QueuedConnection);
    // Queued to the same receiver as the progress signal, so the end is handled after the progress
    // reported before it.
    connect(this, &CQD_PrintProgressDialog::sigEndPrint, this, &CQD_PrintProgressDialog::on_endPrint,
            Qt::QueuedConnection);
    // Registered last, when the widgets and connections that a report needs exist.
    if (m_engine) m_engine->SetProgressReceiver(this);
}

CQD_PrintProgressDialog::~CQD_PrintProgressDialog() {
    if (m_engine) m_engine->ClearProgressReceiver(this);
}

void CQD_PrintProgressDialog::SetProgress(int index, int total) { emit sigSetProgressRangeAndPos(index, total); }

void CQD_PrintProgressDialog::EndPrint() { emit sigEndPrint(); }

// Only asks for the stop; the dialog closes when the job reports its end.
void CQD_PrintProgressDialog::on_pushButton_clicked() {
    if (m_engine) m_engine->RequestCancel();
}

// Index 2 of 10 sets the bar to 3 and the text to 30%. A total of 0 gives 0% and the range 0 to 0,
// which Qt shows as a busy bar.
void CQD_PrintProgressDialog::on_setProgressRangeAndPos(int index, int total) {
    m_progressBar->setRange(0, total);
    m_progressBar->setValue(index + 1);
    const int percent = total > 0 ? static_cast<int>((index + 1) / static_cast<double>(total) * 100.0) : 0;
    m_label->setText(tr("正在打印 %1 / %2 ：%3%").arg(index + 1).arg(total).arg(percent));
}

// A hidden dialog only notes the end, and showEvent closes it later.
void CQD_PrintProgressDialog::on_endPrint() {
    m_ended = true;
    if (isVisible()) accept();
}

// Esc arrives here and does nothing until the job has ended.
void CQD_PrintProgressDialog::reject() {
    if (m_ended) QDialog::reject();
}

void CQD_PrintProgressDialog::closeEvent(QCloseEvent* event) {
    if (!m_ended) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CQD_PrintProgressDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The job ended before the dialog was shown: close as soon as it runs.
    if (m_ended) QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
}
