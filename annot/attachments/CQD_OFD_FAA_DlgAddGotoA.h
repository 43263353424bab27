// The dialog "添加附件动作" of the attachment annotation tool: which
// attachment the new annotation opens, one of the active document's
// visible attachments or a file from disk, and whether the annotation is a
// cover box (OFD and PDF files only). It only collects and checks the
// choice; the tool makes the annotation and, for a file from disk, the
// attachment (through the attachment manager, which checks the file
// again). A file of a type that is never handed to a program is refused
// here, chosen or typed. GUI thread only.
#pragma once

#include <cstdint>

#include <QDialog>
#include <QString>

class IQD_App;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;

class CQD_OFD_FAA_DlgAddGotoA : public QDialog {
    Q_OBJECT
public:
    enum Source { kDocumentAttachment = 0, kLocalFile = 1 };

    CQD_OFD_FAA_DlgAddGotoA(IQD_App* app, QWidget* parent = nullptr);
    ~CQD_OFD_FAA_DlgAddGotoA() override;

    // The choice, once the dialog was accepted.
    int GetSource() const { return m_source; }
    uint32_t GetAttachmentId() const { return m_attachmentId; }
    QString GetLocalPath() const { return m_localPath; }
    bool IsCoverBox() const { return m_cover; }
    // A private copy of the chosen attachment of the document; empty
    // without the attachments module or when it cannot be copied.
    QString GetSelectedAttachmentFile() const;

public slots:
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();
    void on_radioButton_attach_clicked();
    void on_radioButton_local_clicked();
    void on_pushButton_localPath_clicked();
    void on_tableWidget_attachs_itemClicked(QTableWidgetItem* item);

private:
    void FillAttachments();
    void UpdateControls();
    // The lower-cased suffix of the current row's name; empty for none.
    QString CurrentRowSuffix() const;
    void Inform(const QString& text);

    IQD_App* m_app;
    QRadioButton* m_attach = nullptr;
    QTableWidget* m_table = nullptr;
    QRadioButton* m_local = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_browse = nullptr;
    QCheckBox* m_coverBox = nullptr;
    QLabel* m_coverNote = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;

    int m_source = kDocumentAttachment;
    uint32_t m_attachmentId = 0;
    QString m_localPath;
    bool m_cover = false;
};
