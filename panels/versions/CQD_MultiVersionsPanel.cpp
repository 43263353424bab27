/*
 * Lists a document's versions in a tree and opens the one the user clicks. InitPanel builds the
 * tree and FillVersionTree gives it one row per version, each carrying its model pointer as item
 * data. A click reads that pointer back through VersionOfItem, turns it into a list position with
 * VersionPositionToOpen and passes the source file name and position to the OFD provider. The rows
 * borrow their versions, so the document must outlive the tree's use of them.
 */
#include "panels/versions/CQD_MultiVersionsPanel.h"

#include <QVBoxLayout>

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CVersion.h"
#include "ofd/document/CVersions.h"
#include "panels/PanelDocument.h"

namespace {

QString Text(const std::wstring& text) { return QString::fromStdWString(text); }

}  // namespace

IQD_PanelWidget* CQD_MultiVersionsPanelProxy::CreateWidget(QWidget* parent) {
    return new CQD_MultiVersionsPanelWidget(App(), this, parent);
}

// With Index values 1, 2, 3 the second version gives byIndex 1, whose entry carries Index 2, so 1
// is returned. With 3, 1, 2 the first version gives byIndex 2, whose entry carries Index 2 and not
// 3, so its own position 0 is returned.
int VersionPositionToOpen(const XK::CVersions* list, const XK::CVersion* version) {
    if (!list || !version) return -1;
    int position = -1;
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetVersion(i) == version) position = i;
    // Membership is settled before Index is used, so a version from another list gives -1 even if
    // its Index would fall in range.
    if (position < 0) return -1;
    const int byIndex = version->GetIndex() - 1;
    // An Index of 0 gives byIndex -1; the range test catches that and leaves the version's own
    // position as the answer.
    const XK::CVersion* there = byIndex >= 0 && byIndex < list->GetCount() ? list->GetVersion(byIndex) : nullptr;
    return there && there->GetIndex() == version->GetIndex() ? byIndex : position;
}

CQD_MultiVersionsTreeWidget::CQD_MultiVersionsTreeWidget(IQD_App* app, IQD_ChildFrame* frame, QWidget* parent)
    : CQD_TreeWidget(parent), m_app(app), m_frame(frame) {
    setObjectName(QStringLiteral("versionTree"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

XK::CVersion* CQD_MultiVersionsTreeWidget::VersionOfItem(QStandardItem* item) {
    const QVariant data = item ? item->data(Qt::UserRole) : QVariant();
    // The stored type must be exactly void*, as FillVersionTree wraps it. A null item or a row
    // without such data gives null, which callers take as "not a version row".
    return data.metaType() == QMetaType::fromType<void*>() ? static_cast<XK::CVersion*>(data.value<void*>())
                                                           : nullptr;
}

bool CQD_MultiVersionsTreeWidget::FillVersionTree(IQD_Base_Document* document) {
    if (!document || GetTopLevelCount() > 0) return false;
    XK::CDocument* model = PanelSdkDocument(document);
    XK::CVersions* list = model ? model->GetVersions() : nullptr;
    if (!list) return false;
    // Kept only once a version list was found; OnItemClicked does nothing while it is null.
    m_document = document;
    for (int i = 0; i < list->GetCount(); ++i) {
        XK::CVersion* version = list->GetVersion(i);
        // A null entry gets no row but still uses up its number: with the second of three null,
        // the rows read 1 and 3, in step with list positions.
        if (!version) continue;
        QString text = tr("版本%1").arg(i + 1);
        if (version->IsCurrent()) text += tr("(默认)");
        QStandardItem* row = AddItem(nullptr, text, QVariant::fromValue(static_cast<void*>(version)));
        row->setEditable(false);
        AddVersionDetails(row);
        // Only the current version starts unfolded; the others show their title row alone.
        setExpanded(row->index(), version->IsCurrent());
    }
    return true;
}

void CQD_MultiVersionsTreeWidget::AddVersionDetails(QStandardItem* versionRow) {
    XK::CVersion* version = VersionOfItem(versionRow);
    if (!version) return;
    const auto add = [&](const QString& text) { AddItem(versionRow, text)->setEditable(false); };
    add(QStringLiteral("版本标识:%1").arg(version->GetID()));
    if (!version->GetName().empty()) add(QStringLiteral("版本名称:%1").arg(Text(version->GetName())));
    if (!version->GetVersion().empty()) add(QStringLiteral("格式版本:%1").arg(Text(version->GetVersion())));
    if (!version->GetCreationDate().empty())
        add(QStringLiteral("创建时间:%1").arg(Text(version->GetCreationDate())));
}

void CQD_MultiVersionsTreeWidget::OnItemClicked(QStandardItem* item) {
    // The detail rows have a parent, so clicks on them end here.
    if (!item || item->parent()) return;
    XK::CVersion* version = VersionOfItem(item);
    if (!version || version->IsCurrent() || !m_document) return;
    XK::CDocument* model = PanelSdkDocument(m_document);
    // The position is worked out at click time from the document's list; without a model it is -1
    // and nothing opens.
    const int position = VersionPositionToOpen(model ? model->GetVersions() : nullptr, version);
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    if (provider && position >= 0) provider->OpenPackageVersion(m_document->GetSourceFileName(), position);
}

void CQD_MultiVersionsPanelWidget::InitPanel(IQD_ChildFrame* frame) {
    // A second call would otherwise add another layout and tree to the same widget.
    if (m_initialised) return;
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("vBoxLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new CQD_MultiVersionsTreeWidget(App(), frame, this);
    layout->addWidget(m_tree);
    IQD_Base_Document* document = frame ? frame->GetDocument() : nullptr;
    GetProxy()->SetDocument(document);
    m_initialised = true;
    if (document && document->GetDocType() == kPanelOfdDocument) m_tree->FillVersionTree(document);
    show();
}

void CQD_MultiVersionsPanelWidget::UpdatePanel(IQD_Base_Document* document) {
    GetProxy()->SetDocument(document);
    // An update may come before InitPanel has made the tree. Later ones add no second set of rows,
    // because FillVersionTree stops when rows exist.
    if (!m_tree) return;
    m_tree->FillVersionTree(document);
    if (isVisible()) update();
}
