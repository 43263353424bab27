/*
 * Lets the user choose a source page and a copy mode. LoadFile makes a file current and sets the
 * source, preview, spin box and OK button together. For an OFD m_document is set at load and the
 * page is read from the spin box in GetResult; for a PDF it stays null until OK converts the page.
 * SetBox must come before a file is loaded, since LoadFile passes the box on, and GetResult's
 * document must be used before the dialog goes.
 */
#include "pageobj/addcontent/CQD_AddContentWidget.h"

#include <QButtonGroup>
#include <QDir>

#include "pageobj/addcontent/CQD_POO_Preview.h"
#include "ui_CQD_AddContentWidget.h"

CQD_AddContentWidget::CQD_AddContentWidget(IQD_App* app, QWidget* parent, PageObjectUiSeams seams,
                                           AddContentSource::Converter converter)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::CQD_AddContentWidget>()),
      m_app(app),
      m_seams(std::move(seams)),
      m_source(std::make_unique<AddContentSource>(std::move(converter))) {
    // This also connects slots such as on_spinBox_valueChanged by name, so renaming a form widget
    // or a slot breaks the link.
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_ui->spinBox->setValue(1);
    m_ui->spinBox->setEnabled(false);
    m_ui->label_pages->setText(QString());
    m_modes = new QButtonGroup(this);
    // The button ids equal the mode numbers.
    m_modes->addButton(m_ui->radioButton_srcsize, 0);
    m_modes->addButton(m_ui->radioButton_scale2box, 1);
    m_ui->radioButton_srcsize->setChecked(true);
    m_ui->pushButton_ok->setEnabled(false);
    // Setting a radio button in code does not emit clicked, so the mode is set here by hand.
    m_mode = 0;
    Preview()->SetMode(0);
}

CQD_AddContentWidget::~CQD_AddContentWidget() = default;

CQD_POO_Preview* CQD_AddContentWidget::Preview() const { return m_ui->widget_preview; }

void CQD_AddContentWidget::SetBox(float x, float y, float width, float height) {
    m_box = XK::CFX_RectF{x, y, width, height};
}

void CQD_AddContentWidget::GetResult(XK::CDocument*& document, int& pageIndex, int& mode) const {
    document = m_document;
    // The spin box counts from 1 and the copy from 0, so 5 gives index 4. A converted PDF page is
    // alone in its document, hence 0.
    pageIndex = m_source->IsOfd() ? m_ui->spinBox->value() - 1 : 0;
    mode = m_mode;
}

void CQD_AddContentWidget::on_pushButton_browser_clicked() {
    const QString path = m_seams.openFile(this, tr("请选择文件"), PickerStartFolder(), tr("文件 (*.ofd *pdf)"));
    if (path.isEmpty()) return;
    LoadFile(path);
}

void CQD_AddContentWidget::LoadFile(const QString& path) {
    m_ui->lineEdit->setText(QDir::toNativeSeparators(path));
    // Dropped first, so that a failed load does not leave the earlier file's document as the
    // result.
    m_document = nullptr;
    const bool loaded = m_source->Load(path);
    if (loaded) {
        if (m_source->IsOfd()) m_document = m_source->OfdDocument();
        // This and SetBox only store; the picture is made by SetPage below, so both must come
        // before it.
        Preview()->SetDocument(m_app, m_source->OfdDocument(), m_source->PdfDocument(), m_source->IsOfd());
        Preview()->SetBox(m_box);
        // The range first, so that the value set next shows page 1 once.
        const QSignalBlocker block(m_ui->spinBox);
        m_ui->spinBox->setEnabled(true);
        m_ui->spinBox->setRange(1, m_source->PageCount());
        m_ui->spinBox->setValue(1);
        m_ui->label_pages->setText(QStringLiteral("%1").arg(m_source->PageCount()));
        // Called directly, because the blocked spin box reports no change.
        Preview()->SetPage(1);
    } else {
        // The preview is not touched here and goes on showing the earlier document, which the
        // source still holds.
        m_seams.message(this, tr("所选文档无法打开，请检查"));
        m_ui->lineEdit->clear();
    }
    m_ui->pushButton_ok->setEnabled(loaded);
}

void CQD_AddContentWidget::on_spinBox_valueChanged(int value) { Preview()->SetPage(value); }

void CQD_AddContentWidget::on_radioButton_srcsize_clicked(bool checked) {
    if (checked) {
        m_mode = 0;
        m_ui->label_des->setText(tr("选择页虚线框中的内容以原始尺寸添加到内容框中。"));
    }
    Preview()->SetMode(m_mode);
}

void CQD_AddContentWidget::on_radioButton_scale2box_clicked(bool checked) {
    if (checked) {
        m_mode = 1;
        m_ui->label_des->setText(tr("选择页全部内容以缩放模式添加到内容框中。"));
    }
    Preview()->SetMode(m_mode);
}

void CQD_AddContentWidget::on_pushButton_ok_clicked() {
    if (m_source->IsLoaded() && !m_source->IsOfd()) {
        // The chosen page converted before the dialog closes, so that a
        // failure is told and the user may choose again.
        m_document = m_source->ConvertPdfPage(m_ui->spinBox->value() - 1);
        if (!m_document) {
            m_seams.message(this, tr("所选文档无法打开，请检查"));
            return;
        }
    }
    // An OFD comes here at once, its document having been set at load.
    accept();
}

void CQD_AddContentWidget::on_pushButton_cancel_clicked() { reject(); }
