// The export dialog "格式转换" of the command 转换到: the user picks an output
// format, a page range, an output folder and, for an OFD document, which
// kinds of content to draw; the export itself runs after the dialog was
// accepted (its values are read then). For a PDF document the fifth format
// reads "ofd", "txt" is not offered and the content row is not shown. The
// content row and the long-picture check box collapse with the format: the
// controls below a hidden row move up by its height and the dialog shrinks
// by it.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

class IQD_App;
class QToolButton;

namespace Ui {
class CConvertDlg;
}

class CConvertDlg : public QDialog {
    Q_OBJECT

public:
    // Message boxes of the dialog (text, icon of ShowMessageBox); the folder
    // chooser (caption, start folder; empty when cancelled).
    using MessageFn = std::function<void(const QString& text, int icon)>;
    using FolderFn = std::function<QString(const QString& caption, const QString& start)>;

    CConvertDlg(IQD_App* app, QWidget* parent);
    ~CConvertDlg() override;

    // Replace the message box and the folder dialog (tests).
    void SetMessageFunction(MessageFn fn) { m_message = std::move(fn); }
    void SetFolderFunction(FolderFn fn) { m_chooseFolder = std::move(fn); }

    // Read after the dialog was accepted.
    int GetFormat() const { return m_format; }
    int GetFirstPage() const { return m_firstPage; }
    int GetLastPage() const { return m_lastPage; }
    QString GetFolder() const { return m_folder; }
    bool ShowAnnotations() const { return m_annotations; }
    bool ShowSeals() const { return m_seals; }
    bool ShowTemplates() const { return m_templates; }
    bool LongPicture() const { return m_longPicture; }

    bool IsContentRowShown() const { return m_contentShown; }
    bool IsLongPictureRowShown() const { return m_longShown; }

private slots:
    void on_toolButton_jpg_clicked();
    void on_toolButton_png_clicked();
    void on_toolButton_bmp_clicked();
    void on_toolButton_tiff_clicked();
    void on_toolButton_pdf_clicked();
    void on_toolButton_txt_clicked();
    void on_toolButton_curpage_clicked();
    void on_toolButton_allpage_clicked();
    void on_toolButton_rangepage_clicked();
    void on_pushButton_choosepath_clicked();
    void on_pushButton_export_clicked();
    void on_pushButton_cannel_clicked();

private:
    void ChooseFormat(QToolButton* button, int format);
    void ChoosePages(QToolButton* button);
    // Shows or hides the two optional rows, moving what is below them.
    void ShowRows(bool content, bool longPicture);
    void Message(const QString& text, int icon);

    std::unique_ptr<Ui::CConvertDlg> m_ui;
    IQD_App* m_app;
    MessageFn m_message;
    FolderFn m_chooseFolder;
    bool m_isPdf = false;
    int m_fifthFormat = 5;
    int m_format = 1;
    int m_pageCount = 1;
    int m_currentPage = 0;
    QString m_folder;
    int m_firstPage = 1;
    int m_lastPage = 1;
    bool m_templates = true;
    bool m_annotations = true;
    bool m_seals = true;
    bool m_longPicture = false;
    // The rows as built: their places, sizes, and the dialog's size.
    int m_contentY = 0;
    int m_contentHeight = 0;
    int m_longY = 0;
    int m_longHeight = 0;
    int m_buttonsY = 0;
    int m_dialogHeight = 0;
    bool m_contentShown = true;
    bool m_longShown = true;
};
