// The versions panel in the reader's real main window on the offscreen
// platform: a package with three versions opened as a user does, the panel
// opened from the side bar, its rows read and clicked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_Document.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CVersions.h"
#include "panels/versions/CQD_MultiVersionsPanel.h"
#include "tests/panels/PanelWindowFixture.h"
#include "tests/panels/StructureFixtures.h"

namespace {

// An entry's place in the vector decides its file names and its Version ID; index is written as
// given and may disagree with that place.
struct VersionEntry {
    std::string idAttribute;  // the version file's ID attribute ("" none)
    int index;                // the list entry's Index
    bool current;
    // Empty leaves the Name attribute out altogether.
    std::string name;
    int maxUnitId;  // tells the version's document root apart
};

// One document whose version list holds the entries in order; each
// version names a document root of its own.
std::string VersionsPackage(const std::vector<VersionEntry>& entries) {
    // The roots differ only in MaxUnitID. All of them name the same page file, which is therefore
    // stored once, at the end.
    auto root = [](int maxUnitId) {
        return XK::test::DocumentXml("<ofd:MaxUnitID>" + std::to_string(maxUnitId) +
                                         "</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
                                         "</ofd:PhysicalBox></ofd:PageArea>",
                                     "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>");
    };
    std::string list;
    std::vector<XK::test::PartText> parts;
    for (size_t i = 0; i < entries.size(); ++i) {
        const VersionEntry& e = entries[i];
        // The one-based place in the list: the first entry becomes v1.xml with the root V1.xml and
        // the date 2024-05-01. The date has room for one digit, so a list should hold no more than
        // nine entries.
        const std::string n = std::to_string(i + 1);
        list += "<ofd:Version ID=\"v" + n + "\" Index=\"" + std::to_string(e.index) + "\" Current=\"" +
                (e.current ? "true" : "false") + "\" BaseLoc=\"Doc_0/Versions/v" + n + ".xml\"/>";
        std::string file =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:DocVersion xmlns:ofd=\"http://www.ofdspec.org/2016\"";
        // An empty value leaves the attribute out, which is not the same as writing it empty.
        if (!e.idAttribute.empty()) file += " ID=\"" + e.idAttribute + "\"";
        if (!e.name.empty()) file += " Name=\"" + e.name + "\"";
        file += " Version=\"1.1\" CreationDate=\"2024-05-0" + n + "\"><ofd:DocRoot>Doc_0/V" + n +
                ".xml</ofd:DocRoot><ofd:FileList/></ofd:DocVersion>";
        parts.push_back({"Doc_0/Versions/v" + n + ".xml", file});
        parts.push_back({"Doc_0/V" + n + ".xml", root(e.maxUnitId)});
    }
    const std::string ofd =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\" "
        "DocType=\"OFD\" Version=\"1.0\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>x</ofd:DocID></ofd:DocInfo>"
        "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot><ofd:Versions>" +
        list + "</ofd:Versions></ofd:DocBody></ofd:OFD>";
    // Both parts go to the front, the second before the first, so OFD.xml ends up as the package's
    // first part. The main document's 100 matches none of the versions' numbers in these tests, so
    // opening it in place of a version would be noticed.
    parts.insert(parts.begin(), {"Doc_0/Document.xml", root(100)});
    parts.insert(parts.begin(), {"OFD.xml", ofd});
    parts.push_back({"Doc_0/Pages/Page_0/Content.xml", XK::test::PageXml()});
    return XK::test::MakePackage(parts);
}

// A null row reads as one without children.
QStringList ChildTexts(QStandardItem* row) {
    QStringList texts;
    for (int i = 0; row && i < row->rowCount(); ++i) texts << row->child(i)->text();
    return texts;
}

class VersionsPanelTest : public apptest::PanelWindowTest {
protected:
    void SetUp() override {
        PanelWindowTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }
    // Returns null when the file cannot be written or opened, and passes on what OpenPanel gives;
    // callers assert the result. m_frame is taken before the panel is opened, so it stays the
    // first document's window whatever a later click opens.
    CQD_MultiVersionsPanelWidget* Open(const std::vector<VersionEntry>& entries) {
        m_file = apptest::WriteFixtureFile(QDir(m_dir.path()), "versions.ofd", VersionsPackage(entries));
        if (m_file.isEmpty() || !m_window->OpenDocument(m_file)) return nullptr;
        m_frame = ActiveFrame();
        return OpenPanel<CQD_MultiVersionsPanelWidget>("MultilVersionPanel");
    }
    static void ClickItem(CQD_TreeWidget* tree, QStandardItem* item) {
        tree->scrollTo(item->index());
        const QRect box = tree->visualRect(item->index()).intersected(tree->viewport()->rect());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
        // Lets work queued by the click finish before the test asks which window is active.
        QApplication::processEvents();
    }
    // The document of the active window when it is another than the first.
    CQD_OFD_Document* OpenedVersion() {
        CQD_OFD_ChildFrame* active = ActiveFrame();
        // Null means that no other window has come to the front, which is how the tests see that a
        // click opened nothing.
        return active && active != m_frame ? active->GetOFDDocument() : nullptr;
    }

    QTemporaryDir m_dir;
    QString m_file;
    // Set by Open alone; it stays null in a test that opens its document directly.
    CQD_OFD_ChildFrame* m_frame = nullptr;
};

TEST_F(VersionsPanelTest, ThreeVersionsTheSecondCurrentAndTheirDetails) {
    // Here each Index equals the entry's one-based place. The second entry carries the special
    // cases: it is current, has no name and has a negative ID.
    CQD_MultiVersionsPanelWidget* page = Open({{"7", 1, false, "初稿", 11},
                                               {"-3", 2, true, "", 12},
                                               {"9", 3, false, "终稿", 13}});
    ASSERT_NE(page, nullptr);
    CQD_MultiVersionsTreeWidget* tree = page->Tree();
    ASSERT_EQ(tree->GetTopLevelCount(), 3);
    EXPECT_EQ(tree->GetTopLevelItem(0)->text(), "版本1");
    EXPECT_EQ(tree->GetTopLevelItem(1)->text(), "版本2(默认)");
    EXPECT_EQ(tree->GetTopLevelItem(2)->text(), "版本3");
    // Only the current version starts expanded, which also puts its detail rows on screen for the
    // click further down.
    EXPECT_FALSE(tree->isExpanded(tree->GetTopLevelItem(0)->index()));
    EXPECT_TRUE(tree->isExpanded(tree->GetTopLevelItem(1)->index()));
    EXPECT_FALSE(tree->isExpanded(tree->GetTopLevelItem(2)->index()));
    EXPECT_EQ(ChildTexts(tree->GetTopLevelItem(0)),
              (QStringList{"版本标识:7", "版本名称:初稿", "格式版本:1.1", "创建时间:2024-05-01"}));
    // No name: no name row; no positive ID: 0.
    EXPECT_EQ(ChildTexts(tree->GetTopLevelItem(1)), (QStringList{"版本标识:0", "格式版本:1.1", "创建时间:2024-05-02"}));

    // The current row and a detail row open nothing.
    ClickItem(tree, tree->GetTopLevelItem(1));
    ClickItem(tree, tree->GetTopLevelItem(1)->child(0));
    EXPECT_EQ(OpenedVersion(), nullptr);

    // "版本3" opens version Index - 1 = 2, read only, in a window of its own.
    ClickItem(tree, tree->GetTopLevelItem(2));
    CQD_OFD_Document* opened = OpenedVersion();
    ASSERT_NE(opened, nullptr);
    // 13 belongs to the third entry's own root; the main document would give 100.
    EXPECT_EQ(opened->GetSdkDocument()->GetMaxUnitID(), 13u);
    // The path is the package's own with the version added, so the two windows can be told apart
    // though they come from one file.
    EXPECT_EQ(opened->GetFilePath(), m_file + "@v3");
    EXPECT_FALSE(opened->HasPermission(0x08));
    EXPECT_GE(opened->GetPageCount(), 1);

    // UpdatePanel leaves the rows as they were made.
    page->UpdatePanel(m_frame->GetDocument());
    EXPECT_EQ(tree->GetTopLevelCount(), 3);
}

TEST_F(VersionsPanelTest, IndexValuesOutOfStepWithTheListOpenTheClickedVersion) {
    CQD_MultiVersionsPanelWidget* page =
        Open({{"1", 3, false, "a", 21}, {"2", 1, true, "b", 22}, {"3", 7, false, "c", 23}});
    ASSERT_NE(page, nullptr);
    CQD_MultiVersionsTreeWidget* tree = page->Tree();
    ASSERT_EQ(tree->GetTopLevelCount(), 3);
    // Index 3 names position 2, which carries Index 7: the clicked one opens.
    ClickItem(tree, tree->GetTopLevelItem(0));
    CQD_OFD_Document* opened = OpenedVersion();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetSdkDocument()->GetMaxUnitID(), 21u);

    XK::CVersions* list = m_frame->GetOFDDocument()->GetSdkDocument()->GetVersions();
    ASSERT_NE(list, nullptr);
    // Index 3 points to position 2, but the entry there has Index 7, so the result is the clicked
    // entry's own position, 0.
    EXPECT_EQ(VersionPositionToOpen(list, list->GetVersion(0)), 0);
    // Index 7 would mean position 6, past the end of a list of three; again the entry's own
    // position is the answer.
    EXPECT_EQ(VersionPositionToOpen(list, list->GetVersion(2)), 2);
    // No version gives -1, which is no position in the list.
    EXPECT_EQ(VersionPositionToOpen(list, nullptr), -1);
}

TEST_F(VersionsPanelTest, ADocumentWithoutVersionsShowsAnEmptyPage) {
    // This package is built without a version list. The panel must still open, with an empty tree,
    // instead of being refused.
    const QString file = apptest::WriteFixtureFile(QDir(m_dir.path()), "plain.ofd", apptest::LayeredPackage(1));
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_MultiVersionsPanelWidget* page = OpenPanel<CQD_MultiVersionsPanelWidget>("MultilVersionPanel");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Tree()->GetTopLevelCount(), 0);
}

}  // namespace
