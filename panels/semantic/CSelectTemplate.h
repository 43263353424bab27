// The dialog "模板选择": the files of a template folder, one row each; "确定"
// chooses the current row (nothing chosen without one) and "取消" closes.
// Built in code from the form's object names. GUI thread only.
#pragma once

#include <QDialog>
#include <QString>

class IQD_App;
class QListWidget;

class CSelectTemplate : public QDialog {
    Q_OBJECT
public:
    CSelectTemplate(IQD_App* app, const QString& folder, QWidget* parent = nullptr);

    // The folder followed by the chosen file name; empty when none.
    QString GetSelectedPath() const { return m_path; }
    QListWidget* List() const { return m_list; }

public slots:
    void on_toolButton_ok_clicked();
    void on_toolButton_cancel_clicked();

private:
    IQD_App* m_app;
    QString m_folder;
    QString m_path;
    QListWidget* m_list = nullptr;
};
