// The dialog "导出类型": whether an invoice tree is exported with its stored
// element names and values ("导出原语义标签") or with Chinese titles
// ("导出汉字语义标签", the default). Built in code from the form's object
// names. GUI thread only.
#pragma once

#include <QDialog>

class IQD_App;
class QRadioButton;

class OFDExportType : public QDialog {
    Q_OBJECT
public:
    explicit OFDExportType(IQD_App* app, QWidget* parent = nullptr);

    bool IsTranslate() const { return m_translate; }

public slots:
    void on_toolButton_ok_clicked();
    void on_toolButton_cancel_clicked();

private:
    bool m_translate = true;
    QRadioButton* m_source = nullptr;
    QRadioButton* m_translated = nullptr;
};
