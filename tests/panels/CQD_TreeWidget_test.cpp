// The panels' tree and its in-place editor through the real widgets; the
// tree's model runs under QAbstractItemModelTester throughout.
#include "panels/CQD_TreeWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "panels/CQD_ItemDelegate.h"

namespace {

// A tree that records what reaches its hooks, with the non-left flag as it
// was when each click arrived.
class RecordingTree : public CQD_TreeWidget {
public:
    // The hooks only record and do not call the base class. Since nothing is removed while
    // recording, the stored pointers stay usable for the comparisons.
    void OnItemDataChanged(QStandardItem* item) override { changed.push_back(item); }
    void OnItemClicked(QStandardItem* item) override {
        clicked.push_back(item);
        // Filled in step with clicked, so entry i of both lists belongs to the same click. The
        // flag is read here because a later press may change it.
        nonLeftAtClick.push_back(IsNonLeftPress());
    }
    std::vector<QStandardItem*> changed;
    std::vector<QStandardItem*> clicked;
    std::vector<bool> nonLeftAtClick;
};

// Collects what QAbstractItemModelTester reports while it lives.
class ModelTesterMessages {
public:
    // The target list is set before the handler is installed, so the handler finds it from its
    // first call on. The handler that was active before is kept for the destructor.
    ModelTesterMessages() {
        s_messages = &m_messages;
        m_previous = qInstallMessageHandler(&Handler);
    }
    // Undone in reverse order: the old handler is back before the pointer to this object's list is
    // cleared.
    ~ModelTesterMessages() {
        qInstallMessageHandler(m_previous);
        s_messages = nullptr;
    }
    const QStringList& Messages() const { return m_messages; }

private:
    // Qt takes a plain function as its message handler, so this is static and reaches the list
    // through a static pointer. That allows one collector at a time; a second would redirect the
    // messages to itself.
    static void Handler(QtMsgType, const QMessageLogContext& context, const QString& text) {
        // Only the model tester's category is kept. Other messages are dropped while the collector
        // lives and are not passed on to the previous handler.
        if (s_messages && context.category && QByteArray(context.category).startsWith("qt.modeltest"))
            s_messages->append(text);
    }
    static inline QStringList* s_messages = nullptr;
    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
};

// Lists the direct children in row order; grandchildren are left out.
QStringList Texts(QStandardItem* parent) {
    QStringList texts;
    for (int row = 0; row < parent->rowCount(); ++row) texts.append(parent->child(row)->text());
    return texts;
}

class TreeTest : public ::testing::Test {
protected:
    // Warning mode makes the tester log a broken model rule under its own category, where
    // m_messages picks it up. The tester stays attached for the whole test and checks each change
    // to the model.
    TreeTest() : m_tester(m_tree.Model(), QAbstractItemModelTester::FailureReportingMode::Warning) {}
    // The destructor's body runs before the members are destroyed, so the messages of the whole
    // test are still there to be checked.
    ~TreeTest() override { EXPECT_TRUE(m_messages.Messages().isEmpty()) << m_messages.Messages().join('\n').toStdString(); }

    QStandardItem* Root() { return m_tree.Model()->invisibleRootItem(); }

    // The order of these members matters. The collector comes first, so it is listening when the
    // tester makes its first checks and is destroyed last; the tester comes after the tree whose
    // model it watches.
    ModelTesterMessages m_messages;
    RecordingTree m_tree;
    QAbstractItemModelTester m_tester;
};

TEST_F(TreeTest, ItemsAreAppendedOrInsertedAndKeepTheirDataUnderUserRole) {
    QStandardItem* a = m_tree.AddItem(nullptr, "a", 1);
    QStandardItem* c = m_tree.AddItem(nullptr, "c", QVariant());
    // Row 1 places b between the two items already there, while the calls without a row append.
    QStandardItem* b = m_tree.AddItem(nullptr, "b", QVariant(), QIcon(), 1);
    EXPECT_EQ(Texts(Root()), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(a->data(Qt::UserRole), QVariant(1));
    EXPECT_FALSE(c->data(Qt::UserRole).isValid());
    EXPECT_FALSE(b->data(Qt::UserRole).isValid());

    // A null pointer is a null QVariant: AddItem leaves the role unset,
    // InsertItem stores it regardless.
    const QVariant nullPointer = QVariant::fromValue(static_cast<void*>(nullptr));
    ASSERT_TRUE(nullPointer.isNull());
    QStandardItem* added = m_tree.AddItem(a, "added", nullPointer);
    QStandardItem* inserted = m_tree.InsertItem(a, 0, "inserted", nullPointer);
    EXPECT_FALSE(added->data(Qt::UserRole).isValid());
    EXPECT_TRUE(inserted->data(Qt::UserRole).isValid());
    EXPECT_EQ(Texts(a), (QStringList{"inserted", "added"}));
    EXPECT_EQ(added->parent(), a);

    EXPECT_EQ(m_tree.GetTopLevelCount(), 3);
    EXPECT_EQ(m_tree.GetTopLevelItem(2), c);
    // Three items occupy rows 0 to 2, so row 3 is out of range and gives null.
    EXPECT_EQ(m_tree.GetTopLevelItem(3), nullptr);
    EXPECT_EQ(m_tree.ItemFromIndex(m_tree.IndexFromItem(added)), added);
    EXPECT_EQ(m_tree.ItemFromIndex(QModelIndex()), nullptr);
    EXPECT_FALSE(m_tree.IndexFromItem(nullptr).isValid());
    QStandardItemModel other;
    other.appendRow(new QStandardItem("elsewhere"));
    // This index has row 0 and column 0, just like that of "a". The lookup must compare the model
    // as well, or it would return "a" for a foreign index.
    EXPECT_EQ(m_tree.ItemFromIndex(other.index(0, 0)), nullptr);
}

TEST_F(TreeTest, RemoveItemTakesEmptyParentsOneLevelUp) {
    // A - a1; B - b1 - b11; C - c1, c2
    QStandardItem* a = m_tree.AddItem(nullptr, "A");
    QStandardItem* a1 = m_tree.AddItem(a, "a1");
    QStandardItem* b = m_tree.AddItem(nullptr, "B");
    QStandardItem* b1 = m_tree.AddItem(b, "b1");
    QStandardItem* b11 = m_tree.AddItem(b1, "b11");
    QStandardItem* c = m_tree.AddItem(nullptr, "C");
    QStandardItem* c1 = m_tree.AddItem(c, "c1");
    m_tree.AddItem(c, "c2");

    // The last child of a top-level item takes that item along.
    m_tree.RemoveItem(a1, true);
    // A goes along because a1 was its last child, and both pointers are dangling from here on.
    EXPECT_EQ(Texts(Root()), (QStringList{"B", "C"}));
    // At depth 2 only the parent goes.
    m_tree.RemoveItem(b11, true);
    // Removing b11 empties b1, which goes too. B is then empty as well but stays, because the
    // clean-up stops after one level.
    EXPECT_EQ(Texts(Root()), (QStringList{"B", "C"}));
    EXPECT_EQ(b->rowCount(), 0);
    (void)b1;
    // A parent with children left stays; without the flag it stays anyway.
    m_tree.RemoveItem(c1, true);
    EXPECT_EQ(Texts(c), QStringList{"c2"});
    // c2 is the last child, but without the flag C stays with no children.
    m_tree.RemoveItem(c->child(0), false);
    EXPECT_EQ(Texts(Root()), (QStringList{"B", "C"}));
    EXPECT_EQ(c->rowCount(), 0);
    // A top-level item goes alone: the root never does.
    m_tree.RemoveItem(b, true);
    EXPECT_EQ(Texts(Root()), QStringList{"C"});
    // An item of another model names no row here.
    QStandardItemModel other;
    auto* stranger = new QStandardItem("stranger");
    other.appendRow(stranger);
    // The item still belongs to the other model, so the call must change neither side: C stays
    // here and the stranger keeps its row there.
    m_tree.RemoveItem(stranger, true);
    EXPECT_EQ(Texts(Root()), QStringList{"C"});
    EXPECT_EQ(other.rowCount(), 1);
}

TEST_F(TreeTest, RemoveNullEmptiesTheTreeAndRemoveChildrenKeepsTheItem) {
    QStandardItem* top = m_tree.AddItem(nullptr, "top");
    for (int i = 0; i < 3; ++i) {
        QStandardItem* child = m_tree.AddItem(top, QString("child %1").arg(i));
        // The grandchildren make the removal cover more than one level.
        m_tree.AddItem(child, "grandchild");
    }
    m_tree.AddItem(nullptr, "second");
    m_tree.RemoveChildren(top);
    EXPECT_EQ(top->rowCount(), 0);
    EXPECT_EQ(m_tree.GetTopLevelCount(), 2);
    // Null must do nothing here, unlike in RemoveItem(). The next line still uses top, which would
    // dangle if the tree had been emptied.
    m_tree.RemoveChildren(nullptr);
    m_tree.AddItem(m_tree.AddItem(top, "again"), "deep");
    // Null stands for the whole tree: both top-level items go with everything below them.
    m_tree.RemoveItem(nullptr);
    EXPECT_EQ(m_tree.GetTopLevelCount(), 0);
    EXPECT_EQ(m_tree.Model()->rowCount(), 0);
}

TEST_F(TreeTest, CurrentItemIsSetClearedAndSignalledAsItems) {
    QStandardItem* first = m_tree.AddItem(nullptr, "first");
    QStandardItem* second = m_tree.AddItem(nullptr, "second");
    // QSignalSpy stores the arguments as QVariant, so the pointer type is registered before the
    // spy is created.
    qRegisterMetaType<QStandardItem*>();
    QSignalSpy changes(&m_tree, &CQD_TreeWidget::currentItemChanged);

    m_tree.SetCurrentItem(first);
    EXPECT_EQ(m_tree.GetCurrentItem(), first);
    m_tree.SetCurrentItem(second);
    EXPECT_EQ(m_tree.GetCurrentItem(), second);
    // Setting a new current item also replaces the selection, so the first item is no longer
    // selected.
    EXPECT_EQ(m_tree.selectionModel()->selectedIndexes(), QModelIndexList{second->index()});
    ASSERT_EQ(changes.count(), 2);
    // The first argument is the new current item and the second the previous one, which is null
    // for the first change.
    EXPECT_EQ(changes[0][0].value<QStandardItem*>(), first);
    EXPECT_EQ(changes[0][1].value<QStandardItem*>(), nullptr);
    EXPECT_EQ(changes[1][0].value<QStandardItem*>(), second);
    EXPECT_EQ(changes[1][1].value<QStandardItem*>(), first);

    // Null clears both the current item and the selection.
    m_tree.SetCurrentItem(nullptr);
    EXPECT_EQ(m_tree.GetCurrentItem(), nullptr);
    EXPECT_TRUE(m_tree.selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(TreeTest, PressesRecordTheNonLeftFlagBeforeTheClick) {
    QStandardItem* item = m_tree.AddItem(nullptr, "item");
    EXPECT_FALSE(m_tree.IsNonLeftPress());
    EXPECT_TRUE(m_tree.header()->isHidden());
    m_tree.resize(200, 200);
    m_tree.show();
    // The window has to be on screen before the item's rectangle is taken and mouse events are
    // sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_tree));
    const QPoint at = m_tree.visualRect(item->index()).center();

    // The events go to the viewport, because a scroll area receives its mouse input there and
    // visualRect() is given in its coordinates.
    QTest::mousePress(m_tree.viewport(), Qt::RightButton, {}, at);
    EXPECT_TRUE(m_tree.IsNonLeftPress());
    QTest::mouseRelease(m_tree.viewport(), Qt::RightButton, {}, at);
    // Whether Qt reports a right click as clicked or not, a hook that
    // heard of one saw the flag set.
    for (const bool flag : m_tree.nonLeftAtClick) EXPECT_TRUE(flag);

    // Drops anything the right click recorded, so the counts below belong to the left click alone.
    m_tree.nonLeftAtClick.clear();
    m_tree.clicked.clear();
    // Waits out the double-click interval, so that the next press cannot be taken as the second
    // half of a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 10);
    QTest::mouseClick(m_tree.viewport(), Qt::LeftButton, {}, at);
    // The left press has to reset the flag that the right press set.
    EXPECT_FALSE(m_tree.IsNonLeftPress());
    ASSERT_EQ(m_tree.clicked.size(), 1u);
    EXPECT_EQ(m_tree.clicked[0], item);
    EXPECT_EQ(m_tree.nonLeftAtClick, std::vector<bool>{false});
    // Clicking the empty area below the item reaches no hook.
    QTest::qWait(QApplication::doubleClickInterval() + 10);
    // The tree has one row at its top, so y 190 in a widget 200 high is empty, and the count stays
    // at 1.
    QTest::mouseClick(m_tree.viewport(), Qt::LeftButton, {}, QPoint(at.x(), 190));
    EXPECT_EQ(m_tree.clicked.size(), 1u);
}

TEST_F(TreeTest, EditingInPlaceStoresTheTextThenCallsTheHook) {
    QStandardItem* item = m_tree.AddItem(nullptr, "old name", 7);
    m_tree.InstallItemDelegate();
    // The cast gives null for any other delegate, so this proves that the tree's own one is
    // installed.
    ASSERT_NE(qobject_cast<CQD_ItemDelegate*>(m_tree.itemDelegate()), nullptr);
    m_tree.resize(300, 200);
    m_tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_tree));

    m_tree.edit(item->index());
    // The view creates the editor as a child of its viewport, so it can be found there once edit()
    // has returned.
    auto* editor = m_tree.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "old name");
    EXPECT_EQ(editor->geometry(), m_tree.visualRect(item->index()));
    // Selecting the old text makes the typed keys replace it instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, "new name");
    EXPECT_EQ(editor->text(), "new name");
    // The view commits and closes the editor from a queued call.
    QTest::keyClick(editor, Qt::Key_Return);
    // Polls for up to two seconds and returns as soon as the text has arrived.
    EXPECT_TRUE(QTest::qWaitFor([&] { return item->text() == "new name"; }, 2000));
    // Editing changes the text alone; the 7 stored under the user role survives.
    EXPECT_EQ(item->data(Qt::UserRole), QVariant(7));
    // One entry means that the hook ran once for the edit, with the edited item.
    EXPECT_EQ(m_tree.changed, std::vector<QStandardItem*>{item});
}

TEST(ItemDelegate, ModelDataIsStoredBeforeDataChanged) {
    QStandardItemModel model;
    model.appendRow(new QStandardItem("before"));
    CQD_ItemDelegate delegate;
    QLineEdit editor;
    const QModelIndex index = model.index(0, 0);
    delegate.setEditorData(&editor, index);
    EXPECT_EQ(editor.text(), "before");
    editor.setText("after");
    // The lambda reads the model at the moment of the signal, as it is called directly from within
    // setModelData(). Had the signal come before the text was stored, seen would hold "before".
    QString seen;
    QObject::connect(&delegate, &CQD_ItemDelegate::DataChanged,
                     [&](const QModelIndex& changed) { seen = changed.data(Qt::EditRole).toString(); });
    delegate.setModelData(&editor, &model, index);
    EXPECT_EQ(seen, "after");
    QStyleOptionViewItem option;
    option.rect = QRect(3, 4, 50, 20);
    // The editor takes the rectangle from the option as it is, offset included, which is what
    // places it over the item.
    delegate.updateEditorGeometry(&editor, option, index);
    EXPECT_EQ(editor.geometry(), QRect(3, 4, 50, 20));
}

}  // namespace
