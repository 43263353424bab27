// The progress window: a small frameless box with a text, a bar and an
// optional cancel button. It shows itself once the operation lasts long
// enough: at the minimum duration at the latest (a timer), earlier when
// the progress so far predicts a longer run. While modal it processes
// events on every progress step. GUI thread only, except IsCanceled,
// which a worker thread of the operation may poll.
//
// Only the UI manager closes it (CloseProgress calls Close, which deletes
// it). A close request from elsewhere (the window system, Alt+F4) asks for
// cancellation and leaves the window up, so the operation that holds it
// never holds a deleted window.
#pragma once

#include <atomic>

#include <QDialog>
#include <QElapsedTimer>

#include "app/ui/IQD_UIProgress.h"

class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;

class CQD_UIProgress : public QDialog, public IQD_UIProgress {
public:
    CQD_UIProgress(QWidget* parent, bool showCancel);
    ~CQD_UIProgress() override;

    void SetText(const QString& text) override;
    void SetRange(int minimum, int maximum) override;
    void SetValue(int value) override;
    int GetValue() override;
    bool IsCanceled() override { return m_canceled.load(std::memory_order_acquire); }
    void SetMinimumDuration(int milliseconds) override;
    void ProcessEvents() override;

    // Closes and deletes the window: the UI manager's CloseProgress.
    void Close();

    bool WasShown() const { return m_shown; }
    // The timer that shows the window at the minimum duration (tests check
    // it and fire it instead of waiting).
    QTimer* MinimumDurationTimer() const { return m_forceShow; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ForceShow();
    void ShowNow();

    QLabel* m_label;
    QProgressBar* m_bar;
    QToolButton* m_cancel;
    QTimer* m_forceShow;
    QElapsedTimer m_clock;
    int m_minimumDuration = 0;
    bool m_shown = false;
    // Written by the GUI thread only (false to true, once), read by workers.
    std::atomic<bool> m_canceled{false};
    bool m_closing = false;
};
