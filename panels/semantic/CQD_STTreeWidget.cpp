/*
 * Fills a tree from a document's tag nodes and turns a click on an item into either shown data or
 * highlighted page text. Filling stores each node's pointer in its item, and every later step
 * (click, rename, menu) gets back to the model through that pointer. For a highlight, a node's
 * references are resolved to text objects, their boxes gathered per page index, cut down to those
 * that meet the page's visible box, and handed to the page views as text selection. Edits change
 * the node or the item's pointer directly and mark the document modified.
 */
#include "panels/semantic/CQD_STTreeWidget.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CTagGroupNode.h"
#include "ofd/document/CTagNode.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CTextObject.h"
#include "panels/PanelDocument.h"
#include "panels/semantic/CQD_STPanel.h"

namespace {

// Both values are compared with GetObjectKind() and decide which static_cast is made in FindIn, so
// they must stay in step with the kinds the page objects report.
constexpr int kTextObjectKind = 0;
constexpr int kPageBlockKind = 4;

QIcon LoadedIcon() { return QIcon(QStringLiteral(":/res/disable.png")); }

QString Text(const std::wstring& text) { return QString::fromStdWString(text); }

// Whether a leaf lies anywhere below the group.
bool HoldsLeaf(XK::CTagGroupNode* group) {
    // A child that is not kSingle is cast to a group unchecked, so a further node kind would have
    // to be handled here and in AddNodeItems. A group with no children, or only empty groups below
    // it, gives false.
    for (int i = 0; i < group->GetChildCount(); ++i) {
        XK::CTagNode* child = group->GetChild(i);
        if (!child) continue;
        if (child->GetKind() == XK::CTagNode::kSingle) return true;
        if (HoldsLeaf(static_cast<XK::CTagGroupNode*>(child))) return true;
    }
    return false;
}

// A template because layers and page blocks are both walked through GetObjectCount and GetObject.
// The first match in order wins; an object with the right ID but another kind is passed over.
template <typename Container>
XK::CTextObject* FindIn(const Container* container, uint32_t objectId) {
    for (int i = 0; i < container->GetObjectCount(); ++i) {
        XK::CGraphicObject* object = container->GetObject(i);
        if (!object) continue;
        if (object->GetObjectKind() == kTextObjectKind && object->GetID() == objectId)
            return static_cast<XK::CTextObject*>(object);
        if (object->GetObjectKind() == kPageBlockKind)
            if (XK::CTextObject* found = FindIn(static_cast<XK::CPageBlockObject*>(object), objectId)) return found;
    }
    return nullptr;
}

XK::CFX_RectF BoundaryOf(XK::CTextObject* object) {
    const XK::OfdBox box = object->GetBoundary();
    return {box.x, box.y, box.width, box.height};
}

// Exact float comparison is enough for repeated references to one object, since both boxes come
// from the same boundary values.
bool SameRect(const XK::CFX_RectF& a, const XK::CFX_RectF& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// The page index and text object of a reference; false when either is
// missing.
bool ResolveReference(XK::CDocument* document, uint32_t pageId, uint32_t objectId, int& pageIndex,
                      XK::CTextObject*& object) {
    // pageIndex may already be written when the result is false, so callers use the outputs only
    // after true.
    XK::CPage* page = document->GetPageByID(pageId);
    if (!page) return false;
    pageIndex = document->GetPageIndex(page);
    object = FindTextObject(page, objectId);
    return pageIndex >= 0 && object;
}

void CollectGroupRects(XK::CDocument* document, XK::CTagNode* node, std::map<int, std::vector<XK::CFX_RectF>>& out);

// Builds runs of references in their stored order: a run stays open while the next box is on the
// same page with exactly the same top. Boxes {10,20,30,5} and {42,20,18,5} (left, top, width,
// height) become {10,20,50,5}, the gap included. The height stays that of the first box.
// References that cannot be resolved are skipped without ending the run.
void CollectLeafRects(XK::CDocument* document, XK::CTagNode* leaf, std::map<int, std::vector<XK::CFX_RectF>>& out) {
    XK::CFX_RectF open;
    bool isOpen = false;
    int openPage = -1;
    for (int i = 0; i < leaf->GetObjectRefCount(); ++i) {
        uint32_t pageId = 0;
        uint32_t objectId = 0;
        int pageIndex = -1;
        XK::CTextObject* object = nullptr;
        if (!leaf->GetObjectRef(i, pageId, objectId) || !ResolveReference(document, pageId, objectId, pageIndex, object))
            continue;
        const XK::CFX_RectF box = BoundaryOf(object);
        if (!isOpen) {
            open = box;
            openPage = pageIndex;
            isOpen = true;
        } else if (pageIndex == openPage && box.top == open.top) {
            // One line: the run reaches the right edge of this object.
            open.width = box.right() - open.left;
        } else {
            // The finished run belongs to openPage, not to the page of the box that ended it.
            out[openPage].push_back(open);
            open = box;
            openPage = pageIndex;
        }
    }
    // The last run has no following box to close it; without this line a leaf with a single line
    // would yield nothing.
    if (isOpen) out[openPage].push_back(open);
}

void CollectGroupRects(XK::CDocument* document, XK::CTagNode* node, std::map<int, std::vector<XK::CFX_RectF>>& out) {
    for (int i = 0; i < node->GetObjectRefCount(); ++i) {
        uint32_t pageId = 0;
        uint32_t objectId = 0;
        int pageIndex = -1;
        XK::CTextObject* object = nullptr;
        if (!node->GetObjectRef(i, pageId, objectId) || !ResolveReference(document, pageId, objectId, pageIndex, object))
            continue;
        const XK::CFX_RectF box = BoundaryOf(object);
        std::vector<XK::CFX_RectF>& list = out[pageIndex];
        // Compares with everything already gathered for this page, so a box that an enclosing
        // group or an earlier sibling contributed is not added again.
        if (std::none_of(list.begin(), list.end(), [&](const XK::CFX_RectF& r) { return SameRect(r, box); }))
            list.push_back(box);
    }
    // Valid only because CollectHighlightRects sends just kGroup nodes here.
    auto* group = static_cast<XK::CTagGroupNode*>(node);
    for (int i = 0; i < group->GetChildCount(); ++i) {
        XK::CTagNode* child = group->GetChild(i);
        if (!child) continue;
        CQD_STTreeWidget::CollectHighlightRects(document, child, out);
    }
}

// Rectangles that merely touch do not count: spans 0 to 10 and 10 to 20 overlap by 0, which is not
// greater than 0.
bool Intersects(const XK::CFX_RectF& a, const XK::CFX_RectF& b) {
    const float width = std::min(a.right(), b.right()) - std::max(a.left, b.left);
    const float height = std::min(a.bottom(), b.bottom()) - std::max(a.top, b.top);
    return width > 0 && height > 0;
}

// Shared edges count as inside, so a target flush with the border of the visible area causes no
// scrolling.
bool Contains(const XK::CFX_RectF& outer, const XK::CFX_RectF& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}

}  // namespace

XK::CTextObject* FindTextObject(XK::CPage* page, uint32_t objectId) {
    if (!page) return nullptr;
    const int layers = page->GetLayerCount();
    for (int i = 0; i < layers; ++i)
        if (XK::CLayer* layer = page->GetLayer(i))
            if (XK::CTextObject* found = FindIn(layer, objectId)) return found;
    return nullptr;
}

std::wstring GetTextObjectText(XK::CTextObject* object) {
    std::wstring text;
    if (!object) return text;
    for (int i = 0; i < object->GetTextCodeGroupCount(); ++i) {
        XK::CTextCodeGroup* group = object->GetTextCodeGroup(i);
        if (XK::CTextCode* code = group ? group->GetTextCode() : nullptr) text += code->GetText();
    }
    return text;
}

// With NoEditTriggers no click or key opens an editor by itself; renaming needs the triggers
// changed or an edit started by code.
CQD_STTreeWidget::CQD_STTreeWidget(IQD_App* app, CQD_STPanelWidget* panel, QWidget* parent)
    : CQD_TreeWidget(parent), m_app(app), m_panel(panel), m_config(std::make_unique<CQD_STConfig>(app)) {
    setObjectName(QStringLiteral("semanticTree"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// The pointer must have been stored as void* made from an XK::CTagNode*. A variant of any other
// type fails the type check and gives null, and a pointer converted from another class would be
// cast back wrongly. A null item gives null too.
XK::CTagNode* CQD_STTreeWidget::NodeOfItem(QStandardItem* item) {
    const QVariant data = item ? item->data(Qt::UserRole) : QVariant();
    return data.metaType() == QMetaType::fromType<void*>() ? static_cast<XK::CTagNode*>(data.value<void*>())
                                                           : nullptr;
}

XK::CTagNode* CQD_STTreeWidget::GetCurrentNode() const { return NodeOfItem(GetCurrentItem()); }

// The panel's own document goes before the application's active one, so edits mark the document
// whose tree is shown even if another is active.
IQD_Base_Document* CQD_STTreeWidget::ActiveDocument() const {
    IQD_Base_Document* own = m_panel ? m_panel->Document() : nullptr;
    return own ? own : (m_app ? m_app->GetActiveDocument() : nullptr);
}

QString CQD_STTreeWidget::TitleOf(XK::CTagNode* node) const {
    if (!node) return {};
    const QString name = Text(node->GetName());
    const QString title = m_config->GetTitle(name);
    return title.isEmpty() ? name : title;
}

// Returning false stops the filling but leaves the items added so far in the tree.
bool CQD_STTreeWidget::AddNodeItems(XK::CTagGroupNode* group, QStandardItem* parent, const QString& typeId) {
    if (!group) return false;
    for (int i = 0; i < group->GetChildCount(); ++i) {
        XK::CTagNode* child = group->GetChild(i);
        if (!child) return false;
        const QVariant data = QVariant::fromValue(static_cast<void*>(child));
        if (child->GetKind() == XK::CTagNode::kSingle) {
            AddItem(parent, TitleOf(child), data, LoadedIcon());
            continue;
        }
        auto* inner = static_cast<XK::CTagGroupNode*>(child);
        // Groups without a leaf are skipped, so an item's row can differ from its node's index
        // among the owner's children. Use GetNodeParentAndIndex for the position in the model.
        if (!HoldsLeaf(inner)) continue;
        QStandardItem* item = AddItem(parent, TitleOf(child), data, LoadedIcon());
        if (!AddNodeItems(inner, item, typeId)) return false;
    }
    return true;
}

XK::CTagGroupNode* CQD_STTreeWidget::GetNodeParentAndIndex(XK::CTagNode* node, int& index) {
    XK::CTagGroupNode* owner = node ? node->GetParent() : nullptr;
    if (!owner) return nullptr;
    for (int i = 0; i < owner->GetChildCount(); ++i) {
        if (owner->GetChild(i) == node) {
            index = i;
            break;
        }
    }
    return owner;
}

// Only the stored pointer changes; the item's text stays as it was.
void CQD_STTreeWidget::SetCurrentItemNode(XK::CTagNode* node) {
    if (QStandardItem* item = GetCurrentItem()) item->setData(QVariant::fromValue(static_cast<void*>(node)), Qt::UserRole);
    if (IQD_Base_Document* document = ActiveDocument()) document->SetModified(true);
}

// The node must not be null, as its name is read at once.
void CQD_STTreeWidget::AddChildItemForNode(XK::CTagNode* node) {
    QStandardItem* item =
        AddItem(GetCurrentItem(), Text(node->GetName()), QVariant::fromValue(static_cast<void*>(node)), LoadedIcon());
    SetCurrentItem(nullptr);
    // A top-level item has no parent item, hence the check; otherwise the parent is expanded so
    // that the new item can be seen.
    if (QStandardItem* parent = item->parent()) expand(parent->index());
    SetCurrentItem(item);
}

void CQD_STTreeWidget::CollectHighlightRects(XK::CDocument* document, XK::CTagNode* node,
                                             std::map<int, std::vector<XK::CFX_RectF>>& out) {
    if (!document || !node) return;
    if (node->GetKind() == XK::CTagNode::kGroup)
        CollectGroupRects(document, node, out);
    else
        CollectLeafRects(document, node, out);
}

void CQD_STTreeWidget::OnItemDataChanged(QStandardItem* item) {
    XK::CTagNode* node = NodeOfItem(item);
    if (!node) return;
    QString text = item->text();
    // Line breaks go before the comparison below, so pasted text that differs from the title only
    // by them is no rename.
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    if (text != item->text()) item->setText(text);
    // Compares with the title, not the name: if the name "No" is configured to show as "Number",
    // leaving "Number" unchanged must not rename the node. It also ends a repeated call caused by
    // putting the title back.
    if (text == TitleOf(node)) return;
    // The tag writer keeps only element names that are XML names; the
    // node keeps its own prefix, which its tag file declares.
    const std::string name = text.toStdString();
    // The element is created only to test the name and freed again; null means the name was
    // refused, and the node is still untouched.
    XK::XmlNodePtr probe = XK::XmlNewPrefixedElement(std::string(), name);
    if (!probe) {
        item->setText(TitleOf(node));
        ShowMessageBox(this, tr("标引名称无效。"), kIconInformation);
        return;
    }
    XK::XmlFreeNode(probe);
    node->SetName(node->GetPrefix(), text.toStdWString());
    if (IQD_Base_Document* document = ActiveDocument()) document->SetModified(true);
}

// The order matters: pages are refreshed and annotation selection cleared for every click, even
// without a node; then a leaf with data ends in the detail box, and only the other nodes go on to
// highlighting.
void CQD_STTreeWidget::OnItemClicked(QStandardItem* item) {
    IQD_Base_Document* document = ActiveDocument();
    if (document) {
        document->RefreshPages();
        if (auto* ofd = dynamic_cast<IQD_OFD_Document*>(document)) ofd->ClearAnnotSelection();
    }
    XK::CTagNode* node = NodeOfItem(item);
    if (!node) return;
    if (node->GetKind() == XK::CTagNode::kSingle && node->GetObjectDataCount() > 0) {
        std::wstring data;
        for (int i = 0; i < node->GetObjectDataCount(); ++i) {
            std::wstring text;
            node->GetObjectData(i, text);
            data += text;
        }
        if (m_panel) m_panel->ShowDetails(Text(data));
        return;
    }
    if (m_panel) m_panel->HideDetails();
    XK::CDocument* model = PanelSdkDocument(document);
    if (!model) return;
    std::map<int, std::vector<XK::CFX_RectF>> rects;
    CollectHighlightRects(model, node, rects);

    IQD_PageView* targetView = nullptr;
    XK::CFX_RectF target;
    // The map is sorted by page index, so the scroll target is the first visible rectangle, in
    // collected order, on the lowest page that has one.
    for (const auto& [pageIndex, list] : rects) {
        IQD_PageView* view = document->GetPageView(pageIndex);
        XK::CPage* page = model->GetPage(pageIndex);
        if (!view || !page) continue;
        XK::CFX_RectF visible;
        page->GetVisibleBox(visible);
        std::vector<XK::CFX_RectF> shown;
        // Rectangles wholly outside the page's visible box are dropped; a partly visible one is
        // kept whole.
        for (const XK::CFX_RectF& rect : list)
            if (Intersects(rect, visible)) shown.push_back(rect);
        if (shown.empty()) continue;
        view->SetTextSelection(shown);
        if (!targetView) {
            targetView = view;
            target = shown.front();
        }
    }
    if (!targetView) return;
    // Starts empty, so if the view leaves it unset, a target with a positive size is not contained
    // and the view scrolls.
    XK::CFX_RectF area{0, 0, 0, 0};
    targetView->GetVisibleArea(area);
    if (!Contains(area, target)) targetView->ScrollToPoint(target.left, target.top);
    // repaint() draws at once instead of queuing as update() does. This is the current page's
    // view, which need not be the one scrolled.
    if (IQD_PageView* current = document->GetCurrentPageView())
        if (QWidget* display = current->GetDisplayView()) display->repaint();
}

void CQD_STTreeWidget::mousePressEvent(QMouseEvent* event) {
    window()->activateWindow();
    // buttons() holds all pressed buttons, so left together with another one also takes the menu
    // path. There the base class never sees the press, and one on empty space changes nothing.
    if (event->buttons() == Qt::LeftButton) {
        CQD_TreeWidget::mousePressEvent(event);
        return;
    }
    QStandardItem* item = ItemFromIndex(indexAt(event->position().toPoint()));
    if (!item) return;
    SetCurrentItem(item);
    if (m_panel) m_panel->OnPopContextMenu(event->position().toPoint());
}

void CQD_STTreeWidget::keyPressEvent(QKeyEvent* event) {
    // Key_Return is the main key; the keypad's Key_Enter goes only to the base class.
    if (event->key() == Qt::Key_Return) OnItemClicked(GetCurrentItem());
    CQD_TreeWidget::keyPressEvent(event);
}
