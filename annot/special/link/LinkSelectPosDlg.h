// "创建链接": what a new link does. Four exclusive choices: open a web
// address (typed into lineEdit_Url, which takes only text that matches or
// can still grow into a match of the address pattern), go to a position
// picked in "设置跳转位置" (ViewDocDlg), play a sound or video file, or open
// a file that becomes an attachment. OK refuses incomplete or invalid input
// with a message and keeps the dialog open.
//
// The browse button refuses files that do not exist, sound-or-video files
// of other types (silently) and program files: the fifteen Windows kinds,
// the launchers of both systems and whatever the MIME database types as an
// executable, a shell script, a desktop entry or a shared library.
//
// Messages and the open dialog are the annotation module's (scripted in
// tests); the nested dialogs run through DialogRunner. GUI thread only;
// modal, on its caller's stack.
#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

class IQD_App;
class QButtonGroup;

namespace Ui {
class LinkSelectPosDlg;
}

class LinkSelectPosDlg : public QDialog {
    Q_OBJECT

public:
    enum Kind { kUrl = 0, kPosition = 1, kMedia = 2, kAttachment = 3 };

    LinkSelectPosDlg(IQD_App* app, QWidget* parent);
    ~LinkSelectPosDlg() override;

    int GetActionKind() const { return m_kind; }
    QString GetUrl() const { return m_url; }
    // Page index (-1 until a position was picked) and page millimetres.
    void GetDestination(int& pageIndex, float& x, float& y) const;
    QString GetFilePath() const { return m_filePath; }

    // The address pattern, matched whole and case-insensitively, with
    // Unicode word characters.
    static const QString& UrlPattern();
    static bool IsUrlAccepted(const QString& text);
    // Whether a file of that path may not become an attachment or a media
    // file: by its suffix (any case) or by the type its content shows.
    static bool IsRefusedFile(const QString& path, QString* shownSuffix = nullptr);
    // The filter of the sound-or-video files.
    static const QString& MediaFilter();

    // Runs a nested modal dialog (this one from the link tool, the
    // position dialog from here); QDialog::exec unless a test set another.
    using DialogRunner = std::function<int(QDialog& dialog)>;
    static void SetDialogRunner(DialogRunner runner);
    static int RunDialog(QDialog& dialog);

private slots:
    void on_radioButton_gotoview_toggled(bool checked);
    void on_radioButton_gotourl_toggled(bool checked);
    void on_pushButton_Setpos_clicked();
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();
    void on_radioButton_addvideo_toggled(bool checked);
    void on_radioButton_addfileattach_toggled(bool checked);
    void on_toolButton_browser_clicked();

private:
    void SetStates(int kind, bool url, bool position, bool browse);
    void Message(const QString& text);

    IQD_App* m_app;
    std::unique_ptr<Ui::LinkSelectPosDlg> m_ui;
    QButtonGroup* m_group = nullptr;
    int m_kind = kUrl;
    QString m_url;
    int m_pageIndex = -1;
    float m_x = 0.0f;
    float m_y = 0.0f;
    QString m_filePath;
};
