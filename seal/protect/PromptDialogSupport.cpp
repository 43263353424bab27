/*
 * Gives the prompt dialogs their common set-up, file picking, messages and wiping.
 * PreparePromptDialog expects setupUi() to have run, since it looks up the OK button and works
 * from the dialog's size. The wipe functions leave the text empty whether or not they could
 * overwrite it.
 */
#include "seal/protect/PromptDialogSupport.h"

#include <algorithm>

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QStandardPaths>

#include "app/AppDialogs.h"
#include "app/WidgetStyles.h"
#include "ofd/package/OpenSslSupport.h"

void PreparePromptDialog(IQD_App* app, QDialog* dialog, const QList<QLineEdit*>& passwordEdits,
                         QLineEdit* certificateEdit, const QList<QWidget*>& styled, bool scaleForDpi) {
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The OK button is a tool button, which a dialog never makes its default:
    // Return or Enter in a password edit presses it (Esc rejects as in every
    // dialog).
    auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("toolButton_Ok"));
    for (QLineEdit* edit : passwordEdits) {
        edit->setEchoMode(QLineEdit::Password);
        if (ok) QObject::connect(edit, &QLineEdit::returnPressed, ok, &QAbstractButton::click);
    }
    // The user cannot type a path; BrowseCertificateFile fills the edit, as setText() works on a
    // disabled one.
    if (certificateEdit) certificateEdit->setEnabled(false);
    if (!styled.isEmpty()) ApplyItemViewStyles(styled);
    if (scaleForDpi && IsHighDpi()) ScaleWidgetForDpi(app, dialog);
    // Last, because the size is frozen as it stands and the scaling above may change it.
    dialog->setFixedSize(dialog->size());
}

void BrowseCertificateFile(IQD_App* app, QWidget* parent, QLineEdit* edit, const QString& caption,
                           const QString& filter) {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString chosen = ShowOpenFileDialog(app, parent, caption, desktop, filter);
    // An empty result keeps the earlier choice.
    if (!chosen.isEmpty()) edit->setText(chosen);
}

void ShowPromptMessage(const QString& text) { ShowMessageBox(nullptr, text, kIconInformation); }

// Stops at the first empty field: with both empty, only the file message appears.
bool CertificateFieldsFilled(const QString& file, const QString& password) {
    if (file.isEmpty()) {
        ShowPromptMessage(QStringLiteral("请选择证书文件。"));
        return false;
    }
    if (password.isEmpty()) {
        ShowPromptMessage(QStringLiteral("证书密码不能为空。"));
        return false;
    }
    return true;
}

void WipeText(QString& text) {
    // data() on a shared string would first copy it, and the zeros would land in the copy. So a
    // shared text is only let go of: of two strings sharing "abc", the first one wiped drops its
    // reference and the second overwrites the three characters.
    if (text.isDetached() && !text.isEmpty()) std::fill(text.data(), text.data() + text.size(), QChar(u'\0'));
    text.clear();
}

void WipeBytes(QByteArray& bytes) {
    if (bytes.isDetached() && !bytes.isEmpty()) XK::WipeBytes(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

void WipeEdit(QLineEdit* edit) {
    if (!edit) return;
    // setText clears the undo history that would otherwise keep the text.
    edit->setText(QString());
}
