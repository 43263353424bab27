// The trace-source builder ("溯源demo"): the user picks a city and one of
// its counties; accepted, GetCode holds their 32-character code (see
// TraceSourceCode.h), otherwise it stays empty. GUI thread only.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QDialogButtonBox;

class CTraceSourceDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTraceSourceDlg(QWidget* parent = nullptr);

    QString GetCode() const { return m_code; }

    QComboBox* CityBox() const { return m_city; }
    QComboBox* CountyBox() const { return m_county; }
    QDialogButtonBox* ButtonBox() const { return m_buttons; }

private slots:
    void on_comboBox_City_currentIndexChanged(int index);
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    void FillCounties();

    QComboBox* m_city = nullptr;
    QComboBox* m_county = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QString m_code;
};
