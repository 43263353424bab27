/*
 * Checks the settings store CQD_RegistryManager on an INI file in a temporary folder, and the
 * table of preference defaults. Values are addressed by a key and an optional group, which
 * together form one path. Changes are visible to readers of the store immediately and reach the
 * file a little later, at the latest when the store is destroyed. Several tests therefore close
 * one store in an inner scope before they open the next on the same path.
 */
#include "app/CQD_RegistryManager.h"

#include <gtest/gtest.h>

#include <thread>

#include <QTemporaryDir>
#include <QTest>

#include "support/Locale.h"
#include "tests/app/AppTestSupport.h"

namespace {

class RegistryTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // The same path on every call, so two stores in one test share their settings.
    QString Ini() const { return m_dir.filePath("settings.ini"); }

    QTemporaryDir m_dir;
};

TEST_F(RegistryTest, GroupAndKeyPaths) {
    CQD_RegistryManager store(Ini());
    // No group: the key alone.
    store.SetValue("TopLevel", "one");
    EXPECT_EQ(store.Value("TopLevel").toString(), "one");
    EXPECT_TRUE(store.Contains("TopLevel", ""));
    EXPECT_FALSE(store.Contains("TopLevel", "prefersetting"));

    // A "/" in the key nests under the group.
    store.SetValue("Rectangle/LineWidth", 2.5, "Annot");
    EXPECT_DOUBLE_EQ(store.Value("LineWidth", 0, "Annot/Rectangle").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(store.Value("Annot/Rectangle/LineWidth").toDouble(), 2.5);
    // ChildKeys lists the keys directly in a group: Annot holds just the subgroup Rectangle, so
    // its list is empty.
    EXPECT_TRUE(store.ChildKeys("Annot").isEmpty());
    EXPECT_EQ(store.ChildKeys("Annot/Rectangle"), QStringList{"LineWidth"});

    // Absent keys give the default.
    EXPECT_EQ(store.Value("AutoSaveTime", 3, "prefersetting").toInt(), 3);
    EXPECT_FALSE(store.Value("Missing").isValid());

    // What was written is in the file at once.
    CQD_RegistryManager again(Ini());
    EXPECT_EQ(again.Value("TopLevel").toString(), "one");
}

TEST_F(RegistryTest, RemovingAGroupByItsNameWithoutAGroup) {
    CQD_RegistryManager store(Ini());
    store.SetValue("bAutoSave", true, "prefersetting");
    store.SetValue("ZoomTo", 150, "prefersetting");
    store.SetValue("RecentDir", QStringList{"/tmp"}, "RecentUse");
    store.Remove("ZoomTo", "prefersetting");
    EXPECT_FALSE(store.Contains("ZoomTo", "prefersetting"));
    EXPECT_TRUE(store.Contains("bAutoSave", "prefersetting"));

    // With an empty group the name is taken as a path from the top, which here is a whole group:
    // its remaining keys go and the neighbouring RecentUse stays.
    store.Remove("prefersetting", "");
    EXPECT_FALSE(store.Contains("bAutoSave", "prefersetting"));
    EXPECT_TRUE(store.ChildKeys("prefersetting").isEmpty());
    EXPECT_TRUE(store.Contains("RecentDir", "RecentUse"));
    // An empty path removes nothing (QSettings would clear everything).
    store.Remove("", "");
    EXPECT_TRUE(store.Contains("RecentDir", "RecentUse"));
}

TEST_F(RegistryTest, BooleansWrittenAsNumbersAndLists) {
    {
        CQD_RegistryManager store(Ini());
        store.SetValue("bUseAppColor", 0, "prefersetting");
        store.SetValue("bOnlyForWB", 1, "prefersetting");
        store.SetValue("bFlag", false, "prefersetting");
        store.SetValue("None", QStringList(), "RecentUse");
        store.SetValue("One", QStringList{"/a/b.ofd"}, "RecentUse");
        store.SetValue("Two", QStringList{"/a/b.ofd", "/a/c.ofd"}, "RecentUse");
    }
    CQD_RegistryManager store(Ini());
    // Each default is the opposite of the stored value, so a lookup that missed the key would fail
    // the check.
    EXPECT_FALSE(store.Value("bUseAppColor", true, "prefersetting").toBool());
    EXPECT_TRUE(store.Value("bOnlyForWB", false, "prefersetting").toBool());
    EXPECT_FALSE(store.Value("bFlag", true, "prefersetting").toBool());
    // An empty list that was stored and a key that was never written read back alike.
    EXPECT_TRUE(store.StringList("None", "RecentUse").isEmpty());
    EXPECT_TRUE(store.StringList("Absent", "RecentUse").isEmpty());
    EXPECT_EQ(store.StringList("One", "RecentUse"), QStringList{"/a/b.ofd"});
    EXPECT_EQ(store.StringList("Two", "RecentUse"), (QStringList{"/a/b.ofd", "/a/c.ofd"}));
}

TEST_F(RegistryTest, ANumberWrittenUnderADecimalCommaLocaleReadsBack) {
    // The locale belongs to the whole process, so this object is declared before the switch and
    // lives to the end of the test, also when the test is skipped.
    XK::CScopedLocale restore;
    if (!XK::UseDecimalCommaLocale(LC_ALL)) GTEST_SKIP() << "no de_DE.UTF-8";
    {
        CQD_RegistryManager store(Ini());
        store.SetValue("ZoomTo", 12.5, "prefersetting");
        store.SetValue("Alpha", 0.75f, "Annot/Line");
    }
    // In an INI file a comma separates list items, so "12,5" would come back as the two items 12
    // and 5, not as a number.
    EXPECT_FALSE(apptest::ReadAll(Ini()).contains("12,5"));
    CQD_RegistryManager store(Ini());
    EXPECT_DOUBLE_EQ(store.Value("ZoomTo", 100, "prefersetting").toDouble(), 12.5);
    EXPECT_FLOAT_EQ(store.Value("Alpha", 1, "Annot/Line").toFloat(), 0.75f);
}

// A change is not written to the file at once (each write locks, writes
// and flushes the file to disk), but soon after, and before the store
// goes; a change made on another thread is written as well.
TEST_F(RegistryTest, AChangeReachesTheFileSoonAfterAndAtTheEnd) {
    {
        CQD_RegistryManager store(Ini());
        store.SetValue("First", 1, "prefersetting");
        store.SetValue("Second", 2, "prefersetting");
        // The store answers with the new value while the file does not hold it yet.
        EXPECT_EQ(store.Value("Second", 0, "prefersetting").toInt(), 2);
        EXPECT_FALSE(apptest::ReadAll(Ini()).contains("Second"));
        // The macro processes Qt events while it waits, up to five seconds; a plain sleep would
        // keep a timer on this thread from firing.
        QTRY_VERIFY_WITH_TIMEOUT(apptest::ReadAll(Ini()).contains("Second=2"), 5000);
        EXPECT_TRUE(apptest::ReadAll(Ini()).contains("First=1"));

        std::thread writer([&] { store.SetValue("FromThread", 3, "prefersetting"); });
        // The writing thread has ended before the wait begins, so the change must reach the file
        // without any help from it.
        writer.join();
        QTRY_VERIFY_WITH_TIMEOUT(apptest::ReadAll(Ini()).contains("FromThread=3"), 5000);

        // No events are processed between these two changes and the end of the scope, so it is the
        // store's destruction that must write both the new value and the removal.
        store.SetValue("Last", 4, "prefersetting");
        store.Remove("First", "prefersetting");
    }
    const QString file = apptest::ReadAll(Ini());
    EXPECT_TRUE(file.contains("Last=4"));
    EXPECT_FALSE(file.contains("First="));
}

// The print thread reads preferences while the GUI thread writes them.
TEST_F(RegistryTest, RegistryThreadsReadWhileAnotherWrites) {
    CQD_RegistryManager store(Ini());
    std::thread writer([&] {
        for (int i = 0; i < 20; ++i) store.SetValue("Counter", i, "prefersetting");
    });
    // Starts at the default that Value returns before the first write, which lies below every
    // counter value. Repeats are fine, but a drop, such as 4 followed by -1, means that a read
    // missed a value already stored.
    int lastSeen = -1;
    // The loop records the result instead of leaving early, because destroying a thread that has
    // not been joined ends the program.
    bool ordered = true;
    for (int i = 0; i < 100; ++i) {
        const int seen = store.Value("Counter", -1, "prefersetting").toInt();
        if (seen < lastSeen) ordered = false;
        lastSeen = seen;
    }
    writer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(store.Value("Counter", -1, "prefersetting").toInt(), 19);
}

}  // namespace

#include "app/PreferenceKeys.h"

namespace {

TEST(PreferenceKeys, TheTableOfPreferSetting) {
    // The count notices a key added or dropped, which the sample below would miss.
    EXPECT_EQ(PreferenceKeys().size(), 31u);
    struct Case {
        const char* key;
        QVariant want;
    };
    // A key that is not in the table gives an invalid QVariant, not a zero or an empty string.
    const Case cases[] = {
        {"bCheckOFDA", true},      {"AutoSaveTime", 3},           {"PageLayout", 0},
        {"ZoomTo", 100.0f},        {"PageBgColor", 0xFFFFFFu},    {"TextColor", 0u},
        {"bSetGrey", true},        {"bCoverupPrint_Print", true}, {"bShowSnapShotMsg", true},
        {"bSnapshotToFile", true}, {"NotAKey", QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PreferenceDefault(c.key), c.want);
    }
    // This default has no fixed value to compare with, so it is checked just for not being empty.
    EXPECT_FALSE(PreferenceDefault("qsUserName").toString().isEmpty());
}

}  // namespace
