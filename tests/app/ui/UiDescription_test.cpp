/*
 * Checks how the XML description of the ribbon, menus and side panels is turned into nested
 * structs. One group of tests parses the shipped resource and compares it with fixed tables, by
 * flattening the item trees into an index keyed by command id or by printing a menu as one line.
 * The other group feeds damaged or foreign documents, either straight to the parser, which reports
 * an error text, or through the loader, whose complaints are read back from a temporary log. The
 * index and the item lists hold pointers into the parsed description, so that object has to
 * outlive them.
 */
#include "app/ui/UiDescription.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include <QFile>
#include <QTemporaryDir>

#include "app/helpers/AppLog.h"
#include "tests/app/AppTestSupport.h"

namespace {

// The ":/" prefix reads from the resources linked into the binary, so the tests do not depend on
// the working directory.
const QString kShipped = QStringLiteral(":/res/ui_data_reader.xml");

struct Found {
    // Points into the UiDescription that was indexed and is valid only while that object lives and
    // its vectors are unchanged.
    const UiItemDesc* item = nullptr;
    QString place;  // page name, "quickaccess", "backstage" or "menu:<name>"
};

// Every item of the description with a command id (menu-button entries
// and submenus included), by id.
void Collect(const std::vector<UiItemDesc>& items, const QString& place, std::multimap<int, Found>& out) {
    for (const UiItemDesc& item : items) {
        // An id of 0 means the item has no command, and it is left out. A multimap is needed
        // because one id can occur in several places: 10103 is on the Home page and in the Default
        // menu.
        if (item.cmdid) out.insert({item.cmdid, {&item, place}});
        // Children inherit the place of their outermost container. 11224 lies in the submenu
        // pageobjectalign but is filed under "menu:PageObjectOperate".
        Collect(item.children, place, out);
    }
}

// The result refers to items inside d, so pass a named description and not a temporary. Group
// names are not kept; a ribbon item is filed under its page.
std::multimap<int, Found> Index(const UiDescription& d) {
    std::multimap<int, Found> out;
    Collect(d.quickAccess, "quickaccess", out);
    Collect(d.backstage, "backstage", out);
    for (const UiPageDesc& page : d.pages)
        for (const UiGroupDesc& group : page.groups) Collect(group.items, page.name, out);
    // The prefix keeps a menu from being confused with a page or one of the two fixed places of
    // the same name.
    for (const UiMenuDesc& menu : d.menus) Collect(menu.items, "menu:" + menu.name, out);
    return out;
}

// Uses EXPECT because the ASSERT macros need a function returning void. If the file fails to open
// or parse, the failure is recorded and the caller goes on with whatever d holds.
UiDescription Shipped() {
    QFile file(kShipped);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    UiDescription d;
    QString error;
    EXPECT_TRUE(ParseUiDescription(file.readAll(), d, error)) << error.toStdString();
    return d;
}

TEST(UiDescription, ShippedItemsSitWhereTheirModulesExpectThem) {
    const UiDescription d = Shipped();
    EXPECT_EQ(d.version, 1);
    const auto index = Index(d);
    // One expected binding: the item with this id must be found in this place with exactly this
    // name and instance. The same id elsewhere is not judged by the row.
    struct Case {
        int id;
        const char* name;
        const char* instance;
        const char* place;
    };
    const Case cases[] = {
        {10020, "Ribbon_QA_Undo", "OFD_UndoRedo", "quickaccess"},
        {10021, "Ribbon_QA_Redo", "OFD_UndoRedo", "quickaccess"},
        {10003, "Ribbon_QA_Save", "OFD_App", "quickaccess"},
        {10005, "Ribbon_QA_Print", "OFD_App", "quickaccess"},
        {10002, "Ribbon_Backstage_Item_Open", "OFD_App", "backstage"},
        {10004, "Ribbon_Backstage_Item_SaveAs", "OFD_App", "backstage"},
        {10009, "Ribbon_Backstage_Item_Setting", "OFD_App", "backstage"},
        {10703, "Ribbon_Backstage_Item_About", "OFD_App", "backstage"},
        {10103, "Ribbon_Item_HomeToolText", "OFD_TextSelect", "Ribbon_Page_Home"},
        {10601, "Ribbon_Item_HomeToolHand", "OFD_App", "Ribbon_Page_Home"},
        {10640, "Ribbon_Item_Coverup", "OFD_App", "Ribbon_Page_Home"},
        {10104, "snapshot", "OFD_SnapShot", "Ribbon_Page_Home"},
        {10105, "dragview", "OFD_SnapShot", "Ribbon_Page_Home"},
        {11172, "Ribbon_Item_Find_Edit", "OFD_Find", "Ribbon_Page_Home"},
        {11173, "Ribbon_Item_Find_Filter", "OFD_Find", "Ribbon_Page_Home"},
        {11174, "Ribbon_Item_Find_Prev", "OFD_Find", "Ribbon_Page_Home"},
        {11175, "Ribbon_Item_Find_Next", "OFD_Find", "Ribbon_Page_Home"},
        {11171, "Ribbon_Item_Find_FullSearch", "OFD_Find", "Ribbon_Page_Home"},
        {11072, "Ribbon_Item_Protect_ElecStamp_SGVerify0", "OFD_Seal", "Ribbon_Page_Home"},
        {10408, "Ribbon_Item_Convert", "OFD_Export", "Ribbon_Page_Home"},
        {10602, "Ribbon_Item_View_ZoomIn", "OFD_App", "Ribbon_Page_Home"},
        {10607, "Ribbon_Item_View_FitHeight", "OFD_App", "Ribbon_Page_Home"},
        {10614, "Ribbon_Item_View_LastPage", "OFD_App", "Ribbon_Page_Home"},
        {10626, "Ribbon_Item_View_CoverDoubleContinuous", "OFD_App", "Ribbon_Page_Home"},
        {10632, "Ribbon_Item_View_RotateCounterClockwise", "OFD_App", "Ribbon_Page_Home"},
        {10231, "Ribbon_Item_PageBackground_Day", "OFD_App", "Ribbon_Page_Home"},
        {10234, "Ribbon_Item_PageBackground_Custom", "OFD_App", "Ribbon_Page_Home"},
        {10501, "Ribbon_Item_Line", "OFD_Graphic", "Ribbon_Page_Annot"},
        {10504, "Ribbon_Item_Ellipse", "OFD_Graphic", "Ribbon_Page_Annot"},
        {10538, "Ribbon_Item_SoftPen", "OFD_Graphic", "Ribbon_Page_Annot"},
        {10542, "Ribbon_Item_SoftPen_Color", "OFD_Graphic", "Ribbon_Page_Annot"},
        {10509, "Ribbon_Item_Highlight", "OFD_TextSelect", "Ribbon_Page_Annot"},
        {10512, "Ribbon_Item_Strikeout", "OFD_TextSelect", "Ribbon_Page_Annot"},
        {10531, "Ribbon_Item_ProofRead_Note", "OFD_ProofRead", "Ribbon_Page_Annot"},
        {10525, "Ribbon_Item_ProofRead_Replace", "OFD_ProofRead", "Ribbon_Page_Annot"},
        {10534, "Ribbon_Item_ProofRead_ChangeFont", "OFD_ProofRead", "Ribbon_Page_Annot"},
        {10977, "Ribbon_Item_AnnotImport", "OFD_BaseAnnot", "Ribbon_Page_Annot"},
        {10976, "Ribbon_Item_AnnotExport", "OFD_BaseAnnot", "Ribbon_Page_Annot"},
        {10520, "Ribbon_Item_Stamp", "OFD_Stamp", "Ribbon_Page_Annot"},
        {11086, "Ribbon_Item_PreSignStamp", "OFD_Stamp", "Ribbon_Page_Annot"},
        {10515, "Ribbon_Item_Link", "OFD_LinkAnnot", "Ribbon_Page_Annot"},
        {10518, "Ribbon_Item_TextBox", "OFD_TextAnnot", "Ribbon_Page_Annot"},
        {10519, "Ribbon_Item_CallOut", "OFD_TextAnnot", "Ribbon_Page_Annot"},
        {11274, "bookmarkrightmenu", "OFD_Bookmark", "menu:Text"},
        {11275, "semantisrightmenu", "OFD_OfficeTree", "menu:Text"},
        {10973, "annot_popup", "OFD_BaseAnnot", "menu:Annot"},
        {11291, "verifyseal", "OFD_Seal", "menu:RightMouseMenu_SG"},
        {11224, "pageobjectalign_bottom", "OFD_PageObjectOperate", "menu:PageObjectOperate"},
        {11241, "Ribbon_Item_PageObjectSelect", "OFD_PageObjectOperate", "Ribbon_Page_Home"},
        {11242, "Ribbon_Item_AddTextObject", "OFD_PageObjectOperate", "Ribbon_Page_Home"},
        {11243, "Ribbon_Item_AddImageObject", "OFD_PageObjectOperate", "Ribbon_Page_Home"},
        {11244, "Ribbon_Item_AddContent", "OFD_PageObjectOperate", "Ribbon_Page_Home"},
        {11245, "Ribbon_Item_PageObjectFilter", "OFD_PageObjectOperate", "Ribbon_Page_Home"},
        {11246, "Ribbon_Item_PageObjectFilter_All", "OFD_PageObjectOperate", "Ribbon_Page_Home"},
        {11247, "Ribbon_Item_PageObjectFilter_Text", "OFD_PageObjectOperate", "Ribbon_Page_Home"},
        {11248, "Ribbon_Item_PageObjectFilter_Image", "OFD_PageObjectOperate", "Ribbon_Page_Home"},
        {11249, "Ribbon_Item_PageObjectFilter_Path", "OFD_PageObjectOperate", "Ribbon_Page_Home"},
        {11520, "softpenfinish", "OFD_Graphic", "menu:SoftPen"},
        {11521, "softpencancel", "OFD_Graphic", "menu:SoftPen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto range = index.equal_range(c.id);
        bool found = false;
        for (auto it = range.first; it != range.second; ++it) {
            // Bindings of the same id in other places are passed over. For 10103 the Default
            // menu's entry is skipped and the one on Ribbon_Page_Home is compared.
            if (it->second.place != QLatin1String(c.place)) continue;
            found = true;
            EXPECT_EQ(it->second.item->name, QString::fromUtf8(c.name));
            EXPECT_EQ(it->second.item->instance, QString::fromUtf8(c.instance));
        }
        // Without this check an id that is missing, or present only elsewhere, would pass, because
        // the loop would have compared nothing.
        EXPECT_TRUE(found) << "not in " << c.place;
    }
    // Bound nowhere in the reader's description.
    for (int id : {10106, 10702, 10803, 11240, 10543, 11085, 11076, 10401}) EXPECT_EQ(index.count(id), 0u) << id;
    // Covers the items that have a command id, since the index holds no others. The convert
    // button, 10408, belongs to OFD_Export.
    for (const auto& [id, found] : index) EXPECT_NE(found.item->instance, QStringLiteral("OFD_Convertor")) << id;
    // The Format page is there, hidden, with its three font controls.
    const UiPageDesc* format = d.FindPage("Ribbon_Page_Format");
    // ASSERT ends the test here, before a null page is dereferenced; the size checks below protect
    // the indexing in the same way.
    ASSERT_NE(format, nullptr);
    EXPECT_FALSE(format->visible);
    ASSERT_EQ(format->groups.size(), 1u);
    EXPECT_EQ(format->groups[0].name, "Ribbon_Group_Format_Font");
    ASSERT_EQ(format->groups[0].items.size(), 3u);
    EXPECT_EQ(format->groups[0].items[0].type, kUiComboBox);
    EXPECT_EQ(format->groups[0].items[1].type, kUiComboBox);
    EXPECT_EQ(format->groups[0].items[2].type, kUiColorButton);
}

// A menu as a line: names, "-" for separators, "[name: ...]" for submenus.
QString Outline(const std::vector<UiItemDesc>& items) {
    QStringList parts;
    for (const UiItemDesc& item : items) {
        // Ordinary entries are printed by command id and only submenus by name, with their
        // children printed recursively. A submenu with the entries 1 and 2 becomes "[name: 1 2]",
        // and its own id does not appear.
        if (item.kind == UiItemDesc::Kind::Separator)
            parts << "-";
        else if (item.kind == UiItemDesc::Kind::Submenu)
            parts << "[" + item.name + ": " + Outline(item.children) + "]";
        else
            parts << QString::number(item.cmdid);
    }
    return parts.join(' ');
}

TEST(UiDescription, ShippedMenusKeepTheirOrderAndSeparators) {
    const UiDescription d = Shipped();
    // Each outline fixes the order, the separators and the nesting of a menu in one string, so a
    // moved or lost entry shows up as a text difference.
    struct Case {
        const char* name;
        const char* outline;
    };
    const Case cases[] = {
        {"Text", "11271 11272 11273 - 11274 11275 - 11276 11277 11278 11279"},
        {"Annot", "10970 - 10971 10973 11294"},
        {"RightMouseMenu_SG", "11291 11292 11293"},
        {"PageObjectOperate",
         "11211 - 11212 - 11213 11225 11226 - 11214 - [pageobjectalign: 11221 11222 11223 11224]"},
        {"SoftPen", "11520 11521"},
        {"Default", "10601 10103 - 11215 - 10602 10603 10605 - 10612 10613 - 10631"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UiMenuDesc* menu = d.FindMenu(c.name);
        ASSERT_NE(menu, nullptr);
        // Compared as std::string so that a failure prints both outlines in readable form.
        EXPECT_EQ(Outline(menu->items).toStdString(), c.outline);
    }
    // An unknown name yields null, so callers have to test the result before using it.
    EXPECT_EQ(d.FindMenu("Nope"), nullptr);
    const UiMenuDesc* text = d.FindMenu("Text");
    // The ampersand is Qt's mark for the keyboard mnemonic, here C. The parser keeps it in the
    // title.
    EXPECT_EQ(text->items[0].title, QString::fromUtf8("复制到剪贴板(&C)"));
}

TEST(UiDescription, ShippedPanelsAreTheNineSidePanelPages) {
    const UiDescription d = Shipped();
    // The order matters: a key's position is also the index its panel must carry, so OutlinePanel
    // is third in the list and has index 2.
    const char* const keys[] = {"SemanticTreePanel", "ThumbnailPanel", "OutlinePanel",   "BookmarkPanel", "LayerPanel",
                                "MultilVersionPanel", "FileAttachmentPanel", "AnnotsPanel", "SignaturePanel"};
    // The panels whose both flag must be set. For the four keys not listed here the flag must be
    // false.
    const std::set<QString> both = {"ThumbnailPanel", "BookmarkPanel", "FileAttachmentPanel", "AnnotsPanel",
                                    "SignaturePanel"};
    // Has to hold before the loop, which indexes d.panels up to 8 without a further check.
    ASSERT_EQ(d.panels.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(keys[i]);
        const UiPanelDesc& panel = d.panels[i];
        EXPECT_EQ(panel.name, keys[i]);
        EXPECT_EQ(panel.index, static_cast<int>(i));
        EXPECT_EQ(panel.both, both.count(panel.name) > 0);
        EXPECT_FALSE(panel.title.isEmpty());
        EXPECT_EQ(panel.tooltip, panel.title);
        // An empty path does not exist either, so a panel without an icon fails here, whereas the
        // icon test for items below lets an empty icon pass.
        EXPECT_TRUE(QFile::exists(panel.icon)) << panel.icon.toStdString();
    }
    EXPECT_EQ(d.panels[0].title, QString::fromUtf8("语义标引面板"));
    EXPECT_EQ(d.panels[8].title, QString::fromUtf8("签章面板"));
}

TEST(UiDescription, EveryShippedIconIsAResource) {
    const UiDescription d = Shipped();
    // Unlike the index by command id, this list also takes items with id 0, since an item can have
    // an icon without a command.
    std::vector<const UiItemDesc*> all;
    // A std::function captured by reference lets the lambda call itself for the children. It must
    // therefore stay in scope while walking.
    std::function<void(const std::vector<UiItemDesc>&)> walk = [&](const std::vector<UiItemDesc>& items) {
        for (const UiItemDesc& item : items) {
            all.push_back(&item);
            walk(item.children);
        }
    };
    walk(d.quickAccess);
    walk(d.backstage);
    for (const UiPageDesc& page : d.pages)
        for (const UiGroupDesc& group : page.groups) walk(group.items);
    // An item may have no icon at all; only a path that is given must lead to an existing
    // resource.
    for (const UiItemDesc* item : all)
        if (!item->icon.isEmpty()) {
            EXPECT_TRUE(QFile::exists(item->icon)) << item->icon.toStdString();
        }
}

// Logs "OFD_General" lines into a temporary log for the test's life.
class LogCapture {
public:
    // The config file is written first, because SetupLog is given its path and the switches in it
    // turn on file logging and the OFD_General lines. Create the capture before the call whose
    // messages are wanted.
    LogCapture() {
        EXPECT_TRUE(m_dir.isValid());
        EXPECT_TRUE(apptest::WriteFile(m_dir.filePath("config.ini"), "[log]\nWriteLog=true\nOFD_General=true\n"));
        SetupLog(m_dir.filePath("config.ini"), m_dir.filePath("reader.log"));
    }
    // The destructor's body runs before m_dir is destroyed, so the log is shut down before its
    // directory is removed.
    ~LogCapture() { ShutdownLog(); }
    // Reads the file anew on each call, while the log is still open. Empty parts are skipped, so
    // the newline at the end of the last message does not count as a line.
    QStringList Lines() const {
        return QString::fromUtf8(apptest::ReadAll(m_dir.filePath("reader.log"))).split('\n', Qt::SkipEmptyParts);
    }
    QString Dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

TEST(UiDescription, MalformedCopyGivesAnEmptyDescriptionAndOneLogLine) {
    QFile shipped(kShipped);
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray broken = shipped.readAll();
    // Only the closing tag is damaged, so the error comes after the pages have been read. The
    // result must still be empty and not hold the part parsed up to there.
    broken.replace("</ribbon>", "</ribon>");
    LogCapture log;
    const QString path = log.Dir() + "/broken.xml";
    ASSERT_TRUE(apptest::WriteFile(path, broken.constData()));
    const UiDescription d = LoadUiDescription(path);
    EXPECT_TRUE(d.pages.empty());
    EXPECT_TRUE(d.quickAccess.empty());
    EXPECT_TRUE(d.menus.empty());
    EXPECT_TRUE(d.panels.empty());
    const QStringList lines = log.Lines();
    // Guards the access to lines[0] and shows that one broken file leads to a single message,
    // however much content is lost.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("broken.xml")) << lines[0].toStdString();
}

TEST(UiDescription, NamelessEntriesAreLeftOutWithALineEach) {
    // Three elements lack a name: the item with id 1, the second group and the menu item with id
    // 4. The item "lost" has a name but goes with its nameless group.
    const char* xml =
        "<uidata version='1'><ribbon><page name='P' title='p'><group name='G'>"
        "<item title='no name' cmdid='1'/><item name='kept' cmdid='2' type='2'/></group>"
        "<group title='nameless group'><item name='lost' cmdid='3'/></group></page></ribbon>"
        "<menus><menu name='M'><item cmdid='4'/><separator/><item name='m5' cmdid='5' checkable='true'/></menu></menus>"
        "</uidata>";
    LogCapture log;
    const QString path = log.Dir() + "/partial.xml";
    ASSERT_TRUE(apptest::WriteFile(path, xml));
    const UiDescription d = LoadUiDescription(path);
    ASSERT_EQ(d.pages.size(), 1u);
    // The nameless group is dropped whole and its item is not moved into the remaining group,
    // which would otherwise hold two items.
    ASSERT_EQ(d.pages[0].groups.size(), 1u);
    ASSERT_EQ(d.pages[0].groups[0].items.size(), 1u);
    EXPECT_EQ(d.pages[0].groups[0].items[0].name, "kept");
    EXPECT_TRUE(d.pages[0].groups[0].items[0].checkable);  // type 2 is a check
    ASSERT_EQ(d.menus.size(), 1u);
    // The separator stays although the entry before it was dropped, so it now comes first and m5
    // is found at index 1.
    EXPECT_EQ(Outline(d.menus[0].items), "- 5");
    // Here the flag comes from the checkable attribute, the second way to get it besides the item
    // type.
    EXPECT_TRUE(d.menus[0].items[1].checkable);
    // One line each for id 1, the group and id 4. The item "lost" adds no line of its own.
    EXPECT_EQ(log.Lines().size(), 3);
}

TEST(UiDescription, ForeignOrEntityLadenDocumentsAreRefused) {
    // The first two have no uidata root. The third has one, so its refusal must come from the
    // document type and its entity declaration.
    const char* const cases[] = {
        "",
        "<other/>",
        "<!DOCTYPE uidata [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><uidata><menus><menu name='&x;'/></menus></uidata>",
    };
    for (const char* xml : cases) {
        SCOPED_TRACE(xml);
        UiDescription d;
        // A value the parser has to overwrite: finding 0 afterwards proves that a refused document
        // resets the output instead of leaving the old contents in place.
        d.version = 7;
        QString error;
        EXPECT_FALSE(ParseUiDescription(QByteArray(xml), d, error));
        // The parser hands its reason back through error, so the caller has something to log.
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(d.version, 0);
        EXPECT_TRUE(d.menus.empty());
    }
}

}  // namespace
