// The modal result dialogs of a verification: one signature (or all of an
// OFD document at once, or one PDF signature), the signature of a document
// in an OPG package, and every signature of an OFD document with its
// details. They only show what their callers verified; exec() answers
// Accepted when the user asks for the next, more detailed view ("签章属性",
// "证书属性", "确定" of the list). GUI thread only.
#pragma once

#include <map>
#include <memory>

#include <QDialog>
#include <QString>

class IQD_App;
class QPaintEvent;
struct SealVerifyInfo;

namespace XK {
class CSign;
}

namespace Ui {
class CSeal_VerifyResultDlg;
class COPG_VerifyResultDlg;
class CSeal_VerifyResultAllDlg;
}  // namespace Ui

// Paints the status picture at (20, 20, 60, 60): success, or with warning
// (valid, but the signer or the seal's maker is not established) the
// warning picture; failure when not valid.
void PaintSealVerifyIcon(QWidget* widget, bool valid, bool warning = false);
// The picture of a result in the same three forms.
const char* SealVerifyIconPath(bool valid, bool warning);

class CSeal_VerifyResultDlg : public QDialog {
    Q_OBJECT
public:
    // isSeal: the signature is an electronic seal; isPdf: a PDF signature,
    // which has no property view. An empty text gives the fixed valid or
    // invalid text; outside a seal "签章" reads "签名".
    // warning: valid, but who signed is not established.
    CSeal_VerifyResultDlg(IQD_App* app, bool valid, bool isSeal, const QString& text, bool isPdf,
                          QWidget* parent = nullptr, bool warning = false);
    bool IsWarning() const { return m_warning; }
    ~CSeal_VerifyResultDlg() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void on_pushButton_SealProperty_clicked();
    void on_pushButton_Close_clicked();

private:
    std::unique_ptr<Ui::CSeal_VerifyResultDlg> m_ui;
    bool m_valid;
    bool m_warning;
    IQD_App* m_app;
};

class COPG_VerifyResultDlg : public QDialog {
    Q_OBJECT
public:
    COPG_VerifyResultDlg(IQD_App* app, bool valid, QWidget* parent = nullptr);
    ~COPG_VerifyResultDlg() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void on_pushButton_CertProperty_clicked();
    void on_pushButton_Close_clicked();

private:
    std::unique_ptr<Ui::COPG_VerifyResultDlg> m_ui;
    IQD_App* m_app;
    bool m_valid;
};

class CSeal_VerifyResultAllDlg : public QDialog {
    Q_OBJECT
public:
    using RecordMap = std::map<XK::CSign*, const SealVerifyInfo*>;
    // The signatures and records stay the caller's and must outlive the
    // dialog. The list shows every signature of the map with its page
    // (found in the active OFD document) and result.
    CSeal_VerifyResultAllDlg(IQD_App* app, bool allValid, const QString& text, const RecordMap& records,
                             QWidget* parent = nullptr);
    ~CSeal_VerifyResultAllDlg() override;

    // The longest side of the seal picture shown.
    static constexpr int kSealPictureSide = 150;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void on_toolButton_2_clicked();
    void on_listWidget_currentRowChanged(int row);

private:
    void InitSignList();
    void ShowCurrentSign();

    std::unique_ptr<Ui::CSeal_VerifyResultAllDlg> m_ui;
    bool m_valid;
    bool m_warning = false;
    IQD_App* m_app;
    const SealVerifyInfo* m_record = nullptr;
    XK::CSign* m_sign = nullptr;
    RecordMap m_records;
};
