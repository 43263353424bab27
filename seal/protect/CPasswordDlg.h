// The password prompt of an Encryptions.xml package or a PDF file. With an
// encrypter it checks the password itself (OpenWithPassword, and CanExport
// in owner mode) and stays open until the password passes or the user
// cancels; without one any non-empty text is accepted. Cancel, Esc and the
// close box empty the answer and turn the application's open-failure
// message off. The typed text is wiped with the dialog. GUI thread only.
#pragma once

#include <memory>

#include <QDialog>
#include <QString>

class IQD_App;
class QCloseEvent;

namespace XK {
class CEncrypter;
}

namespace Ui {
class CPasswordDlg;
}

class CPasswordDlg : public QDialog {
    Q_OBJECT

public:
    // encrypter may be null (nothing to check against); it stays the caller's.
    CPasswordDlg(IQD_App* app, XK::CEncrypter* encrypter, bool ownerMode, QWidget* parent = nullptr);
    ~CPasswordDlg() override;

    // The accepted password; empty unless accepted.
    const QString& GetPassword() const { return m_password; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_toolButton_Ok_clicked();
    void on_toolButton_Cancel_clicked();

private:
    // Empties the answer and turns the open-failure message off.
    void Cancelled();

    std::unique_ptr<Ui::CPasswordDlg> m_ui;
    IQD_App* m_app;
    XK::CEncrypter* m_encrypter;
    bool m_ownerMode;
    QString m_password;
};
