// The attachments panel of OFD and PDF windows ("FileAttachmentPanel",
// "附件面板"): one top-level row per attachment shown to the user, with its
// format, usage, time and size as detail rows. The tool strip opens the
// selected attachment (double click too); in OFD documents it also adds a
// local file and removes an attachment (with the edit permission; Delete
// removes too), both undoable, and exports one (with the export
// permission). PDF documents are listed and opened only.
//
// OFD rows carry the attachment's ID under Qt::UserRole (detail rows carry
// nothing); the entries themselves belong to the document model. GUI thread
// only; the panel container owns the widget, the widget its tree and strip.
#pragma once

#include <cstdint>

#include <QString>

#include "panels/CQD_PanelProxyBase.h"
#include "panels/CQD_PanelWidgetBase.h"
#include "panels/CQD_TreeWidget.h"

class CQD_OFD_FA_Instance;
class CQD_OFD_FileAttachmentMgr;
class CQD_PanelActionsMgr;
class IQD_App;
class IQD_Base_Document;
class QVBoxLayout;

namespace XK {
class CAttachment;
class CDocument;
class PdfDocument;
}  // namespace XK

class CQD_OFD_FAA_PanelWidget;

// The panel's action ids.
enum AttachmentPanelAction {
    kAttachmentOpen = 1001,
    kAttachmentAdd = 1002,
    kAttachmentExport = 1003,
    kAttachmentRemove = 1004,
};

// The attachments page of the active window's panel; null when that window
// has none yet.
CQD_OFD_FAA_PanelWidget* FindAttachmentPanel(IQD_App* app);

class CQD_FAA_PanelProxy : public CQD_PanelProxyBase {
public:
    explicit CQD_FAA_PanelProxy(IQD_App* app) : CQD_PanelProxyBase(app, kFileAttachmentPanel) {}
    IQD_PanelWidget* CreateWidget(QWidget* parent) override;
};

class CQD_FA_TreeWidget : public CQD_TreeWidget {
    Q_OBJECT
public:
    explicit CQD_FA_TreeWidget(CQD_OFD_FAA_PanelWidget* panel);

    // The attachment ID (OFD) or Filespec object (PDF, 0 for one that
    // cannot be opened) a row carries; false for a detail row or null.
    static bool GetItemId(QStandardItem* item, uint32_t* id);

    // The rows of the document's attachments; false when there is nothing
    // to list. Every row is expanded.
    bool FillAttachmentTree(IQD_Base_Document* document);
    // The entry's top-level row with its four detail rows at row (appended
    // when negative). With makeCurrent the row becomes current and every
    // row is expanded. The number of top-level rows minus 1.
    int AddOfdAttachmentItem(XK::CAttachment* entry, bool makeCurrent, int row);
    // A PDF embedded file's row with its format row at row (appended when
    // negative). The number of top-level rows minus 1.
    int AddPdfAttachmentItem(const QString& name, uint32_t specObject, int row);
    // Removes the first top-level row of the ID with its detail rows; its
    // index, or -1.
    int FindAndRemoveAttachmentRow(uint32_t id);

    // Open, remove and export follow the clicked row.
    void OnItemClicked(QStandardItem* item) override;

protected:
    // Opens the attachment of the row under the pointer (no expanding or
    // collapsing).
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CQD_OFD_FAA_PanelWidget* m_panel;
};

class CQD_OFD_FAA_PanelWidget : public CQD_PanelWidgetBase {
    Q_OBJECT
public:
    CQD_OFD_FAA_PanelWidget(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent);

    void InitPanel(IQD_ChildFrame* frame) override;
    void StopPanel() override {}
    void UpdatePanel(IQD_Base_Document* document) override;
    void OnPanelAction(int actionId) override;

    // Rows for entries added or put back elsewhere (the manager, the undo
    // item): made current, every row expanded.
    void AddAttachmentRow(XK::CAttachment* entry);
    void InsertAttachmentRow(XK::CAttachment* entry, int row);
    // The row of the ID goes; the buttons follow the new current row.
    void RemoveAttachmentRow(uint32_t id);

    // The visible entry of the current row; null for none.
    XK::CAttachment* GetSelectedAttachment() const;
    void OpenSelectedAttachment();
    void AddAttachmentFromDialog();
    void RemoveSelectedAttachment();
    void ExportSelectedAttachment();

    // Open, remove and export as the row allows: disabled for a detail row
    // or none, else open always and the others by the permissions. A PDF
    // row opens when it names a Filespec object.
    void UpdateButtons(QStandardItem* item);

    IQD_Base_Document* Document() const { return m_document; }
    bool IsPdf() const { return m_pdf; }
    XK::CDocument* SdkDocument() const;
    XK::PdfDocument* PdfDocument() const;
    CQD_FA_TreeWidget* Tree() const { return m_tree; }
    CQD_PanelActionsMgr* Actions() const { return m_actions; }
    CQD_OFD_FileAttachmentMgr* Manager() const;

protected:
    // Delete removes the selected attachment when the document may be
    // edited; every key then goes on as usual.
    void keyPressEvent(QKeyEvent* event) override;

private:
    CQD_OFD_FA_Instance* Module() const;
    bool CanEdit() const;
    bool CanExport() const;
    void ShowMessage(const QString& text);
    // Opens the embedded file of the current PDF row; false when the row
    // names none.
    bool OpenCurrentPdfAttachment();

    IQD_Base_Document* m_document = nullptr;
    CQD_PanelActionsMgr* m_actions = nullptr;
    CQD_FA_TreeWidget* m_tree = nullptr;
    QVBoxLayout* m_layout = nullptr;
    bool m_initialised = false;
    bool m_pdf = false;
};
