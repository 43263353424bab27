// What the four protection prompts share: the set-up of their forms, the
// certificate browser, the message box and the wiping of the answers they
// held. GUI thread only.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class IQD_App;
class QDialog;
class QLineEdit;
class QWidget;

// The constructor steps every prompt takes: the context-help hint cleared,
// the password edits in password echo mode and pressing the dialog's
// "toolButton_Ok" on Return or Enter, the certificate edit (when
// there is one) disabled, ApplyItemViewStyles over styled, the high-DPI
// scaling when asked for, then the dialog's size fixed to the form's.
void PreparePromptDialog(IQD_App* app, QDialog* dialog, const QList<QLineEdit*>& passwordEdits,
                         QLineEdit* certificateEdit, const QList<QWidget*>& styled, bool scaleForDpi);

// The file dialog of the browse buttons, started in the desktop folder; the
// chosen file replaces the edit's text, a cancel keeps it.
void BrowseCertificateFile(IQD_App* app, QWidget* parent, QLineEdit* edit, const QString& caption,
                           const QString& filter);

// A prompt's message: no parent, the information icon, one OK button.
void ShowPromptMessage(const QString& text);
// The certificate prompts' first checks: a file chosen ("请选择证书文件。"
// first), then a password ("证书密码不能为空。"); false after saying what
// is missing.
bool CertificateFieldsFilled(const QString& file, const QString& password);

// Overwrites the characters when this text alone holds them, then empties
// it; a text shared with another is only emptied (the other keeps its copy).
void WipeText(QString& text);
void WipeBytes(QByteArray& bytes);
// Empties a line edit and its undo history.
void WipeEdit(QLineEdit* edit);
