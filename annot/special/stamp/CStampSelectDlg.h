// The stamp library dialog "图章" (CStampSelectDlg) and the pre-sign stamp
// dialog "选择预盖章" (CPreSignStampSelectDlg). The first lists the built-in
// stamps, then the user's library, as icons; imports pictures into the
// library (at most 10 MiB, pictures only, named "<base>_<yyyyMMddhhmmss>.
// <suffix>") and deletes library pictures (never built-in ones); OK takes
// the one selected picture. The second lists the built-in pre-sign stamps
// at their pixel size (at most 150 wide). The caller reads the result
// after an accepted run. GUI thread only.
#pragma once

#include <memory>

#include <QDialog>
#include <QString>

#include "annot/special/stamp/StampUiSeams.h"

class IQD_App;
class QListWidget;
class QListWidgetItem;

namespace Ui {
class CStampSelectDlg;
class CPreSignStampSelectDlg;
}  // namespace Ui

class CStampSelectDlg : public QDialog {
    Q_OBJECT

public:
    CStampSelectDlg(IQD_App* app, QWidget* parent, StampUiSeams seams, StampFolders folders = StampFolders::Defaults());
    ~CStampSelectDlg() override;

    QString GetStampImagePath() const { return m_path; }
    bool IsApplySignature() const { return m_applySignature; }
    QListWidget* List() const;

private slots:
    void on_listWidget_currentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void on_toolButton_Import_clicked();
    void on_toolButton_Delete_clicked();
    void on_toolButton_Ok_clicked();
    void on_toolButton_Cancel_clicked() { reject(); }

private:
    void LoadStampList();

    std::unique_ptr<Ui::CStampSelectDlg> m_ui;
    IQD_App* m_app;
    StampUiSeams m_seams;
    StampFolders m_folders;
    QString m_path;
    bool m_applySignature = false;
};

class CPreSignStampSelectDlg : public QDialog {
    Q_OBJECT

public:
    CPreSignStampSelectDlg(IQD_App* app, QWidget* parent, StampUiSeams seams,
                           StampFolders folders = StampFolders::Defaults());
    ~CPreSignStampSelectDlg() override;

    QString GetStampImagePath() const { return m_path; }
    QListWidget* List() const;

private slots:
    void on_listWidget_currentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void on_toolButton_Ok_clicked();
    void on_toolButton_Cancel_clicked() { reject(); }

private:
    std::unique_ptr<Ui::CPreSignStampSelectDlg> m_ui;
    IQD_App* m_app;
    StampUiSeams m_seams;
    StampFolders m_folders;
    QString m_path;
};

// The files of a stamp folder in listing order (hidden ones too, no
// folders); empty for a missing folder.
QStringList StampFolderFiles(const QString& folder);
// The size of a pre-sign item: the picture's, at most 150 wide (height in
// proportion, truncated); 150 × 150 for no picture.
QSize PreSignItemSize(const QSize& picture);
