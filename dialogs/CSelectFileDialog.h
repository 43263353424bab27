// The batch conversion dialog "转换" (command 10402 of "OFD_Convertor"):
// the user adds images, text, PDF and CEB files (one row each, with its
// state "未转换", "正在转换...", "转换成功" or "转换失败", the reason of a
// failure as the state's tip, and a "删除" button), chooses a destination
// folder that takes new files, and converts every row into OFD there. The
// overwrite question is asked once per batch, at the first output that
// exists; "否" gives every output of the batch its copy name.
//
// A run copies the rows, holds off adding, deleting and starting, and
// waits in a local event loop for the conversion thread (CConvertFileThread)
// under a progress window with a cancel button; the rows' states and the
// bar arrive as queued signals. Converted files are not opened.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QString>
#include <QStringList>

class IQD_App;
class IQD_UIProgress;

namespace Ui {
class CSelectFileDialog;
}

class CSelectFileDialog : public QDialog {
    Q_OBJECT

public:
    // The dialogs the dialog runs, replaceable for tests: the files chosen
    // (caption, start folder, filter), a folder (caption, start folder;
    // empty when cancelled), a message (text), the overwrite question
    // (path; true for "是").
    using FilesFn = std::function<QStringList(const QString& caption, const QString& start, const QString& filter)>;
    using FolderFn = std::function<QString(const QString& caption, const QString& start)>;
    using MessageFn = std::function<void(const QString& text)>;
    using OverwriteFn = std::function<bool(const QString& path)>;

    CSelectFileDialog(IQD_App* app, QWidget* parent);
    ~CSelectFileDialog() override;

    void SetFilesFunction(FilesFn fn) { m_chooseFiles = std::move(fn); }
    void SetFolderFunction(FolderFn fn) { m_chooseFolder = std::move(fn); }
    void SetMessageFunction(MessageFn fn) { m_message = std::move(fn); }
    void SetOverwriteFunction(OverwriteFn fn) { m_confirmOverwrite = std::move(fn); }

    // The filter of the add dialog; a chosen file is added when its last
    // suffix (lower case) is part of it.
    static QString FileFilter();

    // Folder cell + name cell of the row; empty for a missing row or cell.
    QString GetRowFilePath(int row) const;
    // The first row of exactly that source path, -1 when none.
    int FindRow(const QString& path) const;
    // Appends a row for path ("\" read as "/") and enables "转换".
    void AddRow(const QString& path);
    void DeleteRow(int row);
    int RowCount() const;
    QString RowState(int row) const;
    // Whether a conversion is running (between the start and the end of
    // the wait).
    bool IsConverting() const { return m_converting; }

signals:
    void sigSetProgressValue(int value);
    void sigSetProgressDes(const QString& text);
    void sigSetRowDes(int row, const QString& text);

private slots:
    void onSetProgressValue(int value);
    void onSetProgressDes(const QString& text);
    void onSetRowDes(int row, const QString& text);
    void on_pushButton_selectfile_clicked();
    void on_pushButton_ChoosePath_clicked();
    void on_pushButton_ok_clicked();
    void onBtnDeleteClicked();

private:
    void SetRowState(int row, const QString& text, const QString& why);
    void SetRowsEditable(bool editable);

    std::unique_ptr<Ui::CSelectFileDialog> m_ui;
    IQD_App* m_app;
    IQD_UIProgress* m_progress = nullptr;
    bool m_converting = false;
    FilesFn m_chooseFiles;
    FolderFn m_chooseFolder;
    MessageFn m_message;
    OverwriteFn m_confirmOverwrite;
};
