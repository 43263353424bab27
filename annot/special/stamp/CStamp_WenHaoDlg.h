// The document-number stamp dialog "选择文号章": the template "文号章一",
// the abbreviation (at most 4 characters, "行政办公" at first), the number
// (1 to 6 digits, "123456" at first) and the time; Apply checks them in
// turn, pads the abbreviation to 4 and the number to 6 characters with
// blanks and takes them into the preview. See CStampTemplateDlg for the
// rest. GUI thread only.
#pragma once

#include <memory>

#include "annot/special/stamp/CStampTemplateDlg.h"

namespace Ui {
class CStamp_WenHaoDlg;
}

class CStamp_WenHaoDlg : public CStampTemplateDlg {
    Q_OBJECT

public:
    CStamp_WenHaoDlg(IQD_App* app, QWidget* parent, StampUiSeams seams);
    ~CStamp_WenHaoDlg() override;

    // The applied texts, padded.
    QString GetAbbreviation() const { return m_abbreviation; }
    QString GetNumber() const { return m_number; }

private slots:
    void on_toolButton_Apply_clicked();

private:
    StampTemplateTexts Texts() const override;
    QString NoTemplateMessage() const override { return tr("请选择一个文号章"); }

    std::unique_ptr<Ui::CStamp_WenHaoDlg> m_ui;
    QString m_abbreviation;
    QString m_number;
};
