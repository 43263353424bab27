// The tree of the semantic panel: the children of every custom tag's root
// as top-level items (the roots themselves are not shown), titled through
// the semantic configuration. A click (or Return) on a leaf with data shows
// its data in the panel's detail box; on any other node it highlights the
// page text the node refers to, as the pages' text selection, and scrolls
// the first highlighted spot into view. With the edit permission, items
// can be renamed in place.
//
// Items keep their XK::CTagNode under Qt::UserRole (owned by the document
// model); the tree owns its configuration. GUI thread only.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "ofd/pdfext/CFX_RectF.h"
#include "panels/CQD_TreeWidget.h"
#include "panels/semantic/CQD_STConfig.h"

class IQD_App;
class CQD_STPanelWidget;
class IQD_Base_Document;

namespace XK {
class CDocument;
class CPage;
class CTagGroupNode;
class CTagNode;
class CTextObject;
}  // namespace XK

// The text object of that ID on the page: its layers' objects in order,
// page blocks searched depth first; null when none.
XK::CTextObject* FindTextObject(XK::CPage* page, uint32_t objectId);
// The texts of the object's text codes, joined.
std::wstring GetTextObjectText(XK::CTextObject* object);

class CQD_STTreeWidget : public CQD_TreeWidget {
    Q_OBJECT
public:
    CQD_STTreeWidget(IQD_App* app, CQD_STPanelWidget* panel, QWidget* parent);

    static XK::CTagNode* NodeOfItem(QStandardItem* item);
    XK::CTagNode* GetCurrentNode() const;
    // Items for the children of group under parent (null: the top level);
    // a group becomes an item only when a leaf lies below it. False when a
    // child cannot be had.
    bool AddNodeItems(XK::CTagGroupNode* group, QStandardItem* parent, const QString& typeId);
    // The node's owner and its position there (index left alone when not
    // found); null without owner.
    static XK::CTagGroupNode* GetNodeParentAndIndex(XK::CTagNode* node, int& index);
    // The current item stands for node from now on; the document is
    // modified.
    void SetCurrentItemNode(XK::CTagNode* node);
    // A new item for node under the current item (the top level without
    // one), made current.
    void AddChildItemForNode(XK::CTagNode* node);
    // The page rectangles (page units) the node's references cover, per
    // page index: a group's own and its subtree's, each once; a leaf's
    // references on one line merged into one rectangle.
    static void CollectHighlightRects(XK::CDocument* document, XK::CTagNode* node,
                                      std::map<int, std::vector<XK::CFX_RectF>>& out);

    const CQD_STConfig& Config() const { return *m_config; }
    // The display title of a node: the configured title of its name, or
    // the name.
    QString TitleOf(XK::CTagNode* node) const;

    // Renames the node after an in-place edit (names that are no XML
    // NCName are refused and the title put back).
    void OnItemDataChanged(QStandardItem* item) override;
    // Shows the node: its data, or its text highlighted on the pages.
    void OnItemClicked(QStandardItem* item) override;

protected:
    // Anything but a plain left press makes the item under the pointer
    // current and opens the panel's menu.
    void mousePressEvent(QMouseEvent* event) override;
    // Return shows the current node first.
    void keyPressEvent(QKeyEvent* event) override;

private:
    IQD_Base_Document* ActiveDocument() const;

    IQD_App* m_app;
    CQD_STPanelWidget* m_panel;
    std::unique_ptr<CQD_STConfig> m_config;
};
