/*
 * Saves reading-history records and recent-file lists, reads them back from the same settings
 * store and checks which entries survive. Most cases use a store over an INI file in a temporary
 * folder; the case that fills the history to its limit uses an in-memory store. Damaged entries
 * are planted with SetValue under the key HistoryKey gives, so that the loader meets text the
 * saver did not write. Each test starts with its own empty store, so none depends on another's
 * entries.
 */
#include "app/ReadingHistory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/CQD_RegistryManager.h"
#include "tests/app/AppFakes.h"

namespace {

class ReadingHistoryTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_store = std::make_unique<CQD_RegistryManager>(m_dir.filePath("settings.ini"));
    }
    // Only names a path: the documents are never created, so saving and loading a record must not
    // need the file itself.
    QString File(const QString& name) const { return m_dir.filePath(name); }

    // Declared before the store so that it is destroyed after it: the folder is still there while
    // the store goes.
    QTemporaryDir m_dir;
    std::unique_ptr<CQD_RegistryManager> m_store;
};

TEST_F(ReadingHistoryTest, RoundTripAndZoomClamped) {
    ReadingHistoryRecord fresh;
    EXPECT_EQ(fresh.path, "");
    EXPECT_EQ(fresh.page, 0);
    EXPECT_EQ(fresh.layoutMode, 2);
    EXPECT_EQ(fresh.zoomMode, 4);
    EXPECT_FLOAT_EQ(fresh.zoom, 1.0f);
    EXPECT_FALSE(fresh.coverPageAlone);

    struct Case {
        float zoom, want;
    };
    // Zoom is held between 0.0833 and 64: 100 comes back as 64 and 0.01 as 0.0833, while 1.5 and
    // the limit 64 itself pass unchanged.
    const Case cases[] = {{1.5f, 1.5f}, {100.0f, 64.0f}, {0.01f, 0.0833f}, {64.0f, 64.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        ReadingHistoryRecord record;
        record.path = File("报告.ofd");
        record.page = 12;
        record.x = 10.25f;
        record.y = -3.5f;
        record.layoutMode = 3;
        record.zoomMode = 0;
        record.zoom = c.zoom;
        record.coverPageAlone = true;
        SaveReadingHistory(*m_store, record);

        ReadingHistoryRecord read;
        ASSERT_TRUE(LoadReadingHistory(*m_store, File("报告.ofd"), read));
        EXPECT_EQ(read.path, QDir::toNativeSeparators(File("报告.ofd")));
        EXPECT_EQ(read.page, 12);
        EXPECT_FLOAT_EQ(read.x, 10.25f);
        EXPECT_FLOAT_EQ(read.y, -3.5f);
        EXPECT_EQ(read.layoutMode, 3);
        EXPECT_EQ(read.zoomMode, 0);
        EXPECT_FLOAT_EQ(read.zoom, c.want);
        EXPECT_TRUE(read.coverPageAlone);
    }
    // Four saves of one path leave one entry, since the key depends on the path and a later save
    // overwrites the earlier one.
    EXPECT_EQ(m_store->ChildKeys("HistoryRecord").size(), 1);
    ReadingHistoryRecord none;
    EXPECT_FALSE(LoadReadingHistory(*m_store, File("other.ofd"), none));
    EXPECT_FALSE(LoadReadingHistory(*m_store, "", none));
}

TEST_F(ReadingHistoryTest, AnEntryNamingAnotherPathOrDamagedGivesNoRecord) {
    const QString path = File("a.ofd");
    const QString key = HistoryKey(path);
    // Stored under a.ofd's key but naming b.ofd: the loader has to compare the stored path with
    // the one asked for, not rely on the key alone.
    const QStringList other = {QDir::toNativeSeparators(File("b.ofd")), "3", "0", "0", "2", "4", "1", "0",
                               "2026-01-01T00:00:00"};
    m_store->SetValue(key, other, "HistoryRecord");
    ReadingHistoryRecord record;
    EXPECT_FALSE(LoadReadingHistory(*m_store, path, record));
    // The entry held page 3, so a refused load has not let its page through to the caller's
    // record.
    EXPECT_EQ(record.page, 0);

    QStringList damaged = other;
    // With the path now matching, a refusal can come only from the damaged field.
    damaged[0] = QDir::toNativeSeparators(path);
    damaged[1] = "three";
    m_store->SetValue(key, damaged, "HistoryRecord");
    EXPECT_FALSE(LoadReadingHistory(*m_store, path, record));
    damaged[1] = "3";
    // QString's number parsing accepts "nan", so a check that the conversion succeeded would not
    // be enough here. The page is put back first to leave the zoom as the one bad value.
    damaged[6] = "nan";
    m_store->SetValue(key, damaged, "HistoryRecord");
    EXPECT_FALSE(LoadReadingHistory(*m_store, path, record));
    m_store->SetValue(key, QStringList{damaged[0], "3"}, "HistoryRecord");
    EXPECT_FALSE(LoadReadingHistory(*m_store, path, record));
}

TEST_F(ReadingHistoryTest, KeepsTheNewestEntries) {
    apptest::MemoryRegistry memory;
    auto* store = &memory;
    // Explicit times one second apart fix the age order, whatever the clock does during the loop.
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0, 0));
    // Runs kMaxHistoryRecords + 1 times, so exactly one record, f0 with the earliest time, has to
    // go.
    for (int i = 0; i <= kMaxHistoryRecords; ++i) {
        ReadingHistoryRecord record;
        record.path = File(QString("f%1.ofd").arg(i));
        record.page = i;
        SaveReadingHistory(*store, record, start.addSecs(i));
    }
    EXPECT_EQ(store->ChildKeys("HistoryRecord").size(), kMaxHistoryRecords);
    ReadingHistoryRecord record;
    EXPECT_FALSE(LoadReadingHistory(*store, File("f0.ofd"), record));
    ASSERT_TRUE(LoadReadingHistory(*store, File("f1.ofd"), record));
    EXPECT_EQ(record.page, 1);
    ASSERT_TRUE(LoadReadingHistory(*store, File(QString("f%1.ofd").arg(kMaxHistoryRecords)), record));
}

TEST_F(ReadingHistoryTest, RecentLists) {
    const QString group = "RecentUse";
    UpdateRecentLists(*m_store, "/docs/a.ofd", false);
    UpdateRecentLists(*m_store, "/docs/b.ofd", false);
    UpdateRecentLists(*m_store, "/docs/a.ofd", false);  // a duplicate moves first
    EXPECT_EQ(m_store->StringList("RecentFileList", group), (QStringList{"/docs/a.ofd", "/docs/b.ofd"}));
    EXPECT_EQ(m_store->StringList("RecentDir", group), QStringList{"/docs"});

    // A folder that differs only in case replaces the older entry.
    UpdateRecentLists(*m_store, "/DOCS/c.ofd", false);
    EXPECT_EQ(m_store->StringList("RecentDir", group), QStringList{"/DOCS"});

    // The 21st file drops the oldest; the 11th folder likewise.
    for (int i = 0; i < 21; ++i) UpdateRecentLists(*m_store, QString("/d%1/f%1.ofd").arg(i), false);
    // With a, b and c from above, 24 different files went in; the 20 kept are f20 down to f1.
    const QStringList files = m_store->StringList("RecentFileList", group);
    ASSERT_EQ(files.size(), kMaxRecentFiles);
    EXPECT_EQ(files.first(), "/d20/f20.ofd");
    EXPECT_EQ(files.last(), "/d1/f1.ofd");
    const QStringList folders = m_store->StringList("RecentDir", group);
    ASSERT_EQ(folders.size(), kMaxRecentDirs);
    EXPECT_EQ(folders.first(), "/d20");

    // Removing takes every entry of the file; the folders stay.
    UpdateRecentLists(*m_store, "/d20/f20.ofd", true);
    EXPECT_FALSE(m_store->StringList("RecentFileList", group).contains("/d20/f20.ofd"));
    EXPECT_EQ(m_store->StringList("RecentFileList", group).size(), kMaxRecentFiles - 1);
    EXPECT_EQ(m_store->StringList("RecentDir", group), folders);
}

}  // namespace
