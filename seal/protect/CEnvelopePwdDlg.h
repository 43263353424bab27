// The password prompt of an envelope, given as a stream or as a path. The
// dialog opens the document on a parser of its own and checks the password
// there (CheckPassword) before it accepts; a wrong one leaves the text as
// typed. A document that no longer opens as a password envelope is
// reported and the dialog rejects. Only Cancel empties the answer; Esc and
// the close box reject as a dialog does, and none of them touches the
// open-failure message (the callers do). GUI thread only.
#pragma once

#include <memory>

#include <QDialog>
#include <QString>

#include "ofd/package/IFileStream.h"

class IQD_App;

namespace Ui {
class CEnvelopePwdDlg;
}

class CEnvelopePwdDlg : public QDialog {
    Q_OBJECT

public:
    // The dialog keeps its own reference to the stream.
    CEnvelopePwdDlg(IQD_App* app, XK::IFileStream* stream, QWidget* parent = nullptr);
    CEnvelopePwdDlg(IQD_App* app, const QString& path, QWidget* parent = nullptr);
    ~CEnvelopePwdDlg() override;

    const QString& GetPassword() const { return m_password; }

private slots:
    void on_toolButton_Ok_clicked();
    void on_toolButton_Cancel_clicked();

private:
    CEnvelopePwdDlg(IQD_App* app, XK::IFileStream* stream, const QString& path, QWidget* parent);

    std::unique_ptr<Ui::CEnvelopePwdDlg> m_ui;
    IQD_App* m_app;
    XK::CStreamRef m_stream;
    QString m_path;
    QString m_password;
};
