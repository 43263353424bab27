// The namespace check dialog ("命名空间检测"): the namespace faults of the
// active OFD document, one row per part in the order of the part names
// (error text, part name), and the choice "一键修复" with the path the
// repaired copy goes to, picked through "浏览" only. Accepted through
// "确定": IsRepair and GetSavePath hold the choice; with the repair checked
// and no path, "请选择保存路径" is shown and the dialog stays open. The
// dialog repairs nothing itself (the main window's namespace command does).
// GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <QDialog>
#include <QString>
#include <QStringList>

class IQD_App;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

// The path proposed for the repaired copy: "<folder>/<name>-修复.ofd" beside
// the document's file (its name without the last suffix), or
// "<desktop>/未命名.ofd" for a document without a file.
QString NamespaceRepairProposal(const QString& sourceFile, const QString& desktopFolder);

// A part name as the check reports it (the entry's bytes in the package) as
// text: UTF-8 when it is valid UTF-8, otherwise GB18030.
QString NamespacePartName(const std::string& entryName);

class CQD_NameSpaceCheckDlg : public QDialog {
    Q_OBJECT
public:
    // (parent, title, proposed path, suffixes) -> the chosen path, empty
    // when cancelled.
    using SaveFileFn = std::function<QString(QWidget* parent, const QString& title, const QString& proposed,
                                             const QStringList& suffixes)>;
    using MessageFn = std::function<void(const QString& text)>;

    // faults: part name -> error text, as the document's check found them.
    CQD_NameSpaceCheckDlg(IQD_App* app, const std::map<std::string, QString>& faults, QWidget* parent = nullptr);
    ~CQD_NameSpaceCheckDlg() override;

    // Seams: the save dialog (default ShowSaveFileDialog) and the message
    // box (default ShowMessageBox over the main window).
    void SetSaveFileDialog(SaveFileFn fn) { m_saveFile = std::move(fn); }
    void SetMessageBox(MessageFn fn) { m_message = std::move(fn); }

    bool IsRepair() const { return m_repair; }
    QString GetSavePath() const { return m_savePath; }

    QTableWidget* Table() const { return m_table; }
    QCheckBox* RepairBox() const { return m_repairBox; }
    QLineEdit* PathEdit() const { return m_path; }
    QToolButton* BrowseButton() const { return m_browse; }
    QPushButton* OkButton() const { return m_ok; }

private slots:
    void on_checkBox_Repair_clicked();
    void on_toolButton_Browse_clicked();
    void on_pushButton_clicked();

private:
    IQD_App* m_app;
    SaveFileFn m_saveFile;
    MessageFn m_message;
    bool m_repair = false;
    QString m_savePath;
    QTableWidget* m_table = nullptr;
    QCheckBox* m_repairBox = nullptr;
    QLineEdit* m_path = nullptr;
    QToolButton* m_browse = nullptr;
    QPushButton* m_ok = nullptr;
};
