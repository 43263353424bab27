/*
 * Asks for the format, pages, content and folder of an export and stores the answers in members;
 * the export itself is not done here. The constructor reads the active document, adapts the form
 * to PDF or other documents and records the original positions of the rows. The format slots go
 * through ChooseFormat, which calls ShowRows to hide or show rows and fit the dialog's height. The
 * page slots only preset the two spin boxes. The export slot reads the widgets, checks them and
 * accepts, so the stored answers are meant to be read after acceptance.
 */
#include "dialogs/CConvertDlg.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/AppDialogs.h"
#include "app/ExportNaming.h"
#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/helpers/FileHelpers.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_PageView.h"
#include "ui_CConvertDlg.h"

namespace {

constexpr int kPdfKind = 3;

QString DesktopFolder() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

// The %1 takes the rounded corners, which only the first and last button of a row get.
const char* const kSegmentStyle =
    "QToolButton{color:rgb(73,80,96);border:1px solid rgb(217,217,217);%1}"
    "QToolButton:checked{color:rgb(98,190,157);border:1px solid rgb(98,190,157);}";

}  // namespace

CConvertDlg::CConvertDlg(IQD_App* app, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CConvertDlg>()), m_app(app) {
    // Has to come first, as everything below uses the widgets it creates. The generated code also
    // connects slots by their on_object_signal names, so renaming a widget or slot breaks the
    // connection without a compile error.
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Message box and folder chooser are held as callables, so they can be exchanged; both are
    // tested for being set before they are called.
    m_message = [](const QString& text, int icon) { ShowMessageBox(nullptr, text, icon); };
    m_chooseFolder = [this](const QString& caption, const QString& start) {
        return ShowFolderDialog(m_app, this, caption, start);
    };

    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (document) {
        m_isPdf = document->GetDocType() == kPdfKind;
        // At least 1, so the spin boxes get a valid range even for a document that reports no
        // pages.
        m_pageCount = std::max(1, document->GetPageCount());
        if (IQD_PageView* view = document->GetCurrentPageView()) m_currentPage = view->GetPageIndex();
    }
    if (m_isPdf) {
        // A PDF is exported to OFD instead of PDF, so the fifth button changes its meaning.
        // ChooseFormat gets the format from this member, not from the button's text.
        m_fifthFormat = kExportOfd;
        m_ui->toolButton_pdf->setText(QStringLiteral("ofd"));
        m_ui->toolButton_txt->setEnabled(false);
        m_ui->toolButton_txt->hide();
    }

    // Two rows of segmented buttons, each button right beside the one before.
    const QList<QToolButton*> formats = {m_ui->toolButton_jpg, m_ui->toolButton_png, m_ui->toolButton_bmp,
                                         m_ui->toolButton_tiff, m_ui->toolButton_pdf, m_ui->toolButton_txt};
    const QList<QToolButton*> pages = {m_ui->toolButton_curpage, m_ui->toolButton_allpage,
                                       m_ui->toolButton_rangepage};
    for (const QList<QToolButton*>& row : {formats, pages}) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            QString corners;
            if (i == 0) corners = QStringLiteral("border-top-left-radius:4px;border-bottom-left-radius:4px;");
            if (i == row.size() - 1)
                corners = QStringLiteral("border-top-right-radius:4px;border-bottom-right-radius:4px;");
            row[i]->setStyleSheet(QString::fromLatin1(kSegmentStyle).arg(corners));
            // Works from left to right, as each button is placed against its neighbour's new
            // position. If the first is at x 90 and 60 wide, the second goes to 150.
            if (i > 0) row[i]->move(row[i - 1]->x() + row[i - 1]->width(), row[i - 1]->y());
        }
    }
    // Taken after the loop has moved the buttons. The text button is hidden for a PDF but still
    // has its geometry, so the edge is the same for both kinds of document.
    const int rightEdge = m_ui->toolButton_txt->x() + m_ui->toolButton_txt->width();
    m_ui->spinBox_pageend->move(rightEdge - m_ui->spinBox_pageend->width(), m_ui->spinBox_pageend->y());
    m_ui->pushButton_choosepath->move(rightEdge - m_ui->pushButton_choosepath->width(),
                                      m_ui->pushButton_choosepath->y());
    const QString fieldStyle = QStringLiteral("border-radius:4px;border:1px solid rgb(221,222,225);");
    for (QWidget* field : std::initializer_list<QWidget*>{m_ui->lineEdit_savepath, m_ui->pushButton_choosepath,
                                                          m_ui->spinBox_pagebegin, m_ui->spinBox_pageend,
                                                          m_ui->pushButton_export, m_ui->pushButton_cannel})
        field->setStyleSheet(fieldStyle);

    // The range comes before the value, because a spin box clamps a value to the range it has at
    // that moment.
    m_ui->spinBox_pagebegin->setRange(1, m_pageCount);
    m_ui->spinBox_pagebegin->setValue(1);
    m_ui->spinBox_pageend->setRange(1, m_pageCount);
    m_ui->spinBox_pageend->setValue(m_pageCount);

    // The folder of the document's file, when it takes files; else the
    // desktop. None without a file.
    QString path = document ? document->GetSourceFileName() : QString();
    if (path.isEmpty() && m_app && m_app->GetMainFrame()) path = m_app->GetMainFrame()->GetActiveDocumentPath();
    if (!path.isEmpty()) {
        const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
        // Only the document's own folder is tested for writing; the desktop is entered without a
        // test.
        m_ui->lineEdit_savepath->setText(IsDirWritable(folder) ? folder : QDir::toNativeSeparators(DesktopFolder()));
    }

    setFixedSize(size());
    // The layout as designed, recorded before the first ShowRows. Later moves are all computed
    // from these values and not from current positions, so switching formats back and forth adds
    // up no shift.
    m_contentY = m_ui->widget_content->y();
    m_contentHeight = m_ui->widget_content->height();
    m_longY = m_ui->checkBox_LongPicture->y();
    m_longHeight = m_ui->checkBox_LongPicture->height();
    m_buttonsY = m_ui->pushButton_export->y();
    m_dialogHeight = height();
    m_ui->checkBox_Annot->setChecked(true);
    m_ui->checkBox_Seal->setChecked(true);
    m_ui->checkBox_Template->setChecked(true);
    // Needs the positions recorded above. A PDF starts without the content row, and ChooseFormat
    // keeps it hidden for each format.
    if (m_isPdf) ShowRows(false, true);
}

// Defined here because deleting the form through its unique_ptr needs the complete type from the
// ui header.
CConvertDlg::~CConvertDlg() = default;

void CConvertDlg::Message(const QString& text, int icon) {
    if (m_message) m_message(text, icon);
}

// Closes the gap of each hidden row. With a content row 40 high and a long-picture row 20 high,
// hiding both moves the buttons up by 60 and makes the dialog 60 shorter. Hiding only the content
// moves the long-picture box and the buttons up by 40.
void CConvertDlg::ShowRows(bool content, bool longPicture) {
    m_contentShown = content;
    m_longShown = longPicture;
    m_ui->widget_content->setVisible(content);
    m_ui->checkBox_LongPicture->setVisible(longPicture);
    const int contentShift = content ? 0 : m_contentHeight;
    const int longShift = longPicture ? 0 : m_longHeight;
    m_ui->widget_content->move(m_ui->widget_content->x(), m_contentY);
    m_ui->checkBox_LongPicture->move(m_ui->checkBox_LongPicture->x(), m_longY - contentShift);
    m_ui->pushButton_export->move(m_ui->pushButton_export->x(), m_buttonsY - contentShift - longShift);
    m_ui->pushButton_cannel->move(m_ui->pushButton_cannel->x(), m_buttonsY - contentShift - longShift);
    setFixedSize(width(), m_dialogHeight - contentShift - longShift);
}

// Sets every button's state itself, since a click on a checkable button toggles it. A second click
// on the chosen format would otherwise leave the row with none checked.
void CConvertDlg::ChooseFormat(QToolButton* button, int format) {
    for (QToolButton* other : {m_ui->toolButton_jpg, m_ui->toolButton_png, m_ui->toolButton_bmp,
                               m_ui->toolButton_tiff, m_ui->toolButton_pdf, m_ui->toolButton_txt})
        other->setChecked(other == button);
    m_format = format;
    const bool content = !m_isPdf;
    switch (format) {
        case kExportJpeg:
        case kExportPng:
        case kExportBmp:
            m_ui->checkBox_LongPicture->setEnabled(true);
            ShowRows(content, true);
            break;
        case kExportTiff:
            m_ui->checkBox_LongPicture->setEnabled(true);
            ShowRows(content, false);
            break;
        case kExportText: ShowRows(false, false); break;
        default:  // the fifth button: pdf or ofd
            // Disabled but not unticked, so a tick is still there when a picture format is chosen
            // again.
            m_ui->checkBox_LongPicture->setEnabled(false);
            ShowRows(content, false);
            break;
    }
}

void CConvertDlg::on_toolButton_jpg_clicked() { ChooseFormat(m_ui->toolButton_jpg, kExportJpeg); }
void CConvertDlg::on_toolButton_png_clicked() { ChooseFormat(m_ui->toolButton_png, kExportPng); }
void CConvertDlg::on_toolButton_bmp_clicked() { ChooseFormat(m_ui->toolButton_bmp, kExportBmp); }
void CConvertDlg::on_toolButton_tiff_clicked() { ChooseFormat(m_ui->toolButton_tiff, kExportTiff); }
void CConvertDlg::on_toolButton_pdf_clicked() { ChooseFormat(m_ui->toolButton_pdf, m_fifthFormat); }
void CConvertDlg::on_toolButton_txt_clicked() {
    // The button is hidden for a PDF; the test also covers a direct call of the slot.
    if (!m_isPdf) ChooseFormat(m_ui->toolButton_txt, kExportText);
}

void CConvertDlg::ChoosePages(QToolButton* button) {
    for (QToolButton* other : {m_ui->toolButton_curpage, m_ui->toolButton_allpage, m_ui->toolButton_rangepage})
        other->setChecked(other == button);
}

void CConvertDlg::on_toolButton_curpage_clicked() {
    ChoosePages(m_ui->toolButton_curpage);
    // m_currentPage counts from 0 and the spin boxes from 1, so index 4 gives 5 to 5. The boxes
    // are locked but still filled, because the export slot reads the pages from them in every
    // mode.
    m_ui->spinBox_pagebegin->setValue(m_currentPage + 1);
    m_ui->spinBox_pageend->setValue(m_currentPage + 1);
    m_ui->spinBox_pagebegin->setEnabled(false);
    m_ui->spinBox_pageend->setEnabled(false);
}

void CConvertDlg::on_toolButton_allpage_clicked() {
    ChoosePages(m_ui->toolButton_allpage);
    m_ui->spinBox_pagebegin->setValue(1);
    m_ui->spinBox_pageend->setValue(m_pageCount);
    m_ui->spinBox_pagebegin->setEnabled(false);
    m_ui->spinBox_pageend->setEnabled(false);
}

void CConvertDlg::on_toolButton_rangepage_clicked() {
    ChoosePages(m_ui->toolButton_rangepage);
    // The numbers of the previous mode stay as the starting point; only editing is opened.
    m_ui->spinBox_pagebegin->setEnabled(true);
    m_ui->spinBox_pageend->setEnabled(true);
}

void CConvertDlg::on_pushButton_choosepath_clicked() {
    QString start = m_ui->lineEdit_savepath->text();
    if (start.isEmpty()) start = DesktopFolder();
    const QString chosen = m_chooseFolder ? m_chooseFolder(tr("浏览文件夹"), start) : QString();
    // An empty answer means nothing was chosen, so the folder entered before is kept.
    if (chosen.isEmpty()) return;
    const QString folder = QDir::toNativeSeparators(chosen);
    if (IsDirWritable(folder)) {
        m_ui->lineEdit_savepath->setText(folder);
    } else {
        Message(tr("本文件夹没有写权限，请重新选择"), kIconInformation);
        // Emptying the field makes the export slot ask for a folder again, where the old one could
        // be mistaken for the new choice.
        m_ui->lineEdit_savepath->clear();
    }
}

void CConvertDlg::on_pushButton_export_clicked() {
    // The members are written before the checks, so after a refused attempt they may hold values
    // that were not accepted. Each failed check returns without closing the dialog, and the user
    // can correct the entry.
    m_folder = m_ui->lineEdit_savepath->text();
    if (m_folder.isEmpty()) {
        Message(tr("请选择保存路径"), kIconWarning);
        return;
    }
    m_firstPage = m_ui->spinBox_pagebegin->text().toInt();
    m_lastPage = m_ui->spinBox_pageend->text().toInt();
    // Equal numbers are allowed: 3 to 3 exports one page. The stored numbers count from 1, as
    // shown in the boxes.
    if (m_lastPage < m_firstPage) {
        Message(tr("导出起始页码不能大于结束页码"), kIconWarning);
        return;
    }
    m_templates = m_ui->checkBox_Template->isChecked();
    m_annotations = m_ui->checkBox_Annot->isChecked();
    m_seals = m_ui->checkBox_Seal->isChecked();
    // Both tests are needed, as the fifth format disables the box without clearing its tick.
    m_longPicture = m_ui->checkBox_LongPicture->isChecked() && m_ui->checkBox_LongPicture->isEnabled();
    accept();
}

void CConvertDlg::on_pushButton_cannel_clicked() { reject(); }
