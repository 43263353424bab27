/*
 * Runs the semantic panel: it shows a document's custom tags as a tree and lets the user edit
 * them, link leaves to selected text, add a tag from a template file and export a tree as XML.
 * Work arrives through the panel's tool strip and menus, or through the registered link command,
 * which opens the panel and ends in the same AssociateSelectedText. InitPanel builds the widgets
 * the other methods rely on, and LoadTree hands the document to the node manager. Items hold raw
 * node pointers, so an import rebuilds the whole tree, while single edits change node and item
 * together.
 */
#include "panels/semantic/CQD_STPanel.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QStandardItem>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_PanelMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/helpers/AppDirs.h"
#include "app/ui/UiCommandSet.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CCTag.h"
#include "ofd/document/CCTags.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CTagGroupNode.h"
#include "ofd/document/CTagSingleNode.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CPage.h"
#include "panels/CQD_PanelActionsMgr.h"
#include "panels/PanelDocument.h"
#include "panels/semantic/CQD_STNodeMgr.h"
#include "panels/semantic/CQD_STTreeWidget.h"
#include "panels/semantic/CSelectTemplate.h"
#include "panels/semantic/OFDExportType.h"
#include "panels/semantic/SemanticExport.h"

namespace {

constexpr char kSemanticInstanceName[] = "OFD_OfficeTree";
constexpr char kTextSelectTool[] = "TextSel";
// Templates are document input: nothing larger is read.
constexpr qint64 kMaxTemplateBytes = 16 * 1024 * 1024;

QIcon ItemIcon() { return QIcon(QStringLiteral(":/res/item.png")); }

QWidget* MainWindowOf(IQD_App* app) { return app ? app->GetMainWindow() : nullptr; }

void Inform(QWidget* parent, const QString& text) { ShowMessageBox(parent, text, kIconInformation); }

bool AskOkCancel(QWidget* parent, const QString& text) {
    return ShowMessageBox(parent, text, kIconInformation, {QObject::tr("确定"), QObject::tr("取消")},
                          {kMessageBoxYes, kMessageBoxCancel}) == kMessageBoxYes;
}

IQD_PanelMgr* PanelMgrOf(IQD_App* app) {
    IQD_UIMgr* ui = app ? app->GetUIMgr() : nullptr;
    return ui ? ui->GetPanelMgr() : nullptr;
}

IQD_ChildFrame* ActiveFrame(IQD_App* app) {
    IQD_MainFrame* main = app ? app->GetMainFrame() : nullptr;
    return main ? main->GetActiveChildFrame() : nullptr;
}

// Unlike SemanticLinkOnCommand this never calls ShowPage, so asking whether the command is visible
// does not open the panel. The cast gives null when there is no page or one of another type.
CQD_STPanelWidget* ExistingPanel(IQD_App* app) {
    IQD_ChildFrame* frame = ActiveFrame(app);
    IQD_PanelMgr* panels = frame ? PanelMgrOf(app) : nullptr;
    return panels ? dynamic_cast<CQD_STPanelWidget*>(
                        panels->FindPageWidget(frame, TranslatedPanelKey(kSemanticTreePanel)))
                  : nullptr;
}

bool AnyTextSelected(IQD_Base_Document* document) {
    // One vector can serve all pages, because the first page that puts a rectangle in it ends the
    // loop.
    std::vector<XK::CFX_RectF> rects;
    for (int i = 0; document && i < document->GetPageCount(); ++i) {
        IQD_PageView* view = document->GetPageView(i);
        // A page without a view counts as having no selection.
        if (!view) continue;
        view->GetTextSelectionRects(rects);
        if (!rects.empty()) return true;
    }
    return false;
}

QString CurrentToolName(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    return provider ? provider->GetCurrentToolName() : QString();
}

}  // namespace

// ---- "关联语义" --------------------------------------------------------------------

bool SemanticLinkOnCommand(IQD_App* app, int commandId) {
    if (commandId != kSemanticLinkCommand) return false;
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    IQD_ChildFrame* frame = ActiveFrame(app);
    IQD_PanelMgr* panels = PanelMgrOf(app);
    if (!document || !frame || !panels) return false;
    // The page is shown before it is looked up, so that it is there to be found when the panel was
    // not open yet.
    panels->ShowPage(frame, TranslatedPanelKey(kSemanticTreePanel));
    auto* page = dynamic_cast<CQD_STPanelWidget*>(panels->FindPageWidget(frame, TranslatedPanelKey(kSemanticTreePanel)));
    if (!page) return false;
    // From here the command counts as handled, even when the panel only shows a message, for
    // instance because the current node is a group.
    page->AssociateSelectedText();
    return true;
}

bool SemanticLinkEnabled(IQD_App* app, int commandId) {
    // Another command's id is answered with false, as in the two functions beside this one.
    if (commandId != kSemanticLinkCommand || !app || app->IsAnnotEditBlocked()) return false;
    IQD_Base_Document* document = app->GetActiveDocument();
    if (!document || !document->HasPermission(kPanelEditPermission)) return false;
    return AnyTextSelected(document);
}

bool SemanticLinkVisible(IQD_App* app, int commandId) {
    if (commandId != kSemanticLinkCommand || !app) return false;
    IQD_Base_Document* document = app->GetActiveDocument();
    XK::CDocument* model = PanelSdkDocument(document);
    // A document without a custom-tag list has nothing to link to, so the command is not offered
    // there.
    if (!model || !model->GetCustomTags()) return false;
    // Offered only for the node the panel shows as current.
    CQD_STPanelWidget* page = ExistingPanel(app);
    // Without a panel page this test is passed over: the command opens the panel itself.
    if (page && !page->HasCurrentNode()) return false;
    if (CurrentToolName(app) != QLatin1String(kTextSelectTool)) return false;
    return AnyTextSelected(document);
}

void RegisterSemanticCommands() {
    // The menu hooks and the plain ones get the same three functions, so both ways of reaching the
    // command give the same answers.
    UiCommandSet set;
    set.name = QLatin1String(kSemanticInstanceName);
    set.menuExec = SemanticLinkOnCommand;
    set.menuEnabled = SemanticLinkEnabled;
    set.menuVisible = SemanticLinkVisible;
    set.exec = SemanticLinkOnCommand;
    set.enabled = SemanticLinkEnabled;
    set.visible = SemanticLinkVisible;
    RegisterCommandSet(std::move(set));
}

IQD_PanelWidget* CQD_STPanelProxy::CreateWidget(QWidget* parent) { return new CQD_STPanelWidget(App(), this, parent); }

// ---- the page ------------------------------------------------------------------------

CQD_STPanelWidget::CQD_STPanelWidget(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent)
    : CQD_PanelWidgetBase(app, proxy, parent), m_nodeMgr(std::make_unique<CQD_STNodeMgr>(app)) {}

// Defined here, where CQD_STNodeMgr is a complete type, which a unique_ptr needs in order to
// delete it.
CQD_STPanelWidget::~CQD_STPanelWidget() = default;

QString CQD_STPanelWidget::TemplateFolder() const {
    // A folder that was set wins; otherwise the templates are looked for below the application's
    // directory.
    return m_templateFolder.isEmpty() ? GetAppDir(App() && App()->IsEmbedded()) + QStringLiteral("/templates/semantic/")
                                      : m_templateFolder;
}

void CQD_STPanelWidget::InitPanel(IQD_ChildFrame* frame) {
    // The widgets are built once. A later document comes in through UpdatePanel, which reuses
    // them.
    if (m_initialised) return;
    IQD_Base_Document* document = frame ? frame->GetDocument() : nullptr;
    m_document = document;
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("vBoxLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // Made before BuildToolStrip, which sets the tree's edit triggers and connects its context
    // menu.
    m_tree = new CQD_STTreeWidget(App(), this, this);
    connect(m_tree, &CQD_TreeWidget::currentItemChanged, this, &CQD_STPanelWidget::UpdateItemStatus);
    BuildToolStrip(document);
    m_detailLabel = new QLabel(QStringLiteral(" 语义详情："), this);
    m_detailLabel->setObjectName(QStringLiteral("detailLabel"));
    m_detailLabel->setFixedHeight(25);
    m_detailLabel->setAlignment(Qt::AlignBottom);
    QFont font(QStringLiteral("黑体"), 10);
    font.setWeight(QFont::Normal);
    m_detailLabel->setFont(font);
    m_detailBox = new QTextEdit(this);
    m_detailBox->setObjectName(QStringLiteral("detailBox"));
    m_detailBox->setFixedHeight(100);
    m_detailBox->setReadOnly(true);
    layout->addWidget(m_actions);
    layout->addWidget(m_tree);
    layout->addWidget(m_detailLabel);
    layout->addWidget(m_detailBox);
    // The detail area takes no room until ShowDetails is called.
    m_detailLabel->hide();
    m_detailBox->hide();
    GetProxy()->SetDocument(document);
    m_initialised = true;
    // Comes after the tool strip and the signal connection, so that the selection LoadTree makes
    // can already update icons and buttons.
    if (document && document->GetDocType() == kPanelOfdDocument) LoadTree(document);
    show();
}

void CQD_STPanelWidget::BuildToolStrip(IQD_Base_Document* document) {
    m_actions = new CQD_PanelActionsMgr(this, this, true);
    // Without the edit permission the strip gets the export button alone, and the tree gets
    // neither in-place editing nor a context menu.
    if (document && document->HasPermission(kPanelEditPermission)) {
        m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/Add.png")), kSemanticAdd, tr("添加标引节点"));
        m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/Remove.png")), kSemanticRemove, tr("删除标引节点"));
        m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/semantictree/st_connect.png")), kSemanticAssociate,
                             tr("关联"));
        m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/semantictree/st_import.png")), kSemanticImport,
                             tr("导入标引模板"));
        m_tree->setEditTriggers(QAbstractItemView::DoubleClicked);
        m_tree->InstallItemDelegate();
        // One table feeds both the context menu and the drop-down of the add button, so their
        // texts and ids cannot drift apart.
        const std::pair<int, QString> adds[] = {{kSemanticAddBefore, tr("前方新增同级节点")},
                                                {kSemanticAddAfter, tr("后方新增同级节点")},
                                                {kSemanticAddChild, tr("新增子节点")}};
        for (const auto& [id, text] : adds) m_actions->AddMenuAction(text, id);
        connect(m_tree, &QWidget::customContextMenuRequested, this, &CQD_STPanelWidget::OnPopContextMenu);
        if (QToolButton* add = AddButton()) {
            add->setStyleSheet(QStringLiteral("QToolButton{border:none;width:16px;height:16px}"
                                              "QToolButton::menu-indicator { image: None; }"));
            auto* menu = new QMenu(add);
            // The id travels as the action's data; OnAddButtonMenuActionTriggered reads it back
            // from there.
            for (const auto& [id, text] : adds) menu->addAction(text)->setData(id);
            add->setMenu(menu);
            connect(menu, &QMenu::triggered, this, &CQD_STPanelWidget::OnAddButtonMenuActionTriggered);
        }
    }
    m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/Extract.png")), kSemanticExport, tr("导出标引信息到XML文件"));
    // Has to follow the creation of the buttons, since it disables the ones that exist.
    if (App() && App()->IsAnnotEditBlocked()) DisableAllActions();
}

// Callers test for null, because a strip built without the edit permission has no add button.
QToolButton* CQD_STPanelWidget::AddButton() const {
    return m_actions ? qobject_cast<QToolButton*>(m_actions->GetButton(kSemanticAdd)) : nullptr;
}

void CQD_STPanelWidget::UpdatePanel(IQD_Base_Document* document) {
    GetProxy()->SetDocument(document);
    if (!m_tree) return;
    // LoadTree returns at once while the tree has top-level items, so the old ones must go first.
    // They also hold pointers to nodes of the former content.
    m_tree->RemoveItem(nullptr);
    HideDetails();
    if (document && document->GetDocType() == kPanelOfdDocument) {
        m_document = document;
        LoadTree(document);
    }
    if (isVisible()) update();
}

void CQD_STPanelWidget::LoadTree(IQD_Base_Document* document) {
    // Keeps a second call from listing the same tags twice.
    if (!m_tree || m_tree->GetTopLevelCount() > 0) return;
    m_nodeMgr->SetDocument(document);
    for (int i = 0; i < m_nodeMgr->GetTagCount(); ++i) {
        QString typeId;
        // A tag without a root node adds no items, so the tree can stay empty although the
        // document has tags.
        if (XK::CTagGroupNode* root = m_nodeMgr->GetTag(i, &typeId)) m_tree->AddNodeItems(root, nullptr, typeId);
    }
    if (m_tree->GetTopLevelCount() == 0) return;
    QStandardItem* first = m_tree->GetTopLevelItem(0);
    m_tree->SetCurrentItem(first);
    // The first entry is opened only from two children on; with one child it stays closed.
    if (first->rowCount() >= 2) m_tree->expand(first->index());
}

bool CQD_STPanelWidget::HasCurrentNode() const { return m_tree && m_tree->GetCurrentNode(); }

void CQD_STPanelWidget::DisableAllActions() {
    if (!m_actions) return;
    for (int id : {kSemanticAdd, kSemanticRemove, kSemanticExport, kSemanticImport, kSemanticAssociate})
        m_actions->SetActionEnabled(id, false);
}

void CQD_STPanelWidget::SetModified() {
    if (m_document) m_document->SetModified(true);
}

void CQD_STPanelWidget::OnPanelAction(int actionId) {
    if (!m_tree) return;
    switch (actionId) {
        case kSemanticAdd:
            // With a current item there are three places for a new node, so the button opens its
            // menu. Without one the node manager starts a new custom tag directly. The permission
            // needs no check here, as the button exists only with it.
            if (m_tree->GetCurrentItem()) {
                if (QToolButton* add = AddButton()) add->showMenu();
            } else {
                m_nodeMgr->AddChildNode(m_tree);
            }
            break;
        // AddChildNode marks the document modified itself, and only when something was added.
        case kSemanticAddChild: m_nodeMgr->AddChildNode(m_tree); break;
        case kSemanticAddBefore:
        case kSemanticAddAfter:
            AddSibling(m_tree, actionId == kSemanticAddAfter, QString());
            SetModified();
            break;
        case kSemanticRemove: RemoveNodeWithConfirmation(); break;
        case kSemanticAssociate: AssociateSelectedText(); break;
        case kSemanticImport: ImportTemplate(); break;
        case kSemanticExport: ExportSemanticTree(); break;
        default: break;
    }
}

void CQD_STPanelWidget::OnAddButtonMenuActionTriggered(QAction* action) {
    const int id = action ? action->data().toInt() : 0;
    if (id == kSemanticAddBefore || id == kSemanticAddAfter) {
        AddSibling(m_tree, id == kSemanticAddAfter, QString());
        SetModified();
    } else if (id == kSemanticAddChild) {
        m_nodeMgr->AddChildNode(m_tree);
    }
}

void CQD_STPanelWidget::UpdateItemStatus(QStandardItem* current, QStandardItem* previous) {
    // The icons are set before the returns below, so they follow the current item even when there
    // is no active document or editing is blocked.
    if (current) current->setIcon(QIcon(QStringLiteral(":/res/enable.png")));
    if (previous) previous->setIcon(QIcon(QStringLiteral(":/res/disable.png")));
    if (!App() || !App()->GetActiveDocument() || !m_actions) return;
    // The blocked state is read again at each change of the current item, so buttons enabled
    // earlier are switched off once it applies.
    if (App()->IsAnnotEditBlocked()) {
        DisableAllActions();
        return;
    }
    m_actions->SetActionEnabled(kSemanticAdd, m_tree->GetCurrentItem() || m_tree->GetTopLevelCount() > 0);
    m_actions->SetActionEnabled(kSemanticRemove, m_tree->GetCurrentItem() != nullptr);
    // Export depends on the document having custom tags, not on a current item; ExportSemanticTree
    // asks for a selection itself.
    m_actions->SetActionEnabled(kSemanticExport, m_nodeMgr->HasTags());
}

void CQD_STPanelWidget::OnPopContextMenu(const QPoint& /*point*/) {
    if (!m_tree || !m_tree->currentIndex().isValid() || (App() && App()->IsAnnotEditBlocked())) return;
    // The position that came with the signal is not used; the menu opens at the mouse cursor.
    if (QMenu* menu = m_actions ? m_actions->GetMenu() : nullptr) menu->exec(QCursor::pos());
}

void CQD_STPanelWidget::ShowDetails(const QString& text) {
    if (!m_detailBox) return;
    // Set as plain text, so markup in the text is shown literally and not interpreted.
    m_detailBox->setPlainText(text);
    m_detailLabel->show();
    m_detailBox->show();
}

void CQD_STPanelWidget::HideDetails() {
    if (m_detailLabel) m_detailLabel->hide();
    if (m_detailBox) m_detailBox->hide();
}

// ---- editing ----------------------------------------------------------------------

bool CQD_STPanelWidget::AddSibling(CQD_STTreeWidget* tree, bool after, const QString& text) {
    const QString shown = text.isEmpty() ? tr("未命名") : text;
    QStandardItem* current = tree ? tree->GetCurrentItem() : nullptr;
    XK::CTagNode* node = CQD_STTreeWidget::NodeOfItem(current);
    if (!node) return false;
    int index = -1;
    XK::CTagGroupNode* owner = CQD_STTreeWidget::GetNodeParentAndIndex(node, index);
    if (!owner || index < 0) return false;
    // Inserting at the current node's own index puts the leaf before it, one further puts it
    // after: for a node at index 1 the new leaf goes to 1 or to 2.
    if (after) ++index;
    XK::CTagSingleNode* leaf = CQD_STNodeMgr::InsertNewLeaf(owner, index);
    // The model comes first: when no leaf could be made, no item is added that would point to
    // nothing.
    if (!leaf) return false;
    QStandardItem* parentItem = current->parent();
    // The row is counted from the item among its sibling rows, apart from the index used in the
    // model. At the top level parentItem is null.
    const int row = current->row() + (after ? 1 : 0);
    QStandardItem* item =
        tree->InsertItem(parentItem, row, shown, QVariant::fromValue(static_cast<void*>(leaf)), ItemIcon());
    tree->SetCurrentItem(nullptr);
    tree->SetCurrentItem(item);
    return true;
}

void CQD_STPanelWidget::RemoveNodeWithConfirmation() {
    QWidget* main = MainWindowOf(App());
    // Asked before the selection, so that a document without any tags gets its own message and not
    // a request to choose a node.
    if (!m_nodeMgr->HasTags()) {
        Inform(main, tr("标引不存在，无法进行删除"));
        return;
    }
    if (!m_tree->currentIndex().isValid()) {
        Inform(main, tr("请选择一个节点"));
        return;
    }
    const int answer = ShowMessageBox(main, tr("确定删除标引节点吗？"), kIconInformation, {tr("确定"), tr("取消")},
                                      {kMessageBoxYes, kMessageBoxCancel});
    if (answer != kMessageBoxCancel) m_nodeMgr->RemoveNode(m_tree);
}

void CQD_STPanelWidget::AssociateSelectedText() {
    XK::CTagNode* node = m_tree ? m_tree->GetCurrentNode() : nullptr;
    if (!node) return;
    // Only leaves carry object references; a group would first have to lose its children.
    if (node->GetKind() != XK::CTagNode::kSingle) {
        Inform(nullptr, tr("标引只能关联叶节点"));
        return;
    }
    // Page and object ids are taken from the same current view, so each reference pairs an object
    // with the page it lies on. A selection on other pages is not linked.
    auto* view = m_document ? dynamic_cast<IQD_OFD_PageView*>(m_document->GetCurrentPageView()) : nullptr;
    XK::CPage* page = view ? view->GetSdkPage() : nullptr;
    std::vector<uint32_t> ids;
    if (view) view->GetSelectedObjectIds(ids);
    // Without a view the list stays empty too, so one message covers a missing view and a missing
    // selection.
    if (ids.empty() || !page) {
        Inform(nullptr, tr("请选择关联文本"));
        return;
    }
    auto* leaf = static_cast<XK::CTagSingleNode*>(node);
    // A leaf that holds object data is left as it is, without a message.
    if (leaf->GetObjectDataCount() > 0) return;
    if (leaf->GetObjectRefCount() > 0) {
        if (!AskOkCancel(nullptr, tr("此标引语义已经关联内容，是否进行替换？"))) return;
        // New references replace the old ones and are not added to them. Counting down keeps the
        // remaining indices valid; after a cancel nothing has changed yet.
        for (int i = leaf->GetObjectRefCount() - 1; i >= 0; --i) leaf->RemoveObjectRef(i);
    }
    // One reference per object, appended in the order the view reports them: three selected
    // objects give three references with the same page ID.
    for (uint32_t id : ids) leaf->InsertObjectRef(page->GetID(), id, -1);
    SetModified();
}

// ---- template import --------------------------------------------------------------

void CQD_STPanelWidget::ImportTemplate() {
    XK::CDocument* model = PanelSdkDocument(m_document);
    if (!model) return;
    CSelectTemplate dialog(App(), TemplateFolder());
    if (dialog.exec() != QDialog::Accepted || dialog.GetSelectedPath().isEmpty()) return;
    QFile file(dialog.GetSelectedPath());
    if (!file.open(QIODevice::ReadOnly)) return;
    if (file.size() > kMaxTemplateBytes) {
        Inform(this, tr("模板文件无法读取。"));
        return;
    }
    // Asks for one byte more than allowed, so a file that grew after the size test, or reported no
    // true size, shows up as 16777217 bytes and is refused below.
    const QByteArray bytes = file.read(kMaxTemplateBytes + 1);
    // Parsed before anything is added: a template that does not read adds
    // no empty tree to the document.
    XK::XmlDocumentPtr parsed(XK::XmlParseMemory(bytes.constData(), static_cast<size_t>(bytes.size())));
    XK::XmlNodePtr rootElement = XK::XmlGetRootElement(parsed.get());
    // The parsed tree serves only as this test; the tag reads the same bytes again for itself.
    if (bytes.size() > kMaxTemplateBytes || !rootElement) {
        Inform(this, tr("模板文件无法读取。"));
        return;
    }
    // The document is first touched here, once the template has proved readable. An existing list
    // is extended, and a new one is made only when there is none.
    XK::CCTags* tags = model->GetCustomTags();
    if (!tags) tags = model->CreateCustomTags();
    XK::CCTag* tag = tags ? tags->InsertTag(-1) : nullptr;
    XK::CTagGroupNode* root = tag ? tag->LoadRootFromBuffer(bytes.constData(), static_cast<size_t>(bytes.size())) : nullptr;
    if (root) {
        // Copied because SetName replaces the root's name below, while the choice and the TypeID
        // go by the name in the template.
        const std::wstring name = root->GetName();
        // One root name selects the invoice form and every other name the official one. A root
        // "e-invoice" becomes fp:e-invoice with TypeID "e-invoice"; a root "Notice" becomes
        // od:Notice with TypeID "Notice".
        const bool invoice = name == L"e-invoice";
        const std::string prefix = invoice ? "fp" : "od";
        if (invoice) {
            tag->SetTypeID(L"e-invoice");
            root->SetName(L"fp", L"e-invoice");
        } else {
            tag->SetTypeID(name);
            root->SetName(L"od", name);
        }
        // The root's new prefix is declared unless the template does.
        bool declared = false;
        // Only the prefix is compared. When the template declares it already, that declaration
        // stays, whatever its URI, and no second one is added.
        for (const auto& [declaredPrefix, uri] : root->GetNamespaces()) declared |= declaredPrefix == prefix;
        if (!declared) root->AddNamespace(prefix, invoice ? kInvoiceNamespace : kOfficialNamespace);
        // Comes last, when the root's name and namespaces are final.
        tag->MarkTreeChanged();
    }
    SetModified();
    // Builds the tree again from the model, which brings in the new tag and makes the first
    // top-level item current.
    UpdatePanel(m_document);
}

// ---- export -----------------------------------------------------------------------

void CQD_STPanelWidget::ExportSemanticTree() {
    QWidget* main = MainWindowOf(App());
    if (!m_nodeMgr->HasTags()) {
        Inform(main, tr("标引不存在，无法进行导出"));
        return;
    }
    if (!PanelSdkDocument(m_document)) return;
    XK::CTagNode* current = m_tree ? m_tree->GetCurrentNode() : nullptr;
    if (!current) {
        Inform(main, tr("请选择要导出的标引"));
        return;
    }
    XK::CTagGroupNode* owner = current->GetParent();
    // Only a direct child of a tag's root may be exported. For root > A > B, A passes because its
    // owner has no parent, while B is refused because its owner A has one.
    if (!owner || owner->GetParent()) {
        Inform(main, tr("请选择要导出的语义根节点"));
        return;
    }
    QString typeId;
    for (int i = 0; i < m_nodeMgr->GetTagCount(); ++i) {
        QString candidate;
        // The tag is recognised by its root pointer, since a node is not asked for its tag here.
        // Without a match typeId stays empty.
        if (m_nodeMgr->GetTag(i, &candidate) == owner) typeId = candidate;
    }
    // The form is chosen by the selected node and the TypeID, but the export gets the owner, so
    // the whole tree is written and not just the selected branch.
    if (IsInvoiceTree(current, typeId))
        ExportInvoice(owner);
    else
        ExportOfficial(owner);
}

QString CQD_STPanelWidget::AskExportPath() {
    // The dialog starts in the folder of the document's own file.
    const QString folder = m_document ? QFileInfo(m_document->GetSourceFileName()).absolutePath() : QString();
    const QString chosen = ShowSaveFileDialog(App(), this, tr("保存"), folder, {QStringLiteral("xml")});
    if (chosen.isEmpty()) return {};
    // An empty answer means the chosen name cannot be used, and the user is told. A cancelled
    // dialog ends silently. Both give the callers an empty path, on which they stop.
    const QString path = ExportFilePath(chosen);
    if (path.isEmpty()) Inform(this, tr("文件名无效，请重新选择。"));
    return path;
}

void CQD_STPanelWidget::ExportInvoice(XK::CTagGroupNode* root) {
    if (!m_nodeMgr->HasTags()) {
        Inform(MainWindowOf(App()), tr("标引不存在，无法进行导出"));
        return;
    }
    // The export type is asked before the path; cancelling either dialog ends the export with
    // nothing written.
    OFDExportType type(App());
    if (type.exec() != QDialog::Accepted) return;
    const QString path = AskExportPath();
    if (path.isEmpty()) return;
    // The whole text is built in memory before the target file is touched. The tree's own
    // configuration supplies the titles, so they match those of the panel.
    const std::string text = BuildInvoiceXml(root, PanelSdkDocument(m_document), m_tree->Config(), type.IsTranslate());
    if (!WriteFileReplacing(path, QByteArray::fromStdString(text))) Inform(this, tr("导出文件写入失败！"));
}

void CQD_STPanelWidget::ExportOfficial(XK::CTagGroupNode* root) {
    if (!m_nodeMgr->HasTags()) {
        Inform(MainWindowOf(App()), tr("标引不存在，无法进行导出"));
        return;
    }
    const QString path = AskExportPath();
    if (path.isEmpty()) return;
    // No configuration is passed and no type is asked: this form has no translated variant.
    const std::string text = BuildOfficialXml(root, PanelSdkDocument(m_document));
    // The string's bytes go to the file as they are, without a detour through QString that could
    // change their encoding.
    if (!WriteFileReplacing(path, QByteArray::fromStdString(text))) Inform(this, tr("导出文件写入失败！"));
}
