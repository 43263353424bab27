/*
 * Decodes a typed code into a city and a county and shows them in a second field. The constructor
 * lays out the controls by hand and connects them; the work happens in on_pushButton_clicked,
 * which passes the text to TraceSource::Decode. Nothing is kept beyond what the fields show.
 */
#include "dialogs/CTraceSourceParserDlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include "app/WidgetStyles.h"
#include "dialogs/TraceSourceCode.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CTraceSourceParserDlg", text); }

}  // namespace

CTraceSourceParserDlg::CTraceSourceParserDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CTraceSourceParserDlg"));
    setWindowTitle(Tr("嵌入信息查看"));
    resize(464, 126);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* source = new QLabel(Tr("嵌入信息源码："), this);
    source->setObjectName(QStringLiteral("label"));
    source->setGeometry(10, 20, 91, 20);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("lineEdit_SyWatermark"));
    m_code->setGeometry(120, 20, 281, 20);
    m_decode = new QPushButton(Tr("解码"), this);
    m_decode->setObjectName(QStringLiteral("pushButton"));
    m_decode->setGeometry(410, 20, 51, 23);
    auto* info = new QLabel(Tr("嵌入信息："), this);
    info->setObjectName(QStringLiteral("label_3"));
    info->setGeometry(10, 60, 81, 21);
    m_info = new QLineEdit(this);
    m_info->setObjectName(QStringLiteral("lineEdit_SyWatermarkInfo"));
    m_info->setGeometry(120, 60, 341, 20);
    // Disabling the field blocks typing, but it also switches the field to the palette's disabled
    // colours, which is why the palette is changed below.
    m_info->setEnabled(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setGeometry(250, 90, 211, 32);
    // The buttons speak the reader's language whatever translations Qt has.
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("取消"));
    // Both buttons just close the dialog, with different result codes; neither triggers decoding.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Decoding runs on this click and not while typing, so after an edit the field below still
    // shows the previous answer until the next click.
    connect(m_decode, &QPushButton::clicked, this, &CTraceSourceParserDlg::on_pushButton_clicked);
    ApplyItemViewStyles({m_code, m_info});
    // The output takes no typing, but its answer is read: it is drawn in the
    // ordinary text colour, not the faint one of a disabled field.
    QPalette output = m_info->palette();
    // The palette is a copy, so it has to be set back on the field to take effect. Only the text
    // role of the disabled group changes.
    output.setColor(QPalette::Disabled, QPalette::Text, output.color(QPalette::Active, QPalette::Text));
    m_info->setPalette(output);
}

void CTraceSourceParserDlg::on_pushButton_clicked() {
    // The text is passed on exactly as entered, including any blanks around it.
    const TraceSource::Region region = TraceSource::Decode(m_code->text());
    // The colon is added in every case, so when both parts are empty the field shows ":" alone.
    m_info->setText(region.city + QLatin1Char(':') + region.county);
}
