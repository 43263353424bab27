// The module "OFD_MultiDoc" and its window: an OFD package holding several
// documents opens as a list of its documents (the first page of each as a
// thumbnail) instead of its first document. From the list a document opens
// in an ordinary OFD window of its own (keyed "<path>#<number>"), is
// extracted into a new OFD file, or shows its properties.
//
// The window holds the package opened (and unlocked) the way an OFD
// document opens it, while it lives; it has no document object and no
// page view. Extraction writes the selected document through the read
// creator into a temporary file beside the target and renames it; the
// package's own file is never a target, and only a document that grants
// export may be extracted.
//
// GUI thread only. The window deletes itself when closed.
#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QModelIndex>

#include "app/IQD_Instance.h"
#include "docview/CQD_Base_ChildFrame.h"
#include "docview/FileFilterItem.h"
#include "docview/IQD_FileTypeControl.h"

class CQD_OFD_Document;
class QButtonGroup;
class QListView;
class QStandardItemModel;
namespace XK {
class CDocument;
}  // namespace XK

class CQD_Multidoc_ChildFrame final : public CQD_Base_ChildFrame {
    Q_OBJECT
public:
    static constexpr int kRoleDocument = Qt::UserRole;

    CQD_Multidoc_ChildFrame(IQD_App* app, QWidget* parent);
    ~CQD_Multidoc_ChildFrame() override;

    // Opens the package (prompting for an envelope's password or
    // certificate, or a protected package's, as an OFD document does) and
    // lists its documents with pages. False when it cannot be opened or a
    // prompt was cancelled (then without a failure message). A probe the
    // controller opened for the same file while it counted the documents is
    // taken over instead of opening the file again.
    bool LoadPackage(const QString& path, std::unique_ptr<CQD_OFD_Document> probe = nullptr);
    // Writes document index into a new package at target; false, with the
    // message shown and no file left, when it cannot.
    bool ExtractDocument(int index, const QString& target);
    XK::CDocument* GetPackageDocument(int index) const;
    // Whether the document grants export (its Permissions' Export).
    bool MayExtract(int index) const;

    // Where the window's messages go instead of a message box (tests).
    using MessageSink = std::function<void(const QString& text)>;
    void SetMessageSink(MessageSink sink) { m_messages = std::move(sink); }

    QListView* GetListView() const { return m_list; }
    QStandardItemModel* GetListModel() const { return m_model; }
    QButtonGroup* GetButtons() const { return m_buttons; }

    int GetDocType() override { return 4; }
    QWidget* GetDisplayView() override;
    QString GetSourceFileName() override { return m_path; }
    bool HasSidePanels() override { return false; }
    // The window has no view: the zoom and layout commands stay disabled.
    bool SupportsViewCommands() override { return false; }
    float GetZoom() override { return 0.0f; }
    int GetCurrentPageIndex() override { return 0; }
    void EnterFullScreen(bool enter) override;
    void ExitFullScreen(bool flag) override;

public slots:
    void toolbarButtonsClicked(int id);
    void OnListItemClicked(const QModelIndex& index);
    void OnListItemDbClicked(const QModelIndex& index);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateButtons(const QModelIndex& index);
    void OpenDocumentWindow(int index);
    void ShowMessage(const QString& text);

    IQD_App* m_app;
    QString m_path;
    std::unique_ptr<CQD_OFD_Document> m_package;
    QWidget* m_content = nullptr;
    QButtonGroup* m_buttons = nullptr;
    QListView* m_list = nullptr;
    QStandardItemModel* m_model = nullptr;
    MessageSink m_messages;
};

// " 文档属性": the package path and the document's DocInfo as stored.
class cmultidoc_propertydialog final : public QDialog {
    Q_OBJECT
public:
    cmultidoc_propertydialog(IQD_App* app, const QString& path, XK::CDocument* document, QWidget* parent);
};

class CQD_MultiDoc_FileTypeControl final : public IQD_FileTypeControl {
public:
    explicit CQD_MultiDoc_FileTypeControl(IQD_App* app);
    ~CQD_MultiDoc_FileTypeControl() override;

    // The controller adds no filter of its own to the open dialog.
    int GetFilterCount() override { return 0; }
    FileFilterItem* GetFilterInfo(int index) override;
    // An ".ofd" path (any letter case) whose package holds more than one
    // document.
    bool GetFilterForFile(const QString& path, bool& isPackage) override;
    bool OpenFromMemory(const char* /*data*/, qint64 /*size*/, const QString& /*title*/) override { return false; }
    bool OpenDocument(const QString& path, QIODevice* device = nullptr) override;
    bool CanSaveAs(const QString& /*suffix*/, IQD_Base_Document* /*document*/) override { return false; }
    bool SaveAs(const QString& /*path*/) override { return false; }
    bool IsOwnSuffix(const QString& /*suffix*/) override { return false; }

private:
    IQD_App* m_app;
    FileFilterItem m_item;
    // The package counted last, kept for the open that follows.
    QString m_probePath;
    std::unique_ptr<CQD_OFD_Document> m_probe;
};

class CQD_MultiDocInstance final : public IQD_Instance {
public:
    explicit CQD_MultiDocInstance(IQD_App* app);
    ~CQD_MultiDocInstance() override;
    QString GetName() override { return QStringLiteral("OFD_MultiDoc"); }

private:
    std::unique_ptr<CQD_MultiDoc_FileTypeControl> m_control;
};
