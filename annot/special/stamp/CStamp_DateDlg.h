// The date stamp dialog "选择日期章": the template "日期章一" and the time
// (format "yyyy-MM-dd hh"); Apply takes the time into the preview. See
// CStampTemplateDlg for the rest. GUI thread only.
#pragma once

#include <memory>

#include "annot/special/stamp/CStampTemplateDlg.h"

namespace Ui {
class CStamp_DateDlg;
}

class CStamp_DateDlg : public CStampTemplateDlg {
    Q_OBJECT

public:
    CStamp_DateDlg(IQD_App* app, QWidget* parent, StampUiSeams seams);
    ~CStamp_DateDlg() override;

private slots:
    // Without a template "请选择一个日期章", without a time "请输入时间";
    // otherwise the time becomes the applied date text and the preview is
    // drawn.
    void on_toolButton_Apply_clicked();

private:
    QString NoTemplateMessage() const override { return tr("请选择一个日期章"); }

    std::unique_ptr<Ui::CStamp_DateDlg> m_ui;
};
