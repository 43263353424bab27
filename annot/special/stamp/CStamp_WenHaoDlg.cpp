#include "annot/special/stamp/CStamp_WenHaoDlg.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "app/WidgetStyles.h"
#include "ui_CStamp_WenHaoDlg.h"

CStamp_WenHaoDlg::CStamp_WenHaoDlg(IQD_App* app, QWidget* parent, StampUiSeams seams)
    : CStampTemplateDlg(app, parent, std::move(seams)), m_ui(std::make_unique<Ui::CStamp_WenHaoDlg>()) {
    m_ui->setupUi(this);
    SetUpForm(m_ui->treeView, m_ui->label_preview, m_ui->dateTimeEdit, m_ui->checkBox_seal, tr("文号章列表"),
              tr("文号章一"), QLatin1String(kDocNumStampTemplate));
    ApplyItemViewStyles({m_ui->lineEdit_Company, m_ui->lineEdit_Wenhao});
    m_abbreviation = tr("行政办公");
    m_number = QStringLiteral("123456");
    m_ui->lineEdit_Company->setText(m_abbreviation);
    m_ui->lineEdit_Wenhao->setText(m_number);
    m_ui->lineEdit_Wenhao->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,6}")), m_ui->lineEdit_Wenhao));
}

CStamp_WenHaoDlg::~CStamp_WenHaoDlg() = default;

StampTemplateTexts CStamp_WenHaoDlg::Texts() const {
    StampTemplateTexts texts = CStampTemplateDlg::Texts();
    texts.documentNumber = true;
    texts.abbreviation = m_abbreviation;
    texts.number = m_number;
    return texts;
}

void CStamp_WenHaoDlg::on_toolButton_Apply_clicked() {
    const QString abbreviation = m_ui->lineEdit_Company->text();
    const QString number = m_ui->lineEdit_Wenhao->text();
    const QString time = m_ui->dateTimeEdit->text();
    // The checks in their order; the first that fails is said.
    const struct {
        bool failed;
        QString message;
    } checks[] = {
        {m_templatePath.isEmpty(), NoTemplateMessage()},
        {abbreviation.isEmpty(), tr("简称不能为空")},
        {number.isEmpty(), tr("文号不能为空")},
        {abbreviation.size() > 4, tr("简称不能超过4个字")},
        {number.size() > 6, tr("文号不能超过6位")},
        {time.isEmpty(), tr("请输入时间")},
    };
    for (const auto& check : checks) {
        if (check.failed) {
            Say(check.message);
            return;
        }
    }
    m_dateText = time;
    m_abbreviation = PadStampAbbreviation(abbreviation);
    m_number = PadStampNumber(number);
    RenderStamp(m_templatePath, false);
}
