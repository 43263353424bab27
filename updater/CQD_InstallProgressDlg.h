// The install window ("Kelvane阅读器个人版更新程序"): a frameless 480 x 100
// dialog with "Kelvane阅读器个人版自动更新中" and a bar that steps by 10
// every 1500 ms (10, 20, ... 100, 0, 10, ...) while the install runs; it
// shows activity, not the installer's progress. GUI thread only.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;

class CQD_InstallProgressDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1500;

    explicit CQD_InstallProgressDlg(QWidget* parent = nullptr);
    ~CQD_InstallProgressDlg() override;

    // Stops the animation.
    void StopProgress();

    int Value() const { return m_value; }
    bool IsAnimating() const;
    QProgressBar* Bar() const { return m_bar; }
    QLabel* Label() const { return m_label; }

public slots:
    void onUpdateProgress();

private:
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    QTimer* m_timer = nullptr;
    int m_value = 10;
};
