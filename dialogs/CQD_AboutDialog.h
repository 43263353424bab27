// The About dialog: the product name, "个人版V" followed by the reader's
// version, the OFD library's version, the notice of the components the
// reader links (AboutNotice.h) and the copyright line. Frameless; the
// close button, a click on any of its texts or anywhere outside the notice
// closes it (accepts); clicks inside the notice do not. It changes
// nothing. GUI thread only.
#pragma once

#include <QDialog>

class CCustomTextEdit;
class IQD_App;
class QLabel;
class QLineEdit;
class QPushButton;

class CQD_AboutDialog : public QDialog {
    Q_OBJECT
public:
    CQD_AboutDialog(IQD_App* app, QWidget* parent = nullptr);

    QLabel* AppVersionLabel() const { return m_appVersion; }
    QLabel* OfdVersionLabel() const { return m_ofdVersion; }
    CCustomTextEdit* Notice() const { return m_notice; }
    QPushButton* CloseButton() const { return m_close; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private slots:
    void on_pushButton_clicked();

private:
    IQD_App* m_app;
    QPushButton* m_close = nullptr;
    QLabel* m_appVersion = nullptr;
    QLabel* m_ofdVersion = nullptr;
    CCustomTextEdit* m_notice = nullptr;
    QLineEdit* m_copyright = nullptr;
    QList<QWidget*> m_closingTexts;
};
