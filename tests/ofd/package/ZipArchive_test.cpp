/*
 * Exercises reading, updating and creating ZIP packages through the handle-based functions of the
 * package layer, using archives built in memory. The reading tests open an archive from a stream,
 * look up records and pull entry data through streams. The writing tests go through open or
 * create, then add, keep or delete, and finally commit or discard; a package opened for update
 * also needs an output before its changes can be committed. Results are checked by reading the
 * output back with ReadAll, by listing the central directory, or by comparing raw bytes. No test
 * uses a writer again after ZipCommit, whether the commit succeeded or not.
 */
#include "ofd/package/ZipArchive.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "support/ZipFixture.h"

namespace XK {
namespace {

using test::BytesOf;
using test::FixtureEntry;
using test::StreamOf;

// Needs characters outside ASCII, so that its two encodings differ: the two Chinese characters
// take four bytes in GB18030 and six in UTF-8. A lookup that mixes up the encodings therefore
// cannot match by accident.
const wchar_t kChineseName[] = L"文档/Doc_0/Document.xml";

// An empty result counts as a failed conversion. The check is an EXPECT because gtest's ASSERT
// macros return without a value and do not compile in a function that returns a string.
std::string Gb(const std::wstring& name) {
    std::string gb = WideToGb18030(name);
    EXPECT_FALSE(gb.empty());
    return gb;
}

// Every entry of a package as UTF-8 name -> content, read through the layer.
std::map<std::string, std::string> ReadAll(IFileStream* package) {
    // The map is keyed by name, so entry order is lost and a repeated name keeps only its last
    // content. Tests that care about position or about the number of entries look at the central
    // directory as well.
    std::map<std::string, std::string> out;
    ZipArchiveHandle* archive = ZipOpenArchive(package);
    // Failures come back as a marker entry whose name no test expects, so the caller's comparison
    // fails and prints what went wrong.
    if (!archive) return {{"<no archive>", ""}};
    for (uint64_t i = 0; i < ZipGetEntryCount(archive); ++i) {
        const ZipEntryRecord* record = ZipGetEntryByIndex(archive, i);
        std::string name;
        if (!record || !ZipGetEntryName(archive, record, name)) return {{"<bad entry>", ""}};
        // The returned stream carries a reference that the caller owns, hence Adopt. It is dropped
        // at the end of each pass, so no entry stream is still held here when the archive is
        // closed.
        CStreamRef stream = CStreamRef::Adopt(ZipOpenEntryStream(archive, record, nullptr));
        std::string data;
        if (!stream || !ReadWholeStream(stream.Get(), data)) data = "<unreadable>";
        // Compares the size the archive reports with the bytes really delivered. For an unreadable
        // entry the marker text is measured instead, 12 characters, so such an entry usually fails
        // here as well as in the caller.
        EXPECT_EQ(ZipGetEntrySize(archive, record), static_cast<int64_t>(data.size()));
        out[name] = data;
    }
    ZipCloseArchive(archive);
    return out;
}

using Contents = std::map<std::string, std::string>;

// ---- reading ------------------------------------------------------------------

TEST(ZipArchive, OpenRefusesWhatIsNoArchive) {
    const std::string zip = test::MakeZip({{"a.txt", "alpha"}});
    // Four ways to be no archive: nothing at all, text, 22 zero bytes (as long as the smallest
    // valid ZIP but without its signature), and a real archive cut in half, which loses the
    // directory at its end.
    const std::string cases[] = {
        "",
        "plain text, no archive at all",
        std::string(22, '\0'),
        zip.substr(0, zip.size() / 2),
    };
    EXPECT_EQ(ZipOpenArchive(nullptr), nullptr);
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        CStreamRef stream = StreamOf(bytes);
        EXPECT_EQ(ZipOpenArchive(stream.Get()), nullptr);
    }
}

TEST(ZipArchive, HoldsThePackageStreamUntilClosed) {
    bool destroyed = false;
    // The stream starts with one reference, owned by the test. The flag is set when the stream is
    // destroyed, which makes the moment of the last release visible.
    IFileStream* package =
        new test::CTestStream(test::MakeZip({{"a.txt", "alpha"}}), &destroyed);
    ZipArchiveHandle* archive = ZipOpenArchive(package);
    ASSERT_NE(archive, nullptr);
    package->Release();  // the caller's reference
    EXPECT_FALSE(destroyed);
    CStreamRef entry =
        CStreamRef::Adopt(ZipOpenEntryStream(archive, ZipFindEntry(archive, L"a.txt"), nullptr));
    EXPECT_EQ(BytesOf(entry.Get()), "alpha");
    // The entry stream goes first, so that closing the archive is the step that has to let go of
    // the package.
    entry.Reset();
    ZipCloseArchive(archive);
    EXPECT_TRUE(destroyed);
}

TEST(ZipArchive, FindsCodePageNamesWithoutTheUtf8Flag) {
    // The package mixes three kinds of name: plain ASCII, raw GB18030 without the UTF-8 flag, and
    // UTF-8 with the flag. All three must be found with the same wide-string lookup.
    const std::wstring picture = L"图片/图1.png";
    const std::string zip = test::MakeZip({
        {"OFD.xml", "<ofd/>"},
        {Gb(kChineseName), "<Document/>", ZIP_CM_DEFLATE, ZIP_FL_ENC_CP437},
        {WideToUtf8(picture), "png", ZIP_CM_STORE, ZIP_FL_ENC_UTF_8},
    });
    test::SaveSeed(zip, "gb18030_name");
    // Checks the fixture itself before the reader is tried. If the helper had stored the second
    // name as UTF-8 or set the flag, the lookups below would pass without touching the code-page
    // path.
    auto records = test::ListCentral(zip);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].name, Gb(kChineseName));
    EXPECT_EQ(records[1].flags & test::kUtf8NameFlag, 0);  // stored raw, as Windows tools do
    EXPECT_EQ(records[1].localFlags & test::kUtf8NameFlag, 0);
    EXPECT_NE(records[2].flags & test::kUtf8NameFlag, 0);

    CStreamRef package = StreamOf(zip);
    ZipArchiveHandle* archive = ZipOpenArchive(package.Get());
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(ZipGetEntryCount(archive), 3u);

    const ZipEntryRecord* doc = ZipFindEntry(archive, kChineseName);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->index, 1u);
    EXPECT_EQ(ZipFindEntry(archive, kChineseName), doc);  // one record per entry
    EXPECT_EQ(ZipGetEntryByIndex(archive, 1), doc);
    std::string name;
    // The name comes back as UTF-8 although the package stores GB18030 bytes, so callers see one
    // encoding whatever the entry uses.
    ASSERT_TRUE(ZipGetEntryName(archive, doc, name));
    EXPECT_EQ(name, WideToUtf8(kChineseName));
    CStreamRef stream = CStreamRef::Adopt(ZipOpenEntryStream(archive, doc, nullptr));
    EXPECT_EQ(BytesOf(stream.Get()), "<Document/>");

    const ZipEntryRecord* png = ZipFindEntry(archive, picture);
    ASSERT_NE(png, nullptr);
    ASSERT_TRUE(ZipGetEntryName(archive, png, name));
    EXPECT_EQ(name, WideToUtf8(picture));
    EXPECT_NE(ZipFindEntry(archive, L"OFD.xml"), nullptr);

    EXPECT_EQ(ZipFindEntry(archive, L"ofd.xml"), nullptr);  // case-sensitive
    EXPECT_EQ(ZipFindEntry(archive, L"文档/Doc_1/Document.xml"), nullptr);
    EXPECT_EQ(ZipFindEntry(archive, L""), nullptr);
    // The explicit length 9 keeps the embedded null and the x after it in the string. A lookup
    // that stopped at the null would see just OFD.xml and wrongly find that entry.
    EXPECT_EQ(ZipFindEntry(archive, std::wstring(L"OFD.xml\0x", 9)), nullptr);
    EXPECT_EQ(ZipGetEntryByIndex(archive, 3), nullptr);
    // A missing record gives -1 and not 0, because 0 is the legitimate size of an empty entry.
    EXPECT_EQ(ZipGetEntrySize(archive, nullptr), -1);
    EXPECT_FALSE(ZipGetEntryName(archive, nullptr, name));
    EXPECT_EQ(ZipOpenEntryStream(archive, nullptr, nullptr), nullptr);
    ZipCloseArchive(archive);
}

// Code-page names are looked up through an index of the stored names: each
// of many is found at its own entry, and names that are not there (another
// code-page name, a name that only differs in its last byte) are not.
TEST(ZipArchive, ManyCodePageNamesAreFoundThroughTheIndex) {
    constexpr int kNames = 300;
    std::vector<test::FixtureEntry> entries = {{"OFD.xml", "<ofd/>"}};
    for (int i = 0; i < kNames; ++i)
        entries.push_back({Gb(L"文档/页_" + std::to_wstring(i) + L".xml"), "page " + std::to_string(i),
                           ZIP_CM_STORE, ZIP_FL_ENC_CP437});
    CStreamRef package = StreamOf(test::MakeZip(entries));
    ZipArchiveHandle* archive = ZipOpenArchive(package.Get());
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(ZipGetEntryCount(archive), static_cast<uint64_t>(kNames + 1));
    // Walks backwards, so the lookups do not follow the stored order. OFD.xml occupies index 0,
    // which shifts every page by one: page 299 is expected at index 300 and page 0 at index 1.
    for (int i = kNames - 1; i >= 0; --i) {
        const ZipEntryRecord* record = ZipFindEntry(archive, L"文档/页_" + std::to_wstring(i) + L".xml");
        ASSERT_NE(record, nullptr) << i;
        EXPECT_EQ(record->index, static_cast<uint64_t>(i + 1));
        EXPECT_EQ(ZipLocateEntry(archive, L"文档/页_" + std::to_wstring(i) + L".xml"), i + 1);
        CStreamRef stream = CStreamRef::Adopt(ZipOpenEntryStream(archive, record, nullptr));
        EXPECT_EQ(BytesOf(stream.Get()), "page " + std::to_string(i));
    }
    // Three near misses: the first number past the end, a name whose last letter alone differs
    // from an existing one, and an existing file name under another folder. ZipLocateEntry reports
    // the miss as -1, since 0 is a valid index.
    EXPECT_EQ(ZipFindEntry(archive, L"文档/页_" + std::to_wstring(kNames) + L".xml"), nullptr);
    EXPECT_EQ(ZipFindEntry(archive, L"文档/页_1.xmm"), nullptr);
    EXPECT_EQ(ZipLocateEntry(archive, L"图片/页_1.xml"), -1);
    EXPECT_FALSE(ZipHasDuplicateNames(archive));
    ZipCloseArchive(archive);
}

TEST(ZipArchive, OpensPackagesWithBytesBeforeTheFirstHeader) {
    // The offsets inside a ZIP count from its own first byte, so putting 100 bytes in front leaves
    // each of them 100 too small. The reader has to work out that shift to reach the headers and
    // data.
    const std::string zip = test::MakeZip({{"OFD.xml", "<ofd/>"},
                                           {"Doc_0/Document.xml", test::Pattern(3000, 1), ZIP_CM_DEFLATE}});
    const Contents want = {{"OFD.xml", "<ofd/>"}, {"Doc_0/Document.xml", test::Pattern(3000, 1)}};
    // A plain run of junk, and one that looks like the start of an archive.
    const std::string prefixes[] = {std::string(100, 'J'),
                                    std::string("PK\x03\x04", 4) + std::string(4000, '\x01')};
    // The second prefix is 4004 bytes long and begins with the signature of a local file header,
    // so looking at the first bytes of the package is not enough to tell where the archive starts.
    for (const std::string& prefix : prefixes) {
        SCOPED_TRACE(prefix.size());
        const std::string bytes = prefix + zip;
        test::SaveSeed(bytes, "prefix_" + std::to_string(prefix.size()));
        CStreamRef package = StreamOf(bytes);
        EXPECT_EQ(ReadAll(package.Get()), want);

        // Rewriting it drops the prefix and keeps the entries.
        ZipWriterHandle* writer = ZipOpenForUpdate(package.Get());
        ASSERT_NE(writer, nullptr);
        CStreamRef out = CreateNamedMemoryStreamShared(L"out");
        ASSERT_TRUE(ZipSetOutput(writer, out.Get()));
        CStreamRef added = StreamOf("new");
        ASSERT_TRUE(ZipAddEntry(writer, added.Get(), L"Doc_0/new.xml", kZipMethodDefault));
        ASSERT_TRUE(ZipCommit(writer));
        Contents rewritten = want;
        rewritten["Doc_0/new.xml"] = "new";
        EXPECT_EQ(ReadAll(out.Get()), rewritten);
    }
}

TEST(ZipArchive, ReopenAndReplaceTheSourceStream) {
    CStreamRef first = StreamOf(test::MakeZip({{"a.txt", "alpha"}}));
    const std::string secondZip = test::MakeZip({{"b.txt", "beta"}, {"c.txt", "gamma"}});
    CStreamRef second = StreamOf(secondZip);
    ZipArchiveHandle* archive = ZipOpenArchive(first.Get());
    ASSERT_NE(archive, nullptr);

    // Reopening reuses the handle for a different package: the count becomes that of the second
    // archive and names from the first are no longer found.
    ASSERT_TRUE(ZipReopenArchive(archive, second.Get()));
    EXPECT_EQ(ZipGetEntryCount(archive), 2u);
    EXPECT_EQ(ZipFindEntry(archive, L"a.txt"), nullptr);

    CStreamRef copy = StreamOf(secondZip);
    // Swapping the source stream, unlike reopening, is meant for the same package in another
    // stream, so different content is refused. The refusal leaves the archive usable, as the next
    // call shows.
    EXPECT_FALSE(ZipSetSourceStream(archive, first.Get()));  // other bytes, other size
    ASSERT_TRUE(ZipSetSourceStream(archive, copy.Get()));
    // Drops the test's own reference to the earlier source; the entry must still be readable
    // through the archive after that.
    second.Reset();
    CStreamRef entry =
        CStreamRef::Adopt(ZipOpenEntryStream(archive, ZipFindEntry(archive, L"c.txt"), nullptr));
    EXPECT_EQ(BytesOf(entry.Get()), "gamma");

    CStreamRef junk = StreamOf("no archive");
    // A failed reopen does not bring the previous package back. The handle stays valid but holds
    // no entries, and it still has to be closed.
    EXPECT_FALSE(ZipReopenArchive(archive, junk.Get()));
    EXPECT_EQ(ZipGetEntryCount(archive), 0u);
    EXPECT_EQ(ZipFindEntry(archive, L"c.txt"), nullptr);
    ZipCloseArchive(archive);
}

// ---- writing ------------------------------------------------------------------

TEST(ZipWriter, NewArchiveReadsBack) {
    // Here method is what the caller asks for and storedMethod is the ZIP method number expected
    // in the central directory: 8 for deflate, 0 for stored.
    struct Entry {
        std::wstring name;
        std::string data;
        int method;
        uint16_t storedMethod;
    };
    const Entry kEntries[] = {
        {L"OFD.xml", "<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\"/>", kZipMethodDefault, 8},
        {L"Doc_0/Res/image.bin", test::Pattern(5000, 2), kZipMethodStore, 0},
        {L"Doc_0/文档.xml", test::Pattern(20000, 3), kZipMethodDeflate, 8},
        {L"Doc_0/empty", "", kZipMethodDefault, 0},
    };
    CStreamRef out = CreateNamedMemoryStreamShared(L"new.ofd");
    ZipWriterHandle* writer = ZipCreateArchive(out.Get());
    ASSERT_NE(writer, nullptr);
    Contents want;
    for (const Entry& e : kEntries) {
        CStreamRef input = StreamOf(e.data);
        ASSERT_TRUE(ZipAddEntry(writer, input.Get(), e.name, e.method));
        want[WideToUtf8(e.name)] = e.data;
    }
    ASSERT_TRUE(ZipCommit(writer));
    EXPECT_EQ(ReadAll(out.Get()), want);

    const std::string bytes = BytesOf(out.Get());
    test::SaveSeed(bytes, "new_archive");
    std::map<std::string, test::CentralRecord> records;
    for (const auto& r : test::ListCentral(bytes)) records[r.name] = r;
    // The records were gathered in a map by name, so an entry written twice would make the two
    // counts differ.
    ASSERT_EQ(records.size(), std::size(kEntries));
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(WideToUtf8(e.name));
        const test::CentralRecord& r = records[WideToUtf8(e.name)];
        // The method recorded for an empty entry is left open: with no data, either choice reads
        // back the same.
        if (!e.data.empty()) {
            EXPECT_EQ(r.method, e.storedMethod);
        }
        // UTF-8 needs one byte per character only for ASCII, so equal lengths mean a pure ASCII
        // name. Doc_0/文档.xml has 12 characters but 16 bytes, so it must carry the UTF-8 flag,
        // while OFD.xml must not.
        const bool ascii = WideToUtf8(e.name).size() == e.name.size();
        EXPECT_EQ((r.flags & test::kUtf8NameFlag) != 0, !ascii);
    }
}

TEST(ZipWriter, InputMayChangeOrGoRightAfterTheAdd) {
    CStreamRef out = CreateNamedMemoryStreamShared(L"out");
    ZipWriterHandle* writer = ZipCreateArchive(out.Get());
    ASSERT_NE(writer, nullptr);

    bool destroyed = false;
    IFileStream* released = new test::CTestStream("released input", &destroyed);
    ASSERT_TRUE(ZipAddEntry(writer, released, L"a.xml", kZipMethodDefault));
    released->Release();
    EXPECT_TRUE(destroyed);  // the writer kept a copy, not the stream

    CStreamRef reused = StreamOf("first part");
    ASSERT_TRUE(ZipAddEntry(writer, reused.Get(), L"b.xml", kZipMethodStore));
    // Overwrites the first six bytes, turning the stream into "SECONDpart". The archive must still
    // hold "first part", which proves that the content was taken during the add and not at commit.
    ASSERT_TRUE(reused->WriteBlock("SECOND", FileSize{0}, 6));

    ASSERT_TRUE(ZipCommit(writer));
    EXPECT_EQ(ReadAll(out.Get()), (Contents{{"a.xml", "released input"}, {"b.xml", "first part"}}));
}

TEST(ZipWriter, UnchangedPackageIsCopiedByteForByte) {
    const std::string zip = test::MakeZip({{"OFD.xml", "<ofd/>"},
                                           {"Doc_0/Document.xml", test::Pattern(20000, 4), ZIP_CM_DEFLATE},
                                           {Gb(kChineseName), "gb", ZIP_CM_STORE, ZIP_FL_ENC_CP437}});
    // In each case nothing really changes, so the output must equal the input to the last byte.
    // That includes the 300 leading bytes of the prefixed case, which a rewrite with changes would
    // drop.
    struct Case {
        const char* what;
        std::string input;
        bool keepAll;
        bool keepMarkedOnly;
    };
    const Case kCases[] = {
        {"no marks", zip, false, false},
        {"all kept, keep-marked-only", zip, true, true},
        {"prefixed", std::string(300, 'Z') + zip, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CStreamRef input = StreamOf(c.input);
        ZipWriterHandle* writer = ZipOpenForUpdate(input.Get());
        ASSERT_NE(writer, nullptr);
        if (c.keepAll) {
            for (const wchar_t* name : {L"OFD.xml", L"Doc_0/Document.xml", kChineseName})
                EXPECT_TRUE(ZipKeepEntry(writer, name));
        }
        // Marking an unknown name fails and must not count as a change, or the output below would
        // no longer be an exact copy.
        EXPECT_FALSE(ZipKeepEntry(writer, L"missing.xml"));
        ASSERT_TRUE(ZipSetKeepMarkedOnly(writer, c.keepMarkedOnly));
        CStreamRef out = CreateNamedMemoryStreamShared(L"out");
        ASSERT_TRUE(ZipSetOutput(writer, out.Get()));
        ASSERT_TRUE(ZipCommit(writer));
        // Compares inside EXPECT_TRUE, so that a mismatch does not print two whole binary
        // packages.
        EXPECT_TRUE(BytesOf(out.Get()) == c.input);
    }
}

TEST(ZipWriter, DiscardWritesNothing) {
    const std::string zip = test::MakeZip({{"OFD.xml", "<ofd/>"}});
    CStreamRef input = StreamOf(zip);
    CStreamRef out = CreateNamedMemoryStreamShared(L"out");
    ZipWriterHandle* update = ZipOpenForUpdate(input.Get());
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(ZipSetOutput(update, out.Get()));
    // The temporary stream lives only until the end of this statement. That is enough, because the
    // writer copies the input during the add.
    ASSERT_TRUE(ZipAddEntry(update, StreamOf("new").Get(), L"b.xml", kZipMethodDefault));
    ZipDiscardWriter(update);
    // The output was set and an entry added, yet the stream is still empty: nothing may reach it
    // before the commit. The created archive below follows the same rule.
    EXPECT_EQ(out->GetSize(), 0);

    CStreamRef fresh = CreateNamedMemoryStreamShared(L"fresh");
    ZipWriterHandle* created = ZipCreateArchive(fresh.Get());
    ASSERT_NE(created, nullptr);
    ASSERT_TRUE(ZipAddEntry(created, StreamOf("x").Get(), L"a.xml", kZipMethodDefault));
    ZipDiscardWriter(created);
    EXPECT_EQ(fresh->GetSize(), 0);
    ZipDiscardWriter(nullptr);
}

TEST(ZipWriter, UnchangedCopyReportsAFailedRead) {
    const std::string zip = test::MakeZip({{"big.bin", test::Pattern(40000, 5), ZIP_CM_STORE}});
    // The raw pointer is kept for FailFrom, which belongs to the test stream, while hold owns the
    // reference and frees the stream at the end.
    auto* input = new test::CTestStream(zip);
    CStreamRef hold = CStreamRef::Adopt(input);
    ZipWriterHandle* writer = ZipOpenForUpdate(input);
    ASSERT_NE(writer, nullptr);
    CStreamRef out = CreateNamedMemoryStreamShared(L"out");
    ASSERT_TRUE(ZipSetOutput(writer, out.Get()));
    // Set only after the package was opened, so the open succeeds and the error appears during the
    // commit. The entry is stored uncompressed with 40000 bytes, so offset 20000 falls inside its
    // data.
    input->FailFrom(20000);  // the package's middle becomes unreadable
    EXPECT_FALSE(ZipCommit(writer));
    // A failed commit may leave a partial output behind. The return value is what tells the caller
    // that the stream holds no usable package.
    EXPECT_LT(out->GetSize(), static_cast<FileSize>(zip.size()));
}

TEST(ZipWriter, ChangedCommitReportsAFailedRead) {
    const std::string zip = test::MakeZip({{"big.bin", test::Pattern(40000, 5), ZIP_CM_STORE}});
    auto* input = new test::CTestStream(zip);
    CStreamRef hold = CStreamRef::Adopt(input);
    ZipWriterHandle* writer = ZipOpenForUpdate(input);
    ASSERT_NE(writer, nullptr);
    CStreamRef out = CreateNamedMemoryStreamShared(L"out");
    ASSERT_TRUE(ZipSetOutput(writer, out.Get()));
    CStreamRef added = StreamOf("x");
    // The extra entry forces the package to be rebuilt and not copied whole, so the same read
    // error is met on the other path, while big.bin is carried over.
    ASSERT_TRUE(ZipAddEntry(writer, added.Get(), L"x.txt", kZipMethodDefault));
    input->FailFrom(20000);  // big.bin's data can no longer be copied
    EXPECT_FALSE(ZipCommit(writer));
}

TEST(ZipWriter, KeepMarkedOnlyDropsUnmarkedEntries) {
    const std::string zip =
        test::MakeZip({{"a.xml", "A"}, {"b.xml", "B"}, {"c.xml", "C"}, {"d.xml", "D"}});
    struct Case {
        const char* what;
        std::vector<std::wstring> keep;
        std::vector<std::wstring> add;  // content "new"
        Contents want;
    };
    // The second case shows that an added entry needs no mark: b.xml is unmarked, so its old
    // content goes, but the new content under that name stays. The last case marks nothing, so
    // only the added entry is left.
    const Case kCases[] = {
        {"kept and added", {L"a.xml"}, {L"e.xml"}, {{"a.xml", "A"}, {"e.xml", "new"}}},
        {"replaced without a mark", {L"a.xml"}, {L"b.xml"}, {{"a.xml", "A"}, {"b.xml", "new"}}},
        {"marks only, nothing added", {L"c.xml", L"d.xml"}, {}, {{"c.xml", "C"}, {"d.xml", "D"}}},
        {"nothing kept", {}, {L"e.xml"}, {{"e.xml", "new"}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CStreamRef input = StreamOf(zip);
        ZipWriterHandle* writer = ZipOpenForUpdate(input.Get());
        ASSERT_NE(writer, nullptr);
        CStreamRef out = CreateNamedMemoryStreamShared(L"out");
        ASSERT_TRUE(ZipSetOutput(writer, out.Get()));
        // Here the switch is set before the marks, while UnchangedPackageIsCopiedByteForByte sets
        // it after them; both orders have to work.
        ASSERT_TRUE(ZipSetKeepMarkedOnly(writer, true));
        for (const auto& name : c.keep) EXPECT_TRUE(ZipKeepEntry(writer, name));
        for (const auto& name : c.add) {
            CStreamRef data = StreamOf("new");
            ASSERT_TRUE(ZipAddEntry(writer, data.Get(), name, kZipMethodDefault));
        }
        ASSERT_TRUE(ZipCommit(writer));
        EXPECT_EQ(ReadAll(out.Get()), c.want);
        EXPECT_TRUE(BytesOf(input.Get()) == zip);  // the input is only read
    }
}

TEST(ZipWriter, DeleteRefusesEntriesAddedByTheSameWriter) {
    CStreamRef input = StreamOf(test::MakeZip({{"a.xml", "A"}, {"b.xml", "B"}, {"c.xml", "C"}}));
    ZipWriterHandle* writer = ZipOpenForUpdate(input.Get());
    ASSERT_NE(writer, nullptr);
    CStreamRef data = StreamOf("new");
    ASSERT_TRUE(ZipAddEntry(writer, data.Get(), L"n.xml", kZipMethodDefault));
    // Uses the same stream as the add before it, and both entries must end up with the full text,
    // so an add may not depend on where an earlier one stopped reading.
    ASSERT_TRUE(ZipAddEntry(writer, data.Get(), L"c.xml", kZipMethodDefault));  // replaced

    EXPECT_TRUE(ZipDeleteEntry(writer, L"b.xml"));
    EXPECT_FALSE(ZipDeleteEntry(writer, L"b.xml"));  // gone already
    EXPECT_FALSE(ZipDeleteEntry(writer, L"n.xml"));
    // The package did contain c.xml, but since the replacement above the name belongs to an added
    // entry, and those cannot be deleted. The refusal leaves the new content in place.
    EXPECT_FALSE(ZipDeleteEntry(writer, L"c.xml"));
    EXPECT_FALSE(ZipDeleteEntry(writer, L"missing.xml"));
    // A deleted entry can no longer be marked, so keeping does not undo a deletion.
    EXPECT_FALSE(ZipKeepEntry(writer, L"b.xml"));

    CStreamRef out = CreateNamedMemoryStreamShared(L"out");
    ASSERT_TRUE(ZipSetOutput(writer, out.Get()));
    ASSERT_TRUE(ZipCommit(writer));
    EXPECT_EQ(ReadAll(out.Get()), (Contents{{"a.xml", "A"}, {"c.xml", "new"}, {"n.xml", "new"}}));
}

TEST(ZipWriter, AddWithAnExistingNameReplacesTheEntry) {
    const std::string zip = test::MakeZip({{"a.xml", "old a"},
                                           {Gb(kChineseName), "old doc", ZIP_CM_DEFLATE, ZIP_FL_ENC_CP437},
                                           {"b.xml", "B"}});
    CStreamRef input = StreamOf(zip);
    ZipWriterHandle* writer = ZipOpenForUpdate(input.Get());
    ASSERT_NE(writer, nullptr);
    CStreamRef newA = StreamOf("new a");
    CStreamRef newDoc = StreamOf("new doc");
    CStreamRef newB = StreamOf("new b");
    ASSERT_TRUE(ZipAddEntry(writer, newA.Get(), L"a.xml", kZipMethodDefault));
    ASSERT_TRUE(ZipAddEntry(writer, newDoc.Get(), kChineseName, kZipMethodDefault));
    // This variant takes the name as UTF-8 bytes instead of a wide string; the replacement rule is
    // the same.
    ASSERT_TRUE(ZipAddEntryA(writer, newB.Get(), "b.xml", kZipMethodStore));
    CStreamRef out = CreateNamedMemoryStreamShared(L"out");
    ASSERT_TRUE(ZipSetOutput(writer, out.Get()));
    ASSERT_TRUE(ZipCommit(writer));

    const std::string bytes = BytesOf(out.Get());
    test::SaveSeed(bytes, "replaced_entries");
    EXPECT_EQ(ReadAll(out.Get()), (Contents{{"a.xml", "new a"},
                                            {WideToUtf8(kChineseName), "new doc"},
                                            {"b.xml", "new b"}}));
    // The rewritten part carries its name as flagged UTF-8 from now on.
    auto records = test::ListCentral(bytes);
    // Still three records, so the wide name was matched to the entry stored in GB18030; otherwise
    // the old and the new document would both be listed. The replacement also stays at index 1,
    // its old position.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].name, WideToUtf8(kChineseName));
    EXPECT_NE(records[1].flags & test::kUtf8NameFlag, 0);
}

TEST(ZipWriter, OutputRules) {
    // A created archive keeps the output it was made with.
    CStreamRef out = CreateNamedMemoryStreamShared(L"out");
    CStreamRef other = CreateNamedMemoryStreamShared(L"other");
    ZipWriterHandle* writer = ZipCreateArchive(out.Get());
    ASSERT_NE(writer, nullptr);
    // Returns true although the call has no effect on a created archive: the checks after the
    // commit find the data in out and nothing in other. A null stream is refused all the same.
    EXPECT_TRUE(ZipSetOutput(writer, other.Get()));
    EXPECT_FALSE(ZipSetOutput(writer, nullptr));
    CStreamRef data = StreamOf("data");
    ASSERT_TRUE(ZipAddEntry(writer, data.Get(), L"a.txt", kZipMethodDefault));
    ASSERT_TRUE(ZipCommit(writer));
    EXPECT_EQ(ReadAll(out.Get()), (Contents{{"a.txt", "data"}}));
    EXPECT_EQ(other->GetSize(), 0);

    // An opened package is never its own output, and without an output a
    // changed package cannot be committed.
    const std::string zip = BytesOf(out.Get());
    CStreamRef input = StreamOf(zip);
    writer = ZipOpenForUpdate(input.Get());
    ASSERT_NE(writer, nullptr);
    // Writing into the package while its entries are still being read from it would destroy them.
    // After this refusal the writer has no output, which is why the commit below fails and the
    // input stays as it was.
    EXPECT_FALSE(ZipSetOutput(writer, input.Get()));
    ASSERT_TRUE(ZipAddEntry(writer, data.Get(), L"b.txt", kZipMethodDefault));
    EXPECT_FALSE(ZipCommit(writer));
    EXPECT_TRUE(BytesOf(input.Get()) == zip);
}

TEST(ZipWriter, RefusesBadArguments) {
    CStreamRef empty = StreamOf("");
    CStreamRef junk = StreamOf("not a zip");
    EXPECT_EQ(ZipCreateArchive(nullptr), nullptr);
    EXPECT_EQ(ZipOpenForUpdate(nullptr), nullptr);
    EXPECT_EQ(ZipOpenForUpdate(empty.Get()), nullptr);
    EXPECT_EQ(ZipOpenForUpdate(junk.Get()), nullptr);
    EXPECT_FALSE(ZipCommit(nullptr));
    EXPECT_FALSE(ZipAddEntry(nullptr, junk.Get(), L"a", kZipMethodDefault));

    CStreamRef out = CreateNamedMemoryStreamShared(L"out");
    ZipWriterHandle* writer = ZipCreateArchive(out.Get());
    ASSERT_NE(writer, nullptr);
    CStreamRef data = StreamOf("data");
    EXPECT_FALSE(ZipAddEntry(writer, nullptr, L"a", kZipMethodDefault));
    EXPECT_FALSE(ZipAddEntry(writer, data.Get(), L"", kZipMethodDefault));
    // The explicit length keeps the null inside the name. Such names are refused, not cut down to
    // "a".
    EXPECT_FALSE(ZipAddEntry(writer, data.Get(), std::wstring(L"a\0b", 3), kZipMethodDefault));
    EXPECT_FALSE(ZipAddEntry(writer, data.Get(), L"a", 99));
    // The byte 0xFF never occurs in valid UTF-8, so this name cannot be converted.
    EXPECT_FALSE(ZipAddEntryA(writer, data.Get(), "bad\xFF", kZipMethodDefault));
    EXPECT_FALSE(ZipAddEntryA(writer, data.Get(), "", kZipMethodDefault));
    auto* unreadable = new test::CTestStream("unreadable");
    // Fails from the first byte on. As content is read during the add, the error shows up there
    // and not at commit.
    unreadable->FailFrom(0);
    EXPECT_FALSE(ZipAddEntry(writer, unreadable, L"u", kZipMethodDefault));
    unreadable->Release();
    // The same writer goes on working after all the refused calls, and the final comparison shows
    // that none of them left an entry behind.
    ASSERT_TRUE(ZipAddEntryA(writer, data.Get(), "Doc_0/页.xml", kZipMethodDefault));
    ASSERT_TRUE(ZipCommit(writer));
    EXPECT_EQ(ReadAll(out.Get()), (Contents{{"Doc_0/页.xml", "data"}}));
}

TEST(ZipWriter, NoEntriesLeftGivesAnEmptyArchive) {
    CStreamRef input = StreamOf(test::MakeZip({{"a.xml", "A"}}));
    ZipWriterHandle* writer = ZipOpenForUpdate(input.Get());
    ASSERT_NE(writer, nullptr);
    // A deletion alone counts as a change; were it ignored, the commit would copy the old package
    // with a.xml still in it.
    ASSERT_TRUE(ZipDeleteEntry(writer, L"a.xml"));
    CStreamRef out = CreateNamedMemoryStreamShared(L"out");
    ASSERT_TRUE(ZipSetOutput(writer, out.Get()));
    ASSERT_TRUE(ZipCommit(writer));

    CStreamRef created = CreateNamedMemoryStreamShared(L"created");
    ASSERT_TRUE(ZipCommit(ZipCreateArchive(created.Get())));

    for (IFileStream* result : {out.Get(), created.Get()}) {
        // An archive without entries consists of just the end-of-central-directory record, 22
        // bytes when it has no comment. It must open as a valid archive with a count of 0, unlike
        // the 22 zero bytes refused in OpenRefusesWhatIsNoArchive.
        EXPECT_EQ(result->GetSize(), 22);
        ZipArchiveHandle* archive = ZipOpenArchive(result);
        ASSERT_NE(archive, nullptr);
        EXPECT_EQ(ZipGetEntryCount(archive), 0u);
        ZipCloseArchive(archive);
    }
}

}  // namespace
}  // namespace XK
