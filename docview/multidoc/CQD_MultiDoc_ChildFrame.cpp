/*
 * Lists the documents of an OFD package as thumbnails and lets the user open, extract or inspect
 * one. The controller counts the documents in GetFilterForFile and keeps the package it opened;
 * OpenDocument passes that package to a new window, whose LoadPackage fills the list. A row
 * carries its document's number in the package under kRoleDocument, and the clicks and buttons
 * work from that number, not from the row. The documents belong to the parser inside m_package, so
 * that package must stay open as long as the window uses them.
 */
#include "docview/multidoc/CQD_MultiDoc_ChildFrame.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "app/AppDialogs.h"
#include "app/ExportRendering.h"
#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/SafeFileWriter.h"
#include "app/WidgetStyles.h"
#include "docview/CQD_OFDProviderInstance.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_OFD_FileTypeControl.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/ListWindowParts.h"
#include "ofd/document/CDocInfo.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CPermissions.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/SaveOptions.h"

namespace {

const char kLockedTarget[] =
    "无法另存为此文档。它可能是只读的，或者正在被其他应用程序使用。请检查或者采用不同路径。";
const char kExtractFailed[] = "文档提取失败！";

IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

// The OFD controller, which counted the package's documents just before
// this controller was asked.
CQD_OFD_FileTypeControl* OfdControl(IQD_App* app) {
    // Null when the provider is not registered or is of another class; GetFilterForFile then opens
    // the package itself.
    auto* provider = dynamic_cast<CQD_OFDProviderInstance*>(app ? app->FindInstance(QStringLiteral("OFD_Provider"))
                                                                : nullptr);
    return provider ? provider->GetFileTypeControl() : nullptr;
}

}  // namespace

// ---- the window -----------------------------------------------------------------------------------

CQD_Multidoc_ChildFrame::CQD_Multidoc_ChildFrame(IQD_App* app, QWidget* parent)
    : CQD_Base_ChildFrame(app, parent), m_app(app) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The ids 0, 1 and 2 are the contract with toolbarButtonsClicked and UpdateButtons; a changed
    // id must change there too.
    const ListPage page = MakeListPage(
        this,
        {{0, QStringLiteral(":/res/open/open_24.png"), tr("打开"), tr("打开选定条目"), QStringLiteral("toolbar_open"),
          false},
         {1, QStringLiteral(":/res/open/save_24.png"), tr("保存"), tr("提取选定条目"), QStringLiteral("toolbar_save"),
          false},
         {2, QStringLiteral(":/res/open/property_24.png"), tr("属性"), tr("查看选定条目的属性"),
          QStringLiteral("toolbar_propety"), false}});
    m_content = page.page;
    m_buttons = page.buttons;
    m_list = page.list;
    ConnectListPage(page, this);
    m_model = new QStandardItemModel(this);
    m_list->setModel(m_model);
    SetupLayout(m_content, false, true, false);
}

// Defined here because the header only declares CQD_OFD_Document, and the unique_ptr needs the
// complete type to delete it.
CQD_Multidoc_ChildFrame::~CQD_Multidoc_ChildFrame() = default;

QWidget* CQD_Multidoc_ChildFrame::GetDisplayView() { return m_list; }

// Fills the list from the probe handed in, or from one opened here. The count from OpenProbe is
// not used; the number of documents is read from the parser in both cases.
bool CQD_Multidoc_ChildFrame::LoadPackage(const QString& path, std::unique_ptr<CQD_OFD_Document> probe) {
    m_path = path;
    int count = 0;
    if (!probe) probe = CQD_OFD_Document::OpenProbe(m_app, path, count);
    // A cancelled prompt turned the open-failure message off already.
    if (!probe || !probe->GetParser()) return false;
    // Kept as a member from here on: the list's later calls fetch their documents from this
    // parser.
    m_package = std::move(probe);
    XK::CParser* parser = m_package->GetParser();
    const int documents = parser->GetDocumentCount();
    if (documents <= 0) return false;
    for (int i = 0; i < documents; ++i) {
        XK::CDocument* document = parser->GetDocument(XK::DocRef{i, -1});
        // Skipped documents leave gaps in the numbers. With three documents, the second without
        // pages, the rows 0 and 1 read 文档1 and 文档3 and carry the numbers 0 and 2.
        if (!document || document->GetPageCount() <= 0) continue;
        PageBitmap bitmap = RenderOfdPageToFit(document, 0, kListThumbWidth, kListThumbHeight);
        // A first page that cannot be rendered still gets a row, with a stock icon, so the
        // document stays reachable.
        const QIcon icon = bitmap ? IconFromBitmap(*bitmap) : QIcon(QStringLiteral(":/res/open/test.png"));
        auto* item = new QStandardItem(icon, tr("文档%1").arg(i + 1));
        item->setEditable(false);
        item->setData(i, kRoleDocument);
        m_model->appendRow(item);
    }
    return true;
}

// Takes the number in the package, not the row. The result is null out of range or before a
// package is loaded, and otherwise belongs to the parser; callers must not delete it.
XK::CDocument* CQD_Multidoc_ChildFrame::GetPackageDocument(int index) const {
    XK::CParser* parser = m_package ? m_package->GetParser() : nullptr;
    if (!parser || index < 0 || index >= parser->GetDocumentCount()) return nullptr;
    return parser->GetDocument(XK::DocRef{index, -1});
}

// Asked for the state of the save button, before the save dialog and again in ExtractDocument, so
// the rule also holds for callers that bypass the toolbar.
bool CQD_Multidoc_ChildFrame::MayExtract(int index) const {
    XK::CDocument* document = GetPackageDocument(index);
    if (!document) return false;
    XK::CPermissions permissions;
    // A document without Permissions grants everything.
    return !document->GetPermissions(permissions) || permissions.GetExport();
}

// Called on a click or double click. An invalid index leaves the buttons as they are.
void CQD_Multidoc_ChildFrame::UpdateButtons(const QModelIndex& index) {
    if (!index.isValid()) return;
    const int document = index.data(kRoleDocument).toInt();
    m_buttons->button(0)->setEnabled(true);
    m_buttons->button(1)->setEnabled(MayExtract(document));
    m_buttons->button(2)->setEnabled(true);
}

void CQD_Multidoc_ChildFrame::OnListItemClicked(const QModelIndex& index) { UpdateButtons(index); }

void CQD_Multidoc_ChildFrame::OnListItemDbClicked(const QModelIndex& index) {
    if (!index.isValid()) return;
    UpdateButtons(index);
    OpenDocumentWindow(index.data(kRoleDocument).toInt());
}

// Passes the path and number to the provider, not the document held here, so the new window does
// not depend on this one's parser. Without a provider nothing happens.
void CQD_Multidoc_ChildFrame::OpenDocumentWindow(int index) {
    if (IQD_OFD_Provider* provider = OfdProvider(m_app)) provider->OpenPackageDocument(m_path, index);
}

void CQD_Multidoc_ChildFrame::toolbarButtonsClicked(int id) {
    const QModelIndex current = m_list->currentIndex();
    // The buttons act on the current row, so without one there is nothing to do.
    if (!current.isValid()) return;
    const int index = current.data(kRoleDocument).toInt();
    XK::CDocument* document = GetPackageDocument(index);
    if (!document) return;
    if (id == 0) {
        OpenDocumentWindow(index);
    } else if (id == 1) {
        if (!MayExtract(index)) return;
        // An empty name means that no target was chosen, and is no error to report.
        const QString target = ShowSaveFileDialog(m_app, this, QString(), m_path, {QStringLiteral("ofd")});
        if (!target.isEmpty()) ExtractDocument(index, target);
    } else if (id == 2) {
        cmultidoc_propertydialog dialog(m_app, m_path, document, this);
        dialog.exec();
    }
}

// A sink set through SetMessageSink takes the text in place of the modal box, so a caller can run
// without a user to close it.
void CQD_Multidoc_ChildFrame::ShowMessage(const QString& text) {
    if (m_messages) {
        m_messages(text);
        return;
    }
    ShowMessageBox(m_app ? m_app->GetMainWindow() : this, text, kIconWarning);
}

// Works in two stages: the selected document is saved as a whole package in memory, then those
// bytes are written through the safe writer. A refusal by the first check returns false without a
// message; the failures after it show one.
bool CQD_Multidoc_ChildFrame::ExtractDocument(int index, const QString& target) {
    XK::CParser* parser = m_package ? m_package->GetParser() : nullptr;
    if (!parser || !GetPackageDocument(index) || !MayExtract(index)) return false;
    // The package is read while the new one is written: its own file is
    // never the target.
    const QFileInfo source(m_path);
    const QFileInfo chosen(target);
    // Canonical paths resolve symbolic links, so a link to the package counts as the package
    // itself. The path is empty for a file that does not exist, hence the exists test first.
    if (chosen.exists() && chosen.canonicalFilePath() == source.canonicalFilePath()) {
        ShowMessage(tr(kLockedTarget));
        return false;
    }
    XK::SaveOptions options;
    options.SelectDocument(static_cast<uint32_t>(index));
    XK::CStreamRef written = XK::SavePackageToMemory(parser, options);
    std::string bytes;
    CSafeFileWriter writer;
    // The order matters: the writer opens the target only after the new package is complete and
    // not empty, so a failed save never reaches the user's file. fromRawData does not copy, so
    // bytes must live until the write is done.
    const bool ok = written && XK::ReadWholeStream(written.Get(), bytes) && !bytes.empty() &&
                    writer.Open(target, TargetRule::kReplace) &&
                    writer.Write(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))) &&
                    writer.Commit();
    if (!ok) {
        // Also reached when the chain broke before Open, so Cancel has to cope with a writer that
        // never opened.
        writer.Cancel();
        ShowMessage(tr(kExtractFailed));
    }
    return ok;
}

void CQD_Multidoc_ChildFrame::EnterFullScreen(bool enter) {
    if (enter) {
        // showFullScreen works on top-level windows only, so the frame first becomes one. Changing
        // the flags hides the widget, and the show call brings it back.
        setWindowFlags(Qt::Window);
        showFullScreen();
    }
    CQD_Base_ChildFrame::EnterFullScreen(enter);
}

void CQD_Multidoc_ChildFrame::ExitFullScreen(bool flag) {
    // Turns the frame back into a sub-window; the flag change hides it, so a show call must
    // follow.
    setWindowFlags(Qt::SubWindow);
    showMaximized();
    CQD_Base_ChildFrame::ExitFullScreen(flag);
}

void CQD_Multidoc_ChildFrame::closeEvent(QCloseEvent* event) {
    // The main frame drops the window from its own care before the base class handles the close,
    // which ends in the deletion set by WA_DeleteOnClose.
    if (IQD_MainFrame* main = m_app ? m_app->GetMainFrame() : nullptr) main->CloseChildFrame(this);
    CQD_Base_ChildFrame::closeEvent(event);
}

// ---- the properties dialog --------------------------------------------------------------------

cmultidoc_propertydialog::cmultidoc_propertydialog(IQD_App* app, const QString& path, XK::CDocument* document,
                                                   QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("cmultidoc_propertydialog"));
    setWindowTitle(tr(" 文档属性"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
    // The children sit at fixed coordinates without a layout, so the size is fixed too.
    setFixedSize(405, 253);
    // Without a document or its info the values below stay blank, and only the path is filled in.
    XK::CDocInfo* info = document ? document->GetDocInfo(true) : nullptr;
    // Caption and value share a row through the same y: the title uses 70 for both, with the
    // caption at x 10 to 90 and the value from 110.
    auto caption = [this](const char* object, const QString& text, int y) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QLatin1String(object));
        label->setGeometry(10, y, 80, 20);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    auto value = [this](const char* object, const std::wstring& text, int y) {
        auto* label = new QLabel(QString::fromStdWString(text), this);
        label->setObjectName(QLatin1String(object));
        label->setGeometry(110, y, 261, 20);
    };
    caption("label", tr("文件名："), 10);
    // A read-only line edit, unlike the labels below, lets a long path be scrolled and copied.
    auto* file = new QLineEdit(QDir::toNativeSeparators(path), this);
    file->setObjectName(QStringLiteral("lineEdit"));
    file->setReadOnly(true);
    file->setGeometry(110, 7, 261, 20);
    caption("label_3", tr("文件ID："), 40);
    caption("label_6", tr("标题："), 70);
    caption("label_7", tr("作者："), 100);
    caption("label_8", tr("创建者："), 130);
    caption("label_4", tr("修改时间："), 160);
    caption("label_5", tr("创建时间："), 190);
    value("label_dodid", info ? info->GetDocID() : std::wstring(), 40);
    value("label_dodtitle", info ? info->GetTitle() : std::wstring(), 70);
    value("label_author", info ? info->GetAuthor() : std::wstring(), 100);
    value("label_creator", info ? info->GetCreator() : std::wstring(), 130);
    value("label_modtime", info ? info->GetModDate() : std::wstring(), 160);
    value("label_createtime", info ? info->GetCreationDate() : std::wstring(), 190);
    auto* ok = new QPushButton(tr("确定"), this);
    ok->setObjectName(QStringLiteral("pushButton"));
    ok->setGeometry(270, 220, 75, 23);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Comes after the last child is made, so that the whole dialog is there to be scaled.
    ScaleWidgetForDpi(app, this);
    ApplyItemViewStyles({file});
}

// ---- the controller and the module ------------------------------------------------------------

CQD_MultiDoc_FileTypeControl::CQD_MultiDoc_FileTypeControl(IQD_App* app)
    : m_app(app), m_item(QObject::tr("*.ofd"), QObject::tr("OFD Files(*.ofd)"), QObject::tr("OFD文档(*.ofd)")) {}

CQD_MultiDoc_FileTypeControl::~CQD_MultiDoc_FileTypeControl() = default;

// The index is ignored because there is a single item. GetFilterCount returns 0, so the item
// serves mainly as the pattern for GetFilterForFile.
FileFilterItem* CQD_MultiDoc_FileTypeControl::GetFilterInfo(int /*index*/) { return &m_item; }

// Decides whether a path belongs to this controller, and keeps the opened package for the
// OpenDocument that follows. The former probe goes first, so a refused path leaves none behind.
bool CQD_MultiDoc_FileTypeControl::GetFilterForFile(const QString& path, bool& isPackage) {
    isPackage = false;
    m_probe.reset();
    m_probePath.clear();
    const QString suffix = QFileInfo(path).suffix();
    // compare returns 0 on equality, so a nonzero result refuses the file. "A.OFD" becomes
    // "*.ofd", matches the pattern and goes on.
    if (suffix.isEmpty() || QStringLiteral("*.%1").arg(suffix.toLower()).compare(m_item.patterns, Qt::CaseInsensitive))
        return false;
    // The OFD controller counted the documents just before (it is asked
    // first) and kept what it opened: no second prompt, no second read.
    int count = -2;
    std::unique_ptr<CQD_OFD_Document> probe;
    CQD_OFD_FileTypeControl* ofd = OfdControl(m_app);
    if (!ofd || !ofd->TakeCountedPackage(path, count, probe)) probe = CQD_OFD_Document::OpenProbe(m_app, path, count);
    // One document, none or a failed count is refused here, and the local probe closes with the
    // return.
    if (count <= 1) return false;
    isPackage = true;
    m_probePath = path;
    m_probe = std::move(probe);
    return true;
}

bool CQD_MultiDoc_FileTypeControl::OpenDocument(const QString& path, QIODevice* device) {
    if (device || !m_app || !m_app->GetMainFrame()) return false;
    // The probe fits only the path it was opened for, and serves once: it is moved out or dropped
    // here, and LoadPackage opens the file itself when it gets null.
    std::unique_ptr<CQD_OFD_Document> probe = path == m_probePath ? std::move(m_probe) : nullptr;
    m_probe.reset();
    m_probePath.clear();
    IQD_MainFrame* main = m_app->GetMainFrame();
    auto* frame = new CQD_Multidoc_ChildFrame(m_app, m_app->GetMainWindow());
    frame->setWindowTitle(QFileInfo(path).fileName());
    // The package is read before the window joins the document area, so
    // that a failed or cancelled open leaves nothing to close.
    if (!frame->LoadPackage(path, std::move(probe)) || !main->AddChildFrame(frame)) {
        // The frame was never shown, so it is deleted directly instead of being closed; a package
        // it had taken over goes with it.
        delete frame;
        return false;
    }
    frame->show();
    if (m_app->IsReadingMode()) frame->HideSidePanels();
    if (QWidget* bar = frame->GetStatusBarWidget()) bar->hide();
    return true;
}

CQD_MultiDocInstance::CQD_MultiDocInstance(IQD_App* app)
    : m_control(std::make_unique<CQD_MultiDoc_FileTypeControl>(app)) {
    // The app receives a bare pointer while m_control keeps ownership, so the control lives
    // exactly as long as this instance.
    if (app) app->RegisterFileTypeControl(m_control.get());
}

CQD_MultiDocInstance::~CQD_MultiDocInstance() = default;
