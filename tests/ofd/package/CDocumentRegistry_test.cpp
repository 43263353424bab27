/*
 * Exercises the registry that owns open documents by key and caches their decoded bitmaps under
 * one shared byte total. A test registers documents under keys, drives the registry through those
 * keys, then checks the return value and the state left in the document, its parser or the byte
 * total. Ownership is watched through weak pointers, which expire once the registry and other
 * holders let go. The trimming tests first fix the physical memory size, because the budget that
 * triggers a trim derives from it. The last two tests use the process-wide registry, and the final
 * one stops and restarts the library around it.
 */
#include "ofd/package/CDocumentRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Library.h"

namespace XK {
namespace {

// Byte level that a trim has to get below when the budget is higher than this. Being above it does
// not start a trim: that takes a crowded asking document or a total over the budget.
constexpr uint64_t kFloor = 102'400'000;
// Passed as the physical memory size so that the budget is 921,600,000 whatever machine runs the
// tests.
constexpr uint64_t kEightGiB = 8ull << 30;

// The cache charges pitch times height bytes for such a bitmap, so Bitmap(100, 10) counts as 1000.
std::shared_ptr<CWrapBitmap> Bitmap(uint32_t pitch, uint32_t height) {
    return std::make_shared<CWrapBitmap>(pitch, height);
}

// A registry of its own per test, with documents registered under fixed keys.
class CDocumentRegistryTest : public ::testing::Test {
protected:
    // The returned pointer does not own anything. The local shared_ptr ends with this call,
    // leaving the registry as owner, so the pointer is good only until the key is unregistered,
    // closed or cleared, unless a test holds a shared reference too.
    CDocument* AddDocument(const std::string& key) {
        auto document = std::make_shared<CDocument>();
        document->SetDocumentKey(key);
        EXPECT_TRUE(registry.Register(key, document));
        return document.get();
    }
    // count bitmaps of pitch x height, IDs from firstId on.
    void AddBitmaps(const std::string& key, int count, uint32_t pitch, uint32_t height,
                    uint32_t firstId = 1) {
        // IDs run from firstId to firstId + count - 1 and have to be unused under this key, since
        // adding an ID again keeps the old bitmap and adds no bytes.
        for (int i = 0; i < count; ++i)
            registry.AddBitmap(key, firstId + static_cast<uint32_t>(i), Bitmap(pitch, height));
    }

    CDocumentRegistry registry;
};

TEST_F(CDocumentRegistryTest, KeysAreFreshLowerCaseHex) {
    std::string a = registry.NewDocumentKey();
    std::string b = registry.NewDocumentKey();
    // An assertion that ends the test, so the character check below is made only on a key of full
    // length.
    ASSERT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
}

TEST_F(CDocumentRegistryTest, RegisterKeepsTheFirstDocumentOfAKey) {
    CDocument* first = AddDocument("k1");
    auto second = std::make_shared<CDocument>();
    // Watches the second document without owning it. After the move into the refused call no owner
    // may remain, so expiry proves that the registry did not keep the rejected document somewhere.
    std::weak_ptr<CDocument> secondAlive = second;
    EXPECT_FALSE(registry.Register("k1", std::move(second)));
    EXPECT_TRUE(secondAlive.expired());
    EXPECT_EQ(registry.Find("k1"), first);
    EXPECT_EQ(registry.FindShared("k1").get(), first);

    // The raw-pointer form takes ownership also when it refuses.
    EXPECT_FALSE(registry.Register("k1", new CDocument));
    EXPECT_FALSE(registry.Register("", new CDocument));
    // A null document is refused, and the lookup of "k2" below shows that no empty entry was left
    // behind.
    EXPECT_FALSE(registry.Register("k2", std::shared_ptr<CDocument>()));
    EXPECT_EQ(registry.Find(""), nullptr);
    EXPECT_EQ(registry.Find("k2"), nullptr);
}

TEST_F(CDocumentRegistryTest, UnregisterAndClearLetTheDocumentsGo) {
    AddDocument("a");
    AddDocument("b");
    // Weak pointers are taken from temporaries, so the registry stays the only owner until held is
    // created.
    std::weak_ptr<CDocument> a = registry.FindShared("a");
    std::weak_ptr<CDocument> b = registry.FindShared("b");
    {
        // A holder keeps the document alive past Unregister.
        std::shared_ptr<CDocument> held = registry.FindShared("a");
        // Removes the entry at once, though the object lives on: the lookup fails while the weak
        // pointer is still valid. The document is destroyed when held leaves the inner block.
        registry.Unregister("a");
        EXPECT_EQ(registry.Find("a"), nullptr);
        EXPECT_FALSE(a.expired());
    }
    EXPECT_TRUE(a.expired());
    registry.Unregister("a");  // twice is harmless
    registry.Clear();
    EXPECT_TRUE(b.expired());
    EXPECT_EQ(registry.Find("b"), nullptr);
}

TEST_F(CDocumentRegistryTest, NewUnitIdOfAnUnregisteredKeyChangesNothing) {
    CDocument* document = AddDocument("doc");
    // An unknown key yields -1 and must not advance the counter of the one document that is
    // registered. The checks below would catch a fallback to that document.
    EXPECT_EQ(registry.NewUnitID("other"), -1);
    EXPECT_EQ(registry.NewUnitID(""), -1);
    EXPECT_EQ(document->GetMaxUnitID(), 0u);
    EXPECT_FALSE(document->IsModified());
    EXPECT_FALSE(document->IsDocRootModified());

    // A new ID is the document's current maximum plus one, and it becomes the new maximum: 0 gives
    // 1, then 1 gives 2.
    EXPECT_EQ(registry.NewUnitID("doc"), 1);
    EXPECT_EQ(registry.NewUnitID("doc"), 2);
    EXPECT_EQ(document->GetMaxUnitID(), 2u);
}

TEST_F(CDocumentRegistryTest, SetModifiedModesSetExactlyTheirFlags) {
    struct Case {
        int mode;
        bool modified, docRoot, docBody;  // parser marked with the DocBody flag
    };
    // Modes 0 and 1 set one flag, 2 sets both of those, 3 sets only the DocBody flag and 4 sets
    // all three. Values outside that range, here 7 and -1, behave like mode 1.
    const Case kCases[] = {{0, false, true, false}, {1, true, false, false},
                           {2, true, true, false},  {3, false, false, true},
                           {4, true, true, true},   {7, true, false, false},
                           {-1, true, false, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mode);
        const std::string key = "mode" + std::to_string(c.mode);
        CParser parser;
        CDocument* document = AddDocument(key);
        document->SetParser(&parser);
        registry.SetModified(key, true, c.mode);
        EXPECT_EQ(document->IsModified(), c.modified);
        EXPECT_EQ(document->IsDocRootModified(), c.docRoot);
        EXPECT_EQ(document->IsDocBodyModified(), c.docBody);
        EXPECT_EQ(parser.IsModified(), c.docBody);

        // The value is what the flags are set to.
        registry.SetModified(key, true, 4);
        registry.SetModified(key, false, c.mode);
        EXPECT_EQ(document->IsModified(), !c.modified);
        EXPECT_EQ(document->IsDocRootModified(), !c.docRoot);
        EXPECT_EQ(document->IsDocBodyModified(), !c.docBody);
        // The registry belongs to the fixture and outlives this loop's locals, so without this the
        // document would keep a pointer to a destroyed parser.
        registry.Unregister(key);  // before the parser goes
    }
}

TEST_F(CDocumentRegistryTest, DocInfoBitsReachTheParser) {
    CParser parser;
    CDocument* document = AddDocument("doc");
    document->SetParser(&parser);
    registry.MarkDocInfoChanged("doc", 0x2);
    registry.MarkDocInfoChanged("doc", 0x8);
    registry.MarkDocInfoChanged("nobody", 0x1);
    // Bits from successive calls accumulate: 0x2 and 0x8 give 0xa. The 0x1 sent to an unregistered
    // key must not show up here.
    EXPECT_EQ(parser.GetEntryChangeMask(), 0xau);
    registry.Unregister("doc");
}

TEST_F(CDocumentRegistryTest, UnregisteredKeysGiveEmptyResults) {
    CStreamRef stream = CreateMemoryStreamCopy("x", 1);
    // The empty key is treated like any unknown one. The calls without a result are here to show
    // that they return quietly, and the referenced stream added below cannot be opened afterwards,
    // so nothing was stored for it.
    for (const char* key : {"", "missing"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(registry.OpenPart(key, L"Doc_0/Document.xml"), nullptr);
        EXPECT_FALSE(registry.OpenPartShared(key, L"Doc_0/Document.xml", 0));
        EXPECT_FALSE(registry.OpenPartShared(key, L"Doc_0/Document.xml", 1));
        registry.AddPartStream(key, L"a.xml", stream);
        registry.AddReferencedStream(key, L"a.xml", stream);
        EXPECT_FALSE(registry.OpenReferencedStream(key, L"a.xml"));
        EXPECT_FALSE(registry.MarkPartDeleted(key, L"a.xml"));
        EXPECT_FALSE(registry.UnmarkPartDeleted(key, L"a.xml"));
        registry.SetModified(key, true, 4);
        registry.MarkUnknownContent(key, true);
    }
}

TEST_F(CDocumentRegistryTest, AddedAndReferencedStreamsAreKeptApart) {
    AddDocument("doc");
    CStreamRef added = CreateMemoryStreamCopy("added", 5);
    CStreamRef referenced = CreateMemoryStreamCopy("signed", 6);
    registry.AddPartStream("doc", L"Doc_0/Res/a.png", added);
    registry.AddReferencedStream("doc", L"Doc_0/Signs/Sign_0/Seal.esl", referenced);
    registry.AddPartStream("doc", L"", added);                       // ignored
    registry.AddPartStream("doc", L"Doc_0/Res/none.png", CStreamRef());  // ignored

    // Compares addresses, not contents: the registry hands back the very stream that was added.
    EXPECT_EQ(registry.OpenPartShared("doc", L"Doc_0/Res/a.png", 1).Get(), added.Get());
    EXPECT_FALSE(registry.OpenPartShared("doc", L"Doc_0/Res/none.png", 1));
    // A referenced stream is not visible as a part, and the last check shows the reverse for an
    // added one. Merging the two stores would break both.
    EXPECT_FALSE(registry.OpenPartShared("doc", L"Doc_0/Signs/Sign_0/Seal.esl", 1));
    EXPECT_EQ(registry.OpenReferencedStream("doc", L"Doc_0/Signs/Sign_0/Seal.esl").Get(),
              referenced.Get());
    EXPECT_FALSE(registry.OpenReferencedStream("doc", L"Doc_0/Res/a.png"));
}

TEST_F(CDocumentRegistryTest, PartsMarkedForDeletion) {
    CDocument* document = AddDocument("doc");
    EXPECT_TRUE(registry.MarkPartDeleted("doc", L"/Doc_0/Res/old.png"));
    // The leading slash is dropped and the wide path is stored as a narrow string, so code that
    // reads this set has to look for names without the slash.
    EXPECT_EQ(document->GetPartsToDelete().count("Doc_0/Res/old.png"), 1u);
    EXPECT_TRUE(registry.UnmarkPartDeleted("doc", L"/Doc_0/Res/old.png"));
    // The first call already removed the mark, so false here means there was nothing to undo.
    EXPECT_FALSE(registry.UnmarkPartDeleted("doc", L"/Doc_0/Res/old.png"));
    EXPECT_TRUE(document->GetPartsToDelete().empty());
}

TEST(CDocumentRegistryBudget, FollowsPhysicalMemory) {
    struct Case {
        uint64_t physical;
        uint64_t budget;
    };
    // Up to and including 1,024,000,000 bytes the budget is about two fifths of the memory, so
    // 1,000,000,000 gives 400,000,005. One byte more switches to the fixed 921,600,000, which then
    // holds for any larger size listed. A size of 0 is computed as if it were 921,600,000, hence
    // 368,640,005 and not the fixed budget.
    const Case kCases[] = {{1'000'000'000, 400'000'005},
                           {kEightGiB, 921'600'000},
                           {0, 368'640'005},  // unknown: 921,600,000 assumed
                           {1'024'000'000, 409'600'006},
                           {1'024'000'001, 921'600'000},
                           {64ull << 40, 921'600'000}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.physical);
        EXPECT_EQ(CDocumentRegistry::BitmapBudgetFor(c.physical), c.budget);
    }
}

TEST_F(CDocumentRegistryTest, CrowdedDocumentTrimsToBelowTheFloor) {
    registry.SetPhysicalMemoryForTest(kEightGiB);
    AddDocument("other");
    AddDocument("asking");
    // IDs start at 1000 here, apart from the 1 to 60 of the asking document. The sum is 3 x
    // 2,000,000 + 60 x 1,900,000 = 120,000,000: above the floor but far below the budget, so only
    // the number of bitmaps can start the trim.
    AddBitmaps("other", 3, 2000, 1000, 1000);
    AddBitmaps("asking", 60, 1900, 1000);
    ASSERT_EQ(registry.GetBitmapBytes(), 120'000'000u);

    std::shared_ptr<CWrapBitmap> held = registry.GetBitmap("asking", 1);
    registry.TrimBitmapCache("asking");
    uint64_t left = registry.GetBitmapBytes();
    EXPECT_LT(left, kFloor);
    // The largest bitmap takes 2,000,000 bytes, so a trim that checks the total after each removal
    // cannot end further below the floor than that.
    EXPECT_GE(left, kFloor - 2'000'000);  // stops as soon as it is below
    // A bitmap the renderer still holds stays alive with it.
    EXPECT_EQ(held->GetMemoryUsage(), 1'900'000u);
}

// Together 61 bitmaps of 2,000,000 bytes are 19,600,000 above the floor, so a trim started by the
// wrong document would show up as a smaller total.
TEST_F(CDocumentRegistryTest, TrimCountsTheAskingDocument) {
    registry.SetPhysicalMemoryForTest(kEightGiB);
    AddDocument("big");
    AddDocument("small");
    AddBitmaps("big", 60, 2000, 1000);
    AddBitmaps("small", 1, 2000, 1000);
    // The other document is crowded, the asking one is not, and the total is
    // far below the budget.
    registry.TrimBitmapCache("small");
    EXPECT_EQ(registry.GetBitmapBytes(), 122'000'000u);
}

TEST_F(CDocumentRegistryTest, FewBitmapsUnderTheBudgetAreNotTrimmed) {
    registry.SetPhysicalMemoryForTest(kEightGiB);
    AddDocument("doc");
    // Forty bitmaps do not count as crowded, while the sixty of the earlier test do. The total is
    // above the floor, which alone is no reason to trim.
    AddBitmaps("doc", 40, 3000, 1000);  // 120,000,000 bytes
    registry.TrimBitmapCache("doc");
    EXPECT_EQ(registry.GetBitmapBytes(), 120'000'000u);
    EXPECT_TRUE(registry.GetBitmap("doc", 40));
}

TEST_F(CDocumentRegistryTest, OverBudgetTrimsEvenFewBitmaps) {
    registry.SetPhysicalMemoryForTest(kEightGiB);
    AddDocument("doc");
    // At 100,000,000 bytes apiece, nine of the ten have to go before the total is under the floor:
    // two left would still be 200,000,000.
    AddBitmaps("doc", 10, 100'000, 1000);  // 1,000,000,000 bytes > 921,600,000
    registry.TrimBitmapCache("doc");
    EXPECT_LT(registry.GetBitmapBytes(), kFloor);
}

// On a machine whose budget is below the floor, a trim goes below the budget.
TEST_F(CDocumentRegistryTest, SmallMachineTrimsBelowItsBudget) {
    registry.SetPhysicalMemoryForTest(200'000'000);  // budget 80,000,001
    AddDocument("doc");
    // The total is already below the floor, so stopping there would free nothing. Dropping one
    // bitmap leaves 81,000,000, still over the budget; dropping a second leaves 72,000,000.
    AddBitmaps("doc", 10, 9'000, 1000);  // 90,000,000 bytes
    registry.TrimBitmapCache("doc");
    EXPECT_LT(registry.GetBitmapBytes(), 80'000'001u);
}

TEST_F(CDocumentRegistryTest, AddBitmapTwiceKeepsTheFirst) {
    AddDocument("doc");
    auto first = Bitmap(100, 10);
    registry.AddBitmap("doc", 7, first);
    registry.AddBitmap("doc", 7, Bitmap(500, 10));
    EXPECT_EQ(registry.GetBitmap("doc", 7), first);
    // Only the first bitmap is counted, 100 x 10 bytes. Charging the refused 5000 as well would
    // leave a remainder after the removal below.
    EXPECT_EQ(registry.GetBitmapBytes(), 1000u);

    registry.RemoveBitmap("doc", 7);
    EXPECT_FALSE(registry.GetBitmap("doc", 7));
    EXPECT_EQ(registry.GetBitmapBytes(), 0u);
    // Removing an absent ID must not subtract again, since the unsigned total would wrap to a huge
    // value.
    registry.RemoveBitmap("doc", 7);
    EXPECT_EQ(registry.GetBitmapBytes(), 0u);
}

TEST_F(CDocumentRegistryTest, CloseDocumentDropsItsBitmapBytes) {
    AddDocument("a");
    AddDocument("b");
    AddBitmaps("a", 3, 100, 10);
    AddBitmaps("b", 2, 300, 10);
    registry.CloseDocument("a");
    EXPECT_EQ(registry.Find("a"), nullptr);
    // The 3 x 1000 bytes of "a" are gone and the 2 x 3000 of "b" remain. Closing takes both the
    // document and its cached bitmaps out.
    EXPECT_EQ(registry.GetBitmapBytes(), 6000u);
    EXPECT_FALSE(registry.GetBitmap("a", 1));
    EXPECT_TRUE(registry.GetBitmap("b", 1));

    // A closed document caches nothing more.
    registry.AddBitmap("a", 9, Bitmap(100, 10));
    EXPECT_FALSE(registry.GetBitmap("a", 9));
    EXPECT_EQ(registry.GetBitmapBytes(), 6000u);
}

TEST_F(CDocumentRegistryTest, ByteTotalDoesNotWrapAt32Bits) {
    AddDocument("doc");
    // The wrapper only records the geometry, so nothing is allocated.
    AddBitmaps("doc", 3, 65536, 32768);  // 2 GiB each
    // A 32-bit sum would have wrapped to 2 GiB here.
    EXPECT_EQ(registry.GetBitmapBytes(), 6ull << 30);
    registry.ClearBitmaps("doc");
    EXPECT_EQ(registry.GetBitmapBytes(), 0u);
}

TEST_F(CDocumentRegistryTest, FindWhileOtherThreadsRegister) {
    AddDocument("stable");
    CDocument* stable = registry.Find("stable");
    std::atomic<bool> stop{false};
    // Readers only count mismatches, and the main thread checks the count after joining them.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (!stop.load()) {
                // The entry for "stable" is never replaced, so its pointer must stay the same
                // while other entries come and go around it.
                if (registry.Find("stable") != stable) wrong.fetch_add(1);
                // Takes a shared reference, because the main thread may close this document at any
                // moment. The result may be empty or the last owner, and both are fine here.
                registry.FindShared("churn");
                registry.GetBitmap("stable", 1);
            }
        });
    for (int i = 0; i < 2000; ++i) {
        // Succeeds anew in each round because the close below frees the key. The bitmap is
        // likewise added and removed once per round, which is why the total must end at 0.
        registry.Register("churn", std::make_shared<CDocument>());
        registry.AddBitmap("stable", 1, Bitmap(10, 10));
        registry.CloseDocument("churn");
        registry.RemoveBitmap("stable", 1);
    }
    // Has to come before the joins, as the readers loop until they see it.
    stop = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(registry.GetBitmapBytes(), 0u);
}

TEST(GetDocumentRegistry, IsOneInstance) {
    ASSERT_NE(GetDocumentRegistry(), nullptr);
    EXPECT_EQ(GetDocumentRegistry(), GetDocumentRegistry());
}

// Documents own parsed XML, which has to go before libxml2's clean-up.
TEST(GetDocumentRegistry, LibraryStopEmptiesIt) {
    CDocumentRegistry* registry = GetDocumentRegistry();
    // This registry is shared by the whole process, so a generated key avoids clashing with
    // entries left by other code.
    const std::string key = registry->NewDocumentKey();
    auto document = std::make_shared<CDocument>();
    std::weak_ptr<CDocument> alive = document;
    // The move leaves the registry as sole owner, so the weak pointer can tell whether stopping
    // the library released the document.
    ASSERT_TRUE(registry->Register(key, std::move(document)));
    registry->AddBitmap(key, 1, Bitmap(10, 10));
    // Read before the stop to show that there was something to drop. It is compared with "at least
    // 100", the 10 x 10 bytes added here, as other bitmaps may be cached too.
    uint64_t before = registry->GetBitmapBytes();

    DestroyLibrary();
    EXPECT_TRUE(alive.expired());
    // The registry object itself is still usable after the stop; only its contents are gone.
    EXPECT_EQ(registry->Find(key), nullptr);
    EXPECT_EQ(registry->GetBitmapBytes(), 0u);
    EXPECT_GE(before, 100u);
    // Starts the library again so that tests running later in this process find it ready.
    ASSERT_TRUE(InitLibrary()) << GetLibraryStartError();
}

}  // namespace
}  // namespace XK
