/*
 * Builds the annotation page, an optional tool strip above the tree, and turns input on the strip
 * into calls on the tree. InitPanel has to run first: it makes the strip, the tree and the spacer,
 * and until then m_tree is null and reported changes are dropped. A new search text or grouping
 * ends in a rebuilt tree. The tree finds its document through this widget's proxy, so the proxy
 * must be given the document before a Reload. UpdateActionStates then derives the button states
 * from the document, the tree's filter and its current item.
 */
#include "panels/annots/CQD_AnnotsPanel.h"

#include <QAction>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include "annot/IQD_PopupMgr.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/DocumentPermissions.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAnnot.h"
#include "panels/CQD_PanelActionsMgr.h"
#include "panels/PanelDocument.h"
#include "panels/annots/CQD_AnnotsTreeWidget.h"

namespace {

// Asked for on top of the annotation permission when the annotation is a watermark.
constexpr uint32_t kWatermarkPermission = 0x200;

// The index is the grouping mode: it is stored as the menu action's data and passed to Reload. The
// order therefore has to agree with the modes GetGroupKey switches on.
const char* const kGroupingTexts[] = {"页面", "日期", "作者", "类型"};

}  // namespace

IQD_PanelWidget* CQD_AnnotsPanelProxy::CreateWidget(QWidget* parent) {
    return new CQD_AnnotsPanelWidget(App(), this, parent);
}

// ---- search field ------------------------------------------------------------------

CAnnots_FindEdit::CAnnots_FindEdit(const QString& image, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_icon = new QLabel(this);
    m_icon->setPixmap(QPixmap(image));
    m_icon->setGeometry(0, 0, 20, 20);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("annotsFindEdit"));
    m_edit->setFixedWidth(55);
    m_edit->setFixedHeight(20);
    m_edit->setPlaceholderText(tr("搜索"));
    layout->addWidget(m_icon);
    layout->addWidget(m_edit);
    setFocusProxy(m_edit);
}

void CAnnots_FindEdit::mousePressEvent(QMouseEvent* event) {
    // A press on the icon arrives here because a plain label does not take it, so the whole field
    // behaves like the edit.
    m_edit->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void CAnnots_FindEdit::focusInEvent(QFocusEvent* event) {
    m_edit->setFocus(event->reason());
    QWidget::focusInEvent(event);
}

// ---- page widget -------------------------------------------------------------------

CQD_AnnotsPanelWidget::CQD_AnnotsPanelWidget(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent)
    : CQD_PanelWidgetBase(app, proxy, parent) {}

CQD_AnnotsPanelWidget::~CQD_AnnotsPanelWidget() {
    // The tree is a child widget and still alive at this point, since QWidget deletes its children
    // after this body has run.
    if (m_tree) m_tree->StopLoading();
    // The spacer is the widget's while it is out of the layout.
    if (!m_spacerInLayout) delete m_spacer;
}

IQD_Base_Document* CQD_AnnotsPanelWidget::Document() { return GetProxy() ? GetProxy()->GetDocument() : nullptr; }

void CQD_AnnotsPanelWidget::InitPanel(IQD_ChildFrame* frame) {
    // A second call changes nothing, so the frame, the strip and the layout are those of the first
    // call.
    if (m_initialised) return;
    m_frame = frame;
    IQD_Base_Document* document = frame ? frame->GetDocument() : nullptr;
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("vBoxLayout"));
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Leaves m_actions null when the document is missing or is not an OFD one; the tree is then
    // the only widget in the layout.
    CreatePanelActions(document);
    if (m_actions) m_layout->addWidget(m_actions);
    m_tree = new CQD_AnnotsTreeWidget(App(), this);
    m_layout->addWidget(m_tree);
    // Kept out of the layout until the annotations are hidden, when it fills the place of the tree
    // and holds the strip at the top.
    m_spacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The tree takes its width now: creators are elided to it.
    m_layout->activate();
    // Must come before Reload, which asks the proxy for the document and gives up when there is
    // none.
    if (GetProxy()) GetProxy()->SetDocument(document);
    m_initialised = true;
    m_tree->Reload(m_grouping);
    UpdateActionStates();
    show();
}

void CQD_AnnotsPanelWidget::CreatePanelActions(IQD_Base_Document* document) {
    // For other documents m_actions, m_findEdit and m_groupingMenu all stay null, which is why
    // later code tests them before use.
    if (!document || document->GetDocType() != kPanelOfdDocument) return;
    m_actions = new CQD_PanelActionsMgr(this, this, true);
    m_findEdit = new CAnnots_FindEdit(QStringLiteral(":/res/panel/annot/find.png"), m_actions);
    m_actions->AddWidget(m_findEdit);
    m_actions->AddStretch();
    connect(m_findEdit->LineEdit(), &QLineEdit::textChanged, this, &CQD_AnnotsPanelWidget::OnTextChanged);
    // Without this permission the delete button does not exist at all, and UpdateActionStates
    // finds that out through GetButton.
    if (document->HasPermission(kPanelEditPermission)) {
        m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/Remove.png")), kAnnotsDelete, tr("删除选中的注释"));
        m_actions->AddStretch();
    }
    m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/annot/sort.png")), kAnnotsGrouping,
                         tr("对文档中注释进行分类"));
    m_actions->AddStretch();
    m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/annot/hide.png")), kAnnotsHide, tr("隐藏注释"));
    m_actions->AddStretch();
    if (auto* button = qobject_cast<QToolButton*>(m_actions->GetButton(kAnnotsGrouping))) {
        button->setStyleSheet(button->styleSheet() + QStringLiteral("QToolButton::menu-indicator { image: None; }"));
        m_groupingMenu = new QMenu(button);
        // The bound is the length of kGroupingTexts; the two change together.
        for (int mode = 0; mode < 4; ++mode) {
            QAction* action = m_groupingMenu->addAction(tr(kGroupingTexts[mode]));
            action->setCheckable(true);
            action->setData(mode);
        }
        button->setMenu(m_groupingMenu);
        connect(m_groupingMenu, &QMenu::triggered, this, &CQD_AnnotsPanelWidget::OnSortButtonMenuActionTriggered);
    }
}

void CQD_AnnotsPanelWidget::StopPanel() {
    if (m_tree) m_tree->StopLoading();
}

void CQD_AnnotsPanelWidget::UpdatePanel(IQD_Base_Document* document) {
    if (GetProxy()) GetProxy()->SetDocument(document);
    if (!m_tree) return;
    // The grouping chosen by the user survives a change of document, while the tree drops its
    // filter and collects the annotations again.
    m_tree->Reload(m_grouping);
    UpdateActionStates();
    if (isVisible()) update();
}

void CQD_AnnotsPanelWidget::OnTextChanged(const QString& text) {
    if (!m_tree) return;
    if (!text.isEmpty()) {
        // Matches are shown in one group named after the text, so a grouping has no meaning until
        // the field is empty again.
        if (m_actions) m_actions->SetActionEnabled(kAnnotsGrouping, false);
        m_tree->ApplyFilter(text);
    } else {
        if (m_actions) m_actions->SetActionEnabled(kAnnotsGrouping, true);
        // Reload clears the tree's filter, and UpdateActionStates reads that filter, so in the
        // other order the grouping button would stay off.
        m_tree->Reload(m_grouping);
        UpdateActionStates();
    }
}

void CQD_AnnotsPanelWidget::OnSortButtonMenuActionTriggered(QAction* action) {
    if (!action || !m_tree) return;
    // Remembered here as well as in the tree, so that UpdatePanel and an emptied search field
    // rebuild with the same mode.
    m_grouping = action->data().toInt();
    m_tree->Reload(m_grouping);
    UpdateActionStates();
}

void CQD_AnnotsPanelWidget::OnPanelAction(int actionId) {
    if (!m_tree) return;
    switch (actionId) {
        case kAnnotsDelete:
            m_tree->DeleteSelected();
            UpdateActionStates();
            break;
        case kAnnotsGrouping: {
            if (!m_groupingMenu) break;
            // The check marks are derived from m_grouping just before the menu opens, so exactly
            // the action of the current mode is checked.
            for (QAction* action : m_groupingMenu->actions()) action->setChecked(action->data().toInt() == m_grouping);
            if (QWidget* button = m_actions->GetButton(kAnnotsGrouping))
                m_groupingMenu->popup(button->mapToGlobal(QPoint(0, button->height())));
            break;
        }
        // Toggles between shown and hidden annotations. The frame's flag is the state: it is read
        // once into shown, the widgets are switched to the opposite, and the flag is written back
        // afterwards.
        case kAnnotsHide: {
            auto* document = dynamic_cast<IQD_OFD_Document*>(Document());
            if (!document || !m_frame || !m_actions) break;
            // Drops the selection first, so that no annotation stays selected or current while it
            // is hidden.
            document->ClearAnnotSelection();
            document->SetCurrentAnnot(nullptr);
            const bool shown = m_frame->GetRenderProxyFlags();
            auto* hide = qobject_cast<QToolButton*>(m_actions->GetButton(kAnnotsHide));
            if (shown) {
                if (hide) {
                    hide->setToolTip(tr("显示注释"));
                    hide->setIcon(QIcon(QStringLiteral(":/res/panel/annot/show.png")));
                }
                m_tree->hide();
                if (m_findEdit) m_findEdit->setEnabled(false);
                m_actions->SetActionEnabled(kAnnotsDelete, false);
                m_actions->SetActionEnabled(kAnnotsGrouping, false);
                if (!m_spacerInLayout) {
                    // The layout owns the spacer from here on. removeItem gives it back to this
                    // widget, and m_spacerInLayout records the owner so that the destructor
                    // neither leaks it nor deletes it twice.
                    m_layout->addItem(m_spacer);
                    m_spacerInLayout = true;
                }
            } else {
                if (hide) {
                    hide->setToolTip(tr("隐藏注释"));
                    hide->setIcon(QIcon(QStringLiteral(":/res/panel/annot/hide.png")));
                }
                m_tree->show();
                if (m_findEdit) m_findEdit->setEnabled(true);
                // Both buttons are turned on only provisionally; UpdateActionStates below corrects
                // them, for example when no item is current.
                m_actions->SetActionEnabled(kAnnotsDelete, true);
                m_actions->SetActionEnabled(kAnnotsGrouping, true);
                if (m_spacerInLayout) {
                    m_layout->removeItem(m_spacer);
                    m_spacerInLayout = false;
                }
            }
            m_frame->SetRenderProxyFlags(!shown);
            // Runs after the tree is shown again, because a hidden tree counts as hidden
            // annotations and would turn both buttons off. On hiding they have been turned off
            // directly.
            if (!shown) UpdateActionStates();
            if (shown) {
                IQD_ProviderMgr* providers = App() ? App()->GetProviderMgr() : nullptr;
                IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
                if (IQD_PopupMgr* popups = provider ? provider->GetPopupMgr() : nullptr)
                    popups->HidePopup(document, nullptr);
            }
            document->UpdateView(true);
            if (IQD_PageView* view = document->GetCurrentPageView())
                if (QWidget* widget = view->GetDisplayView()) widget->repaint();
            break;
        }
        default:
            break;
    }
}

void CQD_AnnotsPanelWidget::UpdateActionStates() {
    IQD_Base_Document* document = Document();
    if (!document || document->GetDocType() != kPanelOfdDocument || !m_actions || !m_tree) return;
    // Hidden annotations and a search text keep the grouping off.
    const bool hidden = m_tree->isHidden();
    bool any = false;
    // Stops at the first page that lists an annotation: with one on page index 2, pages 0 to 2 are
    // loaded and the rest are not. A hidden tree skips the loop entirely.
    for (int page = 0; !hidden && !any && page < document->GetPageCount(); ++page) {
        auto* view = dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(page));
        std::vector<XK::CAnnot*> listed;
        if (view) view->LoadAnnots(listed);
        any = !listed.empty();
    }
    m_actions->SetActionEnabled(kAnnotsGrouping, any && m_tree->GetFilter().isEmpty());
    if (!m_actions->GetButton(kAnnotsDelete)) return;
    QStandardItem* current = m_tree->GetCurrentItem();
    bool enable = false;
    if (current && !hidden) {
        // A group enables deletion without a look at its children; DeleteSelected checks the
        // permission for each of them and refuses the whole group if one fails.
        if (current->hasChildren()) {
            enable = true;
        } else if (document->HasPermission(kPanelAnnotPermission)) {
            const XK::CAnnot* annot = CQD_AnnotsTreeWidget::GetAnnotOfItem(current);
            enable = annot && (annot->GetType() != XK::kAnnotWatermark || document->HasPermission(kWatermarkPermission));
        }
    }
    m_actions->SetActionEnabled(kAnnotsDelete, enable);
}

void CQD_AnnotsPanelWidget::AddAnnot(IQD_Annot* annot) {
    if (m_tree) m_tree->AddAnnotObject(annot);
}

void CQD_AnnotsPanelWidget::AddSdkAnnot(int pageIndex, XK::CAnnot* annot) {
    if (m_tree) m_tree->AddSdkAnnot(pageIndex, annot);
}

void CQD_AnnotsPanelWidget::RemoveSdkAnnot(int pageIndex, XK::CAnnot* annot) {
    if (m_tree) m_tree->RemoveSdkAnnot(pageIndex, annot);
}

void CQD_AnnotsPanelWidget::SelectAnnot(IQD_Annot* annot) {
    if (m_tree && annot) m_tree->SelectAnnotItem(annot->GetXKAnnot(), true);
}

void CQD_AnnotsPanelWidget::DeselectAnnot() {
    // A click in the tree clears the document's selection, which reports back here. Without this
    // test the item just clicked would lose its place as the current one.
    if (!m_tree || m_tree->IsHandlingClick()) return;
    m_tree->SetCurrentItem(nullptr);
    UpdateActionStates();
}

void CQD_AnnotsPanelWidget::UpdateAnnot(IQD_Annot* annot) {
    if (m_tree) m_tree->UpdateAnnotItem(annot);
}
