#include "annot/special/stamp/CStamp_DateDlg.h"

#include <QDateTimeEdit>

#include "ui_CStamp_DateDlg.h"

CStamp_DateDlg::CStamp_DateDlg(IQD_App* app, QWidget* parent, StampUiSeams seams)
    : CStampTemplateDlg(app, parent, std::move(seams)), m_ui(std::make_unique<Ui::CStamp_DateDlg>()) {
    m_ui->setupUi(this);
    SetUpForm(m_ui->treeView, m_ui->label_preview, m_ui->dateTimeEdit, m_ui->checkBox_seal, tr("日期章列表"),
              tr("日期章一"), QLatin1String(kDateStampTemplate));
}

CStamp_DateDlg::~CStamp_DateDlg() = default;

void CStamp_DateDlg::on_toolButton_Apply_clicked() {
    if (m_templatePath.isEmpty()) {
        Say(NoTemplateMessage());
        return;
    }
    if (m_ui->dateTimeEdit->text().isEmpty()) {
        Say(tr("请输入时间"));
        return;
    }
    m_dateText = m_ui->dateTimeEdit->text();
    RenderStamp(m_templatePath, false);
}
