// The semantic-index panel in the reader's real main window on the
// offscreen platform: opened from the side bar on corpus invoices and a
// fixture of the project's own, its nodes clicked, edited, saved and read
// again, templates imported from a folder of the test's own and trees
// exported and read back with libxml2. Its dialogs and message boxes are
// the real ones, answered through QTest.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "app/AppDialogs.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CCTag.h"
#include "ofd/document/CCTags.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CTagGroupNode.h"
#include "ofd/document/CTagSingleNode.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CTextObject.h"
#include "panels/CQD_PanelActionsMgr.h"
#include "panels/semantic/CQD_STConfig.h"
#include "panels/semantic/CQD_STNodeMgr.h"
#include "panels/semantic/CQD_STPanel.h"
#include "panels/semantic/CQD_STTreeWidget.h"
#include "panels/semantic/SemanticExport.h"
#include "tests/app/ModalDriver.h"
#include "tests/panels/PanelWindowFixture.h"
#include "tests/panels/SemanticFixtures.h"
#include "tests/panels/StructureFixtures.h"

namespace {

using apptest::AnswerMessageBox;
using apptest::WhenModal;

// An empty answer means the corpus is not there; the tests check for it and skip, or leave their
// corpus part out.
QString CorpusOfd(const char* relative) { return apptest::PanelCorpusFile(std::string("ofd/") + relative); }

// The tests name this file's objects by id. On the page with id 10 they use 69 (the invoice code),
// 70 (the invoice number), 73 (the machine number), 75 (the buyer's name) and 84, so another file
// under this path would break them.
constexpr char k999[] = "ofdrw/ofdrw-converter/src/test/resources/999.ofd";

QStringList TopLevelTexts(CQD_TreeWidget* tree) {
    QStringList texts;
    for (int i = 0; i < tree->GetTopLevelCount(); ++i) texts << tree->GetTopLevelItem(i)->text();
    return texts;
}

// The XML text parsed by libxml2 without network, entities or DTDs; null
// when it is not well-formed.
xmlDocPtr ParseExport(const QByteArray& bytes) {
    // The caller owns the document and must free it with xmlFreeDoc. Errors and warnings are
    // silenced, so a broken export shows just as null; "export.xml" is a label for the parser and
    // no file is read.
    return xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), "export.xml", "UTF-8",
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

// Skips text and comment nodes, so whitespace between tags does not matter. A null node answers
// null, which lets FindElement and NextElement be chained without checks.
xmlNodePtr FirstElement(xmlNodePtr node) {
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE) return child;
    return nullptr;
}

xmlNodePtr NextElement(xmlNodePtr node) {
    for (xmlNodePtr next = node ? node->next : nullptr; next; next = next->next)
        if (next->type == XML_ELEMENT_NODE) return next;
    return nullptr;
}

// The element of that local name anywhere below node.
xmlNodePtr FindElement(xmlNodePtr node, const QString& name) {
    // Depth first in document order: a child is tested before its own subtree, and the first match
    // wins. With repeated names, such as two "开票类型", the caller gets the earlier one and moves on
    // with NextElement.
    for (xmlNodePtr child = FirstElement(node); child; child = NextElement(child)) {
        // libxml2 keeps the prefix apart from the name, so <fp:发票号码> is found as "发票号码".
        if (QString::fromUtf8(reinterpret_cast<const char*>(child->name)) == name) return child;
        if (xmlNodePtr found = FindElement(child, name)) return found;
    }
    return nullptr;
}

// The text of the whole subtree, joined. libxml2 allocates it, so it is copied into the QString
// before xmlFree. A node that was not found reads as empty text.
QString ContentOf(xmlNodePtr node) {
    xmlChar* text = xmlNodeGetContent(node);
    const QString result = QString::fromUtf8(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return result;
}

// Shared ground of the panel, import and export tests: documents are opened from a folder of the
// test's own, edited through the panel and compared as text dumps of their custom tags.
class SemanticPanelTest : public apptest::PanelWindowTest {
protected:
    void SetUp() override {
        PanelWindowTest::SetUp();
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // the folder unchecked.
        ASSERT_TRUE(m_dir.isValid());
    }
    // A copy of the file in the test's folder, opened as a user does.
    bool OpenCopy(const QString& source, const QString& name = "doc.ofd") {
        if (source.isEmpty()) return false;
        const QString path = QDir(m_dir.path()).filePath(name);
        // QFile::copy refuses to overwrite, so an earlier file of that name goes first; removing a
        // missing one just answers false.
        QFile::remove(path);
        if (!QFile::copy(source, path)) return false;
        // The copy takes over the source's permissions, so a read-only corpus file would otherwise
        // leave a copy that cannot be written.
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return m_window->OpenDocument(path);
    }
    bool OpenFixture(const std::string& bytes, const QString& name = "fixture.ofd") {
        // An empty path means the fixture could not be written, and then nothing is opened.
        const QString path = apptest::WriteFixtureFile(QDir(m_dir.path()), name, bytes);
        return !path.isEmpty() && m_window->OpenDocument(path);
    }
    CQD_STPanelWidget* OpenSemanticPanel() { return OpenPanel<CQD_STPanelWidget>("SemanticTreePanel"); }
    // Follows the active window, so there must be one, and a pointer taken from it belongs to the
    // document open at that moment. After SaveAndReopen it has to be fetched again.
    XK::CDocument* Model() { return ActiveFrame()->GetOFDDocument()->GetSdkDocument(); }
    // Scrolls the row into view, then clicks the middle of its visible part. The clipping matters
    // for wide rows: one from x 20 to 399 in a viewport 200 wide has its middle at 209, outside;
    // clipped to 20..199 the click lands at 109.
    static void ClickItem(CQD_TreeWidget* tree, QStandardItem* item) {
        tree->scrollTo(item->index());
        const QRect box = tree->visualRect(item->index()).intersected(tree->viewport()->rect());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    }
    // Looks at direct children only and takes the first of equal titles; a null parent or an
    // unknown title answers null.
    static QStandardItem* ItemNamed(QStandardItem* parent, const QString& text) {
        for (int i = 0; parent && i < parent->rowCount(); ++i)
            if (parent->child(i)->text() == text) return parent->child(i);
        return nullptr;
    }
    static QStandardItem* TopItem(CQD_TreeWidget* tree, const QString& text) {
        return ItemNamed(tree->Model()->invisibleRootItem(), text);
    }
    // Saves the window's document as a new file, closes it, opens the file
    // and answers the dump of its custom tags.
    std::string SaveAndReopen(const QString& name) {
        const QString path = QDir(m_dir.path()).filePath(name);
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a
        // function that answers a string.
        EXPECT_TRUE(ActiveFrame()->GetOFDDocument()->SaveAs(path));
        m_window->CloseAllChildFrames();
        // Goes with the closed frames: the tests that opened a panel do this before the next
        // document opens. Page, tree and item pointers taken earlier must not be used after this.
        m_ownPanel.reset();
        EXPECT_TRUE(m_window->OpenDocument(path));
        // Callers compare this with the dump taken before saving, so any node, name or reference
        // lost on the way through the file shows up as a difference.
        return apptest::DumpCustomTags(Model());
    }
    // Clicks the strip button of the id and answers the message it shows.
    static QString ClickAndRead(CQD_STPanelWidget* page, int id) {
        QWidget* button = page->Actions()->GetButton(id);
        // The marker text makes a missing button fail the caller's comparison readably instead of
        // dereferencing null.
        return button ? apptest::ClickAndReadMessage(button) : QStringLiteral("<no button>");
    }

    // Removed with its content when the fixture goes; gtest makes a new fixture for each test.
    QTemporaryDir m_dir;
};

// ---- configuration ------------------------------------------------------------------

TEST_F(SemanticPanelTest, TheConfigurationTitlesNamesByTheInvoiceKind) {
    // One config object serves the whole test. It is made before a document is open, and its
    // answers must follow whichever document is active at the time of the call.
    CQD_STConfig config(m_app.get());
    // Pins the size of the built-in map, so a name added to or taken from the map changes this
    // number.
    EXPECT_EQ(config.GetItemCount(), 92);
    EXPECT_EQ(config.GetTitle("InvoiceNo"), "发票号码");
    EXPECT_EQ(config.GetTitle("NoSuchName"), "NoSuchName");
    // Buyer and seller names share one title, so a title alone does not identify a node.
    EXPECT_EQ(config.GetTitle("BuyerName"), "名称");
    EXPECT_EQ(config.GetTitle("SellerName"), "名称");
    // Without a document, and on one without DocInfo entries: ordinary.
    EXPECT_TRUE(config.IsOrdinaryInvoice());
    EXPECT_EQ(config.GetTitle("Price"), "单价");

    ASSERT_TRUE(OpenFixture(apptest::SemanticPackage("<ofd:CustomData Name=\"模板编号\">增值税电子普通发票（通行费）"
                                                     "</ofd:CustomData>"),
                            "toll.ofd"));
    // The document's template entry makes it a toll invoice, and the same stored name gets another
    // title: "Price" goes from "单价" to "通行日期起".
    EXPECT_FALSE(config.IsOrdinaryInvoice());
    EXPECT_EQ(config.GetTitle("Price"), "通行日期起");
    EXPECT_EQ(config.GetTitle("MeasurementDimension"), "类型");
    m_window->CloseAllChildFrames();

    ASSERT_TRUE(OpenFixture(apptest::SemanticPackage(), "plain.ofd"));
    // Opened after the toll invoice, so a kind remembered from the previous document would show
    // here.
    EXPECT_TRUE(config.IsOrdinaryInvoice());

    const QString invoice = CorpusOfd("ofdrw/ofdrw-converter/src/test/resources/draw_param_ref.ofd");
    // Without the corpus the test ends here, passing on the checks above.
    if (invoice.isEmpty()) return;
    m_window->CloseAllChildFrames();
    ASSERT_TRUE(m_window->OpenDocument(invoice));
    EXPECT_TRUE(config.IsOrdinaryInvoice());
    EXPECT_EQ(config.GetTitle("Price"), "单价");

    // A map that does not parse stays empty.
    CQD_STConfig broken(m_app.get(), QByteArray("<KeyMap><Industry"));
    // The text breaks off inside a tag. With no entries each title falls back to the name itself.
    EXPECT_EQ(broken.GetItemCount(), 0);
    EXPECT_EQ(broken.GetTitle("InvoiceNo"), "InvoiceNo");
}

// ---- the tree and its highlights --------------------------------------------------

TEST_F(SemanticPanelTest, AnInvoiceTreeShowsChineseTitlesAndHighlightsTheTextOfANode) {
    if (!OpenCopy(CorpusOfd(k999))) GTEST_SKIP() << "no corpus";
    CQD_STPanelWidget* page = OpenSemanticPanel();
    ASSERT_NE(page, nullptr);
    CQD_STTreeWidget* tree = page->Tree();
    const QStringList top = TopLevelTexts(tree);
    // Makes sure that there are four titles to compare and that items 0 and 1 exist for the lines
    // below.
    ASSERT_GE(top.size(), 4);
    EXPECT_EQ(top.mid(0, 4), (QStringList{"发票代码", "购买方", "销售方", "发票号码"}));
    EXPECT_EQ(tree->GetTopLevelItem(1)->child(0)->text(), "名称");
    // The first item is current; with one child it stays collapsed.
    EXPECT_EQ(tree->GetCurrentItem(), tree->GetTopLevelItem(0));
    EXPECT_TRUE(page->HasCurrentNode());

    ClickItem(tree, TopItem(tree, "发票号码"));
    IQD_PageView* first = ActiveFrame()->GetOFDDocument()->GetPageView(0);
    ASSERT_NE(first, nullptr);
    // Clicking a node sets the text selection of the page views, so the highlight is read back
    // through the selection.
    EXPECT_EQ(first->GetSelectedText(), "12235358");
    std::vector<XK::CFX_RectF> rects;
    first->GetTextSelectionRects(rects);
    ASSERT_EQ(rects.size(), 1u);
    XK::CFX_RectF visible{0, 0, 0, 0};
    first->GetVisibleArea(visible);
    // Vertical overlap of the view and the highlight, the lower top edge subtracted from the upper
    // bottom edge. With a view of 0..100 a rectangle at 90..95 gives 95 - 90 = 5, visible; one at
    // 120..125 gives 100 - 120 = -20, scrolled out.
    EXPECT_GT(std::min(visible.bottom(), rects[0].bottom()) - std::max(visible.top, rects[0].top), 0.0f);
    EXPECT_FALSE(page->DetailBox()->isVisible());

    // A group highlights what its subtree refers to: the buyer's name.
    ClickItem(tree, TopItem(tree, "购买方"));
    XK::CTextObject* name = FindTextObject(Model()->GetPage(0), 75);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(first->GetSelectedText(), QString::fromStdWString(GetTextObjectText(name)));
    // Two empty strings would pass the comparison above, so the text must also be there.
    EXPECT_FALSE(first->GetSelectedText().isEmpty());
    // Looking at nodes is no edit: neither opening the panel nor the clicks may mark the document
    // as modified.
    EXPECT_FALSE(ActiveFrame()->IsDocumentModified());
}

TEST_F(SemanticPanelTest, LeavesOnOneLineMergeMissingReferencesGoAndDataShowsInTheDetailBox) {
    ASSERT_TRUE(OpenFixture(apptest::SemanticPackage()));
    CQD_STPanelWidget* page = OpenSemanticPanel();
    ASSERT_NE(page, nullptr);
    CQD_STTreeWidget* tree = page->Tree();
    // TypeCode and InvoiceType share the title "开票类型", so these two are told apart by position,
    // not by title.
    EXPECT_EQ(TopLevelTexts(tree), (QStringList{"发票号码", "购买方", "开票类型", "开票类型", "备注"}));

    // Two objects on one line: one rectangle from the first's left to the
    // second's right; the missing page and object add nothing.
    std::map<int, std::vector<XK::CFX_RectF>> rects;
    CQD_STTreeWidget::CollectHighlightRects(Model(), CQD_STTreeWidget::NodeOfItem(tree->GetTopLevelItem(0)), rects);
    // The map is keyed by page index. The sizes are asserted before rects[0][0] is read, because
    // operator[] would add an empty list for a missing page and indexing that is undefined.
    ASSERT_EQ(rects.size(), 1u);
    ASSERT_EQ(rects[0].size(), 1u);
    EXPECT_FLOAT_EQ(rects[0][0].left, 20);
    // Left 20 plus width 65 puts the right edge at 85, the end of the second object.
    EXPECT_FLOAT_EQ(rects[0][0].width, 65);
    EXPECT_FLOAT_EQ(rects[0][0].top, 30);

    // References on two pages: both get their selection, the first page's
    // rectangle is where the view goes.
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    // Starts from the second page, so the view has to move back; from the first page the
    // visibility check below could pass without any scrolling.
    frame->GoToDestination(1);
    // This leaf, BuyerName, refers to object 13 on page 10 and object 21 on page 20, one on each
    // of the two pages.
    ClickItem(tree, tree->GetTopLevelItem(1)->child(0));
    IQD_PageView* first = frame->GetOFDDocument()->GetPageView(0);
    IQD_PageView* second = frame->GetOFDDocument()->GetPageView(1);
    std::vector<XK::CFX_RectF> one;
    std::vector<XK::CFX_RectF> two;
    first->GetTextSelectionRects(one);
    second->GetTextSelectionRects(two);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_FLOAT_EQ(one[0].top, 50);
    EXPECT_FLOAT_EQ(two[0].top, 40);
    XK::CFX_RectF visible{0, 0, 0, 0};
    first->GetVisibleArea(visible);
    EXPECT_LE(visible.top, 50.0f);
    EXPECT_GE(visible.bottom(), 50.0f);

    // A leaf with data: its texts joined in the detail box, nothing lit.
    ClickItem(tree, tree->GetTopLevelItem(4));
    EXPECT_TRUE(page->DetailBox()->isVisible());
    EXPECT_TRUE(page->DetailLabel()->isVisible());
    EXPECT_EQ(page->DetailLabel()->text(), " 语义详情：");
    // The leaf keeps its text as separate data entries, "备" being one of them, and the box shows
    // them joined.
    EXPECT_EQ(page->DetailBox()->toPlainText(), "备注");
    // The vector still holds the rectangle from before; cleared, an empty result can come only
    // from this call.
    one.clear();
    first->GetTextSelectionRects(one);
    EXPECT_TRUE(one.empty());
    // A leaf with references hides the detail box again.
    ClickItem(tree, tree->GetTopLevelItem(0));
    EXPECT_FALSE(page->DetailBox()->isVisible());
}

TEST_F(SemanticPanelTest, OtherCorpusTreesShowAsStored) {
    const QString unstd = CorpusOfd("ofdrw/ofdrw-reader/src/test/resources/path_unstd.ofd");
    const QString signout = CorpusOfd("ofdrw/ofdrw-converter/src/test/resources/signout.ofd");
    const QString clip = CorpusOfd("ofdrw/ofdrw-converter/src/test/resources/testPathClip.ofd");
    if (unstd.isEmpty() || signout.isEmpty() || clip.isEmpty()) GTEST_SKIP() << "no corpus";

    ASSERT_TRUE(OpenCopy(unstd, "unstd.ofd"));
    CQD_STPanelWidget* page = OpenSemanticPanel();
    ASSERT_NE(page, nullptr);
    QStringList top = TopLevelTexts(page->Tree());
    ASSERT_FALSE(top.isEmpty());
    // A name the map does not know is shown as it is stored.
    EXPECT_EQ(top.first(), "标引节点名称_1");
    EXPECT_TRUE(top.contains("gz-SIGNNAME-liucheng"));
    m_window->CloseAllChildFrames();
    m_ownPanel.reset();

    ASSERT_TRUE(OpenCopy(signout, "signout.ofd"));
    page = OpenSemanticPanel();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TopLevelTexts(page->Tree()), QStringList{"逻辑结构"});
    // No expectation follows: the click just has to come through on a tree whose names are not
    // those of an invoice.
    ClickItem(page->Tree(), page->Tree()->GetTopLevelItem(0));
    m_window->CloseAllChildFrames();
    m_ownPanel.reset();

    // A tag file whose root has an empty namespace prefix.
    ASSERT_TRUE(OpenCopy(clip, "clip.ofd"));
    page = OpenSemanticPanel();
    ASSERT_NE(page, nullptr);
    // The number of items is left open, none included; each click has to come through.
    for (int i = 0; i < page->Tree()->GetTopLevelCount(); ++i) ClickItem(page->Tree(), page->Tree()->GetTopLevelItem(i));
}

TEST_F(SemanticPanelTest, GroupsWithoutLeavesShowNothing) {
    ASSERT_TRUE(OpenFixture(apptest::SemanticPackage()));
    // The groups go straight into the model before the panel is opened, so the tree is built with
    // them already there.
    XK::CCTags* tags = Model()->GetCustomTags();
    ASSERT_NE(tags, nullptr);
    XK::CCTag* tag = tags->InsertTag(-1);
    XK::CTagGroupNode* root = tag->CreateRootNode(L"2", L"", L"");
    // The node was asked for as kGroup, which is what makes the cast to the group class valid.
    auto* outer = static_cast<XK::CTagGroupNode*>(root->InsertChild(XK::CTagNode::kGroup, -1));
    outer->SetName(L"", L"外层");
    outer->InsertChild(XK::CTagNode::kGroup, -1)->SetName(L"", L"内层");
    CQD_STPanelWidget* page = OpenSemanticPanel();
    ASSERT_NE(page, nullptr);
    // Five is the count of the plain fixture, so neither the added root nor its groups got an
    // item.
    EXPECT_EQ(page->Tree()->GetTopLevelCount(), 5);
    EXPECT_FALSE(TopLevelTexts(page->Tree()).contains("外层"));
}

// ---- editing ------------------------------------------------------------------------

TEST_F(SemanticPanelTest, AChildOfALeafWithReferencesIsAddedOnlyAfterTheQuestion) {
    if (!OpenCopy(CorpusOfd(k999))) GTEST_SKIP() << "no corpus";
    CQD_STPanelWidget* page = OpenSemanticPanel();
    ASSERT_NE(page, nullptr);
    CQD_STTreeWidget* tree = page->Tree();
    QStandardItem* invoiceNo = TopItem(tree, "发票号码");
    tree->SetCurrentItem(invoiceNo);
    const std::string before = apptest::DumpCustomTags(Model());

    QString asked;
    // The answer is set up before the action, because the message box is modal and the call does
    // not return until the box is closed. The same order holds wherever a box or dialog is
    // expected.
    AnswerMessageBox("取消", &asked);
    page->OnPanelAction(kSemanticAddChild);
    EXPECT_EQ(asked, "此节点已经关联文档内容，是否删除关联内容后创建子节点？");
    EXPECT_EQ(apptest::DumpCustomTags(Model()), before);
    EXPECT_FALSE(ActiveFrame()->IsDocumentModified());

    AnswerMessageBox("确定");
    page->OnPanelAction(kSemanticAddChild);
    QStandardItem* current = tree->GetCurrentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(), "新节点");
    // The parent is looked up again by title instead of through invoiceNo, since the leaf has been
    // turned into a group meanwhile.
    EXPECT_EQ(current->parent(), TopItem(tree, "发票号码"));
    EXPECT_TRUE(ActiveFrame()->IsDocumentModified());
    const std::string edited = apptest::DumpCustomTags(Model());
    // In the dump each level is indented by two more spaces, G marks a group, L a leaf, and
    // prefix:name follows. The new group reads ":InvoiceNo": turning the leaf into a group drops
    // its references and its "fp" prefix.
    EXPECT_NE(edited.find("    G :InvoiceNo\n      L :新节点\n"), std::string::npos) << edited;
    EXPECT_EQ(SaveAndReopen("child.ofd"), edited);
}

TEST_F(SemanticPanelTest, AChildOfALeafWithDataMakesItAGroupWithoutTheData) {
    ASSERT_TRUE(OpenFixture(apptest::SemanticPackage()));
    CQD_STPanelWidget* page = OpenSemanticPanel();
    CQD_STTreeWidget* tree = page->Tree();
    tree->SetCurrentItem(tree->GetTopLevelItem(4));
    // The third entry of the add button's menu adds a child. No answer is set up here: a leaf with
    // data but no references is converted without a question, and an unexpected box would block
    // the test.
    page->OnAddButtonMenuActionTriggered(page->AddButton()->menu()->actions().at(2));
    const std::string edited = apptest::DumpCustomTags(Model());
    EXPECT_NE(edited.find("    G :Note\n      L :新节点\n"), std::string::npos) << edited;
    // "{备}" is how the dump writes a data entry of the old leaf; none may remain in the group.
    EXPECT_EQ(edited.find("{备}"), std::string::npos);
    EXPECT_EQ(SaveAndReopen("data.ofd"), edited);
}

TEST_F(SemanticPanelTest, AddingWithAnEmptyTreeMakesNumberedCustomTags) {
    // This package has no custom tags at all, so the first add must create the tag, its root group
    // and the leaf.
    ASSERT_TRUE(OpenFixture(apptest::LayeredPackage(1), "bare.ofd"));
    CQD_STPanelWidget* page = OpenSemanticPanel();
    ASSERT_NE(page, nullptr);
    CQD_STTreeWidget* tree = page->Tree();
    EXPECT_EQ(tree->GetTopLevelCount(), 0);
    QTest::mouseClick(page->Actions()->GetButton(kSemanticAdd), Qt::LeftButton);
    ASSERT_EQ(tree->GetTopLevelCount(), 1);
    EXPECT_EQ(tree->GetTopLevelItem(0)->text(), "新节点");
    // Empties the tree but not the model: tag 1 stays, as the dump below shows. The next add finds
    // an empty tree and makes a second tag with the next number.
    tree->RemoveItem(nullptr);
    QTest::mouseClick(page->Actions()->GetButton(kSemanticAdd), Qt::LeftButton);
    const std::string edited = apptest::DumpCustomTags(Model());
    EXPECT_EQ(edited, "tag 1\n  G :SemanticIndex\n    L :新节点\ntag 2\n  G :SemanticIndex\n    L :新节点\n");
    EXPECT_EQ(SaveAndReopen("numbered.ofd"), edited);
}

TEST_F(SemanticPanelTest, RemovingNodesKeepsGroupsAndCustomTagsAsTheyShould) {
    ASSERT_TRUE(OpenFixture(apptest::SemanticPackage()));
    CQD_STPanelWidget* page = OpenSemanticPanel();
    CQD_STTreeWidget* tree = page->Tree();

    // The only child of an inner group: the group is a leaf again.
    tree->SetCurrentItem(tree->GetTopLevelItem(1)->child(0));
    AnswerMessageBox("确定");
    page->OnPanelAction(kSemanticRemove);
    std::string edited = apptest::DumpCustomTags(Model());
    // Losing its only child turns the group into a leaf, written without its former prefix. The
    // title stays "购买方", since it goes by the name.
    EXPECT_NE(edited.find("    L :Buyer\n"), std::string::npos) << edited;
    EXPECT_EQ(tree->GetTopLevelItem(1)->text(), "购买方");
    EXPECT_EQ(tree->GetTopLevelItem(1)->rowCount(), 0);
    EXPECT_EQ(CQD_STTreeWidget::NodeOfItem(tree->GetTopLevelItem(1))->GetKind(), XK::CTagNode::kSingle);

    // The root's first child: only it goes; the custom tag stays.
    tree->SetCurrentItem(tree->GetTopLevelItem(0));
    QString asked;
    AnswerMessageBox("确定", &asked);
    page->OnPanelAction(kSemanticRemove);
    EXPECT_EQ(asked, "确定删除标引节点吗？");
    EXPECT_EQ(TopLevelTexts(tree), (QStringList{"购买方", "开票类型", "开票类型", "备注"}));
    edited = apptest::DumpCustomTags(Model());
    EXPECT_EQ(edited.find("InvoiceNo"), std::string::npos);
    // rfind with start position 0 can match at the very beginning only, so this tests that the
    // dump starts with the tag's line.
    EXPECT_EQ(edited.rfind("tag test\n", 0), 0u) << edited;

    // "取消" removes nothing; no current node asks for one.
    tree->SetCurrentItem(tree->GetTopLevelItem(0));
    AnswerMessageBox("取消");
    page->OnPanelAction(kSemanticRemove);
    EXPECT_EQ(tree->GetTopLevelCount(), 4);
    // Without a current node the button is off; the action asks for one.
    tree->SetCurrentItem(nullptr);
    EXPECT_FALSE(page->Actions()->GetButton(kSemanticRemove)->isEnabled());
    QString told;
    AnswerMessageBox("确定", &told);
    // Called directly, as a click on a disabled button would not reach the page.
    page->OnPanelAction(kSemanticRemove);
    EXPECT_EQ(told, "请选择一个节点");
    // The dump dates from before the cancelled removal and the one without a node, so equality
    // also shows that neither touched the model.
    EXPECT_EQ(SaveAndReopen("removed.ofd"), edited);
}

// The checks run in a fixed order: the node must be a leaf, then text must be selected, and only
// then comes the question about replacing existing references.
TEST_F(SemanticPanelTest, AssociatingTakesTheCurrentPagesSelectionForALeaf) {
    if (!OpenCopy(CorpusOfd(k999))) GTEST_SKIP() << "no corpus";
    CQD_STPanelWidget* page = OpenSemanticPanel();
    CQD_STTreeWidget* tree = page->Tree();
    auto* view = dynamic_cast<IQD_OFD_PageView*>(ActiveFrame()->GetOFDDocument()->GetCurrentPageView());
    ASSERT_NE(view, nullptr);

    // A group current: refused before anything is looked at.
    tree->SetCurrentItem(TopItem(tree, "购买方"));
    EXPECT_EQ(ClickAndRead(page, kSemanticAssociate), "标引只能关联叶节点");
    // Nothing selected.
    view->ClearTextSelection();
    // Making a node current from code does not highlight its text, unlike a click, so the
    // selection stays empty and the second message appears.
    tree->SetCurrentItem(TopItem(tree, "发票号码"));
    EXPECT_EQ(ClickAndRead(page, kSemanticAssociate), "请选择关联文本");

    // The machine number's object selected: replaced only after "确定".
    XK::CTextObject* machine = FindTextObject(Model()->GetPage(0), 73);
    ASSERT_NE(machine, nullptr);
    // The object's own boundary serves as the selection rectangle, so the selection covers just
    // that object.
    const XK::OfdBox box = machine->GetBoundary();
    view->SetTextSelection({XK::CFX_RectF{box.x, box.y, box.width, box.height}});
    const std::string before = apptest::DumpCustomTags(Model());
    QString asked;
    AnswerMessageBox("取消", &asked);
    page->AssociateSelectedText();
    EXPECT_EQ(asked, "此标引语义已经关联内容，是否进行替换？");
    EXPECT_EQ(apptest::DumpCustomTags(Model()), before);
    AnswerMessageBox("确定");
    page->AssociateSelectedText();
    const std::string edited = apptest::DumpCustomTags(Model());
    // The reference changes from object 70 to 73 while name and prefix stay, because the node is
    // still a leaf.
    EXPECT_NE(edited.find("L fp:InvoiceNo [10/73]\n"), std::string::npos) << edited;
    EXPECT_EQ(SaveAndReopen("associated.ofd"), edited);
}

// An edit reaches the model through OnItemDataChanged. The first two cases set the item's text and
// call it by hand, the third goes through the tree's own editor.
TEST_F(SemanticPanelTest, RenamingKeepsThePrefixAndRefusesNamesThatAreNoXmlNames) {
    if (!OpenCopy(CorpusOfd(k999))) GTEST_SKIP() << "no corpus";
    CQD_STPanelWidget* page = OpenSemanticPanel();
    CQD_STTreeWidget* tree = page->Tree();
    QStandardItem* item = TopItem(tree, "发票号码");

    // Its own title: nothing changes.
    item->setText("发票号码");
    tree->OnItemDataChanged(item);
    EXPECT_FALSE(ActiveFrame()->IsDocumentModified());

    // Not an XML name: refused, the title comes back.
    QString told;
    AnswerMessageBox("确定", &told);
    // Neither a space nor "<" may stand in an XML name, and the name becomes an element name in
    // the saved tag file.
    item->setText("a b<");
    tree->OnItemDataChanged(item);
    EXPECT_EQ(told, "标引名称无效。");
    EXPECT_EQ(item->text(), "发票号码");
    EXPECT_FALSE(ActiveFrame()->IsDocumentModified());

    // Through the in-place editor: renamed, prefix kept, modified.
    tree->setCurrentIndex(item->index());
    tree->edit(item->index());
    QApplication::processEvents();
    // An item view creates its editor as a child of the viewport, which is why it is searched
    // there.
    auto* editor = tree->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The line break at the end must not get into the name; the item is expected to read "编号".
    editor->setText("编号\n");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(item->text(), "编号");
    EXPECT_TRUE(ActiveFrame()->IsDocumentModified());
    const std::string edited = apptest::DumpCustomTags(Model());
    // Renaming touches the name alone: prefix "fp" and reference [10/70] are as before.
    EXPECT_NE(edited.find("L fp:编号 [10/70]\n"), std::string::npos) << edited;
    EXPECT_EQ(SaveAndReopen("renamed.ofd"), edited);
}

TEST_F(SemanticPanelTest, SiblingsGoBeforeAndAfterTheCurrentNode) {
    ASSERT_TRUE(OpenFixture(apptest::SemanticPackage()));
    CQD_STPanelWidget* page = OpenSemanticPanel();
    CQD_STTreeWidget* tree = page->Tree();
    tree->SetCurrentItem(tree->GetTopLevelItem(1)->child(0));
    page->OnPanelAction(kSemanticAddBefore);
    // The item added before the current one is shown as "未命名", while its stored name is "新节点", as
    // the dump below has it.
    EXPECT_EQ(tree->GetTopLevelItem(1)->child(0)->text(), "未命名");
    // BuyerName moved from row 0 to row 1 when the sibling went in before it, so it is made
    // current again by its new position.
    tree->SetCurrentItem(tree->GetTopLevelItem(1)->child(1));
    page->OnPanelAction(kSemanticAddAfter);
    EXPECT_EQ(tree->GetTopLevelItem(1)->rowCount(), 3);
    const std::string edited = apptest::DumpCustomTags(Model());
    // The order of the three leaves is the point here. The group keeps its prefix, since adding
    // siblings does not change its kind.
    EXPECT_NE(edited.find("    G fp:Buyer\n      L :新节点\n      L fp:BuyerName [10/13] [20/21]\n      L :新节点\n"),
              std::string::npos)
        << edited;
    EXPECT_EQ(SaveAndReopen("siblings.ofd"), edited);
}

// ---- template import ----------------------------------------------------------------

class SemanticImportTest : public SemanticPanelTest {
protected:
    void SetUp() override {
        // The base class opens no document; this fixture adds the templates, a document without
        // custom tags and the panel, so any tag found later comes from an import.
        SemanticPanelTest::SetUp();
        ASSERT_TRUE(m_templates.isValid());
        Template("invoice.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e-invoice><InvoiceNo/><Buyer><BuyerName/></Buyer></e-invoice>");
        Template("official.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<公文><版头><份号/></版头><主体/></公文>");
        // Breaks off before its last tag is closed, so it cannot be parsed.
        Template("broken.xml", "<e-invoice><InvoiceNo></e-invoice");
        ASSERT_TRUE(OpenFixture(apptest::LayeredPackage(1), "bare.ofd"));
        m_page = OpenSemanticPanel();
        ASSERT_NE(m_page, nullptr);
        // The folder is given with a trailing slash, which QTemporaryDir::path() lacks.
        m_page->SetTemplateFolder(m_templates.path() + "/");
    }
    void Template(const QString& name, const QByteArray& text) {
        QFile file(QDir(m_templates.path()).filePath(name));
        // ASSERT leaves only this helper, but the failure is recorded as fatal, and gtest then
        // does not run the test body.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Runs the import, choosing the row of that name ("" none), and
    // answers the message it shows, if any.
    void Import(const QString& row, QString* message = nullptr) {
        // Set up before the click, since the dialog blocks until it is closed. The handler keeps a
        // plain pointer to message, so the caller's string must live until the import is over.
        WhenModal([row, message](QWidget* modal) {
            auto* list = modal->findChild<QListWidget*>("listWidget");
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(modal->windowTitle(), "模板选择");
            // An empty row matches no entry, which leaves the list without a choice when OK is
            // pressed.
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == row) list->setCurrentRow(i);
            // The message box appears after OK, while this handler's click is still running, so
            // its answer must be ready beforehand.
            if (!row.isEmpty() && message) AnswerMessageBox("确定", message);
            QTest::mouseClick(modal->findChild<QToolButton*>("toolButton_ok"), Qt::LeftButton);
        });
        QTest::mouseClick(m_page->Actions()->GetButton(kSemanticImport), Qt::LeftButton);
        QApplication::processEvents();
    }

    QTemporaryDir m_templates;
    // Set in SetUp and valid until the document closes; after SaveAndReopen it must not be used.
    CQD_STPanelWidget* m_page = nullptr;
};

TEST_F(SemanticImportTest, AnInvoiceTemplateBecomesAnFpTreeAndAnyOtherAnOdTree) {
    Import("invoice.xml");
    XK::CCTags* tags = Model()->GetCustomTags();
    ASSERT_NE(tags, nullptr);
    ASSERT_EQ(tags->GetItemCount(), 1);
    XK::CCTag* invoice = tags->GetItemAt(0);
    // The type id is taken from the template's root element. That name also decides the prefix:
    // "e-invoice" gives "fp", and "公文" below gives "od".
    EXPECT_EQ(invoice->GetTypeID(), L"e-invoice");
    XK::CTagGroupNode* root = invoice->GetRootNode();
    EXPECT_EQ(root->GetPrefix(), L"fp");
    EXPECT_EQ(root->GetName(), L"e-invoice");
    EXPECT_EQ(TopLevelTexts(m_page->Tree()), (QStringList{"发票号码", "购买方"}));

    Import("official.xml");
    ASSERT_EQ(tags->GetItemCount(), 2);
    EXPECT_EQ(tags->GetItemAt(1)->GetTypeID(), L"公文");
    EXPECT_EQ(tags->GetItemAt(1)->GetRootNode()->GetPrefix(), L"od");
    Import("invoice.xml");
    EXPECT_EQ(tags->GetItemCount(), 3);
    // Each import adds a tag of its own with two top-level nodes, and importing the same template
    // twice merges nothing: three times two makes 6.
    EXPECT_EQ(m_page->Tree()->GetTopLevelCount(), 2 + 2 + 2);
    EXPECT_TRUE(ActiveFrame()->IsDocumentModified());

    // The prefixes the roots took are declared in the saved tag files.
    const std::string edited = apptest::DumpCustomTags(Model());
    EXPECT_EQ(SaveAndReopen("imported.ofd"), edited);
    XK::CCTags* reopened = Model()->GetCustomTags();
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->GetItemCount(), 3);
    // Finds the first declaration of the prefix and compares its address; a prefix that is not
    // declared at all counts as false.
    const auto declares = [](XK::CTagGroupNode* group, const std::string& prefix, const std::string& uri) {
        for (const auto& [p, u] : group->GetNamespaces())
            if (p == prefix) return u == uri;
        return false;
    };
    EXPECT_TRUE(declares(reopened->GetItemAt(0)->GetRootNode(), "fp", kInvoiceNamespace));
    EXPECT_TRUE(declares(reopened->GetItemAt(1)->GetRootNode(), "od", kOfficialNamespace));
}

TEST_F(SemanticImportTest, NoRowOrABrokenTemplateImportsNothing) {
    Import("");
    // Pressing OK without a row must not even create an empty tag list, so the model still answers
    // null.
    EXPECT_EQ(Model()->GetCustomTags(), nullptr);
    EXPECT_FALSE(ActiveFrame()->IsDocumentModified());
    QString message;
    Import("broken.xml", &message);
    EXPECT_EQ(message, "模板文件无法读取。");
    // The template is read before the model is touched, so a parse error leaves no half-made tag
    // behind.
    EXPECT_EQ(Model()->GetCustomTags(), nullptr);
    EXPECT_FALSE(ActiveFrame()->IsDocumentModified());
}

// ---- export ---------------------------------------------------------------------------

class SemanticExportTest : public SemanticPanelTest {
protected:
    // Runs the export of the current node: the type dialog (when one shows)
    // gets translate, the save dialog the name. The message shown, if any.
    QString Export(CQD_STPanelWidget* page, const QString& name, bool translate, bool expectTypeDialog,
                   bool expectMessage = false) {
        // Shared with the handlers, so the string stays valid for them even if one should run
        // after this function has returned.
        auto message = std::make_shared<QString>();
        const QString path = QDir(m_dir.path()).filePath(name);
        auto saveDialog = [path, message, expectMessage](QWidget* dialog) {
            // The box comes up once the name is entered, so its answer is prepared before the
            // typing.
            if (expectMessage) AnswerMessageBox("确定", message.get());
            apptest::TypeAndEnter(dialog, path);
        };
        if (expectTypeDialog) {
            WhenModal([translate, saveDialog](QWidget* modal) {
                EXPECT_EQ(modal->windowTitle(), "导出类型");
                modal->findChild<QRadioButton*>(translate ? "radioButton_TransST" : "radioButton_SrcST")->setChecked(true);
                // Pressing OK leads on to the save dialog, so its handler has to be in place
                // before the click.
                WhenModal(saveDialog);
                QTest::mouseClick(modal->findChild<QToolButton*>("toolButton_ok"), Qt::LeftButton);
            });
        } else {
            WhenModal(saveDialog);
        }
        QTest::mouseClick(page->Actions()->GetButton(kSemanticExport), Qt::LeftButton);
        QApplication::processEvents();
        return *message;
    }
    QByteArray Read(const QString& name) {
        QFile file(QDir(m_dir.path()).filePath(name));
        // A file that is missing or cannot be opened reads as empty, which ParseExport turns into
        // null.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// The same tree is exported twice. With translation, element names become titles and known values
// become their meaning; without it, both appear as stored.
TEST_F(SemanticExportTest, InvoiceTreesExportWithChineseOrStoredNames) {
    ASSERT_TRUE(OpenFixture(apptest::SemanticPackage()));
    CQD_STPanelWidget* page = OpenSemanticPanel();
    // The export wants a top-level node; a deeper one is refused, as
    // RefusedNamesRootsAndTargetsWriteNothing checks.
    page->Tree()->SetCurrentItem(page->Tree()->GetTopLevelItem(0));
    EXPECT_EQ(Export(page, "cn", true, true), "");
    // The name was entered as "cn"; the suffix is added by the export.
    const QByteArray chinese = Read("cn.xml");
    EXPECT_FALSE(chinese.startsWith("<?xml"));
    xmlDocPtr doc = ParseExport(chinese);
    ASSERT_NE(doc, nullptr) << chinese.toStdString();
    xmlNodePtr root = xmlDocGetRootElement(doc);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "e-invoice");
    ASSERT_NE(root->ns, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->ns->href), kInvoiceNamespace);
    // The node refers to two objects on one line, and their texts are joined without a space; "名称"
    // below joins texts from two pages in the same way.
    EXPECT_EQ(ContentOf(FindElement(root, "发票号码")), "甲方乙方");
    EXPECT_EQ(ContentOf(FindElement(root, "名称")), "第三行次页");
    // "TypeCode" 0 has a value title; "InvoiceType" 0 has none.
    xmlNodePtr typeCode = FindElement(root, "开票类型");
    ASSERT_NE(typeCode, nullptr);
    EXPECT_EQ(ContentOf(typeCode), "蓝字发票");
    // The next sibling is InvoiceType, which has the same title but no meaning for the value 0, so
    // the number is written as it is.
    EXPECT_EQ(ContentOf(NextElement(typeCode)), "0");
    xmlFreeDoc(doc);
    // The search by local name does not show the prefix, so the raw text is checked for it.
    EXPECT_TRUE(chinese.contains("<fp:发票号码>甲方乙方</fp:发票号码>")) << chinese.toStdString();

    // A suffix in capitals counts as present: the file is written as "src.XML" and gets no second
    // suffix.
    EXPECT_EQ(Export(page, "src.XML", false, true), "");
    doc = ParseExport(Read("src.XML"));
    ASSERT_NE(doc, nullptr);
    root = xmlDocGetRootElement(doc);
    EXPECT_EQ(ContentOf(FindElement(root, "InvoiceNo")), "甲方乙方");
    EXPECT_EQ(ContentOf(FindElement(root, "TypeCode")), "0");
    EXPECT_NE(FindElement(root, "BuyerName"), nullptr);
    xmlFreeDoc(doc);
    EXPECT_FALSE(ActiveFrame()->IsDocumentModified());
}

TEST_F(SemanticExportTest, TheCorpusInvoiceExportsAsAnInvoice) {
    if (!OpenCopy(CorpusOfd(k999))) GTEST_SKIP() << "no corpus";
    CQD_STPanelWidget* page = OpenSemanticPanel();
    // No node is chosen first, because opening the panel makes the first item current.
    EXPECT_EQ(Export(page, "999", true, true), "");
    const QByteArray bytes = Read("999.xml");
    EXPECT_TRUE(bytes.contains("<fp:发票号码>12235358</fp:发票号码>")) << bytes.toStdString();
    xmlDocPtr doc = ParseExport(bytes);
    ASSERT_NE(doc, nullptr);
    xmlNodePtr root = xmlDocGetRootElement(doc);
    ASSERT_NE(root->ns, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->ns->prefix), "fp");
    EXPECT_STREQ(reinterpret_cast<const char*>(root->ns->href), kInvoiceNamespace);
    xmlFreeDoc(doc);
}

TEST_F(SemanticExportTest, OfficialTreesCarryTheMarksOnTheFirstGroupOnlyAndNoData) {
    // Both groups carry the same two marks, and one leaf holds a reference, the other data, so the
    // result shows which group keeps its marks and which kind of content is written.
    const std::string tree =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<od:公文 xmlns:od=\"http://www.nits.org.cn/eGovDoc/2013\" "
        "xmlns:ofd=\"http://www.ofdspec.org/2016\"><od:版头>"
        "<od:第一 文种=\"通知\" 公文标识=\"甲\"><od:份号><ofd:ObjectRef PageRef=\"10\">11</ofd:ObjectRef></od:份号></od:第一>"
        "<od:第二 文种=\"函\" 公文标识=\"乙\"><od:密级><ofd:ObjectData>秘密</ofd:ObjectData></od:密级></od:第二>"
        "</od:版头></od:公文>";
    ASSERT_TRUE(OpenFixture(apptest::SemanticPackage({}, tree)));
    CQD_STPanelWidget* page = OpenSemanticPanel();
    page->Tree()->SetCurrentItem(page->Tree()->GetTopLevelItem(0));
    // An official tree skips the type dialog, so the save dialog comes first and the translate
    // argument has no effect.
    EXPECT_EQ(Export(page, "od.xml", true, false), "");
    xmlDocPtr doc = ParseExport(Read("od.xml"));
    ASSERT_NE(doc, nullptr);
    xmlNodePtr root = xmlDocGetRootElement(doc);
    // The stored root is "公文"; the export writes it under another name.
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "电子公文");
    xmlNodePtr first = FindElement(root, "第一");
    xmlNodePtr second = FindElement(root, "第二");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(xmlHasProp(first, BAD_CAST "文种"));
    EXPECT_TRUE(xmlHasProp(first, BAD_CAST "公文标识"));
    EXPECT_FALSE(xmlHasProp(second, BAD_CAST "文种"));
    // Object 11 on page 10 holds "甲方", so a reference is written as the text it points to, while
    // the data "秘密" is left out and its element stays empty.
    EXPECT_EQ(ContentOf(FindElement(root, "份号")), "甲方");
    EXPECT_EQ(ContentOf(FindElement(root, "密级")), "");
    xmlFreeDoc(doc);
}

TEST_F(SemanticExportTest, RefusedNamesRootsAndTargetsWriteNothing) {
    ASSERT_TRUE(OpenFixture(apptest::SemanticPackage()));
    CQD_STPanelWidget* page = OpenSemanticPanel();
    CQD_STTreeWidget* tree = page->Tree();
    tree->SetCurrentItem(tree->GetTopLevelItem(0));
    // The type dialog still appears, because the name is chosen after it; the refusal comes at the
    // last step.
    EXPECT_EQ(Export(page, ".xml", true, true, true), "文件名无效，请重新选择。");
    EXPECT_FALSE(QFile::exists(QDir(m_dir.path()).filePath(".xml")));

    tree->SetCurrentItem(tree->GetTopLevelItem(1)->child(0));
    // Refused before any dialog opens, so the first thing to appear is the message.
    EXPECT_EQ(ClickAndRead(page, kSemanticExport), "请选择要导出的语义根节点");

    // A target that cannot be made (its folder is a file): reported, the
    // file in the way left whole.
    tree->SetCurrentItem(tree->GetTopLevelItem(0));
    // A plain file now has the name the target path needs for its folder, so the export cannot
    // create anything under it.
    ASSERT_FALSE(apptest::WriteFixtureFile(QDir(m_dir.path()), "plain", "kept").isEmpty());
    EXPECT_EQ(Export(page, "plain/out.xml", true, true, true), "导出文件写入失败！");
    EXPECT_EQ(Read("plain"), "kept");
}

TEST(SemanticExportNames, TheSuffixIsAddedUnlessPresentAndABareSuffixIsRefused) {
    struct Case {
        const char* chosen;
        const char* want;
    };
    // The suffix is compared without regard to case and kept as typed. A name that is nothing but
    // the suffix gives an empty path, which stands for refusal, and so does an empty choice.
    const Case kCases[] = {{"/t/x", "/t/x.xml"}, {"/t/a.XML", "/t/a.XML"}, {"/t/b.xml", "/t/b.xml"},
                           {"/t/.xml", ""},      {"/t/.XML", ""},          {"", ""}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(ExportFilePath(c.chosen), c.want);
    }
}

// ---- "关联语义" -----------------------------------------------------------------------

TEST_F(SemanticPanelTest, TheTextMenuCommandIsOfferedWithTagsANodeTheToolAndASelection) {
    if (!OpenCopy(CorpusOfd(k999))) GTEST_SKIP() << "no corpus";
    // The page is on screen, with its text known, as the user sees it.
    QApplication::processEvents();
    IQD_App* app = m_app.get();
    auto* view = dynamic_cast<IQD_OFD_PageView*>(ActiveFrame()->GetOFDDocument()->GetCurrentPageView());
    ASSERT_NE(view, nullptr);
    IQD_OFD_Provider* provider = m_app->GetProviderMgr()->GetOFDProvider();
    // The commands take the application with each call, so this one set serves both documents of
    // the test.
    const std::shared_ptr<const UiCommandSet> set = FindCommandSet("OFD_OfficeTree");
    ASSERT_NE(set, nullptr);

    XK::CTextObject* clerk = FindTextObject(Model()->GetPage(0), 84);
    ASSERT_NE(clerk, nullptr);
    const XK::OfdBox box = clerk->GetBoundary();
    provider->SetCurrentTool("Hand");
    view->SetTextSelection({XK::CFX_RectF{box.x, box.y, box.width, box.height}});
    EXPECT_FALSE(set->menuVisible(app, kSemanticLinkCommand));  // another tool
    provider->SetCurrentTool("TextSel");
    // Selected again after the change of tool, so the result does not depend on whether that
    // change keeps the selection.
    view->SetTextSelection({XK::CFX_RectF{box.x, box.y, box.width, box.height}});
    // The test has not opened the panel yet. That does not keep the command away, whereas an open
    // panel without a current node does, as checked near the end.
    EXPECT_TRUE(set->menuVisible(app, kSemanticLinkCommand));
    EXPECT_TRUE(set->menuEnabled(app, kSemanticLinkCommand));
    m_app->SetAnnotEditBlocked(true);
    // Blocking annotation edits turns the command off; being offered and being enabled are
    // separate answers.
    EXPECT_FALSE(set->menuEnabled(app, kSemanticLinkCommand));
    m_app->SetAnnotEditBlocked(false);
    view->ClearTextSelection();
    EXPECT_FALSE(set->menuVisible(app, kSemanticLinkCommand));
    EXPECT_FALSE(set->menuEnabled(app, kSemanticLinkCommand));

    // The run opens the panel and associates with its current node.
    view->SetTextSelection({XK::CFX_RectF{box.x, box.y, box.width, box.height}});
    QString asked;
    AnswerMessageBox("确定", &asked);
    EXPECT_TRUE(set->menuExec(app, kSemanticLinkCommand));
    // The freshly opened panel has its first node current, the invoice code, which already refers
    // to object 69; hence the question about replacing.
    EXPECT_EQ(asked, "此标引语义已经关联内容，是否进行替换？");
    QApplication::processEvents();
    auto* page = dynamic_cast<CQD_STPanelWidget*>(
        m_window->PanelMgr()->FindPageWidget(ActiveFrame(), QStringLiteral("SemanticTreePanel")));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    // The selection's objects replace the leaf's reference, in the order
    // the page view finds them.
    const std::string dump = apptest::DumpCustomTags(Model());
    // The space after the name keeps a longer name with the same beginning from matching.
    const size_t line = dump.find("L fp:InvoiceCode ");
    ASSERT_NE(line, std::string::npos);
    // Cuts out the one line, from its start up to the line break; the searches below must not hit
    // references of other nodes.
    const std::string invoiceCode = dump.substr(line, dump.find('\n', line) - line);
    // The selection rectangle may take in more than one object, so the test asks that 84 is among
    // them and 69 is gone, not for an exact list.
    EXPECT_NE(invoiceCode.find("[10/84]"), std::string::npos) << invoiceCode;
    EXPECT_EQ(invoiceCode.find("[10/69]"), std::string::npos) << invoiceCode;
    // The panel without a current node offers nothing.
    page->Tree()->SetCurrentItem(nullptr);
    view->SetTextSelection({XK::CFX_RectF{box.x, box.y, box.width, box.height}});
    EXPECT_FALSE(set->menuVisible(app, kSemanticLinkCommand));

    // A document without custom tags never offers it.
    m_window->CloseAllChildFrames();
    m_ownPanel.reset();
    ASSERT_TRUE(OpenFixture(apptest::LayeredPackage(1), "bare.ofd"));
    EXPECT_FALSE(set->menuVisible(app, kSemanticLinkCommand));
}

}  // namespace
