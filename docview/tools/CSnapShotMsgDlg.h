// The note shown after a snapshot went to the clipboard: "已截图到剪切板"
// with a "不再提示" check box; confirming with the box ticked turns the note
// off ("prefersetting" / "bShowSnapShotMsg"). Built in code with the
// object names of its form. GUI thread only.
#pragma once

#include <QDialog>

class IQD_App;
class QCheckBox;
class QLabel;
class QToolButton;

class CSnapShotMsgDlg : public QDialog {
    Q_OBJECT

public:
    explicit CSnapShotMsgDlg(IQD_App* app, QWidget* parent = nullptr);

private slots:
    void on_toolButton_clicked();

private:
    IQD_App* m_app;
    QLabel* m_label = nullptr;
    QCheckBox* m_noShow = nullptr;
    QToolButton* m_button = nullptr;
};
