/*
 * Collects a certificate path and password and hands them out only once CheckPfxFilePassword has
 * accepted the pair. OK works on local copies and fills the members just before accept(), so a
 * failed attempt leaves the members unchanged. Cancel goes through Clear, which empties both.
 */
#include "seal/CSelectCertDlg.h"

#include <QStandardPaths>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/WidgetStyles.h"
#include "ofd/package/CertFiles.h"
#include "ofd/package/OpenSslSupport.h"
#include "ui_CSelectCertDlg.h"

namespace {

QWidget* MainWindow(IQD_App* app) { return app ? app->GetMainWindow() : nullptr; }

}  // namespace

CSelectCertDlg::CSelectCertDlg(IQD_App* app, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CSelectCertDlg>()), m_app(app) {
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ApplyItemViewStyles({m_ui->lineEdit_Cert, m_ui->lineEdit_Pwd});
}

// std::string does not overwrite its memory when destroyed, so the bytes are wiped first.
CSelectCertDlg::~CSelectCertDlg() { XK::WipeString(m_password); }

void CSelectCertDlg::Clear() {
    m_certPath.clear();
    // The wipe has to come before clear(), which resets the length without erasing the bytes.
    XK::WipeString(m_password);
    m_password.clear();
}

void CSelectCertDlg::on_toolButton_SelectCert_clicked() {
    const QString path = ShowOpenFileDialog(m_app, this, tr("选择证书文件"),
                                            QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                            QStringLiteral("所有文件 (*.pfx)"));
    // An empty path means no file was chosen; the path already typed then stays.
    if (!path.isEmpty()) m_ui->lineEdit_Cert->setText(path);
}

void CSelectCertDlg::on_toolButton_Ok_clicked() {
    const QString path = m_ui->lineEdit_Cert->text();
    if (path.isEmpty()) {
        ShowMessageBox(MainWindow(m_app), tr("请选择一个证书"), kIconInformation);
        return;
    }
    if (m_ui->lineEdit_Pwd->text().isEmpty()) {
        ShowMessageBox(MainWindow(m_app), tr("密码不能为空"), kIconInformation);
        return;
    }
    std::string password = m_ui->lineEdit_Pwd->text().toStdString();
    const int checked = XK::CheckPfxFilePassword(path.toStdWString(), password.c_str(), password.size());
    if (checked != 0) {
        // The local copy is wiped on this early return too; the dialog stays open for another try.
        XK::WipeString(password);
        ShowMessageBox(nullptr, tr("密码错误或证书错误"), kIconInformation);
        return;
    }
    m_certPath = path;
    // An earlier accepted password is wiped before the assignment replaces it.
    XK::WipeString(m_password);
    m_password = std::move(password);
    m_ui->lineEdit_Pwd->clear();
    accept();
}

void CSelectCertDlg::on_toolButton_Cancel_clicked() {
    Clear();
    reject();
}
