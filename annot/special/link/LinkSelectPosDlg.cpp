/*
 * Collects what a new link does. Checking a radio button goes through SetStates, which records the
 * kind and enables only the controls that choice needs; the browse button then fills the path box,
 * and the position button stores a picked point. OK tests the input of the checked button and
 * copies an address or file path into the members the getters return, so those two are current
 * only after the dialog was accepted. Messages and the file dialog prefer the annotation module's
 * seams when these are set.
 */
#include "annot/special/link/LinkSelectPosDlg.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStandardPaths>

#include "annot/AnnotUiSeams.h"
#include "annot/CQD_BA_Instance.h"
#include "annot/special/link/ViewDocDlg.h"
#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/WidgetStyles.h"
#include "ui_LinkSelectPosDlg.h"

namespace {

// One runner serves all dialogs of this class; it starts empty, which makes RunDialog fall back to
// exec.
LinkSelectPosDlg::DialogRunner& Runner() {
    static LinkSelectPosDlg::DialogRunner runner;
    return runner;
}

QRegularExpression UrlExpression() {
    return QRegularExpression(LinkSelectPosDlg::UrlPattern(), QRegularExpression::CaseInsensitiveOption |
                                                                  QRegularExpression::UseUnicodePropertiesOption);
}

QString DesktopFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return !desktop.isEmpty() && QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

}  // namespace

const QString& LinkSelectPosDlg::UrlPattern() {
    static const QString pattern = QStringLiteral("((http|https|ftp)://|(www)\\.)(\\w+)(\\.?[\\.a-z0-9/:?%&=\\-_+#;]*)");
    return pattern;
}

bool LinkSelectPosDlg::IsUrlAccepted(const QString& text) {
    // Anchoring makes the expression cover the entire text; without it an address in the middle of
    // a sentence would be accepted.
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(UrlPattern()),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::UseUnicodePropertiesOption);
    return whole.match(text).hasMatch();
}

const QString& LinkSelectPosDlg::MediaFilter() {
    static const QString filter =
        QStringLiteral("常见音视频文件 (*.wav *.wma *.mp3 *.ogg *.avi *.mp4 *.mpeg *.mpg *.ra *.rm *.rmvb)");
    return filter;
}

bool LinkSelectPosDlg::IsRefusedFile(const QString& path, QString* shownSuffix) {
    static const QStringList kinds = {
        // The Windows kinds that were always refused.
        QStringLiteral("vbs"), QStringLiteral("vb"), QStringLiteral("url"), QStringLiteral("reg"),
        QStringLiteral("ocx"), QStringLiteral("lnk"), QStringLiteral("jse"), QStringLiteral("js"),
        QStringLiteral("exe"), QStringLiteral("dll"), QStringLiteral("ins"), QStringLiteral("inf"),
        QStringLiteral("crt"), QStringLiteral("cer"), QStringLiteral("acm"),
        // Launchers of both systems.
        QStringLiteral("bat"), QStringLiteral("cmd"), QStringLiteral("com"), QStringLiteral("scr"),
        QStringLiteral("msi"), QStringLiteral("ps1"), QStringLiteral("hta"), QStringLiteral("pif"),
        QStringLiteral("wsf"), QStringLiteral("jar"), QStringLiteral("appimage"), QStringLiteral("sh"),
        QStringLiteral("desktop")};
    const QFileInfo info(path);
    // suffix() is the part after the last dot, so "Setup.EXE" gives "exe" and "a.tar.gz" gives
    // "gz".
    const QString suffix = info.suffix().toLower();
    if (shownSuffix) *shownSuffix = suffix;
    if (!suffix.isEmpty() && kinds.contains(suffix)) return true;
    // What the content shows, whatever the name says.
    static const char* const kTypes[] = {"application/x-executable", "application/x-sharedlib",
                                         "application/x-shellscript", "application/x-desktop",
                                         "application/x-pie-executable", "application/x-msdownload",
                                         "application/vnd.microsoft.portable-executable"};
    // MatchContent ignores the name, so a program renamed to "a.txt" is still judged by its bytes;
    // a suffix on the list has returned above without this read.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent);
    for (const char* name : kTypes) {
        if (type.inherits(QString::fromLatin1(name))) {
            // A file without a suffix would leave the caller's message blank, so the detected
            // type's usual suffix, if it has one, is shown instead.
            if (shownSuffix && suffix.isEmpty()) *shownSuffix = type.preferredSuffix();
            return true;
        }
    }
    return false;
}

void LinkSelectPosDlg::SetDialogRunner(DialogRunner runner) { Runner() = std::move(runner); }

int LinkSelectPosDlg::RunDialog(QDialog& dialog) { return Runner() ? Runner()(dialog) : dialog.exec(); }

LinkSelectPosDlg::LinkSelectPosDlg(IQD_App* app, QWidget* parent)
    : QDialog(parent), m_app(app), m_ui(std::make_unique<Ui::LinkSelectPosDlg>()) {
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    m_group->addButton(m_ui->radioButton_gotoview);
    m_group->addButton(m_ui->radioButton_gotourl);
    m_group->addButton(m_ui->radioButton_addvideo);
    m_group->addButton(m_ui->radioButton_addfileattach);
    // setChecked signals only a change, so the states are also set directly below; a button
    // already checked in the form would signal nothing.
    m_ui->radioButton_gotourl->setChecked(true);
    // A toggle before the connection by name: set the states here.
    SetStates(kUrl, true, false, false);
    // The validator is a child of the line edit, which deletes it. Unfinished text such as "www"
    // may stand in the box, so OK tests the address again.
    m_ui->lineEdit_Url->setValidator(new QRegularExpressionValidator(UrlExpression(), m_ui->lineEdit_Url));
    m_pageIndex = -1;
    ApplyItemViewStyles({m_ui->lineEdit_Url, m_ui->lineEdit_filepath});
}

LinkSelectPosDlg::~LinkSelectPosDlg() = default;

void LinkSelectPosDlg::GetDestination(int& pageIndex, float& x, float& y) const {
    pageIndex = m_pageIndex;
    x = m_x;
    y = m_y;
}

void LinkSelectPosDlg::Message(const QString& text) {
    CQD_BA_Instance* module = FindAnnotModule(m_app);
    if (module && module->Seams().message)
        module->Seams().message(text);
    else
        ShowMessageBox(nullptr, text, kIconInformation);
}

void LinkSelectPosDlg::SetStates(int kind, bool url, bool position, bool browse) {
    m_kind = kind;
    m_ui->lineEdit_Url->setEnabled(url);
    m_ui->pushButton_Setpos->setEnabled(position);
    m_ui->toolButton_browser->setEnabled(browse);
}

// The button that loses its check is signalled too, with false; the toggled slots ignore that and
// act on the new choice.
void LinkSelectPosDlg::on_radioButton_gotourl_toggled(bool checked) {
    if (checked) SetStates(kUrl, true, false, false);
}

void LinkSelectPosDlg::on_radioButton_gotoview_toggled(bool checked) {
    if (checked) SetStates(kPosition, false, true, false);
}

void LinkSelectPosDlg::on_radioButton_addvideo_toggled(bool checked) {
    if (!checked) return;
    SetStates(kMedia, false, false, true);
    // Both file kinds share this box, so a path picked as an attachment, without the media filter,
    // must not stay for the media kind.
    m_ui->lineEdit_filepath->clear();
}

void LinkSelectPosDlg::on_radioButton_addfileattach_toggled(bool checked) {
    if (!checked) return;
    SetStates(kAttachment, false, false, true);
    m_ui->lineEdit_filepath->clear();
}

void LinkSelectPosDlg::on_pushButton_cancel_clicked() { reject(); }

void LinkSelectPosDlg::on_pushButton_ok_clicked() {
    if (m_ui->radioButton_gotourl->isChecked()) {
        const QString text = m_ui->lineEdit_Url->text();
        if (text.isEmpty()) return Message(tr("请输入要打开的url地址"));
        if (!IsUrlAccepted(text)) return Message(tr("url地址不正确，请重新输入正确的url地址"));
        m_url = text;
    } else if (m_ui->radioButton_gotoview->isChecked()) {
        // -1 means no position was picked; an earlier pick survives switching to another choice
        // and back, since the toggled slots leave it alone.
        if (m_pageIndex == -1) return Message(tr("请选择跳转位置"));
    } else if (m_ui->radioButton_addvideo->isChecked()) {
        const QString path = m_ui->lineEdit_filepath->text();
        if (path.isEmpty()) return Message(tr("请选择要打开的音频或视频文件"));
        // Undoes the native form shown in the box: on Windows "C:\a.mp3" is stored as "C:/a.mp3".
        m_filePath = QDir::fromNativeSeparators(path);
    } else if (m_ui->radioButton_addfileattach->isChecked()) {
        const QString path = m_ui->lineEdit_filepath->text();
        if (path.isEmpty()) return Message(tr("请选择要打开的附件文件"));
        m_filePath = QDir::fromNativeSeparators(path);
        m_kind = kAttachment;
    }
    accept();
}

void LinkSelectPosDlg::on_toolButton_browser_clicked() {
    const QString filter = m_kind == kMedia ? MediaFilter() : m_kind == kAttachment ? tr("所有文件 (*.*)") : QString();
    CQD_BA_Instance* module = FindAnnotModule(m_app);
    const QString caption = tr("选择文件");
    const QString path = module && module->Seams().openFile
                             ? module->Seams().openFile(caption, DesktopFolder(), filter)
                             : ShowOpenFileDialog(m_app, this, caption, DesktopFolder(), filter);
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    if (!info.exists()) return Message(tr("文件不存在，请检查。"));
    const QString suffix = info.suffix().toLower();
    if (m_kind == kMedia && !filter.contains(suffix)) return;
    QString shown;
    if (IsRefusedFile(path, &shown)) return Message(tr("不能添加\"%1\"格式的文件为附件。").arg(shown));
    m_ui->lineEdit_filepath->setText(QDir::toNativeSeparators(path));
}

void LinkSelectPosDlg::on_pushButton_Setpos_clicked() {
    ViewDocDlg dialog(m_app, nullptr);
    // The members are written only after both tests, so a cancelled dialog or one without a
    // preview keeps the earlier pick and its label.
    if (RunDialog(dialog) != QDialog::Accepted) return;
    QPointF point;
    if (!dialog.GetPagePoint(point)) return;
    m_pageIndex = dialog.GetPageIndex();
    m_x = static_cast<float>(point.x());
    m_y = static_cast<float>(point.y());
    // The label counts pages from 1 and cuts the millimetres to whole numbers: index 0 at (12.9,
    // 30.2) shows page 1 and (12,30), while the members keep the fractions.
    m_ui->label_pos->setText(tr("跳转位置：第%1页，文档坐标(%2,%3)")
                                 .arg(m_pageIndex + 1)
                                 .arg(static_cast<int>(m_x))
                                 .arg(static_cast<int>(m_y)));
}
