#include "ofd/package/CZIPStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ofd/package/ZipArchive.h"
#include "support/ZipFixture.h"

namespace XK {
namespace {

using test::FixtureEntry;

constexpr size_t kEntrySize = 30000;

class CZIPStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_data = test::Pattern(kEntrySize, 7);
        m_zip = test::MakeZip({{"stored.bin", m_data, ZIP_CM_STORE},
                               {"deflated.bin", m_data, ZIP_CM_DEFLATE},
                               {"empty.txt", "", ZIP_CM_STORE}});
        ASSERT_FALSE(m_zip.empty());
        test::SaveSeed(m_zip, "entry_streams");
        m_package = test::StreamOf(m_zip);
        m_archive = ZipOpenArchive(m_package.Get());
        ASSERT_NE(m_archive, nullptr);
    }
    void TearDown() override { ZipCloseArchive(m_archive); }

    CStreamRef Open(const wchar_t* name, SharedArchiveLock lock = nullptr) {
        return CStreamRef::Adopt(ZipOpenEntryStream(m_archive, ZipFindEntry(m_archive, name), lock));
    }

    std::string m_data;
    std::string m_zip;
    CStreamRef m_package;
    ZipArchiveHandle* m_archive = nullptr;
};

TEST_F(CZIPStreamTest, PositionedReadsOverStoredAndDeflatedEntries) {
    struct Step {
        FileSize offset;
        size_t size;
        bool ok;
        size_t got;
    };
    // One sequence on one stream: each step starts where the last one left
    // the entry.
    const Step kSteps[] = {
        {0, 10, true, 10},
        {4, 10, true, 10},       // behind the position: the entry rewinds
        {20000, 100, true, 100}, // far ahead: skipped in steps
        {29990, 100, true, 10},  // cut to the bytes left, never more
        {30000, 1, false, 0},    // at the end
        {-1, 1, false, 0},
        {100, 0, false, 0},
        {5, 3, true, 3},         // back again after the failures
        {29999, 1, true, 1},
    };
    for (const wchar_t* name : {L"stored.bin", L"deflated.bin"}) {
        SCOPED_TRACE(testing::Message() << (name[0] == L's' ? "stored" : "deflated"));
        CStreamRef stream = Open(name);
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->GetSize(), static_cast<FileSize>(kEntrySize));
        for (const Step& s : kSteps) {
            SCOPED_TRACE(testing::Message() << "offset " << s.offset << " size " << s.size);
            std::vector<char> buffer(128, '\xEE');
            const FileSize before = stream->GetPosition();
            size_t got = 777;
            ASSERT_EQ(stream->ReadBlock(buffer.data(), s.offset, s.size, &got), s.ok);
            if (!s.ok) {
                EXPECT_EQ(stream->GetPosition(), before);
                EXPECT_EQ(got, 777u);
                continue;
            }
            ASSERT_EQ(got, s.got);
            EXPECT_EQ(std::string(buffer.data(), got), m_data.substr(static_cast<size_t>(s.offset), got));
            EXPECT_EQ(buffer[got], '\xEE');  // nothing stale or invented past the count
            EXPECT_EQ(stream->GetPosition(), s.offset + static_cast<FileSize>(got));
        }
        EXPECT_FALSE(stream->ReadBlock(nullptr, FileSize{0}, 10, nullptr));
    }
}

TEST_F(CZIPStreamTest, FarReadRightAfterOpening) {
    for (const wchar_t* name : {L"stored.bin", L"deflated.bin"}) {
        CStreamRef stream = Open(name);
        char buffer[50];
        size_t got = 0;
        ASSERT_TRUE(stream->ReadBlock(buffer, FileSize{20000}, sizeof buffer, &got));
        EXPECT_EQ(std::string(buffer, got), m_data.substr(20000, 50));
    }
}

TEST_F(CZIPStreamTest, EmptyEntryFailsEveryRead) {
    CStreamRef stream = Open(L"empty.txt");
    ASSERT_TRUE(stream);
    char buffer[4];
    EXPECT_EQ(stream->GetSize(), 0);
    EXPECT_TRUE(stream->IsEOF());
    EXPECT_FALSE(stream->ReadBlock(buffer, FileSize{0}, 4, nullptr));
    EXPECT_EQ(stream->ReadBlock(buffer, 4), 0u);
}

TEST_F(CZIPStreamTest, SequentialReadStartsAtTheBeginning) {
    CStreamRef stream = Open(L"deflated.bin");
    char buffer[16];
    ASSERT_TRUE(stream->ReadBlock(buffer, FileSize{12345}, 10, nullptr));
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(stream->ReadBlock(buffer, 10), 10u);
        EXPECT_EQ(std::string(buffer, 10), m_data.substr(0, 10));
    }
    std::string whole(kEntrySize + 100, '\0');
    ASSERT_EQ(stream->ReadBlock(whole.data(), whole.size()), kEntrySize);
    whole.resize(kEntrySize);
    EXPECT_EQ(whole, m_data);
    EXPECT_TRUE(stream->IsEOF());
}

TEST_F(CZIPStreamTest, InterleavedEntriesShareTheArchive) {
    CStreamRef a = Open(L"stored.bin");
    CStreamRef b = Open(L"deflated.bin");
    char buffer[1000];
    for (size_t at = 0; at < kEntrySize; at += 3000) {
        for (IFileStream* s : {a.Get(), b.Get()}) {
            size_t got = 0;
            ASSERT_TRUE(s->ReadBlock(buffer, static_cast<FileSize>(at), sizeof buffer, &got));
            ASSERT_EQ(std::string(buffer, got), m_data.substr(at, sizeof buffer));
        }
    }
}

TEST_F(CZIPStreamTest, ReadWaitsForTheLock) {
    SharedArchiveLock lock = NewArchiveLock();
    CStreamRef stream = Open(L"deflated.bin", lock);
    std::atomic<bool> done{false};
    std::string read(10, '\0');
    std::thread reader;
    {
        CArchiveLockGuard held(lock.get());
        reader = std::thread([&] {
            stream->ReadBlock(read.data(), FileSize{100}, read.size(), nullptr);
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(done.load());  // cannot have read while the lock is held
    }
    reader.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(read, m_data.substr(100, 10));
    EXPECT_TRUE(lock->try_lock());  // released after the read
    lock->unlock();
}

TEST_F(CZIPStreamTest, StreamOutlivesItsArchive) {
    CStreamRef stream = Open(L"deflated.bin");
    ZipCloseArchive(m_archive);
    m_archive = nullptr;
    m_package.Reset();  // the archive kept its own reference
    char buffer[20];
    size_t got = 0;
    ASSERT_TRUE(stream->ReadBlock(buffer, FileSize{500}, sizeof buffer, &got));
    EXPECT_EQ(std::string(buffer, got), m_data.substr(500, 20));
}

TEST_F(CZIPStreamTest, WritesAreRefused) {
    CStreamRef stream = Open(L"stored.bin");
    EXPECT_FALSE(stream->WriteBlock("x", FileSize{0}, 1));
    EXPECT_FALSE(stream->WriteByte('x'));
    EXPECT_FALSE(stream->Flush());
    char c = 0;
    ASSERT_TRUE(stream->ReadBlock(&c, FileSize{0}, 1, nullptr));
    EXPECT_EQ(c, m_data[0]);
}

TEST(CZIPStream, DamagedDataFailsWithoutMovingThePosition) {
    const std::string data = test::Pattern(5000, 3);
    std::string zip = test::MakeZip({{"a.bin", data, ZIP_CM_DEFLATE}, {"b.bin", data, ZIP_CM_STORE}});
    auto records = test::ListCentral(zip);
    ASSERT_EQ(records.size(), 2u);
    // A first byte of 0xFF opens a deflate block of the reserved type; the
    // stored entry gets one changed byte, which only its CRC shows.
    zip[records[0].dataOffset] = '\xFF';
    zip[records[1].dataOffset + 4000] ^= 0x01;
    test::SaveSeed(zip, "damaged_entries");
    CStreamRef package = test::StreamOf(zip);
    ZipArchiveHandle* archive = ZipOpenArchive(package.Get());
    ASSERT_NE(archive, nullptr);
    auto open = [&](uint64_t index) {
        return CStreamRef::Adopt(
            ZipOpenEntryStream(archive, ZipGetEntryByIndex(archive, index), nullptr));
    };
    char buffer[10];
    CStreamRef deflated = open(0);
    ASSERT_TRUE(deflated);
    for (FileSize offset : {0, 100, 0}) {
        EXPECT_FALSE(deflated->ReadBlock(buffer, offset, sizeof buffer, nullptr));
        EXPECT_EQ(deflated->GetPosition(), 0);
    }

    CStreamRef stored = open(1);
    ASSERT_TRUE(stored);
    ASSERT_TRUE(stored->ReadBlock(buffer, FileSize{10}, sizeof buffer, nullptr));
    std::string whole(data.size(), '\0');
    EXPECT_FALSE(stored->ReadBlock(whole.data(), FileSize{0}, whole.size(), nullptr));
    EXPECT_EQ(stored->GetPosition(), 20);
    EXPECT_EQ(stored->ReadBlock(whole.data(), whole.size()), 0u);
    ASSERT_TRUE(stored->ReadBlock(buffer, FileSize{100}, sizeof buffer, nullptr));
    EXPECT_EQ(std::string(buffer, 10), data.substr(100, 10));
    ZipCloseArchive(archive);
}

}  // namespace
}  // namespace XK
