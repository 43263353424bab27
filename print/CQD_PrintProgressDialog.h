// The small modal dialog shown while a print job runs on the print thread:
// a progress bar, the line "正在打印 3 / 10 ：30%" and Cancel. It is the
// job's progress receiver: the engine's reports (from the print thread)
// reach it as queued signals, and it closes itself when the job ends.
//
// It registers with the engine when it is made, so it must be made before
// the job starts, and it leaves the engine when it goes, so the job never
// reports to a dialog not yet there or gone. While the job runs neither Esc
// nor closing the window ends it; Cancel asks the job to stop after the
// sheet in progress. An end reported before exec() runs still closes it.
//
// GUI thread, except SetProgress and EndPrint.
#pragma once

#include <QDialog>

#include "print/CQD_PrintProgressEvent.h"

class CQD_PrintEngine;
class QLabel;
class QProgressBar;
class QPushButton;

class CQD_PrintProgressDialog : public QDialog, public CQD_PrintProgressEvent {
    Q_OBJECT
public:
    CQD_PrintProgressDialog(CQD_PrintEngine* engine, QWidget* parent = nullptr);
    ~CQD_PrintProgressDialog() override;

    void SetProgress(int index, int total) override;
    void EndPrint() override;

    // Whether the job has reported its end.
    bool HasEnded() const { return m_ended; }

signals:
    void sigSetProgressRangeAndPos(int index, int total);
    void sigEndPrint();

public slots:
    void on_pushButton_clicked();
    void on_setProgressRangeAndPos(int index, int total);
    void on_endPrint();

public:
    // Closing is refused while the job runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CQD_PrintEngine* m_engine;
    QProgressBar* m_progressBar;
    QPushButton* m_pushButton;
    QLabel* m_label;
    bool m_ended = false;
};
