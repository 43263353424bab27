/*
 * Checks how a zip package is opened, searched and read through one archive object, with small
 * zips built in memory as input. A requested path is normalised, matched to a stored entry, passed
 * through the optional filter and returned either as the caller's own stream or as a shared stream
 * from the archive's cache. The cache and the source stream are the state that matters: rebinding,
 * clearing and filtering change what later opens return, while streams already handed out keep
 * working. One test opens the same parts from several threads to check that each path yields a
 * single shared object.
 */
#include "ofd/package/CPackageArchive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "support/ZipFixture.h"

namespace XK {
namespace {

using test::BytesOf;
using test::CTestStream;
using test::FixtureEntry;
using test::MakeZip;
using test::StreamOf;

const char kContentPath[] = "Doc_0/Pages/Page_0/Content.xml";

// The order of the entries matters: the index tests expect four of them, with the content part at
// 1 and broken.dat at 3.
std::string SmallPackage(const std::string& content) {
    return MakeZip({{"OFD.xml", "<ofd:OFD/>"},
                    {kContentPath, content, ZIP_CM_DEFLATE},
                    {"Doc_0/Res/secret.dat", "ENC:plain text"},
                    {"Doc_0/Res/broken.dat", "garbage"}});
}

// A filter that deciphers entries whose bytes start with "ENC:" (by dropping
// the marker) and fails on every other entry. It consumes the entry stream as
// the real encrypter does.
class CMarkerFilter final : public CEncrypter {
public:
    // Adopting the entry first releases it on each way out, including the failures. The count goes
    // up before the content check, so failed attempts are counted too. For "ENC:plain text" the
    // result is a new stream holding "plain text", and Detach hands its reference to the caller.
    IFileStream* DecryptEntry(IFileStream* entry) override {
        ++calls;
        CStreamRef held = CStreamRef::Adopt(entry);
        std::string bytes;
        if (!held || !ReadWholeStream(held.Get(), bytes) || bytes.rfind("ENC:", 0) != 0)
            return nullptr;
        return CreateMemoryStreamCopy(bytes.data() + 4, bytes.size() - 4).Detach();
    }
    IFileStream* EncryptEntry(IFileStream*) override { return nullptr; }
    std::wstring FindEntry(const std::wstring&) override { return {}; }
    void AddEntry(const std::wstring&, const std::wstring&, const std::string&) override {}
    bool IsActivated() const override { return false; }

    // Lets a test tell a cached answer, which leaves the count alone, from a new deciphering.
    std::atomic<int> calls{0};
};

class CPackageArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This reference ends with SetUp; the archive has to keep its own for the test bodies to
        // read entries.
        CStreamRef package = StreamOf(SmallPackage("<page one/>"));
        ASSERT_TRUE(archive.Open(package.Get()));
    }
    CPackageArchive archive;
};

// The four spellings differ in leading separators and in backslashes, and all reduce to
// Doc_0/Pages/Page_0/Content.xml. Comparing pointers rather than bytes shows that the reduced path
// is the cache key; a key made from the raw spelling would give separate streams with equal
// content.
TEST_F(CPackageArchiveTest, SharedOpenOfEveryPathFormGivesOneStream) {
    const std::wstring forms[] = {L"/Doc_0/Pages/Page_0/Content.xml",
                                  L"Doc_0/Pages/Page_0/Content.xml",
                                  L"Doc_0\\Pages\\Page_0\\Content.xml",
                                  L"//\\Doc_0/Pages\\Page_0/Content.xml"};
    CStreamRef first = archive.OpenEntryShared(forms[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(BytesOf(first.Get()), "<page one/>");
    for (const std::wstring& form : forms) {
        SCOPED_TRACE(WideToUtf8(form));
        EXPECT_EQ(archive.OpenEntryShared(form).Get(), first.Get());
        EXPECT_TRUE(archive.HasEntry(form));
    }
}

// Other producers' files refer to parts with a leading '/' or backslashes;
// the plain open has to find them as the shared one does.
TEST_F(CPackageArchiveTest, OpenEntryNormalisesThePath) {
    for (const wchar_t* form : {L"/Doc_0/Pages/Page_0/Content.xml",
                                L"Doc_0\\Pages\\Page_0\\Content.xml"}) {
        SCOPED_TRACE(WideToUtf8(form));
        // OpenEntry returns a raw pointer that carries a reference, so it is adopted here, unlike
        // the result of OpenEntryShared.
        CStreamRef entry = CStreamRef::Adopt(archive.OpenEntry(form));
        ASSERT_TRUE(entry);
        EXPECT_EQ(BytesOf(entry.Get()), "<page one/>");
        // A plain open is the caller's own stream, never the shared one.
        EXPECT_NE(entry.Get(), archive.OpenEntryShared(form).Get());
    }
}

TEST_F(CPackageArchiveTest, AbsentAndEmptyPathsGiveNothing) {
    // The first three paths are empty once leading separators are gone. The last one names page_1,
    // which is not stored, so ignoring letter case does not find it either.
    for (const wchar_t* path : {L"", L"/", L"\\\\", L"Doc_0/Missing.xml", L"doc_0/pages/page_1/content.xml"}) {
        SCOPED_TRACE(WideToUtf8(path));
        EXPECT_FALSE(archive.HasEntry(path));
        EXPECT_EQ(archive.OpenEntry(path), nullptr);
        EXPECT_FALSE(archive.OpenEntryShared(path));
    }
}

TEST_F(CPackageArchiveTest, RebindGivesNewStreamsAndReleasesTheOldPackage) {
    bool oldDestroyed = false;
    {
        // The inner scope drops the test's own reference, leaving the archive to keep the old
        // package alive. The flag is set when the stream is destroyed.
        CStreamRef old = CStreamRef::Adopt(new CTestStream(SmallPackage("<old/>"), &oldDestroyed));
        ASSERT_TRUE(archive.Open(old.Get()));
    }
    CStreamRef before = archive.OpenEntryShared(L"/Doc_0/Pages/Page_0/Content.xml");
    ASSERT_TRUE(before);
    EXPECT_EQ(BytesOf(before.Get()), "<old/>");

    CStreamRef saved = StreamOf(SmallPackage("<saved/>"));
    // Rebind has to drop the cached streams along with the old zip; otherwise the next shared open
    // of this path would still return the "<old/>" stream.
    ASSERT_TRUE(archive.Rebind(saved.Get()));
    EXPECT_EQ(archive.GetSourceStream(), saved.Get());
    CStreamRef after = archive.OpenEntryShared(L"Doc_0/Pages/Page_0/Content.xml");
    ASSERT_TRUE(after);
    EXPECT_NE(after.Get(), before.Get());
    EXPECT_EQ(BytesOf(after.Get()), "<saved/>");
    // A holder of the old shared stream can still read it; the old package
    // goes with the last of them.
    EXPECT_EQ(BytesOf(before.Get()), "<old/>");
    // The archive has moved on, so the old package now lives only through the part stream in
    // before, and resetting that one destroys it.
    EXPECT_FALSE(oldDestroyed);
    before.Reset();
    EXPECT_TRUE(oldDestroyed);
}

TEST_F(CPackageArchiveTest, ClearEntryCacheMakesTheNextSharedOpenNew) {
    // Keeping first alive through the clear makes the pointer comparison sound: its address cannot
    // be reused for second.
    CStreamRef first = archive.OpenEntryShared(L"OFD.xml");
    archive.ClearEntryCache();
    CStreamRef second = archive.OpenEntryShared(L"OFD.xml");
    ASSERT_TRUE(second);
    EXPECT_NE(first.Get(), second.Get());
}

// SetSourceStream exchanges the underlying stream under an archive that is already open. The entry
// positions known from the first stream must hold for the new one, so a copy with the same bytes
// is accepted and one with four bytes more is refused.
TEST_F(CPackageArchiveTest, SetSourceStreamNeedsTheSameBytes) {
    bool firstDestroyed = false;
    const std::string bytes = SmallPackage("<page one/>");
    {
        CStreamRef first = CStreamRef::Adopt(new CTestStream(bytes, &firstDestroyed));
        ASSERT_TRUE(archive.Open(first.Get()));
    }
    CStreamRef copy = StreamOf(bytes);
    ASSERT_TRUE(archive.SetSourceStream(copy.Get()));
    EXPECT_EQ(archive.GetSourceStream(), copy.Get());
    // The previous source is released during the swap itself, not when the archive goes.
    EXPECT_TRUE(firstDestroyed);
    CStreamRef entry = CStreamRef::Adopt(archive.OpenEntry(L"Doc_0/Pages/Page_0/Content.xml"));
    EXPECT_EQ(BytesOf(entry.Get()), "<page one/>");

    CStreamRef other = StreamOf(bytes + "tail");
    EXPECT_FALSE(archive.SetSourceStream(other.Get()));
    EXPECT_FALSE(archive.SetSourceStream(nullptr));
    // Both refused calls leave the earlier source in place.
    EXPECT_EQ(archive.GetSourceStream(), copy.Get());
}

TEST(CPackageArchive, DestructionReleasesTheSourceStream) {
    bool destroyed = false;
    {
        CPackageArchive archive;
        {
            CStreamRef package = CStreamRef::Adopt(new CTestStream(SmallPackage("<p/>"), &destroyed));
            ASSERT_TRUE(archive.Open(package.Get()));
        }
        // This fills the cache, so the destructor also has a cached part to release before the
        // source stream can go.
        EXPECT_TRUE(archive.OpenEntryShared(L"OFD.xml"));
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

// Streams are reference-counted, so a part stream can outlive the archive
// that opened it; it must still read (it shares the archive's lock word and
// zip core).
TEST(CPackageArchive, PartStreamOutlivesItsArchive) {
    // Declared outside the scope so that it is still held after the archive and the local package
    // reference are gone.
    CStreamRef part;
    {
        CPackageArchive archive;
        CStreamRef package = StreamOf(SmallPackage("<kept/>"));
        ASSERT_TRUE(archive.Open(package.Get()));
        part = archive.OpenEntryShared(Utf8ToWide(kContentPath));
        ASSERT_TRUE(part);
    }
    std::string bytes;
    ASSERT_TRUE(ReadWholeStream(part.Get(), bytes));
    EXPECT_EQ(bytes, "<kept/>");
}

// Three ways to have no usable zip: Open not called, Open given bytes that are no zip, and Open
// given null. In each state the calls below return zero, -1, null or an empty value, so callers
// need not test for an open archive first.
TEST(CPackageArchive, WithoutAHandleEveryCallFailsQuietly) {
    CPackageArchive never;
    CPackageArchive notZip;
    CStreamRef junk = StreamOf("this is no zip archive");
    EXPECT_FALSE(notZip.Open(junk.Get()));
    CPackageArchive nullOpen;
    EXPECT_FALSE(nullOpen.Open(nullptr));
    for (CPackageArchive* archive : {&never, &notZip, &nullOpen}) {
        EXPECT_EQ(archive->GetEntryCount(), 0u);
        EXPECT_EQ(archive->GetEntryByIndex(0), nullptr);
        EXPECT_EQ(archive->GetEntrySize(nullptr), -1);
        EXPECT_EQ(archive->GetEntryName(nullptr), "");
        EXPECT_EQ(archive->OpenEntryAt(nullptr), nullptr);
        EXPECT_FALSE(archive->HasEntry(L"OFD.xml"));
        EXPECT_EQ(archive->OpenEntry(L"OFD.xml"), nullptr);
        EXPECT_FALSE(archive->OpenEntryShared(L"OFD.xml"));
        EXPECT_FALSE(archive->OpenEntrySharedAs(L"OFD.xml", L"OFD.xml"));
        // Even a valid stream is refused here, since there is no open source that it could
        // replace.
        EXPECT_FALSE(archive->SetSourceStream(junk.Get()));
    }
}

TEST_F(CPackageArchiveTest, EntriesByIndex) {
    ASSERT_EQ(archive.GetEntryCount(), 4u);
    const ZipEntryRecord* record = archive.GetEntryByIndex(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(archive.GetEntryName(record), kContentPath);
    // The entry is deflated, and the size reported is that of the unpacked content, 11 bytes.
    EXPECT_EQ(archive.GetEntrySize(record), static_cast<int64_t>(std::string("<page one/>").size()));
    CStreamRef raw = CStreamRef::Adopt(archive.OpenEntryAt(record));
    EXPECT_EQ(BytesOf(raw.Get()), "<page one/>");
    // Valid indexes run from 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(archive.GetEntryByIndex(4), nullptr);
}

TEST_F(CPackageArchiveTest, FilterDeciphersAndItsFailuresAreNotCached) {
    CMarkerFilter filter;
    // The archive only borrows the filter, which stays owned by the test.
    archive.SetFilter(&filter);

    CStreamRef secret = archive.OpenEntryShared(L"/Doc_0/Res/secret.dat");
    ASSERT_TRUE(secret);
    EXPECT_EQ(BytesOf(secret.Get()), "plain text");
    // The second spelling is answered from the cache, so the deciphered stream is reused and the
    // count stays at 1.
    EXPECT_EQ(archive.OpenEntryShared(L"Doc_0\\Res\\secret.dat").Get(), secret.Get());
    EXPECT_EQ(filter.calls, 1);

    // The plain open adds one call and the two shared opens one each, which takes the count from 1
    // to 4. Caching a failure would stop it at 3.
    EXPECT_EQ(archive.OpenEntry(L"Doc_0/Res/broken.dat"), nullptr);
    EXPECT_FALSE(archive.OpenEntryShared(L"Doc_0/Res/broken.dat"));
    EXPECT_FALSE(archive.OpenEntryShared(L"Doc_0/Res/broken.dat"));
    // Each failed shared open asked the filter again: nothing was cached.
    EXPECT_EQ(filter.calls, 4);

    // The raw open bypasses the filter.
    const ZipEntryRecord* record = archive.GetEntryByIndex(3);
    CStreamRef raw = CStreamRef::Adopt(archive.OpenEntryAt(record));
    EXPECT_EQ(BytesOf(raw.Get()), "garbage");
    EXPECT_EQ(filter.calls, 4);
}

TEST_F(CPackageArchiveTest, SharedOpenAsCachesUnderThePartPathWithAFilter) {
    CMarkerFilter filter;
    archive.SetFilter(&filter);
    // The first argument names the stored entry to read and the second the path to cache the
    // result under. No entry called Secret.xml exists, so the lookup below can succeed only
    // through that cache key.
    CStreamRef part = archive.OpenEntrySharedAs(L"Doc_0/Res/secret.dat", L"/Doc_0/Res/Secret.xml");
    ASSERT_TRUE(part);
    EXPECT_EQ(BytesOf(part.Get()), "plain text");
    EXPECT_EQ(archive.OpenEntryShared(L"Doc_0/Res/Secret.xml").Get(), part.Get());
    EXPECT_EQ(filter.calls, 1);

    // Without a filter the stored name is the key.
    archive.SetFilter(nullptr);
    archive.ClearEntryCache();
    CStreamRef plain = archive.OpenEntrySharedAs(L"OFD.xml", L"Somewhere/Else.xml");
    ASSERT_TRUE(plain);
    EXPECT_EQ(archive.OpenEntryShared(L"OFD.xml").Get(), plain.Get());
    EXPECT_FALSE(archive.OpenEntryShared(L"Somewhere/Else.xml"));
}

TEST(CPackageArchive, ConcurrentSharedOpensGiveOneStreamPerPath) {
    constexpr int kParts = 24;
    constexpr int kThreads = 8;
    std::vector<FixtureEntry> entries;
    // The length grows by 17 bytes per part, so no two parts have equal content, and a mix-up
    // between paths shows in the byte comparison. Alternating between stored and deflated entries
    // covers both ways of reading.
    for (int i = 0; i < kParts; ++i)
        entries.push_back({"Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml",
                           test::Pattern(4096 + 17 * i, static_cast<uint32_t>(i)),
                           i % 2 ? ZIP_CM_DEFLATE : ZIP_CM_STORE});
    CStreamRef package = StreamOf(MakeZip(entries));
    CPackageArchive archive;
    ASSERT_TRUE(archive.Open(package.Get()));

    // Each thread writes only to its own row. That matters for the bool vectors, whose elements
    // share words: two threads writing to neighbouring bits of one row would race.
    std::vector<std::vector<IFileStream*>> seen(kThreads, std::vector<IFileStream*>(kParts));
    std::vector<std::vector<bool>> readOk(kThreads, std::vector<bool>(kParts));
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Threads wait here until all eight have started, so the first opens overlap instead
            // of running one after another.
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            for (int n = 0; n < kParts; ++n) {
                // 7 and 24 share no factor, so n * 7 visits each part once, and t * 5 shifts the
                // start. Thread 1, for example, takes 5, 12, 19, 2 and so on.
                int i = (n * 7 + t * 5) % kParts;  // each thread in its own order
                // Odd threads add a leading slash, so two spellings of one path compete for the
                // same cache slot.
                std::wstring path = (t % 2 ? L"/" : L"") + Utf8ToWide(entries[i].name);
                CStreamRef stream = archive.OpenEntryShared(path);
                // The pointer is only compared later, not read through, because the reference in
                // stream ends with this iteration.
                seen[t][i] = stream.Get();
                readOk[t][i] = stream && BytesOf(stream.Get()) == entries[i].data;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < kParts; ++i) {
        SCOPED_TRACE(entries[i].name);
        ASSERT_NE(seen[0][i], nullptr);
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(seen[t][i], seen[0][i]);
            EXPECT_TRUE(readOk[t][i]);
        }
        // An open after the threads have finished must return the same object, so the cache kept
        // the stream they were given.
        EXPECT_EQ(archive.OpenEntryShared(Utf8ToWide(entries[i].name)).Get(), seen[0][i]);
    }
}

TEST(CPackageArchive, NamesDifferingOnlyInLetterCaseFindTheOneStoredPart) {
    // Producers on case-insensitive file systems refer to "Doc_0/Res/..." for
    // parts stored as "DOC_0/Res/...". Only a unique match is taken: two
    // entries that differ only by case are never guessed between, and an
    // exact name always wins.
    CPackageArchive archive;
    CStreamRef package = StreamOf(MakeZip({{"OFD.xml", "<ofd:OFD/>"},
                                           {"DOC_0/Res/Photo.JPEG", "photo", ZIP_CM_DEFLATE},
                                           {"Doc_0/Tpls/Tpl_0/Content.xml", "template"},
                                           {"Doc_0/Res/seal.png", "lower"},
                                           {"Doc_0/Res/SEAL.png", "upper"},
                                           {"Doc_0/Res/中文/Image.png", "wide"}}));
    ASSERT_TRUE(archive.Open(package.Get()));
    struct Case {
        const wchar_t* path;
        const char* bytes;      // null: nothing is found
        const wchar_t* stored;  // ResolveEntryName
    };
    // The expected results follow from the number of matches. "Seal.png" equals both seal.png and
    // SEAL.png when case is ignored, so nothing is returned, while each exact spelling finds its
    // own entry. "Photo.JPG" differs from "Photo.JPEG" by a letter, not by case, and stays
    // unfound. The path with Chinese characters shows that folding the Latin letters leaves other
    // characters usable for the match.
    const Case cases[] = {
        {L"Doc_0/Res/Photo.JPEG", "photo", L"DOC_0/Res/Photo.JPEG"},
        {L"/doc_0/res/photo.jpeg", "photo", L"DOC_0/Res/Photo.JPEG"},
        {L"Doc_0\\TPLS\\Tpl_0\\Content.xml", "template", L"Doc_0/Tpls/Tpl_0/Content.xml"},
        {L"Doc_0/Res/seal.png", "lower", L"Doc_0/Res/seal.png"},
        {L"Doc_0/Res/SEAL.png", "upper", L"Doc_0/Res/SEAL.png"},
        {L"Doc_0/Res/Seal.png", nullptr, L""},
        {L"doc_0/RES/中文/image.PNG", "wide", L"Doc_0/Res/中文/Image.png"},
        {L"Doc_0/Res/Photo.JPG", nullptr, L""},
    };
    // Round 0 asks the first package and round 1 the one bound at the end of the loop body, so any
    // name table built during the first round has to be renewed.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(WideToUtf8(c.path));
            // The four lookups have to agree: a name that HasEntry reports must resolve to a
            // stored name and open both ways.
            EXPECT_EQ(archive.HasEntry(c.path), c.bytes != nullptr);
            EXPECT_EQ(archive.ResolveEntryName(c.path), c.stored);
            CStreamRef plain = CStreamRef::Adopt(archive.OpenEntry(c.path));
            CStreamRef shared = archive.OpenEntryShared(c.path);
            if (!c.bytes) {
                EXPECT_FALSE(plain);
                EXPECT_FALSE(shared);
                continue;
            }
            ASSERT_TRUE(plain && shared);
            EXPECT_EQ(BytesOf(plain.Get()), c.bytes);
            EXPECT_EQ(BytesOf(shared.Get()), c.bytes);
        }
        // A package opened anew answers by its own names.
        CStreamRef other = StreamOf(MakeZip({{"OFD.xml", "<ofd:OFD/>"}, {"DOC_0/Res/Photo.JPEG", "photo"},
                                             {"Doc_0/Tpls/Tpl_0/Content.xml", "template"},
                                             {"Doc_0/Res/seal.png", "lower"}, {"Doc_0/Res/SEAL.png", "upper"},
                                             {"Doc_0/Res/中文/Image.png", "wide"}}));
        // other ends with this iteration, so round 1 reads through the reference the archive took.
        ASSERT_TRUE(archive.Rebind(other.Get()));
    }
}

TEST(NormalizeEntryPath, Forms) {
    struct Case {
        const wchar_t* in;
        const wchar_t* want;
    };
    // Backslashes become slashes and separators at the front are dropped, whatever their number or
    // mix. A doubled separator inside the path is kept, as "a//b" shows, and a path made only of
    // separators becomes empty.
    const Case kCases[] = {{L"/Doc_0/Document.xml", L"Doc_0/Document.xml"},
                           {L"Doc_0\\Document.xml", L"Doc_0/Document.xml"},
                           {L"\\\\/OFD.xml", L"OFD.xml"},
                           {L"a//b", L"a//b"},
                           {L"/", L""},
                           {L"", L""}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(WideToUtf8(c.in));
        EXPECT_EQ(NormalizeEntryPath(c.in), c.want);
    }
}

}  // namespace
}  // namespace XK
