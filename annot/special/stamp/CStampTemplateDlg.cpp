#include "annot/special/stamp/CStampTemplateDlg.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTreeView>

#include "app/WidgetStyles.h"

CStampTemplateDlg::CStampTemplateDlg(IQD_App* app, QWidget* parent, StampUiSeams seams)
    : QDialog(parent), m_app(app), m_seams(std::move(seams)) {}

void CStampTemplateDlg::SetUpForm(QTreeView* tree, QLabel* preview, QDateTimeEdit* time, QCheckBox* seal,
                                  const QString& header, const QString& entry, const QString& templatePath) {
    m_preview = preview;
    m_time = time;
    m_seal = seal;
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    time->setDisplayFormat(QLatin1String(kStampDateFormat));
    time->setDateTime(m_seams.now ? m_seams.now() : QDateTime::currentDateTime());
    m_dateText = time->text();

    auto* model = new QStandardItemModel(this);
    model->setHorizontalHeaderLabels({header});
    auto* item = new QStandardItem(entry);
    item->setData(templatePath, Qt::UserRole);
    item->setEditable(false);
    model->appendRow(item);
    tree->setModel(model);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->expandAll();

    ScaleWidgetForDpi(m_app, this);
    m_dpi = GetLogicalDpiX();
    ApplyItemViewStyles({time});
    tree->setStyleSheet(QStringLiteral(
        "QTreeView::item:hover{color:black;background-color:rgb(218,240,232)}"
        "                              QTreeView::item:selected{color:black;background-color:rgb(175,218,202)}"));
    seal->hide();
}

StampTemplateTexts CStampTemplateDlg::Texts() const {
    StampTemplateTexts texts;
    texts.date = m_dateText;
    return texts;
}

void CStampTemplateDlg::Say(const QString& text) {
    if (m_seams.message) m_seams.message(this, text);
}

void CStampTemplateDlg::RenderStamp(const QString& path, bool save) {
    if (save) m_imageData.clear();
    const QImage rendered = RenderStampTemplate(ReadStampTemplate(path), Texts(), m_dpi);
    if (rendered.isNull() || !m_preview) return;
    const QSize size = StampPreviewSize(rendered.size(), m_preview->contentsRect().size());
    const QImage shown =
        size == rendered.size() ? rendered : rendered.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_preview->setPixmap(QPixmap::fromImage(shown));
    // The picture stays in memory: a file named by the time would be
    // overwritten by the next stamp of the same second.
    if (save) m_imageData = EncodeStampPng(shown);
}

void CStampTemplateDlg::on_treeView_clicked(const QModelIndex& index) {
    m_templatePath = index.data(Qt::UserRole).toString();
    RenderStamp(m_templatePath, false);
}

void CStampTemplateDlg::on_toolButton_ok_clicked() {
    if (m_templatePath.isEmpty()) {
        Say(NoTemplateMessage());
        return;
    }
    m_applySignature = m_seal && m_seal->isChecked();
    RenderStamp(m_templatePath, true);
    accept();
}
