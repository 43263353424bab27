// The trace-source reader ("嵌入信息查看"): a code typed or pasted into
// "lineEdit_SyWatermark" is decoded by "解码" into "city:county" in the
// read-only field beside it (a part outside the table reads empty). The
// result is only shown. GUI thread only.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

class CTraceSourceParserDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTraceSourceParserDlg(QWidget* parent = nullptr);

    QLineEdit* CodeEdit() const { return m_code; }
    QLineEdit* InfoEdit() const { return m_info; }
    QPushButton* DecodeButton() const { return m_decode; }

private slots:
    void on_pushButton_clicked();

private:
    QLineEdit* m_code = nullptr;
    QLineEdit* m_info = nullptr;
    QPushButton* m_decode = nullptr;
};
