// What the date stamp dialog "选择日期章" (CStamp_DateDlg) and the
// document-number stamp dialog "选择文号章" (CStamp_WenHaoDlg) share: the
// template list (one template each), the time field, the preview, the
// hidden "应用签名" box and OK / Cancel. Choosing the template or pressing
// Apply draws the preview from the template with the applied texts; OK
// draws it once more, keeps the PNG bytes of the shown picture and accepts
// (without a template it says so and stays open). Texts that were edited
// but not applied play no part. The picture stays in memory: the caller
// reads GetStampImageData after an accepted run. GUI thread only.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QModelIndex>
#include <QString>

#include "annot/special/stamp/StampTemplate.h"
#include "annot/special/stamp/StampUiSeams.h"

class IQD_App;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QTreeView;

class CStampTemplateDlg : public QDialog {
    Q_OBJECT

public:
    // The PNG of the picture made at OK; empty when none was made (no
    // template chosen, or one that could not be drawn).
    QByteArray GetStampImageData() const { return m_imageData; }
    // The state of the "应用签名" box at OK (hidden: false unless shown).
    bool IsApplySignature() const { return m_applySignature; }
    // The chosen template, empty until one is chosen.
    QString GetTemplatePath() const { return m_templatePath; }
    // The applied date text ("yyyy-MM-dd hh").
    QString GetDateText() const { return m_dateText; }
    // Draws the template with the applied texts into the preview, scaled to
    // the preview's size; with save also keeps the picture's PNG bytes. A
    // template that cannot be drawn leaves the preview as it was (and, with
    // save, no bytes).
    void RenderStamp(const QString& path, bool save);

protected slots:
    void on_treeView_clicked(const QModelIndex& index);
    void on_toolButton_ok_clicked();
    void on_toolButton_cancel_clicked() { reject(); }

protected:
    CStampTemplateDlg(IQD_App* app, QWidget* parent, StampUiSeams seams);

    // After the form is built: the window flags, the time field (format
    // and the clock's time, which is the first applied date text), the
    // template tree with its one entry, the size for the screen, the
    // resolution, the shared look and the hidden box.
    void SetUpForm(QTreeView* tree, QLabel* preview, QDateTimeEdit* time, QCheckBox* seal, const QString& header,
                   const QString& entry, const QString& templatePath);
    // The texts of the picture: the applied date text, and in the
    // document-number dialog the applied abbreviation and number.
    virtual StampTemplateTexts Texts() const;
    // "请选择一个日期章" or "请选择一个文号章".
    virtual QString NoTemplateMessage() const = 0;
    void Say(const QString& text);

    IQD_App* m_app;
    StampUiSeams m_seams;
    QString m_templatePath;
    QString m_dateText;
    bool m_applySignature = false;
    QByteArray m_imageData;
    int m_dpi = 96;
    QDateTimeEdit* m_time = nullptr;

private:
    QLabel* m_preview = nullptr;
    QCheckBox* m_seal = nullptr;
};
