// The command-line help ("命令行帮助"): a fixed text of the command-line
// forms that convert, export, print or register without the window, with
// "确定" to close it. 735 x 300, not resizable. GUI thread only.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QPushButton;

class CQD_CmdlineDialog : public QDialog {
    Q_OBJECT
public:
    explicit CQD_CmdlineDialog(QWidget* parent = nullptr);

    // The help's two heading lines, then per row the command form and what
    // it does (the first row is the table's heading).
    static QStringList HeadingLines();
    static QList<QStringList> Rows();

    QPushButton* OkButton() const { return m_ok; }

private slots:
    void on_pushButton_clicked();

private:
    QPushButton* m_ok = nullptr;
};
